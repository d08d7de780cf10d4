/*
 * Looks up a bundled file by exact request path, so a path with a query string finds nothing. The
 * table is static: returned pointers stay valid while the program runs.
 */
#include "web/web_assets.h"

#include "web/web_assets_data.h"

namespace web {

const WebAsset* web_asset(std::string_view path) {
  static const WebAsset ASSETS[] = {
      {"/", "text/html; charset=utf-8", WEB_INDEX_HTML, sizeof WEB_INDEX_HTML},
      {"/index.html", "text/html; charset=utf-8", WEB_INDEX_HTML, sizeof WEB_INDEX_HTML},
      {"/app.js", "text/javascript; charset=utf-8", WEB_APP_JS, sizeof WEB_APP_JS},
      {"/app.css", "text/css; charset=utf-8", WEB_APP_CSS, sizeof WEB_APP_CSS},
  };
  for (const WebAsset& a : ASSETS)
    if (path == a.path) return &a;
  return nullptr;
}

}  // namespace web

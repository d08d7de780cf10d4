// The page's files, bundled at build time and held in the program: a running recorder
// needs neither npm nor the internet to serve them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace web {

struct WebAsset {
  const char* path;  // "/", "/app.js", "/app.css"
  const char* contentType;
  const uint8_t* bytes;
  size_t size;
};

// The asset served at a request path, or nullptr.
const WebAsset* web_asset(std::string_view path);

}  // namespace web

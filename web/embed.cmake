# Writes OUT (a header) holding the bytes of the bundled page's files as arrays.
# Usage: cmake -DDIR=bundle -DOUT=web_assets_data.h -P embed.cmake
set(text "// Generated at build time from the bundled page; do not edit.\n#pragma once\n#include <cstdint>\n")
foreach(pair "index.html;WEB_INDEX_HTML" "app.js;WEB_APP_JS" "app.css;WEB_APP_CSS")
  list(GET pair 0 file)
  list(GET pair 1 name)
  file(READ ${DIR}/${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND text "inline constexpr uint8_t ${name}[] = {\n${bytes}};\n")
endforeach()
file(WRITE ${OUT}.tmp "${text}")
file(RENAME ${OUT}.tmp ${OUT})

// The pages' style sheet and script, written to the site's assets/: the
// exact bytes of map/assets/map.css and map/assets/map.js, which the build
// embeds (map/embed_asset.cmake). The script takes every text from the page
// with textContent and writes it the same way, so no name becomes markup
// there either.
#pragma once

#include <cstddef>

namespace vmap {

extern const char site_css[];  // site_css_size bytes and a zero byte
extern const std::size_t site_css_size;
extern const char site_js[];
extern const std::size_t site_js_size;

}  // namespace vmap

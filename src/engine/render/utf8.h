#pragma once
// UTF-8 to code points for glyph lookup. Malformed bytes become U+FFFD so that a damaged text
// still draws (with a replacement mark) instead of being cut short.
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine::render

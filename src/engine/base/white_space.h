#pragma once
// White space as Unicode's White_Space property defines it (ASCII tab, line feed, vertical tab, form
// feed, carriage return and space, and U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000), for text that people edit: a no-break or ideographic space typed at the
// end of a line is as invisible to them as an ASCII one.
#include <string>
#include <string_view>

namespace engine::text {

bool IsWhiteSpace(char32_t c);
// The UTF-8 text without white space at either end. Bytes that are not valid UTF-8 are kept.
std::string_view TrimWhiteSpace(std::string_view utf8);

}  // namespace engine::text

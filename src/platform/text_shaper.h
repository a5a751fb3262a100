#pragma once
// Text shaper for Arabic and Persian. The renderer draws code points left to right, one glyph each,
// so right-to-left text must arrive already joined (presentation forms: the initial, medial, final
// or isolated shape of each letter, lam-alef ligatures) and already in visual order.
#include <string>

namespace platform::text_shaper {

// Gives UTF-8 text in display form. Each line ("\n") is a paragraph of its own. A line that holds
// right-to-left letters is laid out as a right-to-left paragraph, because the labels this serves
// are Arabic or Persian ones: its Arabic letters become presentation forms, the line is reordered
// into visual order and paired brackets are mirrored; numbers and Latin words inside it keep their
// reading order. A line without right-to-left letters, and text that is not valid UTF-8, come back
// unchanged.
std::string Fix(const std::string& text);

}  // namespace platform::text_shaper

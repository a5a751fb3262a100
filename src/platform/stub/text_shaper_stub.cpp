// Text shaping on a platform without a shaper: text comes back unchanged, as text the shaper
// leaves alone would. Right-to-left labels then show in logical order with unjoined letters.
//
// What a real backend must do: platform/desktop/text_shaper_fribidi.cpp is the worked example
// (presentation forms, visual order, mirrored brackets, one paragraph per line); it is pure code
// that any platform with the library can build. It is called on the frame thread.
#include "platform/stub/not_available.h"
#include "platform/text_shaper.h"

namespace platform::text_shaper {

std::string Fix(const std::string& text) {
  stub::NotAvailable("text shaper", "Fix");
  return text;
}

}  // namespace platform::text_shaper

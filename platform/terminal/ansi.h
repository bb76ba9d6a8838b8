// Console attributes as ANSI terminal colours.
#pragma once

#include <string>

#include "platform/console.h"

namespace kv {

// The select-graphic-rendition sequence for a console attribute. Attribute 7
// (light grey on black, the console's colour at start) is the terminal's own
// default colours; other colours map Windows' blue-green-red bits to ANSI's
// red-green-blue, with intensity choosing the bright ones. Without colours,
// an attribute with a coloured background is reverse video, any other the
// terminal's default.
std::string colour_sequence(Attribute attribute, bool colours = true);

}  // namespace kv

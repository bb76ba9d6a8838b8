#include "platform/terminal/ansi.h"

namespace kv {
namespace {

int ansi_colour(int windows_colour) {
  return ((windows_colour & 1) << 2) | (windows_colour & 2) | ((windows_colour & 4) >> 2);
}

}  // namespace

std::string colour_sequence(Attribute attribute, bool colours) {
  if (!colours) return (attribute & 0xF0) != 0 ? "\x1b[0;7m" : "\x1b[0m";
  std::string text = "\x1b[0";
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x0F;
  // Appended piece by piece: GCC 12 warns (-Wrestrict, falsely) about ";"
  // added in front of a temporary string.
  if (foreground != 7) {
    text += ';';
    text += std::to_string((foreground & 8 ? 90 : 30) + ansi_colour(foreground));
  }
  if (background != 0) {
    text += ';';
    text += std::to_string((background & 8 ? 100 : 40) + ansi_colour(background));
  }
  return text + "m";
}

}  // namespace kv

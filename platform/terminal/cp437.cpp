/*
 * Maps each byte to the UTF-8 text of its code page 437 glyph, using two tables and, for printable
 * ASCII, a two-char buffer per byte. The reverse lookup decodes each byte's glyph in turn and
 * compares it with the code point.
 */
#include "platform/terminal/cp437.h"

#include <cstring>

namespace kv {
namespace {

// Glyphs of the bytes 0x00-0x1F and 0x7F-0xFF; 0x20-0x7E are plain ASCII.
const char* const kLowGlyphs[32] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};

// Indexed by byte - 0x7F, so 0x7F is entry 0 and 0xFF is entry 128.
const char* const kHighGlyphs[129] = {
    "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0"};

// One buffer for each byte, so the string returned for one byte stays valid after calls for other
// bytes.
char ascii_glyphs[128][2];

// Reads a sequence of one, two or three bytes, the length chosen by the range of the lead byte.
unsigned decode_utf8(const char* text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (bytes[0] < 0x80) return bytes[0];
  if (bytes[0] < 0xE0) return ((bytes[0] & 0x1Fu) << 6) | (bytes[1] & 0x3Fu);
  return ((bytes[0] & 0x0Fu) << 12) | ((bytes[1] & 0x3Fu) << 6) | (bytes[2] & 0x3Fu);
}

}  // namespace

const char* cp437_glyph(unsigned char byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte >= 0x7F) return kHighGlyphs[byte - 0x7F];
  char* glyph = ascii_glyphs[byte];
  glyph[0] = static_cast<char>(byte);
  glyph[1] = 0;
  return glyph;
}

int cp437_byte_for(unsigned code_point) {
  // Printable ASCII maps to itself; for example 0x41 gives 65.
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
  // A linear scan in which the first matching byte wins. Byte 0 is skipped because its space is
  // already returned as 0x20 by the check above.
  for (int byte = 1; byte < 256; ++byte) {
    if (byte >= 0x20 && byte < 0x7F) continue;
    if (decode_utf8(cp437_glyph(static_cast<unsigned char>(byte))) == code_point) return byte;
  }
  return -1;
}

}  // namespace kv

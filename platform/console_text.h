// How the console splits text into cells. Names are held in UTF-8, and a
// name's character is one character on the screen; every other byte is shown
// as the console has always shown it, its code page 437 glyph, so text that
// scripts draw with those bytes (box lines, accented letters of that code
// page) keeps its look. A text is read as UTF-8 only when it reads so whole:
// code page 437 box lines hold pairs that are UTF-8 by themselves ("─┐" is
// 0xC4 0xBF, the sequence of U+013F), but a line of them also holds pairs
// that are not ("──" is 0xC4 0xC4), so it keeps every byte in its own cell.
#pragma once

#include <cstddef>
#include <string>

namespace kv {

// The bytes of the character that begins `text` (`length` > 0 bytes): a
// well-formed UTF-8 sequence of two to four bytes (the shortest form of a
// code point from U+0080 to U+10FFFF that is no surrogate) is one
// character; any other byte is one by itself.
size_t sequence_length(const char* text, size_t length);
inline size_t character_length(const char* text, size_t length) {
  // No sequence begins below 0xC2: ASCII, the bulk of every text, is quick.
  return static_cast<unsigned char>(text[0]) < 0xC2 ? 1 : sequence_length(text, length);
}

// Whether a text reads whole as UTF-8: every byte from 0x80 up belongs to a
// well-formed sequence. Its characters are then those of character_length;
// otherwise each byte is a character.
bool reads_as_utf8(const char* text, size_t length);

// The code point of a sequence that character_length took as one character
// of two bytes or more.
char32_t sequence_code_point(const char* text, size_t length);

// How many characters, and so cells, the text takes, read whole.
size_t cell_count(const char* text, size_t length);

// The columns a terminal gives the text, read whole: two for a character
// drawn wide, one for any other character.
size_t terminal_columns(const char* text, size_t length);

// The text's first characters that take at most `columns` columns on a
// terminal (`from_end`: its last ones instead), never part of a character.
std::string fit_columns(const std::string& text, size_t columns, bool from_end = false);

// Whether a terminal draws the code point two columns wide (East Asian wide
// and fullwidth forms: CJK ideographs, kana, Hangul, fullwidth letters).
bool drawn_wide(char32_t code_point);

}  // namespace kv

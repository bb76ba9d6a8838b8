// Key codes as a console keyboard gives them, read whole: keys announced by
// the prefix 224 come as 224 x 256 + their second code.
#pragma once

namespace kv::keys {

constexpr int kCtrlC = 3;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kEsc = 27;

constexpr int kExtended = 224 * 256;
constexpr int kHome = kExtended + 71;
constexpr int kUp = kExtended + 72;
constexpr int kPageUp = kExtended + 73;
constexpr int kLeft = kExtended + 75;
constexpr int kRight = kExtended + 77;
constexpr int kEnd = kExtended + 79;
constexpr int kDown = kExtended + 80;
constexpr int kPageDown = kExtended + 81;

}  // namespace kv::keys

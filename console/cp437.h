// Code page 437, the PC's character set, as Unicode and as ASCII stand-ins.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Returns the glyph the PC showed for a byte; 0x00-0x1F and 0x7F are the
// PC's graphic characters, not controls.
char32_t Cp437ToUnicode(uint8_t code);

// Returns the same glyph encoded in UTF-8.
std::string_view Cp437Utf8(uint8_t code);

// Returns a printable ASCII character that looks like the glyph, for
// terminals whose character set is not UTF-8.
char Cp437AsciiStandIn(uint8_t code);

}  // namespace platform

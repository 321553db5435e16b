// The bytes of a BASIC text that the line reader and the comment rule look
// for, by name.
#pragma once

namespace strip {

inline constexpr char kReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kNul = '\0';
inline constexpr char kCtrlZ = '\x1a';
inline constexpr char kBlank = ' ';
inline constexpr char kTab = '\t';
inline constexpr char kApostrophe = '\'';
inline constexpr char kQuote = '"';
inline constexpr char kColon = ':';
inline constexpr char kMetacommand = '$';
// The bytes besides letters and digits that go on a name: a dot, an
// underscore and the type signs.
inline constexpr char kNameMarks[] = "._$%!#&";

}  // namespace strip

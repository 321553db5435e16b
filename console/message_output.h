// Messages for a person: the lines klovet writes on standard error, and the
// names and texts it answers on standard output.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Writes UTF-8 text, its lines ending in "\n", to stream (stdout or stderr)
// as the host shows text, and hands it on at once: no line waits in a buffer
// for the next or for the end of the run. On Windows a console gets it in
// UTF-16; a pipe or a file gets it in the console's output code page (the
// ANSI page without a console; a character that page lacks is written as
// '?'), its lines ending in CR LF.
void WriteMessage(std::FILE* stream, const std::string& text);

}  // namespace platform

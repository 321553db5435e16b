// The status screen as the tests expect it, in the readable form of
// screen_text.h: the start screen, and the pieces later steps draw over it.
#pragma once

#include <string>

#include "support/screen_text.h"

namespace testing_support {

// Rows 1 to 25 right after the start screen was drawn for a name on a date,
// the cursor just after the name (names of up to 160 characters).
ScreenText StartScreen(const std::string& name, const std::string& date);

// Draws text in colour letter `colour` over a row from a column.
void Draw(ScreenText& screen, int row, int column, const std::string& text, char colour);

// Today's date as the start screen shows it.
std::string TodayText();

// Every row, and the cursor, as gtest expectations naming `what`.
void ExpectScreen(const ScreenText& actual, const ScreenText& expected, const std::string& what);

}  // namespace testing_support

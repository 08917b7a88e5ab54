// Which cells of the downloaded text become numbers in the workbook.
#pragma once

#include <string_view>

// True when the cell is a plain decimal number, with its value in *pdValue: an optional "-",
// an integer part that is "0" or has no leading zero, an optional fraction (".5" needs its
// "0"), an optional exponent ("1e3", "2.5E-4"), at most 15 significant digits (what a double
// keeps exactly), and a finite value. Everything else stays text, so codes such as "007",
// "010-1234-5678", "1,000" or a 16-digit account number keep every character.
bool ParseCellNumber(std::string_view text, double* pdValue);

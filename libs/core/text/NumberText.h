// Numbers that come from outside the program: an option on its command line, a field of
// a file someone else wrote. The text that is checked is the text that is used: a reader
// that skips blanks or stops at the first letter would let a value pass the check as one
// number and be used as another.
#pragma once

#include <string_view>

// The decimal number `text` when it lies within lo...hi. The text is one or more digits,
// after a single '-' only where the range holds negative numbers (lo below 0); a blank, a
// '+', any other character, an empty text and a number of any length outside the range
// are refused: false, and `value` is left as it was. Nothing wraps into the field or is
// cut to the nearest end.
bool ReadNumber(std::string_view text, long long lo, long long hi, long long& value);

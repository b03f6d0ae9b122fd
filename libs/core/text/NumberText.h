// Values that come from outside the program: an option on its command line, a field of a
// dialog, an attribute of a document, a line of a settings file, the text of a datagram.
// One reader for each kind of value, used by every source. The text that is checked is
// the text that is used: a reader that skips blanks or stops at the first letter would let
// a value pass the check as one number and be used as another, and a reader that cuts a
// number into its field ("300" into a byte, 70000 into a port) turns it into a value
// nobody gave.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <string_view>

// The decimal number `text` when it lies within lo...hi. The text is one or more digits,
// after a single '-' only where the range holds negative numbers (lo below 0); a blank, a
// '+', any other character, an empty text and a number of any length outside the range
// (twenty digits and more too) are refused: false, and `value` is left as it was. Nothing
// wraps into the field or is cut to the nearest end.
bool ReadNumber(std::string_view text, long long lo, long long hi, long long& value);
// The same for a wide text (a field of a dialog, a document's attribute as the structure
// holds it); a character outside ASCII is never a digit.
bool ReadNumber(std::wstring_view text, long long lo, long long hi, long long& value);
// Into an int: lo...hi must lie within an int.
bool ReadNumber(std::string_view text, int lo, int hi, int& value);
bool ReadNumber(std::wstring_view text, int lo, int hi, int& value);

// Numbers of lo...hi joined by `separator` ("12,40,300"), each read whole by ReadNumber:
// how many of the leading ones were read (at most `max`) before the first that is none, the
// rest of `out` left as it was; `fields` (when given) gets how many parts the text has, so
// a reader that wants exactly so many can tell a longer text.
int ReadNumbers(std::string_view text, char separator, int lo, int hi, int* out, int max, size_t* fields = nullptr);

// A time of day "h:m:s" (0...23, 0...59, 0...59), each part read whole: "25:00:00" or
// "12:61:00" is no time of day, never the next hour or day; refused: false, the parts as
// they were.
bool ReadTimeOfDay(std::string_view text, int& h, int& m, int& s);

// The ranges of the fields that hold the values the system sends and keeps.
struct CValueRange
{
    long long lo;
    long long hi;
};
// A UDP or TCP port (0 names none and is never a port to send to).
inline constexpr CValueRange s_RangePort{1, 65535};
// The node number of a V7 identifier: the low three bytes of its wire form, up to 0xFEFFFE.
inline constexpr CValueRange s_RangeNode{0, 16711678};
// One byte.
inline constexpr CValueRange s_RangeByte{0, 255};

bool ReadPort(std::string_view text, int& port);
bool ReadPort(std::wstring_view text, int& port);
bool ReadNode(std::string_view text, int& node);
bool ReadNode(std::wstring_view text, int& node);

// A dotted IPv4 address: exactly four decimal parts of 0...255, one to three digits each,
// without a leading zero (the old octal form), a sign, a blank or anything after the
// fourth part. `address` holds the first part in its lowest byte (as the bus structure
// and the C library's address structure hold it in memory); refused: false, `address` as
// it was.
bool ReadIPv4(std::string_view text, std::uint32_t& address);
bool ReadIPv4(std::wstring_view text, std::uint32_t& address);
// A dotted IPv4 address (ReadIPv4, held IPv4-mapped ::ffff:a.b.c.d) or an IPv6 address in
// its standard text form; no host name, no brackets, no port, no blank.
bool ReadIPAddress(std::string_view text, in6_addr& address);
bool ReadIPAddress(std::wstring_view text, in6_addr& address);

// The value of one hexadecimal digit (either letter case), -1 for any other character.
int HexDigitValue(char c);

// Exactly 2 * `count` hexadecimal digits (either letter case), each pair one byte, first byte
// first: no sign, blank or "0x", nothing shorter or longer; refused: false, `out` as it was.
bool ReadHexBytes(std::string_view text, unsigned char* out, size_t count);

// A text of at most `maxChars` characters that is valid UTF-8 and holds no control
// character (a line break in a value read from a file would start a forged line of the
// log it is written to); refused: false, `out` as it was.
bool ReadBoundedText(std::string_view text, size_t maxChars, std::string& out);

// Whether a refused `text` is written as a number at all, for the words that tell it: a
// '-' at most and then digits, of any length (twenty digits and more too), is a number
// outside its range ("-1" of a port, "99999999999"); anything else, and a negative zero of a
// field that takes no sign ("-0"), is no number of its field. One rule for every refusal of
// a number: an option, a document's attribute, a setting.
bool NumberPastRange(std::string_view text, long long lo);

// "lo...hi", as a refusal names the range of its field.
std::string RangeText(long long lo, long long hi);

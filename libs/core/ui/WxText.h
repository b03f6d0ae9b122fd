// Conversions between the library's wide string and the toolkit's string,
// and the text lookup for labels, captions and message boxes.
#pragma once

#include <wx/string.h>

#include "text/DBString.h"

// Text of string-table row `id` in the chosen language, as a toolkit string
// (the same characters as _S_(id)).
wxString _W_(unsigned short id);

// The same wide characters; an empty text gives an empty string.
wxString toWxString(const DBString& text);
DBString toDBString(const wxString& text);

// Dotted text of an IPv4 address held in an int, bytes taken from the least
// significant upward: an address in network order on a little-endian machine
// prints in its usual order.
wxString IPtoWxString(int address);

class wxDC;
class wxWindow;

// `text` broken between words into lines no wider than `width` pixels in the window's
// font (a word wider than that, a path, is broken after its slashes, else between its
// characters); the text's own breaks stay.
wxString WrappedText(wxWindow* window, const wxString& text, int width);
// The same in the font of `dc`, for a window that is not made yet.
wxString WrappedText(const wxDC& dc, const wxString& text, int width);

// The styles of what the viewer itself last put on the clipboard. The clipboard carries plain
// text to every program, and beside it, in a format of the viewer's own, a mark of the copy;
// a paste back into a viewer's table takes the styles of the characters copied, as long as
// the clipboard still holds that copy (another program's text, even the same text, is pasted
// plain).
#pragma once

#include <wx/dataobj.h>
#include <wx/string.h>

#include <string>

#include "TabviewLinesStyles.h"

namespace TabviewClip {

// The clipboard format of the mark.
wxDataFormat Format();
// `text` is put on the clipboard, its characters in `styles`: the mark to put beside it.
std::string Copied(const wxString& text, TabviewStretch styles);
// The styles of `text`, taken from the clipboard with `mark` beside it, when it is what this
// viewer copied last; none otherwise.
const TabviewStretch* StylesOf(const wxString& text, const std::string& mark);
// What a copy of `text` in `styles` puts on the clipboard: the text, and the mark beside it.
wxDataObject* Data(const wxString& text, TabviewStretch styles);
// The clipboard's text, and the styles of a copy this viewer made of it (none for another's);
// false when the clipboard (open) holds no text.
bool Read(wxString& text, const TabviewStretch*& styles);

}  // namespace TabviewClip

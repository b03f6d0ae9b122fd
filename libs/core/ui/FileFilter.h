// File dialogs in the user's language. The string tables hold a file dialog's filter the
// old way: descriptions and patterns joined by "|", ended by "||"
// ("Звуковые файлы(*.wav)|*.wav||"). The toolkit's dialog wants the pairs without the
// ending, and a title of its own.
#pragma once

#include <wx/string.h>

struct TavrFileFilter
{
    wxString title;     // the first description: the dialog's title
    wxString wildcard;  // the pairs for the toolkit's file dialog
};

// Reads a table's filter text. A text without "|" is a bare pattern: it is both the
// description and the pattern.
TavrFileFilter TavrFileFilterFromTable(const wxString& text);

// The toolkit's masked entry dialog for a password, as every program asks for one.
#pragma once

#include <wx/string.h>

class wxWindow;

// Asks for a password modally over `parent`: `message` above the entry (may be empty),
// `caption` the dialog's title, at most `maxLength` characters when above 0. The dialog is at
// least as wide as a window manager needs to draw its title whole: with an empty message the
// dialog is no wider than its entry and buttons, and a title such as the console's "Assigning a
// password to log in to the mode customising" was cut. False when the user cancelled.
bool AskPasswordEntry(wxWindow* parent, const wxString& message, const wxString& caption, int maxLength,
                      wxString& value);

// The width a top-level window needs for a window manager to draw `title` whole in its title
// bar: the title in the bold face of the desktop's font, beside the bar's icon and its three
// buttons.
int TitleBarWidth(const wxWindow& window, const wxString& title);

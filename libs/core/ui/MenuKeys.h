// Mnemonics for menus whose texts are also used elsewhere (report headings, window
// titles), where the string table keeps them without one. Texts that already carry a
// mnemonic keep it.
#pragma once

#include <wx/string.h>

class wxMenu;
class wxMenuBar;

// Gives every title of the bar and every item of its menus (submenus too) that has no
// mnemonic the first free letter of the menu: a word's first letter before any other,
// letters and digits only, letter case aside. An entry with no free letter stays as it is.
void AssignMnemonics(wxMenuBar* bar);
void AssignMnemonics(wxMenu* menu);

// The mnemonic letter of a label in lower case ("&File\tCtrl+F" gives 'f'), 0 when it has
// none; "&&" is a plain ampersand.
wxUniChar MnemonicOf(const wxString& label);

// `label` ("text" or "text\tkeys") with a mnemonic on the first free letter of `used`,
// which then holds that letter; `label` itself when it has one or no letter is free.
wxString WithMnemonic(const wxString& label, wxString& used);

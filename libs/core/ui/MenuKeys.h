// Mnemonics for menus whose texts are also used elsewhere (report headings, window
// titles), where the string table keeps them without one. Texts that already carry a
// mnemonic keep it.
#pragma once

#include <functional>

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

// Whether a menu of the program (a popup menu of any window, or one of a menu bar) is open
// now, for windows that show tooltips of their own: none may cover a menu's entries. Track
// starts the watch (from the window thread, before the first menu can open); `whenOpened`,
// if given, runs on the window thread each time a menu opens. PointerMoved tells that the
// pointer moves over a window again, so that a menu whose closing went untold does not
// count as open for good.
struct TavrOpenMenus
{
    static void Track(std::function<void()> whenOpened = {});
    static bool Any();
    static void PointerMoved();
};

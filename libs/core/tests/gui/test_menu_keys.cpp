// Keyboard habits: the mnemonics a menu gets when its table texts carry none, the
// window tests' check of menu bars, and Enter pressing a dialog's default button.
#include "WxTestApp.h"

#include "keys/KeyboardCheck.h"
#include "ui/MenuKeys.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

wxString Utf8(const char* text) { return wxString::FromUTF8(text); }

}  // namespace

TEST(MenuKeys, AMnemonicGoesToTheFirstFreeLetterWordStartsFirst)
{
    struct Case
    {
        const char* label;
        const char* used;  // letters the menu has given already
        const char* expected;
        const char* usedAfter;
    } cases[] = {
        {"Reports", "", "&Reports", "r"},
        {"Отчеты", "", "&Отчеты", "о"},
        // A taken first letter: the next word's start before any inner letter.
        {"Report view", "r", "Report &view", "rv"},
        {"Просмотр журнала событий", "пж", "Просмотр журнала &событий", "пжс"},
        {"Rr", "r", "Rr", "r"},
        {"Ab", "a", "A&b", "ab"},
        // Upper and lower case are the same key.
        {"Save", "s", "S&ave", "sa"},
        // A text that has one keeps it; "&&" is an ampersand, not a mnemonic.
        {"E&xit", "", "E&xit", ""},
        {"Lifts && doors", "l", "Lifts && &doors", "ld"},
        // The keys shown beside the item stay where they are.
        {"Open...\tCtrl+O", "", "&Open...\tCtrl+O", "o"},
        {"2 and more", "", "&2 and more", "2"},
        {"...", "", "...", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        wxString used = Utf8(c.used);
        EXPECT_EQ(WithMnemonic(Utf8(c.label), used), Utf8(c.expected));
        EXPECT_EQ(used, Utf8(c.usedAfter));
    }
}

TEST(MenuKeys, TheCheckFindsMissingAndRepeatedMnemonicsAndPassesAssignedOnes)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "keys");
    auto* file = new wxMenu;
    file->Append(wxID_OPEN, "&Open\tCtrl+O");
    file->Append(wxID_SAVE, "Save");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "&Output");
    auto* sub = new wxMenu;
    sub->Append(wxID_ANY, "First");
    file->AppendSubMenu(sub, "&More");
    auto* help = new wxMenu;
    help->Append(wxID_ABOUT, "&About");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(help, "&Fhelp");
    frame->SetMenuBar(bar);

    const std::vector<std::string> problems = tavrkeys::CheckMenuBar(bar);
    const std::vector<std::string> expected = {
        "menu bar > Fhelp: mnemonic 'f' also in \"File\"",
        "menu bar > File > Save: no mnemonic",
        "menu bar > File > Output: mnemonic 'o' also in \"Open\"",
        "menu bar > File > More > First: no mnemonic",
    };
    for (const std::string& e : expected)
        EXPECT_NE(std::find(problems.begin(), problems.end(), e), problems.end())
            << e << "\n" << tavrkeys::Describe(problems);
    EXPECT_EQ(problems.size(), expected.size()) << tavrkeys::Describe(problems);
    EXPECT_EQ(tavrkeys::AcceleratorOf(bar, wxID_OPEN), "Ctrl+O");

    // What the texts left free gets a letter; repeats the texts made stay for the check.
    AssignMnemonics(bar);
    EXPECT_EQ(file->FindItem(wxID_SAVE)->GetItemLabel(), "&Save");
    EXPECT_EQ(sub->FindItemByPosition(0)->GetItemLabel(), "&First");
    EXPECT_EQ(tavrkeys::CheckMenuBar(bar).size(), 2u) << tavrkeys::Describe(tavrkeys::CheckMenuBar(bar));
    frame->Destroy();
}

TEST(DialogKeys, EnterPressesTheDefaultButtonOnly)
{
    wxDialog dialog(nullptr, wxID_ANY, "enter");
    auto* field = new wxTextCtrl(&dialog, wxID_ANY);
    auto* ok = new wxButton(&dialog, wxID_OK, "OK");
    auto* other = new wxButton(&dialog, wxID_ANY, "Other");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(field);
    sizer->Add(ok);
    sizer->Add(other);
    dialog.SetSizerAndFit(sizer);
    int presses = 0;
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { presses += e.GetId() == wxID_OK ? 1 : 100; });
    // No default button: Enter presses nothing.
    EXPECT_EQ(tavrkeys::PressEnter(&dialog), wxID_NONE);
    ok->SetDefault();
    EXPECT_EQ(tavrkeys::DefaultLabel(&dialog), "OK");
    EXPECT_EQ(tavrkeys::PressEnter(&dialog), wxID_OK);
    EXPECT_EQ(presses, 1);
    // A disabled default button is not pressed.
    ok->Disable();
    EXPECT_EQ(tavrkeys::PressEnter(&dialog), wxID_NONE);
    EXPECT_EQ(presses, 1);
}

TEST(DialogKeys, TabFollowsTheRowsFromTopLeft)
{
    wxDialog dialog(nullptr, wxID_ANY, "tab");
    // Created out of place: the button below is made before the two fields above it.
    auto* ok = new wxButton(&dialog, wxID_OK, "OK");
    auto* first = new wxTextCtrl(&dialog, wxID_ANY, "first");
    auto* second = new wxTextCtrl(&dialog, wxID_ANY, "second");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(first);
    row->Add(second);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row);
    // The button spans the row above it, so a step up from it is a step back, not into a
    // column to its right, whatever the theme makes of the widths.
    column->Add(ok, 0, wxEXPAND);
    dialog.SetSizerAndFit(column);
    dialog.Show();
    tavrtest::PumpWindowEvents();
    EXPECT_EQ(tavrkeys::CheckTabOrder(&dialog).size(), 1u) << tavrkeys::Describe(tavrkeys::CheckTabOrder(&dialog));
    // Second before first on the same row: a step back left too.
    second->MoveBeforeInTabOrder(first);
    EXPECT_EQ(tavrkeys::CheckTabOrder(&dialog).size(), 2u) << tavrkeys::Describe(tavrkeys::CheckTabOrder(&dialog));
    first->MoveBeforeInTabOrder(second);
    ok->MoveAfterInTabOrder(second);
    EXPECT_TRUE(tavrkeys::CheckTabOrder(&dialog).empty()) << tavrkeys::Describe(tavrkeys::CheckTabOrder(&dialog));
    dialog.Hide();
}

#pragma once
// The keyboard check of the window tests.
//   - Menus: every menu of a menu bar and every item of a menu (submenus included) has
//     a mnemonic (the letter after a single "&"), and no two entries of one menu (the
//     bar's titles, or the items of one menu) share it, letter case aside.
//   - Dialogs: Enter presses the dialog's default button: PressEnter hands a dialog the
//     key the way the toolkit does for a field that does not take Enter itself, and
//     tells which button it pressed.
//   - Tab order: Tab walks the shown controls of a window in the order a person reads
//     them, row by row from the top and left to right in a row, a column to the right
//     after the one on its left; CheckTabOrder names each step that goes back up or back
//     left.
// Each problem is one line naming the menu path.
//
// Header only, over the core's window library (ui/MenuKeys.h): a program's window tests
// include it beside their own window code.

#include "support/GuiPump.h"
#include "ui/MenuKeys.h"

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

namespace tavrkeys {

namespace detail {

inline std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str());
}

// Checks the entries (label, submenu or nullptr) of one menu level.
inline void CheckLevel(const std::string& where, const std::vector<std::pair<wxString, wxMenu*>>& entries,
                       std::vector<std::string>& problems);

inline void CheckMenu(const std::string& where, wxMenu* menu, std::vector<std::string>& problems)
{
    std::vector<std::pair<wxString, wxMenu*>> entries;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        entries.emplace_back(item->GetItemLabel(), item->GetSubMenu());
    }
    CheckLevel(where, entries, problems);
}

inline void CheckLevel(const std::string& where, const std::vector<std::pair<wxString, wxMenu*>>& entries,
                       std::vector<std::string>& problems)
{
    std::vector<std::pair<wxUniChar, wxString>> seen;
    for (const auto& [label, sub] : entries) {
        const std::string path = where + " > " + Utf8(wxStripMenuCodes(label));
        const wxUniChar key = MnemonicOf(label);
        if (key == 0) {
            problems.push_back(path + ": no mnemonic");
        } else {
            for (const auto& [other, otherLabel] : seen)
                if (other == key)
                    problems.push_back(path + ": mnemonic '" + Utf8(wxString(key)) + "' also in \"" +
                                       Utf8(wxStripMenuCodes(otherLabel)) + "\"");
            seen.emplace_back(key, label);
        }
        if (sub)
            CheckMenu(path, sub, problems);
    }
}

}  // namespace detail

// The problems of a menu bar: its titles, then each menu's items.
inline std::vector<std::string> CheckMenuBar(wxMenuBar* bar, const std::string& name = "menu bar")
{
    std::vector<std::string> problems;
    if (!bar)
        return {name + ": no menu bar"};
    std::vector<std::pair<wxString, wxMenu*>> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        titles.emplace_back(bar->GetMenuLabel(i), bar->GetMenu(i));
    detail::CheckLevel(name, titles, problems);
    return problems;
}

// The problems of one menu on its own (a context menu).
inline std::vector<std::string> CheckMenu(wxMenu* menu, const std::string& name = "menu")
{
    std::vector<std::string> problems;
    detail::CheckMenu(name, menu, problems);
    return problems;
}

// The problems of the menu bars of every shown frame of the program.
inline std::vector<std::string> CheckShownMenuBars()
{
    std::vector<std::string> problems;
    for (wxWindow* w : wxTopLevelWindows) {
        auto* frame = wxDynamicCast(w, wxFrame);
        if (!frame || !frame->IsShown() || !frame->GetMenuBar())
            continue;
        for (auto& p : CheckMenuBar(frame->GetMenuBar(), detail::Utf8(frame->GetTitle())))
            problems.push_back(std::move(p));
    }
    return problems;
}

// The problems as one text for a test's failure message ("" when none).
inline std::string Describe(const std::vector<std::string>& problems)
{
    std::string text;
    for (const auto& p : problems)
        text += p + "\n";
    return text;
}

// The label of the menu item `id` of a menu bar without its mnemonic, and the
// accelerator it shows ("" when none).
inline std::string AcceleratorOf(wxMenuBar* bar, int id)
{
    wxMenuItem* item = bar ? bar->FindItem(id) : nullptr;
    if (!item)
        return "<no item>";
    return detail::Utf8(item->GetItemLabel().AfterFirst('\t'));
}

// Enter on the dialog: its default button is clicked, as the toolkit does when Enter
// reaches a dialog whose focused field does not take it. The id of the button pressed,
// or wxID_NONE when the dialog has no shown and enabled default button.
inline int PressEnter(wxDialog* dialog)
{
    auto* button = wxDynamicCast(dialog->GetDefaultItem(), wxButton);
    if (!button || !button->IsEnabled() || !button->IsShown())
        return wxID_NONE;
    const int id = button->GetId();
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    tavrtest::PumpWindowEvents();
    return id;
}

// The label of a dialog's default button without its mnemonic ("" when none).
inline wxString DefaultLabel(wxDialog* dialog)
{
    auto* button = wxDynamicCast(dialog->GetDefaultItem(), wxButton);
    return button ? wxStripMenuCodes(button->GetLabel()) : wxString();
}

namespace detail {

// The controls Tab stops at inside `w`, in the toolkit's order (the order of the children),
// a container's controls in its place.
inline void TabStops(wxWindow* w, std::vector<wxWindow*>& out)
{
    for (wxWindow* child : w->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShownOnScreen())
            continue;
        if (child->AcceptsFocusFromKeyboard() && child->IsEnabled() && child->GetChildren().empty())
            out.push_back(child);
        else if (!child->GetChildren().empty())
            TabStops(child, out);
        else if (child->AcceptsFocusFromKeyboard() && child->IsEnabled())
            out.push_back(child);
    }
}

inline std::string Name(wxWindow* w)
{
    const wxString label = w->GetLabel();
    return Utf8(w->GetClassInfo()->GetClassName()) + (label.empty() ? "" : " \"" + Utf8(label) + "\"");
}

}  // namespace detail

// Each step of Tab inside `window` that goes against the reading order: to a control
// wholly above the one before and not in a column to its right, or to one on the same row
// wholly to its left.
inline std::vector<std::string> CheckTabOrder(wxWindow* window)
{
    std::vector<wxWindow*> stops;
    detail::TabStops(window, stops);
    std::vector<std::string> problems;
    for (size_t i = 1; i < stops.size(); ++i) {
        const wxRect a = stops[i - 1]->GetScreenRect();
        const wxRect b = stops[i]->GetScreenRect();
        // Up into a column wholly to the right is the next column, read after this one.
        const bool above = b.GetBottom() < a.GetTop() && b.GetLeft() <= a.GetRight();
        const bool sameRow = b.GetBottom() >= a.GetTop() && b.GetTop() <= a.GetBottom();
        const bool left = sameRow && b.GetRight() < a.GetLeft();
        if (above || left)
            problems.push_back(detail::Utf8(window->GetLabel()) + ": Tab goes from " + detail::Name(stops[i - 1]) +
                               " back " + (above ? "up" : "left") + " to " + detail::Name(stops[i]));
    }
    return problems;
}

}  // namespace tavrkeys

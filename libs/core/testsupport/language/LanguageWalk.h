#pragma once
// The language check of the window tests: a program started in one language must show
// nothing of the other, the toolkit's own labels included.
//   - Russian interface: no Latin word outside the short list of names (program names,
//     units, protocol names) that both interfaces write the same;
//   - English interface: no Cyrillic letter at all.
// It walks every shown top-level window (title, every control's label, the items of
// lists and choices, column headers, notebook tabs, menus, tool tips) and the texts of
// the message boxes a test recorded. Each problem is one line naming where the text is.
// A menu bar also gets the keyboard check (keys/KeyboardCheck.h): a mnemonic for every
// menu and item, none repeated within its menu.
//
// Header only: a program's window tests include it and start their program in a
// language with StartLanguage (the system locale set to the other language's).

#include "keys/KeyboardCheck.h"
#include "support/GuiPump.h"
#include "ui/AppStartUI.h"
#include "ui/MessageBox.h"

#include "base/AppStart.h"
#include "text/StringTable.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/ctrlsub.h>
#include <wx/dataview.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace tavrlang {

// Names both interfaces write in Latin letters.
inline const std::set<std::wstring>& CommonNames()
{
    static const std::set<std::wstring> names = {
        // the suite's programs
        L"Ambrel", L"Blankgen", L"Brannik", L"Fennor", L"Hollisk", L"Idrell", L"Idrellan", L"Kordale",
        L"Merovax", L"Ovrell", L"Pellick", L"Quenby", L"Quillon", L"Sorvane", L"Tabview", L"Tessarine",
        L"Vassen", L"Wrenlo", L"Zandor", L"Hubrik", L"TAVR", L"MCS", L"TAVRServer", L"TAVRCloud",
        // protocols, networks, units and standard abbreviations
        L"IP", L"IPv4", L"IPv6", L"TCP", L"UDP", L"HTTP", L"HTTPS", L"SIP", L"RTP", L"DHCP", L"DNS", L"PPPoE",
        L"Ethernet", L"MAC", L"NVRAM", L"HRD", L"USB", L"COM", L"ODBC", L"SQL", L"PostgreSQL", L"XML", L"WAV",
        L"CSV", L"PDF", L"GSM", L"SMS", L"ID", L"OK", L"Static", L"dB", L"Hz", L"kHz", L"ms", L"V", L"KB",
        L"MB", L"GB", L"bps", L"wav", L"xml", L"csv", L"txt", L"log",
        // the command that runs a command as the administrator
        L"sudo"};
    return names;
}

// A Latin word (letters a-z of either case) of `text` that is not a common name, or "".
// A file path (a word that starts with "/") is the user's data, not the interface.
inline std::wstring ForeignLatinWord(const std::wstring& text, const std::set<std::wstring>& extra = {})
{
    std::wstring word;
    bool path = false;
    auto check = [&]() -> bool {
        if (word.size() >= 2 && !CommonNames().count(word) && !extra.count(word))
            return true;
        word.clear();
        return false;
    };
    for (size_t i = 0; i <= text.size(); ++i) {
        const wchar_t c = i < text.size() ? text[i] : L' ';
        if (i == 0 || text[i - 1] == L' ' || text[i - 1] == L'\n') {
            // A token with a slash or a hyphen in it, or one that starts with either, is
            // a file path, a command or an option the user types ("/tmp/x", "--system",
            // "tavr-make-keys", "scripts/make-keys"): data, not the interface's words.
            const size_t end = text.find_first_of(L" \n", i);
            const std::wstring token = text.substr(i, end == std::wstring::npos ? std::wstring::npos : end - i);
            path = token.find_first_of(L"/-") != std::wstring::npos;
        }
        else if (c == L' ' || c == L'\n')
            path = false;
        if (path) {
            word.clear();
            continue;
        }
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) {
            word += c;
            continue;
        }
        if (check())
            return word;
    }
    return {};
}

inline bool HasCyrillic(const std::wstring& text)
{
    for (wchar_t c : text)
        if (c >= 0x400 && c <= 0x4FF)
            return true;
    return false;
}

// The problem with `text` in the interface of the language, or "".
inline std::string TextProblem(const wxString& text, bool english, const std::set<std::wstring>& extra = {})
{
    const std::wstring w = text.ToStdWstring();
    if (english)
        return HasCyrillic(w) ? "Cyrillic in \"" + text.utf8_string() + "\"" : std::string();
    const std::wstring word = ForeignLatinWord(w, extra);
    return word.empty() ? std::string()
                        : "Latin word \"" + wxString(word).utf8_string() + "\" in \"" + text.utf8_string() + "\"";
}

class Walker
{
public:
    Walker(bool english, std::set<std::wstring> extra) : m_English(english), m_Extra(std::move(extra)) {}

    void Text(const std::string& where, const wxString& text)
    {
        const std::string p = TextProblem(text, m_English, m_Extra);
        if (!p.empty())
            m_Problems.push_back(where + ": " + p);
    }

    void Menu(const std::string& where, wxMenu* menu)
    {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator())
                continue;
            Text(where + " menu item", item->GetItemLabelText());
            Text(where + " menu help", item->GetHelp());
            if (item->GetSubMenu())
                Menu(where, item->GetSubMenu());
        }
    }

    void Window(const std::string& parent, wxWindow* w)
    {
        const std::string where = parent + "/" + wxString(w->GetClassInfo()->GetClassName()).utf8_string();
        // A text the user types or the data shows (an entry's value) is not the interface.
        if (!wxDynamicCast(w, wxTextCtrl))
            Text(where + " label", w->GetLabel());
        if (w->GetToolTip())
            Text(where + " tool tip", w->GetToolTipText());
        if (auto* items = dynamic_cast<wxItemContainerImmutable*>(w); items && !wxDynamicCast(w, wxTextCtrl))
            for (unsigned i = 0; i < items->GetCount(); ++i)
                Text(where + " item", items->GetString(i));
        if (auto* book = wxDynamicCast(w, wxBookCtrlBase))
            for (size_t i = 0; i < book->GetPageCount(); ++i)
                Text(where + " tab", book->GetPageText(i));
        if (auto* list = wxDynamicCast(w, wxListCtrl); list && list->InReportView())
            for (int i = 0; i < list->GetColumnCount(); ++i) {
                wxListItem col;
                col.SetMask(wxLIST_MASK_TEXT);
                if (list->GetColumn(i, col))
                    Text(where + " column", col.GetText());
            }
        if (auto* view = wxDynamicCast(w, wxDataViewCtrl))
            for (unsigned i = 0; i < view->GetColumnCount(); ++i)
                Text(where + " column", view->GetColumn(i)->GetTitle());
        if (auto* tools = wxDynamicCast(w, wxToolBar))
            for (size_t i = 0; i < tools->GetToolsCount(); ++i)
                if (const wxToolBarToolBase* t = tools->GetToolByPos(static_cast<int>(i))) {
                    Text(where + " tool", t->GetLabel());
                    Text(where + " tool help", t->GetShortHelp());
                }
        if (auto* frame = wxDynamicCast(w, wxFrame); frame && frame->GetMenuBar()) {
            wxMenuBar* bar = frame->GetMenuBar();
            for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
                Text(where + " menu", bar->GetMenuLabelText(i));
                Menu(where, bar->GetMenu(i));
            }
            // Each menu and item has its own underlined letter in either language.
            for (std::string& p : tavrkeys::CheckMenuBar(bar, where + " menu bar"))
                m_Problems.push_back(std::move(p));
        }
        for (wxWindow* child : w->GetChildren())
            if (!child->IsTopLevel())
                Window(where, child);
    }

    std::vector<std::string> m_Problems;

private:
    bool m_English;
    std::set<std::wstring> m_Extra;
};

// Every shown top-level window of the program, walked; the problems of all of them.
// `extra`: names of the program's own that both interfaces write in Latin letters.
inline std::vector<std::string> CheckShownWindows(bool english, const std::set<std::wstring>& extra = {})
{
    Walker walker(english, extra);
    for (wxWindow* top : wxTopLevelWindows)
        if (top->IsShown())
            walker.Window("", top);
    return walker.m_Problems;
}

// The texts and captions of recorded message boxes.
inline std::vector<std::string> CheckBoxes(const std::vector<TavrMessageBoxCall>& calls, bool english,
                                           const std::set<std::wstring>& extra = {})
{
    Walker walker(english, extra);
    for (const TavrMessageBoxCall& c : calls) {
        walker.Text("box caption", c.caption);
        walker.Text("box text", c.text);
    }
    // The buttons every box carries.
    const TavrButtonLabels b = TavrMessageBoxButtons();
    for (const wxString& label : {b.yes, b.no, b.cancel, b.ok})
        walker.Text("box button", label);
    return walker.m_Problems;
}

// The problems as one text for a test's failure message ("" when none).
inline std::string Describe(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& p : problems)
        text += p + "\n";
    return text;
}

// Runs the pending window events (sizing, painting) for a moment.
inline void Pump()
{
    tavrtest::PumpWindowEvents();
}

// Starts a language as the program's start-up does, under the system locale of the
// other language: Russian under LANG=C.UTF-8, English under LANG=ru_RU.UTF-8. The
// program's own start-up (OnInit) then finds the same language in its settings.
inline void StartLanguage(bool english)
{
    setenv("LANG", english ? "ru_RU.UTF-8" : "C.UTF-8", 1);
    CAppStart::SetLangLocale();
    CAppStartUI::SetLanguage(english);
    g_StringENU = english;
}

}  // namespace tavrlang

#include "ui/PasswordEntry.h"

#include <wx/settings.h>
#include <wx/textdlg.h>

int TitleBarWidth(const wxWindow& window, const wxString& title)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.MakeBold();
    int width = 0, height = 0;
    window.GetTextExtent(title, &width, &height, nullptr, nullptr, &font);
    // Window managers draw the title a little smaller than the desktop's font, and their
    // bars' pictures (the icon, minimise, maximise, close) some 16 to 24 pixels wide with their
    // spacing; the bar's ends have margins of their own.
    constexpr int kBarPicture = 24, kBarEnds = 24;
    return width + 4 * kBarPicture + kBarEnds;
}

bool AskPasswordEntry(wxWindow* parent, const wxString& message, const wxString& caption, int maxLength,
                      wxString& value)
{
    wxPasswordEntryDialog dialog(parent, message, caption, wxString(), wxOK | wxCANCEL | wxCENTRE);
    if (maxLength > 0)
        dialog.SetMaxLength(maxLength);
    const int wanted = TitleBarWidth(dialog, caption);
    if (dialog.GetSize().x < wanted) {
        dialog.SetMinSize(wxSize(wanted, -1));
        dialog.SetSize(wxSize(wanted, dialog.GetSize().y));
        dialog.Layout();
        dialog.Centre(wxBOTH);
    }
    if (dialog.ShowModal() != wxID_OK)
        return false;
    value = dialog.GetValue();
    return true;
}

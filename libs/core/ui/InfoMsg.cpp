#include "ui/InfoMsg.h"

#include "ui/WxText.h"

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/font.h>
#include <wx/thread.h>

#include <algorithm>
#include <vector>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

namespace {
constexpr int s_TextHeight = 152;
constexpr int s_TextMargin = 4;

void SetTextMargins(wxTextCtrl* text)
{
#ifdef __WXGTK3__
    // The toolkit sets margins on one-line entries only; a multi-line text is a text view in
    // a scrolled window.
    GtkWidget* scrolled = static_cast<GtkWidget*>(text->GetHandle());
    GtkWidget* view = scrolled != nullptr && GTK_IS_BIN(scrolled) ? gtk_bin_get_child(GTK_BIN(scrolled)) : nullptr;
    if (view != nullptr && GTK_IS_TEXT_VIEW(view)) {
        gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), s_TextMargin);
        gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view), s_TextMargin);
        gtk_text_view_set_top_margin(GTK_TEXT_VIEW(view), s_TextMargin);
    }
#else
    text->SetMargins(s_TextMargin, s_TextMargin);
#endif
}
}

TextInfoMsg::TextInfoMsg(InfoMsg* owner, const wchar_t* text, const wxSize& size)
    : wxTextCtrl(owner, wxID_ANY, wxString(text != nullptr ? text : L""), wxPoint(0, 0), size,
                 wxTE_MULTILINE | wxTE_READONLY),
      m_Owner(owner)
{
    Bind(wxEVT_LEFT_DOWN, &TextInfoMsg::OnMouseEvent, this);
    Bind(wxEVT_LEFT_UP, &TextInfoMsg::OnMouseEvent, this);
    Bind(wxEVT_LEFT_DCLICK, &TextInfoMsg::OnMouseEvent, this);
    Bind(wxEVT_MIDDLE_DOWN, &TextInfoMsg::OnMouseEvent, this);
    Bind(wxEVT_MIDDLE_UP, &TextInfoMsg::OnMouseEvent, this);
    Bind(wxEVT_MIDDLE_DCLICK, &TextInfoMsg::OnMouseEvent, this);
    Bind(wxEVT_RIGHT_DOWN, &TextInfoMsg::OnMouseEvent, this);
    Bind(wxEVT_RIGHT_UP, &TextInfoMsg::OnMouseEvent, this);
    Bind(wxEVT_RIGHT_DCLICK, &TextInfoMsg::OnMouseEvent, this);
    Bind(wxEVT_MOTION, &TextInfoMsg::OnMouseEvent, this);
    Bind(wxEVT_ENTER_WINDOW, &TextInfoMsg::OnMouseEvent, this);
    Bind(wxEVT_LEAVE_WINDOW, &TextInfoMsg::OnMouseEvent, this);
    Bind(wxEVT_MOUSEWHEEL, &TextInfoMsg::OnMouseEvent, this);
}

void TextInfoMsg::OnMouseEvent(wxMouseEvent& event)
{
    const wxPoint screen = ClientToScreen(event.GetPosition());
    const bool drag = event.Dragging() && event.ButtonIsDown(wxMOUSE_BTN_ANY);
    if (auto move = m_Drag.Step(screen, drag))
    {
        m_Owner->Move(m_Owner->GetPosition() + *move);
        m_Owner->SetCursor(wxCursor(wxCURSOR_CROSS));
    }
    else
        m_Owner->SetCursor(wxNullCursor);
    // Not skipped: the text is not selected, the press only starts a drag.
}

InfoMsg::InfoMsg(wxWindow* parent, const wchar_t* text, bool red, int seconds)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(InfoMsgRules::s_Width, InfoMsgRules::s_Height),
               wxBORDER_NONE),
      Timer(this, s_TimerId), m_Red(red), m_Seconds(seconds)
{
    SetBackgroundColour(*wxWHITE);
    Text = new TextInfoMsg(this, text, wxSize(InfoMsgRules::s_Width, s_TextHeight));
    if (red)
        Text->SetBackgroundColour(wxColour(255, 0, 0));
    Text->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false));
    // The text keeps off the edges (a bold glyph flush with the left edge loses its first
    // column), and it is read from its start: the text area shows its beginning, not the end
    // where the text was put.
    SetTextMargins(Text);
    Text->SetInsertionPoint(0);
    Text->ShowPosition(0);
    // A text longer than the area makes the pop-up taller, so that all of it is read
    // without scrolling (as far as the screen allows).
    const int textHeight = std::max(s_TextHeight, NeededTextHeight(Text->GetValue()));
    const int grow = textHeight - s_TextHeight;
    if (grow > 0) {
        Text->SetSize(wxSize(InfoMsgRules::s_Width, textHeight));
        SetSize(wxSize(InfoMsgRules::s_Width, InfoMsgRules::s_Height + grow));
    }
    CloseButton = new wxButton(this, wxID_ANY, _W_(25005), wxPoint(140, 156 + grow), wxSize(96, 32));
    CloseButton->Bind(wxEVT_BUTTON, &InfoMsg::OnBnClickedClose, this);
    Bind(wxEVT_TIMER, &InfoMsg::OnTimerAvtoClose, this, s_TimerId);
    Timer.Start(InfoMsgRules::PeriodMs(seconds), wxTIMER_CONTINUOUS);

    const wxPoint shift = InfoMsgRules::RandomShift();
    const wxSize area = parent != nullptr ? parent->GetClientSize() : GetSize();
    Move(InfoMsgRules::Place(area, GetSize(), shift.x, shift.y));
    Show();
    Raise();
}

int InfoMsg::NeededTextHeight(const wxString& text) const
{
    // Word wrap as the text view does it, on the text's font: blanks break lines, a word
    // wider than the line takes as many lines as its width needs.
    wxClientDC dc(Text);
    dc.SetFont(Text->GetFont());
    const int width = InfoMsgRules::s_Width - 2 * s_TextMargin - 8;
    const int lineHeight = dc.GetCharHeight();
    int lines = 0;
    for (const wxString& paragraph : wxSplit(text, '\n', 0)) {
        int used = 0;
        ++lines;
        for (const wxString& word : wxSplit(paragraph, ' ', 0)) {
            const int w = dc.GetTextExtent(word).x;
            const int blank = used > 0 ? dc.GetTextExtent(" ").x : 0;
            if (used > 0 && used + blank + w <= width) {
                used += blank + w;
                continue;
            }
            if (used > 0)
                ++lines;
            lines += std::max(0, (w - 1) / std::max(1, width));
            used = w % std::max(1, width);
        }
    }
    const int screen = wxGetClientDisplayRect().height - (InfoMsgRules::s_Height - s_TextHeight) - 8;
    return std::min(screen, lines * lineHeight + 2 * s_TextMargin + 8);
}

InfoMsg::~InfoMsg()
{
    Timer.Stop();
}

void InfoMsg::OnBnClickedClose(wxCommandEvent&)
{
    Dismiss();
}

void InfoMsg::OnTimerAvtoClose(wxTimerEvent&)
{
    Dismiss();
}

bool InfoMsg::Says(const wxString& text, bool red) const
{
    return !m_Dismissed && IsShown() && m_Red == red && Text->GetValue() == text;
}

void InfoMsg::Dismiss()
{
    if (m_Dismissed)
        return;
    m_Dismissed = true;
    Timer.Stop();
    Hide();
    // Destroyed once the handler that asked has returned; a parent that goes first takes
    // this pending call with the window.
    CallAfter([this] { Destroy(); });
}

// ------------------------------------------------------------------ host

int CInfoMsgHost::Show(const DBString& text, bool red, int seconds)
{
    const int handle = ++m_Next;
    if (wxIsMainThread())
        Create(handle, text, red, seconds);
    else
        CallAfter([this, handle, text, red, seconds] { Create(handle, text, red, seconds); });
    return handle;
}

void CInfoMsgHost::Close(int handle)
{
    if (wxIsMainThread())
        DoClose(handle);
    else
        CallAfter([this, handle] { DoClose(handle); });
}

std::vector<InfoMsg*> CInfoMsgHost::Open()
{
    std::vector<InfoMsg*> open;
    for (auto& [handle, ref] : m_Open)
        if (InfoMsg* w = ref.get(); w != nullptr && w->IsShown())
            open.push_back(w);
    return open;
}

void CInfoMsgHost::Create(int handle, const DBString& text, bool red, int seconds)
{
    std::erase_if(m_Open, [](const auto& entry) { return entry.second.get() == nullptr; });
    wxWindow* parent = m_Parent ? m_Parent() : nullptr;
    if (parent == nullptr)
        return;
    // The same notice again (a server repeating itself) replaces the one on screen, with a
    // lifetime of its own, instead of piling up over it.
    for (auto it = m_Open.begin(); it != m_Open.end();)
    {
        InfoMsg* w = it->second.get();
        if (w != nullptr && w->GetParent() == parent && w->Says(wxString(text.c_str()), red))
        {
            w->Dismiss();
            it = m_Open.erase(it);
        }
        else
            ++it;
    }
    m_Open[handle] = new InfoMsg(parent, text.c_str(), red, seconds);
}

void CInfoMsgHost::DoClose(int handle)
{
    auto it = m_Open.find(handle);
    if (it == m_Open.end())
        return;
    if (InfoMsg* w = it->second.get(); w != nullptr)
        w->Dismiss();
    m_Open.erase(it);
}

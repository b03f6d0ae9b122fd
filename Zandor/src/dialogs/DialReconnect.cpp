#include "dialogs/DialReconnect.h"

#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {
// Ids of our own: none of the buttons may answer Escape or Enter the toolkit's way, which
// would end the console or restart it on a stray key.
enum
{
    ID_DISABLE_BELL = wxID_HIGHEST + 601,
    ID_RECONNECT,
    ID_CANCEL_CONSOLE,
};
}  // namespace

CDialReconnect::CDialReconnect(const wchar_t* text, wxWindow* parent, IReconnectHost& host)
    : wxDialog(parent, wxID_ANY, _W_(30071), wxDefaultPosition, wxSize(312, 64),
               wxDEFAULT_DIALOG_STYLE),
      Timer(this, s_TimerId), Rules(host)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    Message = new wxTextCtrl(this, wxID_ANY, wxString(text != nullptr ? text : L""), wxDefaultPosition,
                             wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxTE_CENTRE | wxBORDER_NONE);
    top->Add(Message, 1, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    DisableBellButton = new wxButton(this, ID_DISABLE_BELL, _W_(30072));
    ConnectButton = new wxButton(this, ID_RECONNECT, _W_(30073));
    ConnectButton->SetDefault();
    CancelButton = new wxButton(this, ID_CANCEL_CONSOLE, _W_(30074));
    row->Add(DisableBellButton, 0, wxALL, 2);
    row->Add(ConnectButton, 0, wxALL, 2);
    row->Add(CancelButton, 0, wxALL, 2);
    top->Add(row, 0, wxEXPAND | wxALL, 2);
    SetSizer(top);
    // The message takes the room its text needs (a failed connect adds its cause on a line
    // of its own): at least the width of the buttons, wrapped at twice that.
    {
        const int buttons = row->GetMinSize().x;
        const int wrap = 2 * buttons;
        wxClientDC dc(Message);
        dc.SetFont(Message->GetFont());
        int width = buttons, lines = 0;
        const int height = dc.GetCharHeight();
        for (const wxString& paragraph : wxSplit(Message->GetValue(), '\n', '\0'))
        {
            const int w = dc.GetTextExtent(paragraph).x;
            width = std::max(width, std::min(w + 16, wrap));
            lines += std::max(1, (w + wrap - 17) / (wrap - 16));
        }
        Message->SetMinSize(wxSize(width, (lines + 1) * height));
    }

    Bind(wxEVT_BUTTON, &CDialReconnect::OnBnClickedDisableBell, this, ID_DISABLE_BELL);
    Bind(wxEVT_BUTTON, &CDialReconnect::OnBnClickedReconnect, this, ID_RECONNECT);
    Bind(wxEVT_BUTTON, &CDialReconnect::OnCancel, this, ID_CANCEL_CONSOLE);
    Bind(wxEVT_TIMER, &CDialReconnect::OnTimer, this, s_TimerId);
    Bind(wxEVT_CLOSE_WINDOW, &CDialReconnect::OnClose, this);
    // Escape is a close of the window like its close box, never the toolkit's cancel.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, &CDialReconnect::OnCharHook, this);

    const bool counting = Rules.Start();
    m_Base = ConnectButton->GetLabel().ToStdWstring();
    if (counting)
    {
        ConnectButton->SetLabel(Rules.Caption(m_Base));
        Timer.Start(1000, wxTIMER_CONTINUOUS);
    }
    Fit();
}

CDialReconnect::~CDialReconnect()
{
    Timer.Stop();
}

void CDialReconnect::OnBnClickedDisableBell(wxCommandEvent&)
{
    Rules.DisableBell();
}

void CDialReconnect::OnBnClickedReconnect(wxCommandEvent&)
{
    Timer.Stop();
    Rules.Reconnect();
    End();
}

void CDialReconnect::OnCancel(wxCommandEvent&)
{
    Timer.Stop();
    Rules.Cancel();
    End();
}

void CDialReconnect::OnTimer(wxTimerEvent&)
{
    if (!Rules.Counting())
        return;
    if (Rules.Tick())
    {
        Timer.Stop();
        End();
        return;
    }
    ConnectButton->SetLabel(Rules.Caption(m_Base));
}

void CDialReconnect::OnClose(wxCloseEvent& event)
{
    if (!event.CanVeto())
    {
        // The application is going: nothing is left to ring or count.
        Timer.Stop();
        Rules.Silence();
        event.Skip();
        return;
    }
    // The dispatcher closed it: the console must not be left without its server, so the
    // dialog stays with its countdown, quiet, unless closing restarted the console.
    event.Veto();
    if (Rules.Closed())
    {
        Timer.Stop();
        End();
    }
}

void CDialReconnect::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE)
    {
        event.Skip();
        return;
    }
    Close();
}

void CDialReconnect::End()
{
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

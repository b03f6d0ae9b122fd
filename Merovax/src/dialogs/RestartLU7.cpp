#include "dialogs/RestartLU7.h"

#include "strings/LURes.h"
#include "host/AppHost.h"
#include "host/MerovaxEvents.h"
#include "layout/PageLayout.h"

#include "text/StringTable.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>

// ---- rules -----------------------------------------------------------------------------------

CRestartRules::Verdict CRestartRules::Judge(const CPackV7& p, const CIdentV7& device, int ticks)
{
    if (p.Class() == CPackV7::classLink && p.Type() == 5 && p.PayloadLen() >= 1 && p.Payload()[0] == 1)
        return Busy;
    if (p.Class() == CPackV7::classData && p.Type() == CPackV7::typAskCmd && p.Ask() == 0 && p.Dir() == 0 &&
        p.Src().GetNode() == device.GetNode() && ticks > 0)
        return Answered;
    return Drop;
}

wxString CRestartRules::Spinner(int ticks)
{
    static const char* const s[] = {"-", "\\", "|", "/"};
    return s[((ticks % 4) + 4) % 4];
}

CPackV7 CRestartRules::RestartRequest()
{
    CPackV7 p;
    p.SetAsk(CPackV7::typAskCmd, CPackV7::askRestart, CPackV7::dirToLU, nullptr, 0);
    return p;
}

CPackV7 CRestartRules::Poll()
{
    CPackV7 p;
    p.SetAsk(CPackV7::typAskCmd, 0, CPackV7::dirToLU, nullptr, 0);
    return p;
}

// ---- the window ------------------------------------------------------------------------------

CRestartLU7::CRestartLU7(CIdentV7 ident, CKeySys key, const wxString& title, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, title), m_Ident(ident), m_Key(key)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_Send = new wxButton(this, wxID_ANY, _W_(IDL_SEND_RESTART), wxDefaultPosition, wxSize(384, 32));
    m_Send->SetDefault();
    m_CancelWait = new wxButton(this, wxID_ANY, _W_(IDL_CANCEL_WAIT), wxDefaultPosition, wxSize(384, 32));
    m_CancelWait->Enable(false);
    column->Add(m_Send, 0, wxALL, 4);
    column->Add(m_CancelWait, 0, wxALL, 4);
    SetSizerAndFit(column);
    m_Send->Bind(wxEVT_BUTTON, &CRestartLU7::OnBnClickedSendRestartLu7, this);
    m_CancelWait->Bind(wxEVT_BUTTON, &CRestartLU7::OnBnClickedCancelWaitRestoreLink, this);
    Bind(wxEVT_CLOSE_WINDOW, &CRestartLU7::OnClose, this);
    Bind(wxEVT_TIMER, &CRestartLU7::OnTimer, this);
    Bind(MNG_PACK, &CRestartLU7::OnMngPack, this);
    Bind(NO_LINK, &CRestartLU7::OnNoLink, this);
}

CRestartLU7::~CRestartLU7()
{
    // The link and the timer never outlive the window.
    if (m_Timer)
        Stop();
}

void CRestartLU7::Start()
{
    CAppHost& app = AppHost();
    m_Ticks = 0;
    if (!app.StartV7(m_Ident, m_Key, this))
        return;
    CPackV7 restart = CRestartRules::RestartRequest();
    app.SendSocketV7(restart);
    m_Timer = std::make_unique<wxTimer>(this);
    m_Timer->Start(s_PollMs);
    m_Send->Enable(false);
    m_CancelWait->Enable(true);
}

void CRestartLU7::Stop()
{
    if (m_Timer)
    {
        m_Timer->Stop();
        m_Timer.reset();
    }
    AppHost().StopV7();
    // Packets the link queued for this window are of no use to the next one.
    CPackV7 stale;
    while (AppHost().GetPackV7(stale))
    {
    }
    m_Send->Enable(true);
    m_CancelWait->Enable(false);
    m_CancelWait->SetLabel(_W_(IDL_CANCEL_WAIT));
}

void CRestartLU7::End()
{
    Stop();
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

void CRestartLU7::OnBnClickedSendRestartLu7(wxCommandEvent&)
{
    Start();
}

void CRestartLU7::OnBnClickedCancelWaitRestoreLink(wxCommandEvent&)
{
    End();
}

void CRestartLU7::OnClose(wxCloseEvent&)
{
    End();
}

void CRestartLU7::OnTimer(wxTimerEvent&)
{
    if (!m_Timer)
        return;
    CPackV7 poll = CRestartRules::Poll();
    AppHost().SendSocketV7(poll);
    m_CancelWait->SetLabel(CRestartRules::Spinner(m_Ticks) + _W_(IDL_CANCEL_WAIT));
    ++m_Ticks;
}

void CRestartLU7::OnMngPack(wxCommandEvent&)
{
    CAppHost& app = AppHost();
    CPackV7 p;
    while (app.GetPackV7(p))
    {
        if (!m_Timer)
            continue;
        switch (CRestartRules::Judge(p, m_Ident, m_Ticks))
        {
        case CRestartRules::Busy:
            Stop();
            MerovaxPage::Box(_W_(IDL_ALL_BUSY), wxOK | wxICON_ERROR, this);
            return;
        case CRestartRules::Answered:
            End();
            return;
        case CRestartRules::Drop:
            break;
        }
    }
}

void CRestartLU7::OnNoLink(wxCommandEvent&)
{
    if (!m_Timer)
        return;
    Stop();
    MerovaxPage::Box(_W_(IDL_NO_LINK), wxOK | wxICON_ERROR, this);
}

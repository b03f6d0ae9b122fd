#include "LoadingDialog.h"

#include "ToolPeerText.h"
#include "WrenloRes.h"

#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/ToolWindow.h"
#include "ui/WxText.h"

#include <wx/panel.h>

int LoadingDialog::s_TickMs = 3000;

LoadingDialog::LoadingDialog(wxWindow* parent, const wxString& caption, CPellmarPult& pult, words::WordMap& values,
                             words::WordMap& defaults)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxSize(300, 100),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_Pult(pult), m_Loader(values, defaults), m_timer(this, s_IdTimer)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_gauge = new wxGauge(panel, wxID_ANY, 100, wxPoint(20, 20), wxSize(250, 25), wxGA_HORIZONTAL);
    m_gauge->SetValue(0);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimerTick(); }, s_IdTimer);
    Bind(ID_EXISTS_PACK, [this](wxCommandEvent&) { DrainBus(); });
    Bind(MNG_PACK, [this](wxCommandEvent&) { DrainV7(); });
    Bind(NO_LINK, [this](wxCommandEvent&) { NoLink(); });
    Bind(ID_START_PELLICK, [this](wxCommandEvent&) { OnStartLoading(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        m_timer.Stop();
        m_Ended = true;
        EndModal(wxID_CANCEL);
    });
    GetEventHandler()->QueueEvent(new wxCommandEvent(ID_START_PELLICK, wxID_ANY));
}

void LoadingDialog::SendRequest(int ask)
{
    if (CDev* dev = m_Pult.Dev()) {
        dev->AddMes(8, CMes::mesDevAsk, static_cast<CMes::askFromMain>(ask), nullptr, 0, -1);
        dev->Put();
    }
}

void LoadingDialog::Apply(const words::CWordLoader::Step& step)
{
    if (step.gauge >= 0)
        m_gauge->SetValue(step.gauge);
    if (step.fail != 0) {
        GiveUp(step.fail, false, true);
        return;
    }
    if (step.askParams)
        SendRequest(CMes::askPar);
    if (step.askWords)
        SendRequest(15);
    if (step.done && !m_Ended) {
        m_Ended = true;
        m_timer.Stop();
        EndModal(wxID_OK);
    }
}

void LoadingDialog::OnStartLoading()
{
    Apply(m_Loader.Start());
    m_timer.Start(s_TickMs);
}

void LoadingDialog::OnTimerTick()
{
    if (!m_Ended)
        Apply(m_Loader.Tick());
}

void LoadingDialog::MngMsg(const CMes& mes)
{
    if (CDev* dev = m_Pult.Dev())
        Apply(m_Loader.Reply(mes, *dev));
}

void LoadingDialog::DrainBus()
{
    m_Pult.Link().DrainBus([this](const CMes& mes) {
        MngMsg(mes);
        return !m_Ended;
    });
}

void LoadingDialog::DrainV7()
{
    m_Pult.Link().DrainV7([this](CToolLink::typV7 kind, const CPackV7&, const CMes& mes) {
        if (kind == CToolLink::v7Mes)
            MngMsg(mes);
        else if (kind == CToolLink::v7Busy)
            GiveUp(IDS_BUSY, true, false);
        return !m_Ended;
    });
}

void LoadingDialog::NoLink()
{
    if (!m_Ended)
        GiveUp(IDS_NO_LINK, true, false);
}

void LoadingDialog::GiveUp(unsigned short text, bool stopLink, bool log)
{
    if (m_Ended)
        return;
    m_Ended = true;
    m_timer.Stop();
    if (stopLink)
        m_Pult.Link().Stop();
    // A unit that does not answer is named with what to check.
    DBString shown = _S_(text);
    if (text == IDS_NOT_RESPONDING || text == IDS_NO_LINK)
        shown += DBString(L": ") + devsilence::Peer(m_Pult.Link().m_Opt);
    if (log)
        m_Pult.Link().Bad().Put(shown, true);
    else
        TavrMessageBox(toWxString(shown), "Wrenlo", wxOK | wxICON_ERROR);
    m_Told = true;
    EndModal(wxID_CANCEL);
}

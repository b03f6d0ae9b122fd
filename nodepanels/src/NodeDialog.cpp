#include "NodeDialog.h"

#include "NodeEvents.h"
#include "NodeExchange.h"
#include "NodeHost.h"
#include "SleepAndMsg.h"

#include "bus/Slot.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

namespace {

enum : unsigned short
{
    IDS_NOT_CONFIRMED_RESTART = 25118,
    IDS_NOT_CONFIRMED = 25119,
    IDS_CLOSE = 25005,
    IDS_READ = 25036,
    IDS_MAY_HAVE_LANDED = 25129,
    IDS_CONFIRMED = 25130,
};

}  // namespace

int CNodeDialog::s_ConfirmMs = 5000;

CNodeDialog::CNodeDialog(wxWindow* parent, CSlot* slot, const wxString& title, CNodeHost& host)
    : wxDialog(parent, wxID_ANY, title), m_pSlot(slot), m_Host(host)
{
    Bind(TAVR_ID_MNG_PACK, &CNodeDialog::OnMngPack, this);
}

void CNodeDialog::OnMngPack(wxCommandEvent&)
{
    DrainMngPack(m_pSlot, m_Host.SlotLock(), [this](const CMes& m) {
        m_Check.Take(m);
        Handle(m);
    });
}

std::unique_lock<std::recursive_mutex> CNodeDialog::LockSlot() const
{
    return std::unique_lock(m_Host.SlotLock());
}

wxString CNodeDialog::TypeTitle() const
{
    int typ = 0, major = 0, minor = 0;
    {
        const auto lock = LockSlot();
        typ = m_pSlot->m_TypDev;
        major = m_pSlot->m_VersMajor;
        minor = m_pSlot->m_VersMinor;
    }
    return toWxString(CSlot::nameTypDev(typ)) + wxString::Format(" (v%02d.%02d)", major, minor);
}

bool CNodeDialog::SendAndConfirm(bool restartFollows, const std::function<void()>& read)
{
    {
        const auto lock = LockSlot();
        m_pSlot->Put();
    }
    // No second save while this one waits: the answers are handled, the user's input not.
    Disable();
    // A node answers each write with what it now holds; until it has, nothing counts as
    // written, and a restart would throw away what it has not taken yet.
    for (int waited = 0; waited < s_ConfirmMs && !m_Check.Confirmed(); waited += 64)
        SleepAndMsg(32);
    Enable();
    if (m_Check.Confirmed())
        return true;
    const wxString head =
        wxString::Format(_W_(restartFollows ? IDS_NOT_CONFIRMED_RESTART : IDS_NOT_CONFIRMED), m_Check.Missing());
    if (!read || !m_Check.Named())
    {
        TavrMessageBox(head, GetTitle(), wxOK | wxICON_ERROR, this);
        return false;
    }
    // A write cut short may have landed in part: an answer lost on the way back says nothing
    // of the write itself. What the node holds now is known only by reading it.
    wxString text = head + "\n" + _W_(IDS_MAY_HAVE_LANDED);
    if (const wxString written = m_Check.Written(); !written.empty())
        text += "\n" + wxString::Format(_W_(IDS_CONFIRMED), written);
    if (TavrMessageBoxLabels(text, GetTitle(), wxYES_NO | wxICON_ERROR, this, _W_(IDS_READ), _W_(IDS_CLOSE),
                             wxString()) == wxYES)
        read();
    return false;
}

void CNodeDialog::Restart()
{
    const auto lock = LockSlot();
    m_pSlot->AddMes(32, CMes::mesRestart, static_cast<unsigned char>(0));
    m_pSlot->PutNoIdent();
}

#include "tree/EditLift.h"

#include "base/ErrorXML.h"
#include "cmodel/CloudStrPult.h"
#include "cmodel/ModelHost.h"
#include "lift/LiftDialogs.h"
#include "lift/LiftHost.h"
#include "tree/EditHost.h"
#include "tree/EditRefFields.h"
#include "tree/EditRules.h"
#include "tree/TreeConv.h"
#include "tree/TreeDialogs.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/bookctrl.h>

using namespace editrules;

EditLift::EditLift(wxWindow* parent, int existing, CLift* lift)
    : CEditSheet(parent, existing != 0 ? ToWxString(lift->RAdr()) : _W_(30173)), m_Existing(existing), m_pLift(lift)
{
    m_GUID = ToWxString(lift->m_GUID.ToString());
    m_Name = ToWxString(lift->m_Name);
    m_ID = ToWxString(lift->m_ID);
    m_NameLock = ToWxString(lift->m_NameLock);
    m_Typ = lift->m_TypLift;
    m_InsContr = lift->m_InsContr != 0;
    m_ExclStat = lift->m_ExclStat;
    m_IDPro = lift->m_IDPro;
    m_Ident = lift->m_Ident.GetNode();
    m_Key = s_NulPassWD;
    for (size_t i = 0; i < s_RefFields.size(); ++i)
        m_Ref[i] = ToWxString(lift->*s_RefFields[i].member);
    m_Comment = ToWxString(lift->m_Comment);
    m_TotLvlUnder = lift->m_TotLvlUnder;
    m_NameFloor = ToWxString(lift->m_NameFloor);
    m_VideoCmd = ToWxString(lift->m_VideoCmd);
    m_VideoPhone = ToWxString(lift->m_VideoPhone);
    m_Lat = lift->m_Lat;
    m_Long = lift->m_Long;
    m_SIPAddr = ToWxString(lift->m_SIPAddr);
    m_SIPLogin = ToWxString(lift->m_SIPLogin);
    m_SIPPasswd = ToWxString(lift->m_SIPPasswd);

    // The unit page's shared values: an existing lift's own address and provider; a new lift
    // is offered the next address on the local bus after the last sheet's.
    if (existing != 0)
    {
        PanelLUParam::s_SubNet = lift->m_SubNet;
        PanelLUParam::s_NumUM = lift->m_UM;
        PanelLUParam::s_NumSLOT = lift->m_Slot;
        PanelLUParam::s_AdrBus = lift->m_Addr;
        const CTeam* team = Team();
        const int index = team != nullptr ? team->FindIndexProvider(LiftProviderKind(m_Ident, m_IDPro)) : -1;
        PanelLUParam::s_IndexSource = index < 0 ? 0 : index;
    }
    else
        PanelLUParam::s_AdrBus = NextBusAddress(PanelLUParam::s_AdrBus);

    wxWindow* book = GetBookCtrl();
    m_pLiftParam = new PanelLiftParam(book, this);
    AddPage(m_pLiftParam, s_LiftPageTitles[pageLift]);
    m_pLUParam = new PanelLUParam(book, this);
    AddPage(m_pLUParam, s_LiftPageTitles[pageUnit]);
    m_pRefParam = new PanelRefParam(book, this);
    AddPage(m_pRefParam, s_LiftPageTitles[pageRef]);
    m_pNameStops = new PanelNameStops(book, this);
    AddPage(m_pNameStops, s_LiftPageTitles[pageFloors]);
    m_pVideo = new PanelVideo(book, this);
    AddPage(m_pVideo, s_LiftPageTitles[pageVideo]);
    m_pCoord = new PanelCoord(book, this);
    AddPage(m_pCoord, s_LiftPageTitles[pageCoord]);
    m_pSIP = new PanelSIP(book, this);
    AddPage(m_pSIP, s_LiftPageTitles[pageSip]);

    // A disabled page can be looked at but not changed.
    const bool custom = CLiftHost::Get().IsCustom();
    const std::array<bool, liftPageCount> enabled = LiftPagesEnabled(Mode(), custom);
    for (size_t i = 0; i < m_Pages.size(); ++i)
        m_Pages[i]->Enable(enabled[i]);

    Bind(wxEVT_CLOSE_WINDOW, &EditLift::OnClose, this);
    Finish();
    // The first tab shows the lift's values from the start; the reference page, the one a
    // settings user may change, is filled too.
    m_pLiftParam->SetActive();
    if (custom)
        m_pRefParam->SetActive();
}

CTeam* EditLift::Team() const
{
    if (CTeam* team = m_pLift->TeamZ(); team != nullptr)
        return team;
    return CCloud::s_Main != nullptr ? CCloud::s_Main->m_team : nullptr;
}

void EditLift::OnClose(wxCloseEvent& event)
{
    if (!event.CanVeto())
    {
        End(wxID_CANCEL);
        return;
    }
    switch (CLiftHost::Get().Mode())
    {
    case s_ModeAdmin: CloseAdmin(event); break;
    case s_ModeSettings: CloseSettings(event); break;
    default: End(wxID_CANCEL); break;
    }
}

void EditLift::CloseAdmin(wxCloseEvent& event)
{
    // A page with a refused value keeps the sheet open before anything is asked.
    if (!TestClose())
    {
        event.Veto();
        return;
    }
    if (!CloseAsksSave(*this, event, !Existing() || Modified()))
        return;
    if (!m_pLiftParam->KillActive())
    {
        ShowPage(m_pLiftParam);
        return;
    }
    // The unit page checks only what was edited there: a new lift whose unit page was left
    // untouched is saved with the address proposed (the first lift of a run with subnet -1,
    // no bus address yet); a page that was edited has already been checked by TestClose.
    const DBString name = ToDBString(m_Name);
    if (CHome* home = m_pLift->HomeZ();
        home != nullptr && (!Existing() || name != m_pLift->m_Name) && EntranceUsed(*home, m_pLift, name))
    {
        TavrMessageBox(_W_(30368), wxT("Zandor"), wxOK | wxICON_ERROR);
        ShowPage(m_pLiftParam);
        return;
    }
    getContr();
    m_pLift->m_Ident.Set(m_Ident, 0);
    m_pLift->m_Modify = true;
    if (Existing() && !UpdateElement())
        return;
    End(wxID_OK);
}

void EditLift::CloseSettings(wxCloseEvent& event)
{
    if (!m_pRefParam->KillActive())
    {
        ShowPage(m_pRefParam);
        event.Veto();
        return;
    }
    if (!m_pNameStops->KillActive())
    {
        ShowPage(m_pNameStops);
        event.Veto();
        return;
    }
    if (!CloseAsksSave(*this, event, Existing() && Modified()))
        return;
    getContr();
    m_pLift->m_Modify = true;
    if (!UpdateElement())
        return;
    CEditHost::Get().LiftSettingsChanged();
    End(wxID_OK);
}

bool EditLift::UpdateElement()
{
    try
    {
        m_pLift->XMLUpdateG();
    }
    catch (const ErrorXML& e)
    {
        CModelHost::Get().Put(e.m_Text, true);
        return false;
    }
    return true;
}

bool EditLift::getContr()
{
    const int mode = CLiftHost::Get().Mode();
    if (mode != s_ModeAdmin && mode != s_ModeSettings)
        return true;
    for (size_t i = 0; i < s_RefFields.size(); ++i)
        m_pLift->*s_RefFields[i].member = ToDBString(m_Ref[i]);
    m_pLift->m_Comment = ToDBString(m_Comment);
    m_pLift->m_TotLvlUnder = m_TotLvlUnder;
    m_pLift->m_NameFloor = ToDBString(m_NameFloor);
    if (mode != s_ModeAdmin)
        return true;
    m_pLift->m_Name = ToDBString(m_Name);
    m_pLift->m_ID = ToDBString(m_ID);
    m_pLift->m_SubNet = PanelLUParam::s_SubNet;
    m_pLift->m_UM = PanelLUParam::s_NumUM;
    m_pLift->m_Slot = PanelLUParam::s_NumSLOT;
    m_pLift->m_Addr = PanelLUParam::s_AdrBus;
    m_pLift->m_InsContr = m_InsContr ? 1 : 0;
    m_pLift->m_ExclStat = m_ExclStat;
    m_pLift->m_NameLock = ToDBString(m_NameLock);
    m_pLift->m_TypLift = static_cast<TAVRCloud::CLiftB::typLift>(m_Typ);
    m_pLift->m_VideoCmd = ToDBString(m_VideoCmd);
    m_pLift->m_VideoPhone = ToDBString(m_VideoPhone);
    m_pLift->m_IDPro = m_IDPro;
    m_pLift->m_Lat = m_Lat;
    m_pLift->m_Long = m_Long;
    m_pLift->m_SIPAddr = ToDBString(m_SIPAddr);
    m_pLift->m_SIPLogin = ToDBString(m_SIPLogin);
    m_pLift->m_SIPPasswd = ToDBString(m_SIPPasswd);
    // The key typed and accepted on the unit page is the lift's unit key from now on.
    if (m_KeyAccepted)
    {
        m_pLift->m_key = m_NewKey;
        m_pLift->m_Key = m_NewKey;
    }
    return true;
}

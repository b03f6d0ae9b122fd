/*
 * Keeps the editable bus structure in step with its XML document and checks it before a save.
 * LoadServers parses a text and AddParam hangs a parameter block on each node that lacks one; the
 * blocks carry the tree items and the configurator's own attributes, which the lookups read. Save
 * runs Check, lets XMLUpdate write pending changes, and hands the text to CServerChange together
 * with AsWritten, which brings a text to the same written form. Packets take a separate path: Send
 * queues them on the driver channel, received ones wait in the subnet's inbox for Get, and Mng
 * unpacks them for the subnet.
 */
#include "network/DispCfg.h"

#include "server/CfgPort.h"
#include "network/DriverChannel.h"
#include "strings/DrvRes.h"
#include "host/ErrLog.h"
#include "strings/MerovaxRes.h"
#include "server/SaveCheck.h"

#include "base/NodeXML.h"
#include "disp/MesDisp.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

namespace {

using X = TAVRCloud::CNodeXML;

// String-table ids of the messages Check raises. IDS_IN_SUBNET heads the ones about a single
// subnet; IDS_NO_SUBNET stands alone.
enum : int
{
    IDS_NO_SUBNET = 10118,
    IDS_IN_SUBNET = 10119,
    IDS_NO_COMPUTER = 10120,
    IDS_HARD_WITHOUT_IMI = 10121,
    IDS_NO_WAY = 10122,
    IDS_IMI_WITHOUT_HARD = 10497,
};

}  // namespace

ErrorXML ErrorText(const DBString& text)
{
    ErrorXML e("");
    e.m_Text = text;
    return e;
}

// ---- blocks ---------------------------------------------------------------------------------

void CMParDisp::XMLUpdate()
{
    // Without an XML element there is nowhere to write, so the call does nothing and the fields
    // stay in memory alone.
    if (m_pDisp == nullptr || m_pDisp->m_pElem == nullptr)
        return;
    xmlNode* e = m_pDisp->m_pElem;
    // DevSerial is loaded but not written back. The levels go through m_Unread instead of X,
    // because it remembers which of them the last reading refused.
    X::XMLUpdateString(e, m_pDisp->Port, "Disp", "Port");
    m_Unread.UpdateInteger(e, m_pDisp->VolumIn, 0, "Disp", "VolumIn", false);
    m_Unread.UpdateInteger(e, m_pDisp->VolumOut, 0, "Disp", "VolumOut", false);
}

void CMParDisp::XMLLoad()
{
    if (m_pDisp == nullptr || m_pDisp->m_pElem == nullptr)
        return;
    xmlNode* e = m_pDisp->m_pElem;
    m_pDisp->DevSerial = X::XMLLoadString(e, "Disp", "DevSerial", true);
    m_pDisp->Port = X::XMLLoadString(e, "Disp", "Port", true);
    // The converter takes each level as one of 0...15: one past it is told, not sent.
    m_Unread.Clear();
    const auto tell = [this](const DBString& words) { m_pDisp->PutLog(words.c_str(), true); };
    // Both levels share the closed range: 15 is taken, 16 is refused and reported through tell.
    // The Clear above must come first, or refusals of an earlier document would still count for
    // this one.
    m_pDisp->VolumIn = m_Unread.Number(e, "Disp", "VolumIn", 0, 15, 0, tell);
    m_pDisp->VolumOut = m_Unread.Number(e, "Disp", "VolumOut", 0, 15, 0, tell);
}

void CMParPult::XMLUpdate()
{
    if (m_pPult == nullptr || m_pPult->m_pElem == nullptr)
        return;
    xmlNode* e = m_pPult->m_pElem;
    X::XMLUpdateString(e, CommN, "Pult", "CommN");
    X::XMLUpdateInteger(e, Speed, "Pult", "Speed", false);
    X::XMLUpdateBool(e, IMI, "Pult", "IMI", false);
    X::XMLUpdateInteger(e, IntervTstR, "Pult", "IntervTstR", false);
    X::XMLUpdateBool(e, OnSaveGGS, "Pult", "OnSaveGGS", false);
}

void CMParPult::XMLLoad()
{
    if (m_pPult == nullptr || m_pPult->m_pElem == nullptr)
        return;
    xmlNode* e = m_pPult->m_pElem;
    CommN = X::XMLLoadString(e, "Pult", "CommN", true);
    // The load passes 0 for Speed and IntervTstR; the initial 9600 and 30 belong to a block that
    // has not been loaded.
    Speed = X::XMLLoadInteger(e, "Pult", "Speed", 0);
    IMI = X::XMLLoadBool(e, "Pult", "IMI", false);
    IntervTstR = X::XMLLoadInteger(e, "Pult", "IntervTstR", 0);
    OnSaveGGS = X::XMLLoadBool(e, "Pult", "OnSaveGGS", false);
}

bool CMParPult::IsGDP() const
{
    if (m_pPult == nullptr)
        return false;
    // This is the same lookup Check uses, so it has the same effect on the SOFTWARE marks of the
    // unit's other slots, even though it is asked here only for an icon.
    CSlot* s = m_pPult->m_TabUM.DispSlot();
    return s != nullptr && s->m_Number != 8;
}

void CMParUM::XMLUpdate()
{
    if (m_pUM == nullptr || m_pUM->m_pElem == nullptr)
        return;
    X::XMLUpdateBool(m_pUM->m_pElem, Mono, "Um", "Mono", false);
}

void CMParUM::XMLLoad()
{
    if (m_pUM == nullptr || m_pUM->m_pElem == nullptr)
        return;
    Mono = X::XMLLoadBool(m_pUM->m_pElem, "Um", "Mono", false);
}

// ---- bus transport ------------------------------------------------------------------------

bool CDispCfg::Send(CPult* subnet, const CPackMes& packet)
{
    // A true result means the message was built and queued, not that it reached the bus. The Put
    // variants drop the result, so a caller that must know calls Send itself.
    if (subnet == nullptr || m_Channel == nullptr || !m_Channel->IsStarted())
        return false;
    // The packet's bytes without its check byte: the driver adds it on the bus.
    CMesDisp m;
    if (!m.Create_SendMsg(subnet->m_Number, 8, packet.m_Len, packet.m_Buf))
        return false;
    m_Channel->SendMes(m);
    return true;
}

bool CDispCfg::Get(CPult* subnet, CPackMes& packet)
{
    // A subnet without a block and an empty inbox give the same false.
    InpMesQueue* inbox = subnet ? Inbox(subnet) : nullptr;
    return inbox != nullptr && inbox->Read(packet);
}

InpMesQueue* CDispCfg::Inbox(CPult* subnet)
{
    // The subnet must not be null here; Get and the driver channel test it first. The pointer
    // leads into the subnet's block and is good only as long as that block lives.
    auto* params = dynamic_cast<CMParPult*>(subnet->m_pParam.get());
    return params ? &params->m_Inp : nullptr;
}

bool CDispCfg::Mng(CPult* subnet, CPackMes& packet)
{
    // The packet is unpacked in place, even when no subnet is given, and its validity is tested
    // only afterwards. The caller's packet is therefore changed in every case.
    packet.UnPack();
    if (subnet == nullptr || !packet.IsValid())
        return true;
    subnet->TakeNodeAnswers(packet);
    return true;
}

// ---- blocks of the nodes --------------------------------------------------------------------

CMParPult* CDispCfg::Par(const CPult* p)
{
    // dynamic_cast of a null pointer gives null, so one test by the caller covers a missing node,
    // a missing block and a block of another type. The overloads below work the same way.
    return p != nullptr ? dynamic_cast<CMParPult*>(p->m_pParam.get()) : nullptr;
}

CMParUM* CDispCfg::Par(const CUM* u)
{
    return u != nullptr ? dynamic_cast<CMParUM*>(u->m_pParam.get()) : nullptr;
}

CMParSlot* CDispCfg::Par(const CSlot* s)
{
    return s != nullptr ? dynamic_cast<CMParSlot*>(s->m_pParam.get()) : nullptr;
}

CMParLink* CDispCfg::Par(const CLinkNet* l)
{
    return l != nullptr ? dynamic_cast<CMParLink*>(l->m_pParam.get()) : nullptr;
}

void CDispCfg::AddParam(bool newSlot)
{
    for (auto& p : m_TabPult)
    {
        // Only empty places are filled, so a repeated call keeps existing blocks with their tree
        // items and settings.
        if (!p->m_pParam)
            p->m_pParam = std::make_unique<CMParPult>(p.get());
        for (auto& u : p->m_TabUM)
        {
            if (!u->m_pParam)
                u->m_pParam = std::make_unique<CMParUM>(u.get());
            for (auto& s : u->m_TabSlot)
            {
                // newSlot reaches only the blocks created now; a slot that already has one keeps
                // its mark, whatever is passed.
                if (!s->m_pParam)
                    s->m_pParam = std::make_unique<CMParSlot>(s.get(), newSlot);
                for (auto& d : s->m_TabDev)
                    if (!d->m_pParam)
                        d->m_pParam = std::make_unique<CMParDev>(d.get());
                for (auto& l : s->m_TabLinkNet)
                    if (!l->m_pParam)
                        l->m_pParam = std::make_unique<CMParLink>();
                for (auto& l : s->m_TabLinkVUV)
                    if (!l->m_pParam)
                        l->m_pParam = std::make_unique<CMParVUV>();
            }
        }
    }
    if (!m_pParam)
        m_pParam = std::make_unique<CMParDisp>(this);
}

// Walks the tree from subnets down to external links and stops at the first block holding the
// item. Devices and VUV links are not compared, so their items give nodeNone, as an invalid item
// does.
int CDispCfg::FindHT(const wxTreeItemId& item) const
{
    if (!item.IsOk())
        return nodeNone;
    for (const auto& p : m_TabPult)
    {
        if (const CMParPult* b = Par(p.get()); b && b->m_Item == item)
            return nodePult;
        for (const auto& u : p->m_TabUM)
        {
            if (const CMParUM* b = Par(u.get()); b && b->m_Item == item)
                return nodeUM;
            for (const auto& s : u->m_TabSlot)
            {
                if (const CMParSlot* b = Par(s.get()); b && b->m_Item == item)
                    return nodeSlot;
                for (const auto& l : s->m_TabLinkNet)
                    if (const CMParLink* b = Par(l.get()); b && b->m_Item == item)
                        return nodeLink;
            }
        }
    }
    return nodeNone;
}

// The pointer is only compared, never dereferenced, so a node that has left the structure gives an
// invalid item. It must be the address of the node object itself, since the type is lost in the
// void pointer. VUV links are not searched.
wxTreeItemId CDispCfg::FindItem(const void* node) const
{
    if (node == nullptr)
        return wxTreeItemId();
    for (const auto& p : m_TabPult)
    {
        if (p.get() == node)
            return Par(p.get()) ? Par(p.get())->m_Item : wxTreeItemId();
        for (const auto& u : p->m_TabUM)
        {
            if (u.get() == node)
                return Par(u.get()) ? Par(u.get())->m_Item : wxTreeItemId();
            for (const auto& s : u->m_TabSlot)
            {
                if (s.get() == node)
                    return Par(s.get()) ? Par(s.get())->m_Item : wxTreeItemId();
                for (const auto& d : s->m_TabDev)
                    if (d.get() == node)
                    {
                        auto* b = dynamic_cast<CMParDev*>(d->m_pParam.get());
                        return b ? b->m_Item : wxTreeItemId();
                    }
                for (const auto& l : s->m_TabLinkNet)
                    if (l.get() == node)
                        return Par(l.get()) ? Par(l.get())->m_Item : wxTreeItemId();
            }
        }
    }
    return wxTreeItemId();
}

void CDispCfg::ClearNewSlot()
{
    for (auto& p : m_TabPult)
        for (auto& u : p->m_TabUM)
            for (auto& s : u->m_TabSlot)
                if (CMParSlot* b = Par(s.get()))
                    b->m_NewSlot = false;
}

bool CDispCfg::ExistIMI() const
{
    for (const auto& p : m_TabPult)
        if (const CMParPult* b = Par(p.get()); b && b->IMI)
            return true;
    return false;
}

CPult* CDispCfg::FindName(const DBString& name) const
{
    // With duplicate names the first subnet in table order wins.
    for (const auto& p : m_TabPult)
        if (p->m_Name == name)
            return p.get();
    return nullptr;
}

CPult* CDispCfg::FindDefault() const
{
    // Should several subnets carry the default mark, the first in table order is taken.
    for (const auto& p : m_TabPult)
        if (p->m_Default)
            return p.get();
    return nullptr;
}

// ---- check and save -----------------------------------------------------------------------

void CDispCfg::Check()
{
    if (m_TabPult.empty())
        throw ErrorXML(IDS_NO_SUBNET);
    for (auto& p : m_TabPult)
    {
        DBString head = _S_(IDS_IN_SUBNET);
        head += p->m_Name;
        // Subnet 3 named North gives the IDS_IN_SUBNET text followed by "North (3)"; the reason is
        // appended after it.
        head.AppendFormat(L" (%d)", p->m_Number);
        // Finding the console slot also clears the SOFTWARE mark of the other slots of its
        // unit, except those of type 12.
        CSlot* disp = p->m_TabUM.DispSlot();
        if (disp == nullptr)
            throw ErrorText(head + _S_(IDS_NO_COMPUTER));
        // Becomes true when the console's unit has another slot that is not marked SOFTWARE. This
        // must follow DispSlot, because the marks it clears turn such slots into hardware ones for
        // this test.
        bool hard = false;
        for (auto& s : disp->m_pUM->m_TabSlot)
            if (s->m_TypSlot != CSlot::slotDisp && !s->m_Program)
                hard = true;
        const CMParPult* b = Par(p.get());
        const bool imi = b != nullptr && b->IMI;
        // The IMI setting and the hardware slots must agree. A unit holding only its console slot
        // passes with IMI off and fails with it on; one more hardware slot reverses both results.
        if (imi && !hard)
            throw ErrorText(head + _S_(IDS_IMI_WITHOUT_HARD));
        if (!imi && hard)
            throw ErrorText(head + _S_(IDS_HARD_WITHOUT_IMI));
        // Check also changes the structure: the console's unit and slot numbers are copied into
        // the subnet. When a later subnet fails, the earlier ones keep the numbers already set.
        p->m_UM = disp->m_pUM->m_Number;
        p->m_Slot = disp->m_Number;
        const int lost = p->m_TabUM.FindLostUM();
        // Unit number 0 counts as a find; only a negative result means that no unit is lost.
        if (lost >= 0)
        {
            DBString t = head + _S_(IDS_NO_WAY);
            t.AppendFormat(L"%d", lost);
            throw ErrorText(t);
        }
    }
}

void CDispCfg::LoadServers(const std::string& text)
{
    // A parse failure throws from here, so none of the steps below runs.
    XMLLoadStr(text.c_str());
    AddParam(false);
    XMLPostLoad();
    SetLink();
    // The second pass gives a block to nodes that still lack one after the post-load and link
    // steps. ClearModify comes last, so that loading is not taken for an edit.
    AddParam(false);
    ClearModify();
}

std::string CDispCfg::AsWritten(const std::string& text)
{
    // Works on a temporary structure without a channel, so the edited one is untouched. XMLUpdate
    // runs without regard to the modify mark; an ErrorXML from the load passes to the caller.
    CDispCfg d;
    d.LoadServers(text);
    d.XMLUpdate();
    std::string out;
    d.XMLSaveStr(out);
    return out;
}

bool CDispCfg::Save(const CCfgTarget& target, std::string* held, std::string* base)
{
    std::string body;
    try
    {
        // An ErrorXML from any of these steps ends the save before anything is sent, and held and
        // base then keep what they had.
        Check();
        if (m_bModify)
            XMLUpdate();
        XMLSaveStr(body);
    }
    catch (ErrorXML& e)
    {
        if (CErrLog* log = MerovaxBadLog())
            log->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
    // The text is moved into the change, so body must not be read after this line.
    CChange change = CChange::Replacing("SetConfigDrv", "GetConfigDrv", std::move(body), _W_(IDS_DOC_DRV));
    change.merges = true;
    change.written = &CDispCfg::AsWritten;
    const COutcome o = CServerChange::Send(target, change);
    if (held != nullptr)
        *held = o.serverCopy;
    if (base != nullptr)
        *base = o.serverBase;
    COutcomeBox::Show(o, {_W_(IDS_DOC_DRV), _W_(IDD_ERR_SET_DRV), wxString()}, MerovaxBadLog(), nullptr);
    return o.Held();
}

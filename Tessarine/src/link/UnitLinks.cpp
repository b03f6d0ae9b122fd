#include "link/UnitLinks.h"

#include "link/TessarineCore.h"
#include "ToolArgs.h"

#include "base/Utils.h"

bool IsWhoAnswer(const CPackV7& p)
{
    return p.Class() == CPackV7::classData && p.Type() == CPackV7::typAskCmd && p.Ask() == 0 && p.Dir() == 0;
}

// ================================================================== CSendNet

CSendNet::CSendNet(CTessarineCore& core) : CSendV7(&core.m_Pool), m_Core(core)
{
    SetSink(&core.m_UnitSink);
}

CSendNet::~CSendNet()
{
    StopOnly();
}

bool CSendNet::Retransmission(CReceivV7*, CPackV7& pack, const in6_addr&, int)
{
    // The table's mutex is held while the tool's link is used, so it cannot be removed
    // meanwhile.
    std::lock_guard lk(m_Core.m_RelayV7Links.Mutex());
    m_Core.m_RelayV7Links.UnitGave(pack.Ident());
    CSendUtilV7* tool = m_Core.m_RelayV7Links.Find(pack.Dst());
    if (tool == nullptr)
        return false;
    // The tool's acknowledgement of this ident is the unit's from now on.
    tool->Challenge().Carried(pack.Ident());
    tool->SendSocket(pack);
    return true;
}

bool CSendNet::Carries(const CIdentV7& node)
{
    std::lock_guard lk(m_Core.m_RelayV7Links.Mutex());
    CSendUtilV7* tool = m_Core.m_RelayV7Links.Find(node);
    return tool != nullptr && tool->IsRunning() && tool->Placed();
}

void CSendNet::IsNoLink()
{
    m_Core.PostFrame(CTessarineCore::evNoLink);
}

void CSendNet::IsLinkBack()
{
    m_Core.PostFrame(CTessarineCore::evLinkBack);
}

CReceivV7* CSendNet::GetReceiv()
{
    return &m_Core.m_Receiv;
}

void CSendNet::Stop()
{
    const int kind = m_Core.m_KindConnect;
    if (IsRunning() && (kind == 1 || kind == 3))
        SendCloseLinks(*this, m_Core.m_Receiv.m_Ident, m_Ident);
    CSendV7::Stop();
}

// ================================================================== CReceivNet

CReceivNet::CReceivNet(CTessarineCore& core) : CReceivV7(&core.m_Pool), m_Core(core)
{
    SetSink(&core.m_UnitRecvSink);
}

CReceivNet::~CReceivNet()
{
    Stop();
}

CSendV7* CReceivNet::NewSender(const CIdentV7& src, const in6_addr&, int, const CKeySys&, const CReceivV7*)
{
    if (src.GetNode() == s_NodeCloudButtons)
        m_Core.m_UnitFound = true;
    return nullptr;
}

bool CReceivNet::UnknownSender(const CIdentV7& src, const in6_addr&, int, const CKeySys&)
{
    if (src.GetNode() == s_NodeCloudButtons)
    {
        m_Core.m_UnitFound = true;
        return false;
    }
    return true;
}

// The receiver asks for a box only for a fault of the unit, once until it changes; every
// other report is a line of the log.
CSendV7* CReceivNet::GetSend(const CIdentV7& node)
{
    if (node.GetNode() == m_Core.m_Net.m_Ident.GetNode() || node.FullEQ(CIdentV7(0, 0)))
        return &m_Core.m_Net;
    return nullptr;
}

bool CReceivNet::ChanDecod(const unsigned char* data, int length, CPackV7& pack, CKeySys& key, bool& viaCloud)
{
    viaCloud = false;
    if (!m_Core.m_Net.m_Cloud)
        return TakeExpectedKey(data, length, pack, key);
    unsigned char carried[16];
    if (!pack.ChanCloudProDecod(data, length, carried))
        return false;
    key.Set(carried);
    viaCloud = true;
    // Through the cloud the datagram carries the key the unit codes with.
    bool adopt = false;
    {
        std::lock_guard lk(m_Mutex);
        adopt = m_HasNextKey && key == m_NextKey;
    }
    if (adopt)
        AdoptKey(key);
    return true;
}

void CReceivNet::ExpectKey(const CKeySys& key)
{
    std::lock_guard lk(m_Mutex);
    m_NextKey = key;
    m_HasNextKey = true;
}

void CReceivNet::NewConnection()
{
    {
        std::lock_guard lk(m_Mutex);
        m_NextKey.Clear();
        m_HasNextKey = false;
        const CSendNet& unit = m_Core.m_Net;
        m_PeerAddr = unit.m_Cloud ? unit.m_AddrCloud : unit.m_AddrLU;
        m_PeerPort = unit.m_Cloud ? unit.m_PortCloud : unit.m_PortLU;
    }
    m_Core.m_Net.SetKey(CKeySys());
}

bool CReceivNet::IsPeer(const in6_addr& from, int port)
{
    std::lock_guard lk(m_Mutex);
    return port == m_PeerPort && isEqIPv6(from, m_PeerAddr);
}

bool CReceivNet::TakeExpectedKey(const unsigned char* data, int length, CPackV7& pack, CKeySys& key)
{
    CKeySys next;
    {
        std::lock_guard lk(m_Mutex);
        if (!m_HasNextKey)
            return false;
        next = m_NextKey;
    }
    if (!pack.ChanDecod(data, length, next.Data()))
        return false;
    key = next;
    AdoptKey(next);
    return true;
}

void CReceivNet::AdoptKey(const CKeySys& key)
{
    {
        std::lock_guard lk(m_Mutex);
        m_HasNextKey = false;
        m_NextKey.Clear();
    }
    // The link's own key is taken under its send lock, so from here on every packet to
    // the unit is coded with the new key and no send reads the receiver's key meanwhile;
    // the receiver's key is read only by this procedure.
    m_Core.m_Net.SetKey(key);
    m_Key = key;
    m_Core.m_BadLog.Put(DBString(L"The unit works with its new key: the link goes on with it"), false);
}

void CReceivNet::HandlingData(const CPackV7& pack, const CSendV7*)
{
    if (pack.Src().GetNode() == m_Core.m_Net.m_Ident.GetNode())
        m_Core.m_RelayV7Links.UnitGave(pack.Ident());
    if (!m_Core.HasFrame())
        return;
    if (!pack.Dst().FullEQ(m_Ident) || !pack.Src().FullEQ(m_Core.m_Net.m_Ident))
        return;
    const int kind = m_Core.m_KindConnect;
    if ((kind == 2 || kind == 3) && pack.IsCloseLink())
    {
        m_Core.PostFrame(CTessarineCore::evNoLink);
        return;
    }
    if (IsWhoAnswer(pack))
        m_Core.SetEventWaitWho();
    m_Core.m_InpQueue.Put(pack);
    m_Core.PostFrame(CTessarineCore::evMngPack);
}

// ================================================================== CPortNVRAM

CPortNVRAM::CPortNVRAM(CTessarineCore& core) : CPortV7(&core.m_Pool), m_Core(core)
{
    Speed = B115200;
}

CPortNVRAM::~CPortNVRAM()
{
    Close();
}

void CPortNVRAM::PutLog(const std::string& text)
{
    m_Core.m_BadLog.PutUtf8(text);
}

void CPortNVRAM::PutErr(const wchar_t* text, int code)
{
    // Once until a good frame came in between or the failure changed.
    m_Core.m_BadLog.PutErr(text, code, m_Notice.Fault(code == 0 ? -1 : code));
}

void CPortNVRAM::PutLogInp(const unsigned char* bytes, int length)
{
    m_Core.m_PortLog.Put(typRecReceive, NulIPv6(), 0, bytes, length);
}

void CPortNVRAM::PutLogOut(const unsigned char* bytes, int length)
{
    m_Core.m_PortLog.Put(typRecSend, NulIPv6(), 0, bytes, length);
}

void CPortNVRAM::MngPack(CPackV7& packet)
{
    m_Notice.Good();
    if (!m_Core.HasFrame())
        return;
    if (IsWhoAnswer(packet))
        m_Core.SetEventWaitWho();
    m_Core.m_InpQueue.Put(packet);
    m_Core.PostFrame(CTessarineCore::evMngPack);
}

bool CPortNVRAM::Put(CPackV7& packet)
{
    packet.SetID(CIdentV7(0, 1), CIdentV7(0, 0));
    const bool sent = PutPort(packet);
    if (sent)
        WaitResponse();
    return sent;
}

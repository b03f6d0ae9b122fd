#include "BrannikCore.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "disp/UtilRelay.h"

#include <cstring>

namespace
{
constexpr int s_Prior = 8;

}  // namespace

// ================================================================== ReceiveSlot

ReceiveSlot::ReceiveSlot(CBrannikCore& core) : ReceivMMI(core.m_Pool), m_Core(core)
{
    SetSink(&core.m_LinkSink);
}

ReceiveSlot::~ReceiveSlot()
{
    Stop();
}

SendMMI* ReceiveSlot::GetSend(int address)
{
    return &m_Core.GetSender(address);
}

// ================================================================== SendSlot

SendSlot::SendSlot(CBrannikCore& core, int slot) : SendMMI(core.m_Pool, slot), m_Core(core)
{
    SetSink(&core.m_LinkSink);
}

SendSlot::~SendSlot()
{
    if (IsRunning())
        Stop();
}

void SendSlot::OnSilence(bool silent, const DBString& text)
{
    if (!m_Core.Stopping())
        m_Core.m_Host.PostNodeSilence(Address(), silent, text);
}

ReceivMMI& SendSlot::GetReceiv()
{
    return m_Core.m_Port;
}

void SendSlot::HandlingData(CPackMes& packet)
{
    if (m_Core.Stopping())
        return;
    m_Core.m_DataReceived = true;
    m_Core.m_Links.MngPack(0, packet);
    m_Core.m_Input.Put(packet);
    m_Core.PackV5Received();
}

// ================================================================== relay

CReceivUtil::CReceivUtil(CBrannikCore& core)
    : CUtilRelayServer<CSendUtil>(&core.m_Pool, core.m_Log, false, core.m_Links,
                                  [&core](const in6_addr& address, int port, const unsigned char key[16]) {
                                      return std::make_unique<CSendUtil>(core, address, port, key);
                                  })
{
    SetSink(&core.m_RelaySink);
}

CSendUtil::CSendUtil(CBrannikCore& core, const in6_addr& address, int port, const unsigned char key[16])
    : CUtilRelayLink(&core.m_Pool, core.m_Relay, core.m_Log, core.m_DispLog, false, address, port, 1, key),
      m_Core(core)
{
    SetSink(&core.m_RelaySink);
}

CSendUtil::~CSendUtil()
{
    // Both procedures leave the pool while the link is still whole: a link that was only
    // stopped for sending (the tool closed it) still has its send window ticking.
    Stop();
    Window().Halt();
}

void CSendUtil::Disconnect(const in6_addr&, int)
{
    // On the send window's own procedure: Stop() would wait for it.
    StopSendOnly();
    m_Core.m_Host.PostClrUtil();
}

void CSendUtil::PutToSlots(int priority, const unsigned char* bytes, int n)
{
    CPackMes bus(n, bytes, priority);
    bus.BegGet();
    CMes m;
    std::lock_guard lk(m_Core.m_StructLock);
    CPult* pult = m_Core.Pult();
    if (!pult)
        return;
    while (bus.GetMes(m))
    {
        CSlot* slot = pult->m_TabUM.FindBlok(m.m_DestUM, m.m_DestSlot);
        if (!slot)
            continue;
        m.SetOrig(pult->m_UM, pult->m_Slot);
        slot->AddMes(priority, m);
        slot->Put();
    }
}

void CSendUtil::HandlingData(CPackDisp& pack)
{
    if (m_Core.Stopping())
        return;
    CMesDisp mes;
    pack.BegGet();
    while (pack.GetMes(mes))
    {
        try
        {
            switch (mes.TypMes())
            {
            case CMesDisp::mesCloseLink:
            {
                {
                    std::lock_guard lk(m_Core.m_Links.Mutex());
                    StopSendOnly();
                }
                m_Core.m_Host.PostClrUtil();
                break;
            }
            case CMesDisp::mesSendMsg:
            {
                int value = 0;
                u8 priority = 0;
                int n = 0;
                u8 data[255];
                if (mes.Parse_SendMsg(value, priority, n, data, static_cast<int>(sizeof data)))
                    PutToSlots(priority, data, n);
                break;
            }
            default:
                break;
            }
        }
        catch (const ErrorXML& e)
        {
            m_Core.m_Log.PutErr(e.m_Text.c_str(), e.m_Code, true);
        }
    }
}

CListSendUtil::~CListSendUtil()
{
    Clear();
}

void CListSendUtil::StopLink(CSendUtil& link)
{
    // A running link tells its tool that the relay closes it (its send window sends the
    // close). A link its tool has closed, or whose tool stopped answering, is gone for
    // the tool: its window stops without a word. Once the relay's socket is closed nothing
    // is sent at all.
    if (link.IsStarted() && !m_Silent)
        link.Stop();
    else
        link.StopSendOnly();
    link.Window().Halt();
}

void CListSendUtil::MngPack(int value, const CPackMes& packet)
{
    CMesDisp mes;
    if (!mes.Create_Msg(value, packet.m_Len, packet.m_Buf))
        return;
    ForEach([&](int, CSendUtil& link) {
        if (link.IsStarted())
            link.SendMes(mes);
    });
}

// ================================================================== core

CBrannikCore::CBrannikCore(CBrannikHost& host)
    : m_Pool("ApplicationThreadPool", &m_Log), m_Port(*this), m_Relay(*this), m_Disp(*this), m_Host(host)
{
}

CBrannikCore::~CBrannikCore()
{
    Shutdown();
    m_Log.Close();
    m_ComLog.Close();
    m_DispLog.Close();
}

void CBrannikCore::OpenLogs()
{
    m_Log.Close();
    m_ComLog.Close();
    m_DispLog.Close();
    m_Log.SetDir(BrannikLogDir("bad"));
    m_Log.Open("C", "log");
    m_ComLog.Open("C", "log");
    m_DispLog.SetDir(BrannikLogDir("disp"));
    m_DispLog.Open("C", "log");
}

void CBrannikCore::Build()
{
    m_Stopping = false;
    m_Links.Silence(false);
    {
        std::lock_guard lk(m_StructLock);
        m_Disp.m_TabPult.clear();
        m_DataReceived = false;
        auto pult = std::make_unique<CPult>(0);
        m_pPult = pult.get();
        m_pPult->m_pParam = std::make_unique<CMParPult>(m_pPult);
        m_Disp.m_TabPult.push_back(std::move(pult));
        m_pPult->m_pDisp = &m_Disp;
        static_cast<CMParPult*>(m_pPult->m_pParam.get())->MakeDevTree();
    }
    GetSender(15);
    m_Relay.Start();
}

void CBrannikCore::Shutdown()
{
    // From here on the node tool sends nothing but the close of each tool's link: no slot
    // sender starts again for a frame the port still reads, no node packet goes on to the
    // tools and no tool request goes on to the node.
    m_Stopping = true;
    {
        std::lock_guard lk(m_StructLock);
        for (auto& [slot, sender] : m_Senders)
            if (sender->IsRunning())
                sender->Stop();
    }
    // The relay's receive procedure may hold the link it last looked up: the links are
    // stopped while it runs (the tools still there are told, through the relay's open
    // socket) and destroyed once it has stopped, without a word: its socket is closed.
    m_Links.Silence(false);
    m_Links.StopAll();
    m_Relay.Stop();
    m_Links.Silence(true);
    m_Links.Clear();
    if (m_Port.IsRunning())
        m_Port.Close();
    // Nothing reads the line any more: the senders go, so that a new start-up makes its own.
    std::lock_guard lk(m_StructLock);
    m_Senders.clear();
}

SendSlot& CBrannikCore::GetSender(int slot)
{
    std::lock_guard lk(m_StructLock);
    auto it = m_Senders.find(slot);
    if (it != m_Senders.end())
        return *it->second;
    auto sender = std::make_unique<SendSlot>(*this, slot);
    // While the tool ends, a slot first heard of now gets a sender that sends nothing.
    if (!m_Stopping)
        sender->Start();
    SendSlot& s = *sender;
    m_Senders.emplace(slot, std::move(sender));
    return s;
}

bool CBrannikCore::MngPack(const CPackMes& packet)
{
    std::lock_guard lk(m_MngLock);
    if (m_MngDialog && m_pPult)
    {
        if (auto* block = dynamic_cast<CMParPult*>(m_pPult->m_pParam.get()))
            block->m_Queue.Put(packet);
        m_Host.PostMngPack(m_MngDialog, m_pPult);
    }
    return true;
}

void CBrannikCore::SetMngPack(void* dialog)
{
    std::lock_guard lk(m_MngLock);
    m_MngDialog = dialog;
}

bool CBrannikCore::PackV5Received()
{
    CPackMes packet;
    while (m_Input.Read(packet))
    {
        MngPack(packet);
        packet.BegGet();
        CMes m;
        while (packet.GetMes(m))
        {
            std::lock_guard lk(m_StructLock);
            Dispatch(m);
        }
    }
    return false;
}

void CBrannikCore::Dispatch(const CMes& m)
{
    if (!m_pPult)
        return;
    CSlot* slot = m_pPult->m_TabUM.FindBlokIns(m.m_OrigUM, m.m_OrigSlot);
    if (!slot)
        return;
    static_cast<CMParPult*>(m_pPult->m_pParam.get())->InsertParam();
    if (slot->m_TypDev == -1 || slot->m_TypSlot == 0)
        m_Host.PostUpdateUI();

    switch (m.m_Typ)
    {
    case CMes::mesStateCLB:
    {
        const CSostCLB prev = slot->m_SostCLB;
        slot->m_SostCLB = m;
        if (slot->m_SostCLB[0] & 1)
        {
            slot->AddMes(s_Prior, CMes::mesStatePoll, static_cast<unsigned char>(7));
            slot->AskConf();
            slot->m_NvRam.Clear();
        }
        if (slot->m_SostCLB != prev && slot->m_SostCLB.KeyInserted() && !prev.KeyInserted())
        {
            slot->AddMes(s_Prior, CMes::mesNVRAMAsk, static_cast<unsigned char>(1));
            slot->AddMes(s_Prior, CMes::mesNVRAMAsk, static_cast<unsigned char>(2));
            slot->Put();
        }
        break;
    }
    case CMes::mesConfigReply:
    {
        int unit = 0;
        int s = 0;
        CMes::GetAdr(m.m_Mes + 6, unit, s);
        if (unit != m_pPult->m_UM || s != m_pPult->m_Slot)
            slot->SetAdmPult();
        slot->m_TypDev = m[2];
        slot->m_VersMajor = m[3];
        slot->m_VersMinor = m[4];
        slot->m_ParDev[0] = static_cast<unsigned char>(m[5]);
        slot->m_ParDev[1] = static_cast<unsigned char>(m[6]);
        if (auto* block = dynamic_cast<CMParSlot*>(slot->m_pParam.get()))
            block->SetTypeSlot();
        break;
    }
    case CMes::mesNVRAMWord:
    {
        int index = 0;
        unsigned short value = 0;
        if (!m.GetNVRAM(index, value))
            break;
        slot->m_NvRam.SetWord(index, value);
        const int code = slot->m_TypDev;
        if (slot->m_VersMajor * 100 + slot->m_VersMinor > 106 || code == 1 || code == 2 || code == 32 ||
            code == 33 || code == 34)
        {
            // The service key of a bus controller, which its parameter panel shows.
            if (index == 1)
            {
                slot->m_KeyLevel = static_cast<unsigned char>(value >> 8);
                slot->m_KeyRegion = static_cast<unsigned char>(value & 0xFF);
            }
            else if (index == 2)
            {
                slot->m_KeyNumber = static_cast<short>(value);
            }
        }
        break;
    }
    default:
        break;
    }
}

void CBrannikCore::Scan()
{
    CPackMes pack(m_pPult ? m_pPult->m_Slot : 8, 15, 255);
    for (int unit : {0, 64, 128, 192})
        pack.AddMes(CMes(255, 15, unit, m_pPult ? m_pPult->m_Slot : 8, CMes::mesConfig, nullptr, 0));
    m_Disp.PutNoIdent(m_pPult, pack);
}

void CBrannikCore::Disconnect()
{
    m_Port.Close();
    m_DataReceived = false;
    {
        std::lock_guard lk(m_StructLock);
        if (m_pPult)
            m_pPult->m_TabUM.Clear();
    }
    m_Host.PostUpdateUI();
}

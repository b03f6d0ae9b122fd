#include "OvrellLinks.h"

#include "OvrellCore.h"

#include "base/ErrorXML.h"
#include "base/Idea.h"
#include "base/Utils.h"
#include "bus/PackMes.h"
#include "disp/PackDisp.h"

#include <algorithm>
#include <cstring>

namespace {

bool SameAddr(const in6_addr& a, const in6_addr& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The links' reports: lines of the error log, never a box; a report with bytes through the
// log's repeat filter. The V7 link's packets go to the packet log; the Disp link logs its
// own packets.
class LinkSink final : public ILinkSink
{
public:
    explicit LinkSink(bool packets) : m_Packets(packets) {}
    void BadPut(const wchar_t* text) override { Core().badLog.Put(DBString(text), false); }
    void BadPutErr(const wchar_t* text, int error) override { Core().badLog.PutErr(text, error, false); }
    void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override
    {
        Core().badLog.CBaseLog::PutMes(text, data, length);
    }
    void LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length) override
    {
        if (m_Packets)
            Core().packLog.Put(rec, addr, port, data, length);
    }

private:
    const bool m_Packets;
};

LinkSink g_SinkV5(false);
LinkSink g_SinkV7(true);

}  // namespace

// ---- SenderV5

SenderV5::SenderV5(BasePoolThread* pool) : CSendDisp(pool, in6_addr{}, 0, 1, nullptr)
{
    SetSink(&g_SinkV5);
}

SenderV5::~SenderV5() { Stop(); }

void SenderV5::LinkKey(unsigned char key[16])
{
    CIdeaKey k;
    k.Set2(L"", L"", L"", CSendDisp::Mask());
    std::memcpy(key, k.m_Key, 16);
    std::memset(k.m_Key, 0, sizeof k.m_Key);
}

void SenderV5::LogSend(const in6_addr& addr, int port, const CPackDisp& pack) { Core().dispLog.Put(2, addr, port, pack); }

void SenderV5::LogReceive(const in6_addr& addr, int port, const CPackDisp& pack)
{
    Core().dispLog.Put(1, addr, port, pack);
}

int SenderV5::Send(const u8* data, int length, const in6_addr& addr, int port)
{
    return Core().receiverV5.Send(data, length, addr, port);
}

void SenderV5::Disconnect(const in6_addr&, int) { StopSendOnly(); }

void SenderV5::HandlingData(CPackDisp& pack)
{
    COvrellCore& core = Core();
    CMesDisp mes;
    pack.BegGet();
    while (pack.GetMes(mes)) {
        if (mes.TypMes() == CMesDisp::mesCloseLink) {
            core.badLog.Put(DBString("The server closed the driver link"), false);
            Stop();
            continue;
        }
        if (mes.TypMes() != CMesDisp::mesMsg)
            continue;
        int subnet = 0, count = 0;
        unsigned char bytes[255];
        try {
            if (!mes.Parse_Msg(subnet, count, bytes, static_cast<int>(sizeof bytes)))
                continue;
            CPackMes bus(count, bytes, 255);
            bus.m_Subnet = subnet;
            core.queueV5.Put(bus);
            core.NotifyPacket(false);
        } catch (ErrorXML& e) {
            core.badLog.PutErr(e.m_Text.c_str(), e.m_Code, false);
        }
    }
}

// ---- ReceiverV5

ReceiverV5::ReceiverV5(BasePoolThread* pool) : CReceivDisp(pool, false)
{
    SetSink(&g_SinkV5);
}

ReceiverV5::~ReceiverV5() { Stop(); }

CSendDisp* ReceiverV5::GetSendRemote(const in6_addr& addr, int port)
{
    SenderV5& s = Core().senderV5;
    if (port != s.m_Port || !SameAddr(addr, s.m_Addr))
        return nullptr;
    return &s;
}

// ---- SenderV7

SenderV7::SenderV7(BasePoolThread* pool) : CSendV7(pool)
{
    SetSink(&g_SinkV7);
}

SenderV7::~SenderV7() { CSendV7::Stop(); }

CReceivV7* SenderV7::GetReceiv() { return &Core().receiverV7; }

void SenderV7::Stop()
{
    if (IsRunning()) {
        const CIdentV7 own = Core().receiverV7.m_Ident;
        unsigned char wire[4];
        CPackV7 toUnit;
        own.GetValue(wire);
        toUnit.SetLink(CPackV7::typCloseLink, wire, 4);
        toUnit.SetID(own, m_Ident);
        SendSocket(toUnit);
        CPackV7 toZero;
        m_Ident.GetValue(wire);
        toZero.SetLink(CPackV7::typCloseLink, wire, 4);
        toZero.SetID(own, CIdentV7(0, 0));
        SendSocket(toZero);
    }
    CSendV7::Stop();
}

// ---- ReceiverV7

ReceiverV7::ReceiverV7(BasePoolThread* pool) : CReceivV7(pool)
{
    SetSink(&g_SinkV7);
}

ReceiverV7::~ReceiverV7() { Stop(); }

void ReceiverV7::AddKey(const CKeySys& key)
{
    std::lock_guard lk(m_KeyLock);
    if (std::find(m_Keys.begin(), m_Keys.end(), key) == m_Keys.end())
        m_Keys.push_back(key);
}

std::vector<CKeySys> ReceiverV7::Keys()
{
    std::lock_guard lk(m_KeyLock);
    return m_Keys;
}

bool ReceiverV7::ChanDecod(const unsigned char* data, int length, CPackV7& pack, CKeySys& key, bool& viaCloud)
{
    viaCloud = false;
    std::lock_guard lk(m_KeyLock);
    for (const CKeySys& k : m_Keys)
        if (pack.ChanDecod(data, length, k.Data())) {
            key = k;
            return true;
        }
    return false;
}

CSendV7* ReceiverV7::GetSend(const CIdentV7& node)
{
    std::shared_ptr<Device> unit = Core().devV7.FindLU(node);
    // The unit lives as long as the container holds it: the list changes only at start-up
    // and at exit, when the receiver is not running.
    return unit ? &unit->sender : nullptr;
}

void ReceiverV7::HandlingData(const CPackV7& pack, const CSendV7* link)
{
    if (!pack.Dst().FullEQ(m_Ident) || link == nullptr || pack.Src().GetNode() != link->m_Ident.GetNode())
        return;
    COvrellCore& core = Core();
    core.queueV7.Put(pack);
    core.NotifyPacket(true);
}

bool ReceiverV7::AcceptSender(const in6_addr& from, int)
{
    // Units are reached through the server only.
    return SameAddr(from, Core().serverAddr);
}


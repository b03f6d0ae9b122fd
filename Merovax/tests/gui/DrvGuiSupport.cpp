#include "DrvGuiSupport.h"

#include "network/InnerLinkVUV.h"

#include <algorithm>

namespace merovaxgui {

void DrvGui::SetUp()
{
    MerovaxGui::SetUp();
    // The editor's pauses are the bus's pace; the stand-in answers at once. Its wait for the
    // answers is only a bound: the controllers here answer, at whatever pace the build runs.
    InnerLinkVUV::s_Timing = {30, 60, kPatienceMs};
    m_Pool = std::make_unique<BasePoolThread>("drv-standin");
    m_Peer = std::make_unique<CCfgDriverPeer>(m_Pool.get());
    m_Peer->m_Bus = [this](int subnet, const std::vector<std::uint8_t>& bytes) {
        std::vector<std::vector<std::uint8_t>> out;
        if (subnet != 1)
            return out;
        // The driver puts the check byte on the bus and takes it off the answers.
        CPackMes p(static_cast<int>(bytes.size()), bytes.data(), 255);
        std::lock_guard lk(m_NodeLock);
        for (auto wire : m_Node.Handle(CBusNode::Wire(p)))
        {
            wire.pop_back();
            out.push_back(wire);
        }
        return out;
    };
    m_Peer->Start();
}

void DrvGui::TearDown()
{
    MerovaxGui::TearDown();
    m_Server.reset();
    if (m_Peer)
        m_Peer->Stop();
    m_Peer.reset();
    if (m_Pool)
        m_Pool->Stop();
    m_Pool.reset();
    InnerLinkVUV::s_Timing = {};
}

void DrvGui::Open(bool english, const std::vector<std::string>& extra)
{
    m_Server = StartStandIn(false, false, ConfigDoc(0, 48000, m_Peer->Port(), "<CfgIP IPv6=\"::1\" Pref=\"128\"/>"));
    m_Server->SetDocument("ConfigDrv", DrvDoc());
    std::vector<std::string> args = extra;
    if (english)
        args.insert(args.begin(), "enu");
    Start(args);
    // By address: the driver's stand-in listens on ::1 only.
    ASSERT_TRUE(Connect(*m_Server, false, "::1"));
    const int page = IndexOf(Page());
    ASSERT_GE(page, 0);
    Book()->SetSelection(static_cast<size_t>(page));
    Pump();
}

void DrvGui::Close()
{
    if (MerovaxDialog* d = Dialog())
        d->Destroy();
    Stop();
    m_Boxes->Clear();
}

void DrvGui::Focus(void* node)
{
    const wxTreeItemId item = Model().FindItem(node);
    ASSERT_TRUE(item.IsOk());
    Tree()->SelectItem(item);
}

CBusNode::Slot& DrvGui::Clb(unsigned short key, unsigned short number)
{
    std::lock_guard lk(m_NodeLock);
    CBusNode::Slot& s = m_Node.AddSlot(2, 6);
    s.m_TypDev = 1;  // a bus controller
    s.m_VersMajor = 1;
    s.m_VersMinor = 7;
    const unsigned char state[5] = {0, 0, 1, 0, 0};  // a service key is inserted
    std::copy(state, state + 5, s.m_SostCLB);
    s.m_Words[1] = key;
    s.m_Words[2] = number;
    s.m_Words[8] = 0x0512;
    s.m_Words[13] = 0xFC5A;
    s.m_Words[16] = 0xABCD;
    s.m_Words[17] = 0x0102;
    s.m_Words[32] = 1 << 5;
    return s;
}

namespace {

int EthIp(int a, int b, int c, int d)
{
    return a | b << 8 | c << 16 | d << 24;
}

}  // namespace

// An Ethernet controller's memory: its own record (unit 3, slot 7), a link to unit 2 with a first
// alternative address, sound levels 5 and 3, the link timing, static addressing and a login;
// its status (PPPoE offered) and the counters of link 1.
void ScriptEth(CBusNode::Slot& s)
{
    auto record = [](int um, int slot, int ip, unsigned char macLast) {
        std::vector<unsigned char> r(32, 0xFF);
        r[0] = 0;
        r[1] = static_cast<unsigned char>(um);
        r[2] = static_cast<unsigned char>(slot);
        for (int i = 0; i < 4; ++i)
        {
            r[static_cast<std::size_t>(10 + i)] = static_cast<unsigned char>(ip >> (8 * i));
            r[static_cast<std::size_t>(14 + i)] = i < 3 ? 255 : 0;
            r[static_cast<std::size_t>(18 + i)] = i == 0 ? 10 : i == 3 ? 1 : 0;
        }
        const unsigned char mac[6] = {0x02, 0, 0, 0, 0, macLast};
        std::copy(mac, mac + 6, r.begin() + 22);
        r[28] = 0x17, r[29] = 0x70, r[30] = 0x17, r[31] = 0x71;
        return r;
    };
    s.m_TypDev = 39;
    auto put = [&](int a, const std::vector<unsigned char>& b) {
        for (std::size_t i = 0; i < b.size(); ++i)
            s.m_Memory[a + static_cast<int>(i)] = b[i];
    };
    put(128, record(3, 7, EthIp(10, 0, 0, 3), 3));
    put(160, record(2, 7, EthIp(10, 0, 0, 2), 2));
    put(22, {0x00, 0x50, 0x00, 0x30});
    put(38, {8, 0x39, 4, 7, 5, 9, 10, 0x45, 1, 30});
    put(676, {10, 9, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF});
    put(704, {10, 0, 9, 2, 0xFF, 0xFF, 0xFF, 0xFF});
    put(684, {0, 0, 0, 0});
    put(832, {1});
    put(845, {'u', 's', 'e', 'r', 0});
    s.m_EthStatus = {0x02, 0,    0,  0,  0, 3,   0x03, 1,  0x17, 0x70, 0x17, 0x71, 10, 0, 0,  3, 255,
                     255,  255,  0,  10, 0, 0,   1,    32, 0,    0,    0,    0,    10, 0, 0, 53};
    s.m_LinkStat[1] = {100, 200, 300, 400};
}

std::vector<std::string> DrvGui::Items() const
{
    std::vector<std::string> out;
    std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& parent, int depth) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = Tree()->GetFirstChild(parent, cookie); c.IsOk(); c = Tree()->GetNextChild(parent, cookie))
        {
            out.push_back(std::to_string(depth) + "|" + Tree()->GetItemText(c).utf8_string() + "|" +
                          std::to_string(Tree()->GetItemImage(c)));
            walk(c, depth + 1);
        }
    };
    if (Tree()->GetCount() > 0)
        walk(Tree()->GetRootItem(), 1);
    return out;
}

}  // namespace merovaxgui

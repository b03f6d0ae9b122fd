#include "DrvGuiSupport.h"

#include "InnerLinkVUV.h"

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
    s.m_TypDev = 2;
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

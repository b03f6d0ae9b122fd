// The internal links of bus controllers against the stand-ins: the single editor writing one
// link into a controller's memory through the driver channel and restarting it, the batch
// change over every linked controller in unit order (and its stop on Cancel), the software
// controller's configuration dialog with its link list, and screenshots of the tree and of
// every dialog in both languages.
#include "DrvGuiSupport.h"

#include "network/DialLink.h"
#include "network/DialNetLink.h"
#include "network/DialSlot.h"
#include "network/DialSubNet.h"
#include "network/DialUM.h"
#include "network/DialVUV.h"
#include "strings/DrvRes.h"
#include "network/InnerBatchLinkVUV.h"
#include "network/InnerLinkVUV.h"

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

using namespace merovaxgui;

namespace {

int Ip(int a, int b, int c, int d)
{
    return a | b << 8 | c << 16 | d << 24;
}

// A controller's memory: its own record 0 and a link to `linkedUnit` in record 1.
void Script(CBusNode::Slot& s, int ownUnit, int ownSlot, int linkedUnit)
{
    auto put = [&](int address, const std::array<unsigned char, 32>& r) {
        for (int i = 0; i < 32; ++i)
            s.m_Memory[address + i] = r[static_cast<std::size_t>(i)];
    };
    put(128, CInnerLinkRules::Record({ownUnit, ownSlot, Ip(10, 0, 0, ownUnit), 0, 0, 6000, 6001}, false));
    if (linkedUnit >= 0)
        put(160, CInnerLinkRules::Record({linkedUnit, 7, Ip(10, 0, 0, linkedUnit), 0, 0, 6000, 6001}, false));
}

// The NVRAM writes and restarts the node took for unit:slot, in order.
struct Taken
{
    std::vector<std::pair<int, std::vector<unsigned char>>> writes;
    int restarts = 0;
    bool restartLast = false;
};

Taken TakenBy(const std::vector<CMes>& received, int unit, int slot)
{
    Taken t;
    for (const CMes& m : received)
    {
        if (m.m_DestUM != unit || m.m_DestSlot != slot)
            continue;
        t.restartLast = false;
        if (m.m_Typ == CMes::mesNVRAMJob && m[3] == CMes::jobWrite)
        {
            int a = 0, n = 0;
            unsigned char d[100];
            m.GetNVRAM(a, n, d, sizeof d);
            t.writes.push_back({a, std::vector<unsigned char>(d, d + n)});
        }
        else if (m.m_Typ == CMes::mesRestart)
        {
            ++t.restarts;
            t.restartLast = true;
        }
    }
    return t;
}

using DrvLinks = DrvGui;

TEST_F(DrvLinks, TheEditorWritesOneLinkAndRestartsTheController)
{
    {
        std::lock_guard lk(m_NodeLock);
        Script(m_Node.AddSlot(3, 7), 3, 7, 2);
    }
    Open(true, {"-e"});
    InnerLinkVUV::s_Values = {4, 7, Ip(10, 0, 0, 4), Ip(10, 1, 0, 4), 0, 6000, 6001};
    wxString status;
    ModalAnswers editor([&](wxDialog* d) {
        auto* e = dynamic_cast<InnerLinkVUV*>(d);
        if (e == nullptr)
            return static_cast<int>(wxID_CANCEL);
        e->Bind(TAVR_END_EXECUTE, [e, &status](wxCommandEvent& ev) {
            ev.Skip();
            e->CallAfter([e, &status] {
                status = e->LastStatus();
                wxCommandEvent none;
                e->OnBnClickedInnerCancel(none);
            });
        });
        e->CallAfter([e] { Click(e->m_Start); });
        return static_cast<int>(wxID_NONE);
    });
    Focus(Model().FindBlok(1, 3, 7));
    const std::vector<int> menu = Tree()->MenuOfFocus();
    EXPECT_NE(std::find(menu.begin(), menu.end(), IDM_INSUPD_INNER), menu.end()) << "-e offers the editors";
    Tree()->RunCommand(IDM_INSUPD_INNER);
    EXPECT_EQ(status, _W_(IDS_ST_SENT));
    {
        std::lock_guard lk(m_NodeLock);
        // Record 2 was the first free one: its 32 bytes and the 8 alternate bytes, as written.
        const auto record = CInnerLinkRules::Record(InnerLinkVUV::s_Values, false);
        const auto alt = CInnerLinkRules::AltRecord(InnerLinkVUV::s_Values, false);
        const Taken t = TakenBy(m_Node.m_Received, 3, 7);
        ASSERT_EQ(t.writes.size(), 2u);
        EXPECT_EQ(t.writes[0].first, 192);
        EXPECT_EQ(t.writes[0].second, std::vector<unsigned char>(record.begin(), record.end()));
        EXPECT_EQ(t.writes[1].first, 712);
        EXPECT_EQ(t.writes[1].second, std::vector<unsigned char>(alt.begin(), alt.end()));
        const std::vector<unsigned char> first = {0x00, 0x04, 0x07, 0xFF};
        EXPECT_EQ(std::vector<unsigned char>(t.writes[0].second.begin(), t.writes[0].second.begin() + 4), first);
        EXPECT_EQ(t.restarts, 1);
        EXPECT_TRUE(t.restartLast) << "the restart comes after the writes and their reading back";
        CBusNode::Slot* s = m_Node.FindSlot(3, 7);
        EXPECT_EQ(s->m_Memory[192 + 1], 4);
        EXPECT_EQ(s->m_Memory[712], 10);
        m_Node.m_Received.clear();
    }
    // The same change again: the link holds these values already, nothing is written.
    Tree()->RunCommand(IDM_INSUPD_INNER);
    EXPECT_EQ(status, _W_(IDS_ST_SAME));
    {
        std::lock_guard lk(m_NodeLock);
        EXPECT_TRUE(TakenBy(m_Node.m_Received, 3, 7).writes.empty());
    }
    Close();
}

// A timer that closes the batch dialog once its run has ended, noting its rows first. The
// run starts while the dialog is shown, after the timer: a tick before it (a slow machine)
// finds a run that has not begun, not one that has ended.
class BatchCloser : public wxTimer
{
public:
    InnerBatchLinkVUV* m_Dialog = nullptr;
    std::vector<std::string> m_Rows;
    bool m_SeenRunning = false;
    void Watch(InnerBatchLinkVUV* dialog)
    {
        m_Dialog = dialog;
        m_SeenRunning = false;
        Start(50);
    }
    void Notify() override
    {
        if (m_Dialog == nullptr)
            return;
        if (m_Dialog->IsRunning())
        {
            m_SeenRunning = true;
            return;
        }
        if (!m_SeenRunning || !m_Dialog->IsModal())
            return;
        // The last row's colour may still wait in the list's queue: a timer can come first.
        wxTheApp->ProcessPendingEvents();
        for (std::size_t i = 0; i < m_Dialog->m_Records.size(); ++i)
        {
            const VUVForCfg& r = m_Dialog->m_Records[i];
            const wxColour c = m_Dialog->m_pList->GetItemBackgroundColour(static_cast<long>(i));
            m_Rows.push_back(std::to_string(r.m_pLink->m_UM) + "|" + std::to_string(r.m_Result) + "|" +
                             (r.m_Result == 0 ? std::string("-") : c.GetAsString(wxC2S_HTML_SYNTAX).utf8_string()) +
                             "|" + r.m_Status.utf8_string());
        }
        Stop();
        m_Dialog->Close();
    }
};

TEST_F(DrvLinks, TheBatchChangeRunsInUnitOrderAndStopsOnCancel)
{
    {
        std::lock_guard lk(m_NodeLock);
        for (int u : {2, 3, 4})
            Script(m_Node.AddSlot(u, 7), u, 7, u == 2 ? 3 : -1);
    }
    // The software controller's links: to 4, 2, 5 and a disallowed one to 3.
    const std::string config =
        "<TabLinkVUV><LinkVUV Number=\"0\" UM=\"0\" Slot=\"5\" IP=\"10.0.0.1\"/>"
        "<LinkVUV Number=\"1\" UM=\"4\" Slot=\"7\" Note=\"four\"/><LinkVUV Number=\"2\" UM=\"2\" Slot=\"7\"/>"
        "<LinkVUV Number=\"3\" UM=\"3\" Slot=\"7\" Disable=\"1\"/><LinkVUV Number=\"4\" UM=\"5\" Slot=\"7\"/>"
        "</TabLinkVUV>";
    Open(true, {"-e"});
    m_Server->SetSlotDocument(1, 0, 5, config);
    InnerLinkVUV::s_Values = {9, 7, Ip(10, 0, 0, 9), 0, 0, 6000, 6001};
    std::vector<int> order;
    BatchCloser closer;
    int breakAt = 0;  // the editor whose Break is pressed (0: none)
    ModalAnswers hook([&](wxDialog* d) {
        if (auto* b = dynamic_cast<InnerBatchLinkVUV*>(d))
        {
            closer.Watch(b);
            return static_cast<int>(wxID_NONE);
        }
        auto* e = dynamic_cast<InnerLinkVUV*>(d);
        if (e == nullptr)
            return static_cast<int>(wxID_CANCEL);
        order.push_back(static_cast<int>(order.size()) + 1);
        // Units 2 and 4 answer and get the fixture's bound; unit 5, third, never answers, and
        // its wait is all that it costs.
        InnerLinkVUV::s_Timing.wait = order.size() == 3 ? 1000 : kPatienceMs;
        // Break counts only while the read requests are added: the editor that is broken off
        // adds them slowly, so that its Break, handled right after its start, lands in that
        // phase at the thread checker's pace too.
        InnerLinkVUV::s_Timing.pause = static_cast<int>(order.size()) == breakAt ? 1000 : 30;
        if (order.size() == 1)
            e->CallAfter([e] { Click(e->m_Start); });
        if (static_cast<int>(order.size()) == breakAt)
            e->CallAfter([e] {
                wxCommandEvent none;
                e->OnBnClickedInnerBreak(none);
            });
        return static_cast<int>(wxID_NONE);
    });
    Focus(Model().FindBlok(1, 0, 5));
    Tree()->RunCommand(IDM_INSUPD_INNERS);
    EXPECT_EQ(order.size(), 3u);
    const std::string green = "#C0FFC0", red = "#FFC0C0";
    ASSERT_EQ(closer.m_Rows.size(), 3u);
    EXPECT_EQ(closer.m_Rows[0], "2|1|" + green + "|" + _W_(IDS_ST_SENT).utf8_string());
    EXPECT_EQ(closer.m_Rows[1], "4|1|" + green + "|" + _W_(IDS_ST_SENT).utf8_string());
    EXPECT_EQ(closer.m_Rows[2], "5|2|" + red + "|" + _W_(IDS_ST_NOT_RECEIVED).utf8_string())
        << "a controller that does not answer fails; the run went on to it";
    {
        std::lock_guard lk(m_NodeLock);
        // Written in unit order through the local controller 0:5.
        std::vector<int> written;
        for (const CMes& m : m_Node.m_Received)
            if (m.m_Typ == CMes::mesRestart)
                written.push_back(m.m_DestUM);
        EXPECT_EQ(written, std::vector<int>({2, 4}));
        m_Node.m_Received.clear();
    }

    // Break in the second editor: the first row is coloured, the second red, the third not run.
    InnerLinkVUV::s_Values.UM = 10;
    InnerLinkVUV::s_Values.IP = Ip(10, 0, 0, 10);
    order.clear();
    closer.m_Rows.clear();
    breakAt = 2;
    Tree()->RunCommand(IDM_INSUPD_INNERS);
    EXPECT_EQ(order.size(), 2u) << "no editor opens after the cancelled one";
    ASSERT_EQ(closer.m_Rows.size(), 3u);
    EXPECT_EQ(closer.m_Rows[0].substr(0, 4), "2|1|");
    EXPECT_EQ(closer.m_Rows[1].substr(0, 4 + red.size()), "4|2|" + red);
    EXPECT_EQ(closer.m_Rows[2], "5|0|-|");
    Close();
}

TEST_F(DrvLinks, TheSoftwareControllerDialogEditsItsConfigurationAndRestartsALinkedOne)
{
    {
        std::lock_guard lk(m_NodeLock);
        m_Node.AddSlot(4, 7);
    }
    Open(true, {"-e"});
    // A set key as the server keeps it.
    CDispVUV keyDriver;
    CPultVUV keyHolder(&keyDriver);
    const unsigned char bytes[4] = {0x21, 0x43, 0x65, 0x87};
    std::copy(bytes, bytes + 4, keyHolder.KeyNet);
    const std::string key = keyHolder.KeyText();
    m_Server->SetSlotDocument(1, 0, 5,
                              "<TabLinkVUV TotInterf=\"2\" KeyNet=\"" + key + "\">"
                              "<LinkVUV Number=\"0\" UM=\"0\" Slot=\"5\" IP=\"10.0.0.1\" IPDop1=\"10.1.0.1\" "
                              "DataPort=\"6000\" VoicePort=\"6001\"/>"
                              "<LinkVUV Number=\"1\" UM=\"4\" Slot=\"7\" IP=\"10.0.0.4\" TypSost=\"0\"/>"
                              "<LinkVUV Number=\"2\" UM=\"2\" Slot=\"7\" IP=\"10.0.0.2\" TypSost=\"1\"/>"
                              "</TabLinkVUV>");
    bool checked = false;
    ModalAnswers hook([&](wxDialog* d) {
        auto* v = dynamic_cast<CDialVUV*>(d);
        if (v == nullptr)
            return static_cast<int>(wxID_CANCEL);
        v->CallAfter([&, v] {
            checked = true;
            EXPECT_TRUE(v->m_Check1->GetValue());
            EXPECT_TRUE(v->m_Check2->IsEnabled());
            EXPECT_FALSE(v->m_Field2->IsEnabled());
            EXPECT_EQ(v->m_KeyField->GetValue(), "********");
            EXPECT_FALSE(v->IsModify());
            CListVuvLink* list = v->m_pList;
            ASSERT_EQ(list->GetItemCount(), 2);
            // Unit order (the table held 4 before 2); sorting again by column 0 gives the
            // state order, link present (unit 4) first.
            EXPECT_EQ(list->m_nSort, 0);
            EXPECT_EQ(list->GetItemText(0), "2");
            list->Sort(0);
            EXPECT_EQ(list->m_nSort, CListVuvLink::SortState);
            EXPECT_EQ(list->GetItemText(0), "4");
            // Restart the controller of the row for unit 4: through the channel to the local
            // controller 0:5, then the channel stops.
            list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            const std::vector<int> items = list->MenuItems();
            EXPECT_EQ(items.front(), IDM_VUV_INSERT);
            wxCommandEvent none;
            list->OnRestart(none);
            // Disallow exchange: the dialog is marked changed; Apply sends the configuration.
            list->OnDisableLinks(none);
            Pump();
            EXPECT_TRUE(v->IsModify());
            Click(v->m_Apply);
            EXPECT_FALSE(v->IsModify());
            v->Close();
        });
        return static_cast<int>(wxID_NONE);
    });
    Focus(Model().FindBlok(1, 0, 5));
    Tree()->RunCommand(IDM_LINK_SOFT_ETH);
    EXPECT_TRUE(checked);
    const std::string sent = m_Server->SlotDocument(1, 0, 5);
    EXPECT_NE(sent.find("Disable=\"1\""), std::string::npos);
    EXPECT_EQ(sent.find(key), std::string::npos) << "the key goes out with a fresh half";
    EXPECT_NE(sent.find("KeyNet=\""), std::string::npos);
    // The save, then what the server holds after it, read back.
    EXPECT_EQ(LastSummaries(*m_Server, 2), (std::vector<std::string>{"POST SetConfigSlot?net=1&um=0&slot=5",
                                                                    "GET GetConfigSlot?net=1&um=0&slot=5"}));
    {
        std::lock_guard lk(m_NodeLock);
        const Taken t = TakenBy(m_Node.m_Received, 4, 7);
        EXPECT_EQ(t.restarts, 1) << "the restart left before the channel stopped";
    }
    bool viaLocal = false;
    for (const auto& p : m_Peer->Received())
        viaLocal = viaLocal || (!p.bytes.empty() && (p.bytes[0] & 15) == 5);
    EXPECT_TRUE(viaLocal);
    Close();
    // The log has the configuration without its key.
    EXPECT_FALSE(LogWith("GetConfigSlot:").empty());
    EXPECT_TRUE(LogWith(key).empty());
}

TEST_F(DrvLinks, ScreenshotsOfTheTreeAndEveryDialog)
{
    for (const bool english : {false, true})
    {
        const std::string lang = english ? "enu" : "rus";
        SCOPED_TRACE(lang);
        Open(english, {"-e"});
        m_Server->SetSlotDocument(1, 0, 5,
                                  "<TabLinkVUV TotInterf=\"3\"><LinkVUV Number=\"0\" UM=\"0\" Slot=\"5\" "
                                  "IP=\"10.0.0.1\" IPDop1=\"10.1.0.1\" IPDop2=\"10.2.0.1\" DataPort=\"6000\" "
                                  "VoicePort=\"6001\"/><LinkVUV Number=\"1\" UM=\"4\" Slot=\"7\" IP=\"10.0.0.4\" "
                                  "TypSost=\"0\" Note=\"Hall\" IsDyn=\"1\" DynIP=\"192.0.2.4\" DynPort=\"7000\"/>"
                                  "<LinkVUV Number=\"2\" UM=\"2\" Slot=\"7\" TypSost=\"1\"/><LinkVUV Number=\"3\" "
                                  "UM=\"3\" Slot=\"7\" Disable=\"1\"/></TabLinkVUV>");
        Dialog()->SetSize(1400, 820);
        PumpUntil([&] { return Dialog()->GetScreenRect().width >= 1400; }, 2000);
        Tree()->ExpandAll();
        Focus(Model().FindBlok(1, 0, 5));
        EXPECT_TRUE(Screenshot(Dialog(), "merovax-drv-tree-" + lang + ".png"));
        auto shoot = [&](wxDialog* d, const std::string& name) {
            d->Show();
            EXPECT_TRUE(Screenshot(d, "merovax-drv-" + name + "-" + lang + ".png"));
            d->Destroy();
            Pump();
        };
        CPult* north = Model().FindPult(1);
        shoot(new CDialSubNet(north, true, Dialog()), "subnet");
        shoot(new CDialUM(Model().FindUM(1, 2), true, Dialog()), "unit");
        CStructEdit edit(Model());
        auto slot = edit.NewSlot(Model().FindUM(1, 3));
        auto* sd = new CDialSlot(slot.get(), false, Dialog());
        sd->m_KindList->SetSelection(1);
        wxCommandEvent e(wxEVT_COMBOBOX);
        sd->OnCbnSelchangeTypslot(e);
        shoot(sd, "slot");
        auto link = edit.NewLink(Model().FindBlok(1, 0, 5));
        shoot(new CDialNetLink(link.get(), Dialog()), "netlink");
        auto* vuv = new CDialVUV(Model().FindBlok(1, 0, 5), Dialog());
        vuv->Show();
        EXPECT_TRUE(Screenshot(vuv, "merovax-drv-vuv-" + lang + ".png"));
        CLinkVUV* l1 = vuv->m_Config.m_pSlot->m_TabLinkVUV.Find(1);
        shoot(new CDialLink(l1, true, vuv), "link");
        vuv->Destroy();
        Pump();
        InnerLinkVUV::s_Values = {4, 7, Ip(10, 0, 0, 4), 0, 0, 6000, 6001};
        auto* inner = new InnerLinkVUV(Dialog(), Model().FindBlok(1, 3, 7), InnerLinkVUV::modeInsOrUpd, false, false);
        inner->SetStatus(_W_(IDS_ST_WAIT));
        Pump();
        shoot(inner, "inner");
        auto* batch = new InnerBatchLinkVUV(Dialog(), Model().FindBlok(1, 0, 5), InnerLinkVUV::modeInsOrUpd);
        batch->m_AutoRun = false;
        ASSERT_TRUE(batch->Prepare());
        batch->m_Records[0].m_Result = 1;
        batch->m_Records[0].m_Status = _W_(IDS_ST_SENT);
        batch->m_Records[1].m_Result = 2;
        batch->m_Records[1].m_Status = _W_(IDS_ST_NOT_RECEIVED);
        for (int i = 0; i < 2; ++i)
        {
            wxCommandEvent st(TAVR_STATUS, -1);
            st.SetInt(i);
            batch->m_pList->OnStatus(st);
        }
        shoot(batch, "batch");
        Close();
    }
}

}  // namespace

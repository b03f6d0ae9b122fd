// The panels' windows on scripted bus nodes behind a loop-back driver: the exchange's filters
// and the restart notice, the alternative-address dialog's closing, the byte fields of the
// slot dialog and the wait that keeps handling events.
#include "support/NodeFixture.h"

#include "AlterIP.h"
#include "CellRules.h"
#include "NodeExchange.h"
#include "PanelCLB.h"
#include "ParSlot.h"
#include "ParamETH.h"
#include "ParamCLB.h"
#include "SleepAndMsg.h"

#include "ToolGuiTest.h"

#include "bus/Pult.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

// The panels live in the carrying program's application; the tests bring a bare one.
class PanelsTestApp : public wxApp
{
};
wxIMPLEMENT_APP_NO_MAIN(PanelsTestApp);

namespace {

const bool s_Toolkit = (tooltest::StartToolkit("nodepanels_gui_tests"), true);

using nodetest::CNodeBus;

class PanelsGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TAVRUiLib_rc();
        TAVRUiLibENU_rc();
        g_StringENU = true;
    }
    TavrMessageBoxScript m_Boxes;
};

// A packet as it reaches the console: origin and destination nibbles, then the messages.
CPackMes Packet(int orig, int dest, const std::vector<CMes>& messages)
{
    CPackMes p(orig, dest, 0);
    for (const CMes& m : messages)
        p.AddMes(m);
    p.CalcCrc();
    return p;
}

CMes Word(int unit, int slot, int index, unsigned short value)
{
    unsigned char c[4] = {static_cast<unsigned char>(index)};
    CMes::SetWordChars(c + 1, value);
    return CMes(0, 8, unit, slot, CMes::mesNVRAMWord, c, 4);
}

TEST_F(PanelsGui, TheExchangeTakesOnlyItsSlotsAnswersAndRereadsAfterARestart)
{
    CNodeBus bus;
    CBusNode::Slot& node = bus.m_Node.AddSlot(2, 6);
    node.m_TypDev = 2;
    node.m_Words[8] = 0x0312;
    CSlot* slot = bus.Slot(2, 6);
    bus.Slot(2, 5);
    auto* d = new CParamCLB(slot, nullptr, bus.m_Host);
    bus.m_Host.SetMngPack(d);
    d->Ask();
    ASSERT_TRUE(tooltest::PumpUntil([&] { return d->m_Values.SignalLevel == 2; }));

    // From the console's own address, to another console, from another slot: none counts.
    bus.m_Disp.Inject(1, Packet(8, 8, {Word(2, 6, 8, 0xFF00)}));
    bus.m_Disp.Inject(1, Packet(6, 7, {Word(2, 6, 8, 0xFF00)}));
    bus.m_Disp.Inject(1, Packet(5, 8, {Word(2, 5, 8, 0xFF00)}));
    tooltest::Pump();
    EXPECT_EQ(d->m_Values.SignalLevel, 2);
    // A packet to all (15) counts like one to the console.
    bus.m_Disp.Inject(1, Packet(6, 15, {Word(2, 6, 8, 0x0100)}));
    tooltest::Pump();
    EXPECT_EQ(d->m_Values.SignalLevel, 1);

    const std::size_t asked = bus.TakenBy(2, 6).size();
    bus.m_Disp.Inject(1, Packet(6, 8, {CMes(0, 8, 2, 5, CMes::typAlert(9), nullptr, 0)}));
    tooltest::Pump();
    EXPECT_EQ(bus.TakenBy(2, 6).size(), asked) << "another slot's restart";
    bus.m_Disp.Inject(1, Packet(6, 8, {CMes(0, 8, 2, 6, CMes::typAlert(9), nullptr, 0)}));
    ASSERT_TRUE(tooltest::PumpUntil([&] { return bus.TakenBy(2, 6).size() == asked + 8; }))
        << "configuration, state and six words asked again";
    bus.m_Host.SetMngPack(nullptr);
    d->Destroy();
    tooltest::Pump();
}

// The service key from the controller's bytes as they come off the bus: the state message
// (type 24) whose byte 2 bit 0 says a key is inserted, word 1 with the level in its high byte
// and the region in its low byte, word 2 the number (signed).
TEST_F(PanelsGui, TheServiceKeyIsReadFromItsBytesAndShownOnlyWhileInserted)
{
    CNodeBus bus;
    bus.m_Node.AddSlot(2, 6).m_Silent = true;
    CSlot* slot = bus.Slot(2, 6);
    auto* d = new CParamCLB(slot, nullptr, bus.m_Host);
    bus.m_Host.SetMngPack(d);
    auto wire = [](const std::vector<unsigned char>& bytes) {
        return CPackMes(static_cast<int>(bytes.size()), bytes.data(), 0);
    };
    const std::vector<unsigned char> inserted = {0x68, 0x0C, 0x00, 0x26, 0x00, 0x08, 0x00,
                                                 0x18, 0x00, 0x00, 0x01, 0x00, 0x00};
    const std::vector<unsigned char> removed = {0x68, 0x0C, 0x00, 0x26, 0x00, 0x08, 0x00,
                                                0x18, 0x00, 0x00, 0x00, 0x00, 0x00};
    const std::vector<unsigned char> word1 = {0x68, 0x0B, 0x00, 0x26, 0x00, 0x08, 0x00, 0x0A, 0x01, 0x02, 0x0C, 0x03};
    const std::vector<unsigned char> word2 = {0x68, 0x0B, 0x00, 0x26, 0x00, 0x08, 0x00, 0x0A, 0x02, 0x3F, 0x3F, 0x3F};
    bus.m_Disp.Inject(1, wire(inserted));
    bus.m_Disp.Inject(1, wire(word1));
    bus.m_Disp.Inject(1, wire(word2));
    ASSERT_TRUE(tooltest::PumpUntil([&] { return d->m_KeyRegion == 3; }));
    EXPECT_EQ(d->m_KeyLevel, 2);
    EXPECT_EQ(d->m_KeyNumber, -1);
    // The key taken out: the slot keeps what it read, the dialog shows 0.
    bus.m_Disp.Inject(1, wire(removed));
    bus.m_Disp.Inject(1, wire(word1));
    ASSERT_TRUE(tooltest::PumpUntil([&] { return d->m_KeyRegion == 0; }));
    EXPECT_EQ(d->m_KeyLevel, 0);
    EXPECT_EQ(d->m_KeyNumber, 0);
    EXPECT_EQ(slot->m_KeyLevel, 2);
    EXPECT_EQ(slot->m_KeyRegion, 3);
    bus.m_Host.SetMngPack(nullptr);
    d->Destroy();
    tooltest::Pump();
}

TEST_F(PanelsGui, TheAlternativeAddressDialogWritesOnlyWhatIsConfirmed)
{
    CLinkVUV link(3, nullptr);
    link.m_IPDop1.SetValue(0xFFFFFFFF);
    auto run = [&](const std::function<void(CAlterIP&, wxTextCtrl*, wxTextCtrl*)>& steps) {
        CAlterIP d(&link, nullptr);
        std::vector<wxTextCtrl*> fields;
        for (wxWindow* w : d.GetChildren())
            if (auto* t = dynamic_cast<wxTextCtrl*>(w))
                fields.push_back(t);
        EXPECT_EQ(fields.size(), 2u);
        d.CallAfter([&] { steps(d, fields[0], fields[1]); });
        return d.ShowModal();
    };
    EXPECT_EQ(run([](CAlterIP& d, wxTextCtrl* a, wxTextCtrl*) {
                  EXPECT_EQ(a->GetValue(), "255.255.255.255");
                  EXPECT_TRUE(d.GetTitle().EndsWith(" 3"));
                  d.Close();
              }),
              wxID_CANCEL);
    EXPECT_EQ(m_Boxes.Count(), 0u) << "nothing changed, nothing asked";

    m_Boxes.Answer(wxCANCEL);
    m_Boxes.Answer(wxYES);
    EXPECT_EQ(run([](CAlterIP& d, wxTextCtrl*, wxTextCtrl* b) {
                  b->SetValue("10.0.0.254");
                  d.Close();
                  EXPECT_TRUE(d.IsModal()) << "Cancel keeps it open";
                  d.Close();
              }),
              wxID_OK);
    EXPECT_EQ(m_Boxes.Count(), 2u);
    EXPECT_EQ(link.m_IPDop2.GetValue(), 0xFE00000Au);

    EXPECT_EQ(run([](CAlterIP& d, wxTextCtrl* a, wxTextCtrl*) {
                  a->SetValue("300.1.1.1");
                  d.Close();
              }),
              wxID_CANCEL);
    EXPECT_EQ(link.m_IPDop1.GetValue(), 0xFFFFFFFFu) << "a malformed address writes nothing";

    m_Boxes.Answer(wxNO);
    EXPECT_EQ(run([](CAlterIP& d, wxTextCtrl* a, wxTextCtrl*) {
                  a->SetValue("10.1.1.1");
                  d.Close();
              }),
              wxID_CANCEL);
    EXPECT_EQ(link.m_IPDop1.GetValue(), 0xFFFFFFFFu);
}

TEST_F(PanelsGui, TheByteFieldsFilterKeysAndFollowEachOther)
{
    CNodeBus bus;
    CSlot* slot = bus.Slot(2, 6);
    slot->m_NvRam.SetWord(5, 0x0F00);
    auto* d = new CParSlot(nullptr, slot, bus.m_Host);
    d->TransferDataToWindow();  // as showing does
    struct Key
    {
        wxTextCtrl* field;
        int code;
        bool typed;
    } keys[] = {{d->m_LowBin, '1', true}, {d->m_LowBin, '2', false}, {d->m_LowHex, 'A', true},
                {d->m_LowHex, 'a', false}, {d->m_LowHex, WXK_BACK, true}, {d->m_LowHex, WXK_LEFT, true},
                {d->m_LowHex, WXK_DELETE, false}};
    for (const Key& k : keys)
    {
        wxKeyEvent e(wxEVT_CHAR);
        e.m_keyCode = k.code;
        e.SetEventObject(k.field);
        k.field->GetEventHandler()->ProcessEvent(e);
        EXPECT_EQ(e.GetSkipped(), k.typed) << k.code;
    }
    // Read-only until a read word is chosen: the handlers change nothing.
    EXPECT_EQ(d->m_LowHex->GetValue(), "??");
    d->m_NumWordText->SetValue("5");
    EXPECT_TRUE(d->m_LowHex->IsEditable());
    EXPECT_EQ(d->m_HigBin->GetValue(), "00001111");
    d->m_LowHex->SetValue("7");
    EXPECT_EQ(d->m_LowBin->GetValue(), "00000111");
    d->m_LowHex->SetValue("7A");
    EXPECT_EQ(d->m_LowBin->GetValue(), "01111010");
    d->m_LowBin->SetValue("101");
    EXPECT_EQ(d->m_LowHex->GetValue(), "05");
    d->m_HigHex->SetValue("");
    EXPECT_EQ(d->m_HigBin->GetValue(), "00000000");
    d->m_NumWordText->SetValue("6");
    EXPECT_FALSE(d->m_HigHex->IsEditable());
    EXPECT_EQ(d->m_HigBin->GetValue(), "????????");
    d->Destroy();
    tooltest::Pump();
}

TEST_F(PanelsGui, TheEthernetImageViewReadsAtOnceAndCannotSave)
{
    CNodeBus bus;
    CBusNode::Slot& node = bus.m_Node.AddSlot(3, 7);
    const unsigned char own[32] = {0, 3, 7, 255, 255, 255, 255, 255, 255, 255, 10, 0, 0, 3, 255, 255,
                                   255, 0, 10, 0, 0, 1, 2, 0, 0, 0, 0, 3, 0x17, 0x70, 0x17, 0x71};
    for (int i = 0; i < 32; ++i)
    {
        node.m_Memory[128 + i] = own[i];
        node.m_Memory[160 + i] = own[i];
    }
    node.m_Memory[161] = 2;  // link 1 to unit 2
    node.m_Memory[689] = 0;
    node.m_Memory[684] = 7;  // a key is set
    CSlot* slot = bus.Slot(3, 7);
    // The image's answers wait until the view is told of them, as the image driver does.
    auto* d = new CParamETH(nullptr, slot, "/x/a.N39", bus.m_Host);
    bus.m_Disp.m_pDialog = d->GetEventHandler();
    bus.m_Disp.Tell(bus.m_pPult);
    EXPECT_TRUE(d->GetTitle().EndsWith(wxString::FromUTF8(" - Содержимое файла: /x/a.N39"))) << d->GetTitle();
    ASSERT_TRUE(tooltest::PumpUntil([&] { return d->m_Standard->IsEnabled(); })) << "all 17 records read";
    EXPECT_FALSE(d->m_Save->IsEnabled());
    EXPECT_FALSE(d->m_Read->IsEnabled());
    EXPECT_TRUE(d->m_Ctrl[1].on->GetValue());
    EXPECT_EQ(d->m_Ctrl[1].um->GetValue(), "2");
    EXPECT_EQ(d->m_Key->GetValue(), "********");
    EXPECT_EQ(d->m_KeyChanged, false) << "filling the key field is no edit";

    // A restart notice empties the link rows and reads everything again.
    CPackMes alert(7, 8, 0);
    alert.AddMes(CMes(0, 8, 3, 7, CMes::typAlert(9), nullptr, 0));
    alert.CalcCrc();
    const std::size_t asked = bus.TakenBy(3, 7).size();
    bus.m_Disp.Inject(1, alert);
    ASSERT_TRUE(tooltest::PumpUntil([&] { return bus.TakenBy(3, 7).size() > asked + 20; }));
    ASSERT_TRUE(tooltest::PumpUntil([&] { return d->m_Ctrl[1].on->GetValue(); }));
    bus.m_Disp.m_pDialog = nullptr;
    d->Destroy();
    tooltest::Pump();
}

// Save writes back every value the dialog holds, so it is offered only when every read has
// been answered: here the answer with the PPPoE login comes last, after all the records.
// The Ethernet dialog names its node in its title from the start when the structure knows
// the node's device; a node not yet known keeps the plain title until its own status answer names it.
TEST_F(PanelsGui, TheEthernetDialogsTitleNamesItsNode)
{
    for (const int known : {39, -1})
    {
        CNodeBus bus;
        bus.m_Node.AddSlot(3, 7).m_TypDev = 39;
        CSlot* slot = bus.Slot(3, 7);
        slot->m_TypDev = known;
        auto* d = new CParamETH(nullptr, slot, "", bus.m_Host);
        const wxString base = _W_(25006);
        if (known >= 0)
            EXPECT_EQ(d->GetTitle(), base + " " + toWxString(CSlot::nameTypDev(39)));
        else
            EXPECT_EQ(d->GetTitle(), base);
        d->Destroy();
        tooltest::Pump();
    }
}

// A live node is read as its dialog opens, with no Read pressed: its own record and its
// links fill the rows before anything can be saved from the dialog.
TEST_F(PanelsGui, TheEthernetDialogShowsTheNodesRecordsAsItOpens)
{
    CNodeBus bus;
    CBusNode::Slot& node = bus.m_Node.AddSlot(3, 7);
    node.m_TypDev = 39;
    // Records of the layout: in use, unit, slot, 0xFF, address, mask, gateway, MAC, ports.
    auto record = [&](int address, unsigned char um, unsigned char slot, unsigned char last) {
        const unsigned char r[32] = {0,    um,   slot, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 10,
                                     0,    0,    last, 255,  255,  255,  0,    10,   0,    0,    1,
                                     0x02, 0,    0,    um,   0,    slot, 0x17, 0x70, 0x17, 0x71};
        for (int i = 0; i < 32; ++i)
            node.m_Memory[address + i] = r[i];
    };
    record(128, 3, 7, 3);
    record(160, 0, 5, 9);
    CSlot* slot = bus.Slot(3, 7);
    auto* d = new CParamETH(nullptr, slot, "", bus.m_Host);
    bus.m_Disp.m_pDialog = d->GetEventHandler();
    d->CallAfter([&] {
        EXPECT_FALSE(d->m_Save->IsEnabled()) << "nothing read yet, nothing to save";
        EXPECT_TRUE(tooltest::PumpUntil([&] { return d->m_Save->IsEnabled(); }));
        EXPECT_EQ(d->m_Ctrl[0].ip->GetValue(), "10.0.0.3");
        EXPECT_EQ(d->m_Ctrl[0].dataPort->GetValue(), "6000");
        EXPECT_TRUE(d->m_Ctrl[1].on->GetValue());
        EXPECT_EQ(d->m_Ctrl[1].ip->GetValue(), "10.0.0.9");
        EXPECT_EQ(d->m_Ctrl[1].voicePort->GetValue(), "6001");
        EXPECT_FALSE(d->m_Ctrl[2].on->GetValue()) << "an empty record is no link";
        d->EndModal(wxID_CANCEL);
    });
    d->ShowModal();
    d->Destroy();
    tooltest::Pump();
}

TEST_F(PanelsGui, TheEthernetDialogOffersSaveOnlyWhenEveryReadIsAnswered)
{
    CNodeBus bus;
    CBusNode::Slot& node = bus.m_Node.AddSlot(3, 7);
    node.m_TypDev = 39;
    const char login[] = "user";
    for (int i = 0; i < 5; ++i)
        node.m_Memory[CEthRules::AddrLogin + i] = static_cast<unsigned char>(login[i]);
    CSlot* slot = bus.Slot(3, 7);
    auto* d = new CParamETH(nullptr, slot, "", bus.m_Host);
    bus.m_Disp.m_pDialog = d->GetEventHandler();
    d->AskList();

    // The answer to the login's read is held back.
    std::vector<CPackMes> held;
    for (auto it = bus.m_Disp.m_Inbox.begin(); it != bus.m_Disp.m_Inbox.end();)
    {
        CPackMes p = it->second;
        p.BegGet();
        CMes m;
        bool isLogin = false;
        while (p.GetMes(m))
        {
            int address = 0, count = 0;
            unsigned char data[100];
            isLogin = isLogin || (m.m_Typ == CMes::mesNVRAMRez && m.GetNVRAM(address, count, data, sizeof data) == 0 &&
                                  address == CEthRules::AddrLogin);
        }
        if (isLogin)
        {
            held.push_back(it->second);
            it = bus.m_Disp.m_Inbox.erase(it);
        }
        else
            ++it;
    }
    ASSERT_EQ(held.size(), 1u);
    auto recordsRead = [&] {
        for (const auto& l : slot->m_TabLinkVUV)
            if (!l->m_Received)
                return false;
        return bus.m_Disp.m_Inbox.empty();
    };
    ASSERT_TRUE(tooltest::PumpUntil(recordsRead)) << "every record and every other value came";
    tooltest::Pump();
    EXPECT_FALSE(d->m_Save->IsEnabled()) << "the login is still on its way";
    EXPECT_EQ(d->m_Login, "");

    bus.m_Disp.Inject(1, held[0]);
    ASSERT_TRUE(tooltest::PumpUntil([&] { return d->m_Save->IsEnabled(); }));
    EXPECT_EQ(d->m_Login, "user");

    // The confirmation of a write of the login (a save's, come late) names its address and
    // count but carries no bytes: what the dialog shows stays.
    const CMes confirmed(0, 8, 3, 7, CMes::rezOK, CEthRules::AddrLogin, 5, nullptr);
    ASSERT_FALSE(confirmed.HasNVRAMData());
    bus.m_Disp.Inject(1, Packet(held[0].GetOrig(), held[0].GetDest(), {confirmed}));
    ASSERT_TRUE(tooltest::PumpUntil([&] { return bus.m_Disp.m_Inbox.empty(); }));
    tooltest::Pump();
    EXPECT_EQ(d->m_Login, "user");
    bus.m_Disp.m_pDialog = nullptr;
    d->Destroy();
    tooltest::Pump();
}

TEST_F(PanelsGui, TheBusPanelFollowsPresenceAndStatesAndStartsToolsThroughItsHost)
{
    CNodeBus bus;
    CBusNode::Slot& node = bus.m_Node.AddSlot(2, 6);
    node.m_Words[32] = 1 << 12;
    CSlot* slot = bus.Slot(2, 6);
    g_StringENU = false;
    auto* d = new CPanelCLB(slot, nullptr, 4000, "::1", bus.m_Host);
    EXPECT_EQ(d->GetTitle(), wxString::FromUTF8("Состояние ЛБ, подключенных к КЛШ 1:2:6"));
    bus.m_Host.SetMngPack(d);
    d->InitDialog();
    EXPECT_NE(slot->m_TabDev.FindDev(1), nullptr);
    EXPECT_NE(slot->m_TabDev.FindDev(31), nullptr);
    ASSERT_TRUE(tooltest::PumpUntil([&] { return CCellRules::Present(*slot, 12); }));
    EXPECT_TRUE(CCellRules::Good(*slot, 12)) << "present, no state bits";

    // The unit at 12 reports no link; a state for an address without a device is ignored.
    const unsigned char noLink[6] = {0, 0, 0, 0, 0, 1 << 5};
    bus.m_Disp.Inject(1, Packet(6, 8, {CMes(0, 8, 2, 6, 12, CMes::mesState, CMes::askFromMain(0), noLink, 6),
                                       CMes(0, 8, 2, 6, 40, CMes::mesState, CMes::askFromMain(0), noLink, 6)}));
    ASSERT_TRUE(tooltest::PumpUntil([&] { return CCellRules::Alarm(*slot, 12); }));
    EXPECT_FALSE(CCellRules::Good(*slot, 12));
    EXPECT_EQ(slot->m_TabDev.FindDev(40), nullptr);

    d->m_Cells[11]->Command(25113);
    ASSERT_EQ(bus.m_Host.m_Tools.size(), 1u);
    EXPECT_EQ(bus.m_Host.m_Tools[0].program, "Pellick");
    EXPECT_EQ(bus.m_Host.m_Tools[0].args,
              (std::vector<std::string>{"-n1", "-u2", "-s6", "-a12", "-v4000", "-q::1"}));
    d->m_Cells[11]->Command(25111);
    EXPECT_EQ(bus.m_Host.m_Tools.back().args[4], "-p4000");
    EXPECT_TRUE(d->m_Cells[10]->MenuItems().empty()) << "address 11 is not listed";

    // The restart notice asks for the presence words again.
    const std::size_t asked = bus.TakenBy(2, 6).size();
    bus.m_Disp.Inject(1, Packet(6, 8, {CMes(0, 8, 2, 6, CMes::typAlert(9), nullptr, 0)}));
    ASSERT_TRUE(tooltest::PumpUntil([&] { return bus.TakenBy(2, 6).size() == asked + 4; }));
    bus.m_Host.SetMngPack(nullptr);
    d->Destroy();
    tooltest::Pump();
}

TEST_F(PanelsGui, TheWaitHandlesWhatIsPending)
{
    bool ran = false;
    wxTheApp->CallAfter([&] { ran = true; });
    SleepAndMsg(0);
    EXPECT_TRUE(ran);
    bool again = false;
    wxTheApp->CallAfter([&] { again = true; });
    SleepAndMsg(-32);
    EXPECT_FALSE(again) << "below -31 it returns at once";
    tooltest::Pump();
    EXPECT_TRUE(again);
}

}  // namespace

// A save whose link breaks after the first of its packets: the node confirms what that packet
// carried and nothing else. The box names the values by the dialog's own labels (which the
// node confirmed, which it did not), says that part may have reached the node, and its Read
// shows what the node holds; nothing is restarted. In both languages.
TEST_F(PanelsGui, AWriteCutShortNamesItsValuesAndOffersTheRead)
{
    const int confirmMs = CNodeDialog::s_ConfirmMs;
    CNodeDialog::s_ConfirmMs = 500;
    for (const bool english : {true, false})
    {
        SCOPED_TRACE(english ? "English" : "Russian");
        g_StringENU = english;
        m_Boxes.Clear();
        CNodeBus bus;
        CBusNode::Slot& node = bus.m_Node.AddSlot(3, 7);
        node.m_TypDev = 39;
        CSlot* slot = bus.Slot(3, 7);
        auto* d = new CParamETH(nullptr, slot, "", bus.m_Host);
        bus.m_Disp.m_pDialog = d->GetEventHandler();
        d->AskList();
        ASSERT_TRUE(tooltest::PumpUntil([&] { return d->m_Save->IsEnabled(); }));
        const std::size_t puts = bus.m_Disp.m_Sent.size();

        // The node's own record as a working node has it.
        const CParamETH::RowCtrls& own = d->m_Ctrl[0];
        own.ip->ChangeValue("192.168.1.20");
        own.mask->ChangeValue("255.255.255.0");
        own.gateway->ChangeValue("192.168.1.1");
        own.mac->ChangeValue("0050C2000001");
        own.dataPort->ChangeValue("44000");
        own.voicePort->ChangeValue("44001");
        wxCommandEvent standard(wxEVT_BUTTON);
        d->OnDefVal(standard);
        // Two changes: the sound level goes in the first packets, link 16 in the last.
        d->m_InputSlider->SetValue(9);
        d->m_InputText->ChangeValue("9");
        const CParamETH::RowCtrls& last = d->m_Ctrl[16];
        last.on->SetValue(true);
        d->EnablDisabl(15);
        last.um->ChangeValue("4");
        last.slot->ChangeValue("2");
        last.ip->ChangeValue("192.168.1.36");
        last.mac->ChangeValue("0050C2000010");
        // A quarter of the packets reach the node.
        bus.m_Disp.m_PassPuts = 9;
        m_Boxes.Answer(wxYES);  // write and restart
        m_Boxes.Answer(wxYES);  // Read
        // The link is back while the person reads the second box.
        std::size_t asked = 0, reached = 0;
        m_Boxes.WhileNextOpen([&] {
            m_Boxes.WhileNextOpen([&] {
                bus.m_Disp.m_PassPuts = -1;
                asked = bus.m_Node.m_Received.size();
                reached = bus.m_Disp.m_Sent.size() - puts;
            });
        });
        wxCommandEvent save(wxEVT_BUTTON);
        d->OnEthSave(save);

        ASSERT_EQ(m_Boxes.Count(), 2u);
        EXPECT_EQ(reached, 9u);
        EXPECT_EQ(bus.m_Disp.m_LostPuts, 27) << "three quarters were lost on the way";
        const std::string text = std::string(m_Boxes.LastText().utf8_str());
        auto has = [&text](unsigned short id) { return text.find(std::string(_W_(id).utf8_str())) != std::string::npos; };
        EXPECT_TRUE(has(25129)) << text;  // part may have landed
        // Its first line names what the node did not confirm, its last what it did: the words
        // of the first packets, named by their fields.
        const std::size_t first = text.find('\n'), at = text.rfind('\n');
        ASSERT_NE(first, at) << text;
        const std::string notConfirmed = text.substr(0, first), done = text.substr(at);
        EXPECT_NE(done.find(std::string(_W_(25032).utf8_str())), std::string::npos) << text;  // input level
        EXPECT_NE(notConfirmed.find(std::string((_W_(25016) + "16").utf8_str())), std::string::npos) << text;
        EXPECT_EQ(done.find(std::string((_W_(25016) + "16").utf8_str())), std::string::npos) << text;
        EXPECT_EQ(notConfirmed.find(std::string(_W_(25032).utf8_str())), std::string::npos) << text;
        // No raw ranges of memory.
        for (const char* raw : {"..", "word ", "слово "})
            EXPECT_EQ(text.find(raw), std::string::npos) << raw << " in " << text;

        // Nothing restarted the node, and the Read asked it again: the dialog shows what it
        // holds: link 16, which never reached it, unticked again.
        for (const CMes& m : bus.TakenBy(3, 7))
            EXPECT_NE(m.m_Typ, CMes::mesRestart);
        EXPECT_GT(bus.m_Node.m_Received.size(), asked) << "the Read asked the node";
        ASSERT_TRUE(tooltest::PumpUntil([&] {
            return d->m_Save->IsEnabled() && d->m_Unread.empty() && !d->m_Rows[16].On;
        }));
        EXPECT_FALSE(last.on->GetValue());
        bus.m_Disp.m_pDialog = nullptr;
        d->Destroy();
        tooltest::Pump();
    }
    CNodeDialog::s_ConfirmMs = confirmMs;
    g_StringENU = true;
}

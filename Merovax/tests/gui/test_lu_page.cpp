// The lift-unit page against its stand-ins: the list filled from the server's unit document,
// local edits sent with Apply, the direct changes of MQTT settings, keys and static links
// written into a stand-in unit over loopback, and the firmware batch load with recording
// stub programmers on PATH. Screenshots of the page and its windows in both languages.
#include "MerovaxGuiSupport.h"

#include "v7link/ChangLinksV7.h"
#include "dialogs/DialLU.h"
#include "dialogs/DialLoadSoft.h"
#include "v7link/InnerLU.h"
#include "v7link/KeyBatch.h"
#include "strings/LURes.h"
#include "dialogs/LURules.h"
#include "v7link/MQTTBatch.h"
#include "pages/PanelLU.h"
#include "dialogs/RestartLU7.h"

#include "LiftUnit.h"
#include "support/LUFixtures.h"

#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace merovaxgui;

namespace {

const char* const kKeyMain = "00112233445566778899AABBCCDDEEFF";
const char* const kKeyCloud = "FFEEDDCCBBAA99887766554433221100";
// 7.2.15: series 7, major 2 (low byte 72), minor 15.
const int kVers = 72 | (15 << 8);

std::string Units()
{
    const std::string v = std::to_string(kVers);
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Status>") +
           "<Unit Ident=\"1001\" Key=\"" + kKeyMain + "\" Typ=\"14\" Vers=\"" + v + "\" Note=\"lobby\" Flags=\"12\">"
           "<Term Addr=\"5\" Typ=\"4\" Vers=\"" + v + "\"/></Unit>"
           "<Unit Ident=\"1002\" Key=\"" + kKeyMain + "\" Typ=\"14\" Vers=\"" + v + "\" Note=\"hall\"/>"
           "<Unit Ident=\"1003\" Key=\"" + kKeyMain + "\" Typ=\"14\" Vers=\"" + v + "\" Note=\"roof\"/>"
           "<Unit Ident=\"1004\" Key=\"" + kKeyMain + "\" Typ=\"14\" Vers=\"" + v + "\" Flags=\"2\"/>"
           "<Unit Ident=\"10000000\" Note=\"app\"/>"
           "</Status>\n";
}

class LUPage : public MerovaxGui
{
protected:
    void Open(bool english = true, int udpLU = 48000)
    {
        m_Server = StartStandIn(false, false,
                                ConfigDoc(0, udpLU, 0,
                                          std::string("<Key Hash=\"") + kKeyCloud +
                                              "\" Note=\"cloud\" UseCloud=\"1\" Weight=\"3\"/>"));
        m_Server->SetDocument("Unit", Units());
        std::vector<std::string> args = {"-e"};
        if (english)
            args.insert(args.begin(), "enu");
        Start(args);
        ASSERT_TRUE(Connect(*m_Server, false, "::1"));
        const int page = IndexOf(Page());
        ASSERT_GE(page, 0);
        Book()->SetSelection(static_cast<size_t>(page));
        Pump();
    }
    void Close()
    {
        if (MerovaxDialog* d = Dialog())
            d->Destroy();
        Stop();
        m_Boxes->Clear();
    }
    PanelLU* Page() const { return Dialog()->LU(); }
    LUList* List() const { return Page()->List(); }
    // The command on the unit, as its context-menu entry does it.
    void Command(int node, int id)
    {
        Unit7* u = App().m_Units7->FindUnit(node);
        ASSERT_NE(u, nullptr);
        List()->SelectOnly(List()->RowOf(u));
        List()->SetCurrent(u);
        wxCommandEvent e(wxEVT_MENU, id);
        List()->GetEventHandler()->ProcessEvent(e);
    }
    std::string ServerUnits() { return m_Server->Document("Unit"); }
    std::unique_ptr<CCfgServer> m_Server;
};

// ---- the list and its edit states ------------------------------------------------------------

TEST_F(LUPage, TheListComesFromTheServerAndEditsGoBackWithApply)
{
    Open();
    ASSERT_EQ(List()->GetItemCount(), 5);
    EXPECT_EQ(List()->GetItemText(0, 0), "1001");
    EXPECT_EQ(List()->GetItemText(0, 1), "lobby");
    EXPECT_EQ(List()->GetItemText(0, 2), "main");
    EXPECT_EQ(List()->GetItemText(0, 4), "7.2.15");
    // A click on the note header sorts by note; the identifier header then by identifier,
    // and once they stand in order, by icon (linked, no link, application entry).
    const auto column = [this](int c) {
        std::vector<std::string> out;
        for (long i = 0; i < List()->GetItemCount(); ++i)
            out.push_back(List()->GetItemText(i, c).utf8_string());
        return out;
    };
    const auto click = [this](int c) {
        wxListEvent e(wxEVT_LIST_COL_CLICK, List()->GetId());
        e.m_col = c;
        List()->GetEventHandler()->ProcessEvent(e);
    };
    click(1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"", "app", "hall", "lobby", "roof"}));
    click(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"1001", "1002", "1003", "1004", "10000000"}));
    click(0);
    EXPECT_EQ(column(0), (std::vector<std::string>{"1001", "1002", "1003", "1004", "10000000"}));
    List()->ReInit();

    // Add: the dialog's checks, then the unit last in the list, added.
    ModalAnswers answers([](wxDialog* d) {
        auto* lu = dynamic_cast<CDialLU*>(d);
        if (lu == nullptr)
            return static_cast<int>(wxID_CANCEL);
        lu->InitDialog();
        if (lu->NodeField()->IsEnabled())
            lu->NodeField()->ChangeValue("1005");
        lu->CloudBox()->SetValue(false);
        lu->KeyChoice()->SetSelection(lu->KeyChoice()->FindString("main"));
        lu->NoteField()->ChangeValue("shaft");
        if (!lu->TransferDataFromWindow())
            return static_cast<int>(wxID_CANCEL);
        return static_cast<int>(lu->getContr() ? wxID_OK : wxID_CANCEL);
    });
    wxCommandEvent add(wxEVT_MENU, IDL_ADD);
    List()->GetEventHandler()->ProcessEvent(add);
    ASSERT_EQ(List()->GetItemCount(), 6);
    EXPECT_EQ(List()->GetItemText(5, 0), "1005");
    EXPECT_EQ(List()->GetItemText(5, 1), "shaft");
    EXPECT_EQ(App().m_Units7->FindUnit(1005)->Status, Unit7::stNew);
    EXPECT_EQ(List()->GetItemState(5, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);

    // Edit: the note changes and the unit is marked edited.
    Command(1002, IDL_EDIT);
    EXPECT_EQ(App().m_Units7->FindUnit(1002)->Status, Unit7::stChanged);
    EXPECT_EQ(List()->GetItemText(List()->RowOf(App().m_Units7->FindUnit(1002)), 1), "shaft");

    // Delete: a lift of the structure uses 1001, so it stays; 1003 is marked.
    Command(1001, IDL_DELETE);
    ASSERT_FALSE(m_Boxes->Calls().empty());
    EXPECT_EQ(m_Boxes->Calls().back().text.utf8_string(), "The removed LU is used - Team One: Room,Main,5,A");
    EXPECT_EQ(App().m_Units7->FindUnit(1001)->Status, Unit7::stUnchanged);
    Command(1003, IDL_DELETE);
    EXPECT_EQ(App().m_Units7->FindUnit(1003)->Status, Unit7::stDelete);
    wxString count;
    EXPECT_EQ(List()->MenuFor(-1, count).back(), IDL_APPLY);

    // Apply: the three edits reach the server, and the list is the server's again.
    wxCommandEvent apply(wxEVT_MENU, IDL_APPLY);
    List()->GetEventHandler()->ProcessEvent(apply);
    const std::vector<std::string> requests = Summaries(*m_Server);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2], "POST SetUnit");
    EXPECT_EQ(requests.back(), "GET GetUnit");
    const std::string doc = ServerUnits();
    EXPECT_NE(doc.find("Ident=\"1005\""), std::string::npos);
    EXPECT_EQ(doc.find("Ident=\"1003\""), std::string::npos);
    EXPECT_NE(doc.find("Note=\"shaft\""), std::string::npos);
    EXPECT_TRUE(App().m_Units7->OnlyExisting());
    EXPECT_EQ(List()->GetItemCount(), 5);
    Close();
}

// ---- changes written into a stand-in unit ------------------------------------------------------

class LUChanges : public LUPage
{
protected:
    void SetUp() override
    {
        LUPage::SetUp();
        CLiftUnitOptions o;
        o.node = 1001;
        o.key.Set(DBString(kKeyMain).c_str());
        o.restartMs = 200;
        m_Unit = std::make_unique<CLiftUnit>(o);
        m_Unit->Start();
        // The unit holds its own key in its image.
        m_Unit->Memory().SetBytes(CUnitKeyField::s_Offset,
                                  std::vector<unsigned char>(o.key.Data(), o.key.Data() + 16));
    }
    void TearDown() override
    {
        m_Unit->Stop();
        LUPage::TearDown();
    }
    // Shows the change dialog for real, fills it and presses its action button; a dialog
    // that stays open after its run is closed once the run has ended.
    // `status` gets the dialog's last status line.
    ModalAnswers Fill(std::function<void(wxDialog*)> fill, bool close = false, wxString* status = nullptr)
    {
        return ModalAnswers([fill, close, status](wxDialog* d) {
            auto* c = dynamic_cast<CChangDialog*>(d);
            if (c == nullptr)
                return static_cast<int>(wxID_CANCEL);
            c->CallAfter([c, fill, close, status] {
                fill(c);
                Click(c->ActionButton());
                if (!close)
                    return;
                EXPECT_TRUE(PumpUntil([c] { return !c->IsRunning(); }, 20000));
                EXPECT_TRUE(c->Result()) << c->LastStatus();
                if (status != nullptr)
                    *status = c->LastStatus();
                c->Close();
            });
            return static_cast<int>(wxID_NONE);
        });
    }
    std::vector<CUnitMemory::Write> Writes() { return m_Unit->Memory().Writes(); }
    std::unique_ptr<CLiftUnit> m_Unit;
};

std::string Hex(const std::vector<unsigned char>& b)
{
    std::string s;
    char t[4];
    for (unsigned char c : b)
    {
        std::snprintf(t, sizeof t, "%02X", c);
        s += t;
    }
    return s;
}

std::vector<unsigned char> Text32(const std::string& text)
{
    std::vector<unsigned char> b(32, 0);
    std::copy(text.begin(), text.end(), b.begin());
    return b;
}

TEST_F(LUChanges, MqttSettingsAreWrittenAsTheImageLaysThemOut)
{
    Open(true, m_Unit->Port());
    auto answers = Fill([](wxDialog* d) {
        auto* m = static_cast<MQTTBatch::MQTTLU*>(d);
        m->EnableBox()->SetValue(true);
        m->RetainedBox()->SetValue(true);
        m->PublishChoice()->SetSelection(1);
        m->SubscribeChoice()->SetSelection(2);
        m->BrokerField()->ChangeValue("broker.local");
        m->PortField()->ChangeValue("1883");
        m->LoginField()->ChangeValue("lift");
        m->PasswordField()->ChangeValue("pw-secret");
    });
    Command(1001, IDL_MQTT);
    const auto w = Writes();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].offset, 1301);
    // Enabled (bit 7 clear), retained (6), QoS subscribe 2 (bits 4-5), publish 1; bit 3 as the
    // unit had it (0xFF image: set); port 1883 high byte first.
    EXPECT_EQ(Hex(w[0].bytes), "6907" "5B");
    EXPECT_EQ(w[1].offset, 1408);
    std::vector<unsigned char> texts = Text32("broker.local");
    const auto login = Text32("lift");
    texts.insert(texts.end(), login.begin(), login.end());
    EXPECT_EQ(Hex(w[1].bytes), Hex(texts));
    EXPECT_EQ(w[2].offset, 1472);
    texts = Text32("pw-secret");
    const auto topic = Text32("LU1001");
    texts.insert(texts.end(), topic.begin(), topic.end());
    EXPECT_EQ(Hex(w[2].bytes), Hex(texts));
    EXPECT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& s) { return s.restarts == 1; }));
    Close();
    // The password is in no log: the port log has the write without its data.
    const std::string secretHex = Hex(Text32("pw-secret")).substr(0, 18);
    for (const std::string kind : {"lu", "bad"})
    {
        std::error_code ec;
        for (const auto& f : std::filesystem::recursive_directory_iterator(MerovaxApp::PathLogs() + kind, ec))
        {
            std::ifstream in(f.path());
            std::stringstream all;
            all << in.rdbuf();
            EXPECT_EQ(all.str().find(secretHex), std::string::npos) << f.path();
            EXPECT_EQ(all.str().find("pw-secret"), std::string::npos) << f.path();
        }
    }
}

TEST_F(LUChanges, AKeyChangeReachesTheUnitAndTheServersRecord)
{
    Open(true, m_Unit->Port());
    {
        auto answers = Fill([](wxDialog* d) {
            auto* k = static_cast<KeyBatch::KeyLU*>(d);
            k->KeyChoice()->SetSelection(k->KeyChoice()->FindString("cloud"));
        });
        Command(1001, IDL_KEY);
    }
    const auto w = Writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].offset, CUnitKeyField::s_Offset);
    EXPECT_EQ(Hex(w[0].bytes), kKeyCloud);
    EXPECT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& s) { return s.restarts == 1; }));
    // The record and the server's list hold the new key.
    EXPECT_EQ(App().m_Units7->FindUnit(1001)->KeyLU.GetString().ToStr(), kKeyCloud);
    EXPECT_NE(ServerUnits().find(std::string("Key=\"") + kKeyCloud), std::string::npos);

    // After its restart the unit answers under the new key: the same change again finds it
    // done and writes nothing.
    ASSERT_TRUE(PumpUntil([&] {
        const auto log = m_Unit->Log();
        return std::any_of(log.begin(), log.end(),
                           [](const std::string& l) { return l.find("back after restart") != std::string::npos; });
    }));
    {
        auto answers = Fill([](wxDialog* d) {
            auto* k = static_cast<KeyBatch::KeyLU*>(d);
            k->KeyChoice()->SetSelection(k->KeyChoice()->FindString("cloud"));
        });
        Command(1001, IDL_KEY);
    }
    EXPECT_EQ(Writes().size(), 1u);
    EXPECT_EQ(m_Unit->GetStats().restarts, 1);
    Close();
}

// A change run whose sends the system refuses (a broadcast address, a firewall's rule) says
// so in the person's words with what to check; the log keeps the function and the number.
TEST_F(LUChanges, ASendTheSystemRefusesIsToldInThePersonsWords)
{
    Open(true, m_Unit->Port());
    in6_addr broadcast{};
    broadcast.s6_addr[10] = broadcast.s6_addr[11] = 0xFF;
    for (int i = 12; i < 16; ++i)
        broadcast.s6_addr[i] = 255;
    {
        KeyBatch::ChangKey engine(nullptr);
        EXPECT_FALSE(engine.Start(1001, DBString(kKeyMain), broadcast, 5000));
    }
    Close();
    EXPECT_FALSE(LogWith("sendto() to 255.255.255.255|5000 : 13").empty());
    const std::vector<std::string> told = LogWith("255.255.255.255, port 5000: ");
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told[0].find("check the address and the firewall"), std::string::npos) << told[0];
}

TEST_F(LUChanges, AStaticLinkIsInsertedIntoTheFirstFreeRecord)
{
    Open(true, m_Unit->Port());
    // Record 0 in use for partner 2000, the rest free.
    CUnitImage image;
    CUnitLinkRecord r;
    r.m_Node = 10000002;
    CUnitLinks::Store(image, 0, r);
    m_Unit->Memory().SetBytes(CUnitLinks::s_TableFirst,
                              std::vector<unsigned char>(image.Data() + CUnitLinks::s_TableFirst,
                                                         image.Data() + CUnitLinks::s_TableLast + 1));
    wxString status;
    auto answers = Fill([](wxDialog* d) {
        auto* l = static_cast<InnerLU::InnerLinkLU*>(d);
        l->IdentField()->ChangeValue("10000005");
        l->DataPortField()->ChangeValue("5001");
        l->VoicePortField()->ChangeValue("5002");
        l->MainIPField()->ChangeValue("192.0.2.10");
    }, true, &status);
    Command(1001, IDL_INS_LINK);
    EXPECT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& s) { return s.restarts == 1; }));
    // The dialog stays open after its run and says how it ended.
    EXPECT_EQ(status, _W_(IDL_CHANGE_DONE));
    const auto w = Writes();
    ASSERT_FALSE(w.empty());
    // Record 1 (1568..1599) lies in the block 1536..1599.
    EXPECT_EQ(w[0].offset, 1536);
    ASSERT_EQ(w[0].bytes.size(), 64u);
    const unsigned char* rec = w[0].bytes.data() + 32;
    EXPECT_EQ(rec[0], 1);
    CIdentV7 partner;
    partner.SetValue(rec + 1);
    EXPECT_EQ(partner.GetNode(), 10000005);
    EXPECT_EQ(rec[6] << 8 | rec[7], 5001);
    EXPECT_EQ(rec[8] << 8 | rec[9], 5002);
    EXPECT_EQ(Hex(std::vector<unsigned char>(rec + 10, rec + 14)), "C000020A");
    Close();
}

// A link dialog's fields as the insert test fills them: partner 10000005 on 192.0.2.10.
void FillLink(wxDialog* d)
{
    auto* l = static_cast<InnerLU::InnerLinkLU*>(d);
    l->IdentField()->ChangeValue("10000005");
    l->DataPortField()->ChangeValue("5001");
    l->VoicePortField()->ChangeValue("5002");
    l->MainIPField()->ChangeValue("192.0.2.10");
}

// What a batch showed once its thread had run every unit it was going to run.
struct BatchSeen
{
    std::vector<wxString> titles;  // the unit dialogs, in the order they came
    std::vector<CLUForCfg> units;  // the batch's records, in its order
    std::vector<wxColour> rows;    // the rows' backgrounds
};

// Runs a batch that `open` shows modally: the first unit's dialog gets `first` (the operator),
// every later one is left alone; the batch is closed once its thread has ended.
BatchSeen RunBatchOf(const std::function<void()>& open, std::function<void(CChangDialog*)> first)
{
    BatchSeen seen;
    CBatchDialog* batch = nullptr;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (batch == nullptr || batch->IsRunning())
            return;
        poll.Stop();
        Pump();
        seen.units = batch->Units();
        for (long i = 0; i < batch->List()->GetItemCount(); ++i)
            seen.rows.push_back(batch->List()->GetItemBackgroundColour(i));
        batch->Close();
    });
    ModalAnswers answers([&](wxDialog* d) {
        if (auto* b = dynamic_cast<CBatchDialog*>(d))
        {
            batch = b;
            poll.Start(50);
            return static_cast<int>(wxID_NONE);
        }
        auto* c = dynamic_cast<CChangDialog*>(d);
        if (c == nullptr)
            return static_cast<int>(wxID_CANCEL);
        seen.titles.push_back(c->GetTitle());
        if (seen.titles.size() == 1)
            c->CallAfter([c, first] { first(c); });
        return static_cast<int>(wxID_NONE);
    });
    open();
    return seen;
}

BatchSeen RunBatch(CBatchDialog& batch, std::function<void(CChangDialog*)> first)
{
    return RunBatchOf([&batch] { batch.ShowModal(); }, std::move(first));
}

const wxColour kDone(192, 255, 192), kFailed(255, 192, 192), kAlreadySo(208, 224, 255);

TEST_F(LUChanges, AStaticLinkAlreadyAsAskedIsNotWrittenAndSaysSo)
{
    Open(true, m_Unit->Port());
    {
        auto answers = Fill(FillLink, true);
        Command(1001, IDL_INS_LINK);
    }
    ASSERT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& s) { return s.restarts == 1; }));
    const std::size_t written = Writes().size();
    ASSERT_GT(written, 0u);
    ASSERT_TRUE(PumpUntil([&] {
        const auto log = m_Unit->Log();
        return std::any_of(log.begin(), log.end(),
                           [](const std::string& l) { return l.find("back after restart") != std::string::npos; });
    }));

    // The same link again, as a change: the image stays byte for byte as the unit holds it.
    const wxString saving = _W_(IDL_SAVING);
    const wxString noChanges = _W_(IDL_NO_CHANGES);
    CChangRun::Outcome outcome = CChangRun::Outcome::Failed;
    wxString status;
    {
        ModalAnswers answers([&](wxDialog* d) {
            auto* c = dynamic_cast<CChangDialog*>(d);
            if (c == nullptr)
                return static_cast<int>(wxID_CANCEL);
            c->CallAfter([&, c] {
                FillLink(c);
                Click(c->ActionButton());
                EXPECT_TRUE(PumpUntil([c] { return !c->IsRunning(); }, 20000));
                outcome = c->Outcome();
                status = c->LastStatus();
                c->Close();
            });
            return static_cast<int>(wxID_NONE);
        });
        Command(1001, IDL_UPD_LINK);
    }
    EXPECT_EQ(outcome, CChangRun::Outcome::AlreadySo);
    EXPECT_TRUE(status.EndsWith(noChanges)) << status;
    EXPECT_EQ(Writes().size(), written);
    EXPECT_EQ(m_Unit->GetStats().restarts, 1);

    // In a batch the unchanged unit is marked as already so, and the batch goes on by itself
    // with the next node up: units are run in ascending node order, whatever order they were
    // given in.
    std::vector<CLUForCfg> units(2);
    units[0].m_Node = 1002;
    units[0].m_Key = DBString(kKeyMain);
    units[1].m_Node = 1001;
    units[1].m_Key = DBString(kKeyMain);
    BatchSeen seen;
    {
        InnerLU::InnerBatchLinkLU batch(List(), units, App().m_AddrServer, App().m_Domain->UDPLU,
                                        ChangLinksV7::typUpdate);
        seen = RunBatch(batch, [](CChangDialog* c) {
            FillLink(c);
            Click(c->ActionButton());
        });
    }
    ASSERT_EQ(seen.titles.size(), 2u);
    EXPECT_TRUE(seen.titles[0].EndsWith(" 1001")) << seen.titles[0];
    EXPECT_TRUE(seen.titles[1].EndsWith(" 1002")) << seen.titles[1];
    ASSERT_EQ(seen.units.size(), 2u);
    EXPECT_EQ(seen.units[0].m_Node, 1001);
    EXPECT_EQ(seen.units[0].m_Status, 3);
    EXPECT_TRUE(seen.units[0].m_Result.EndsWith(noChanges)) << seen.units[0].m_Result;
    // No unit answers for 1002: its dialog started by itself and ran into the deadline.
    EXPECT_EQ(seen.units[1].m_Node, 1002);
    EXPECT_EQ(seen.units[1].m_Status, 2);
    EXPECT_TRUE(seen.units[1].m_Result.StartsWith(_W_(IDL_LINK_ERROR))) << seen.units[1].m_Result;
    ASSERT_EQ(seen.rows.size(), 2u);
    EXPECT_EQ(seen.rows[0], kAlreadySo);
    EXPECT_EQ(seen.rows[1], kFailed);
    EXPECT_EQ(Writes().size(), written);
    EXPECT_EQ(m_Unit->GetStats().restarts, 1);
    for (const CLUForCfg& u : seen.units)
        EXPECT_FALSE(u.m_Result.Contains(saving)) << u.m_Result;

    // Cancel in the first unit's dialog marks that unit failed and runs no further unit.
    {
        InnerLU::InnerBatchLinkLU batch(List(), units, App().m_AddrServer, App().m_Domain->UDPLU,
                                        ChangLinksV7::typUpdate);
        seen = RunBatch(batch, [](CChangDialog* c) { Click(c->CancelButton()); });
    }
    EXPECT_EQ(seen.titles.size(), 1u);
    ASSERT_EQ(seen.units.size(), 2u);
    EXPECT_EQ(seen.units[0].m_Status, 2);
    EXPECT_EQ(seen.units[1].m_Status, 0);
    ASSERT_EQ(seen.rows.size(), 2u);
    EXPECT_EQ(seen.rows[0], wxColour(255, 192, 192));
    EXPECT_NE(seen.rows[1], wxColour(255, 192, 192));
    EXPECT_NE(seen.rows[1], wxColour(192, 255, 192));
    Close();
}

TEST_F(LUChanges, AUnitThatHoldsTheChosenKeyIsAlreadySoAndNothingIsSentOrLogged)
{
    Open(true, m_Unit->Port());
    CKeySys cloud;
    cloud.Set(DBString(kKeyCloud).c_str());
    m_Unit->Memory().SetBytes(CUnitKeyField::s_Offset, std::vector<unsigned char>(cloud.Data(), cloud.Data() + 16));
    // The list's batch of the selected unit, as its menu entry opens it.
    m_Server->ClearRecords();
    Unit7* unit = App().m_Units7->FindUnit(1001);
    List()->SelectOnly(List()->RowOf(unit));
    const BatchSeen seen = RunBatchOf(
        [this] {
            wxCommandEvent e(wxEVT_MENU, IDL_KEYS);
            List()->GetEventHandler()->ProcessEvent(e);
        },
        [](CChangDialog* c) {
            auto* k = static_cast<KeyBatch::KeyLU*>(c);
            k->KeyChoice()->SetSelection(k->KeyChoice()->FindString("cloud"));
            Click(c->ActionButton());
        });
    ASSERT_EQ(seen.units.size(), 1u);
    EXPECT_EQ(seen.units[0].m_Status, 3);
    EXPECT_TRUE(seen.units[0].m_Result.EndsWith(_W_(IDL_NO_CHANGES))) << seen.units[0].m_Result;
    ASSERT_EQ(seen.rows.size(), 1u);
    EXPECT_EQ(seen.rows[0], kAlreadySo);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(m_Unit->GetStats().restarts, 0);
    // The record needs no new key: nothing goes to the server, nothing is logged as saved.
    EXPECT_TRUE(Summaries(*m_Server).empty());
    EXPECT_TRUE(LogWith(_S_(IDL_KEY_RECORDS_SENT).ToStr()).empty());
    EXPECT_TRUE(App().m_Units7->OnlyExisting());
    Close();
}

TEST_F(LUChanges, RestartWaitsUntilTheUnitAnswersAgain)
{
    // The two requests: class 4, type 3, ask byte 0x82 (restart) and 0x80 (poll), 14 bytes.
    for (const auto& [pack, ask] : {std::pair{CRestartRules::RestartRequest(), 0x82}, std::pair{CRestartRules::Poll(), 0x80}})
    {
        ASSERT_EQ(pack.Len(), 14);
        EXPECT_EQ(pack.Data()[0], 4);
        EXPECT_EQ(pack.Data()[12], 3);
        EXPECT_EQ(pack.Data()[13], ask);
    }
    std::string spinner;
    for (int t = 0; t < 5; ++t)
        spinner += CRestartRules::Spinner(t).utf8_string();
    EXPECT_EQ(spinner, "-\\|/-");

    Open(true, m_Unit->Port());
    bool sent = false, cancelled = false;
    wxTimer guard;
    ModalAnswers answers([&](wxDialog* d) {
        auto* r = dynamic_cast<CRestartLU7*>(d);
        if (r == nullptr)
            return static_cast<int>(wxID_CANCEL);
        r->CallAfter([&, r] {
            // Nothing goes out before the button is pressed.
            EXPECT_EQ(r->Ticks(), -1);
            EXPECT_FALSE(r->CancelButton()->IsEnabled());
            Click(r->SendButton());
            sent = r->IsWaiting() && !r->SendButton()->IsEnabled();
            // A unit that never came back would keep the window: the test gives up after long.
            guard.Bind(wxEVT_TIMER, [&, r](wxTimerEvent&) {
                cancelled = true;
                Click(r->CancelButton());
            });
            guard.StartOnce(30000);
        });
        return static_cast<int>(wxID_NONE);
    });
    Command(1001, IDL_RESTART);
    guard.Stop();
    EXPECT_TRUE(sent);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(m_Unit->GetStats().restarts, 1);
    Close();
}

// ---- firmware batch loads ------------------------------------------------------------------------

class LUFirmware : public LUPage
{
protected:
    void SetUp() override
    {
        LUPage::SetUp();
        m_Bin = std::filesystem::path(std::getenv("HOME")) / "stubs";
        std::filesystem::create_directories(m_Bin);
        m_Record = (m_Bin / "runs.txt").string();
        // The programmer's stand-in: records its arguments and the key it was given, and
        // ends as the unit's node asks.
        const std::string stub = "#!/bin/sh\necho \"$@ KEY=$TAVR_UNIT_KEY\" >> '" + m_Record +
                                 "'\ncase \"$*\" in *-i1001*) exit 1;; *-i1002*) exit 2;; *) exit 200;; esac\n";
        const std::string path = (m_Bin / "Idrellan").string();
        std::ofstream(path) << stub;
        ::chmod(path.c_str(), 0755);
        m_OldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (m_Bin.string() + ":" + m_OldPath).c_str(), 1);
        m_Choose = CLoadSoftBase::s_ChooseFile;
    }
    void TearDown() override
    {
        CLoadSoftBase::s_ChooseFile = m_Choose;
        ::setenv("PATH", m_OldPath.c_str(), 1);
        LUPage::TearDown();
    }
    void Offer(const FirmwareSpec& spec)
    {
        const std::string file = WriteFirmware((m_Bin / "unit.b08").string(), spec);
        CLoadSoftBase::s_ChooseFile = [file](wxWindow*, const wxString&, const wxString&, const wxString& wildcard,
                                             wxString& path) {
            EXPECT_EQ(wildcard, "Firmware images (*.b08)|*.b08");
            path = wxString::FromUTF8(file);
            return true;
        };
    }
    std::vector<std::string> Runs()
    {
        std::vector<std::string> out;
        std::ifstream in(m_Record);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    std::filesystem::path m_Bin;
    std::string m_Record;
    std::string m_OldPath;
    decltype(CLoadSoftBase::s_ChooseFile) m_Choose;
};

TEST_F(LUFirmware, ExitCodesColourTheRows)
{
    Open();
    Offer(FirmwareSpec());
    std::vector<wxColour> colours;
    ModalAnswers answers([&colours](wxDialog* d) {
        auto* load = dynamic_cast<DialLoadSoft*>(d);
        if (load == nullptr)
            return static_cast<int>(wxID_CANCEL);
        load->CallAfter([load, &colours] {
            EXPECT_TRUE(PumpUntil([load] { return !load->IsLoading(); }));
            Pump();
            for (long i = 0; i < load->m_List->GetItemCount(); ++i)
                colours.push_back(load->m_List->GetItemBackgroundColour(i));
            Screenshot(load, "merovax-lu-firmware-enu.png");
            load->Close();
        });
        return static_cast<int>(wxID_NONE);
    });
    Command(1001, IDL_BATCH_FIRMWARE);
    // 1004 has no link; the application entry is another model.
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], wxColour(192, 255, 192));
    EXPECT_EQ(colours[1], wxColour(255, 192, 192));
    EXPECT_EQ(colours[2], wxColour(192, 192, 192));
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 3u);
    const std::string file = (m_Bin / "unit.b08").string();
    EXPECT_EQ(runs[0], "enu -l::1 -h48000 -i1001 -d0 -m" + file + " KEY=" + kKeyMain);
    Close();
    // One log line per run with its wait status; no key in it.
    const auto lines = LogWith("ExitCode=");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Idrellan enu -l::1 -h48000 -i1001 -d0 -m\"" + file + "\" ExitCode=256"), std::string::npos);
    EXPECT_NE(lines[2].find("ExitCode=51200"), std::string::npos);
    for (const std::string& l : lines)
        EXPECT_EQ(l.find(kKeyMain), std::string::npos);
}

TEST_F(LUFirmware, BadImagesStopBeforeAnyProgrammerRuns)
{
    Open();
    Unit7* unit = App().m_Units7->FindUnit(1001);
    const struct
    {
        FirmwareSpec spec;
        int answer;
        const char* text;
    } cases[] = {
        {[] { FirmwareSpec s; s.goodCrc = false; return s; }(), wxOK, "Invalid IFD checksum of firmware descriptor"},
        {[] { FirmwareSpec s; s.descriptor = false; return s; }(), wxNO,
         "The firmware does not contain a descriptor, loading this firmware may damage the device, load anyway?"},
        {[] { FirmwareSpec s; s.hard = 5; return s; }(), wxOK,
         "The firmware is intended for a different bootloader hardware part."},
        {[] { FirmwareSpec s; s.size = 250; return s; }(), wxOK, "Unable to open or invalid file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Offer(c.spec);
        m_Boxes->Clear();
        m_Boxes->Answer(c.answer);
        DialLoadSoft dialog(unit, -1, unit->VersSoft, false, List());
        EXPECT_TRUE(dialog.m_Stop);
        EXPECT_EQ(dialog.m_List, nullptr);
        ASSERT_EQ(m_Boxes->Calls().size(), 1u);
        EXPECT_EQ(m_Boxes->Calls()[0].text.utf8_string(), c.text);
    }
    // A missing descriptor accepted counts as 0.0.0: none of these units suits it.
    FirmwareSpec none;
    none.descriptor = false;
    Offer(none);
    m_Boxes->Clear();
    m_Boxes->Answer(wxYES);
    {
        DialLoadSoft dialog(unit, -1, unit->VersSoft, false, List());
        EXPECT_FALSE(dialog.m_Stop);
        EXPECT_TRUE(dialog.m_Units.empty());
    }
    // Such a batch ends at once, and its dialog may go while the worker still posts the end
    // to it: the dialog waits for its worker (the thread checker saw the post meet the
    // destructor before it did).
    for (int i = 0; i < 100; ++i)
    {
        m_Boxes->Answer(wxYES);
        DialLoadSoft dialog(unit, -1, unit->VersSoft, false, List());
        ASSERT_NE(dialog.m_List, nullptr);
    }
    Pump();
    EXPECT_TRUE(Runs().empty());
    Close();
}

TEST_F(LUPage, TheUnitDialogsChecksInOrder)
{
    Open();
    const TAVRDomain::CDomainCFG& domain = *App().m_Domain;
    Unit7* own = App().m_Units7->FindUnit(1002);
    const struct
    {
        int node;
        const char* key;
        bool cloud;
        bool other;
        int port;
        int refusal;
    } cases[] = {
        {0, "main", false, false, 0, IDL_NO_IDENT},
        {1001, "main", false, false, 0, IDL_IDENT_USED},
        {1002, "", false, false, 0, IDL_NO_KEY},
        {1002, "main", true, false, 0, IDL_KEY_NOT_CLOUD},
        {1002, "cloud", true, false, 0, 0},
        {1002, "main", false, true, 4999, IDL_OTHER_PORT_RANGE},
        {1002, "main", false, true, 65535, IDL_OTHER_PORT_RANGE},
        {1002, "main", false, true, 5000, 0},
        {1002, "main", false, true, 65534, 0},
        {1002, "main", false, false, 17, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.node) + " " + c.key + " " + std::to_string(c.port));
        // The unit being edited is the list's own record: its node is no duplicate.
        Unit7& unit = *own;
        unit.Flags = 0x10 | Unit7::flCloud | Unit7::flOtherServer;
        CDialLUData d = CDialLUData::From(unit, domain);
        d.m_Node = c.node;
        d.m_KeyName = c.key;
        d.m_ViaCloud = c.cloud;
        d.m_OtherServer = c.other;
        d.m_Port = c.port;
        d.m_OPC = true;
        EXPECT_EQ(d.Contr(unit, *App().m_Units7, domain), c.refusal);
        if (c.refusal != 0)
            continue;
        // Only the three link bits change; the port is stored also without another server.
        EXPECT_EQ(unit.Flags, 0x10 | Unit7::flOPC | (c.cloud ? Unit7::flCloud : 0) | (c.other ? Unit7::flOtherServer : 0));
        EXPECT_EQ(unit.UDPPort, c.port);
        EXPECT_EQ(unit.KeyLU.GetString().ToStr(), std::string(c.key) == "cloud" ? kKeyCloud : kKeyMain);
    }
    // A new unit may not take a node of the list.
    Unit7 fresh;
    CDialLUData d = CDialLUData::From(fresh, domain);
    d.m_Node = 1002;
    d.m_KeyName = "main";
    EXPECT_EQ(d.Contr(fresh, *App().m_Units7, domain), IDL_IDENT_USED);
    Close();
}

// ---- pictures ----------------------------------------------------------------------------------

TEST_F(LUPage, ScreenshotsInBothLanguages)
{
    for (bool english : {true, false})
    {
        const std::string lang = english ? "enu" : "rus";
        SCOPED_TRACE(lang);
        Open(english);
        Dialog()->SetClientSize(wxSize(1100, 500));
        Pump();
        EXPECT_TRUE(Screenshot(Dialog(), "merovax-lu-page-" + lang + ".png"));
        std::string name;
        ModalAnswers shots([&name](wxDialog* d) {
            d->CallAfter([d, &name] {
                Pump();
                EXPECT_TRUE(Screenshot(d, name));
                d->EndModal(wxID_CANCEL);
            });
            return static_cast<int>(wxID_NONE);
        });
        const std::string image = WriteFirmware(std::string(std::getenv("HOME")) + "/unit.b08", FirmwareSpec());
        const auto choose = CLoadSoftBase::s_ChooseFile;
        CLoadSoftBase::s_ChooseFile = [image](wxWindow*, const wxString&, const wxString&, const wxString&,
                                              wxString& path) {
            path = wxString::FromUTF8(image);
            return true;
        };
        const std::pair<int, const char*> windows[] = {
            {IDL_EDIT, "unit"}, {IDL_TERMS, "terms"}, {IDL_RESTART, "restart"},         {IDL_MQTT, "mqtt"},
            {IDL_KEY, "key"},   {IDL_INS_LINK, "link"}, {IDL_BATCH_FIRMWARE, "firmware"},
        };
        for (const auto& [id, what] : windows)
        {
            name = std::string("merovax-lu-") + what + "-" + lang + ".png";
            Command(1001, id);
        }
        CLoadSoftBase::s_ChooseFile = choose;
        Close();
    }
}

}  // namespace

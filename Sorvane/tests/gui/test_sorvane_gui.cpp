// The memory image tool run in-process under Xvfb against the stand-in bus behind a relay,
// as the console (lift code and relay port) and the node tool (subnet, unit, slot, relay
// address) start it: identification, save to a file and load of that file, byte for byte.
#include "SorvaneApp.h"
#include "SorvaneFrame.h"
#include "SorvaneRes.h"

#include "DeviceSilence.h"

#include "BusRelay.h"
#include "LiftUnit.h"
#include "LiftUnitExt.h"
#include "UnitBusModel.h"
#include "StagedV7Relay.h"
#include "support/TestHome.h"
#include "support/V7Packets.h"
#include "testsupport/ToolGuiTest.h"
#include "bus/IapCodec.h"
#include "bus/Mes.h"
#include "bus/PackMes.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/weakref.h>
#include <wx/init.h>

wxIMPLEMENT_APP_NO_MAIN(SorvaneApp);

namespace {

[[maybe_unused]] ::testing::Environment* const g_Env =
    ::testing::AddGlobalTestEnvironment(new tooltest::ToolkitEnv);

using tooltest::Pump;
using tooltest::PumpFor;
using tooltest::PumpUntil;

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

// The worker's wait for one answer, shortened for a test.
struct WaitMs
{
    int old = SorvaneFrame::s_WaitMs;
    explicit WaitMs(int ms) { SorvaneFrame::s_WaitMs = ms; }
    ~WaitMs() { SorvaneFrame::s_WaitMs = old; }
};

class SorvaneGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        m_Relay.Start();
    }
    void TearDown() override
    {
        if (SorvaneFrame* f = wxGetApp().m_Frame)
            f->Destroy();
        Pump();
        if (m_Running)
            wxGetApp().OnExit();
        m_Relay.Stop();
        if (m_Unit)
            m_Unit->Stop();
    }
    bool Start(std::vector<std::string> args)
    {
        args.insert(args.begin(), "Sorvane");
        m_Args.Set(wxGetApp(), args);
        m_Running = wxGetApp().OnInit();
        return m_Running;
    }
    SorvaneFrame* Frame() { return wxGetApp().m_Frame; }
    static constexpr const char* kUnitKey = "00112233445566778899AABBCCDDEEFF";
    // The stand-in unit 4711 with the bus of `model`, and the tool started to it over V7 as
    // the server configurator starts it, idle.
    // Over V7 to the stand-in given at `at`: at ::1, where a starter's V7 relay is given, the
    // stand-in stands for the relay as well; at 127.0.0.1 it is a unit reached directly.
    bool StartOverV7(const std::shared_ptr<CUnitBusModel>& model, const std::string& at = "::1")
    {
        CLiftUnitOptions uo;
        uo.node = 4711;
        uo.key.Set(DBString(kUnitKey).c_str());
        m_Unit = std::make_unique<CLiftUnit>(uo);
        m_Unit->SetExt(std::make_shared<CUnitBusExt>(model));
        m_Unit->Start();
        ::setenv("TAVR_UNIT_KEY", kUnitKey, 1);
        return Start({"-e" + at, "-h" + std::to_string(m_Unit->Port()), "-g4711"}) && Idle();
    }
    bool Idle()
    {
        return PumpUntil([this] { return Frame() && Frame()->m_BtnGet->IsEnabled() && !Frame()->IsRunning(); });
    }
    std::string Log() { return tavrtest::ReadFile(m_Home.Path() + "/TAVR/logs/Sorvane/bad/C0000001.log"); }
    // A lift unit in an intercom call when a save to `file` starts; its requests are
    // counted from the start of the call.
    void SaveDuringACall(const std::string& file, int ms)
    {
        m_Relay.m_Number = 12;
        ASSERT_TRUE(Start({"-i12", "-p" + std::to_string(m_Relay.Port())}));
        ASSERT_TRUE(Idle()) << Log();
        m_Relay.Intercom(true);
        tooltest::PumpFor(200);
        m_CallFrom = m_Relay.Types().size();
        Frame()->StartSave(file);
        tooltest::PumpFor(ms);
        ASSERT_TRUE(Frame()->IsRunning());
    }
    int SentSinceCall()
    {
        const std::vector<int> types = m_Relay.Types();
        return static_cast<int>(std::count(types.begin() + static_cast<long>(std::min(m_CallFrom, types.size())),
                                           types.end(), static_cast<int>(CMes::mesDevAsk)));
    }

    // Started on a starter's V7 relay, the tool's link gives the unit up. A relay that reads
    // what the tool sends has a silent unit behind it, and the unit is named as behind the
    // relay; a relay that leaves the tool's datagrams unread (stopped, or hung) is the silent
    // one, and the box names the relay and what to check (the tool named the unit at the
    // relay's address, as if the unit behind it had gone). Started straight at a unit on
    // this machine, no starter, the unit is named even when its socket is never read.
    void GivenUpV7Link(const tooltest::StagedV7Relay& relay)
    {
        // The worker's own wait does not end first: the link's loss is told.
        const WaitMs wait(600000);
        const int port = relay.Port();
        ::setenv("TAVR_UNIT_KEY", kUnitKey, 1);
        ASSERT_TRUE(Start({relay.Given(), "-h" + std::to_string(port), "-g4711"})) << Log();
        ASSERT_NE(Frame(), nullptr);
        // The tool's first datagram has reached the peer.
        ASSERT_TRUE(PumpUntil([&] { return relay.Heard(); }));
        // What the link does when its send window gives the unit up.
        wxQueueEvent(Frame(), new wxCommandEvent(NO_LINK, wxID_ANY));
        ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; })) << Log();
        const std::string told = tooltest::SilenceTold(relay);
        ASSERT_EQ(m_Boxes.Count(), 1u) << Log();
        EXPECT_EQ(m_Boxes.LastText().utf8_string(), told);
        EXPECT_TRUE(PumpUntil([&] { return Log().find(told) != std::string::npos; })) << Log();
    }

    tavrtest::ScopedHome m_Home;
    CBusRelay m_Relay;
    std::unique_ptr<CLiftUnit> m_Unit;
    TavrMessageBoxScript m_Boxes;
    tooltest::CommandLine m_Args;
    bool m_Running = false;
    size_t m_CallFrom = 0;
};

}  // namespace

TEST_F(SorvaneGui, LiftUnitSavedAndLoadedByteExact)
{
    m_Relay.m_Number = 12;
    m_Relay.m_Lu.mem[0] = 0x23;
    m_Relay.m_Lu.mem[1] = 0x01;
    ASSERT_TRUE(Start({"-i12", "-p" + std::to_string(m_Relay.Port())}));
    ASSERT_TRUE(Idle()) << Log();
    EXPECT_EQ(Frame()->m_VersText, "1.3.5");
    EXPECT_EQ(Frame()->m_ActivMark >> 8, 0x55);
    EXPECT_NE(Frame()->GetTitle().Find("CodLift:12"), wxNOT_FOUND);

    const std::string file = m_Home.Path() + "/unit.N0700135";
    Frame()->StartSave(file);
    ASSERT_TRUE(Idle());
    const std::vector<unsigned char> saved = ReadBytes(file);
    ASSERT_EQ(saved.size(), 64u);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), m_Relay.m_Lu.mem));

    unsigned char before[64];
    std::memcpy(before, m_Relay.m_Lu.mem, 64);
    std::memset(m_Relay.m_Lu.mem, 0, 64);
    m_Relay.m_Lu.mem[0] = 0x23;
    m_Relay.m_Lu.mem[1] = 0x01;
    Frame()->StartLoad(file);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(std::memcmp(before, m_Relay.m_Lu.mem, 64), 0);
    ASSERT_EQ(m_Relay.m_Lu.byteWrites.size(), 64u);
    EXPECT_EQ(m_Relay.m_Lu.byteWrites.back(), 17) << "the activity mark goes last";
    EXPECT_EQ(m_Relay.m_Lu.byteWrites[17], 18);
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
}

TEST_F(SorvaneGui, LineControllerSavedAndLoadedByteExact)
{
    m_Relay.m_Number = 3;
    CBusNode::Slot* s = m_Relay.m_Node.FindSlot(0, 7);
    for (int i = 0; i < 2048; ++i)
        s->m_Memory[i] = static_cast<unsigned char>(i * 7);
    ASSERT_TRUE(Start({"-n3", "-u0", "-s7", "-q::1", "-p" + std::to_string(m_Relay.Port())}));
    ASSERT_TRUE(Idle()) << Log();
    const std::string file = m_Home.Path() + "/ctl.N39";
    Frame()->StartSave(file);
    ASSERT_TRUE(Idle());
    const std::vector<unsigned char> saved = ReadBytes(file);
    ASSERT_EQ(saved.size(), 2048u);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(saved[static_cast<size_t>(i)], static_cast<unsigned char>(i * 7)) << i;

    s->m_Memory.clear();
    Frame()->StartLoad(file);
    ASSERT_TRUE(Idle());
    for (int i = 0; i < 2048; ++i) {
        const bool skipped = i >= 1536 && i < 1632;
        ASSERT_EQ(s->m_Memory.count(i) != 0, !skipped) << i;
        if (!skipped) {
            ASSERT_EQ(s->m_Memory[i], static_cast<unsigned char>(i * 7)) << i;
        }
    }
    // The restart is the load's last message; the relay may take it after the window is idle.
    EXPECT_TRUE(PumpUntil([this] { return m_Relay.Restarts() == 1; })) << m_Relay.Restarts();
}

TEST_F(SorvaneGui, FileOfTheWrongLengthIsRefused)
{
    m_Relay.m_Number = 12;
    ASSERT_TRUE(Start({"-i12", "-p" + std::to_string(m_Relay.Port())}));
    ASSERT_TRUE(Idle());
    const std::string file = m_Home.Path() + "/big.bin";
    tavrtest::WriteFile(file, std::string(2048, 'x'));
    Frame()->StartLoad(file);
    ASSERT_TRUE(Idle());
    PumpUntil([this] { return m_Boxes.Count() > 0; }, 2000);
    EXPECT_TRUE(m_Relay.m_Lu.byteWrites.empty());
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_NE(m_Boxes.LastText().Find("2048"), wxNOT_FOUND);
}

TEST_F(SorvaneGui, MissingPortEndsWithoutAWindow)
{
    EXPECT_FALSE(Start({"-s1"}));
    EXPECT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), "Missing -p<Hubrik port>");
    EXPECT_NE(Log().find("Stop"), std::string::npos);
    EXPECT_EQ(Frame(), nullptr);
}

// A unit reached over V7 that falls silent in the middle of a save: the link gives it up and
// the "no link" box opens. The worker used to go on waiting and asking the unit behind the
// box (another 90 s of repeats); it ends before the box shows. The log's header names the
// unit by its node (it read "-1:0:-1:0").
TEST_F(SorvaneGui, TheWorkerEndsBeforeTheNoLinkBoxOfAUnitOverV7)
{
    auto model = std::make_shared<CUnitBusModel>();
    model->SetWords(CUnitBusModel::ConfiguredWords().words, CUnitBusModel::ConfiguredWords().defaults);
    ASSERT_TRUE(StartOverV7(model, "127.0.0.1")) << Log();

    m_Boxes.Answer(wxYES);  // the unit's memory is not marked active: save it anyway
    model->SetSilent(true);
    Frame()->StartSave(m_Home.Path() + "/4711.N1400253");
    ASSERT_TRUE(PumpUntil([&] { return Frame()->IsRunning(); }));
    PumpFor(300);
    bool workingWhileOpen = true;
    int asksWhileOpen = -1;
    m_Boxes.WhileNextOpen([&] {
        workingWhileOpen = Frame()->IsRunning();
        const int asks = model->WordAsks();
        PumpFor(SorvaneFrame::s_WaitMs < 1000 ? 2 * SorvaneFrame::s_WaitMs : 1000);
        asksWhileOpen = model->WordAsks() - asks;
    });
    wxQueueEvent(Frame(), new wxCommandEvent(NO_LINK, wxID_ANY));
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    Pump();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    // The unit reached directly is named, with what to check.
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), _W_(IDS_SV_NO_LINK).utf8_string() + ": ЛБ 4711 (127.0.0.1, порт " +
                                                    std::to_string(m_Unit->Port()) +
                                                    ") не ответил: проверьте адрес, порт и ключ");
    EXPECT_FALSE(workingWhileOpen);
    EXPECT_EQ(asksWhileOpen, 0);
    const std::string log = Log();
    EXPECT_NE(log.find("4711 - выгрузка NVRAM в файл " + m_Home.Path() + "/4711.N1400253 НАЧАЛО"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("-1:0:-1:0"), std::string::npos) << log;
    EXPECT_NE(log.find("Нет связи с устройством"), std::string::npos) << log;
}

// The tool's link to the unit against copies of what the unit sent and of every
// acknowledgement, from another port, another IPv4 port and another address, and against
// the unit's packets to other programs from the unit's own address: each is dropped, the
// link stays with the unit and no box opens (a packet for another recipient opened one, with
// the datagram's bytes). A packet of the unit from a new port does not move the link by
// itself; the unit's acknowledgement from there of the challenge sent there does.
TEST_F(SorvaneGui, CopiesNeverMoveTheLinkNorOpenABoxTheUnitsAcknowledgementMovesIt)
{
    ASSERT_TRUE(StartOverV7(std::make_shared<CUnitBusModel>())) << Log();
    CLiftUnit& unit = *m_Unit;
    CReceivV7& recv = *wxGetApp().m_RecvNet;
    CSendV7& link = *wxGetApp().m_SendNet;
    CKeySys k;
    k.Set(DBString(kUnitKey).c_str());
    auto packet = [&](unsigned char mark) { return tavrtest::UnitStatePacket(link.m_Ident, recv.m_Ident, k, mark); };
    const auto taken = packet(1);
    const std::uint64_t dropped = recv.Drops().Total();
    ASSERT_TRUE(unit.SendRaw(taken));
    PumpFor(200);
    EXPECT_EQ(recv.Drops().Total(), dropped) << "the unit's own packet is taken";
    const tavrtest::WaitUntil wait = [](const std::function<bool()>& done) { return PumpUntil(done); };
    tavrtest::ExpectCopiesDropped(recv, link, taken, k, wait,
                                  [&](const std::vector<unsigned char>& d) { unit.SendRaw(d); });
    EXPECT_EQ(tavrtest::LinkPort(link), unit.Port());
    tavrtest::ExpectTheUnitFollowedOnceItAcknowledges(recv, link, packet(2), k, wait);
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
}

// Started through the lift-unit configurator's relay (its unit on loopback), the tool may
// find every place of the relay taken: the relay refuses it with the long busy notice that
// names the tool and its unit. The box says so and names the relay; the notice used to be
// passed over, and the tool then blamed the unit as silent. The unit's own notice still says
// that the unit's links are busy, and a notice that names another tool changes nothing.
TEST_F(SorvaneGui, BusyNoticesTellTheRelayOrTheUnitAndEndTheTool)
{
    struct Case
    {
        const char* name;
        bool longForm;
        bool thisTool;
        std::string told;  // empty: nothing is told and the tool goes on
    };
    const Case cases[] = {
        {"the relay has no place", true, true,
         "У ретранслятора (::1, порт %d) заняты все места для программ, подключение невозможно: закройте одну "
         "из запущенных через него программ и повторите"},
        {"the unit's links are busy", false, true, "В ЛБ заняты все связи, подключение невозможно"},
        {"another tool is refused", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartOverV7(std::make_shared<CUnitBusModel>())) << Log();
        const size_t boxes = m_Boxes.Count();
        unsigned char body[9] = {1};
        CIdentV7 tool = wxGetApp().m_RecvNet->m_Ident;
        if (!c.thisTool)
            tool.Set(tool.GetNode() + 1, 0);
        tool.GetValue(body + 1);
        CIdentV7(4711, 0).GetValue(body + 5);
        CPackV7 notice;
        notice.SetLink(CPackV7::typLink5, body, c.longForm ? 9 : 1);
        ASSERT_TRUE(m_Unit->SendPacket(notice));
        if (c.told.empty()) {
            PumpFor(500);
            EXPECT_NE(Frame(), nullptr);
            EXPECT_EQ(m_Boxes.Count(), boxes) << m_Boxes.LastText().utf8_string();
        } else {
            ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; })) << Log();
            ASSERT_EQ(m_Boxes.Count(), boxes + 1);
            char told[512];
            std::snprintf(told, sizeof told, c.told.c_str(), m_Unit->Port());
            EXPECT_EQ(m_Boxes.LastText().utf8_string(), told);
            // The log's writer has its own thread.
            EXPECT_TRUE(PumpUntil([&] { return Log().find(told) != std::string::npos; }, 5000)) << Log();
        }
        if (SorvaneFrame* f = Frame())
            f->Destroy();
        ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
        wxGetApp().OnExit();
        m_Running = false;
        m_Unit->Stop();
        m_Unit.reset();
    }
}

// The tool's end often comes while a box or dialog stands over the window (the link ends
// or is lost while the person reads one): the window goes only once that box's loop has
// returned; gone inside it, the box came back to a parent that no longer existed and the
// program died. The person's own close ends the box as its Cancel would, then the window goes.
// The relay's end is told once the box has returned, the lost link at once.
TEST_F(SorvaneGui, TheWindowGoesOnlyAfterTheBoxOverItReturns)
{
    struct Case
    {
        const char* name;
        std::function<void()> end;
        bool endsTheBox;  // the box is ended for the person
        int toldWhileOpen, toldAfter;  // the boxes of the end, while the box is open and after
    };
    const Case cases[] = {
        {"the relay ends the link", [] { wxGetApp().RelayClosed(); }, false, 0, 1},
        {"the link is lost", [] { wxQueueEvent(wxGetApp().m_Frame, new wxCommandEvent(NO_LINK, wxID_ANY)); }, false,
         1, 1},
        {"the person closes the window", [] { wxGetApp().m_Frame->Close(); }, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Boxes.Clear();
        m_Relay.m_Number = 12;
        ASSERT_TRUE(Start({"-i12", "-p" + std::to_string(m_Relay.Port())}));
        ASSERT_TRUE(Idle()) << Log();
        wxWeakRef<SorvaneFrame> frame(Frame());
        auto* box = new wxDialog(Frame(), wxID_ANY, "Sorvane");
        bool stayedUnder = false;
        int answer = 0;
        size_t toldWhileOpen = 0;
        wxTheApp->CallAfter([&] {
            c.end();
            PumpFor(500);
            stayedUnder = frame && box->IsModal();
            toldWhileOpen = m_Boxes.Count();
            if (box->IsModal())
                box->EndModal(wxID_OK);
        });
        answer = box->ShowModal();
        if (c.endsTheBox) {
            EXPECT_EQ(answer, wxID_CANCEL);
        } else {
            EXPECT_TRUE(stayedUnder);
            EXPECT_EQ(answer, wxID_OK);
        }
        box->Destroy();
        EXPECT_TRUE(PumpUntil([&] { return !frame && Frame() == nullptr; }));
        EXPECT_EQ(toldWhileOpen, static_cast<size_t>(c.toldWhileOpen));
        EXPECT_EQ(m_Boxes.Count(), static_cast<size_t>(c.toldAfter));
        if (c.toldAfter == 1 && c.toldWhileOpen == 0) {
            EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Нет связи с устройством: ретранслятор (::1, порт " +
                                                             std::to_string(m_Relay.Port()) +
                                                             ") закрыл связь с ЛБ лифта с кодом 12");
        }
        wxGetApp().OnExit();
        m_Running = false;
    }
}

TEST_F(SorvaneGui, KeyNeverReachesTheLog)
{
    ::setenv("TAVR_UNIT_KEY", "my pass phrase", 1);
    ASSERT_TRUE(Start({"-g77", "-e::1", "-h5000", "-kSecretKey"}));
    EXPECT_EQ(Log().find("SecretKey"), std::string::npos);
    EXPECT_EQ(Log().find("pass phrase"), std::string::npos);
    EXPECT_EQ(std::getenv("TAVR_UNIT_KEY"), nullptr);
}

// ---------------------------------------------------------------- load questions and stops

namespace {

std::vector<unsigned char> UnitImage(unsigned short version, unsigned char mark)
{
    std::vector<unsigned char> image(64);
    for (int i = 0; i < 64; ++i)
        image[static_cast<size_t>(i)] = static_cast<unsigned char>(200 - i);
    image[0] = static_cast<unsigned char>(version & 255);
    image[1] = static_cast<unsigned char>(version >> 8);
    image[17] = mark;
    return image;
}

void Write(const std::string& path, const std::vector<unsigned char>& bytes)
{
    tavrtest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

void Click(wxButton* button)
{
    wxCommandEvent e(wxEVT_BUTTON, button->GetId());
    e.SetEventObject(button);
    button->ProcessWindowEvent(e);
}

}  // namespace

// The version and activity questions of a unit load are asked by the worker and answered
// on the window thread: Yes loads the file, No leaves the unit as it was and logs nothing.
TEST_F(SorvaneGui, UnitLoadQuestionsWaitForTheWindowThreadsAnswer)
{
    struct Case
    {
        const char* what;
        unsigned short version;
        unsigned char mark;
        unsigned short question;
        int answer;
        bool loaded;
    };
    const Case cases[] = {
        {"other version, Yes", 0x0124, 0x55, IDS_SV_ASK_VERS, wxYES, true},
        {"other version, No", 0x0124, 0x55, IDS_SV_ASK_VERS, wxNO, false},
        {"inactive image, Yes", 0x0123, 0x00, IDS_SV_ASK_INACTIVE, wxYES, true},
        {"inactive image, No", 0x0123, 0x00, IDS_SV_ASK_INACTIVE, wxNO, false},
    };
    m_Relay.m_Number = 12;
    m_Relay.m_Lu.mem[0] = 0x23;
    m_Relay.m_Lu.mem[1] = 0x01;
    ASSERT_TRUE(Start({"-i12", "-p" + std::to_string(m_Relay.Port())}));
    ASSERT_TRUE(Idle()) << Log();
    unsigned char before[64];
    std::memcpy(before, m_Relay.m_Lu.mem, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(m_Relay.m_Lu.mem, before, 64);
        m_Relay.m_Lu.byteWrites.clear();
        m_Boxes.Clear();
        const std::vector<unsigned char> image = UnitImage(c.version, c.mark);
        const std::string file = m_Home.Path() + "/unit.N0700136";
        Write(file, image);
        const size_t logBefore = Log().size();
        m_Boxes.Answer(c.answer);
        Frame()->StartLoad(file);
        ASSERT_TRUE(Idle());
        ASSERT_EQ(m_Boxes.Count(), 1u);
        const TavrMessageBoxCall asked = m_Boxes.Calls()[0];
        EXPECT_EQ(asked.text, _W_(c.question));
        EXPECT_EQ(asked.caption, "Sorvane");
        EXPECT_EQ(asked.style & (wxYES_NO | wxCANCEL), wxYES_NO);
        if (c.loaded) {
            EXPECT_EQ(m_Relay.m_Lu.byteWrites.size(), 64u);
            EXPECT_EQ(std::memcmp(m_Relay.m_Lu.mem, image.data(), 64), 0);
            const std::string end = _S_(IDS_SV_END).ToStr();
            EXPECT_TRUE(PumpUntil([&] { return Log().find(end, logBefore) != std::string::npos; }, 3000)) << Log();
        } else {
            EXPECT_TRUE(m_Relay.m_Lu.byteWrites.empty());
            EXPECT_EQ(std::memcmp(m_Relay.m_Lu.mem, before, 64), 0);
            EXPECT_EQ(Log().size(), logBefore) << "No ends the load silently";
        }
    }
}

// A line controller's MAC differs from the file's: Yes keeps the controller's, No writes the
// file's, Cancel writes nothing.
TEST_F(SorvaneGui, ControllerMacQuestionWaitsForTheWindowThreadsAnswer)
{
    struct Case
    {
        const char* what;
        int answer;
        bool written;
        bool keepDevice;
    };
    const Case cases[] = {
        {"Yes keeps the controller's MAC", wxYES, true, true},
        {"No writes the file's MAC", wxNO, true, false},
        {"Cancel writes nothing", wxCANCEL, false, false},
    };
    const unsigned char mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    m_Relay.m_Number = 3;
    CBusNode::Slot* s = m_Relay.m_Node.FindSlot(0, 7);
    for (int i = 0; i < 6; ++i)
        s->m_Memory[150 + i] = mac[i];
    ASSERT_TRUE(Start({"-n3", "-u0", "-s7", "-q::1", "-p" + std::to_string(m_Relay.Port())}));
    ASSERT_TRUE(Idle()) << Log();
    ASSERT_EQ(std::memcmp(Frame()->m_Mac, mac, 6), 0);
    std::vector<unsigned char> image(2048);
    for (int i = 0; i < 2048; ++i)
        image[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7);
    const std::string file = m_Home.Path() + "/ctl.N39";
    Write(file, image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->m_Memory.clear();
        for (int i = 0; i < 6; ++i)
            s->m_Memory[150 + i] = mac[i];
        const int restarts = m_Relay.Restarts();
        m_Boxes.Clear();
        m_Boxes.Answer(c.answer);
        Frame()->StartLoad(file);
        ASSERT_TRUE(Idle());
        ASSERT_EQ(m_Boxes.Count(), 1u);
        const TavrMessageBoxCall asked = m_Boxes.Calls()[0];
        EXPECT_NE(asked.text.Find("001A2B3C4D5E"), wxNOT_FOUND) << asked.text.utf8_string();
        EXPECT_NE(asked.text.Find("1A21282F363D"), wxNOT_FOUND) << asked.text.utf8_string();
        EXPECT_EQ(asked.style & (wxYES_NO | wxCANCEL), wxYES_NO | wxCANCEL);
        if (!c.written) {
            PumpFor(200);
            EXPECT_EQ(s->m_Memory.size(), 6u);
            EXPECT_EQ(m_Relay.Restarts(), restarts);
            continue;
        }
        EXPECT_TRUE(PumpUntil([&] { return m_Relay.Restarts() == restarts + 1; }));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(s->m_Memory[150 + i], c.keepDevice ? mac[i] : image[static_cast<size_t>(150 + i)]) << i;
        EXPECT_EQ(s->m_Memory[0], image[0]);
        EXPECT_EQ(s->m_Memory[2047], image[2047]);
    }
}

// Closing the window while a load question waits answers it with Cancel: the worker ends
// and nothing is written.
TEST_F(SorvaneGui, ClosingTheWindowReleasesAWaitingQuestion)
{
    m_Relay.m_Number = 12;
    ASSERT_TRUE(Start({"-i12", "-p" + std::to_string(m_Relay.Port())}));
    ASSERT_TRUE(Idle()) << Log();
    const std::string file = m_Home.Path() + "/old.N0700999";
    Write(file, UnitImage(0x0999, 0x55));
    Frame()->StartLoad(file);
    // The question is on its way to the window thread, which is not taking it yet.
    for (int i = 0; i < 2000 && TavrMessageBoxWaiting() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(TavrMessageBoxWaiting(), 1u);
    const auto t0 = std::chrono::steady_clock::now();
    Frame()->Destroy();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_EQ(TavrMessageBoxWaiting(), 0u);
    Pump();
    EXPECT_EQ(m_Boxes.Count(), 0u) << "the question of a closed window was shown";
    EXPECT_TRUE(m_Relay.m_Lu.byteWrites.empty());
}

// The relay or the unit ends the link while the worker's question stands over the window:
// once the question is answered the person is told who ended the link, with the unit named,
// and the window goes; nothing is loaded. Ended while nothing is open and nothing runs, the
// window goes at once. Either way the error log says who ended the link (the tool used to end
// with only "Stop" in its log).
TEST_F(SorvaneGui, TheLinksEndByItsPeerIsToldWithWhoEndedIt)
{
    struct Case
    {
        const char* name;
        bool overV7;         // the unit ends its V7 link, else the console's relay ends the link
        bool underQuestion;  // while the worker's question is open
    };
    const Case cases[] = {
        {"the relay closes under a question", false, true},
        {"the relay closes while idle", false, false},
        {"the unit closes under a question", true, true},
        {"the unit closes while idle", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Boxes.Clear();
        std::string told;
        std::function<void()> close;
        if (c.overV7) {
            ASSERT_TRUE(StartOverV7(std::make_shared<CUnitBusModel>())) << Log();
            told = "Нет связи с устройством: ЛБ 4711 (::1, порт " + std::to_string(m_Unit->Port()) + ") закрыл связь";
            close = [&] { ASSERT_TRUE(m_Unit->SendCloseLink()); };
        } else {
            m_Relay.m_Number = 12;
            ASSERT_TRUE(Start({"-i12", "-p" + std::to_string(m_Relay.Port())}));
            ASSERT_TRUE(Idle()) << Log();
            told = "Нет связи с устройством: ретранслятор (::1, порт " + std::to_string(m_Relay.Port()) +
                   ") закрыл связь с ЛБ лифта с кодом 12";
            close = [&] { m_Relay.CloseLink(); };
        }
        m_Relay.m_Lu.byteWrites.clear();
        wxWeakRef<SorvaneFrame> frame(Frame());
        if (c.underQuestion) {
            // An image of another version than the unit's: the worker asks whether to load it.
            const std::string file = m_Home.Path() + "/old.N0700999";
            Write(file, UnitImage(0x0999, 0x55));
            m_Boxes.Answer(wxYES);
            m_Boxes.WhileNextOpen([&] {
                close();
                PumpUntil([&] { return !frame; });
            });
            Frame()->StartLoad(file);
        } else {
            close();
        }
        ASSERT_TRUE(PumpUntil([&] { return !frame && Frame() == nullptr; }));
        // The log's writer has its own thread.
        EXPECT_TRUE(PumpUntil([&] { return Log().find(told) != std::string::npos; }, 5000)) << Log();
        if (c.underQuestion) {
            ASSERT_EQ(m_Boxes.Count(), 2u);
            EXPECT_EQ(m_Boxes.Calls()[0].text, _W_(IDS_SV_ASK_VERS));
            EXPECT_EQ(m_Boxes.Calls()[1].text.utf8_string(), told);
            EXPECT_EQ(m_Boxes.Calls()[1].caption, "Sorvane");
            EXPECT_NE(m_Boxes.Calls()[1].style & wxICON_ERROR, 0);
        } else {
            EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
        }
        EXPECT_EQ(Log().find(_S_(IDS_SV_BEGIN).ToStr()), std::string::npos) << "nothing was loaded";
        EXPECT_TRUE(m_Relay.m_Lu.byteWrites.empty());
        wxGetApp().OnExit();
        m_Running = false;
        if (m_Unit) {
            m_Unit->Stop();
            m_Unit.reset();
        }
        std::filesystem::remove_all(m_Home.Path() + "/TAVR/logs/Sorvane/bad");
    }
}

// While the unit's intercom call lasts nothing is sent; the save goes on with the same word
// when the call ends, and the image is whole.
TEST_F(SorvaneGui, IntercomCallHoldsTheSaveWithoutResending)
{
    const std::string file = m_Home.Path() + "/unit.N0700135";
    ASSERT_NO_FATAL_FAILURE(SaveDuringACall(file, 1000));
    EXPECT_LE(SentSinceCall(), 1) << "requests sent into the call";
    m_Relay.Intercom(false);
    ASSERT_TRUE(Idle());
    const std::vector<unsigned char> saved = ReadBytes(file);
    ASSERT_EQ(saved.size(), 64u);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), m_Relay.m_Lu.mem));
    EXPECT_LE(SentSinceCall(), 33);
}

// Cancel during an intercom call ends the save within a second, without a burst of requests,
// and logs the cancel after the header.
TEST_F(SorvaneGui, CancelDuringAnIntercomCallEndsTheSaveAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(SaveDuringACall(m_Home.Path() + "/unit.N0700135", 300));
    const auto t0 = std::chrono::steady_clock::now();
    Click(Frame()->m_BtnGet);
    ASSERT_TRUE(PumpUntil([this] { return !Frame()->IsRunning(); }, 5000));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    PumpFor(300);
    EXPECT_LE(SentSinceCall(), 1) << "requests sent into the call";
    const std::string cancelled = _S_(IDS_SV_CANCEL_LOG).ToStr();
    EXPECT_TRUE(PumpUntil([&] { return Log().find(cancelled) != std::string::npos; }, 3000)) << Log();
    EXPECT_EQ(m_Boxes.Count(), 0u);
    m_Relay.Intercom(false);
}

// A save started again during the same call, after a cancel, waits for the call without
// spinning and without sending.
TEST_F(SorvaneGui, SaveAgainDuringTheSameCallWaitsQuietly)
{
    const std::string file = m_Home.Path() + "/unit.N0700135";
    ASSERT_NO_FATAL_FAILURE(SaveDuringACall(file, 300));
    Click(Frame()->m_BtnGet);
    ASSERT_TRUE(PumpUntil([this] { return !Frame()->IsRunning(); }, 5000));
    const int sent = SentSinceCall();
    const std::clock_t cpu = std::clock();
    Frame()->StartSave(file);
    PumpFor(1000);
    EXPECT_TRUE(Frame()->IsRunning());
    EXPECT_LT(double(std::clock() - cpu) / CLOCKS_PER_SEC, 0.25) << "the wait for the call's end spins";
    EXPECT_EQ(SentSinceCall(), sent);
    m_Relay.Intercom(false);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ReadBytes(file).size(), 64u);
}

// A unit that stops answering gets each request once more after a wait, never faster, and
// only while the wait ends within the horizon (a wait the window's give-up, the horizon two of
// them: as in use, where five waits of 30 s held a save for 150 s); then the save ends with
// the text of the first word.
TEST_F(SorvaneGui, UnansweredRequestIsSentAgainOnlyAfterEachWait)
{
    const WaitMs wait(200);
    const int horizon = SorvaneFrame::s_HorizonMs;
    SorvaneFrame::s_HorizonMs = 2 * 200;
    m_Relay.m_Number = 12;
    ASSERT_TRUE(Start({"-i12", "-p" + std::to_string(m_Relay.Port())}));
    ASSERT_TRUE(Idle()) << Log();
    m_Relay.m_Silent = true;
    m_CallFrom = m_Relay.Types().size();
    const auto t0 = std::chrono::steady_clock::now();
    Frame()->StartSave(m_Home.Path() + "/unit.N0700135");
    PumpFor(100);
    EXPECT_LE(SentSinceCall(), 1) << "sent again before the wait was over";
    ASSERT_TRUE(Idle());
    SorvaneFrame::s_HorizonMs = horizon;
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2 * 200));
    EXPECT_EQ(SentSinceCall(), 2);
    ASSERT_TRUE(PumpUntil([this] { return m_Boxes.Count() > 0; }, 2000));
    // The relay and the lift code are named, with what to check.
    EXPECT_EQ(m_Boxes.LastText().utf8_string(),
              "Нет ответа на запрос слова 1: ЛБ лифта с кодом 12 (ретранслятор ::1, порт " +
                  std::to_string(m_Relay.Port()) +
                  ") не ответил: проверьте, что запустившая программа работает и лифт на связи");
}

// Started through a relay that never answers (the port is bound, nothing comes back): the
// send window gives the relay's packets up, and the box names the relay as the silent one
// with what to check, not the unit behind it (it used to blame the lift code's unit).
TEST_F(SorvaneGui, ARelaySilentFromTheStartIsNamedNotTheUnit)
{
    const int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const int port = ntohs(a.sin6_port);
    ASSERT_TRUE(Start({"-i15", "-p" + std::to_string(port)}));
    // The unit's kind asked for at the start goes unanswered; the worker's last wait ends past
    // the window's give-up (the real waits).
    ASSERT_TRUE(PumpUntil([this] { return m_Boxes.Count() > 0; }, 4 * SorvaneFrame::s_HorizonMs)) << Log();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(),
              "Устройство не поддерживает чтение/запись NVRAM или не отвечает: ретранслятор (::1, порт " +
                  std::to_string(port) +
                  ") не ответил: проверьте, что запустившая программа работает, и адрес, порт и ключи установки");
    ::close(fd);
}

// The given-up V7 link names the silent one (GivenUpV7Link), each case with a start of its
// own.
TEST_F(SorvaneGui, AGivenUpV7LinkBehindARelayThatReadsNamesTheUnit)
{
    GivenUpV7Link(tooltest::StagedV7Relay(true, 4711, kUnitKey));
}
TEST_F(SorvaneGui, AGivenUpV7LinkNamesTheRelayThatLeavesItsDatagramsUnread)
{
    GivenUpV7Link(tooltest::StagedV7Relay(false, 4711, kUnitKey));
}
TEST_F(SorvaneGui, AGivenUpV7LinkStraightToAUnitOnThisMachineNamesTheUnit)
{
    GivenUpV7Link(tooltest::StagedV7Relay(tooltest::StagedV7Relay::Direct{}));
}

// The worker gives up on a silent unit and, while its box is open, the link reports the
// unit lost too: the person is told once, and the tool ends.
TEST_F(SorvaneGui, AUnitSilentOverV7IsToldInOneBox)
{
    const WaitMs wait(50);
    auto model = std::make_shared<CUnitBusModel>();
    model->SetWords(CUnitBusModel::ConfiguredWords().words, CUnitBusModel::ConfiguredWords().defaults);
    ASSERT_TRUE(StartOverV7(model)) << Log();
    model->SetSilent(true);
    bool ended = false;
    m_Boxes.WhileNextOpen([&] {
        wxQueueEvent(Frame(), new wxCommandEvent(NO_LINK, wxID_ANY));
        ended = PumpUntil([&] { return Frame() == nullptr; });
    });
    Frame()->StartSave(m_Home.Path() + "/4711.N1400253");
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; })) << Log();
    EXPECT_TRUE(ended);
    Pump();
    ASSERT_EQ(m_Boxes.Count(), 1u) << m_Boxes.LastText().utf8_string();
    // Behind the starter's V7 relay (the stand-in reads), the unit is named as behind it.
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Нет ответа на запрос слова 1: ЛБ 4711 (ретранслятор ::1, порт " +
                                                    std::to_string(m_Unit->Port()) +
                                                    ") не ответил: проверьте, что блок включён и запустившая "
                                                    "программа на связи с ним");
    const std::string log = Log();
    EXPECT_NE(log.find("Нет связи с устройством: ЛБ 4711"), std::string::npos) << log;
}

// The running button stops a save within a second whatever the worker waits for: a unit's
// word or a line controller's block that does not come.
TEST_F(SorvaneGui, CancelWhileWaitingForAnAnswerEndsTheSaveAtOnce)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        bool controller;
    };
    const Case cases[] = {
        {"unit word", {"-i12"}, false},
        {"controller block", {"-n3", "-u0", "-s7", "-q::1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Relay.m_Number = c.controller ? 3 : 12;
        m_Relay.m_Silent = false;
        std::vector<std::string> args = c.args;
        args.push_back("-p" + std::to_string(m_Relay.Port()));
        ASSERT_TRUE(Start(args));
        ASSERT_TRUE(Idle()) << Log();
        m_Relay.m_Silent = true;
        Frame()->StartSave(m_Home.Path() + "/stopped.img");
        PumpFor(300);
        ASSERT_TRUE(Frame()->IsRunning());
        const size_t logFrom = Log().size();
        const auto t0 = std::chrono::steady_clock::now();
        Click(Frame()->m_BtnGet);
        ASSERT_TRUE(PumpUntil([this] { return !Frame()->IsRunning(); }, 5000));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
        const std::string cancelled = _S_(IDS_SV_CANCEL_LOG).ToStr();
        EXPECT_TRUE(PumpUntil([&] { return Log().find(cancelled, logFrom) != std::string::npos; }, 3000)) << Log();
        Frame()->Destroy();
        Pump();
        wxGetApp().OnExit();
        m_Running = false;
    }
}

// ---------------------------------------------------------------- late and repeated answers

namespace {

// Holds the worker each time it has cleared the answer event for a request; `script` gets
// the number of the request (from 1) and may hand the tool late answers there.
struct OnReset
{
    explicit OnReset(std::function<void(int)> script)
    {
        SorvaneFrame::s_OnReset = [this, script = std::move(script)] { script(++m_Calls); };
    }
    ~OnReset() { SorvaneFrame::s_OnReset = nullptr; }
    int m_Calls = 0;  // the worker's only
};

// Hands the tool one message as its relay link does (from the slot, tagged with the tool's
// subnet) and returns once the window thread has taken it.
void Deliver(const CMes& m)
{
    SorvaneApp& app = wxGetApp();
    CPackMes pack(7, 15, 0);
    pack.AddMes(m);
    pack.CalcCrc();
    CPackMes wire(pack.m_Len, pack.m_Buf, 255);
    wire.m_Subnet = app.m_Opt.subnet;
    auto taken = std::make_shared<std::promise<void>>();
    app.RelayPacket(wire);
    app.m_Frame->GetEventHandler()->CallAfter([taken] { taken->set_value(); });
    ASSERT_EQ(taken->get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// A lift unit's answer to the read of word `index`, as the unit sends it.
CMes WordAnswer(const CBusUnit& lu, int index)
{
    const unsigned char w[3] = {static_cast<unsigned char>(index), lu.mem[2 * index], lu.mem[2 * index + 1]};
    unsigned char p[64] = {};
    const int n = iap::Pack(w, 3, p) + 1;
    return CMes(255, 15, 0, 7, lu.addr, CMes::mesDevReply, static_cast<CMes::askFromMain>(15), p, n);
}

// The first byte where `a` and `b` differ (the shorter's length when one is a prefix of
// the other), -1 when they are equal.
int FirstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    const auto d = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return d.first == a.end() && d.second == b.end() ? -1 : static_cast<int>(d.first - a.begin());
}

CMes Intercom(int state) { return CMes(255, 15, 0, 7, static_cast<CMes::typAlert>(state), nullptr, 0); }

}  // namespace

// A late copy of an answer that lands while the worker is between two requests, or a wake
// that carries no answer, is not the next word or block: the image holds every word and
// block in its own place.
TEST_F(SorvaneGui, StaleAnswerIsNotTakenForTheNextWordOrBlock)
{
    struct Case
    {
        const char* what;
        bool controller;
        std::function<void(int call)> script;
    };
    CBusNode::Slot* s = m_Relay.m_Node.FindSlot(0, 7);
    for (int i = 0; i < 2048; ++i)
        s->m_Memory[i] = static_cast<unsigned char>(i * 7);
    unsigned char block0[32];
    for (int i = 0; i < 32; ++i)
        block0[i] = s->m_Memory[i];
    const Case cases[] = {
        {"unit: word 0's answer again while word 1 goes out", false,
         [&](int call) {
             if (call == 2)
                 Deliver(WordAnswer(m_Relay.m_Lu, 0));
         }},
        {"unit: an intercom call begins and ends while word 1 goes out", false,
         [&](int call) {
             if (call == 2) {
                 Deliver(Intercom(1));
                 Deliver(Intercom(2));
             }
         }},
        {"controller: block 0's result again while block 1 goes out", true,
         [&](int call) {
             if (call == 2)
                 Deliver(CMes(255, 15, 0, 7, CMes::rezOK, 0, 32, block0));
         }},
        {"controller: an intercom call begins and ends while block 1 goes out", true,
         [&](int call) {
             if (call == 2) {
                 Deliver(Intercom(1));
                 Deliver(Intercom(2));
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Relay.m_Number = c.controller ? 3 : 12;
        std::vector<std::string> args = c.controller ? std::vector<std::string>{"-n3", "-u0", "-s7", "-q::1"}
                                                     : std::vector<std::string>{"-i12"};
        args.push_back("-p" + std::to_string(m_Relay.Port()));
        ASSERT_TRUE(Start(args));
        ASSERT_TRUE(Idle()) << Log();
        m_Boxes.Clear();
        const std::string file = m_Home.Path() + "/stale.img";
        {
            OnReset hold(c.script);
            Frame()->StartSave(file);
            ASSERT_TRUE(Idle());
        }
        std::vector<unsigned char> device;
        if (c.controller)
            for (int i = 0; i < 2048; ++i)
                device.push_back(s->m_Memory[i]);
        else
            device.assign(m_Relay.m_Lu.mem, m_Relay.m_Lu.mem + 64);
        EXPECT_EQ(FirstDifference(ReadBytes(file), device), -1);
        EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
        Frame()->Destroy();
        Pump();
        wxGetApp().OnExit();
        m_Running = false;
    }
}

// During a controller load an acknowledgement carries no data and must not touch the block
// that is to go out: neither a late copy of the previous block's acknowledgement nor this
// block's own acknowledgement arriving after its time-out, just before the resend, puts
// zeros into the controller.
TEST_F(SorvaneGui, LateAcknowledgementNeverZeroesTheBlockToSend)
{
    const WaitMs wait(500);
    struct Case
    {
        const char* what;
        std::function<void(int call)> script;
    };
    const Case cases[] = {
        {"block 0's acknowledgement again while block 1 goes out",
         [](int call) {
             if (call == 2)
                 Deliver(CMes(255, 15, 0, 7, CMes::rezOK, 0, 32, nullptr));
         }},
        {"block 1's acknowledgement after its time-out, before the resend",
         [this](int call) {
             // The first send of block 1 is not answered in time; its acknowledgement comes
             // as the block goes out again.
             if (call == 2)
                 m_Relay.m_Silent = true;
             if (call == 3) {
                 m_Relay.m_Silent = false;
                 Deliver(CMes(255, 15, 0, 7, CMes::rezOK, 32, 32, nullptr));
             }
         }},
    };
    m_Relay.m_Number = 3;
    CBusNode::Slot* s = m_Relay.m_Node.FindSlot(0, 7);
    ASSERT_TRUE(Start({"-n3", "-u0", "-s7", "-q::1", "-p" + std::to_string(m_Relay.Port())}));
    ASSERT_TRUE(Idle()) << Log();
    std::vector<unsigned char> image(2048);
    for (int i = 0; i < 2048; ++i)
        image[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 5 + 1);
    // The controller's MAC (its memory is unset) in the file: no MAC question.
    std::fill(image.begin() + 150, image.begin() + 156, 0xFF);
    const std::string file = m_Home.Path() + "/ctl.N39";
    Write(file, image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->m_Memory.clear();
        m_Boxes.Clear();
        const int restarts = m_Relay.Restarts();
        {
            OnReset hold(c.script);
            Frame()->StartLoad(file);
            ASSERT_TRUE(Idle());
        }
        EXPECT_TRUE(PumpUntil([&] { return m_Relay.Restarts() == restarts + 1; }));
        std::vector<unsigned char> written(image);
        for (int i = 0; i < 2048; ++i)
            if (i < 1536 || i >= 1632)
                written[static_cast<size_t>(i)] = s->m_Memory.count(i) ? s->m_Memory[i] : 0xFF;
        EXPECT_EQ(FirstDifference(written, image), -1);
        EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
    }
}

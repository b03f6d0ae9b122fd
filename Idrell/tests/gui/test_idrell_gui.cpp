// The V5 firmware programmer run in-process under Xvfb against the stand-in bus behind a
// relay, as the console (lift code and relay port) and the firmware mass loader (an image
// on the command line) start it: the batch cases end with their exit codes (the process
// end is replaced by a recorder here; the real process is run by test_idrell_process).
#include "IdrellApp.h"
#include "IdrellDialog.h"
#include "IdrellRes.h"

#include "DeviceSilence.h"

#include "BusRelay.h"
#include "base/AppStart.h"
#include "support/LoopbackSocket.h"
#include "support/TestHome.h"
#include "testsupport/FirmwareImage.h"
#include "testsupport/IapTextCheck.h"
#include "testsupport/ToolGuiTest.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include "language/LanguageWalk.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>

wxIMPLEMENT_APP_NO_MAIN(IdrellApp);

namespace {

[[maybe_unused]] ::testing::Environment* const g_Env =
    ::testing::AddGlobalTestEnvironment(new tooltest::ToolkitEnv);

using tooltest::Pump;
using tooltest::PumpUntil;

std::atomic<int> g_Exit{-100};

class IdrellGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        g_Exit = -100;
        // The first end counts: the real process is gone after it.
        IdrellApp::s_Exit = [](int code) {
            int none = -100;
            g_Exit.compare_exchange_strong(none, code);
        };
        IdrellDialog::s_WaitMs = 1500;
        m_Relay.m_Number = 12;
        m_Relay.m_Lu.longForm = true;
        m_Relay.m_Lu.day = 1;
        m_Relay.m_Lu.mon = 1;
        m_Relay.m_Lu.year = 2024;
        // The unit runs version 1.2.2 from page 1; pages 2 and 3 are empty.
        tooltest::ImageSpec old;
        old.version[3] = 2;
        old.name = "OLDFW";
        m_Relay.m_Iap.Install(1, tooltest::MakeImage(old), true);
        m_Relay.Start();
    }
    void TearDown() override
    {
        Finish();
        m_Relay.Stop();
    }
    bool Start(std::vector<std::string> args)
    {
        args.insert(args.begin(), "Idrell");
        args.push_back("-p" + std::to_string(m_Relay.Port()));
        m_Args.Set(wxGetApp(), args);
        m_Running = wxGetApp().OnInit();
        if (m_Running)
            Frame()->Shared().m_PausePercent = 2;
        return m_Running;
    }
    IdrellDialog* Frame() { return wxGetApp().m_Frame; }
    // Closes the window and ends the run as the process end would.
    void Finish()
    {
        if (IdrellDialog* f = Frame())
            f->Close(true);
        PumpUntil([this] { return Frame() == nullptr; }, 5000);
        tooltest::PumpFor(50);
        if (m_Running)
            wxGetApp().OnExit();
        m_Running = false;
    }
    std::string Log()
    {
        return tavrtest::ReadFile(m_Home.Path() + "/TAVR/logs/Idrell/bad/C0000001.log");
    }
    std::string Image(tooltest::ImageSpec s)
    {
        return tooltest::WriteImage(m_Home.Path() + "/fw.b05", s);
    }
    bool Exited(int ms = 30000)
    {
        return PumpUntil([] { return g_Exit != -100; }, ms);
    }
    // Rows of the device are read.
    bool Found()
    {
        return PumpUntil([this] {
            return Frame() && !Frame()->Page(0).IsRunning() && Frame()->Shared().s_TotlPage == 3 &&
                   Frame()->Page(1).m_Sost == 3;
        });
    }

    tavrtest::ScopedHome m_Home;
    CBusRelay m_Relay;
    TavrMessageBoxScript m_Boxes;
    tooltest::CommandLine m_Args;
    bool m_Running = false;
};

TEST_F(IdrellGui, BatchWritesANewerImageIntoAnEmptyPageAndMakesItCurrent)
{
    tooltest::ImageSpec s;
    ASSERT_TRUE(Start({"-i12", "-m" + Image(s)}));
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 1) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("stop with success, exitcode=1"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nStop"), std::string::npos);
    std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
    EXPECT_EQ(m_Relay.m_Iap.m_Current, 2);
    EXPECT_EQ(m_Relay.m_Iap.m_Pages[1].data, tooltest::MakeImage(s));
    EXPECT_EQ(m_Relay.m_Iap.m_Version[2], 3);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(IdrellGui, BatchStopsWithAWarningForTheSameOrAnOlderImage)
{
    struct Case
    {
        int build;
        int unitDay, unitMon;
        const char* line;
    } cases[] = {
        {3, 1, 6, "Data in file 01.06.2024 <= in LU 01.06.2024 - stop with warning,exitcode=3"},
        {1, 1, 1, "Version in file 1.2.1 < in LU 1.2.3  - stop with warning, exitcode=3"},
        {-7, 1, 1, "Version in file 7 != in LU 1  - stop with warning, exitcode=3"},
    };
    for (const Case& c : cases) {
        if (c.build == 3) {
            tooltest::ImageSpec cur;
            std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
            m_Relay.m_Iap.Install(1, tooltest::MakeImage(cur), true);
        }
        m_Relay.m_Lu.day = c.unitDay;
        m_Relay.m_Lu.mon = c.unitMon;
        tooltest::ImageSpec s;
        if (c.build < 0)
            s.version[1] = -c.build;  // another major version
        else
            s.version[3] = c.build;
        g_Exit = -100;
        ASSERT_TRUE(Start({"-i12", "-m" + Image(s)}));
        ASSERT_TRUE(Exited()) << Log();
        EXPECT_EQ(g_Exit, 3);
        EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
        {
            std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
            EXPECT_EQ(m_Relay.m_Iap.m_Writes, 0);
            EXPECT_EQ(m_Relay.m_Iap.m_Current, 1);
        }
        Finish();
    }
}

TEST_F(IdrellGui, BatchImagesThatFailTheirChecksEndStartUpWithoutABox)
{
    struct Case
    {
        tooltest::ImageSpec spec;
        unsigned short text;
    } cases[3];
    cases[0].spec.descriptor = false;
    cases[0].text = IDS_ID_NO_IFD;
    cases[1].spec.badCrc = true;
    cases[1].text = IDS_ID_IFD_CRC;
    cases[2].spec.size = 1000;
    cases[2].text = IDS_ID_NOT32;
    for (const Case& c : cases) {
        EXPECT_FALSE(Start({"-i12", "-m" + Image(c.spec)}));
        EXPECT_EQ(Frame(), nullptr);
        EXPECT_NE(Log().find(_S_(c.text).ToStr()), std::string::npos) << Log();
    }
    EXPECT_FALSE(Start({"-i12", "-m" + m_Home.Path() + "/missing.b05"}));
    EXPECT_NE(Log().find(_S_(IDS_ID_OPEN_FILE).ToStr() + m_Home.Path() + "/missing.b05"), std::string::npos);
    EXPECT_EQ(m_Boxes.Count(), 0u) << "an unattended run shows no box";
    m_Running = false;
}

TEST_F(IdrellGui, BatchFailedWriteEndsWithAFailureCodeAndNoActivation)
{
    {
        std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
        m_Relay.m_Iap.m_FailWrite = 6;
    }
    ASSERT_TRUE(Start({"-i12", "-m" + Image(tooltest::ImageSpec())}));
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 2);
    EXPECT_NE(Log().find("stop due to failure, exitcode=2"), std::string::npos);
    std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
    EXPECT_EQ(m_Relay.m_Iap.m_Activations, 0);
    EXPECT_EQ(m_Relay.m_Iap.m_Current, 1);
}

// The bus falls silent after three fragments of a batch load: the fragment goes once more
// within the horizon, not five times 30 s, and the run ends with the device named and what to
// check; the row shows the page as the device holds it, not the load's progress.
TEST_F(IdrellGui, BatchOnABusSilentAfterThreeFragmentsEndsWithinTheHorizonNamingTheDevice)
{
    // Two waits in the horizon, as the window's give-up twice in 21 s; the relay answers,
    // so the device is waited for up to the answer wait (two waits here, 30 s in a run).
    const int waitMs = IdrellDialog::s_WaitMs, horizonMs = IdrellDialog::s_HorizonMs;
    const int answerMs = IdrellDialog::s_AnswerMs;
    IdrellDialog::s_HorizonMs = 2 * waitMs;
    IdrellDialog::s_AnswerMs = 2 * waitMs;
    {
        std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
        m_Relay.m_Iap.m_SilentAfter = 4;
    }
    ASSERT_TRUE(Start({"-i12", "-m" + Image(tooltest::ImageSpec())}));
    ASSERT_TRUE(Exited()) << Log();
    IdrellDialog::s_HorizonMs = horizonMs;
    IdrellDialog::s_AnswerMs = answerMs;
    EXPECT_EQ(g_Exit, 2);
    {
        std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
        EXPECT_EQ(m_Relay.m_Iap.m_Writes, 4) << "three answered, the fourth taken in silence";
    }
    // The relay took the fourth fragment: it is not sent again into the unit; the page's
    // state and descriptor follow as the job ends (the run's end may close the link before
    // the last of them has gone); five sends of the fragment made six. What the job asked
    // the slot meanwhile, to learn whether the relay itself still answers, is not the unit's.
    EXPECT_GE(m_Relay.Unanswered(CMes::mesDevAsk), 1);
    EXPECT_LE(m_Relay.Unanswered(CMes::mesDevAsk), 2);
    const CIdrellOpt& o = wxGetApp().m_Opt;
    const std::string device =
        devsilence::Device(devsilence::BusAddress(o.subnet, o.unit, o.slot, o.addr), in6addr_loopback, m_Relay.Port())
            .ToStr();
    EXPECT_NE(Log().find(device), std::string::npos) << device << "\n" << Log();
    CPage& page = Frame()->Page(2);
    ASSERT_TRUE(PumpUntil([&] { return page.m_pTextSost->GetValue() != toWxString(Frame()->Text(4129)) &&
                                       !page.m_pTextSost->GetValue().Contains("/"); }))
        << page.m_pTextSost->GetValue();
    EXPECT_FALSE(page.IsRunning());
}

// The relay acknowledges each fragment at once and the unit answers later than one wait (12 s
// against 10.5 s in a run): nothing is sent again into the busy unit and the image loads.
TEST_F(IdrellGui, BatchOnASlowUnitIsWaitedForAndLoads)
{
    const int waitMs = IdrellDialog::s_WaitMs, answerMs = IdrellDialog::s_AnswerMs;
    // Waits well above the relay's tick, on which its acknowledgements go.
    IdrellDialog::s_WaitMs = 1000;
    IdrellDialog::s_AnswerMs = 4000;
    m_Relay.m_FragMs = 1400;
    tooltest::ImageSpec s;
    s.size = 2 * 32;
    ASSERT_TRUE(Start({"-i12", "-m" + Image(s)}));
    ASSERT_TRUE(Exited()) << Log();
    IdrellDialog::s_WaitMs = waitMs;
    IdrellDialog::s_AnswerMs = answerMs;
    EXPECT_EQ(g_Exit, 1) << Log();
    EXPECT_EQ(Log().find("(7)"), std::string::npos) << Log();
    std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
    EXPECT_EQ(m_Relay.m_Iap.m_Writes, 2) << "a fragment went again into a busy unit";
    EXPECT_EQ(m_Relay.m_Iap.m_Current, 2);
}

// Who was silent while the job waited: the relay itself (stopped, or keyed otherwise), or
// the device behind a relay that answers.
TEST_F(IdrellGui, ASilentJobNamesTheRelayWhenTheRelayItselfSaidNothing)
{
    ASSERT_TRUE(Start({"-i12"}));
    ASSERT_TRUE(Found()) << Log();
    const CIdrellOpt& o = wxGetApp().m_Opt;
    const DBString ask("ask");
    EXPECT_EQ(Frame()->NoAnswer(ask, false).ToStr(),
              "ask: " + devsilence::Relay(in6addr_loopback, m_Relay.Port()).ToStr());
    EXPECT_EQ(Frame()->NoAnswer(ask, true).ToStr(),
              "ask: " + devsilence::Device(devsilence::BusAddress(o.subnet, o.unit, o.slot, o.addr), in6addr_loopback,
                                           m_Relay.Port())
                            .ToStr());
}

TEST_F(IdrellGui, BatchCancelledByClosingTheWindowEndsWithTwo)
{
    tooltest::ImageSpec s;
    s.size = 64 * 1024;
    ASSERT_TRUE(Start({"-i12", "-m" + Image(s)}));
    ASSERT_TRUE(PumpUntil([this] { return Frame()->Page(2).IsRunning() && Frame()->Page(2).AskSub() == 4; })) << Log();
    Frame()->Close(true);
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 2);
    EXPECT_NE(Log().find("stop due to cancellation, exitcode=2"), std::string::npos);
}

// Closed in the middle of a load by hand (the window manager's close and SIGTERM come to the
// window as this close): the window goes with its job, nothing is activated, the device still
// runs the page it ran, and the log ends with the stop line; no box and no exit code of a run.
TEST_F(IdrellGui, AnInteractiveLoadClosedMidwayLeavesTheDeviceOnItsPage)
{
    ASSERT_TRUE(Start({"-i12"}));
    ASSERT_TRUE(Found()) << Log();
    int current = 0;
    {
        std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
        current = m_Relay.m_Iap.m_Current;
    }
    // A load of some seconds, so the close comes in its middle.
    m_Relay.m_FragMs = 5;
    tooltest::ImageSpec s;
    s.size = 64 * 1024;
    Frame()->m_DialogAnswer = Image(s);
    Frame()->ClickedJob(2);
    ASSERT_TRUE(PumpUntil([this] {
        std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
        return m_Relay.m_Iap.m_Writes >= 2;
    })) << Log();
    ASSERT_TRUE(Frame()->Page(2).IsRunning());
    Frame()->Close(true);
    ASSERT_TRUE(PumpUntil([this] { return Frame() == nullptr; })) << Log();
    Finish();
    {
        std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
        EXPECT_EQ(m_Relay.m_Iap.m_Activations, 0);
        EXPECT_EQ(m_Relay.m_Iap.m_Current, current);
        EXPECT_LT(m_Relay.m_Iap.m_Writes, 64 * 1024 / 32) << "the load went on after the close";
    }
    std::string log = Log();
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r'))
        log.pop_back();
    EXPECT_TRUE(log.size() >= 4 && log.compare(log.size() - 4, 4, "Stop") == 0) << log;
    EXPECT_EQ(log.find("exitcode="), std::string::npos) << log;
    EXPECT_EQ(m_Boxes.Count(), 0u);
    EXPECT_EQ(g_Exit, -100) << "an interactive run has no exit code of its own";
}

TEST_F(IdrellGui, InteractiveRowsAndPageButtonsInBothLanguages)
{
    for (bool enu : {false, true}) {
        std::vector<std::string> args = {"-i12"};
        if (enu)
            args.push_back("enu");
        // Under the system locale of the other language.
        tavrlang::StartLanguage(enu);
        ASSERT_TRUE(Start(args));
        ASSERT_TRUE(Found()) << Log();
        CPage& p1 = Frame()->Page(1);
        EXPECT_TRUE(p1.m_Activ);
        EXPECT_EQ(p1.m_NameIFD.ToStr(), "OLDFW");
        EXPECT_EQ(Frame()->Page(2).m_Sost, 2);
        ASSERT_TRUE(PumpUntil([this] { return Frame()->GetTitle().Find("v1.2.2") != wxNOT_FOUND; })) << Log();
        tooltest::PumpFor(200);
        EXPECT_EQ(Frame()->Page(2).m_pBtnJob->GetLabel(), _W_(4154));
        EXPECT_EQ(Frame()->Page(5).m_pBtnJob->GetLabel(), _W_(4153));
        tooltest::Screenshot(Frame(), enu ? "idrell-en" : "idrell-ru");
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(enu, {L"CodLift", L"OLDFW"})), "");

        // A page the device lacks: only the information box.
        Frame()->ClickedJob(5);
        EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_ID_PAGE_MISSING));
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(m_Boxes.Calls(), enu)), "");
        m_Boxes.Clear();

        // Load page 2 through its button (the dialog answered), then make it current.
        const std::string file = Image(tooltest::ImageSpec());
        Frame()->m_DialogAnswer = file;
        Frame()->ClickedJob(2);
        ASSERT_TRUE(PumpUntil([this] { return !Frame()->Page(2).IsRunning() && Frame()->Page(2).m_Sost == 3; }))
            << Log();
        Frame()->CurrPage(2);
        ASSERT_TRUE(PumpUntil([this] { return !Frame()->Page(2).IsRunning() && Frame()->Page(2).m_Activ; })) << Log();
        EXPECT_EQ(Frame()->ErrText(), "");
        EXPECT_EQ(g_Exit, -100) << "an interactive run never ends the program from a page";
        {
            std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
            EXPECT_EQ(m_Relay.m_Iap.m_Current, 2);
            tooltest::ImageSpec old;
            old.version[3] = 2;
            old.name = "OLDFW";
            m_Relay.m_Iap.Install(1, tooltest::MakeImage(old), true);
            m_Relay.m_Iap.m_Pages[1] = CIapDevice::Page();
        }
        Finish();
    }
}

TEST_F(IdrellGui, AnErrorAnswerIsLoggedShownAndEndsTheJob)
{
    ASSERT_TRUE(Start({"-i12"}));
    ASSERT_TRUE(Found()) << Log();
    // The current page cannot be cleared: error 8.
    Frame()->ClearPage(1);
    ASSERT_TRUE(PumpUntil([this] { return !Frame()->Page(1).IsRunning() && m_Boxes.Count() == 1; })) << Log();
    EXPECT_NE(m_Boxes.LastText().Find(wxString::Format(" (8) %s", _W_(4165))), wxNOT_FOUND);
    // The requests sent after the failure read the row back.
    EXPECT_TRUE(PumpUntil([this] { return Frame()->Page(1).m_Sost == 3 && Frame()->Page(1).m_Activ; }));
}

// An intercom call on the line while the image goes in: the fragment the unit took before
// the call is not sent again once it ends (the unit would refuse it as out of turn), and the
// load goes on to its end.
TEST_F(IdrellGui, BatchLoadSurvivesAnIntercomCall)
{
    m_Relay.m_FragMs = 60;  // each fragment's answer comes as late as a real unit's
    tooltest::ImageSpec s;
    s.size = 2048;
    ASSERT_TRUE(Start({"-i12", "-m" + Image(s)}));
    auto writes = [this] {
        std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
        return m_Relay.m_Iap.m_Writes;
    };
    ASSERT_TRUE(PumpUntil([&] { return writes() >= 5; })) << Log();
    m_Relay.Intercom(true);
    tooltest::PumpFor(600);
    const int during = writes();
    m_Relay.Intercom(false);
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 1) << Log();
    EXPECT_LE(during, 7) << "the unit was held while the call lasted";
    const std::string log = Log();
    EXPECT_EQ(log.find(" (7) "), std::string::npos) << log;
    std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
    EXPECT_EQ(m_Relay.m_Iap.m_Writes, 64);
    EXPECT_EQ(m_Relay.m_Iap.m_Pages[1].data, tooltest::MakeImage(s));
    EXPECT_EQ(m_Relay.m_Iap.m_Current, 2);
}

// A unit whose answer carries its firmware information names itself: a batch image for
// another model is refused before anything is cleared or written.
TEST_F(IdrellGui, BatchImageForAnotherModelThanTheUnitIsRefused)
{
    m_Relay.m_Lu.firmwareInfo = true;
    tooltest::ImageSpec s;
    s.typ = 0x1002;
    ASSERT_TRUE(Start({"-i12", "-m" + Image(s)}));
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 2);
    DBString refusal;
    refusal.Format(_S_(IDS_ID_OTHER_DEVICE).c_str(), 14, 0, 0x1001, 14, 0, 0x1002);
    EXPECT_NE(Log().find(refusal.ToStr()), std::string::npos) << Log();
    EXPECT_NE(Log().find("stop due to failure, exitcode=2"), std::string::npos) << Log();
    std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
    EXPECT_EQ(m_Relay.m_Iap.m_Writes, 0);
    EXPECT_EQ(m_Relay.m_Iap.m_Clears, 0);
    EXPECT_EQ(m_Relay.m_Iap.m_Current, 1);
}

// A person choosing an image that has lost its descriptor (cut short) is told so, with the
// text the batch check gives, and nothing reaches the unit.
// A person choosing a file is held to the image checks: an image cut short (its descriptor
// gone), a pipe and one whose descriptor names another length are refused with their
// reasons on the window's error line, each text parted from its path, and nothing is written.
TEST_F(IdrellGui, InteractiveLoadRefusesImagesThatCannotNameTheirDevice)
{
    ASSERT_TRUE(Start({"-i12"}));
    ASSERT_TRUE(Found()) << Log();
    tooltest::ImageSpec whole;
    whole.size = 4096;
    const std::vector<unsigned char> bytes = tooltest::MakeImage(whole);
    const std::string cut = m_Home.Path() + "/cut.b05";
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 2048);
    const std::string pipe = m_Home.Path() + "/pipe.b05";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    tooltest::ImageSpec longer;
    longer.descrLength = 2048;
    const std::string length = tooltest::WriteImage(m_Home.Path() + "/length.b05", longer);
    DBString otherLength;
    otherLength.Format(_S_(IDS_ID_BAD_LENGTH).c_str(), 2048, 1024);
    const std::pair<std::string, std::string> cases[] = {
        {cut, _S_(IDS_ID_NO_IFD).ToStr() + ": " + cut},
        {pipe, _S_(IDS_ID_NOT_FILE).ToStr() + pipe},
        {length, otherLength.ToStr() + length},
    };
    auto shown = [this] {
        wxString t = Frame()->ErrText();
        // The line breaks between words, and after the slashes of a path too long for a line.
        t.Replace("/\n", "/");
        t.Replace("\n", " ");
        return t;
    };
    for (const auto& c : cases) {
        const std::string& file = c.first;
        const wxString error = wxString::FromUTF8(c.second);
        Frame()->m_DialogAnswer = file;
        Frame()->ClickedJob(2);
        ASSERT_TRUE(PumpUntil([this] { return !Frame()->Page(2).IsRunning(); })) << Log();
        ASSERT_TRUE(PumpUntil([&] { return shown() == error; })) << shown();
    }
    std::lock_guard lk(m_Relay.m_Iap.m_Mutex);
    EXPECT_EQ(m_Relay.m_Iap.m_Writes, 0);
}

// A device search that nothing at all answers, not even the relay's acknowledgements (no
// relay there, or one keyed from other installation keys, which cannot read the tool), names
// the relay and what to check; a relay that answers while its bus stays silent names the
// device behind it instead.
// A batch run ends with 2 either way, as it did.
TEST_F(IdrellGui, ASearchThatTheRelayNeverAnswersNamesTheRelayAndWhatToCheck)
{
    tavrtest::LoopbackSocket deaf;
    struct Case
    {
        const char* what;
        bool relayDeaf;
        bool batch;
    };
    // The log grows from case to case: the one without the hint goes first.
    const Case cases[] = {{"silent bus, batch", false, true}, {"deaf relay, batch", true, true},
                          {"deaf relay, by hand", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Relay.m_Silent = !c.relayDeaf;
        g_Exit = -100;
        const int port = c.relayDeaf ? deaf.Port() : m_Relay.Port();
        std::vector<std::string> args = {"Idrell", "-i12", "-p" + std::to_string(port)};
        if (c.batch)
            args.push_back("-m" + Image(tooltest::ImageSpec()));
        tavrtest::ResetStringTables();
        m_Args.Set(wxGetApp(), args);
        m_Running = wxGetApp().OnInit();
        ASSERT_TRUE(m_Running);
        const DBString why = devsilence::Relay(in6addr_loopback, port);
        const std::string hint = _S_(4114).ToStr() + ": " + why.ToStr();
        if (c.batch) {
            ASSERT_TRUE(Exited()) << Log();
            EXPECT_EQ(g_Exit, 2);
            EXPECT_EQ(Log().find(hint) != std::string::npos, c.relayDeaf) << Log();
            EXPECT_NE(Log().find(_S_(4114).ToStr()), std::string::npos) << Log();
            // A relay that answers for a silent bus: the device behind it is named instead.
            const CIdrellOpt& o = wxGetApp().m_Opt;
            const std::string device =
                devsilence::Device(devsilence::BusAddress(o.subnet, o.unit, o.slot, o.addr), in6addr_loopback, port)
                    .ToStr();
            EXPECT_EQ(Log().find(device) != std::string::npos, !c.relayDeaf) << device << "\n" << Log();
        } else {
            auto shown = [this] {
                wxString t = Frame() != nullptr ? Frame()->ErrText() : wxString();
                // The line breaks between words, and after the slashes of a path too long for a line.
                t.Replace("/\n", "/");
                t.Replace("\n", " ");
                return t;
            };
            ASSERT_TRUE(PumpUntil([&] { return shown() == wxString::FromUTF8(hint); }, 30000)) << shown();
        }
        Finish();
    }
    m_Relay.m_Silent = false;
}

// Each outcome of the version check tells its own cause: another major version is neither
// older nor newer, an older image is older, only the same version not newer than the
// unit's says the device already runs it; a newer image goes in.
TEST(IdrellTexts, TheVersionCheckTellsEachCaseItsOwnCause)
{
    tavrtest::ResetStringTables();
    Idrell_rc();
    IdrellENU_rc();
    const DBTime june(2024, 6, 1, 0, 0, 0), may(2024, 5, 1, 0, 0, 0);
    struct Case
    {
        int file[3];
        DBTime fileDate;
        int unit[3];
        DBTime unitDate;
        bool load;
        const char* line;
        const char* cause;
    } cases[] = {
        {{7, 0, 0}, june, {1, 2, 3}, may, false, "Version in file 7 != in LU 1  - stop with warning, exitcode=3 ",
         "образ другой основной версии (7), в устройстве 1"},
        {{1, 9, 9}, june, {2, 0, 0}, may, false, "Version in file 1 != in LU 2  - stop with warning, exitcode=3 ",
         "образ другой основной версии (1), в устройстве 2"},
        {{1, 1, 9}, june, {1, 2, 3}, may, false, "Version in file 1.1 < in LU 1.2  - stop with warning, exitcode=3 ",
         "образ старее прошивки устройства: 1.1.9, в устройстве 1.2.3"},
        {{1, 2, 1}, june, {1, 2, 3}, may, false,
         "Version in file 1.2.1 < in LU 1.2.3  - stop with warning, exitcode=3 ",
         "образ старее прошивки устройства: 1.2.1, в устройстве 1.2.3"},
        {{1, 2, 3}, may, {1, 2, 3}, june, false, "Data in file 01.05.2024 <= in LU 01.06.2024 - stop with warning,exitcode=3",
         "в устройстве эта версия или новее"},
        {{1, 2, 3}, june, {1, 2, 3}, june, false,
         "Data in file 01.06.2024 <= in LU 01.06.2024 - stop with warning,exitcode=3", "в устройстве эта версия или новее"},
        {{1, 2, 3}, june, {1, 2, 3}, may, true, "", ""},
        {{1, 2, 3}, june, {1, 2, 3}, DBTime(), true, "", ""},
        {{1, 2, 4}, june, {1, 2, 3}, june, true, "", ""},
        {{1, 3, 0}, may, {1, 2, 3}, june, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const IdrellDialog::Verdict v = IdrellDialog::VersionVerdict(c.file, c.fileDate, c.unit, c.unitDate);
        EXPECT_EQ(v.load, c.load);
        EXPECT_EQ(v.line, c.line);
        EXPECT_EQ(v.cause.ToStr(), c.cause);
    }
    // The English causes are worded too.
    g_StringENU = true;
    const int other[3] = {7, 0, 0}, unit[3] = {1, 2, 3};
    EXPECT_EQ(IdrellDialog::VersionVerdict(other, june, unit, may).cause.ToStr(),
              "the image is of another major version (7), the device runs 1");
    g_StringENU = false;
    tavrtest::ResetStringTables();
}

// Every text the page engine and the image checks may ask of the window comes out of the
// program's tables, in both languages, with the conversions the engine fills in (the
// lookup once stopped short of the image refusals and showed "RUS4211").
TEST(IdrellTexts, EveryTextThePageEngineAsksForIsInBothTables)
{
    tavrtest::ResetStringTables();
    CAppStart::FillLibTables();
    Idrell_rc();
    IdrellENU_rc();
    tooltest::ExpectEveryEngineTextResolves([](int id) { return _S_(static_cast<unsigned short>(id)); });
    tavrtest::ResetStringTables();
}

}  // namespace

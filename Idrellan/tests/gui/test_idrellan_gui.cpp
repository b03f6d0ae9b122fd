// The V7 firmware programmer run in-process under Xvfb against the stand-in unit over UDP,
// as the firmware mass loader and the server configurator start it (unit address, port,
// node and device on the command line, the unit's key in the environment). The batch cases
// end with their exit codes; the process end is replaced by a recorder here and the real
// process is run by test_idrellan_process.
#include "Connect.h"
#include "IdrellanApp.h"
#include "IdrellanFrame.h"
#include "IdrellanRes.h"

#include "DeviceSilence.h"
#include "IapTexts.h"

#include "LiftUnit.h"
#include "base/Secrets.h"
#include "base/Utils.h"
#include "support/LoopbackSocket.h"
#include "support/ManualV7Clock.h"
#include "base/AppStart.h"
#include "support/TestHome.h"
#include "support/V7Packets.h"
#include "testsupport/FirmwareImage.h"
#include "testsupport/IapTextCheck.h"
#include "testsupport/ToolGuiTest.h"
#include "v7/ChallengeV7.h"
#include "text/StringTable.h"
#include "ui/AppStartUI.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/config.h>
#include <wx/textctrl.h>

wxIMPLEMENT_APP_NO_MAIN(IdrellanApp);

namespace {

[[maybe_unused]] ::testing::Environment* const g_Env =
    ::testing::AddGlobalTestEnvironment(new tooltest::ToolkitEnv);

using tooltest::PumpUntil;

std::atomic<int> g_Exit{-100};
const char* const kKey = "00112233445566778899AABBCCDDEEFF";

class IdrellanGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        g_Exit = -100;
        // The first end counts: the real process is gone after it.
        IdrellanApp::s_Exit = [](int code) {
            int none = -100;
            g_Exit.compare_exchange_strong(none, code);
        };
        IdrellanFrame::s_WaitNetMs = 1500;
        CLiftUnitOptions o;
        o.node = 4321;
        o.restartMs = 100;
        o.key.Set(DBString(kKey).c_str());
        m_Unit = std::make_unique<CLiftUnit>(o);
        // The unit runs version 1.2.2 from page 1; page 2 is empty.
        tooltest::ImageSpec old;
        old.version[3] = 2;
        old.name = "OLDFW";
        {
            std::lock_guard lk(m_Unit->Iap().m_Mutex);
            m_Unit->Iap().Install(1, tooltest::MakeImage(old), true);
            m_Unit->Iap().m_NumProc = 1;
            m_Unit->Iap().m_TypProc = 2;
        }
        Identity(2, 1);
        m_Unit->Start();
    }
    void TearDown() override
    {
        Finish();
        m_Unit->Stop();
        ::unsetenv("TAVR_UNIT_KEY");
    }
    void Identity(int build, int kind)
    {
        CUnitMemory::Identity id;
        id.version[0] = 1;
        id.version[1] = 2;
        id.version[2] = build;
        id.kind = kind;
        m_Unit->Memory().SetIdentity(id);
    }
    bool Start(std::vector<std::string> args)
    {
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
        args.insert(args.begin(), "Idrellan");
        for (const std::string& a : std::vector<std::string>{"-l::1", "-h" + std::to_string(m_Unit->Port()), "-i4321"})
            args.push_back(a);
        m_Args.Set(wxGetApp(), args);
        m_Running = wxGetApp().OnInit();
        if (m_Running)
            Frame()->Shared().m_PausePercent = 2;
        return m_Running;
    }
    void Finish()
    {
        if (IdrellanFrame* f = Frame())
            f->Close(true);
        PumpUntil([this] { return Frame() == nullptr; }, 5000);
        tooltest::PumpFor(50);
        if (m_Running)
            wxGetApp().OnExit();
        m_Running = false;
    }
    IdrellanFrame* Frame() { return wxGetApp().m_Frame; }
    std::string LogPath() const { return m_Home.Path() + "/TAVR/logs/Idrellan/bad/C0000001.log"; }
    std::string Log() { return tavrtest::ReadFile(LogPath()); }
    // The error line's notice of a lost link, and the line as one line (it is wrapped).
    static wxString Notice()
    {
        const IdrellanApp& app = wxGetApp();
        return _W_(IDS_IL_NO_LINK) + ": " + toWxString(devsilence::Unit(app.m_Node, app.m_UnitAddr, app.m_UnitPort));
    }
    wxString Shown()
    {
        wxString t = Frame()->ErrText();
        t.Replace("\n", " ");
        return t;
    }
    // A run by hand whose window has read the unit's pages (page 2 empty).
    void StartRead(std::vector<std::string> args)
    {
        ASSERT_TRUE(Start(std::move(args)));
        ASSERT_TRUE(PumpUntil([this] {
            return !Frame()->Page(0).IsRunning() && Frame()->Shared().s_TotlPage == 2 && Frame()->Page(2).m_Sost == 2;
        })) << Log();
    }
    // A load of page 2 begun, into a unit that falls silent at its second write request.
    CPage& LoadIntoAUnitFallingSilent()
    {
        {
            std::lock_guard lk(m_Unit->Iap().m_Mutex);
            m_Unit->Iap().m_SilentAfter = 2;
        }
        tooltest::ImageSpec s;
        s.size = 4096;
        Frame()->m_DialogAnswer = Image(s);
        Frame()->ClickedJob(2);
        return Frame()->Page(2);
    }
    std::string Image(const tooltest::ImageSpec& s) { return tooltest::WriteImage(m_Home.Path() + "/fw.b05", s); }
    void SlowOrSilentBatchLoads(int fragMs, int silentAfter);
    bool Exited(int ms = 30000)
    {
        return PumpUntil([] { return g_Exit != -100; }, ms);
    }

    tavrtest::ScopedHome m_Home;
    std::unique_ptr<CLiftUnit> m_Unit;
    TavrMessageBoxScript m_Boxes;
    tooltest::CommandLine m_Args;
    bool m_Running = false;
};

TEST_F(IdrellanGui, BatchLoadsANewerImageAndConfirmsItRuns)
{
    tooltest::ImageSpec s;
    s.size = 4096;  // five write requests of up to 31 fragments
    ASSERT_TRUE(Start({"-d0", "-m" + Image(s)}));
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 1) << Log();
    EXPECT_NE(Log().find("4321.0 stop with success, exitcode=1"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("00112233"), std::string::npos) << "the key never reaches the log";
    std::lock_guard lk(m_Unit->Iap().m_Mutex);
    EXPECT_EQ(m_Unit->Iap().m_Current, 2);
    EXPECT_EQ(m_Unit->Iap().m_Pages[1].data, tooltest::MakeImage(s));
    EXPECT_EQ(m_Unit->Iap().m_Writes, 5);
}

TEST_F(IdrellanGui, BatchLoadSurvivesALostLastFragment)
{
    tooltest::ImageSpec s;
    s.size = 4096;  // 128 fragments: four requests of 31, the last of 4 from fragment 124
    {
        std::lock_guard lk(m_Unit->Iap().m_Mutex);
        m_Unit->Iap().m_LoseLastFrag = true;
    }
    ASSERT_TRUE(Start({"-d0", "-m" + Image(s)}));
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 1) << Log();
    // The unit names fragment 127, the one it has not got: that fragment, and nothing the
    // unit already has, goes again.
    std::lock_guard lk(m_Unit->Iap().m_Mutex);
    EXPECT_EQ(m_Unit->Iap().m_Writes, 6);
    EXPECT_EQ(m_Unit->Iap().m_Pages[1].data, tooltest::MakeImage(s));
    EXPECT_EQ(m_Unit->Iap().m_Current, 2);
}

// A slow unit is no silent one: it acknowledges each write at once and answers when the
// fragments are written, later than one wait (12 to 14 s against 10 s in a run). The batch
// sends nothing again into it (the resend was refused "previous request not done" and the
// run given up) and loads; a unit that falls silent and is back within the horizon goes on.
// fragMs: per fragment, four to a request (350: 1.4 waits a request); silentAfter: write
// requests before the unit falls silent (-1: never), back 1.3 waits later.
void IdrellanGui::SlowOrSilentBatchLoads(int fragMs, int silentAfter)
{
    const int waitMs = IdrellanFrame::s_WaitNetMs, answerMs = IdrellanFrame::s_AnswerMs;
    IdrellanFrame::s_WaitNetMs = 1000;
    IdrellanFrame::s_AnswerMs = 4000;
    {
        std::lock_guard lk(m_Unit->Iap().m_Mutex);
        m_Unit->Iap().m_Frags = 4;
        m_Unit->Iap().m_FragMs = fragMs;
        m_Unit->Iap().m_SilentAfter = silentAfter;
    }
    tooltest::ImageSpec s;
    s.size = 32 * 12;  // three requests of four fragments
    ASSERT_TRUE(Start({"-d0", "-m" + Image(s)}));
    if (silentAfter > 0) {
        ASSERT_TRUE(PumpUntil([&] {
            std::lock_guard lk(m_Unit->Iap().m_Mutex);
            return m_Unit->Iap().m_SilentAfter < 0;
        })) << Log();
        tooltest::PumpFor(1300);
        m_Unit->SetSilent(false);
    }
    ASSERT_TRUE(Exited()) << Log();
    IdrellanFrame::s_WaitNetMs = waitMs;
    IdrellanFrame::s_AnswerMs = answerMs;
    EXPECT_EQ(g_Exit, 1) << Log();
    // Back from its silence the unit refuses the copy of a write it already has: logged,
    // and the load goes on.
    if (silentAfter < 0) {
        EXPECT_EQ(Log().find("(7)"), std::string::npos) << Log();
    }
    std::lock_guard lk(m_Unit->Iap().m_Mutex);
    EXPECT_EQ(m_Unit->Iap().m_Pages[1].data, tooltest::MakeImage(s));
    EXPECT_EQ(m_Unit->Iap().m_Current, 2);
    if (silentAfter < 0) {
        EXPECT_EQ(m_Unit->Iap().m_Writes, 3) << "a write went again into a busy unit";
    }
}

TEST_F(IdrellanGui, BatchOnASlowUnitLoadsWithoutSendingAgain) { SlowOrSilentBatchLoads(350, -1); }

TEST_F(IdrellanGui, BatchOnAUnitBackWithinTheHorizonLoads) { SlowOrSilentBatchLoads(0, 2); }

// Each programmer checks the image against what the unit names itself, in a batch run
// before it clears or writes anything.
TEST_F(IdrellanGui, BatchImageForAnotherModelIsRefusedAndNothingIsWritten)
{
    tooltest::ImageSpec s;
    s.typ = 0x1002;
    ASSERT_TRUE(Start({"-d0", "-m" + Image(s)}));
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 2);
    DBString refusal;
    refusal.Format(_S_(IDS_IL_OTHER_DEVICE).c_str(), 14, 0, 0x1001, 14, 0, 0x1002);
    EXPECT_NE(Log().find(refusal.ToStr()), std::string::npos) << Log();
    EXPECT_NE(Log().find("4321.0 stop due to failure, exitcode=2"), std::string::npos) << Log();
    std::lock_guard lk(m_Unit->Iap().m_Mutex);
    EXPECT_EQ(m_Unit->Iap().m_Writes, 0);
    EXPECT_EQ(m_Unit->Iap().m_Clears, 0);
    EXPECT_EQ(m_Unit->Iap().m_Activations, 0);
}

// The programmer's link to the unit against copies of what the unit sent and of every
// acknowledgement, from another port of its address and from another address: each is
// dropped and the link stays with the unit (a copy used to take the link, and every later
// request went to its sender). A packet the unit has not sent before, from another port,
// does not move the link by itself either; the unit's acknowledgement from there of the
// challenge the link sent there does.
TEST_F(IdrellanGui, CopiesNeverMoveTheLinkTheUnitsAcknowledgementFromItsNewPortDoes)
{
    ASSERT_TRUE(Start({"-d0"}));
    ASSERT_TRUE(PumpUntil([this] {
        return !Frame()->Page(0).IsRunning() && Frame()->Shared().s_TotlPage == 2 && Frame()->Page(2).m_Sost == 2;
    })) << Log();
    IdrellanApp& app = wxGetApp();
    CReceivV7& recv = *app.m_Receiv;
    CSendV7& link = *app.m_Send;
    CKeySys key;
    key.Set(DBString(kKey).c_str());
    auto packet = [&](unsigned char mark) { return tavrtest::UnitStatePacket(link.m_Ident, recv.m_Ident, key, mark); };
    auto port = [&] { return tavrtest::LinkPort(link); };
    const int unitPort = port();
    const auto taken = packet(1);
    ASSERT_TRUE(m_Unit->SendRaw(taken));
    tooltest::PumpFor(200);
    const tavrtest::WaitUntil wait = [](const std::function<bool()>& done) { return PumpUntil(done); };
    tavrtest::ExpectCopiesDropped(recv, link, taken, key, wait,
                                  [&](const std::vector<unsigned char>& d) { m_Unit->SendRaw(d); });
    EXPECT_EQ(port(), unitPort);
    EXPECT_EQ(Log().find("Changed IP:port"), std::string::npos) << Log();
    tavrtest::ExpectTheUnitFollowedOnceItAcknowledges(recv, link, packet(2), key, wait);
    // Not one of them opened a box ("Not known recipient: ..." with the bytes did).
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
}

// A person choosing a file is held to the same checks: an image cut short (its descriptor
// gone), one built for another processor variant, a pipe and one whose descriptor names
// another length are refused with their reasons on the window's error line, and the unit is
// left as it was.
TEST_F(IdrellanGui, InteractiveLoadRefusesAnImageThatDoesNotNameTheUnit)
{
    ASSERT_TRUE(Start({"-d0"}));
    ASSERT_TRUE(PumpUntil([this] {
        return !Frame()->Page(0).IsRunning() && Frame()->Shared().s_TotlPage == 2 && Frame()->Page(2).m_Sost == 2;
    })) << Log();
    tooltest::ImageSpec whole;
    whole.size = 4096;
    const std::vector<unsigned char> bytes = tooltest::MakeImage(whole);
    const std::string cut = m_Home.Path() + "/cut.b05";
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 2048);
    tooltest::ImageSpec variant;
    variant.typProc = 4;
    DBString otherVariant;
    otherVariant.Format(_S_(IDS_IL_BAD_VARIANT).c_str(), 2, 4);
    // A pipe is no image, and neither is one whose descriptor names another length: both
    // used to show the text's id ("RUS4211") in place of the text.
    const std::string pipe = m_Home.Path() + "/pipe.b05";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    tooltest::ImageSpec longer;
    longer.descrLength = 2048;
    DBString otherLength;
    otherLength.Format(_S_(IDS_IL_BAD_LENGTH).c_str(), 2048, 1024);
    const std::string length = tooltest::WriteImage(m_Home.Path() + "/length.b05", longer);
    // A text that ends with its last word is parted from the path.
    const std::pair<std::string, std::string> cases[] = {
        {cut, _S_(IDS_IL_NO_IFD).ToStr() + ": " + cut},
        {Image(variant), otherVariant.ToStr()},
        {pipe, _S_(IDS_IL_NOT_FILE).ToStr() + pipe},
        {length, otherLength.ToStr() + length},
    };
    for (const auto& c : cases) {
        // Named copies: a structured binding cannot be captured by the lambdas below in
        // every compiler the project builds with.
        const std::string& file = c.first;
        const std::string& error = c.second;
        Frame()->m_DialogAnswer = file;
        Frame()->ClickedJob(2);
        ASSERT_TRUE(PumpUntil([this] { return !Frame()->Page(2).IsRunning(); })) << Log();
        // The error line wraps its text at its width.
        auto shown = [this] {
            wxString t = Frame()->ErrText();
            // The line breaks between words, and after the slashes of a path too long for a line.
            t.Replace("/\n", "/");
            t.Replace("\n", " ");
            return t;
        };
        ASSERT_TRUE(PumpUntil([&] { return shown() == wxString::FromUTF8(error); })) << shown();
        EXPECT_TRUE(tavrtest::FileComesToHold(LogPath(), error)) << Log();
    }
    std::lock_guard lk(m_Unit->Iap().m_Mutex);
    EXPECT_EQ(m_Unit->Iap().m_Writes, 0);
    EXPECT_EQ(m_Unit->Iap().m_Activations, 0);
}

// The unit falls silent in the middle of an interactive load: once the job has given up, the
// row shows the page as the unit holds it (partly written, to be cleared), not the load's
// last progress, and its button clears the page instead of starting another load.
TEST_F(IdrellanGui, AfterTheUnitFallsSilentInALoadTheRowShowsThePageAndItsButtonClearsIt)
{
    IdrellanFrame::s_WaitNetMs = 300;
    ASSERT_NO_FATAL_FAILURE(StartRead({"-d0"}));
    CPage& page = LoadIntoAUnitFallingSilent();
    ASSERT_TRUE(PumpUntil([&] { return !page.IsRunning(); }, 30000)) << Log();
    ASSERT_TRUE(PumpUntil([&] { return page.m_pBtnJob->GetLabel() == Frame()->Text(4156).ToStr(); }))
        << page.m_pBtnJob->GetLabel();
    EXPECT_EQ(page.m_Sost, 1);
    // Partly written, in the unit's words: "Loading" read as a load still running.
    EXPECT_EQ(page.m_pTextSost->GetValue(), toWxString(Frame()->Text(iaptext::tPartial)));
    EXPECT_NE(page.m_pTextSost->GetValue(), toWxString(Frame()->Text(4129)));
    // The job's thread hands the error line to the window thread, which shows it in turn.
    EXPECT_TRUE(PumpUntil([this] { return Frame()->ErrText() != wxString(); })) << "the failure is told";
    Frame()->m_DialogAnswer.reset();
    Frame()->ClickedJob(2);
    EXPECT_EQ(page.m_typAsk, CPage::askClear) << "the row's button clears the page";
}

// A refresh the unit never answers leaves the loader's hardware field as the unit last
// reported it: "refreshing" stood there for good, long after the unit was back.
TEST_F(IdrellanGui, ARefreshTheUnitDoesNotAnswerLeavesTheLoadersRowAsLastReported)
{
    IdrellanFrame::s_WaitNetMs = 300;
    ASSERT_NO_FATAL_FAILURE(StartRead({"-d0", "-r1", "-w2000"}));
    CPage& loader = Frame()->Page(0);
    ASSERT_NE(loader.m_pTextHard, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !loader.IsRunning() && !loader.m_pTextHard->GetValue().empty(); }))
        << Log();
    const wxString reported = loader.m_pTextHard->GetValue();
    ASSERT_NE(reported, toWxString(Frame()->Text(iaptext::tRefreshShort)));
    m_Unit->SetSilent(true);
    loader.Ask(CPage::askRefresh);
    ASSERT_TRUE(PumpUntil([&] { return loader.m_pTextHard->GetValue() == toWxString(Frame()->Text(iaptext::tRefreshShort)); }));
    ASSERT_TRUE(PumpUntil([&] { return !loader.IsRunning(); }, 30000)) << Log();
    EXPECT_TRUE(PumpUntil([&] { return loader.m_pTextHard->GetValue() == reported; }))
        << loader.m_pTextHard->GetValue();
    m_Unit->SetSilent(false);
    tooltest::PumpFor(200);
    EXPECT_EQ(loader.m_pTextHard->GetValue(), reported);
}

// The error line says that the link is lost only while it is: a notice stands until the
// unit answers again (a Refresh that went well used to leave it there for good), and a
// notice raised before the unit's latest answers, delivered after them, is not shown.
TEST_F(IdrellanGui, ALinkLossNoticeStandsOnlyUntilTheUnitAnswersAgain)
{
    // Each packet sent once, so that packets are given up within a tick of the silence; the
    // refresh asks again after 3 s, long after the unit is back.
    IdrellanFrame::s_WaitNetMs = 3000;
    ASSERT_NO_FATAL_FAILURE(StartRead({"-d0", "-r1", "-w2000"}));
    IdrellanApp& app = wxGetApp();
    // The notice names the unit and what to check.
    const wxString notice = Notice();
    auto shown = [this] { return Shown(); };
    m_Unit->SetSilent(true);
    Frame()->SendWho();
    Frame()->SendWho();
    ASSERT_TRUE(PumpUntil([&] { return app.m_Send->Wind().Failures() >= 2; }));
    // The refresh's first request finds the link given up: the notice, while the unit is
    // silent, is true.
    Frame()->Page(0).Ask(CPage::askRefresh);
    ASSERT_TRUE(PumpUntil([&] { return shown() == notice; })) << shown();
    m_Unit->SetSilent(false);
    ASSERT_TRUE(PumpUntil([&] { return !Frame()->Page(0).IsRunning(); }, 30000)) << Log();
    tooltest::PumpFor(200);
    EXPECT_EQ(Frame()->ErrText(), wxString()) << "the unit answered the refresh, the link is not lost";

    // A notice of a moment before the unit's answers to a refresh comes after them.
    const long before = app.m_FromUnit.load();
    Frame()->Page(0).Ask(CPage::askRefresh);
    ASSERT_TRUE(PumpUntil([&] { return !Frame()->Page(0).IsRunning(); }, 30000)) << Log();
    ASSERT_GT(app.m_FromUnit.load(), before);
    auto* late = new wxCommandEvent(NO_LINK, -1);
    late->SetExtraLong(before);
    Frame()->GetEventHandler()->QueueEvent(late);
    tooltest::PumpFor(200);
    EXPECT_EQ(Frame()->ErrText(), wxString()) << "a notice from before the refresh was shown after it";
}

// A unit given up and then proven there again by the link is linked: the error line stops
// saying it is lost. The unit's answer to what the link asks comes from the unit itself,
// which a window for a device behind it never takes, so the link's own word is what takes
// the notice back (the line used to stand there until a request was answered); a text
// written since the notice stays.
TEST_F(IdrellanGui, ALinkLossNoticeGoesWhenTheLinkTakesTheUnitBack)
{
    ASSERT_NO_FATAL_FAILURE(StartRead({"-d0", "-r1", "-w2000"}));
    IdrellanApp& app = wxGetApp();
    CSendV7& send = *app.m_Send;
    tavrtest::ManualV7Clock clock;
    const wxString notice = Notice();
    auto shown = [this] { return Shown(); };
    // Two asks given up; the next send finds the window lost, and once the link's probes of
    // the unit's places have had their time unanswered, the loss is said.
    auto lose = [&] {
        m_Unit->SetSilent(true);
        const int failures = send.Wind().Failures();
        Frame()->SendWho();
        Frame()->SendWho();
        clock.Advance(send.m_MaxSend * send.m_TimeRepeat / 1000 + 1);
        ASSERT_TRUE(PumpUntil([&] { return send.Wind().Failures() >= failures + 2; })) << Log();
        Frame()->SendWho();
        ASSERT_TRUE(PumpUntil([&] { return send.IsLost(); })) << Log();
        EXPECT_NE(shown(), notice) << "told before the probes had their time";
        clock.Advance(CSendV7::s_TellLossAfter);
        ASSERT_TRUE(PumpUntil([&] { return shown() == notice; })) << shown() << Log();
        ASSERT_TRUE(send.IsLost());
    };

    // The unit answers again where it was: the link asks it, it answers, the line is empty.
    ASSERT_NO_FATAL_FAILURE(lose());
    m_Unit->SetSilent(false);
    clock.Advance(2 * CChallengeV7::s_Life + 1);
    ASSERT_TRUE(PumpUntil([&] { return !send.IsLost(); })) << Log();
    EXPECT_TRUE(PumpUntil([&] { return Frame()->ErrText().empty(); })) << shown();

    // The link taking the unit back, as its receiver does, with nothing from the unit for
    // the window meanwhile.
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "a text written since" : "the notice alone");
        ASSERT_NO_FATAL_FAILURE(lose());
        const long fromUnit = app.m_FromUnit.load();
        if (written)
            Frame()->ShowErr(DBString(L"Page 2 read"));
        send.SetLost(false);
        const wxString left = written ? wxString("Page 2 read") : wxString();
        EXPECT_TRUE(PumpUntil([&] { return Frame()->ErrText() == left; })) << shown();
        tooltest::PumpFor(200);
        EXPECT_EQ(Frame()->ErrText(), left);
        EXPECT_EQ(app.m_FromUnit.load(), fromUnit);
    }
    m_Unit->SetSilent(false);
}

// "Yes" to the question of a running row closes the question at once: the job is told to
// stop and the row shows the cancel (its text, the button greyed) while the job waits for the
// answer to the write in flight. The window is not held meanwhile: it used to wait in the
// answer's handler, the question painted on the screen, for as long as that wait lasts.
TEST_F(IdrellanGui, TheCancelQuestionClosesAtOnceAndTheRowShowsTheWait)
{
    IdrellanFrame::s_WaitNetMs = 10000;
    ASSERT_NO_FATAL_FAILURE(StartRead({"-d0"}));
    CPage& page = LoadIntoAUnitFallingSilent();
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lk(m_Unit->Iap().m_Mutex);
        return page.IsRunning() && m_Unit->Iap().m_SilentAfter < 0;
    })) << Log();
    m_Boxes.Answer(wxYES);
    Frame()->ClickedJob(2);
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_IL_ASK_CANCEL));
    EXPECT_TRUE(page.IsRunning()) << "the window waited for the job's end";
    ASSERT_TRUE(PumpUntil([&] {
        return page.m_pTextSost->GetValue() == toWxString(Frame()->Text(4105)) && !page.m_pBtnJob->IsEnabled();
    }, 2000)) << page.m_pTextSost->GetValue();
    ASSERT_TRUE(PumpUntil([&] { return !page.IsRunning(); }, 30000)) << Log();
    // Once the job has ended the row shows the page as the unit holds it, to be cleared.
    ASSERT_TRUE(PumpUntil([&] {
        return page.m_pBtnJob->IsEnabled() && page.m_pBtnJob->GetLabel() == toWxString(Frame()->Text(4156));
    })) << page.m_pBtnJob->GetLabel();
    EXPECT_EQ(page.m_Sost, 1);
}

// The error line tells the outcome of the job in hand: a refusal goes when the next load
// succeeds. An interactive activation renames the title with the version the unit then runs.
TEST_F(IdrellanGui, AGoodLoadEmptiesTheErrorLineAndAnActivationRenamesTheTitle)
{
    ASSERT_TRUE(Start({"-d0"}));
    ASSERT_TRUE(PumpUntil([this] {
        return !Frame()->Page(0).IsRunning() && Frame()->Shared().s_TotlPage == 2 && Frame()->Page(2).m_Sost == 2;
    })) << Log();
    EXPECT_NE(Frame()->GetTitle().Find(" 1.2.2"), wxNOT_FOUND) << Frame()->GetTitle();
    tooltest::ImageSpec variant;
    variant.typProc = 4;
    Frame()->m_DialogAnswer = Image(variant);
    Frame()->ClickedJob(2);
    ASSERT_TRUE(PumpUntil([this] { return !Frame()->Page(2).IsRunning() && Frame()->ErrText() != wxString(); }));
    tooltest::ImageSpec good;
    Frame()->m_DialogAnswer = Image(good);
    Frame()->ClickedJob(2);
    ASSERT_TRUE(PumpUntil([this] { return !Frame()->Page(2).IsRunning() && Frame()->Page(2).m_Sost == 3; }, 30000))
        << Log();
    tooltest::PumpFor(100);
    EXPECT_EQ(Frame()->ErrText(), wxString()) << "the old refusal is gone";
    Frame()->CurrPage(2);
    ASSERT_TRUE(PumpUntil([this] { return Frame()->GetTitle().Find(" 1.2.3") != wxNOT_FOUND; }, 30000))
        << Frame()->GetTitle() << Log();
}

TEST_F(IdrellanGui, TheSameImageLoadedTwiceStopsTheSecondRunWithAWarning)
{
    // The unit is of kind 1, whose processors a batch run used not to ask for.
    tooltest::ImageSpec s;
    ASSERT_TRUE(Start({"-d0", "-m" + Image(s)}));
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 1) << Log();
    Finish();
    int writes = 0;
    {
        std::lock_guard lk(m_Unit->Iap().m_Mutex);
        writes = m_Unit->Iap().m_Writes;
    }
    tooltest::PumpFor(300);  // the unit is back from its restart
    g_Exit = -100;
    ASSERT_TRUE(Start({"-d0", "-m" + Image(s)}));
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 3) << Log();
    EXPECT_NE(Log().find("4321.0 stop with warning, exitcode=3"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Data in file "), std::string::npos);
    std::lock_guard lk(m_Unit->Iap().m_Mutex);
    EXPECT_EQ(m_Unit->Iap().m_Writes, writes) << "nothing more was written";
}

// A later build of the version the unit runs is loaded: the same-version check is made
// when the unit is found, not again once the new image runs (it would then name itself).
TEST_F(IdrellanGui, BatchLaterBuildOfTheSameVersionIsLoadedAndEndsWithOne)
{
    tooltest::ImageSpec s;
    s.version[3] = 2;  // 1.2.2, what the unit runs
    s.built = 1717200000 + 86400;
    ASSERT_TRUE(Start({"-d0", "-m" + Image(s)}));
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 1) << Log();
    std::lock_guard lk(m_Unit->Iap().m_Mutex);
    EXPECT_EQ(m_Unit->Iap().m_Current, 2);
}

TEST_F(IdrellanGui, BatchImageForAnotherProcessorIsAFailureAndIsNotLoaded)
{
    Identity(2, 0);
    tooltest::ImageSpec s;
    s.typProc = 7;
    ASSERT_TRUE(Start({"-d0", "-m" + Image(s)}));
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 2);
    EXPECT_NE(Log().find("4321.0 stop due to failure, exitcode=2"), std::string::npos) << Log();
    EXPECT_NE(Log().find(_S_(IDS_IL_BAD_VARIANT).ToStr().substr(0, 20)), std::string::npos);
    std::lock_guard lk(m_Unit->Iap().m_Mutex);
    EXPECT_EQ(m_Unit->Iap().m_Writes, 0);
    EXPECT_EQ(m_Unit->Iap().m_Activations, 0);
}

TEST_F(IdrellanGui, BatchOlderImageIsLoaded)
{
    // Only the same version of the same or a later date stops a V7 batch run.
    tooltest::ImageSpec s;
    s.version[3] = 1;
    ASSERT_TRUE(Start({"-d0", "-m" + Image(s)}));
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 1) << Log();
}

TEST_F(IdrellanGui, BatchBadImageEndsStartUp)
{
    tooltest::ImageSpec bad;
    bad.descriptor = false;
    EXPECT_FALSE(Start({"-d0", "-m" + Image(bad)}));
    EXPECT_NE(Log().find(_S_(IDS_IL_NO_IFD).ToStr()), std::string::npos);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

// A unit that gives no who answer is named with what to check, in the box of a person's run
// and in the line of a batch run, which ends with 3 as before: a unit with another key is as
// silent as one that is not there (either used to end with the bare "no link with device").
TEST_F(IdrellanGui, AUnitThatDoesNotAnswerTheConnectionIsNamedWithWhatToCheck)
{
    IdrellanFrame::s_WhoSeconds = 1;
    struct Case
    {
        const char* what;
        bool wrongKey;
        bool batch;
    };
    const Case cases[] = {{"silent, batch", false, true}, {"another key, batch", true, true},
                          {"another key, by hand", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Unit->SetSilent(!c.wrongKey);
        m_Unit->SetWrongKey(c.wrongKey);
        g_Exit = -100;
        m_Boxes.Clear();
        std::vector<std::string> args = {"-d0"};
        if (c.batch)
            args.push_back("-m" + Image(tooltest::ImageSpec()));
        const bool started = Start(args);
        const DBString why = devsilence::Unit(4321, in6addr_loopback, m_Unit->Port());
        const std::string text = _S_(IDS_IL_NO_LINK).ToStr() + ": " + why.ToStr();
        EXPECT_NE(text.find("ключ"), std::string::npos) << text;
        if (c.batch) {
            ASSERT_TRUE(started);
            ASSERT_TRUE(Exited()) << Log();
            EXPECT_EQ(g_Exit, 3);
            EXPECT_NE(Log().find(text + " - 4321.0 stop with warning, exitcode=3"), std::string::npos) << Log();
        } else {
            ASSERT_TRUE(PumpUntil([this] { return m_Boxes.Count() > 0; })) << Log();
            EXPECT_EQ(m_Boxes.LastText().utf8_string(), text);
            EXPECT_EQ(g_Exit, -100);
        }
        Finish();
    }
    m_Unit->SetSilent(false);
    m_Unit->SetWrongKey(false);
    IdrellanFrame::s_WhoSeconds = 5;
}

TEST_F(IdrellanGui, BatchCancelledByClosingTheWindowEndsWithTwo)
{
    tooltest::ImageSpec s;
    s.size = 256 * 1024;
    ASSERT_TRUE(Start({"-d0", "-m" + Image(s)}));
    ASSERT_TRUE(PumpUntil([this] { return Frame()->Page(2).IsRunning() && Frame()->Page(2).AskSub() == 4; })) << Log();
    Frame()->Close(true);
    ASSERT_TRUE(Exited()) << Log();
    EXPECT_EQ(g_Exit, 2);
    EXPECT_NE(Log().find("4321.0 stop due to cancellation, exitcode=2"), std::string::npos) << Log();
}

// Closed in the middle of a load by hand (the window manager's close and SIGTERM come to the
// window as this close): the window goes with its job, nothing is activated, the unit still
// runs the page it ran, and the log ends with the stop line.
TEST_F(IdrellanGui, AnInteractiveLoadClosedMidwayLeavesTheUnitOnItsPage)
{
    ASSERT_NO_FATAL_FAILURE(StartRead({"-d0"}));
    int current = 0;
    {
        std::lock_guard lk(m_Unit->Iap().m_Mutex);
        current = m_Unit->Iap().m_Current;
        m_Unit->Iap().m_FragMs = 5;
    }
    tooltest::ImageSpec s;
    s.size = 64 * 1024;
    Frame()->m_DialogAnswer = Image(s);
    Frame()->ClickedJob(2);
    ASSERT_TRUE(PumpUntil([this] {
        std::lock_guard lk(m_Unit->Iap().m_Mutex);
        return m_Unit->Iap().m_Writes >= 2;
    })) << Log();
    ASSERT_TRUE(Frame()->Page(2).IsRunning());
    Frame()->Close(true);
    ASSERT_TRUE(PumpUntil([this] { return Frame() == nullptr; })) << Log();
    Finish();
    {
        std::lock_guard lk(m_Unit->Iap().m_Mutex);
        EXPECT_EQ(m_Unit->Iap().m_Activations, 0);
        EXPECT_EQ(m_Unit->Iap().m_Current, current);
    }
    std::string log = Log();
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r'))
        log.pop_back();
    EXPECT_TRUE(log.size() >= 4 && log.compare(log.size() - 4, 4, "Stop") == 0) << log;
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

TEST_F(IdrellanGui, InteractiveWindowInBothLanguages)
{
    for (bool enu : {false, true}) {
        std::vector<std::string> args = {"-d0"};
        if (enu)
            args.push_back("enu");
        ASSERT_TRUE(Start(args));
        ASSERT_TRUE(PumpUntil([this] {
            return !Frame()->Page(0).IsRunning() && Frame()->Shared().s_TotlPage == 2 && Frame()->Page(1).m_Sost == 3;
        })) << Log();
        tooltest::PumpFor(200);
        EXPECT_NE(Frame()->GetTitle().Find("Ident 4321.0"), wxNOT_FOUND);
        EXPECT_EQ(Frame()->Page(3).m_pBtnJob->GetLabel(), _W_(2253));
        tooltest::Screenshot(Frame(), enu ? "idrellan-en" : "idrellan-ru");
        Frame()->ClickedJob(4);
        EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_IL_PAGE_MISSING));
        Finish();
    }
}

TEST_F(IdrellanGui, TypedKeysReachTheProgramAndLeaveTheCommandLine)
{
    // The process's own arguments, which the system shows, beside the toolkit's copy.
    char prog[] = "Idrellan", preset[] = "-pPreset-Key-1", typed[] = "-kTyped-Key-2";
    char* process[] = {prog, preset, typed, nullptr};
    CSecretArgs::KeepProcessArgs(3, process);
    const bool started = Start({"-d0", "-pPreset-Key-1", "-kTyped-Key-2"});
    CSecretArgs::KeepProcessArgs(0, nullptr);
    ASSERT_TRUE(started);
    // The preset key fills the connection dialog's key; the unit's key came from the
    // environment, which wins over a typed one.
    EXPECT_EQ(wxGetApp().m_PresetKey, "Preset-Key-1");
    EXPECT_EQ(wxGetApp().m_KeyText, DBString(kKey));
    EXPECT_EQ(std::string(preset, sizeof preset - 1), "-p" + std::string(sizeof preset - 3, '\0'));
    EXPECT_EQ(std::string(typed, sizeof typed - 1), "-k" + std::string(sizeof typed - 3, '\0'));
    EXPECT_EQ(Log().find("Key-"), std::string::npos);
    // The window is closed once it has asked the unit what it holds.
    ASSERT_TRUE(PumpUntil([this] {
        return !Frame()->Page(0).IsRunning() && Frame()->Shared().s_TotlPage == 2 && Frame()->Page(1).m_Sost == 3;
    })) << Log();
    Finish();
}

TEST_F(IdrellanGui, AUnitsAnswerQueuedWhenTheWindowClosesStartsNoJob)
{
    ASSERT_TRUE(Start({"-d0"}));
    ASSERT_TRUE(PumpUntil([this] {
        return !Frame()->Page(0).IsRunning() && Frame()->Shared().s_TotlPage == 2 && Frame()->Page(1).m_Sost == 3;
    })) << Log();
    // The unit's identity answer is still queued for the window when the person closes it:
    // it must not start a page job that outlives the window.
    wxGetApp().m_UnitType = 0;
    CPackV7 answer;
    const unsigned char identity[16] = {0, 7};
    answer.SetAsk(CPackV7::typAskCmd, 0, 0, identity, sizeof identity);
    wxGetApp().m_InpV7.Put(answer);
    wxQueueEvent(Frame(), new wxCommandEvent(MNG_PACK));
    Frame()->Close(true);
    ASSERT_TRUE(PumpUntil([this] { return Frame() == nullptr; }, 5000));
    tooltest::PumpFor(50);
    EXPECT_EQ(Log().find("CPage::AskLift"), std::string::npos) << Log();
    Finish();
}

// ---------------------------------------------------------------- connection dialog

TEST(IdrellanConnect, DeviceCodesAndChecks)
{
    tavrtest::ResetStringTables();
    Idrellan_rc();
    const std::vector<wxString> list = CConnectRules::DeviceList();
    ASSERT_EQ(list.size(), 68u);
    EXPECT_EQ(CConnectRules::FindDevice(list, "2"), 1);
    EXPECT_EQ(CConnectRules::FindDevice(list, "25"), -1);
    EXPECT_TRUE(list[static_cast<size_t>(CConnectRules::FindDevice(list, "251"))].EndsWith(" 1"));
    EXPECT_EQ(CConnectRules::FindDevice(list, ""), 0);
    EXPECT_TRUE(list.back().StartsWith("188 "));
    EXPECT_EQ(CConnectRules::FindDevice(list, "252"), -1);
    struct Case
    {
        int kind, dev, port, node, refusal;
    } cases[] = {
        {1, 0, 4999, 2, IDS_IL_BAD_PORT},   {1, 0, 65535, 2, IDS_IL_BAD_PORT}, {1, 0, 5000, 2, 0},
        {1, 0, 65534, 2, 0},                {2, 0, 0, 0, IDS_IL_BAD_IDENT},    {3, 0, 0, 16777215, IDS_IL_BAD_IDENT},
        {0, 0, 0, 0, 0},                    {0, 255, 0, 0, IDS_IL_BAD_DEV},    {3, 254, 0, 16777214, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CConnectRules::Check(c.kind, c.dev, c.port, c.node), c.refusal) << c.kind << " " << c.port;
    const auto e = CConnectRules::ForKind(3);
    EXPECT_FALSE(e.port);
    EXPECT_FALSE(e.addr);
    EXPECT_TRUE(e.key);
    EXPECT_TRUE(e.node);
    tavrtest::ResetStringTables();
}

TEST_F(IdrellanGui, ConnectDialogRemembersTheChoiceButNeverTheKey)
{
    wxGetApp().m_CmdConnect = false;
    wxGetApp().m_PresetKey.clear();
    for (bool enu : {false, true}) {
        g_StringENU = enu;
        TAVRLibENU_rc();
        Idrellan_rc();
        IdrellanENU_rc();
        CAppStartUI::SetNames(wxGetApp(), "Idrellan");
        auto* dlg = new CConnect(false);
        dlg->Show();
        dlg->InitDialog();
        tooltest::PumpFor(100);
        if (!enu) {
            EXPECT_EQ(dlg->m_Port, 46000);
            EXPECT_EQ(dlg->m_Node, 2);
            EXPECT_EQ(dlg->m_pDevices->GetSelection(), 0);
        }
        tooltest::Screenshot(dlg, enu ? "idrellan-connect-en" : "idrellan-connect-ru");
        dlg->m_pCodDev->SetValue("2");
        EXPECT_EQ(dlg->m_pDevices->GetSelection(), 1);
        // kind 1, a port out of range: the dialog stays and says why.
        dlg->m_pKind[1]->SetValue(true);
        dlg->m_TypConnect = 1;
        dlg->m_pAddr->SetValue("::1");
        dlg->m_pPort->SetValue("4999");
        dlg->m_pKey->SetValue("my secret key 1");
        EXPECT_FALSE(dlg->Connect());
        EXPECT_EQ(dlg->Refusal(), _W_(IDS_IL_BAD_PORT));
        dlg->m_pPort->SetValue("5000");
        EXPECT_TRUE(dlg->Connect());
        dlg->Destroy();
        tooltest::PumpFor(50);
        wxConfigBase::Get()->Flush();
    }
    const std::string stored = tavrtest::ReadFile(m_Home.Path() + "/.Idrellan");
    EXPECT_NE(stored.find("IPPort=5000"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    g_StringENU = false;
}

// Started by a tool with an address, a key in the environment and no usable device code,
// the program asks for the device alone: the dialog's empty key field must not replace the
// starter's key, nor its stored address the command line's.
TEST_F(IdrellanGui, AFixedDialogTakesTheDeviceAloneAndKeepsTheStartersKey)
{
    IdrellanApp& app = wxGetApp();
    app.m_CmdConnect = true;
    app.m_KeyText = DBString("00112233445566778899AABBCCDDEEFF");
    app.m_PresetKey = "00112233445566778899AABBCCDDEEFF";
    app.m_UnitAddr = IP6FromStr("::1");
    app.m_UnitPort = 47123;
    app.m_Node = 5;
    app.m_TypConnect = 1;
    app.m_CodDev = 0;
    // The settings store is made again under this test's home (an earlier test's is gone).
    delete wxConfigBase::Set(nullptr);
    auto* dlg = new CConnect(true);
    dlg->Show();
    dlg->InitDialog();
    tooltest::PumpFor(50);
    EXPECT_FALSE(dlg->m_pKey->IsEnabled());
    dlg->m_pCodDev->SetValue("251");
    ASSERT_TRUE(dlg->Connect());
    dlg->CopyTo(app);
    dlg->Destroy();
    tooltest::PumpFor(50);
    // The dialog stored its choice: written now, while the test's home still exists.
    wxConfigBase::Get()->Flush();
    delete wxConfigBase::Set(nullptr);
    EXPECT_EQ(app.m_CodDev, 251);
    EXPECT_EQ(app.m_KeyText.ToStr(), "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(app.m_PresetKey, "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(app.m_UnitPort, 47123);
    EXPECT_EQ(app.m_Node, 5);
    EXPECT_EQ(app.m_TypConnect, 1);
    const in6_addr loopback = IP6FromStr("::1");
    EXPECT_EQ(std::memcmp(&app.m_UnitAddr, &loopback, sizeof loopback), 0);
    app.m_CmdConnect = false;
    app.m_KeyText = DBString();
    app.m_PresetKey.clear();
}

// "By USB port" with no port chosen in the connection dialog: the window used to open the
// serial folder itself. It says that the folder holds no port, names the folder, and closes.
TEST_F(IdrellanGui, AUsbConnectionWithoutAPortSaysThatTheSerialFolderHoldsNone)
{
    const std::string folder = m_Home.Path() + "/serial/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ::setenv("TAVR_SERIAL_DIR", folder.c_str(), 1);
    const auto dialog = IdrellanApp::s_ConnectDialog;
    IdrellanApp::s_ConnectDialog = [](IdrellanApp& app, bool) {
        app.m_TypConnect = 0;
        app.m_PortName.clear();
        return true;
    };
    m_Args.Set(wxGetApp(), {"Idrellan"});
    m_Running = wxGetApp().OnInit();
    IdrellanApp::s_ConnectDialog = dialog;
    ASSERT_TRUE(m_Running);
    ASSERT_TRUE(PumpUntil([this] { return m_Boxes.Count() >= 1; })) << Log();
    DBString text;
    text.Format(_S_(43972).c_str(), DBString(folder).c_str());
    EXPECT_EQ(m_Boxes.Calls()[0].text, toWxString(text));
    EXPECT_TRUE(PumpUntil([this] { return Frame() == nullptr; }, 5000));
    ::unsetenv("TAVR_SERIAL_DIR");
}

// Every text the page engine and the image checks may ask of the window comes out of the
// program's tables, in both languages, with the conversions the engine fills in (the
// lookup once stopped short of the image refusals and showed "RUS4211").
TEST(IdrellanTexts, EveryTextThePageEngineAsksForIsInBothTables)
{
    tavrtest::ResetStringTables();
    CAppStart::FillLibTables();
    Idrellan_rc();
    IdrellanENU_rc();
    tooltest::ExpectEveryEngineTextResolves(
        [](int id) { return _S_(static_cast<unsigned short>(IdrellanFrame::OwnTextId(id))); });
    tavrtest::ResetStringTables();
}

}  // namespace


// The dump tool run in-process under Xvfb as its users run it: by hand on a serial port,
// and started by the server configurator for a unit of its list (the network options),
// against the stand-in unit: detection, a read saved to a dump file, the dump written back.
#include "HolliskApp.h"
#include "HolliskRes.h"
#include "MainFrame.h"

#include "LiftUnit.h"
#include "base/FileSave.h"
#include "support/TestHome.h"
#include "testsupport/ToolGuiTest.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

// Defines wxGetApp() without a main function, since the test runner brings its own.
wxIMPLEMENT_APP_NO_MAIN(HolliskApp);

namespace {

// Registered during static initialisation, before the tests run; googletest takes ownership of the
// object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_Env =
    ::testing::AddGlobalTestEnvironment(new tooltest::ToolkitEnv);

using tooltest::Pump;
using tooltest::PumpUntil;

// Runs the real application object inside the test process. A test calls StartUnit first if it
// needs a unit, then Start, and drives the window by pumping events; TearDown closes whatever is
// still open.
class HolliskGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        m_Serial = m_Home.Path() + "/serial";
        ::setenv("TAVR_SERIAL_DIR", m_Serial.c_str(), 1);
    }
    void TearDown() override
    {
        // Destroying a top-level window is deferred to the event loop, so events are pumped until
        // the frame pointer clears. OnExit follows only when OnInit succeeded, and the unit stops
        // last, so that it can still answer while the tool closes.
        if (MainFrame* f = Frame())
            f->Destroy();
        tooltest::PumpUntil([this] { return Frame() == nullptr; }, 2000);
        tooltest::PumpFor(100);
        if (m_Running)
            wxGetApp().OnExit();
        if (m_Unit)
            m_Unit->Stop();
        ::unsetenv("TAVR_SERIAL_DIR");
    }
    bool Start(std::vector<std::string> args)
    {
        args.insert(args.begin(), "Hollisk");
        m_Args.Set(wxGetApp(), args);
        m_Running = wxGetApp().OnInit();
        return m_Running;
    }
    void StartUnit(const std::string& key)
    {
        // An empty key leaves the unit on its default key option.
        CLiftUnitOptions o;
        if (!key.empty())
            o.key.Set(DBString(key).c_str());
        o.node = 77;
        o.restartMs = 300;
        m_Unit = std::make_unique<CLiftUnit>(o);
        m_Unit->Start();
        std::vector<unsigned char> image(2048);
        // The pattern makes misplaced data visible: byte 0 is 1, byte 1 is 14, byte 20 is 261 cut
        // to 5. Neighbouring 128-byte blocks differ, as block 0 starts with 1 and block 1 with
        // 129.
        for (int i = 0; i < 2048; ++i)
            image[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 13 + 1);
        m_Unit->Memory().SetImage(image);
    }
    MainFrame* Frame() { return wxGetApp().m_Frame; }
    wxString Status(int type) { return Frame()->GetControls(type).statusText->GetLabel(); }
    std::string Log()
    {
        return tavrtest::ReadFile(m_Home.Path() + "/TAVR/logs/Hollisk/bad/C0000001.log");
    }
    // The controller being free is not enough: the button is enabled again by the window, perhaps
    // some events later. Wait for this before starting another operation.
    bool Idle()
    {
        return PumpUntil([this] { return !Frame()->Controller().IsActive() && !Frame()->Controller().IsDetecting() &&
                                         Frame()->GetControls(1).actionButton->IsEnabled(); });
    }

    // Declared first and so destroyed last: the temporary home outlives the other members.
    tavrtest::ScopedHome m_Home;
    std::string m_Serial;
    TavrMessageBoxScript m_Boxes;
    tooltest::CommandLine m_Args;
    std::unique_ptr<CLiftUnit> m_Unit;
    bool m_Running = false;
};

// Node 0 counts as no node, and the upper-case -G12 is accepted, so that case gets as far as the
// missing port. Each refusal makes OnInit return false after one box and before a window exists.
TEST_F(HolliskGui, NetworkOptionsWithoutNodeOrPortEndWithoutAWindow)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* text;
    } cases[] = {
        {{"-h4000"}, "Missing -g<Ident>"},
        {{"-g0"}, "Missing -g<Ident>"},
        {{"-G12", "-e::1"}, "Missing -h<Port>"},
    };
    for (const Case& c : cases) {
        m_Boxes.Clear();
        EXPECT_FALSE(Start(c.args));
        EXPECT_EQ(Frame(), nullptr);
        ASSERT_EQ(m_Boxes.Count(), 1u);
        EXPECT_EQ(m_Boxes.LastText(), c.text);
        EXPECT_EQ(m_Boxes.Calls()[0].caption, "Hollisk");
    }
    m_Running = false;
}

TEST_F(HolliskGui, SerialLayoutListsDevicesAndRefusesAReadWithoutOne)
{
    ASSERT_TRUE(Start({}));
    ASSERT_NE(Frame(), nullptr);
    EXPECT_FALSE(Frame()->IsCompact());
    EXPECT_EQ(Frame()->GetControls(1).portChoice->GetCount(), 0u);
    // The refusal shows in two stages: the status changes at once, while the box and the more
    // exact status come only when events are pumped.
    Frame()->StartReadRequest();
    EXPECT_EQ(Status(1), _W_(IDS_HK_READ_REFUSED));
    ASSERT_TRUE(PumpUntil([this] { return m_Boxes.Count() == 1; }));
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_HK_NO_PORT));
    EXPECT_EQ(Status(1), _W_(IDS_HK_NO_PORT));

    // Four device files give two choices, so the list leaves some names out.
    tavrtest::WriteFile(m_Serial + "/usb-FTDI_unit-if00-port0", "");
    tavrtest::WriteFile(m_Serial + "/usb-Lemdar_MMI-if00", "");
    tavrtest::WriteFile(m_Serial + "/usb-Voice_Box-if00", "");
    tavrtest::WriteFile(m_Serial + "/usb-Second-if00", "");
    Frame()->UpdateCOMPorts();
    wxChoice* c = Frame()->GetControls(2).portChoice;
    ASSERT_EQ(c->GetCount(), 2u);
    // Refilling the list must keep the selection by name, or a refresh would silently move the
    // user to another device. The request then carries the full path, not the name shown.
    c->SetStringSelection("usb-Second-if00");
    Frame()->UpdateCOMPorts();
    EXPECT_EQ(c->GetStringSelection(), "usb-Second-if00");
    EXPECT_EQ(Frame()->MakeRequest(Frame()->GetControls(2)).port, m_Serial + "/usb-Second-if00");
    EXPECT_EQ(Frame()->MakeRequest(Frame()->GetControls(2)).file, "");
}

class HolliskUnitGui : public HolliskGui, public ::testing::WithParamInterface<bool>
{
};
INSTANTIATE_TEST_SUITE_P(Languages, HolliskUnitGui, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "Russian"; });

TEST_P(HolliskUnitGui, StartedForAUnitItReadsADumpAndWritesItBack)
{
    const std::string key = "0123456789abcdefABCDEF0123456789";
    StartUnit(key);
    // The server configurator hands the unit's key over in the environment.
    ::setenv("TAVR_UNIT_KEY", key.c_str(), 1);
    // The real key travels only in the environment; the command line has stars in its place. Start
    // must remove the variable once it has run, which the check below confirms.
    std::vector<std::string> args = {"-g77", "-e::1", "-h" + std::to_string(m_Unit->Port()), "-k****"};
    if (GetParam())
        args.push_back("enu");
    ASSERT_TRUE(Start(args));
    EXPECT_EQ(std::getenv("TAVR_UNIT_KEY"), nullptr);
    ASSERT_TRUE(Frame()->IsCompact());
    EXPECT_EQ(Frame()->GetControls(1).portChoice, nullptr);
    // One detection serves both pages, so the write page and the read page show the same status.
    ASSERT_TRUE(PumpUntil([this] { return Status(2) == _W_(IDS_HK_DETECTED); })) << Log();
    EXPECT_EQ(Status(1), _W_(IDS_HK_DETECTED));
    EXPECT_EQ(m_Boxes.Count(), 0u);
    tooltest::Screenshot(Frame(), GetParam() ? "hollisk-network-en" : "hollisk-network-ru");

    // Read, and save the dump where the dialog is answered.
    const std::string dump = m_Home.Path() + "/TAVR/etc/Hollisk/dumps/unit77.dmp";
    // Stands in for the file dialog, which would otherwise block the test. Set it before each
    // operation that asks for a path.
    Frame()->m_DialogAnswer = dump;
    Frame()->StartReadRequest();
    // Checked before any event is pumped: the button must be disabled within the call itself,
    // leaving no gap for a second click.
    EXPECT_FALSE(Frame()->GetControls(1).actionButton->IsEnabled());
    ASSERT_TRUE(PumpUntil([this] { return m_Boxes.Count() == 1; })) << Log();
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_HK_SAVED));
    EXPECT_NE(m_Boxes.Calls()[0].style & wxICON_INFORMATION, 0);
    EXPECT_EQ(Status(1), _W_(IDS_HK_SAVED));
    EXPECT_EQ(Frame()->GetControls(1).progressGauge->GetValue(), 100);
    ASSERT_TRUE(Idle());
    // Loading the file back through the decryption and comparing all 2048 bytes proves the whole
    // path from the unit's memory to the disk.
    NVRAM loaded;
    ASSERT_TRUE(Crypto::LoadEncrypted(dump, loaded));
    const std::vector<unsigned char> unit = m_Unit->Memory().Image();
    EXPECT_TRUE(std::equal(unit.begin(), unit.end(), loaded.Image()));
    EXPECT_EQ(MainFrame::GetInitialDumpPath(false), dump);

    // A dump that cannot be saved is told with its reason, in the box and the log, and the
    // dump of the first read stays.
    const std::string before = tavrtest::ReadFile(dump);
    // A directory under the chosen name makes the save fail with EISDIR, whatever rights the test
    // runs with.
    const std::string folder = m_Home.Path() + "/TAVR/etc/Hollisk/dumps/a folder.dmp";
    std::filesystem::create_directories(folder);
    Frame()->m_DialogAnswer = folder;
    Frame()->StartReadRequest();
    ASSERT_TRUE(PumpUntil([this] { return m_Boxes.Count() == 2; })) << Log();
    const wxString told = toWxString(SaveFailureText(folder, EISDIR));
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_HK_SAVE_FAILED) + "\n" + told);
    EXPECT_NE(m_Boxes.Calls()[1].style & wxICON_ERROR, 0);
    EXPECT_EQ(Status(1), _W_(IDS_HK_SAVE_FAILED));
    EXPECT_EQ(tavrtest::ReadFile(dump), before);
    ASSERT_TRUE(Idle());
    // The log is polled, as the line may reach the file later than the box appears.
    EXPECT_TRUE(PumpUntil([&] { return Log().find(told.utf8_string()) != std::string::npos; })) << Log();

    // The unit forgets its memory; the dump goes back with the echo check and a restart.
    m_Unit->Memory().SetImage(std::vector<unsigned char>(2048, 0));
    // The path now answers the write's dialog. With the unit's memory zeroed above, matching bytes
    // can only come from this write.
    Frame()->m_DialogAnswer = dump;
    wxCommandEvent click(wxEVT_BUTTON);
    Frame()->GetControls(2).actionButton->Command(click);
    ASSERT_TRUE(PumpUntil([this] { return m_Boxes.Count() == 3; })) << Log();
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_HK_WRITE_DONE));
    EXPECT_EQ(Status(2), _W_(IDS_HK_WRITE_DONE));
    // The restart leaves from the window's thread: its events go on while this waits.
    EXPECT_TRUE(PumpUntil([this] { return m_Unit->GetStats().restarts == 1; })) << Log();
    const std::vector<unsigned char> after = m_Unit->Memory().Image();
    // Only the ranges a write sends are compared; the rest of the unit's memory is never written
    // and keeps its zeros.
    for (const auto& b : MainFrameController::WriteBlocks)
        for (int i = b.offset; i < b.offset + b.length; ++i)
            ASSERT_EQ(after[static_cast<size_t>(i)], unit[static_cast<size_t>(i)]) << i;
    ASSERT_TRUE(Idle());
    Frame()->Notebook()->SetSelection(1);
    tooltest::Screenshot(Frame(), GetParam() ? "hollisk-written-en" : "hollisk-written-ru");

    const std::string log = Log();
    // The first ten characters of the key are enough to show that it did not leak into the log,
    // while the start line with the other options must be there.
    EXPECT_EQ(log.find("0123456789"), std::string::npos);
    EXPECT_NE(log.find("Start v1.0.2 Hollisk -g77 -e::1"), std::string::npos) << log;
}

// Runs the application twice in one process, so each pass does the full closing sequence itself.
// Clearing m_Running keeps TearDown from calling OnExit a second time.
TEST_F(HolliskGui, SerialWindowInBothLanguages)
{
    tavrtest::WriteFile(m_Serial + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "");
    for (bool enu : {false, true}) {
        ASSERT_TRUE(Start(enu ? std::vector<std::string>{"enu"} : std::vector<std::string>{}));
        tooltest::Screenshot(Frame(), enu ? "hollisk-serial-en" : "hollisk-serial-ru");
        EXPECT_EQ(Frame()->GetControls(1).actionButton->GetLabel(), enu ? "Read and save" : wxString::FromUTF8("Считать и сохранить"));
        Frame()->Destroy();
        tooltest::PumpUntil([this] { return Frame() == nullptr; }, 2000);
        tooltest::PumpFor(100);
        wxGetApp().OnExit();
        m_Running = false;
    }
}

TEST_F(HolliskGui, DetectionThatFailsShowsWhyAndCloses)
{
    StartUnit("");
    m_Unit->SetSilent(true);
    ASSERT_TRUE(Start({"-g77", "-e::1", "-h" + std::to_string(m_Unit->Port())}));
    MainFrame* f = Frame();
    auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    // The lambda shares the time value with the test, so moving it forward by 6 s passes the 5 s
    // limit at the window's next timer check, without a real wait.
    f->Controller().SetClock([now] { return *now; });
    *now += std::chrono::seconds(6);
    ASSERT_TRUE(PumpUntil([this] { return m_Boxes.Count() == 1; }));
    // No language option was given, so the text is Russian. It names the node, address and port,
    // which tells the user what to check.
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Тайм-аут ожидания ответа устройства: ЛБ 77 (::1, порт " +
                                                    std::to_string(m_Unit->Port()) +
                                                    ") не ответил: проверьте адрес, порт и ключ");
    // The window must close by itself after the box; the test does not destroy it.
    EXPECT_TRUE(PumpUntil([this] { return Frame() == nullptr; }));
}

}  // namespace

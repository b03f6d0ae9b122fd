// The loader run in-process under Xvfb against the stand-in server of a whole installation,
// with the real programmers Idrell and Idrellan found on PATH: it connects through its
// dialog, discovers every device, downloads the firmware archive over HTTPS, and updates
// every ticked device until the tree shows each one current. Pictures of the windows in
// both languages go to $TOOL_SHOT_DIR.
#include "ConnectionDialog.h"
#include "DeviceFilter.h"
#include "DeviceTree.h"
#include "FwServer.h"
#include "LoaderSteps.h"
#include "MainFrame.h"
#include "OvrellApp.h"
#include "OvrellLinks.h"
#include "OvrellRes.h"

#include "ToolGuiTest.h"
#include "support/OvrellTest.h"
#include "support/OvrellWindows.h"

#include "support/Flood.h"
#include "support/TestHome.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/weakref.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

wxIMPLEMENT_APP_NO_MAIN(Application);

using namespace tooltest;
using namespace ovtest;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Ovrell"), true);

class Loader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        CFwPlan plan;
        plan.subnets = 1;
        plan.units = 1;
        plan.devices = 2;
        plan.v7Units = 2;
        plan.terminals = 1;
        server = std::make_unique<CFwServer>(plan, home.Path() + "/server");
        server->Start();
        ::setenv("SSL_CERT_FILE", server->CaFile().c_str(), 1);
        const char* path = std::getenv("PATH");
        m_Path = path != nullptr ? path : "";
        const std::string bin = std::string(TAVR_BINARY_DIR);
        ::setenv("PATH", (bin + "/Idrell:" + bin + "/Idrellan:" + m_Path).c_str(), 1);
    }
    void TearDown() override
    {
        if (MainFrame* f = FindTop<MainFrame>())
            f->Destroy();
        if (auto* d = FindTop<ConnectionDialog>())
            d->Destroy();
        Pump();
        wxGetApp().OnExit();
        wxGetApp().core.reset();
        ::setenv("PATH", m_Path.c_str(), 1);
        ::unsetenv("SSL_CERT_FILE");
        server->Stop();
    }

    // Start-up as the program does it, in the given language; returns the first window.
    ConnectionDialog* StartLoader(bool english)
    {
        std::vector<std::string> args = {"Ovrell"};
        if (english)
            args.push_back("enu");
        EXPECT_TRUE(wxGetApp().Start(args));
        auto* dialog = new ConnectionDialog();
        dialog->Show();
        Pump();
        return dialog;
    }

    MainFrame* Connect(ConnectionDialog* dialog, const std::string& shot)
    {
        Click(dialog->btnServer);
        dialog->cmbAddress->SetValue("localhost");
        dialog->txtPort->SetValue(std::to_string(server->CfgPort()));
        Pump();
        Shot(dialog, shot);
        Click(dialog->btnConnect);
        MainFrame* frame = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return (frame = FindTop<MainFrame>()) != nullptr; }, std::chrono::seconds(20)));
        wxConfigBase::Get()->Write("/Firmware/Host", wxString::Format("localhost:%d", server->WebPort()));
        return frame;
    }

    void Discover(MainFrame* frame)
    {
        ASSERT_TRUE(PumpUntil([&] { return frame->txtRemaining->GetLabel() == _W_(IDS_OV_DONE); },
                              std::chrono::seconds(50)));
        EXPECT_EQ(frame->txtPercent->GetLabel(), "100%");
        const loader::Census c = loader::Count(Core());
        EXPECT_EQ(c.total, 6);  // 2 bus devices, 2 units, 2 terminals
        EXPECT_EQ(c.answered, 6);
    }

    void Online(MainFrame* frame)
    {
        TavrMessageBoxScript boxes({wxYES});
        Click(frame->tglOnline);
        ASSERT_TRUE(PumpUntil([&] { return !frame->IsBusy(); }, std::chrono::seconds(30)));
        EXPECT_EQ(frame->Status(), _W_(IDS_OV_DOWNLOAD_DONE)) << boxes.LastText();
        EXPECT_EQ(frame->txtFirmwareCount->GetLabel(), "4");
        EXPECT_EQ(frame->txtSource->GetLabel(), _W_(IDS_OV_ONLINE));
        const loader::Rings r = loader::CountRings(Core());
        EXPECT_EQ(r.outdated, 7);  // the six devices and slot 7
    }

    // Connected, discovered and loaded online, with every device ticked and Update pressed.
    MainFrame* StartUpdate()
    {
        ConnectionDialog* dialog = StartLoader(false);
        Core().timing.whoRetryMs = 3000;
        MainFrame* frame = Connect(dialog, "");
        if (frame == nullptr)
            return nullptr;
        Discover(frame);
        Online(frame);
        frame->deviceTree->CheckAll();
        Click(frame->btnUpdate);
        return frame;
    }

    std::string ShotName(const char* what, bool english) { return std::string("ovrell-") + what + (english ? "-en" : "-ru"); }

    tavrtest::ScopedHome home;
    std::unique_ptr<CFwServer> server;
    std::string m_Path;
};

TEST_F(Loader, DiscoversDownloadsAndUpdatesEveryDeviceWithTheRealProgrammers)
{
    ConnectionDialog* dialog = StartLoader(false);
    Core().timing.whoRetryMs = 3000;
    Shot(dialog, "ovrell-connect-ru");
    MainFrame* frame = Connect(dialog, "ovrell-server-ru");
    ASSERT_NE(frame, nullptr);
    // The bar is as full as its text says: empty before the discovery's first tick, which on
    // a loaded machine may have come (and found every device) while the frame was shown.
    const int range = frame->gauge->GetRange();
    EXPECT_EQ(frame->txtPercent->GetLabel(),
              wxString::Format("%d%%", range > 0 ? frame->gauge->GetValue() * 100 / range : 0));
    const wxString title = frame->GetTitle();
    EXPECT_TRUE(title == "Ovrell | tavrserver(::1)" || title == "Ovrell | tavrserver(127.0.0.1)") << title;
    // "localhost" may resolve to either family; the programmers are given the address used.
    const std::string host = title.Contains("::1") ? "::1" : "127.0.0.1";
    Discover(frame);
    ExpandAll(frame->deviceTree);
    Shot(frame, "ovrell-discovered-ru");
    Online(frame);
    ExpandAll(frame->deviceTree);
    Shot(frame, "ovrell-outdated-ru");

    frame->deviceTree->CheckAll();
    Click(frame->btnUpdate);
    EXPECT_TRUE(frame->IsBusy());
    EXPECT_FALSE(frame->btnUpdate->IsEnabled());
    ASSERT_TRUE(PumpUntil([&] { return !frame->IsBusy(); }, std::chrono::minutes(5)));
    EXPECT_EQ(frame->Status(), _W_(IDS_OV_UPDATE_DONE));
    EXPECT_EQ(frame->gauge->GetValue(), frame->gauge->GetRange());
    EXPECT_EQ(frame->txtPercent->GetLabel(), "100%");
    // Each updated slot is asked with a device request (58, value 0), which the slot itself
    // leaves unanswered.
    const std::vector<std::string> busLog = server->m_Bus->Log();
    EXPECT_TRUE(std::any_of(busLog.begin(), busLog.end(), [](const std::string& l) {
        return l.rfind("device request ", 0) == 0 && l.find(" for 1:7:") != std::string::npos;
    }));
    // The devices come back and report the new firmware.
    EXPECT_TRUE(PumpUntil([&] { return loader::CountRings(Core()).actual == 7; }, std::chrono::seconds(40)))
        << loader::CountRings(Core()).outdated << " outdated, " << loader::CountRings(Core()).errors << " errors";
    EXPECT_TRUE(server->install.AllCurrent());
    // Every row of the tree says so.
    DeviceTree* tree = frame->deviceTree;
    int rows = 0;
    for (wxTreeListItem g = tree->GetFirstChild(tree->GetRootItem()); g.IsOk(); g = tree->GetNextSibling(g))
        for (wxTreeListItem i = tree->GetFirstChild(g); i.IsOk(); i = tree->GetNextItem(i)) {
            if (i == tree->GetNextSibling(g))
                break;
            ++rows;
            EXPECT_EQ(tree->GetItemText(i, tree->colState), _W_(IDS_OV_ST_ACTUAL)) << tree->GetItemText(i, 1);
        }
    EXPECT_EQ(rows, 7);
    // The report lines are in the error log, the key masked.
    const std::string log = tavrtest::ReadFile(home.Path() + "/TAVR/logs/Ovrell/bad/C0000001.log");
    EXPECT_NE(log.find("Idrellan -l" + host + " "), std::string::npos) << log;
    EXPECT_NE(log.find("-k********************************"), std::string::npos);
    EXPECT_EQ(log.find("00112233445566778899"), std::string::npos);
    EXPECT_NE(log.find("Idrell -n1 -u1 -s7 -q" + host + " "), std::string::npos) << log;
    ExpandAll(frame->deviceTree);
    Shot(frame, "ovrell-updated-ru");

    FilterDialog filter(tree->filter, frame, -1, wxString(), wxDefaultPosition, wxDefaultSize, wxSTAY_ON_TOP);
    filter.Show();
    Shot(&filter, "ovrell-filter-ru");
}

// Whether the bar of the gauge is drawn filled at a point `fraction` along it: its colour
// there against the trough beyond its end (a bar that agrees with its text of 100% is
// filled to its right end).
bool GaugeFilledAt(wxGauge* gauge, double fraction)
{
    // What the screen shows as it is: nothing here asks for the bar to be drawn again. The
    // window is brought to the top first: the tests share one screen, and a window of
    // another test standing over the bar is not the bar.
    wxGetTopLevelParent(gauge)->Raise();
    Pump();
    const std::string file = std::string(std::getenv("HOME")) + "/gauge.png";
    const wxRect r = gauge->GetScreenRect();
    const std::string cmd = "import -window root -crop " + std::to_string(r.width) + "x" + std::to_string(r.height) +
                            "+" + std::to_string(r.x) + "+" + std::to_string(r.y) + " '" + file + "'";
    if (std::system(cmd.c_str()) != 0)
        return false;
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxImage img;
    if (!img.LoadFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG))
        return false;
    // The filled bar's row: the first one from the middle down whose colour near the bar's
    // start differs from the widget's background in its corner.
    auto same = [&](int x1, int y1, int x2, int y2) {
        return img.GetRed(x1, y1) == img.GetRed(x2, y2) && img.GetGreen(x1, y1) == img.GetGreen(x2, y2) &&
               img.GetBlue(x1, y1) == img.GetBlue(x2, y2);
    };
    const int start = img.GetWidth() / 50, at = static_cast<int>(img.GetWidth() * fraction);
    for (int y = img.GetHeight() / 2; y < img.GetHeight(); ++y)
        if (!same(start, y, 0, 0))
            return same(at, y, start, y);
    return false;
}

// One unit's programmer fails (the unit refuses the image's first fragment with error 6):
// its row says "Error" with the programmer's exit code, the error ring counts it, and the
// identification it answers right after the run (its old version) does not turn it back
// into an outdated unit. The other six devices are updated, and the bar and its text agree
// at the end of the run.
TEST_F(Loader, AFailingProgrammerShowsItsOutcomeAndTheRunEndsWithBarAndTextAgreeing)
{
    {
        std::lock_guard lk(server->install.mutex);
        CIapDevice* iap = server->install.FindV7(1002, 0);
        ASSERT_NE(iap, nullptr);
        std::lock_guard il(iap->m_Mutex);
        iap->m_FailWrite = 6;
    }
    MainFrame* frame = StartUpdate();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !frame->IsBusy(); }, std::chrono::minutes(5)));
    EXPECT_EQ(frame->gauge->GetRange(), 7);
    EXPECT_EQ(frame->gauge->GetValue(), 7);
    EXPECT_EQ(frame->txtPercent->GetLabel(), "100%");
    // The bar is drawn to its end, as its text says (the screen follows within a frame or
    // two of the toolkit; the strip is laid out again when the run's last status comes, and
    // each look takes the screen's picture, which a loaded machine makes slow).
    EXPECT_TRUE(PumpUntil([&] { return GaugeFilledAt(frame->gauge, 0.97); }, std::chrono::seconds(10)))
        << "the bar stops short of its end with the text at 100%";

    std::shared_ptr<Device> failed = Core().devV7.FindLU(CIdentV7(1002, 0));
    ASSERT_TRUE(failed);
    // The unit answers its identification again after the run; its state stays the run's.
    PumpUntil([] { return false; }, std::chrono::seconds(3));
    EXPECT_TRUE(PumpUntil([&] { return loader::CountRings(Core()).actual == 6; }, std::chrono::seconds(40)));
    EXPECT_EQ(failed->state.Get(), Error);
    EXPECT_EQ(loader::CountRings(Core()).errors, 1);
    // The row says why in the programmer's own words, and the strip how many failed.
    const wxString row = frame->deviceTree->GetItemText(failed->treeItem, frame->deviceTree->colState);
    EXPECT_TRUE(row.StartsWith(_W_(IDS_OV_ST_ERROR) + " (2): Idrellan 1002")) << row.utf8_string();
    EXPECT_EQ(frame->Status(), wxString::Format(_W_(IDS_OV_UPDATE_SOME_FAILED), 1, 7));
    const std::string log = tavrtest::ReadFile(home.Path() + "/TAVR/logs/Ovrell/bad/C0000001.log");
    EXPECT_NE(log.find("-i1002 -k********************************"), std::string::npos) << log;
    EXPECT_NE(log.find("ExitCode=2"), std::string::npos) << log;
    ExpandAll(frame->deviceTree);
    Shot(frame, "ovrell-one-failed-ru");
}

// Disp packets keyed with the driver channel's link key, as the server's would be.
static std::vector<std::vector<std::uint8_t>> LinkKeyed()
{
    unsigned char key[16];
    SenderV5::LinkKey(key);
    return tavrtest::Flood::KeyedMsgs(key);
}

// A flood at both of the loader's ports (the driver channel's and the units') while it
// discovers the installation: 20,000 datagrams each of empty ones, garbage, oversized ones,
// packets keyed like the server's from elsewhere and a foreign socket's. The window thread
// runs meanwhile, so a box any thread asks for is met by the script. No box is asked for,
// the discovery still reaches every device, and the error log and memory stay bounded.
TEST_F(Loader, AFloodAtBothPortsOpensNoBoxAndTheDiscoveryStillEnds)
{
    TavrMessageBoxScript boxes;
    ConnectionDialog* dialog = StartLoader(true);
    MainFrame* frame = Connect(dialog, "");
    ASSERT_NE(frame, nullptr);
    tavrtest::FloodRun floods(TAVRPath::GetPath(TAVRPath::Logs) + "bad");
    tavrtest::Flood::Plan plan;
    plan.every1000 = [](int) { Pump(); };
    plan.replay = LinkKeyed();
    floods.Send(Core().receiverV5.BoundPort(), plan);
    plan.replay.clear();
    floods.Send(Core().receiverV7.BoundPort(), plan);

    Discover(frame);
    Pump();
    std::printf("%s\n", floods.Line("loader flood").c_str());
    EXPECT_EQ(boxes.Count(), 0u) << boxes.LastText();
    EXPECT_LT(floods.LogGrowth(), 64u * 1024);
    EXPECT_LT(floods.MemoryGrowthKiB(), 64L * 1024);
}

TEST_F(Loader, EnglishWindowsAndTheFilter)
{
    ConnectionDialog* dialog = StartLoader(true);
    Shot(dialog, "ovrell-connect-en");
    MainFrame* frame = Connect(dialog, "ovrell-server-en");
    ASSERT_NE(frame, nullptr);
    Discover(frame);
    Online(frame);
    ExpandAll(frame->deviceTree);
    Shot(frame, "ovrell-outdated-en");

    // A filter by state lists only the V7 devices' group rows that pass.
    DeviceTree* tree = frame->deviceTree;
    DeviceFilter f;
    f.showNet = false;
    f.showLU = false;
    f.title = "ZZZ";
    tree->filter = f;
    frame->RebuildTree();
    ASSERT_TRUE(tree->itemV7.IsOk());
    EXPECT_FALSE(tree->GetFirstChild(tree->itemV7).IsOk());
    EXPECT_FALSE(tree->itemNet.IsOk());
    FilterDialog dlg(tree->filter, frame, -1, wxString(), wxDefaultPosition, wxDefaultSize, wxSTAY_ON_TOP);
    EXPECT_TRUE(dlg.GetFilter() == f);
    Click(dlg.btnClear);
    EXPECT_TRUE(dlg.GetFilter() == DeviceFilter());
    dlg.Show();
    Shot(&dlg, "ovrell-filter-en");
    dlg.Hide();
    frame->UpdateAllDevicesState();
    EXPECT_TRUE(tree->filter == DeviceFilter());
    EXPECT_TRUE(tree->itemNet.IsOk());

    // Update with no ticked device says so and starts nothing.
    Click(frame->btnUpdate);
    EXPECT_FALSE(frame->IsBusy());
    EXPECT_EQ(frame->Status(), _W_(IDS_OV_NOTHING_TO_UPDATE));

    // Offline: a file that is no archive is refused with a box; the server's archive is
    // unpacked and indexed.
    const std::string junk = home.Path() + "/junk.zip";
    tavrtest::WriteFile(junk, "not an archive");
    {
        TavrMessageBoxScript boxes({wxOK});
        frame->chooseArchive = [&] { return wxString::FromUTF8(junk); };
        Click(frame->tglOffline);
        EXPECT_EQ(boxes.LastText(), _W_(IDS_OV_UNPACK_FAILED));
        EXPECT_EQ(frame->txtFirmwareCount->GetLabel(), "0");
    }
    frame->chooseArchive = [&] { return wxString::FromUTF8(server->Archive()); };
    Click(frame->tglOffline);
    EXPECT_EQ(frame->txtFirmwareCount->GetLabel(), "4");
    EXPECT_EQ(frame->txtSource->GetLabel(), wxString::FromUTF8(server->Archive()));
    EXPECT_TRUE(frame->tglOffline->GetValue());
    EXPECT_EQ(loader::CountRings(Core()).outdated, 7);

    // Manual: a cancelled choice changes nothing; a folder is indexed as it is.
    frame->chooseFolder = [] { return wxString(); };
    Click(frame->tglManual);
    EXPECT_TRUE(frame->tglOffline->GetValue());
    EXPECT_FALSE(frame->tglManual->GetValue());
    const wxString folder = wxString::FromUTF8(TAVRPath::GetPath(TAVRPath::Etc) + "firmware_manual");
    frame->chooseFolder = [&] { return folder; };
    Click(frame->tglManual);
    EXPECT_TRUE(frame->tglManual->GetValue());
    EXPECT_FALSE(frame->tglOffline->GetValue());
    EXPECT_EQ(frame->txtFirmwareCount->GetLabel(), "4");
    EXPECT_EQ(frame->txtSource->GetLabel(), folder);
    EXPECT_EQ(loader::CountRings(Core()).outdated, 7);
}

// A port on which nothing listens: bound, read and closed again.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST_F(Loader, AServerThatCannotBeReachedIsReportedAndTheDialogStays)
{
    ConnectionDialog* dialog = StartLoader(false);
    Click(dialog->btnServer);
    dialog->cmbAddress->SetValue("127.0.0.1");
    dialog->txtPort->SetValue(std::to_string(ClosedPort()));
    TavrMessageBoxScript boxes({wxOK});
    Click(dialog->btnConnect);
    EXPECT_FALSE(dialog->btnConnect->IsEnabled());
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(boxes.LastText(), _W_(IDS_OV_CONNECT_FAILED));
    EXPECT_TRUE(dialog->btnConnect->IsEnabled());
    EXPECT_EQ(FindTop<MainFrame>(), nullptr);
    EXPECT_EQ(FindTop<ConnectionDialog>(), dialog);
    // Nothing was remembered.
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/ConnectionHistory/Server/count", 0), 0);

    // An address and port the resolver refuses: said in the dialog itself, no box.
    dialog->txtPort->SetValue("x");
    Click(dialog->btnConnect);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(dialog->txtError->GetLabel(), wxString::Format(_W_(IDS_OV_RESOLVE_FAILED), "127.0.0.1"));
    EXPECT_TRUE(dialog->btnConnect->IsEnabled());
    Shot(dialog, "ovrell-unresolved-ru");
}

// The window manager's close (Alt+F4, a taskbar's close) reaches the dialog as a close
// request: on either page it goes as its own close button makes it go, and with it the
// program, instead of hiding and leaving the program running without a window.
TEST_F(Loader, TheWindowManagersCloseEndsTheConnectionDialogOnEitherPage)
{
    for (const bool serverPage : {false, true}) {
        ConnectionDialog* dialog = StartLoader(false);
        if (serverPage)
            Click(dialog->btnServer);
        ASSERT_EQ(dialog->pageServer->IsShown(), serverPage);
        dialog->Close();
        Pump();
        EXPECT_EQ(FindTop<ConnectionDialog>(), nullptr) << (serverPage ? "server page" : "start page");
        wxGetApp().OnExit();
        wxGetApp().core.reset();
    }
}

// A firmware server that takes the connection and never answers (stopped, or stuck). Left
// alone, the download ends in the loader's time and the box says the server did not answer,
// not that its certificate failed; the strip shows no share and no "Done" for it. Closed
// while the server is silent, the loader ends the download and goes at once, with no box,
// and the log says the download was cancelled.
TEST_F(Loader, AStalledFirmwareServerIsToldAsNotAnsweringAndACloseEndsTheDownloadAtOnce)
{
    MainFrame* frame = Connect(StartLoader(false), "");
    ASSERT_NE(frame, nullptr);
    Discover(frame);
    ovtest::SilentServer silent;
    wxConfigBase::Get()->Write("/Firmware/Host", wxString::Format("localhost:%d", silent.Port()));
    {
        TavrMessageBoxScript boxes({wxYES, wxOK});
        Click(frame->tglOnline);
        EXPECT_TRUE(frame->IsBusy());
        EXPECT_EQ(frame->txtPercent->GetLabel(), "");
        EXPECT_EQ(frame->txtRemaining->GetLabel(), "");
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 2; }, std::chrono::seconds(30))) << boxes.LastText();
        EXPECT_EQ(boxes.LastText(), _W_(IDS_OV_DL_TIMEOUT));
        EXPECT_EQ(silent.Connections(), 1u);
        EXPECT_FALSE(frame->IsBusy());
        EXPECT_EQ(frame->Status(), _W_(IDS_OV_DOWNLOAD_ERROR));
        EXPECT_EQ(frame->txtPercent->GetLabel(), "");
        EXPECT_EQ(frame->txtRemaining->GetLabel(), "");
        EXPECT_EQ(frame->gauge->GetValue(), 0);
    }
    TavrMessageBoxScript boxes({wxYES});
    Click(frame->tglOnline);
    ASSERT_TRUE(PumpUntil([&] { return silent.Connections() == 2; }, std::chrono::seconds(20)));
    wxWeakRef<MainFrame> alive(frame);
    frame->Close();
    ASSERT_TRUE(PumpUntil([&] { return alive.get() == nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(boxes.Count(), 1u) << boxes.LastText();
    const std::string log = tavrtest::ReadFile(home.Path() + "/TAVR/logs/Ovrell/bad/C0000001.log");
    EXPECT_NE(log.find("Firmware download result:error.Reason:Download cancelled"), std::string::npos) << log;
    EXPECT_EQ(log.find("Firmware download result:error.Reason:Download cancelled"),
              log.rfind("Firmware download result:error.Reason:")) << log;
}

// The programmers this process runs now: pid and name, from the child lists of its threads.
std::map<int, std::string> Programmers()
{
    std::map<int, std::string> out;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(task.path() / "children");
        int pid = 0;
        while (in >> pid) {
            std::string name = tavrtest::ReadFile("/proc/" + std::to_string(pid) + "/comm");
            while (!name.empty() && name.back() == '\n')
                name.pop_back();
            if (name == "Idrell" || name == "Idrellan")
                out[pid] = name;
        }
    }
    return out;
}

// The window closed as the window manager closes it while the real programmers write: no
// programmer is started after the close, those running finish their devices with the window
// and its progress still shown, the log says the update was stopped by the close and which
// devices were left undone, and the window goes once the programmers have finished.
TEST_F(Loader, TheWindowsCloseDuringAnUpdateStartsNoFurtherProgrammerAndEndsAfterTheRunningOnes)
{
    MainFrame* frame = StartUpdate();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([] { return !Programmers().empty(); }, std::chrono::minutes(2)));
    wxWeakRef<MainFrame> alive(frame);
    frame->Close();
    std::map<int, std::string> running = Programmers();
    EXPECT_FALSE(running.empty());
    const std::string logFile = home.Path() + "/TAVR/logs/Ovrell/bad/C0000001.log";
    auto runLines = [&] {
        const std::string log = tavrtest::ReadFile(logFile);
        int n = 0;
        for (size_t at = log.find("ExitCode="); at != std::string::npos; at = log.find("ExitCode=", at + 1))
            ++n;
        return n;
    };
    const int endedBefore = runLines();
    // Until the running ones end, the window stays and says why.
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->Status(), _W_(IDS_OV_UPDATE_STOPPING));
    // The strip counts the devices still being written, and says "Done" only once none is.
    const wxString remaining = frame->txtRemaining->GetLabel();
    bool counted = false;
    for (int n = 1; n <= 10; ++n)
        counted = counted || remaining == wxString::Format(_W_(IDS_OV_STILL_WRITING), n);
    EXPECT_TRUE(counted) << remaining;
    int doneWhileWriting = 0;
    std::map<int, std::string> later;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (const auto& [pid, name] : Programmers())
                if (running.count(pid) == 0)
                    later[pid] = name;
            if (alive.get() == nullptr)
                return true;
            if (frame->txtRemaining->GetLabel() == _W_(IDS_OV_DONE))
                doneWhileWriting = std::max(doneWhileWriting, frame->firmwareManager.Writing());
            return false;
        },
        std::chrono::minutes(5)));
    EXPECT_EQ(doneWhileWriting, 0) << "\"Done\" shown while programmers still wrote";
    EXPECT_TRUE(later.empty()) << later.size() << " programmers started after the close, the first "
                               << later.begin()->second;
    EXPECT_TRUE(Programmers().empty());
    // Each programmer running at the close finished and was reported; none other ran.
    EXPECT_EQ(runLines() - endedBefore, static_cast<int>(running.size()));
    const std::string log = tavrtest::ReadFile(logFile);
    EXPECT_NE(log.find("Update stopped by the close of the window: no programmer is started any more"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" left undone"), std::string::npos) << log;
    EXPECT_NE(log.find("Update stopped by the close of the window: the programmers have finished"), std::string::npos)
        << log;
}

}  // namespace

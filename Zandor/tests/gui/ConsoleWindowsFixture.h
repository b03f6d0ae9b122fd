// The running console's windows over a live session with the stand-in dispatch server,
// built as the application builds them (CConsoleWindows), for the window tests: the
// fixture connects, starts the windows and stops them, and two stand-ins of the lift
// control dialog note how the console ran it.
#pragma once

#include "support/ForwardingLiftDialogs.h"
#include "disp/ConnectCFG.h"
#include "ZandorCore.h"
#include "ZandorPaths.h"
#include "cmodel/CloudStrPult.h"
#include "drivlift/DrivLift.h"
#include "frame/ConsoleWindows.h"
#include "frame/ZandorFrame.h"
#include "journal/ProgressPost.h"
#include "lift/LiftDialogs.h"
#include "session/ConsoleCore.h"
#include "session/ConsoleRelay.h"
#include "support/ZandorTestSupport.h"
#include "text/StringTable.h"
#include "views/StatusWnd.h"
#include "LiveConsole.h"
#include "ZandorGuiToolkit.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/imagpng.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using zandorgui::Pump;
using zandorgui::PumpOnce;

struct NoEvents : IConsoleEvents
{
    void PostClrConnect(int) override {}
    void PostRedraw() override {}
    void PostProgress(void* dialog, long long extra) override { CProgressPost::Post(dialog, extra); }
};

// The lift control dialog with a scripted ending; it notes whether the console knew it open.
class ScriptedDrivLift : public zandortest::ForwardingLiftDialogs
{
public:
    explicit ScriptedDrivLift(CConsoleCore& console) : m_Console(console) {}
    int DrivLift(wxWindow*, CLift& lift) override
    {
        ++shown;
        openDuring = m_Console.Services().TestOpenLift(&lift);
        listedDuring = m_Console.LiftWarn()->IsExist(&lift);
        return result;
    }
    int result = 5101;
    int shown = 0;
    bool openDuring = false;
    bool listedDuring = true;

private:
    CConsoleCore& m_Console;
};

// Closes the real lift control dialog as soon as it runs modally, as the operator's close
// box would; notes the lift it was opened for and whether the console knew it open.
class ClosingDrivLift : public wxTimer
{
public:
    explicit ClosingDrivLift(CConsoleCore& console) : m_Console(console) { Start(20); }
    ~ClosingDrivLift() override { Stop(); }
    void Notify() override
    {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<DrivLift*>(w); dlg != nullptr && dlg->IsModal())
            {
                ++shown;
                lift = dlg->m_pLift;
                openDuring = m_Console.Services().TestOpenLift(lift);
                dlg->Close();
            }
    }
    int shown = 0;
    CLift* lift = nullptr;
    bool openDuring = false;

private:
    CConsoleCore& m_Console;
};

class ConsoleWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(live.StartServer(Structure(), error)) << error;
    }
    // The structure the server serves, as its generator line.
    virtual std::string Structure() const { return "gen teams=1 rooms=2 streets=3 houses=5 lifts=12"; }
    void TearDown() override
    {
        if (windows)
            windows->Stop();
        if (windows && windows->Frame() != nullptr)
            windows->Frame()->Destroy();
        Pump();
        windows.reset();
        if (relay)
        {
            console->SetRelay(nullptr);
            relay->Stop();
        }
        live.Stop();
        relay.reset();
    }

    // Connects as the application does, with the entry's settings given, and builds the
    // windows (not started).
    void Connect(const std::function<void(CServerCFG&)>& entrySettings = nullptr,
                 std::vector<const char*> argv = {"/opt/Zandor", "enu", "-udisp"})
    {
        live.WriteList(entrySettings);
        ASSERT_TRUE(live.Connect(&events, argv));
        zc = live.zc.get();
        console = live.console.get();
        relay = std::make_unique<CConsoleRelay>(*zc, *console);
        console->SetRelay(relay.get());
        windows = std::make_unique<CConsoleWindows>(*zc, *console, relay.get(), [](int) {});
    }
    void Start()
    {
        windows->Start();
        Pump();
        ASSERT_NE(windows->Frame(), nullptr);
        // The test drives the pump itself.
        windows->Frame()->BlinkTimer->Stop();
        windows->Frame()->StatusPollTimer->Stop();
        windows->Frame()->KeepAliveTimer->Stop();
    }

    // Connects and starts the windows in one language for pictures; the folder the pictures
    // go to (JOURNAL_SHOT_DIR), or null when none are asked for (nothing started).
    const char* StartForShots(bool english)
    {
        const char* dir = std::getenv("JOURNAL_SHOT_DIR");
        if (dir == nullptr)
            return nullptr;
        Connect();
        g_StringENU = english;
        Start();
        return dir;
    }

    CTeam* Team() { return console->Model()->m_team; }
    StatusWnd* View() { return dynamic_cast<StatusWnd*>(windows->Frame()->Status); }
    // The first lift under control of a control room.
    CLift* LiftOf(CPunct* room)
    {
        for (TAVRCloud::CLiftB* l : room->m_LiftList)
            if (l->m_InsContr != 0)
                return static_cast<CLift*>(l);
        return nullptr;
    }
    wxPoint CentreOf(CLift* lift)
    {
        const CRect r = View()->RectLift(lift);
        return wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static bool Until(const std::function<bool()>& done) { return zandorgui::Until(done, 5000); }
    // What the error log has written so far.
    std::string ErrorLog()
    {
        std::string all;
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(ZandorPaths::PathLogs() + "bad", ec))
            all += zandortest::ReadFile(f.path().string());
        return all;
    }

    zandortest::TempHome home;
    NoEvents events;
    zandorgui::LiveConsole live;
    CZandorCore* zc = nullptr;
    CConsoleCore* console = nullptr;
    std::unique_ptr<CConsoleRelay> relay;
    std::unique_ptr<CConsoleWindows> windows;
};

// The window as the screen shows it, saved as a PNG file.
inline void SaveScreen(wxWindow* top, const std::string& file)
{
    top->Raise();
    top->Refresh();
    for (int i = 0; i < 20; ++i)
    {
        zandorgui::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const wxRect rect = top->GetScreenRect();
    wxScreenDC dc;
    wxBitmap shot(rect.GetSize());
    wxMemoryDC mem(shot);
    mem.Blit(0, 0, rect.width, rect.height, &dc, rect.x, rect.y);
    mem.SelectObject(wxNullBitmap);
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(shot.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
}

}  // namespace

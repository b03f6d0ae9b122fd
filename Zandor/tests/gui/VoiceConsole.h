#pragma once
// A console connected to the stand-in dispatch server in the test's own process (the shared
// LiveConsole), with the objects the application installs for the intercom: the console's
// voice object behind the session, the lift control dialog's host (also the installed lift
// dialogs) and the frame host that the event pump posts through. Tests drive the pump
// (Pump), open dialogs as the console does (Register) and change the connection list's
// voice settings in memory (list).
#include "DispServer.h"
#include "LiveConsole.h"

#include "disp/ConnectCFG.h"
#include "ZandorCore.h"
#include "frame/ConsoleDrivHost.h"
#include "drivlift/DrivLift.h"
#include "frame/EventPump.h"
#include "frame/FrameHostCore.h"
#include "session/ConsoleCore.h"
#include "support/TestHome.h"
#include "support/ZandorTestSupport.h"
#include "voice/ConsoleVoice.h"

#include "lift/LiftDialogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace livetest {

struct NoEvents : IConsoleEvents
{
    void PostClrConnect(int) override {}
    void PostRedraw() override {}
    void PostProgress(void*, long long) override {}
};

class VoiceConsole
{
public:
    // list: the connection list's voice settings (voice kind, devices...), set after the
    // connect as the connect sheet would have left them.
    explicit VoiceConsole(bool english = true, const std::function<void(CConnectCFG&)>& list = {})
    {
        std::string error;
        EXPECT_TRUE(live.StartServer("gen teams=1 rooms=2 streets=3 houses=5 lifts=12", error)) << error;
        live.WriteList();
        std::vector<const char*> argv = {"/opt/Zandor", "-udisp"};
        if (english)
            argv.insert(argv.begin() + 1, "enu");
        connected = live.Connect(&events, argv);
        EXPECT_TRUE(connected);
        server = live.server.get();
        zc = live.zc.get();
        console = live.console.get();
        if (list)
            list(*zc->Connects);

        CConsoleVoice::Env env;
        env.log = zc->BadLog.get();
        env.pool = zc->Pool.get();
        env.list = zc->Connects.get();
        env.session = [this]() -> CModelSession* { return console->Session(); };
        env.team = [this]() -> CTeam* { return Team(); };
        env.soundFolder = home.Path() + "/";
        env.notify = [this](int what, int value) {
            console->Services().NotifyDrivLift(static_cast<CConsoleServices::typDrivNotify>(what), value);
        };
        voice = std::make_unique<CConsoleVoice>(std::move(env));
        driv = std::make_unique<CConsoleDrivHost>(*zc, *console, *voice, [] { return nullptr; });
        frameHost = std::make_unique<CFrameHostCore>(*zc, *console, nullptr, [](int) {});
        frameHost->SetVoice(voice.get(), driv.get());
        console->SetVoice(voice.get());
        CLiftDialogs::Set(driv.get());
    }
    ~VoiceConsole()
    {
        CLiftDialogs::Set(nullptr);
        if (console != nullptr)
        {
            console->SetVoice(nullptr);
            voice->StopAll();
        }
        frameHost.reset();
        driv.reset();
        voice.reset();
        live.Stop();
    }

    CTeam* Team()
    {
        CCloud* m = console != nullptr ? console->Model() : nullptr;
        return m != nullptr ? m->m_team : nullptr;
    }
    CLift* Lift(int id) { return Team() != nullptr ? static_cast<CLift*>(Team()->FindLift(id)) : nullptr; }
    // One tick of the main frame's pump: the server's events into the model and the posts.
    void Pump()
    {
        live.RunPosted();
        CEventPump(*frameHost).Tick();
    }
    // A dialog (shown, not modal) is the console's open one, as when the console runs it.
    void Register(DrivLift* dialog)
    {
        CConsoleServices& s = console->Services();
        EXPECT_TRUE(s.BeginDrivLift(dialog->m_pLift));
        s.SetDrivPost(CConsoleDrivHost::PostTo(dialog));
    }
    void Unregister()
    {
        console->Services().SetDrivPost(nullptr);
        console->Services().EndDrivLift();
    }

    // Waits (running the pump and the toolkit's queue through `idle`) until done.
    bool Until(const std::function<bool()>& done, int ms, const std::function<void()>& idle = {})
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Pump();
            if (idle)
                idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    zandortest::TempHome home;
    zandorgui::LiveConsole live;
    NoEvents events;
    CDispServer* server = nullptr;
    CZandorCore* zc = nullptr;
    CConsoleCore* console = nullptr;
    std::unique_ptr<CConsoleVoice> voice;
    std::unique_ptr<CConsoleDrivHost> driv;
    std::unique_ptr<CFrameHostCore> frameHost;
    bool connected = false;
};

}  // namespace livetest

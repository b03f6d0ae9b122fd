// The rules of the lost-connection dialog (countdown, bell, buttons) and the arithmetic of
// the information pop-up (lifetime, landing place, drag), without windows.
#include "ui/InfoMsgRules.h"
#include "dialogs/ReconnectRules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Records what the dialog asks of the console, in order.
struct RecordingHost : IReconnectHost
{
    int reconnect = 0;
    bool quiet = false;
    std::vector<std::string> calls;

    int Reconnect() const override { return reconnect; }
    bool IsQuiet() const override { return quiet; }
    void SetQuiet() override
    {
        quiet = true;
        calls.push_back("quiet");
    }
    void PlaySoundAsync(const std::string& path, bool repeat) override
    {
        calls.push_back("play " + path + (repeat ? " loop" : " once"));
    }
    void PlaySoundStop() override { calls.push_back("stop"); }
    std::string PathEtcRoot() const override { return "/etc/TAVR/Zandor/"; }
    void Log(const DBString& text) override { calls.push_back("log " + text.ToStr()); }
    void ReStart() override { calls.push_back("restart"); }
    void Exit() override { calls.push_back("exit"); }

    int Count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
};

TEST(DialReconnectRules, CountsDownOncePerTickAndRestartsOnTheTickThatWouldShowZero)
{
    RecordingHost host;
    host.reconnect = 30;
    CReconnectRules rules(host);
    ASSERT_TRUE(rules.Start());
    EXPECT_EQ(host.calls, std::vector<std::string>{"play /etc/TAVR/Zandor/ringin.wav loop"});
    std::vector<std::wstring> shown{rules.Caption(L"Connect")};
    for (int i = 0; i < 29; ++i)
    {
        ASSERT_FALSE(rules.Tick()) << "tick " << i + 1;
        shown.push_back(rules.Caption(L"Connect"));
    }
    EXPECT_EQ(shown.front(), L"Connect 30");
    EXPECT_EQ(shown[1], L"Connect 29");
    EXPECT_EQ(shown.back(), L"Connect 1");
    EXPECT_EQ(host.Count("restart"), 0);

    EXPECT_TRUE(rules.Tick());
    EXPECT_EQ(host.calls.back(), "restart");
    EXPECT_EQ(host.calls[host.calls.size() - 2], "log Retry connect");
    // A tick that arrives after the restart came back restarts nothing more.
    EXPECT_FALSE(rules.Tick());
    EXPECT_EQ(host.Count("restart"), 1);
}

TEST(DialReconnectRules, StartByCountdownSetting)
{
    struct Case
    {
        int reconnect;
        bool counting;
        const wchar_t* caption;
        bool firstTickRestarts;
    };
    for (const Case& c : {Case{0, false, L"Connect", false}, Case{-5, false, L"Connect", false},
                          Case{1, true, L"Connect 1", true}, Case{2, true, L"Connect 2", false}})
    {
        RecordingHost host;
        host.reconnect = c.reconnect;
        CReconnectRules rules(host);
        EXPECT_EQ(rules.Start(), c.counting) << c.reconnect;
        EXPECT_EQ(rules.Caption(L"Connect"), c.caption) << c.reconnect;
        EXPECT_EQ(rules.Tick(), c.firstTickRestarts) << c.reconnect;
        EXPECT_EQ(host.Count("restart"), c.firstTickRestarts ? 1 : 0) << c.reconnect;
    }
}

TEST(DialReconnectRules, TheBellRingsOnlyWhileNotSilenced)
{
    RecordingHost host;
    host.quiet = true;
    host.reconnect = 5;
    CReconnectRules rules(host);
    EXPECT_TRUE(rules.Start());
    EXPECT_TRUE(host.calls.empty());
}

TEST(DialReconnectRules, TurnOffBellStopsTheSoundAndKeepsCounting)
{
    RecordingHost host;
    host.reconnect = 3;
    CReconnectRules rules(host);
    rules.Start();
    host.calls.clear();
    rules.DisableBell();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stop", "quiet"}));
    EXPECT_TRUE(host.quiet);
    EXPECT_TRUE(rules.Counting());
    EXPECT_FALSE(rules.Tick());
    EXPECT_EQ(rules.Caption(L"Connect"), L"Connect 2");
}

TEST(DialReconnectRules, ButtonsEndTheDialog)
{
    struct Case
    {
        const char* name;
        void (CReconnectRules::*press)();
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {"connect", &CReconnectRules::Reconnect, {"log Retry connect", "restart"}},
        {"cancel", &CReconnectRules::Cancel, {"stop", "exit"}},
    };
    for (const Case& c : cases)
    {
        RecordingHost host;
        host.reconnect = 10;
        CReconnectRules rules(host);
        rules.Start();
        host.calls.clear();
        (rules.*c.press)();
        EXPECT_EQ(host.calls, c.calls) << c.name;
        // Whatever ended the dialog, the countdown restarts nothing afterwards.
        for (int i = 0; i < 12; ++i)
            EXPECT_FALSE(rules.Tick()) << c.name;
        EXPECT_EQ(host.calls, c.calls) << c.name;
    }
}

// Closing the window (close box, Alt+F4, Escape) silences the bell as "Turn off bell" does;
// the console still comes back: by the countdown, or at once when there is none.
TEST(DialReconnectRules, ClosingSilencesAndTheConsoleStillComesBack)
{
    struct Case
    {
        int reconnect;
        bool restartsAtOnce;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {3, false, {"stop", "quiet"}},
        {1, false, {"stop", "quiet"}},
        {0, true, {"stop", "quiet", "log Retry connect", "restart"}},
        {-2, true, {"stop", "quiet", "log Retry connect", "restart"}},
    };
    for (const Case& c : cases)
    {
        RecordingHost host;
        host.reconnect = c.reconnect;
        CReconnectRules rules(host);
        rules.Start();
        host.calls.clear();
        EXPECT_EQ(rules.Closed(), c.restartsAtOnce) << c.reconnect;
        EXPECT_EQ(host.calls, c.calls) << c.reconnect;
        EXPECT_TRUE(host.quiet) << c.reconnect;
        // A second close of the same dialog is quiet already and changes nothing.
        if (!c.restartsAtOnce)
        {
            EXPECT_FALSE(rules.Closed());
            int ticks = 0;
            while (!rules.Tick() && ticks < 100)
                ++ticks;
            EXPECT_EQ(ticks, c.reconnect - 1) << "the countdown went on";
            EXPECT_EQ(host.Count("restart"), 1) << c.reconnect;
        }
        EXPECT_EQ(host.Count("exit"), 0) << c.reconnect;
    }
}

// The application goes while the dialog is up: the bell stops, nothing restarts.
TEST(DialReconnectRules, SilenceStopsTheBellAndTheCountdown)
{
    RecordingHost host;
    host.reconnect = 2;
    CReconnectRules rules(host);
    rules.Start();
    host.calls.clear();
    rules.Silence();
    EXPECT_FALSE(rules.Tick());
    EXPECT_FALSE(rules.Tick());
    EXPECT_EQ(host.calls, std::vector<std::string>{"stop"});
}

TEST(DialInfoMsgRules, LifetimeOfThePopUp)
{
    EXPECT_EQ(InfoMsgRules::PeriodMs(0), 600000);
    EXPECT_EQ(InfoMsgRules::PeriodMs(10), 10000);
    EXPECT_EQ(InfoMsgRules::PeriodMs(2), 2000);
    EXPECT_EQ(InfoMsgRules::PeriodMs(600), 600000);
    EXPECT_EQ(InfoMsgRules::PeriodMs(-1), 600000);
}

TEST(DialInfoMsgRules, LandsWithinAHundredPixelsOfTheCentreAtScatteredPlaces)
{
    const wxSize frame(1200, 800), popup(256, 192);
    const wxPoint centre = InfoMsgRules::Place(frame, popup, 0, 0);
    EXPECT_EQ(centre, wxPoint(472, 304));
    std::set<std::pair<int, int>> places;
    bool reachedLow = false, reachedHigh = false;
    for (int i = 0; i < 2000; ++i)
    {
        const wxPoint shift = InfoMsgRules::RandomShift();
        const wxPoint at = InfoMsgRules::Place(frame, popup, shift.x, shift.y);
        ASSERT_LE(std::abs(at.x - centre.x), 100);
        ASSERT_LE(std::abs(at.y - centre.y), 100);
        reachedLow = reachedLow || shift.x == -100 || shift.y == -100;
        reachedHigh = reachedHigh || shift.x == 100 || shift.y == 100;
        places.insert({at.x, at.y});
    }
    EXPECT_TRUE(reachedLow);
    EXPECT_TRUE(reachedHigh);
    EXPECT_GT(places.size(), 1500u);
}

TEST(DialInfoMsgRules, ShiftIsHorizontalFirstFromTheGenerator)
{
    std::mt19937 a(12345), b(12345);
    std::uniform_int_distribution<int> d(-100, 100);
    const int dx = d(b);
    const int dy = d(b);
    EXPECT_EQ(InfoMsgRules::RandomShift(a), wxPoint(dx, dy));
}

TEST(DialInfoMsgRules, DragMovesByThePointersTravelWhileAButtonIsHeld)
{
    InfoMsgRules::Drag drag;
    // The first event knows no previous position.
    EXPECT_FALSE(drag.Step({100, 100}, true));
    EXPECT_EQ(drag.Step({110, 95}, true), wxPoint(10, -5));
    // Motion without a button only follows the pointer.
    EXPECT_FALSE(drag.Step({130, 95}, false));
    EXPECT_EQ(drag.Step({131, 97}, true), wxPoint(1, 2));
}

}  // namespace

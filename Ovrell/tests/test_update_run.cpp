// The update run with stand-in programmers on PATH: the order and the parallelism of the
// runs, their command lines and report lines, and what each exit code makes of a device.
#include "BusUpdateManager.h"
#include "FirmwareManager.h"
#include "LoaderSteps.h"
#include "OvrellRes.h"
#include "support/OvrellTest.h"
#include "support/ThreadTestClock.h"

#include "DeviceSilence.h"

#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace {

const char* kKey1200 = "00112233445566778899AABBCCDDEEFF";

// The real clocks of the thread classes.
struct RealClock
{
};

// `Clock` first: a hand clock is installed before the core's threads start and taken away
// after they have ended.
template <class Clock> class UpdateRunOn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        COvrellCore& c = home.core();
        c.serverAddr = in6addr_loopback;
        c.serverCfg.UDPLU = 5;
        c.serverCfg.UDPDrv = 4996;
        c.onWhoAskedV7 = [](BaseDevice* d) { d->SetWaitWho(); };
        c.onWhoAskedV5 = [](ParamCDev* d) { d->SetWaitWho(); };
        fm.onError = [this](const std::string& t) {
            std::lock_guard lk(m_Lock);
            reports.push_back(t);
        };
        fm.onDeviceV7Updated = [this](const std::shared_ptr<BaseDevice>&) { ++handled; };
        fm.onDeviceV5Updated = [this](CDev*) { ++handled; };
        fm.onSlotUpdated = [this](CSlot*) { ++handled; };
    }

    void LoadUnits(const std::vector<int>& nodes)
    {
        std::string xml = "<Status>";
        for (int n : nodes)
            xml += "<Unit Ident=\"" + std::to_string(n) + "\" Key=\"" + kKey1200 + "\"/>";
        xml += "</Status>";
        tavrtest::WriteFile(home.Path() + "/Unit.xml", xml);
        home.core().devV7.XMLLoadUnit(home.Path() + "/Unit.xml");
    }

    void LoadBus(const std::string& units, const std::string& zevr)
    {
        tavrtest::WriteFile(home.Path() + "/ConfigDrv.xml",
                            "<Disp><Pult Number=\"1\"><Um Number=\"0\"><Slot Number=\"15\" TypSlot=\"4\"/></Um>" + units +
                                "</Pult></Disp>");
        tavrtest::WriteFile(home.Path() + "/UnitZevr.xml", "<Units>" + zevr + "</Units>");
        home.core().devV5.XMLLoadCfgDrv(home.Path() + "/ConfigDrv.xml");
        home.core().devV5.XMLLoadUnitZevr(home.Path() + "/UnitZevr.xml");
    }

    static void Outdate(StateCell& state, DeviceInfo& info, const std::vector<int>& cpus, const std::string& file)
    {
        for (int n : cpus) {
            DeviceInfo::ProcessorInfo p;
            p.cpu = static_cast<std::uint8_t>(n);
            p.variant = 1;
            p.file = file + std::to_string(n);
            info.cpus[n] = p;
        }
        // As an update run takes it: what an earlier run left no longer stands.
        state.ClearRun();
        state = Outdated;
    }

    // The value of option -<letter> in a record line.
    static std::string Opt(const std::string& line, char letter)
    {
        std::istringstream in(line);
        std::string w;
        while (in >> w)
            if (w.size() > 1 && w[0] == '-' && w[1] == letter)
                return w.substr(2);
        return "";
    }

    Clock clock;
    ovtest::CoreHome home;
    ovtest::FakeProgrammers prog{home.Path() + "/bin"};
    FirmwareManager fm;
    std::mutex m_Lock;
    std::vector<std::string> reports;
    std::atomic<int> handled{0};
};

using UpdateRun = UpdateRunOn<RealClock>;
// Time moves only when the test moves it.
using UpdateRunOnHandClock = UpdateRunOn<tavrtest::ManualClock>;

TEST_F(UpdateRun, TerminalsGoFirstAtMostThreeAtATimePerUnitThenTheUnits)
{
    LoadUnits({1200, 1300});
    FirmwareManager::V7Map map;
    for (int node : {1200, 1300}) {
        auto unit = home.core().devV7.FindLU(CIdentV7(node, 0));
        ASSERT_TRUE(unit);
        for (int d = 1; d <= 4; ++d) {
            bool made = false;
            auto t = DeviceV7Container::Terminal(*unit, d, made);
            Outdate(t->state, t->info, {1}, "/fw/t");
            map[node].push_back(t);
            prog.Script("i" + std::to_string(node) + "d" + std::to_string(d), 1, 300);
        }
        Outdate(unit->state, unit->info, {1}, "/fw/u");
        map[node].push_back(unit);
        prog.Script("i" + std::to_string(node) + "d0", 1, 100);
    }
    fm.Upgrade(map);
    EXPECT_EQ(handled, 10);

    std::map<std::string, int> running;
    std::map<std::string, int> most;
    int terminalsEnded = 0;
    for (const std::string& l : prog.Record()) {
        const std::string node = Opt(l, 'i');
        const bool unit = Opt(l, 'd') == "0";
        if (l.rfind("start", 0) == 0) {
            most[node] = std::max(most[node], ++running[node]);
            if (unit) {
                EXPECT_EQ(terminalsEnded, 8) << "a unit began before every terminal was done: " << l;
            }
            EXPECT_NE(l.find(std::string("key=") + kKey1200), std::string::npos) << l;
            EXPECT_EQ(Opt(l, 'k'), "") << "the key is never on the command line";
        } else {
            --running[node];
            if (!unit)
                ++terminalsEnded;
        }
    }
    EXPECT_EQ(most["1200"], 3);
    EXPECT_EQ(most["1300"], 3);
    for (int node : {1200, 1300}) {
        auto unit = home.core().devV7.FindLU(CIdentV7(node, 0));
        EXPECT_EQ(unit->state.Get(), Actual);
        for (auto& [d, t] : unit->terms)
            EXPECT_EQ(t->state.Get(), Actual);
    }
    // The report lines show the key masked and the file quoted.
    bool seen = false;
    for (const std::string& r : reports) {
        if (r.find("-i1200 -k********************************") != std::string::npos &&
            r.find("-d2 -m\"/fw/t1\" ExitCode=1") != std::string::npos)
            seen = true;
    }
    EXPECT_TRUE(seen);
    for (const std::string& r : reports)
        EXPECT_EQ(r.find("0011223344"), std::string::npos) << r;
}

TEST_F(UpdateRun, TheDevicesOfOneSlotRunOneAfterAnotherAndSlotsSideBySide)
{
    LoadBus("<Um Number=\"2\"><Slot Number=\"3\" TypSlot=\"2\"/><Slot Number=\"4\" TypSlot=\"2\"/></Um>",
            "<Unit SubNet=\"1\" UM=\"2\" Slot=\"3\" Address=\"1\"/><Unit SubNet=\"1\" UM=\"2\" Slot=\"3\" Address=\"2\"/>"
            "<Unit SubNet=\"1\" UM=\"2\" Slot=\"4\" Address=\"1\"/><Unit SubNet=\"1\" UM=\"2\" Slot=\"4\" Address=\"2\"/>");
    FirmwareManager::V5Map map;
    home.core().devV5.ForEachSlot([&](CSlot* s) {
        for (auto& d : s->m_TabDev) {
            Outdate(DevParam(d.get())->state, DevParam(d.get())->info, {1}, "/fw/d");
            map["1:2:" + std::to_string(s->m_Number)].push_back(d.get());
            prog.Script("u2s" + std::to_string(s->m_Number) + "a" + std::to_string(d->m_Addr), 1, 300);
        }
    });
    ASSERT_EQ(map.size(), 2u);
    fm.UpgradeV5(map);
    EXPECT_EQ(handled, 4);
    std::map<std::string, int> running, most;
    int all = 0, mostAll = 0;
    std::vector<std::string> order;
    for (const std::string& l : prog.Record()) {
        const std::string slot = Opt(l, 's');
        if (l.rfind("start", 0) == 0) {
            most[slot] = std::max(most[slot], ++running[slot]);
            mostAll = std::max(mostAll, ++all);
            if (slot == "3")
                order.push_back(Opt(l, 'a'));
            EXPECT_EQ(l.find("key="), l.size() - 4) << "bus programmers get no key: " << l;
        } else {
            --running[slot];
            --all;
        }
    }
    EXPECT_EQ(most["3"], 1);
    EXPECT_EQ(most["4"], 1);
    EXPECT_EQ(mostAll, 2);
    EXPECT_EQ(order, (std::vector<std::string>{"1", "2"}));
    // The Idrell line as the report shows it, in English.
    bool seen = false;
    for (const std::string& r : reports)
        if (r == "Idrell enu -n1 -u2 -s3 -a2 -q::1 -p4996 -m\"/fw/d1\" ExitCode=1")
            seen = true;
    EXPECT_TRUE(seen);
}

TEST_F(UpdateRun, AUnitsSlotSevenAndThenItsIncomingLinkSlotGoLast)
{
    LoadBus("<Um Number=\"2\"><Slot Number=\"3\" TypSlot=\"1\"/><Slot Number=\"5\" TypSlot=\"13\"/>"
            "<Slot Number=\"7\" TypSlot=\"1\"/></Um>"
            "<Um Number=\"4\"><Slot Number=\"7\" TypSlot=\"13\"/></Um>",
            "");
    FirmwareManager::SlotMap map;
    for (int n : {5, 7, 3}) {
        CSlot* s = home.core().devV5.FindBlok(1, 2, n);
        ASSERT_NE(s, nullptr);
        Outdate(SlotParam(s)->state, SlotParam(s)->info, {1}, "/fw/s");
        map["1:2"].push_back(s);
        prog.Script("u2s" + std::to_string(n), 1, 100);
    }
    CSlot* both = home.core().devV5.FindBlok(1, 4, 7);
    Outdate(SlotParam(both)->state, SlotParam(both)->info, {1}, "/fw/s");
    map["1:4"].push_back(both);
    fm.UpgradeSlot(map);
    EXPECT_EQ(handled, 4);
    std::vector<std::string> order;
    int unit4 = 0;
    for (const std::string& l : prog.Record())
        if (l.rfind("start", 0) == 0) {
            if (Opt(l, 'u') == "2")
                order.push_back(Opt(l, 's'));
            else
                ++unit4;
            EXPECT_EQ(Opt(l, 'a'), "") << "a slot is programmed without a device address";
        }
    EXPECT_EQ(order, (std::vector<std::string>{"3", "7", "5"}));
    EXPECT_EQ(unit4, 1) << "a slot that is both number 7 and an incoming link runs once";
}

// Exit codes of the runs of one bus device with two processors, what the device tells when
// it is identified again after them, and the final state: a warning (3) is "already this
// version" or "the link was lost", and only the device's new answer tells which.
TEST_F(UpdateRun, ExitCodes)
{
    enum After
    {
        New,     // answers, running both new images
        Old,     // answers, still running the old ones
        Silent,  // does not answer
    };
    struct Case
    {
        const char* name;
        int first, second;
        After after;
        FirmwareState expect;
        int code;  // the exit code the error names
    };
    const Case cases[] = {
        {"both programmed", 1, 1, New, Actual, 0},
        {"programmed, but the device still runs the old images", 1, 1, Old, Error, 1},
        {"programmed, the device not back yet", 1, 1, Silent, Actual, 0},
        {"a failure is not hidden by a later success", 2, 1, New, Error, 2},
        {"success after a warning", 3, 1, New, Actual, 0},
        {"already these versions", 3, 3, New, Actual, 0},
        {"the link lost: the device runs the old images", 3, 3, Old, Error, 3},
        {"the link lost: the device does not answer", 3, 3, Silent, Error, 3},
        {"ended without programming", 0, 1, New, Error, 0},
        {"ended with -1", 255, 1, New, Error, -1},
        {"an exit status outside the programmers' codes", 1, 137, New, Error, -119},
    };
    LoadBus("<Um Number=\"2\"><Slot Number=\"3\" TypSlot=\"2\"/></Um>",
            "<Unit SubNet=\"1\" UM=\"2\" Slot=\"3\" Address=\"1\"/>");
    CDev* dev = home.core().devV5.FindDev(1, 2, 3, 1);
    ASSERT_NE(dev, nullptr);
    ParamCDev* p = DevParam(dev);
    for (const Case& k : cases) {
        Outdate(p->state, p->info, {1, 2}, "/fw/p");
        // One Who before each of the two runs, then the one after them.
        int asked = 0;
        const After after = k.after;
        home.core().onWhoAskedV5 = [&asked, after](ParamCDev* d) {
            if (++asked < 3) {
                d->SetWaitWho();
                return;
            }
            if (after == Silent)
                return;
            if (after == New) {
                // As the device's answer is applied: nothing newer for it, so Actual.
                for (auto& [n, c] : d->info.cpus)
                    c.file.clear();
                d->state = Actual;
            }
            d->SetWaitWho();
        };
        prog.Script("u2s3a1mp1", k.first);
        prog.Script("u2s3a1mp2", k.second);
        fm.UpgradeV5({{"1:2:3", {dev}}});
        EXPECT_EQ(p->state.Get(), k.expect) << k.name;
        if (k.expect == Error) {
            EXPECT_TRUE(p->state.HasRun()) << k.name;
            EXPECT_EQ(p->state.RunCode(), k.code) << k.name;
        }
        std::ofstream(home.Path() + "/bin/record", std::ios::trunc).close();
        std::ofstream(home.Path() + "/bin/script", std::ios::trunc).close();
    }
}

TEST_F(UpdateRun, AMissingProgrammerAndADeviceThatNeverAnswersAreHandledAndReported)
{
    LoadBus("<Um Number=\"2\"><Slot Number=\"3\" TypSlot=\"2\"/></Um>",
            "<Unit SubNet=\"1\" UM=\"2\" Slot=\"3\" Address=\"1\"/><Unit SubNet=\"1\" UM=\"2\" Slot=\"3\" Address=\"2\"/>");
    CDev* d1 = home.core().devV5.FindDev(1, 2, 3, 1);
    CDev* d2 = home.core().devV5.FindDev(1, 2, 3, 2);
    Outdate(DevParam(d1)->state, DevParam(d1)->info, {1}, "/fw/p");
    Outdate(DevParam(d2)->state, DevParam(d2)->info, {1}, "/fw/p");
    // Device 2 never answers Who: nothing is run for it, and its row says who did not answer
    // and what to check (it used to keep its old state, as if untouched).
    home.core().onWhoAskedV5 = [&](ParamCDev* p) {
        if (p->dev == d1)
            p->SetWaitWho();
    };
    home.core().timing.whoBeforeRunSeconds = 1;
    const char* path = std::getenv("PATH");
    const std::string old = path ? path : "";
    ::setenv("PATH", (home.Path() + "/empty").c_str(), 1);
    fm.UpgradeV5({{"1:2:3", {d1, d2}}});
    ::setenv("PATH", old.c_str(), 1);
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(DevParam(d1)->state.Get(), Error);
    EXPECT_EQ(DevParam(d2)->state.Get(), Error);
    const std::string silent =
        devsilence::Device("1:2:3:2", home.core().serverAddr, home.core().serverCfg.UDPDrv).ToStr();
    EXPECT_EQ(DevParam(d2)->state.Cause(), silent);
    // d1's run and what it came to (d1 answers, still on its old firmware); d2's outcome.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_NE(reports[0].find("-a1 -q::1 -p4996 -m\"/fw/p1\" ExitCode=127"), std::string::npos) << reports[0];
    EXPECT_EQ(reports[1], "1:2:3:1 CPU1=0.0.0.0 " + GetStateWxStr(DevParam(d1)->state).utf8_string());
    EXPECT_NE(reports[1].find("(127)"), std::string::npos) << reports[1];
    EXPECT_NE(reports[2].find(silent), std::string::npos) << reports[2];
}

// A failed row says why in the programmer's words (its last line on the standard error),
// not only "Ошибка (2)"; the run counts the devices it left in error, and the strip says
// how many of the run's devices were not updated instead of a plain "finished".
TEST_F(UpdateRun, FailedRowsShowTheProgrammersCauseAndTheRunCountsThem)
{
    LoadBus("<Um Number=\"2\"><Slot Number=\"3\" TypSlot=\"2\"/></Um>",
            "<Unit SubNet=\"1\" UM=\"2\" Slot=\"3\" Address=\"1\"/><Unit SubNet=\"1\" UM=\"2\" Slot=\"3\" "
            "Address=\"2\"/><Unit SubNet=\"1\" UM=\"2\" Slot=\"3\" Address=\"3\"/>");
    struct Case
    {
        int address;
        int code;
        const char* cause;  // what the programmer writes last on its standard error
        std::string row;    // the row's state
    };
    const std::string silent = "Idrell 1:2:3:1: загрузка не удалась: устройство 1:2:3:1 не ответило";
    const Case cases[] = {
        {1, 2, silent.c_str(), _S_(IDS_OV_ST_ERROR).ToStr() + " (2): " + silent},
        {2, -1, "", _S_(IDS_OV_ST_ERROR).ToStr() + " (-1)"},
        {3, 1, "Idrell 1:2:3:3: загрузка выполнена", _S_(IDS_OV_ST_ACTUAL).ToStr()},
    };
    std::vector<CDev*> devs;
    for (const Case& c : cases) {
        CDev* d = home.core().devV5.FindDev(1, 2, 3, c.address);
        ASSERT_NE(d, nullptr);
        devs.push_back(d);
        Outdate(DevParam(d)->state, DevParam(d)->info, {1}, "/fw/p");
        prog.Script("u2s3a" + std::to_string(c.address), c.code == -1 ? 255 : c.code, 0, c.cause);
    }
    // Each device comes back running the new image.
    home.core().onWhoAskedV5 = [](ParamCDev* d) {
        for (auto& [n, cpu] : d->info.cpus)
            cpu.file.clear();
        d->SetWaitWho();
    };
    loader::UpdateMaps maps;
    maps.v5 = {{"1:2:3", devs}};
    maps.count = 3;
    loader::RunUpdate(fm, maps);
    for (size_t i = 0; i < devs.size(); ++i)
        EXPECT_EQ(GetStateWxStr(DevParam(devs[i])->state).utf8_string(), cases[i].row) << cases[i].address;
    EXPECT_EQ(loader::FailedCount(maps), 2);
    EXPECT_EQ(loader::RunOutcomeText(false, 2, 3), wxString::Format(_W_(IDS_OV_UPDATE_SOME_FAILED), 2, 3));
    EXPECT_EQ(loader::RunOutcomeText(false, 0, 3), _W_(IDS_OV_UPDATE_DONE));
    EXPECT_EQ(loader::RunOutcomeText(true, 0, 3), _W_(IDS_OV_UPDATE_FAILED));
}

TEST_F(UpdateRun, ASpecialProcessorIsNeverRunAndASlotRunsOnlyItsFirstProcessor)
{
    LoadBus("<Um Number=\"2\"><Slot Number=\"3\" TypSlot=\"1\"/></Um>", "");
    CSlot* s = home.core().devV5.FindBlok(1, 2, 3);
    Outdate(SlotParam(s)->state, SlotParam(s)->info, {1, 2}, "/fw/s");
    fm.UpgradeSlot({{"1:2", {s}}});
    const auto rec = prog.Record();
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(Opt(rec[0], 'm'), "/fw/s1");

    LoadUnits({1200});
    auto unit = home.core().devV7.FindLU(CIdentV7(1200, 0));
    Outdate(unit->state, unit->info, {1, 2}, "/fw/u");
    unit->info.cpus[2].variant = 15;
    fm.Upgrade({{1200, {unit}}});
    EXPECT_EQ(prog.Record().size(), 4u);
}

// What a run made of a unit stands against the unit's answers after it: the identification
// asked for right after the run still names the old version, and must not turn a failed
// unit back into an outdated one, nor hide the programmer's exit code.
TEST_F(UpdateRun, ARunsOutcomeStandsAgainstTheUnitsLaterAnswers)
{
    LoadUnits({1200, 1300});
    auto failing = home.core().devV7.FindLU(CIdentV7(1200, 0));
    auto good = home.core().devV7.FindLU(CIdentV7(1300, 0));
    Outdate(failing->state, failing->info, {1}, "/fw/u");
    Outdate(good->state, good->info, {1}, "/fw/u");
    prog.Script("i1200d0", 2);
    prog.Script("i1300d0", 1);
    fm.Upgrade({{1200, {failing}}, {1300, {good}}});
    EXPECT_EQ(failing->state.Get(), Error);
    EXPECT_EQ(good->state.Get(), Actual);
    g_StringENU = true;
    EXPECT_EQ(failing->GetStateStr(), GetStateWxStr(Error) + " (2)");
    EXPECT_EQ(good->GetStateStr(), GetStateWxStr(Actual));
    g_StringENU = false;
    EXPECT_EQ(loader::CountRings(home.core()).errors, 1);

    // Each unit answers its firmware information with the version it ran before: 1.4.0.
    for (int node : {1200, 1300}) {
        // Sub-request 7; type 14, model 0x1001, localisation 1; one processor: 1 of variant 1
        // at 1.4.0; the build time.
        const unsigned char info[] = {0x07, 14, 0x10, 0x01, 1, 1, 1, 1, 1, 4, 0, 'T', 0x80, 0x7E, 0xAA, 0x83};
        CPackV7 p(CIdentV7(node, 0), home.core().receiverV7.m_Ident);
        ASSERT_TRUE(p.SetAsk(CPackV7::typAskCmd, 3, CPackV7::dirFromLU, info, sizeof info));
        ASSERT_TRUE(home.core().devV7.Update(p, fm));
    }
    EXPECT_EQ(failing->state.Get(), Error);
    EXPECT_EQ(failing->state.RunCode(), 2);
    EXPECT_EQ(good->state.Get(), Actual);
    EXPECT_EQ(failing->info.cpus[1].version[2], 4) << "what the unit told is still taken";
    EXPECT_EQ(loader::CountRings(home.core()).errors, 1);
    // Taken into the next run, the unit waits for its new outcome.
    failing->state.ClearRun();
    failing->state = Outdated;
    EXPECT_EQ(failing->state.Get(), Outdated);
}

// A run stopped (its window closed) while programmers write: none is started after the stop,
// the running ones finish their devices, and every device not reached, in whatever kind of
// group or phase it waited, is logged as left undone; the run comes to its end.
TEST_F(UpdateRun, AStoppedRunStartsNoProgrammerAndLogsEveryDeviceLeftUndone)
{
    LoadUnits({1200});
    LoadBus("<Um Number=\"2\"><Slot Number=\"3\" TypSlot=\"2\"/></Um>",
            "<Unit SubNet=\"1\" UM=\"2\" Slot=\"3\" Address=\"1\"/><Unit SubNet=\"1\" UM=\"2\" Slot=\"3\" Address=\"2\"/>");
    auto unit = home.core().devV7.FindLU(CIdentV7(1200, 0));
    ASSERT_TRUE(unit);
    loader::UpdateMaps maps;
    for (int d = 1; d <= 4; ++d) {
        bool made = false;
        auto t = DeviceV7Container::Terminal(*unit, d, made);
        // Two processors each: the second is not started for a terminal stopped after its first.
        Outdate(t->state, t->info, {1, 2}, "/fw/t");
        maps.v7[1200].push_back(t);
        prog.Script("i1200d" + std::to_string(d), 1, 1500);
    }
    Outdate(unit->state, unit->info, {1}, "/fw/u");
    maps.v7[1200].push_back(unit);
    for (int a : {1, 2}) {
        CDev* dev = home.core().devV5.FindDev(1, 2, 3, a);
        ASSERT_NE(dev, nullptr);
        Outdate(DevParam(dev)->state, DevParam(dev)->info, {1}, "/fw/d");
        maps.v5["1:2:3"].push_back(dev);
    }
    maps.count = 7;
    auto starts = [&] {
        int n = 0;
        for (const std::string& l : prog.Record())
            n += l.rfind("start", 0) == 0 ? 1 : 0;
        return n;
    };
    std::thread run([&] { loader::RunUpdate(fm, maps); });
    // The stop comes while the first three terminals are being programmed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (starts() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(starts(), 3);
    fm.Stop();
    // The strip says what is so: before the stop the devices not handled yet, after it the
    // three still being written (the others wait for nothing), "Done" only once none is.
    EXPECT_EQ(loader::RunRemainingText(true, false, 7, 3), "7");
    EXPECT_EQ(fm.Writing(), 3);
    EXPECT_EQ(loader::RunRemainingText(true, true, 7, fm.Writing()), wxString::Format(_W_(IDS_OV_STILL_WRITING), 3));
    run.join();
    EXPECT_EQ(fm.Writing(), 0);
    EXPECT_EQ(loader::RunRemainingText(true, true, 4, fm.Writing()), _W_(IDS_OV_DONE));
    EXPECT_EQ(loader::RunRemainingText(false, true, 4, 0), _W_(IDS_OV_DONE));

    const std::vector<std::string> record = prog.Record();
    EXPECT_EQ(starts(), 3) << "a programmer was started after the stop";
    EXPECT_EQ(record.size(), 6u) << "each running programmer finishes";
    EXPECT_EQ(handled, 3);
    std::set<std::string> undone;
    for (const std::string& r : reports)
        if (r.rfind("Update stopped by the close: ", 0) == 0) {
            EXPECT_NE(r.find(" left undone"), std::string::npos) << r;
            undone.insert(r);
        }
    // The three stopped between their processors, the fourth terminal, the unit and both bus
    // devices.
    EXPECT_EQ(reports.size() - 3 - 3, 7u);
    EXPECT_EQ(undone.size(), 7u);
    EXPECT_EQ(undone.count(LeftUndoneLine(unit)), 1u);
    EXPECT_EQ(undone.count(LeftUndoneLine(home.core().devV5.FindDev(1, 2, 3, 1))), 1u);
    EXPECT_EQ(undone.count(LeftUndoneLine(home.core().devV5.FindDev(1, 2, 3, 2))), 1u);
}

// A stop while a device is awaited ends that wait at once, not when its time runs out: the
// run ends with the hand clock where it was. Awaited for its first answer the device is not
// being written: it is left undone (no programmer, no "did not answer"). Awaited for its
// answer after its programmer (as it starts again), it keeps what its run made of it.
TEST_F(UpdateRunOnHandClock, AStopEndsTheWaitForADevicesAnswerAtOnce)
{
    LoadUnits({1200});
    LoadBus("<Um Number=\"2\"><Slot Number=\"3\" TypSlot=\"2\"/></Um>",
            "<Unit SubNet=\"1\" UM=\"2\" Slot=\"3\" Address=\"1\"/>");
    auto unit = home.core().devV7.FindLU(CIdentV7(1200, 0));
    ASSERT_TRUE(unit);
    bool made = false;
    const std::shared_ptr<BaseDevice> terminal = DeviceV7Container::Terminal(*unit, 1, made);
    CDev* dev = home.core().devV5.FindDev(1, 2, 3, 1);
    ASSERT_NE(dev, nullptr);
    // The program's own waits.
    home.core().timing.whoBeforeRunSeconds = 180;
    home.core().timing.whoAfterSeconds = 38;

    struct Row
    {
        const char* name;
        bool bus;
        bool afterRun;  // awaited after its programmer, else before it
    };
    const Row rows[] = {
        {"a V7 terminal before its run", false, false},
        {"a bus device before its run", true, false},
        {"a V7 terminal after its run", false, true},
        {"a bus device after its run", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StateCell& state = row.bus ? DevParam(dev)->state : terminal->state;
        Outdate(state, row.bus ? DevParam(dev)->info : terminal->info, {1}, "/fw/w");
        std::ofstream(home.Path() + "/bin/record", std::ios::trunc).close();
        reports.clear();
        handled = 0;
        FirmwareManager run;
        run.onError = fm.onError;
        run.onDeviceV7Updated = fm.onDeviceV7Updated;
        run.onDeviceV5Updated = fm.onDeviceV5Updated;

        // The device answers only the ask before its run, and only in the rows after it; the
        // ask it leaves unanswered tells the test that the wait has begun.
        std::mutex lock;
        std::condition_variable cv;
        bool awaited = false;
        int asks = 0;
        auto ask = [&](const std::function<void()>& answer) {
            if (row.afterRun && ++asks == 1) {
                answer();
                return;
            }
            std::lock_guard lk(lock);
            awaited = true;
            cv.notify_all();
        };
        home.core().onWhoAskedV7 = [&](BaseDevice* d) { ask([d] { d->SetWaitWho(); }); };
        home.core().onWhoAskedV5 = [&](ParamCDev* d) { ask([d] { d->SetWaitWho(); }); };

        const auto started = clock.Now();
        std::future<void> done = std::async(std::launch::async, [&] {
            if (row.bus)
                run.UpgradeV5({{"1:2:3", {dev}}});
            else
                run.Upgrade({{1200, {terminal}}});
        });
        {
            std::unique_lock lk(lock);
            EXPECT_TRUE(cv.wait_for(lk, std::chrono::seconds(30), [&] { return awaited; }));
        }
        run.Stop();
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the wait did not end on the stop";
            clock.Advance(std::chrono::hours(1));
        }
        done.get();
        EXPECT_LT(clock.Now() - started, std::chrono::seconds(38));
        home.core().onWhoAskedV7 = nullptr;
        home.core().onWhoAskedV5 = nullptr;

        EXPECT_EQ(handled, 1);
        const std::string undone = row.bus ? LeftUndoneLine(dev) : LeftUndoneLine(terminal);
        const std::vector<std::string> record = prog.Record();
        if (row.afterRun) {
            EXPECT_EQ(record.size(), 2u) << "its programmer ran to its end";
            ASSERT_EQ(reports.size(), 2u);
            EXPECT_NE(reports[0].find("ExitCode=1"), std::string::npos) << reports[0];
            EXPECT_NE(reports[1].find(" CPU1="), std::string::npos) << reports[1];
            EXPECT_EQ(state.Get(), Actual);
        } else {
            EXPECT_TRUE(record.empty()) << record.front();
            EXPECT_EQ(reports, std::vector<std::string>{undone});
            EXPECT_EQ(state.Get(), Outdated);
            EXPECT_FALSE(state.HasRun());
        }
    }
}

}  // namespace

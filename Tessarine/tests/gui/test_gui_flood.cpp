// Every UDP port the configurator opens, flooded: the unit link's receiver, the V7 relay
// and the Disp relay each get 20,000 datagrams of every bad kind (empty, garbage, too long,
// replays of real traffic, and the same from a second socket). No box may come of it, the
// program must still take the unit's answers and the person's steps afterwards, and its
// memory and logs stay bounded. The figures are printed for the record.
#include "ToolClients.h"
#include "UnitRun.h"

#include "support/Flood.h"

#include "base/Idea.h"
#include "base/Utils.h"
#include "disp/MesDisp.h"
#include "disp/PackDisp.h"
#include "disp/UtilRelay.h"

#include <sys/resource.h>

#include <filesystem>
#include <iostream>

using namespace tessgui;

namespace {

// A V7 packet coded as its sender puts it on the wire.
std::vector<std::uint8_t> Coded(CPackV7 p, const CKeySys& key)
{
    unsigned char out[1100];
    const int n = p.ChanCod(out, sizeof out, key.Data());
    return std::vector<std::uint8_t>(out, out + (n > 0 ? n : 0));
}

double CpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The files of one log folder: how many and the largest.
void LogFiles(const std::string& folder, int& count, std::uintmax_t& largest)
{
    count = 0;
    largest = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    {
        ++count;
        largest = std::max(largest, e.file_size(ec));
    }
}

class TessFloodRun : public UnitRun
{
};

TEST_F(TessFloodRun, TwentyThousandBadDatagramsOnEachPortShowNoBoxAndTheProgramGoesOn)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    ASSERT_TRUE(app.m_RelayV7.IsRunning());
    ASSERT_TRUE(app.m_RelayDisp.IsRunning());
    m_Boxes.Clear();
    const CIdentV7 unit(tesstest::kUnitNode, 0);
    CKeySys unitKey;
    unitKey.Create(kPhrase);

    // Real traffic to replay on each port: a report of the unit (sent by the unit first, below),
    // a tool's read ask to the unit through the V7 relay, a parameter editor's bus message to
    // the Disp relay.
    CPackV7 report(unit, app.m_Receiv.m_Ident);
    const unsigned char sub[2] = {2, 99};
    report.SetData(CPackV7::typState, sub, 2);
    CPackV7 toolAsk(CIdentV7(12345678, 0), unit);
    const unsigned char read[4] = {0x00, 0x06, 64, 0};
    toolAsk.SetAsk(CPackV7::typAskCmd, 1, CPackV7::dirToLU, read, 4);
    toolAsk.SetIdent(9);
    CPackMes bus;
    bus.AddMes(CMes(1, 0, 0, 0, CMes::mesConfig, 1));
    CMesDisp sendMsg;
    sendMsg.Create_SendMsg(1, 8, bus.m_Len, bus.m_Buf);
    CPackDisp disp(sendMsg);
    disp.SetIdent(5);
    disp.CalcCrc();
    unsigned char relayKey[16];
    MakeUtilRelayKey(relayKey);
    CIdeaCtx ctx;
    ctx.Key(relayKey);
    std::uint8_t dispBytes[CPackDisp::MaxDatagram];
    const int dispLen = disp.Encoding(dispBytes, sizeof dispBytes, &ctx);
    ASSERT_GT(dispLen, 0);

    const struct
    {
        const char* port;
        int number;
        std::vector<std::uint8_t> replay;
        std::function<std::uint64_t()> dropped;
    } ports[] = {
        {"unit link", app.m_Receiv.BoundPort(), Coded(report, unitKey), [&] { return app.m_Receiv.Drops().Total(); }},
        {"V7 relay", app.m_RelayV7.BoundPort(), Coded(toolAsk, app.m_RelayV7.m_Key),
         [&] { return app.m_RelayV7.Drops().Total(); }},
        {"Disp relay", app.m_RelayDisp.BoundPort(), std::vector<std::uint8_t>(dispBytes, dispBytes + dispLen),
         [&] { return app.m_RelayDisp.Drops().Total(); }},
    };

    // What is replayed on the unit link was sent first by the unit: a packet the link has
    // taken (a report the pages do not use, so that the time asked for is still to come).
    const std::uint64_t dropped0 = app.m_Receiv.Drops().Total();
    ASSERT_TRUE(m_Unit->SendRaw(Coded(report, unitKey)));
    WaitFor([] { return false; }, 300);
    ASSERT_EQ(app.m_Receiv.Drops().Total(), dropped0) << "the unit's own packet is taken";
    in6_addr unitAddr{};
    int unitPort = 0;
    app.m_Net.GetAddrLU(unitAddr, unitPort);

    const std::string logs = Home().Path() + "/TAVR/logs/Tessarine/";
    const long rss0 = tavrtest::ResidentKiB();
    const std::uintmax_t bad0 = tavrtest::FolderBytes(logs + "bad");
    const std::uintmax_t dat0 = tavrtest::FolderBytes(logs + "dat");
    const double cpu0 = CpuSeconds();
    for (const auto& p : ports)
    {
        ASSERT_GT(p.number, 0) << p.port;
        tavrtest::Flood flood(p.number);
        tavrtest::Flood::Plan plan;
        plan.replay = {p.replay};
        // The window thread keeps working through the flood, as in the running program.
        plan.every1000 = [](int) { PumpOnce(); };
        const std::uint64_t before = p.dropped();
        const std::vector<int> sent = flood.Run(plan);
        Pump();
        std::cout << "[ FIGURES  ] " << p.port << ": sent";
        for (int k = 0; k < tavrtest::Flood::kindCount; ++k)
            std::cout << " " << tavrtest::Flood::Name(static_cast<tavrtest::Flood::typKind>(k)) << " " << sent[k];
        WaitFor([&] { return p.dropped() > before; }, 2000);
        std::cout << ", dropped and counted " << p.dropped() - before << ", boxes " << m_Boxes.Count() << std::endl;
        EXPECT_GT(p.dropped(), before) << p.port << ": the flood did not arrive";
        EXPECT_EQ(m_Boxes.Count(), 0u) << p.port << ": " << m_Boxes.LastText().utf8_string();
    }
    Pump();
    const double cpu = CpuSeconds() - cpu0;
    const long rssGrowth = tavrtest::ResidentKiB() - rss0;

    // The replays, from the flood's ports, left the link with the unit ("Changed IP:port"
    // to the sender of a copy used to send every later request there).
    {
        in6_addr at{};
        int atPort = 0;
        app.m_Net.GetAddrLU(at, atPort);
        EXPECT_EQ(atPort, unitPort);
        EXPECT_TRUE(isEqIPv6(at, unitAddr));
        EXPECT_EQ(ErrorLog().find("Changed IP:port"), std::string::npos) << ErrorLog();
    }
    // The unit's own answer still takes effect. (The stand-in answers whoever spoke to it
    // last, and the relay has just carried a tool's asks to it: its own packets are meant
    // for the program here.)
    m_Unit->SetDestination(app.m_Receiv.m_Ident);
    CPackV7 fresh;
    const unsigned char later[8] = {0, 22, 0x00, 0x00, 0x00, 0xE0, 1, 10};
    fresh.SetAsk(CPackV7::typAskCmd, 8, CPackV7::dirFromLU, later, 8);
    ASSERT_TRUE(m_Unit->SendPacket(fresh));
    CSystem* sys = Frame()->m_PageSystem;
    EXPECT_TRUE(WaitFor([&] { return sys->m_St.m_StZone == 22 && sys->m_St.m_StSource == 1; })) << ErrorLog();
    EXPECT_TRUE(WaitFor([&] { return m_Unit->Unacked() == 0; })) << UnitLog();
    // And so does a step of the person: Refresh asks the unit for its time again.
    EXPECT_TRUE(RefreshReachesTheUnit()) << UnitLog();

    Pump();
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
    EXPECT_EQ(app.m_BadLog.BoxesHeld(), 0u);

    // Logs: the error log grows by the filter's lines, not by the datagrams; the packet log
    // keeps its files to their size and number.
    // The logs' writer threads have written everything queued by now.
    WaitFor([] { return false; }, 500);
    const std::uintmax_t badGrowth = tavrtest::FolderBytes(logs + "bad") - bad0;
    const std::uintmax_t datGrowth = tavrtest::FolderBytes(logs + "dat") - dat0;
    int datFiles = 0;
    std::uintmax_t datLargest = 0;
    LogFiles(logs + "dat", datFiles, datLargest);
    std::cout << "[ FIGURES  ] 60,000 datagrams: CPU " << cpu << " s, resident memory +" << rssGrowth
              << " KiB, error log +" << badGrowth << " bytes, packet log +" << datGrowth << " bytes in " << datFiles
              << " files (largest " << datLargest << ")" << std::endl;
    EXPECT_LT(badGrowth, 256u * 1024u);
    EXPECT_LE(datFiles, kTessarineLogFiles + 1);
    EXPECT_LE(datLargest, static_cast<std::uintmax_t>(CBaseLog::MaxFileSize) + 4096u);
    EXPECT_LT(rssGrowth, 64L * 1024L);
}

}  // namespace

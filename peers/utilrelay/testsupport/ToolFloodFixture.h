// One fixture for the flood tests of the tools on the unit link (the keypads, the parameter
// editor, the battery test): the tool started in-process as the console starts it (through
// the stand-in relay) or as the server configurator starts it (V7 to the stand-in unit),
// every box counted through the box script, and a flood of strangers' datagrams at the
// socket of the mode (FloodTool). Each tool's test says how it waits for its link and
// which user step must still take effect afterwards.
//
// Include after the tool's application header; link the stand-in relay and unit.
#pragma once

#include "LiftUnit.h"
#include "LiftUnitExt.h"
#include "ToolFlood.h"
#include "ToolGuiTest.h"
#include "UtilRelay.h"

#include "support/TestHome.h"
#include "support/V7Packets.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/RefusalOnce.h"
#include "v7/PackV7.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

namespace tooltest {

template <class AppT>
class ToolFloodTest : public ::testing::Test
{
protected:
    static constexpr const char* kKey = "00112233445566778899AABBCCDDEEFF";

    void SetUp() override
    {
        tavrtest::ResetStringTables();
        ::unsetenv("TAVR_UNIT_KEY");
        ::unsetenv("TAVR_PASSWORD");
    }
    void TearDown() override
    {
        CRefusalOnce::SetWhileOpenForTest({});
        End();
        tavrtest::ResetStringTables();
    }

    static AppT& App() { return static_cast<AppT&>(*wxTheApp); }
    CToolLink& Link() { return *App().Core().Link(); }

    // The tool's window goes, its start ends, the relay stops (the next start may begin).
    void End()
    {
        if (auto* f = App().Frame())
            f->Destroy();
        Pump();
        App().OnExit();
        m_Relay.Stop();
    }

    bool Start(const char* name, std::vector<std::string> args)
    {
        args.insert(args.begin(), name);
        return App().Start(args);
    }
    // As the console starts the tool: the relay's port behind `portOption` ("-v", "-p").
    bool StartByConsole(const char* name, const std::string& portOption, std::vector<std::string> more = {"-i15"})
    {
        m_Relay.Start();
        more.push_back(portOption + std::to_string(m_Relay.Port()));
        return Start(name, more);
    }
    // A fresh stand-in V7 unit 4711 (a unit made silent by an earlier step stays behind).
    void StartUnit()
    {
        CLiftUnitOptions uo;
        uo.node = 4711;
        uo.key.Set(DBString(kKey).c_str());
        m_Unit = std::make_unique<CLiftUnit>(uo);
        m_Ext = std::make_shared<CUnitBusExt>(m_Model);
        m_Unit->SetExt(m_Ext);
        m_Unit->Start();
    }
    // As the server configurator starts it: V7 to the stand-in unit 4711 at `at` (started
    // unless one runs), `first` before the link's options (the language).
    bool StartByConfigurator(const char* name, const std::string& at = "::1", std::vector<std::string> first = {})
    {
        if (!m_Unit)
            StartUnit();
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
        first.insert(first.end(), {"-e" + at, "-h" + std::to_string(m_Unit->Port()), "-g4711"});
        return Start(name, first);
    }

    // Good V7 datagrams of the link (the unit's data packet to the tool, the tool's own to
    // the unit), for a stranger to replay. Each was sent first: the unit's packet comes from
    // the stand-in unit and the link takes it, so that what the stranger sends is a copy.
    std::vector<std::vector<unsigned char>> V7Replays()
    {
        CKeySys key;
        key.Set(DBString(kKey).c_str());
        std::vector<std::vector<unsigned char>> out;
        const unsigned char payload[4] = {26, 0, 1, 2};
        for (bool fromUnit : {true, false}) {
            CPackV7 p(fromUnit ? Link().UnitIdent() : Link().OwnIdent(), fromUnit ? Link().OwnIdent() : Link().UnitIdent());
            p.SetData(10, payload, 4);
            std::vector<unsigned char> d(1024);
            d.resize(static_cast<size_t>(p.ChanCod(d.data(), 1024, key.Data())));
            out.push_back(d);
        }
        if (m_Unit) {
            const std::uint64_t taken = Link().m_RecvNet.Drops().Total();
            EXPECT_TRUE(m_Unit->SendRaw(out[0]));
            PumpUntil([] { return false; }, std::chrono::milliseconds(300));
            EXPECT_EQ(Link().m_RecvNet.Drops().Total(), taken) << "the unit's own packet is taken";
        }
        return out;
    }

    // Floods the socket of the tool's mode; no box may come of it. The figures are returned.
    FloodFigures FloodWithoutBoxes(const std::string& name, const std::vector<std::vector<unsigned char>>& replays)
    {
        const std::size_t boxes = m_Boxes.Count();
        const std::uint64_t held = App().Core().Bad()->BoxesHeld();
        FloodFigures f = FloodTool(name, Link().LocalPort(), replays, m_Home.Path() + "/TAVR/logs");
        EXPECT_EQ(m_Boxes.Count(), boxes) << name << ": " << m_Boxes.LastText();
        // Not even asked for and held back: no failure asked for a box at all.
        EXPECT_EQ(App().Core().Bad()->BoxesHeld(), held) << name;
        // The report lines are a few per kind of datagram, not one per datagram.
        EXPECT_LT(f.logGrowth, 16 * 1024) << name;
        EXPECT_LT(f.rssGrowthKiB, 32 * 1024) << name;
        EXPECT_NE(App().Frame(), nullptr) << name;
        return f;
    }

    // The rule of the tool's V7 link (started by the configurator): copies of the unit's
    // packets and of every acknowledgement, from another port, another IPv4 port and
    // another address, and of its packets to other programs from its own address, are
    // dropped and leave the link with the unit; the unit answering from a new port is
    // followed once it acknowledges there what the link sent there. No box. The link then
    // sends to a port nobody listens to any more: the tool's last step in a test.
    void ExpectTheLinkRule(const std::string& name)
    {
        ASSERT_TRUE(m_Unit) << name;
        CToolLink& link = Link();
        CKeySys key;
        key.Set(DBString(kKey).c_str());
        const std::size_t boxes = m_Boxes.Count();
        const tavrtest::WaitUntil wait = [](const std::function<bool()>& done) { return PumpUntil(done); };
        const std::vector<unsigned char> taken = tavrtest::UnitStatePacket(link.UnitIdent(), link.OwnIdent(), key, 0x31);
        const std::uint64_t dropped = link.m_RecvNet.Drops().Total();
        ASSERT_TRUE(m_Unit->SendRaw(taken));
        PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(link.m_RecvNet.Drops().Total(), dropped) << name << ": the unit's own packet is taken";
        tavrtest::ExpectCopiesDropped(link.m_RecvNet, link.m_SendNet, taken, key, wait,
                                      [&](const std::vector<unsigned char>& d) { m_Unit->SendRaw(d); });
        EXPECT_EQ(tavrtest::LinkPort(link.m_SendNet), m_Unit->Port()) << name;
        tavrtest::ExpectTheUnitFollowedOnceItAcknowledges(
            link.m_RecvNet, link.m_SendNet, tavrtest::UnitStatePacket(link.UnitIdent(), link.OwnIdent(), key, 0x32), key,
            wait);
        EXPECT_EQ(m_Boxes.Count(), boxes) << name << ": " << m_Boxes.LastText();
    }

    tavrtest::ScopedHome m_Home;
    const std::string m_Keys = tavrtest::WriteTestKeys();
    TavrMessageBoxScript m_Boxes;
    std::shared_ptr<CUnitBusModel> m_Model = std::make_shared<CUnitBusModel>();
    CUtilRelay m_Relay{m_Model};
    std::unique_ptr<CLiftUnit> m_Unit;
    std::shared_ptr<CUnitBusExt> m_Ext;
};

}  // namespace tooltest

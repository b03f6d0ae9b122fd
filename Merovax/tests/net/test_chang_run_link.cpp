// The link of a change run (static links, MQTT settings and the key share it): copies of the
// unit's packets and acknowledgements, sent again from another port or address, never move
// it; the unit's acknowledgement, from another port of its address, of the challenge the
// link sent there does.
#include "v7link/ChangLinksV7.h"

#include "support/MerovaxTestSupport.h"

#include "LiftUnit.h"
#include "base/PoolThread.h"
#include "support/LoopbackSocket.h"
#include "support/V7Packets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace merovaxtest;

namespace {

const wchar_t kKey[] = L"00112233445566778899AABBCCDDEEFF";

// The run's sender and receiver, as the test looks at them.
class LinkRun : public ChangLinksV7
{
public:
    using ChangLinksV7::ChangLinksV7;
    CSendV7& Link() { return m_Send; }
    CReceivV7& Receiver() { return m_Receiv; }
};

bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(ChangRunLink, CopiesNeverMoveTheLinkTheUnitsAcknowledgementFromItsNewPortDoes)
{
    Env env;
    CLiftUnitOptions o;
    o.node = 1001;
    o.key.Set(kKey);
    CLiftUnit unit(o);
    // A unit that does not answer keeps the run going to its deadline, so that the link can
    // be tried while it stands.
    unit.SetSilent(true);
    unit.Start();
    BasePoolThread pool("changrun");
    LinkRun run(&pool);
    in6_addr loop = in6addr_loopback;
    auto result = std::async(std::launch::async, [&] {
        return run.Start(1001, DBString(kKey), loop, unit.Port(), ChangLinksV7::typUpdate, 2001, 0x7F000001, "",
                         5000, 5001, 0, 3);
    });
    ASSERT_TRUE(WaitFor([&] { return run.Receiver().BoundPort() > 0; }));
    CKeySys key;
    key.Set(kKey);
    auto packet = [&](unsigned char mark) {
        return tavrtest::UnitStatePacket(CIdentV7(1001, 0), run.Receiver().m_Ident, key, mark);
    };
    auto port = [&] { return tavrtest::LinkPort(run.Link()); };
    const int to = run.Receiver().BoundPort();
    // The silent unit is told where the run is, as its first request would have told it.
    unit.SetProgram(in6addr_loopback, to, run.Receiver().m_Ident);
    const auto taken = packet(1);
    const std::uint64_t before = run.Receiver().Drops().Total();
    ASSERT_TRUE(unit.SendRaw(taken));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(run.Receiver().Drops().Total(), before) << "the unit's own packet is taken";
    const tavrtest::WaitUntil wait = [](const std::function<bool()>& done) { return WaitFor(done); };
    tavrtest::ExpectCopiesDropped(run.Receiver(), run.Link(), taken, key, wait,
                                  [&](const std::vector<unsigned char>& d) { unit.SendRaw(d); });
    EXPECT_EQ(port(), unit.Port());
    tavrtest::ExpectTheUnitFollowedOnceItAcknowledges(run.Receiver(), run.Link(), packet(2), key, wait);
    // The unit never answered: the run fails by its deadline, as before.
    EXPECT_FALSE(result.get());
    EXPECT_EQ(run.LastOutcome(), CChangRun::Outcome::Failed);
    unit.Stop();
}

}  // namespace

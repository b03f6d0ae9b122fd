// The watch of a peer that sends only when asked or when something changes.
#include "UnitWatch.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The device tools' watch of a linked peer (the keypads', the adapter configurator's) over one silence and its end, second by second (ask
// after 10 s, lost past 20 s): one ask while the unit might still answer, the loss once,
// then an ask every 20 s, and the unit's word brings it back with a fresh silence.
TEST(UnitWatch, AsksOnceThenLosesThenAsksAtTheHorizonUntilHeard)
{
    using std::chrono::seconds;
    CUnitWatch w(10000, 20000);
    const CUnitWatch::Clock::time_point t0{};
    EXPECT_FALSE(w.Heard(t0));
    struct Row
    {
        int at;
        CUnitWatch::typStep step;
    };
    const Row rows[] = {
        {5, CUnitWatch::stepNone},   {9, CUnitWatch::stepNone},  {10, CUnitWatch::stepProbe},
        {11, CUnitWatch::stepNone},  {20, CUnitWatch::stepNone}, {21, CUnitWatch::stepLost},
        {30, CUnitWatch::stepNone},  {40, CUnitWatch::stepNone}, {41, CUnitWatch::stepProbe},
        {60, CUnitWatch::stepNone},  {61, CUnitWatch::stepProbe},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(w.Tick(t0 + seconds(r.at)), r.step) << r.at << " s";
        EXPECT_EQ(w.IsLost(), r.at >= 21) << r.at << " s";
    }
    EXPECT_TRUE(w.Heard(t0 + seconds(62)));
    EXPECT_FALSE(w.IsLost());
    EXPECT_EQ(w.Tick(t0 + seconds(71)), CUnitWatch::stepNone);
    EXPECT_EQ(w.Tick(t0 + seconds(72)), CUnitWatch::stepProbe);
    // A unit that answers the ask is never lost.
    EXPECT_FALSE(w.Heard(t0 + seconds(73)));
    EXPECT_EQ(w.Tick(t0 + seconds(82)), CUnitWatch::stepNone);
    EXPECT_EQ(w.Tick(t0 + seconds(83)), CUnitWatch::stepProbe);
    // The link's own report of a loss counts once; the watch then asks at the horizon.
    EXPECT_TRUE(w.Lose(t0 + seconds(91)));
    EXPECT_FALSE(w.Lose(t0 + seconds(92)));
    EXPECT_EQ(w.Tick(t0 + seconds(110)), CUnitWatch::stepNone);
    EXPECT_EQ(w.Tick(t0 + seconds(111)), CUnitWatch::stepProbe);
}

}  // namespace

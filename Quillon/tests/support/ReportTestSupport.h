// Test support of the reports: a report's rows computed in memory from event rows (the
// seeded installation's, or a test's own), with the conditions the report's queries put
// into SQL written out here once more as plain predicates; the structure of a seeded
// installation in the program's model; and a run of a report into a data file.
#pragma once

#include "support/QuillonTestSupport.h"

#include "report/Appendix.h"
#include "report/ReportRows.h"

#include "seed/Seed.h"

#include <functional>
#include <string>
#include <vector>

namespace qtest {

using TAVRCloud::EventA;

// Rows from a list of events: look-back = the latest event of the lift before beg that
// `first` admits (with the 30-day lower bound when asked); period = the lift's events
// from..to that `select` admits, by time and code. Each event is stored and read back as
// the database would hold it (its state through its stored bytes, then unpacked).
class MemRows : public virtual rpt::EventRows
{
public:
    using Pred = std::function<bool(const EventA&)>;
    MemRows(const std::vector<EventA>& events, Pred first, Pred select, bool lookBack30);
    bool First(const DBTime& beg, int32_t lift, DBTime& at) override;
    bool Select(const DBTime& from, const DBTime& to, int32_t lift) override;
    bool Next(EventA& row) override;
    bool Failed() const override { return false; }

    // As the database gives it back.
    static EventA Stored(const EventA& e);

protected:
    const std::vector<EventA>& m_Events;
    Pred m_First, m_Select;
    bool m_LookBack30;
    std::vector<EventA> m_Rows;
    size_t m_Next = 0;
};

// The rows each report's queries select, in memory.
std::unique_ptr<rpt::EventRows> Pril1Mem(const std::vector<EventA>& ev, bool quiet);
std::unique_ptr<rpt::EventRows> Pril2Mem(const std::vector<EventA>& ev);
std::unique_ptr<rpt::EventRows> Pril3Mem(const std::vector<EventA>& ev);
std::unique_ptr<rpt::EventRows> Pril4Mem(const std::vector<EventA>& ev, int code);
std::unique_ptr<rpt::EventRows> Pril5Mem(const std::vector<EventA>& ev);
std::unique_ptr<rpt::Pril6Rows> Pril6Mem(const std::vector<EventA>& ev, int key);
std::unique_ptr<rpt::IdleRows> IdleMem(const std::vector<EventA>& ev, const TAVRCloud::IdleOptions& o);
std::unique_ptr<rpt::StatRows> StatMem(const std::vector<TAVRCloud::StatDrivA>& rows);
std::unique_ptr<rpt::VoiceRows> VoiceMem(const TAVRCloud::SeedData& data);

// A state event of a lift: the bit set (flags with 2) or cleared, the state given.
EventA StateEvent(int lift, const DBTime& at, int bit, int flags, const CSostDev& state, int key = 0);

// A core with a structure in its model: the seeded installation's, or a small one of the
// test's own (one team "Тест", one control room, street and house, lifts 1 to n).
class ModelCore
{
public:
    explicit ModelCore(const TAVRCloud::SeedData& data);
    explicit ModelCore(int lifts);
    ~ModelCore();
    // Replaces the structure by the seeded installation's.
    void Load(const TAVRCloud::SeedData& data);
    TestCore& Core() { return *m_Core; }
    Team& TeamOf() { return *m_Core->m_Cloud.m_Team; }
    // The team's lifts in structure order (control rooms, streets, houses, lifts).
    std::vector<TAVRCloud::CLiftB*> Lifts();
    TAVRCloud::CLiftB* Lift(int id);

private:
    KeysHome m_Home;
    std::unique_ptr<TestCore> m_Core;
};

// A run of a report over the lifts and the period (end date's 23:59:59 added), with the
// data file's text as it stands after the work.
struct RunFile
{
    RunFile(std::vector<TAVRCloud::CLiftB*> lifts, const DBTime& beg, const DBTime& endDate);
    std::string Text();
    RepStrmW Out;
    rpt::Run R;
    std::atomic<bool> Abort{false};
};

// The text Blankgen makes of a data file with a blank of the program's (from the source
// tree's blanks, the Russian set unless `dir` names another); its exit status in `status`.
std::string BlankText(const std::string& dataFile, const std::string& blank, int& status,
                      const std::string& dir = QUILLON_TEST_BLANKS);
// The characters of a UTF-8 text, one element each.
std::u32string Chars(const std::string& utf8);
// Where the column bars "|" of a line stand, by character.
std::vector<size_t> Bars(const std::u32string& line);
std::string ReadText(const std::string& path);

}  // namespace qtest

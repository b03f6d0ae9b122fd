// Sending the changed lifts and the administrator's save question at exit.
#include "test_session_support.h"

#include "cmodel/CloudStrPult.h"
#include "session/SaveRules.h"

#include <wx/defs.h>

using namespace sessiontest;

namespace {

// Checks what the console sends and asks when it exits with unsaved edits. The fixture loads the
// string tables and a model from struct.xml, then clears the team's modify marks, so a mark found
// later was set by the test itself. Two tests mark lifts and hand the model to CChangedLifts,
// which builds a text of the marked lifts and passes it to a send callback. The third drives
// CQuitRules::AdminQuit with scripted answers and save results.
struct SaveFixture : ::testing::Test
{
    zandortest::TempHome home;
    std::unique_ptr<CCloud> live;

    void SetUp() override
    {
        LoadTables();
        live = std::make_unique<CCloud>();
        live->XMLLoadDispStructStr(zandortest::ReadFile(std::string(TAVR_TEST_DATA) + "/model/struct.xml"));
        ASSERT_NE(live->m_team, nullptr);
        live->m_team->ClearModify();
    }
    CLift* Lift(int id) { return static_cast<CLift*>(live->m_team->FindLift(id)); }
};

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST_F(SaveFixture, CopyHoldsOnlyTheChangedLifts)
{
    Lift(1001)->m_Modify = true;
    std::vector<CLift*> taken;
    const std::string text = CChangedLifts::BuildCopy(*live, taken);
    EXPECT_EQ(taken, std::vector<CLift*>{Lift(1001)});
    // BuildCopy itself takes the mark off a lift it copies and leaves the pointer in taken, so a
    // failed send has to set the mark again.
    EXPECT_FALSE(Lift(1001)->IsModify());
    EXPECT_TRUE(Has(text, "IdDB=\"1001\""));
    EXPECT_FALSE(Has(text, "IdDB=\"1002\""));
    EXPECT_FALSE(Has(text, "Room B"));
    EXPECT_TRUE(Has(text, "Room A"));
    EXPECT_TRUE(Has(text, "<PULT"));

    // Nothing changed: a team element without control rooms.
    const std::string none = CChangedLifts::BuildCopy(*live, taken);
    // The list still held lift 1001 from the first call, so this also shows that BuildCopy empties
    // it before filling it.
    EXPECT_TRUE(taken.empty());
    EXPECT_TRUE(Has(none, "<PULT"));
    EXPECT_FALSE(Has(none, "<DISP"));
}

TEST_F(SaveFixture, FailedSendKeepsTheMarks)
{
    Lift(1001)->m_Modify = true;
    Lift(1003)->m_Modify = true;
    bool liftsChanged = true;
    std::vector<std::string> sent;
    EXPECT_FALSE(CChangedLifts::Send(*live, liftsChanged, [&](const std::string& t) {
        sent.push_back(t);
        return false;
    }));
    EXPECT_TRUE(liftsChanged);
    EXPECT_TRUE(Lift(1001)->IsModify());
    EXPECT_TRUE(Lift(1003)->IsModify());
    EXPECT_FALSE(Lift(1002)->IsModify());

    // The retry carries the same lifts; once the server takes them the marks go.
    EXPECT_TRUE(CChangedLifts::Send(*live, liftsChanged, [&](const std::string& t) {
        sent.push_back(t);
        return true;
    }));
    ASSERT_EQ(sent.size(), 2u);
    // Equal texts mean the failed attempt lost nothing: both marked lifts were built into the
    // second copy again.
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_TRUE(Has(sent[1], "IdDB=\"1003\""));
    EXPECT_FALSE(liftsChanged);
    EXPECT_FALSE(Lift(1001)->IsModify());
    EXPECT_FALSE(Lift(1003)->IsModify());
}

TEST_F(SaveFixture, FailedSaveAtExitAsksAgain)
{
    CTeam& team = *live->m_team;
    struct Case
    {
        std::vector<int> answers;
        std::vector<bool> saves;
        bool quits;
        std::vector<int> asked;
        bool stillModified;
    };
    // Fifth row traced: Yes to 30234, the save fails, 30234 is asked again, Yes, the save
    // succeeds, 30235 is shown, and the quit goes ahead with the mark gone.
    const Case cases[] = {
        {{wxCANCEL}, {}, false, {30234}, true},
        {{wxNO}, {}, true, {30234}, true},
        {{wxYES, wxOK}, {true}, true, {30234, 30235}, false},
        // the save fails: asked again; Cancel stays with the edits
        {{wxYES, wxCANCEL}, {false}, false, {30234, 30234}, true},
        // fails, then the retry succeeds
        {{wxYES, wxYES, wxOK}, {false, true}, true, {30234, 30234, 30235}, false},
        // fails, then the operator gives the edits up knowingly
        {{wxYES, wxNO}, {false}, true, {30234, 30234}, true},
    };
    for (const Case& c : cases)
    {
        // Set anew for each row, because a row whose save succeeds leaves the team unmodified.
        team.m_Modify = true;
        std::vector<int> asked;
        size_t a = 0, s = 0;
        const bool quits = CQuitRules::AdminQuit(
            team,
            [&](int id, long) {
                asked.push_back(id);
                // When the script runs out the answer is Cancel, so asking too often ends the loop
                // and shows up in asked.
                return a < c.answers.size() ? c.answers[a++] : wxCANCEL;
            },
            [&] { return s < c.saves.size() && c.saves[s++]; });
        EXPECT_EQ(quits, c.quits);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(team.IsModify(), c.stillModified);
    }
    team.ClearModify();
    // The callbacks would cancel and fail, so true means an unmodified team quits without
    // depending on either.
    EXPECT_TRUE(CQuitRules::AdminQuit(team, [](int, long) { return wxCANCEL; }, [] { return false; }));
}

// A save against the stand-in interface over loopback, step by step: the server layer asks
// nothing itself; each question reaches the page layer's side (here a double that answers as
// the person would) between the steps, and what the server holds afterwards follows the
// answer. Another writer saving while the question is open is asked about again.
#include "server/SaveCheck.h"

#include "support/CfgStandIn.h"
#include "support/MerovaxTestSupport.h"

#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

using namespace merovaxtest;

namespace {

// The person: answers in turn, and may do something (another writer's save) while a
// question is open.
class CScriptedQuestions : public CSaveQuestions
{
public:
    std::deque<CSaveAnswer> answers;
    std::vector<CSaveQuestion> asked;
    std::function<void()> whileOpen;

    CSaveAnswer AskClashes(const wxString& what, const std::vector<CMergeClash>& clashes) override
    {
        return Take({CSaveQuestion::Kind::Clashes, what, clashes});
    }
    CSaveAnswer AskOverwrite(const wxString& what) override { return Take({CSaveQuestion::Kind::Overwrite, what, {}}); }

private:
    CSaveAnswer Take(CSaveQuestion q)
    {
        asked.push_back(std::move(q));
        if (auto f = std::exchange(whileOpen, nullptr))
            f();
        if (answers.empty())
            return CSaveAnswer::Nothing;
        const CSaveAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
};

std::string Doc(const char* lu, const char* voice)
{
    return std::string("<TAVRDOMAIN UDPLU=\"") + lu + "\" UDPVoice=\"" + voice + "\"/>";
}

// The same document, whatever the declaration and layout.
bool Same(const std::string& a, const std::string& b)
{
    return CDocFields::Of(a) == CDocFields::Of(b);
}

class SaveSteps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Server = StartStandIn();
        m_Server->SetDocument("Config", Doc("48000", "48001"));
        m_Target.host = "localhost";
        m_Target.port = std::to_string(m_Server->Port());
        m_Target.pool = &m_Pool;
        m_Target.log = &m_Env.Log();
        m_Target.waitMs = 1000;
        m_Target.docs = &m_Docs;
        m_Target.questions = &m_Person;
        // What the page was made from.
        m_Docs.SetBase("GetConfig", Doc("48000", "48001"));
        m_Docs.Read("GetConfig", Doc("48000", "48001"));
    }
    CChange Merged(std::string body)
    {
        CChange c = CChange::Replacing("SetConfig", "GetConfig", std::move(body), "Settings");
        c.merges = true;
        return c;
    }
    std::size_t Posts()
    {
        std::size_t n = 0;
        for (const CCfgRecord& r : m_Server->Records())
            n += r.method == "POST";
        return n;
    }

    Env m_Env;
    PoolThread m_Pool{"MerovaxApp", nullptr};
    std::unique_ptr<CCfgServer> m_Server;
    CServerDocs m_Docs;
    CScriptedQuestions m_Person;
    CCfgTarget m_Target;
    TavrMessageBoxScript m_Boxes;
};

}  // namespace

TEST_F(SaveSteps, AClashIsAskedBetweenTheStepsAndTheAnswerDecidesWhatTheServerHolds)
{
    struct Case
    {
        const char* name;
        std::vector<CSaveAnswer> answers;
        const char* lu;  // what the server holds afterwards
        bool declined;
        std::size_t posts;
    };
    const Case cases[] = {
        {"mine", {CSaveAnswer::Mine}, "48100", false, 1},
        {"theirs", {CSaveAnswer::Theirs}, "48200", false, 1},
        {"nothing", {CSaveAnswer::Nothing}, "48200", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Person = CScriptedQuestions();
        m_Person.answers.assign(c.answers.begin(), c.answers.end());
        // The other writer changed the same port and the voice port; the page changed the port.
        m_Server->SetDocument("Config", Doc("48200", "48301"));
        m_Server->ClearRecords();
        const COutcome o = CServerChange::Send(m_Target, Merged(Doc("48100", "48001")));
        ASSERT_EQ(m_Person.asked.size(), 1u);
        EXPECT_EQ(m_Person.asked[0].kind, CSaveQuestion::Kind::Clashes);
        EXPECT_EQ(m_Person.asked[0].what, "Settings");
        ASSERT_EQ(m_Person.asked[0].clashes.size(), 1u);
        EXPECT_EQ(m_Person.asked[0].clashes[0].mine, "48100");
        EXPECT_EQ(m_Person.asked[0].clashes[0].theirs, "48200");
        EXPECT_EQ(o.declined, c.declined);
        EXPECT_EQ(Posts(), c.posts);
        EXPECT_EQ(o.Held(), !c.declined);
        // The other writer's voice port stays whatever the answer.
        EXPECT_TRUE(Same(m_Server->Document("Config"), Doc(c.lu, "48301"))) << m_Server->Document("Config");
    }
    EXPECT_EQ(m_Boxes.Count(), 0u) << "the server layer shows no box of its own";
}

TEST_F(SaveSteps, AnotherWritersSaveWhileTheQuestionIsOpenIsAskedAboutAgain)
{
    m_Server->SetDocument("Config", Doc("48200", "48001"));
    m_Person.answers = {CSaveAnswer::Mine, CSaveAnswer::Theirs};
    // While the first question is open, the other writer saves the same port again.
    m_Person.whileOpen = [this] { m_Server->SetDocument("Config", Doc("48300", "48001")); };
    const COutcome o = CServerChange::Send(m_Target, Merged(Doc("48100", "48001")));
    ASSERT_EQ(m_Person.asked.size(), 2u);
    ASSERT_EQ(m_Person.asked[1].clashes.size(), 1u);
    EXPECT_EQ(m_Person.asked[1].clashes[0].theirs, "48300") << "the second question shows what the server holds now";
    EXPECT_TRUE(o.Held());
    EXPECT_TRUE(Same(m_Server->Document("Config"), Doc("48300", "48001"))) << "the second answer kept the server's";
    EXPECT_EQ(o.serverCopy, m_Server->Document("Config")) << "the page shows what was read back";
}

TEST_F(SaveSteps, AWholeDocumentOverAnotherWritersChangeGoesOnlyWhenThePersonSaysSo)
{
    for (const CSaveAnswer answer : {CSaveAnswer::Nothing, CSaveAnswer::Send})
    {
        const bool send = answer == CSaveAnswer::Send;
        SCOPED_TRACE(send ? "send" : "nothing");
        m_Person = CScriptedQuestions();
        m_Person.answers = {answer};
        m_Docs.MarkOther("GetConfig");
        m_Server->SetDocument("Config", Doc("48200", "48001"));
        m_Server->ClearRecords();
        const COutcome o =
            CServerChange::Send(m_Target, CChange::Replacing("SetConfig", "GetConfig", Doc("48100", "48001"), "Settings"));
        ASSERT_EQ(m_Person.asked.size(), 1u);
        EXPECT_EQ(m_Person.asked[0].kind, CSaveQuestion::Kind::Overwrite);
        EXPECT_EQ(o.declined, !send);
        EXPECT_EQ(Posts(), send ? 1u : 0u);
        EXPECT_TRUE(Same(m_Server->Document("Config"), Doc(send ? "48100" : "48200", "48001")));
        // Asked once: after a yes, the next save goes without the question.
        EXPECT_EQ(m_Docs.IsOther("GetConfig"), !send);
    }
}

// A save that meets a question with nobody to ask sends nothing: a question never answers
// itself.
TEST_F(SaveSteps, WithNobodyToAskNothingIsSent)
{
    m_Target.questions = nullptr;
    m_Server->SetDocument("Config", Doc("48200", "48001"));
    m_Server->ClearRecords();
    const COutcome o = CServerChange::Send(m_Target, Merged(Doc("48100", "48001")));
    EXPECT_TRUE(o.declined);
    EXPECT_EQ(Posts(), 0u);
    EXPECT_TRUE(Same(m_Server->Document("Config"), Doc("48200", "48001")));
    EXPECT_EQ(m_Env.LogWith("nobody to ask").size(), 1u);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

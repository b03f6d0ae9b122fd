// A save whose answer was lost: how long what the server holds is read, what each run of
// readings says, and what the lift-unit list becomes with the server's list read back.
#include "SaveCheck.h"
#include "Units.h"

#include "support/MerovaxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace merovaxtest;

namespace {

using Clock = CSaveSettle::Clock;

TEST(SaveSettle, NotTakenIsSaidOnlyOfAReadingMadeOnceTheSaveCannotBePending)
{
    struct Case
    {
        const char* name;
        std::vector<CHeld> readings;  // what each reading finds; the last repeats
        int pendingMs;
        CSaveFate fate;
        std::size_t read;  // readings made
    };
    const Case cases[] = {
        {"taken at once", {CHeld::Change}, 400, CSaveFate::Taken, 1},
        {"taken late: the save was still queued at the first readings", {CHeld::Old, CHeld::Old, CHeld::Change}, 400,
         CSaveFate::Taken, 3},
        {"never taken: old until the bound, and one reading after it", {CHeld::Old}, 200, CSaveFate::NotTaken, 0},
        {"old, then unreadable at the end", {CHeld::Old, CHeld::Unread}, 200, CSaveFate::Unknown, 0},
        {"unreadable, then taken", {CHeld::Unread, CHeld::Change}, 400, CSaveFate::Taken, 2},
        {"the bound already past: one reading decides", {CHeld::Old}, 0, CSaveFate::NotTaken, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Clock::time_point> when;
        const auto start = Clock::now();
        const auto until = start + std::chrono::milliseconds(c.pendingMs);
        const CSaveFate fate = CSaveSettle::Settle(
            until, 50,
            [&] {
                when.push_back(Clock::now());
                return c.readings[std::min(when.size(), c.readings.size()) - 1];
            },
            [] { return false; });
        EXPECT_EQ(fate, c.fate);
        if (c.read != 0)
        {
            EXPECT_EQ(when.size(), c.read);
        }
        ASSERT_FALSE(when.empty());
        // A fate other than taken rests on a reading begun at or after the bound.
        if (fate != CSaveFate::Taken)
        {
            EXPECT_GE(when.back(), until);
        }
    }
}

TEST(SaveSettle, ACancelEndsTheWaitingAsUnknown)
{
    int readings = 0;
    bool cancel = false;
    const auto start = Clock::now();
    const CSaveFate fate = CSaveSettle::Settle(
        start + std::chrono::seconds(30), 20,
        [&] {
            cancel = ++readings == 2;
            return CHeld::Old;
        },
        [&] { return cancel; });
    EXPECT_EQ(fate, CSaveFate::Unknown);
    EXPECT_EQ(readings, 2);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST(SaveSettle, StructuresCompareWithoutBlanksOrAttributeOrder)
{
    const std::string sent = "<?xml version=\"1.0\"?><TAVRCLOUD><PULT Name=\"One\" Language=\"20\"/></TAVRCLOUD>";
    EXPECT_TRUE(CLostSave::SameStructure(
        sent, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TAVRCLOUD>\n  <PULT Language=\"20\" Name=\"One\"/>\n</TAVRCLOUD>\n"));
    EXPECT_FALSE(CLostSave::SameStructure(sent, "<TAVRCLOUD><PULT Name=\"Two\" Language=\"20\"/></TAVRCLOUD>"));
    EXPECT_FALSE(CLostSave::SameStructure(sent, "not a document"));
    EXPECT_FALSE(CLostSave::SameStructure("", ""));
}

// ---- the lift-unit list ------------------------------------------------------------------------

const char* const kServer =
    "<?xml version=\"1.0\"?><Status>"
    "<Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1001\" Note=\"lobby\" Typ=\"14\"/>"
    "<Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1002\" Note=\"hall\"/>"
    "<Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1003\" Note=\"roof\"/>"
    "</Status>";

// The list with three edits: 1002's note changed, 1003 to be deleted, 1005 added.
void Pending(Unit7Array& list)
{
    list.XMLLoadUnit(kServer);
    list.FindUnit(1002)->Note = L"shaft";
    list.FindUnit(1002)->Status = Unit7::stChanged;
    list.FindUnit(1003)->Status = Unit7::stDelete;
    auto added = std::make_unique<Unit7>();
    added->Ident = CIdentV7(1005, 0);
    added->KeyLU.Set(L"00112233445566778899AABBCCDDEEFF");
    added->Note = L"new";
    added->Status = Unit7::stNew;
    list.push_back(added.release());
}

TEST(UnitsReadBack, TheServersListHoldsAnEditOnlyAsItWasSent)
{
    Env env;
    Unit7Array list;
    Pending(list);
    std::string body;
    list.XMLSaveUnit(body);

    Unit7Array before;
    before.XMLLoadUnit(kServer);
    EXPECT_FALSE(before.HoldsAll(body));

    Unit7Array after;
    after.XMLLoadUnit("<Status><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1001\" Note=\"lobby\"/><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1002\" Note=\"shaft\"/>"
                      "<Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1005\" Note=\"new\"/></Status>");
    EXPECT_TRUE(after.HoldsAll(body)) << body;
    EXPECT_FALSE(after.HoldsAll("not a document"));

    // One edit short of it: 1003 is still there.
    Unit7Array partly;
    partly.XMLLoadUnit("<Status><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1002\" Note=\"shaft\"/><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1003\"/>"
                       "<Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1005\" Note=\"new\"/></Status>");
    EXPECT_FALSE(partly.HoldsAll(body));
    // An added unit of that number with other values is not the one added.
    Unit7Array other;
    other.XMLLoadUnit("<Status><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1002\" Note=\"shaft\"/><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1005\" Note=\"elsewhere\"/></Status>");
    EXPECT_FALSE(other.HoldsAll(body));
}

TEST(UnitsReadBack, TheListBecomesTheServersWithWhatItHasNotTakenStillPending)
{
    Env env;
    struct Case
    {
        const char* name;
        const char* server;
        // node, note, state after; in the list's order
        std::vector<std::tuple<int, std::wstring, int>> rows;
    };
    const Case cases[] = {
        {"taken: the server's units, nothing pending",
         "<Status><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1001\" Note=\"lobby\" Typ=\"14\"/><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1002\" Note=\"shaft\"/>"
         "<Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1005\" Note=\"new\"/></Status>",
         {{1001, L"lobby", 0}, {1002, L"shaft", 0}, {1005, L"new", 0}}},
        {"not taken: the edits stay on the server's units",
         kServer,
         {{1001, L"lobby", 0}, {1002, L"shaft", 2}, {1003, L"roof", 1}, {1005, L"new", 3}}},
        {"partly: the added unit is there, the rest still pending",
         "<Status><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1001\" Note=\"lobby\"/><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1002\" Note=\"hall\"/><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1003\"/>"
         "<Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1005\" Note=\"new\"/></Status>",
         {{1001, L"lobby", 0}, {1002, L"shaft", 2}, {1003, L"", 1}, {1005, L"new", 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Unit7Array list;
        Pending(list);
        list.m_Unsure = true;
        Unit7Array server;
        server.XMLLoadUnit(c.server);
        list.TakeServer(server);
        EXPECT_TRUE(server.empty());
        EXPECT_FALSE(list.m_Unsure);
        ASSERT_EQ(list.size(), c.rows.size());
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            EXPECT_EQ(list[i]->Ident.GetNode(), std::get<0>(c.rows[i])) << i;
            EXPECT_EQ(list[i]->Note, std::get<1>(c.rows[i])) << i;
            EXPECT_EQ(list[i]->Status, std::get<2>(c.rows[i])) << i;
        }
    }
}

}  // namespace

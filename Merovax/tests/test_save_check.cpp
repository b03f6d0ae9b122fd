// A save whose answer was lost: how long what the server holds is read, what each run of
// readings says, and what the lift-unit list becomes with the server's list read back.
#include "server/SaveCheck.h"
#include "documents/Units.h"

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

// Scripts the answers of successive readings and checks the fate Settle derives from them. A
// Change settles the matter as soon as it is read, even before the bound; an Old, Other or Unread
// found earlier leaves the question open, because the save may still land.
TEST(SaveSettle, NotTakenIsSaidOnlyOfAReadingMadeOnceTheSaveCannotBePending)
{
    struct Case
    {
        const char* name;
        std::vector<CHeld> readings;  // what each reading finds; the last repeats
        // Added to the start time to give the bound. With 0 the bound is already reached when the
        // first reading begins, so a single Old is enough for NotTaken.
        int pendingMs;
        CSaveFate fate;
        // 0 means the count is not checked: how many readings fit in before the bound depends on
        // timing. It is exact where a Change ends the run or the bound has passed at the start.
        std::size_t read;  // readings made
    };
    // The last finding repeats, so {Old, Unread} with 200 ms reads Old once and then Unread until
    // the bound, which gives Unknown: the early Old proves nothing about a save that could still
    // be queued. {Other, Change} ends at the second reading as Taken, long before its 400 ms.
    const Case cases[] = {
        {"taken at once", {CHeld::Change}, 400, CSaveFate::Taken, 1},
        {"taken late: the save was still queued at the first readings", {CHeld::Old, CHeld::Old, CHeld::Change}, 400,
         CSaveFate::Taken, 3},
        {"never taken: old until the bound, and one reading after it", {CHeld::Old}, 200, CSaveFate::NotTaken, 0},
        {"old, then unreadable at the end", {CHeld::Old, CHeld::Unread}, 200, CSaveFate::Unknown, 0},
        {"unreadable, then taken", {CHeld::Unread, CHeld::Change}, 400, CSaveFate::Taken, 2},
        {"the bound already past: one reading decides", {CHeld::Old}, 0, CSaveFate::NotTaken, 1},
        // Another writer's change may still be followed by the save: only the bound decides.
        {"another change until the bound", {CHeld::Other}, 200, CSaveFate::Other, 0},
        {"another change, then the save lands on it", {CHeld::Other, CHeld::Change}, 400, CSaveFate::Taken, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Clock::time_point> when;
        // The bound is built from this same clock value, so the times recorded by the readings can
        // be compared with it directly.
        const auto start = Clock::now();
        const auto until = start + std::chrono::milliseconds(c.pendingMs);
        const CSaveFate fate = CSaveSettle::Settle(
            until, 50,
            [&] {
                // The time is recorded before the finding is picked, so it marks the beginning of
                // the reading, and the size of the vector becomes this reading's number counted
                // from 1.
                when.push_back(Clock::now());
                // Reading 1 of {Old, Unread} gives min(1, 2) - 1 = 0, Old; reading 3 gives min(3,
                // 2) - 1 = 1, Unread again. A case needs at least one finding, since with none the
                // index would wrap below zero.
                return c.readings[std::min(when.size(), c.readings.size()) - 1];
            },
            [] { return false; });
        EXPECT_EQ(fate, c.fate);
        if (c.read != 0)
        {
            EXPECT_EQ(when.size(), c.read);
        }
        // Stops the test here if nothing was read, because back() on an empty vector is undefined.
        ASSERT_FALSE(when.empty());
        // A fate other than taken rests on a reading begun at or after the bound.
        if (fate != CSaveFate::Taken)
        {
            // A reading begun earlier could have missed a save that landed between it and the
            // bound, so it must not be the one a final answer rests on.
            EXPECT_GE(when.back(), until);
        }
    }
}

// Runs Settle twice: once cancelled between readings long before the bound, once cancelled during
// a reading with the bound already reached. Both must come out as Cancelled, whatever the last
// reading found.
TEST(SaveSettle, ACancelEndsTheWaitingAsCancelledNotAsAFailure)
{
    int readings = 0;
    bool cancel = false;
    const auto start = Clock::now();
    // The bound lies 30 seconds ahead while the check below allows 5, so a Settle that noticed the
    // cancel only at the bound would fail on time as well as on the count.
    const CSaveFate fate = CSaveSettle::Settle(
        start + std::chrono::seconds(30), 20,
        [&] {
            // Sets the flag to whether this is the second reading. A third reading would set it
            // back to false, so the cancel has to be seen right after the second; the count of 2
            // checks that.
            cancel = ++readings == 2;
            return CHeld::Old;
        },
        [&] { return cancel; });
    EXPECT_EQ(fate, CSaveFate::Cancelled);
    EXPECT_EQ(readings, 2);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

    // A reading the Cancel cut short, past the time the save may be pending: still the
    // person's cancel, not a server that could not be read.
    readings = 0;
    // The first run left this true and both lambdas hold it by reference. Without the reset the
    // second run would start already cancelled and would not test a cancel that arrives during a
    // reading.
    cancel = false;
    EXPECT_EQ(CSaveSettle::Settle(
                  Clock::now(), 20,
                  [&] {
                      // The flag goes up inside the reading, so Settle sees no cancel before it
                      // calls. An Unread at the bound would otherwise mean Unknown, as in the
                      // table of the first test; here the cancel has to win over it.
                      cancel = true;
                      ++readings;
                      return CHeld::Unread;
                  },
                  [&] { return cancel; }),
              CSaveFate::Cancelled);
    EXPECT_EQ(readings, 1);
}

// Text that says the same thing in another layout must count as the same: the reading differs from
// what was sent in its declaration, line breaks, indentation and the order of Name and Language.
TEST(SaveSettle, StructuresCompareWithoutBlanksOrAttributeOrder)
{
    const std::string sent = "<?xml version=\"1.0\"?><TAVRCLOUD><PULT Name=\"One\" Language=\"20\"/></TAVRCLOUD>";
    EXPECT_TRUE(CLostSave::SameStructure(
        sent, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TAVRCLOUD>\n  <PULT Language=\"20\" Name=\"One\"/>\n</TAVRCLOUD>\n"));
    // One attribute value differs, \"Two\" for \"One\", and that alone makes the structures
    // different.
    EXPECT_FALSE(CLostSave::SameStructure(sent, "<TAVRCLOUD><PULT Name=\"Two\" Language=\"20\"/></TAVRCLOUD>"));
    // Text that does not parse gives false rather than an exception, so a garbled reading cannot
    // pass for the save.
    EXPECT_FALSE(CLostSave::SameStructure(sent, "not a document"));
    // Two empty strings are equal as text but hold no structure, so they do not match. A plain
    // string comparison placed ahead of the parsing would break this.
    EXPECT_FALSE(CLostSave::SameStructure("", ""));
}

// What a reading after a lost answer shows, from the document the server held before the
// change, the change, and the reading: only the fields the change touches count.
TEST(ReadBack, OnlyTheFieldsTheChangeTouchesDecide)
{
    // The document before the change for most cases. Against it, a case touches just what its sent
    // text alters, such as PortHTTP going from 40080 to 40081 while MSQL and UDPLU stay.
    const std::string settings = "<TAVRDOMAIN SrvState=\"0\" MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40080\">"
                                 "<Key Hash=\"AA\" Note=\"main\"/><Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>";
    // Carries its own IdDB numbers, which the readings replace with 77 and 78 or leave out. One
    // case cuts it from the first \"<PULT\" to the end, so the piece brings the closing root tag
    // along and completes the text it is joined to.
    const std::string team = "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"One\" Language=\"20\" IdDB=\"10\">"
                             "<TabUserDisp><User Name=\"admin\" Flags=\"2\"/></TabUserDisp></PULT></TAVRCLOUD>";
    struct Case
    {
        const char* name;
        // With add false, sent is the whole document after the change, so a part missing from it
        // counts as removed. With add true it holds just the new parts.
        std::string before, sent, read;
        bool add;  // the change adds the sent parts to the document
        // Change when the touched fields read as sent, Old when they read as before, Other for a
        // third value or a mixture of the two.
        CHeld held;
    };
    // With UDPLU 48000 to 48001 and PortHTTP 40080 to 40081 sent, a reading of 48001 and 40080 is
    // half new and half old, hence Other. In the case with another writer elsewhere, PortHTTP
    // reads 40081 as sent, so the other MSQL, the moved note and the extra key CC do not matter. A
    // change that touches nothing is Change whatever is read, even an empty root.
    const Case cases[] = {
        {"the change as sent", settings,
         "<TAVRDOMAIN MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40081\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>",
         "<TAVRDOMAIN PortHTTP=\"40081\" UDPLU=\"48000\" MSQL=\"db\">\n  <Key Note=\"main\" Hash=\"AA\"/>\n"
         "  <Key Hash=\"BB\" Note=\"spare\"/>\n</TAVRDOMAIN>",
         false, CHeld::Change},
        {"the change, and another writer's elsewhere", settings,
         "<TAVRDOMAIN MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40081\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>",
         "<TAVRDOMAIN MSQL=\"db2\" UDPLU=\"48000\" PortHTTP=\"40081\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"moved\"/><Key Hash=\"CC\"/></TAVRDOMAIN>",
         false, CHeld::Change},
        {"the document as before", settings,
         "<TAVRDOMAIN MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40081\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>",
         settings, false, CHeld::Old},
        {"as before where it touches, another writer's elsewhere", settings,
         "<TAVRDOMAIN MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40081\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>",
         "<TAVRDOMAIN MSQL=\"db2\" UDPLU=\"48000\" PortHTTP=\"40080\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>",
         false, CHeld::Old},
        {"a third value where it touches", settings,
         "<TAVRDOMAIN MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40081\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>",
         "<TAVRDOMAIN MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40082\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>",
         false, CHeld::Other},
        {"one touched field taken, the other as before", settings,
         "<TAVRDOMAIN MSQL=\"db\" UDPLU=\"48001\" PortHTTP=\"40081\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>",
         "<TAVRDOMAIN MSQL=\"db\" UDPLU=\"48001\" PortHTTP=\"40080\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>",
         false, CHeld::Other},
        {"a removed key that someone else edited meanwhile", settings,
         "<TAVRDOMAIN MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40080\"><Key Hash=\"AA\" Note=\"main\"/></TAVRDOMAIN>",
         "<TAVRDOMAIN MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40080\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"other\"/></TAVRDOMAIN>",
         false, CHeld::Other},
        {"the removal taken", settings,
         "<TAVRDOMAIN MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40080\"><Key Hash=\"AA\" Note=\"main\"/></TAVRDOMAIN>",
         "<TAVRDOMAIN MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40080\"><Key Hash=\"AA\" Note=\"main\"/></TAVRDOMAIN>",
         false, CHeld::Change},
        {"the server's own state, numbers and hint do not count", settings,
         "<TAVRDOMAIN UpdLog=\"1\" MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40080\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>",
         "<TAVRDOMAIN SrvState=\"2\" MSQL=\"db\" UDPLU=\"48000\" PortHTTP=\"40080\"><Key Hash=\"AA\" Note=\"main\"/>"
         "<Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>",
         false, CHeld::Change},
        {"a team added, numbered by the server", "<TAVRCLOUD IdDB=\"1\"/>", team,
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Two\"/><PULT IdDB=\"77\" Name=\"One\" Language=\"20\">"
         "<TabUserDisp><User IdDB=\"78\" Name=\"admin\" Flags=\"2\"/></TabUserDisp></PULT></TAVRCLOUD>",
         true, CHeld::Change},
        {"a team of the same name that someone else made", "<TAVRCLOUD IdDB=\"1\"/>", team,
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"One\" Language=\"14\"/></TAVRCLOUD>", true, CHeld::Other},
        {"no team added", "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Two\"/></TAVRCLOUD>", team,
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Two\"/><PULT Name=\"Three\"/></TAVRCLOUD>", true, CHeld::Old},
        {"a team added next to the others", "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Two\"/></TAVRCLOUD>", team,
         "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Two\"/>" + team.substr(team.find("<PULT")), true, CHeld::Change},
        {"a change that changes nothing", settings, settings, "<TAVRDOMAIN/>", false, CHeld::Change},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CDocFields::Fields before = CDocFields::Of(c.before);
        const CDocFields::Fields sent = CDocFields::Of(c.sent);
        // An addition is laid over the earlier document first. Taken alone, its sent text would
        // make the existing team \"Two\" look removed, and a reading that still holds \"Two\"
        // could not be recognised as the change.
        const CDocFields::Fields after = c.add ? CDocFields::Over(before, sent) : sent;
        EXPECT_EQ(CDocFields::Held(before, after, CDocFields::Of(c.read)), c.held);
    }
    // A document that cannot be parsed raises the XML load error instead of yielding an empty set
    // of fields, which could be mistaken for a document with everything removed. Both sides go
    // through ErrorOf, so the test does not spell out the error's form.
    EXPECT_EQ(ErrorOf([] { CDocFields::Of("not a document"); }), ErrorOf([] { throw ErrorXML(ERRXML_LOAD); }));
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
    // Starts from the server's three units, so that 1001 stays as an unedited unit beside the
    // three edits. FindUnit's result is used unchecked below, so 1002 and 1003 have to remain in
    // kServer.
    list.XMLLoadUnit(kServer);
    list.FindUnit(1002)->Note = L"shaft";
    // The status is what marks the unit as a pending edit; it is set by hand here, next to the
    // field that was changed.
    list.FindUnit(1002)->Status = Unit7::stChanged;
    // Deleting only marks the unit. It stays in the list until the server is known to have dropped
    // it, which is why 1003 still has a row in the cases where the server holds it.
    list.FindUnit(1003)->Status = Unit7::stDelete;
    auto added = std::make_unique<Unit7>();
    // The number, key and note set here are repeated for 1005 in the server texts of the tests
    // below, so the unit read back can be recognised as the one added.
    added->Ident = CIdentV7(1005, 0);
    added->KeyLU.Set(L"00112233445566778899AABBCCDDEEFF");
    added->Note = L"new";
    added->Status = Unit7::stNew;
    // release() gives up the pointer in the same call that puts it in the list, so the unique_ptr
    // does not delete a unit the list still points to.
    list.push_back(added.release());
}

// Writes the pending edits to a body as a save would, then asks lists loaded from different server
// answers whether they hold that body. One edit missing or different is enough for false.
TEST(UnitsReadBack, TheServersListHoldsAnEditOnlyAsItWasSent)
{
    Env env;
    Unit7Array list;
    Pending(list);
    std::string body;
    list.XMLSaveUnit(body);

    Unit7Array before;
    before.XMLLoadUnit(kServer);
    // The list as it was before the save holds none of the three edits.
    EXPECT_FALSE(before.HoldsAll(body));

    Unit7Array after;
    after.XMLLoadUnit("<Status><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1001\" Note=\"lobby\"/><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1002\" Note=\"shaft\"/>"
                      "<Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1005\" Note=\"new\"/></Status>");
    // All three edits show: 1002 has the note \"shaft\", 1003 is gone and 1005 is there. The
    // unedited 1001 has lost its Typ compared with kServer, and that does not count against the
    // save.
    EXPECT_TRUE(after.HoldsAll(body)) << body;
    // A body that cannot be parsed is answered with false, not with an exception and not as a body
    // without edits that would hold trivially.
    EXPECT_FALSE(after.HoldsAll("not a document"));

    // One edit short of it: 1003 is still there.
    Unit7Array partly;
    partly.XMLLoadUnit("<Status><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1002\" Note=\"shaft\"/><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1003\"/>"
                       "<Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1005\" Note=\"new\"/></Status>");
    EXPECT_FALSE(partly.HoldsAll(body));
    // An added unit of that number with other values is not the one added.
    Unit7Array other;
    // 1002 reads as sent and 1003 is gone, so the note of 1005, \"elsewhere\" instead of \"new\",
    // is what has to make this false.
    other.XMLLoadUnit("<Status><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1002\" Note=\"shaft\"/><Unit Key=\"00112233445566778899AABBCCDDEEFF\" Ident=\"1005\" Note=\"elsewhere\"/></Status>");
    EXPECT_FALSE(other.HoldsAll(body));
}

// Lays a list with pending edits over what the server returned. An edit the server already shows
// loses its pending state; one it does not show is carried over to the server's unit and can be
// sent again.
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
    // The states are 0 for nothing pending, 1 for stDelete, 2 for stChanged and 3 for stNew. In
    // the partial case 1002 still reads \"hall\", so it keeps \"shaft\" with 2; 1003 takes the
    // server's empty note but stays marked 1; 1005 is already there as sent, so it drops to 0 and
    // is not added a second time. When the server lacks 1005, it follows the server's units.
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
        // TakeServer rewrites the list, so each case needs its edits built afresh.
        Pending(list);
        // Raised beforehand so that the check after the call shows TakeServer clearing it: once
        // the server's list has been read, the outcome of the save is no longer in doubt.
        list.m_Unsure = true;
        Unit7Array server;
        server.XMLLoadUnit(c.server);
        list.TakeServer(server);
        // The call empties the list it is given, so a caller must not expect to find the server's
        // units there afterwards.
        EXPECT_TRUE(server.empty());
        EXPECT_FALSE(list.m_Unsure);
        // The loop below indexes the expected rows by the list's size, so a difference in length
        // has to stop the test before it reads past them.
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

namespace {

// A field both writers changed is named in the question as its page shows it, in the
// program's language (a settings page's label, a list's column, the SIP forwarding page's
// label, the database page's own text), behind the element that holds it; a field no page
// shows keeps its attribute. The question used to name every field by its attribute.
TEST(ClashQuestion, AFieldIsNamedByItsPagesLabel)
{
    struct Case
    {
        const char* name;
        std::string base, mine, theirs;
        const char* english;  // the line's start, up to the values
        const char* russian;
    };
    // Each case is built to give exactly one clash: both writers move one field away from the base
    // in different ways. For DetailLog, 0 becomes 1 here and is removed on the server, so a
    // removal clashes with an edit too. UDPLU has a label under TAVRDOMAIN but keeps its attribute
    // name under TAVRSIPSrv, so the label depends on the document as well as on the attribute.
    const Case cases[] = {
        {"a port of the network page", "<TAVRDOMAIN UDPLU=\"48000\"/>", "<TAVRDOMAIN UDPLU=\"48001\"/>",
         "<TAVRDOMAIN UDPLU=\"48002\"/>", "UDP data port for communication with LU: here \"48001\"",
         "UDP порт данных для связи с ЛБ: здесь \"48001\""},
        {"the database page's own text", "<TAVRDOMAIN MSQL=\"db\"/>", "<TAVRDOMAIN MSQL=\"db1\"/>",
         "<TAVRDOMAIN MSQL=\"db2\"/>", "IP/DNS PostgreSQL: here \"db1\"", "IP/DNS PostgreSQL: здесь \"db1\""},
        {"a tick of the debugging page", "<TAVRDOMAIN DetailLog=\"0\"/>", "<TAVRDOMAIN DetailLog=\"1\"/>",
         "<TAVRDOMAIN/>", "Detailed logging: here \"1\", on the server removed",
         "Детальное протоколирование: здесь \"1\", на сервере удалено"},
        {"a column of the keys' list, behind its key",
         "<TAVRDOMAIN><Key Hash=\"AA\" Note=\"main\" Weight=\"1\"/></TAVRDOMAIN>",
         "<TAVRDOMAIN><Key Hash=\"AA\" Note=\"main\" Weight=\"2\"/></TAVRDOMAIN>",
         "<TAVRDOMAIN><Key Hash=\"AA\" Note=\"main\" Weight=\"3\"/></TAVRDOMAIN>",
         "Key \"main\" / Weight: here \"2\"", "Key \"main\" / Вес: здесь \"2\""},
        {"a label of the SIP forwarding page", "<TAVRSIPSrv DialUpSec=\"10\"/>", "<TAVRSIPSrv DialUpSec=\"20\"/>",
         "<TAVRSIPSrv DialUpSec=\"30\"/>",
         "Waiting for call confirmation in seconds, 0 - unlimited: here \"20\"",
         "Ожидание подтверждения вызова в секундах, 0 - без ограничения: здесь \"20\""},
        {"a team's language, behind its team",
         "<TAVRCLOUD><PULT Name=\"One\" Language=\"20\" IdDB=\"10\"/></TAVRCLOUD>",
         "<TAVRCLOUD><PULT Name=\"One\" Language=\"10\" IdDB=\"10\"/></TAVRCLOUD>",
         "<TAVRCLOUD><PULT Name=\"One\" Language=\"30\" IdDB=\"10\"/></TAVRCLOUD>",
         "PULT \"One\" / Language: here \"10\"", "PULT \"One\" / Язык: здесь \"10\""},
        {"a field no page shows", "<TAVRDOMAIN DSN=\"a\"/>", "<TAVRDOMAIN DSN=\"b\"/>", "<TAVRDOMAIN DSN=\"c\"/>",
         "DSN: here \"b\"", "DSN: здесь \"b\""},
        {"a field of a page the configurator does not show", "<TAVRDOMAIN PortHTTP=\"1\"/>",
         "<TAVRDOMAIN PortHTTP=\"2\"/>", "<TAVRDOMAIN PortHTTP=\"3\"/>", "PortHTTP: here \"2\"",
         "PortHTTP: здесь \"2\""},
        {"a settings page's attribute in another document", "<TAVRSIPSrv UDPLU=\"1\"/>",
         "<TAVRSIPSrv UDPLU=\"2\"/>", "<TAVRSIPSrv UDPLU=\"3\"/>", "UDPLU: here \"2\"", "UDPLU: здесь \"2\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<CMergeClash> clashes;
        // The merged result is dropped, since only the recorded clashes are of interest. The merge
        // also runs before a language is set up, so the clashes cannot depend on one.
        CDocMerge::Merge(c.base, c.mine, c.theirs, CDocMerge::Side::Theirs, &clashes);
        ASSERT_EQ(clashes.size(), 1u);
        for (bool english : {true, false})
        {
            // Made anew for each pass, so the same clashes are worded once in English and once in
            // Russian: the labels are looked up when the text is built.
            Env env(english, false);
            const std::string text = std::string(CServerChange::ClashText("Settings", clashes).utf8_str());
            const std::string line = english ? c.english : c.russian;
            // The colon and line break in front tie the expected text to the start of its line. A
            // bare search would also accept a label with an unexpected element name before it.
            EXPECT_NE(text.find(":\n" + line), std::string::npos) << text;
        }
    }
}

// Two teams that end with one name are told apart in the question: which was renamed from
// what, which is the server's by its number, which was made anew; a key's value stays masked.
TEST(ClashQuestion, TwoElementsOfOneNameSayWhichEachIs)
{
    Env env(true, false);
    const std::string base =
        "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Demo team\" Language=\"20\" IdDB=\"10\"/></TAVRCLOUD>";
    // The new team has no IdDB, as the server has not numbered it yet. The server's \"Team B\"
    // keeps number 10 from the base, and by that number it is known as the renamed \"Demo team\".
    const std::string mine = "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Demo team\" Language=\"20\" IdDB=\"10\"/>"
                             "<PULT Name=\"Team B\"/></TAVRCLOUD>";
    const std::string theirs =
        "<TAVRCLOUD IdDB=\"1\"><PULT Name=\"Team B\" Language=\"20\" IdDB=\"10\"/></TAVRCLOUD>";
    std::vector<CMergeClash> clashes;
    CDocMerge::Merge(base, mine, theirs, CDocMerge::Side::Theirs, &clashes);
    // The entry is read by index below, so the test must stop if there is none.
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_EQ(clashes[0].theirsWas, "Demo team");
    EXPECT_EQ(clashes[0].theirsNumber, "10");
    // Both fields stay empty for the side whose team has no counterpart in the base; the question
    // words that as \"made anew\".
    EXPECT_EQ(clashes[0].mineWas, "");
    EXPECT_EQ(clashes[0].mineNumber, "");
    const wxString text = CServerChange::ClashText("Structure", clashes);
    EXPECT_NE(text.Find("here \"Name=\"Team B\"\" (made anew), on the server \"Language=\"20\" Name=\"Team B\"\" "
                        "(renamed from \"Demo team\", the server's number 10); the new one, if not chosen, is "
                        "kept as \"Team B (2)\""),
              wxNOT_FOUND)
        << text;
    // The free name is recorded in the clash too, so it can be checked against the one the
    // question promises for the new team.
    EXPECT_EQ(clashes[0].keptAs, "Team B (2)");

    // Keys carry no number: each writer's key of one value reads as made anew, and its value
    // stays masked.
    const std::string keys = "<TAVRDOMAIN><Key Hash=\"AA\" Note=\"main\"/><Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>";
    // The vector is used again, and the size check below is meant to count the clash of this merge
    // alone.
    clashes.clear();
    // One writer gives the \"main\" key the value CC in place of AA, the other gives it to
    // \"spare\" in place of BB, so two different keys end with one value.
    CDocMerge::Merge(keys, "<TAVRDOMAIN><Key Hash=\"CC\" Note=\"main\"/><Key Hash=\"BB\" Note=\"spare\"/></TAVRDOMAIN>",
                     "<TAVRDOMAIN><Key Hash=\"AA\" Note=\"main\"/><Key Hash=\"CC\" Note=\"spare\"/></TAVRDOMAIN>",
                     CDocMerge::Side::Theirs, &clashes);
    ASSERT_EQ(clashes.size(), 1u);
    const std::string shown = std::string(CServerChange::ClashText("Keys", clashes).utf8_str());
    // Neither the replaced value nor the shared one may appear in the question, and the text is
    // printed on failure to show where it slipped in.
    EXPECT_EQ(shown.find("AA"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("CC"), std::string::npos) << shown;
}

}  // namespace

// The report program's session against the stand-in dispatch server over loopback: log-in
// through the addresses of an entry, the structure and its cache, the link's end by the
// server and by lost keep-alives, and remote SQL with its fragments and faults.
#include "support/QuillonTestSupport.h"

#include "QuillonStrings.h"
#include "QuillonUtil.h"
#include "ui/ConnectRules.h"
#include "session/Cloud.h"
#include "ui/MainFrame.h"

#include "file/AtomicFile.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <wx/log.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>

using namespace qtest;
using namespace std::string_literals;

namespace {

class SessionNet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Stand = std::make_unique<StandIn>();
        m_Core = std::make_unique<TestCore>();
        m_Core->m_Cloud.m_Sender.SetSQLWait(3000);
    }
    void TearDown() override
    {
        m_Core.reset();
        m_Stand.reset();
    }
    bool Connect(const std::string& name, const std::string& password = "secret-7")
    {
        return m_Core->m_Cloud.Connect(0, L"oper", DBString(password), DBString(name));
    }
    // The whole attempt as the connection dialog's worker makes it.
    bool Attempts(const std::string& name, const std::string& password = "secret-7")
    {
        CServerCFG* e = m_Core->m_Connects.FindServer(DBString(name));
        return ConnectRules::RunAttempts(
            *e, L"oper", DBString(name), L"prefix/",
            [&](int i) { return m_Core->m_Cloud.Connect(i, L"oper", DBString(password), DBString(name)); },
            [](const DBString&) {}, [&](const DBString& line) { m_Core->m_Log.Put(line, false); });
    }
    int Count(int type) { return m_Stand->Server().CountReceived(type); }

    KeysHome m_Home;
    std::unique_ptr<StandIn> m_Stand;
    std::unique_ptr<TestCore> m_Core;
    FastClock m_Fast;
};

}  // namespace

TEST_F(SessionNet, AddressesAreTriedInOrderAndOnlyTheLastFailureIsReported)
{
    Entry(*m_Core, "Main", {"127.0.0.2", "127.0.0.3", "::1"}, m_Stand->Port());
    m_Core->m_Cloud.m_Sender.SetClock(&m_Fast);
    ASSERT_TRUE(Attempts("Main"));
    const std::string log = m_Core->LogText("good");
    EXPECT_NE(log.find("Удаленное подключение NumIP=0 Main/oper/ - неудачно"), std::string::npos) << log;
    EXPECT_NE(log.find("Удаленное подключение NumIP=1 Main/oper/ - неудачно"), std::string::npos);
    EXPECT_NE(log.find("Удаленное подключение NumIP=2 Main/oper/ - успешно"), std::string::npos);
    EXPECT_EQ(m_Core->LogText("bad").find("Неопознанный"), std::string::npos);
    ASSERT_NE(m_Core->m_Cloud.m_Team, nullptr);
    EXPECT_EQ(m_Core->m_Cloud.m_Team->TotalLift(), 12);
}

TEST_F(SessionNet, NoAddressAnswersOneMessageListsTheAddresses)
{
    Entry(*m_Core, "Main", {"127.0.0.2", "127.0.0.3", "127.0.0.4"}, m_Stand->Port());
    m_Core->m_Cloud.m_Sender.SetClock(&m_Fast);
    EXPECT_FALSE(Attempts("Main"));
    const std::string bad = m_Core->LogText("bad");
    const std::string text =
        "Неопознанный пользователь, либо недоступен сервер по адресам: 127.0.0.2, 127.0.0.3, 127.0.0.4";
    const size_t at = bad.find(text);
    ASSERT_NE(at, std::string::npos) << bad;
    EXPECT_EQ(bad.find("Неопознанный", at + 1), std::string::npos);
    EXPECT_EQ(m_Core->m_Cloud.m_Team, nullptr);
}

TEST_F(SessionNet, WrongPasswordIsAnUnidentifiedUser)
{
    Entry(*m_Core, "Main", {"::1"}, m_Stand->Port());
    m_Core->m_Cloud.m_Sender.SetClock(&m_Fast);
    EXPECT_FALSE(Connect("Main", "wrong"));
    EXPECT_NE(m_Core->LogText("bad").find("Неопознанный пользователь, либо недоступен сервер по адресам: ::1"),
              std::string::npos);
    EXPECT_EQ(Count(CMesDisp::mesTCPData), 0);
}

TEST_F(SessionNet, AnAdministratorIsRefusedAsAnUnidentifiedUser)
{
    m_Stand->Exec("user login=chief password=boss-1 admin=1");
    Entry(*m_Core, "Main", {"::1"}, m_Stand->Port());
    EXPECT_FALSE(m_Core->m_Cloud.Connect(0, L"chief", L"boss-1", L"Main"));
    const std::string bad = m_Core->LogText("bad");
    EXPECT_NE(bad.find("Неопознанный пользователь"), std::string::npos);
    EXPECT_EQ(bad.find("администратора"), std::string::npos);
}

TEST_F(SessionNet, TheCacheIsUsedWhileCountAndChecksumMatch)
{
    Entry(*m_Core, "Main", {"::1"}, m_Stand->Port());
    ASSERT_TRUE(Connect("Main"));
    const std::string cache = m_Core->m_Cloud.GetStructPath();
    EXPECT_EQ(cache, QuillonCore::GetPath(QuillonCore::pathConsoleEtc) + "Main_oper_Quillon.XML");
    EXPECT_EQ(tavrtest::FileMode(cache), 0600);
    EXPECT_EQ(Count(CMesDisp::mesTCPData), 1);
    EXPECT_EQ(Count(CMesDisp::mesGetConfig), 0);

    m_Core->m_Cloud.Disconnect();
    ASSERT_TRUE(Connect("Main"));
    EXPECT_EQ(Count(CMesDisp::mesTCPData), 1) << "the cache was current";
    EXPECT_EQ(m_Core->m_Cloud.m_Team->TotalLift(), 12);

    m_Core->m_Cloud.Disconnect();
    m_Stand->Exec("parcfg crc=4242");
    ASSERT_TRUE(Connect("Main"));
    EXPECT_EQ(Count(CMesDisp::mesTCPData), 2) << "another checksum: fetched again";

    m_Core->m_Cloud.Disconnect();
    m_Stand->Exec("gen teams=1 rooms=2 streets=4 houses=6 lifts=13");
    ASSERT_TRUE(Connect("Main"));
    EXPECT_EQ(Count(CMesDisp::mesTCPData), 3) << "one lift more: fetched again";
    EXPECT_EQ(m_Core->m_Cloud.m_Team->TotalLift(), 13);
}

// A cache that cannot be read is set aside beside it (for the administrator to look at), the
// structure is fetched again and the user is told so once; the next connection uses the new
// cache. Kept in place, it made every connection of the user fail; text that was no XML at
// all, or XML without a team, used to be taken as an empty cache and written over; a pipe in
// its place held the connect for ever.
TEST_F(SessionNet, ADamagedCacheIsSetAsideAndTheStructureFetchedAgain)
{
    Entry(*m_Core, "Main", {"::1"}, m_Stand->Port());
    ASSERT_TRUE(Connect("Main"));
    m_Core->m_Cloud.Disconnect();
    const std::string cache = m_Core->m_Cloud.GetStructPath();
    const std::string whole = tavrtest::ReadFile(cache);
    ASSERT_GT(whole.size(), 100u);
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    std::string big;
    while (big.size() < (10u << 20))
        big += "2024-01-01 00:00:00 lift 12 door open, not a structure at all\n";
    // What stands at the cache's name, made by `make`; `kept` checks what was set aside.
    using Check = std::function<void(const std::string& aside)>;
    const auto textFile = [](std::string text) {
        return std::function<void(const std::string&)>(
            [text](const std::string& path) { tavrtest::WriteFile(path, text, 0600); });
    };
    const auto sameText = [](std::string text) {
        return Check([text](const std::string& aside) { EXPECT_EQ(tavrtest::ReadFile(aside), text) << "kept as it was"; });
    };
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        Check kept;
    } cases[] = {
        {"garbage", textFile("\x01\xff\xfe garbage \x00 not XML"s), sameText("\x01\xff\xfe garbage \x00 not XML"s)},
        {"half a document", textFile(whole.substr(0, whole.size() / 2)), sameText(whole.substr(0, whole.size() / 2))},
        {"an open tag", textFile("<PULT Name=\"broken"), sameText("<PULT Name=\"broken")},
        {"empty", textFile(""), sameText("")},
        {"binary bytes", textFile(bytes), sameText(bytes)},
        {"text that is no XML", textFile("Main server\nlifts=12\n"), sameText("Main server\nlifts=12\n")},
        {"XML of another kind", textFile("<?xml version=\"1.0\"?><settings><a/></settings>"),
         sameText("<?xml version=\"1.0\"?><settings><a/></settings>")},
        {"10 MB of text", textFile(big), sameText(big)},
        {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         [](const std::string& aside) {
             struct stat st{};
             ASSERT_EQ(::lstat(aside.c_str(), &st), 0);
             EXPECT_TRUE(S_ISFIFO(st.st_mode));
         }},
        {"a folder",
         [](const std::string& path) {
             std::filesystem::create_directory(path);
             tavrtest::WriteFile(path + "/inside", "mine", 0600);
         },
         [](const std::string& aside) { EXPECT_EQ(tavrtest::ReadFile(aside + "/inside"), "mine"); }},
    };
    TavrMessageBoxScript shown;
    int fetched = Count(CMesDisp::mesTCPData);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(cache + ".damaged");
        std::filesystem::remove_all(cache);
        c.make(cache);
        shown.Clear();
        ASSERT_TRUE(Connect("Main"));
        m_Core->m_Cloud.Disconnect();
        EXPECT_EQ(Count(CMesDisp::mesTCPData), ++fetched) << "fetched again";
        c.kept(cache + ".damaged");
        EXPECT_EQ(tavrtest::ReadFile(cache), whole) << "the cache is the server's structure again";
        EXPECT_EQ(tavrtest::FileMode(cache), 0600);
        ASSERT_EQ(shown.Count(), 1u) << "told once";
        const std::string told = shown.LastText().utf8_string();
        EXPECT_NE(told.find("она отложена в файл " + cache + ".damaged,"), std::string::npos) << told;
        EXPECT_TRUE(shown.Calls()[0].style & wxICON_ERROR);
        // The next connection takes the new cache without a word.
        ASSERT_TRUE(Connect("Main"));
        m_Core->m_Cloud.Disconnect();
        EXPECT_EQ(Count(CMesDisp::mesTCPData), fetched) << "the new cache was current";
        EXPECT_EQ(shown.Count(), 1u);
    }
    // The parser's own words are for the administrator, in the error log.
    EXPECT_NE(m_Core->LogText("bad").find("Ошибка loadXML - " + cache), std::string::npos);
    // An earlier copy set aside keeps its place: the next one takes a name of its own.
    tavrtest::WriteFile(cache, "<again", 0600);
    ASSERT_TRUE(Connect("Main"));
    EXPECT_EQ(tavrtest::ReadFile(cache + ".damaged-1"), "<again");
    EXPECT_EQ(tavrtest::ReadFile(cache + ".damaged/inside"), "mine") << "the last one set aside (the folder) stays";
}

TEST_F(SessionNet, ACutBulkTransferFallsBackToTheDispFetch)
{
    Entry(*m_Core, "Main", {"::1"}, m_Stand->Port());
    m_Stand->Exec("datafault mode=short bytes=10");
    ASSERT_TRUE(Connect("Main"));
    EXPECT_NE(m_Core->LogText("bad").find("CurLen="), std::string::npos);
    EXPECT_EQ(Count(CMesDisp::mesGetConfig), 1);
    EXPECT_EQ(m_Core->m_Cloud.m_Team->TotalLift(), 12);
}

TEST_F(SessionNet, AnUnknownEntryAndAnUnresolvableAddressAreReported)
{
    EXPECT_FALSE(Connect("Nowhere"));
    EXPECT_NE(m_Core->LogText("bad").find("Не найдены параметры подключения Nowhere"), std::string::npos);
    Entry(*m_Core, "Bad", {"no-such-host.invalid"}, m_Stand->Port());
    EXPECT_FALSE(Connect("Bad"));
    const std::string bad = m_Core->LogText("bad");
    EXPECT_NE(bad.find("Не верный IP адрес (доменное имя) сервера: no-such-host.invalid"), std::string::npos);
    EXPECT_NE(bad.find("Connection failed: pServer->ConvertToIP"), std::string::npos);
}

TEST_F(SessionNet, CloseLinkFromTheServerEndsTheSession)
{
    Entry(*m_Core, "Main", {"::1"}, m_Stand->Port());
    ASSERT_TRUE(Connect("Main"));
    m_Stand->Exec("push what=closelink");
    ASSERT_TRUE(WaitFor([&] { return m_Core->m_ClrConnect.load() == 1; }));
    EXPECT_TRUE(m_Core->m_ClosedByServer.load());
    EXPECT_NE(m_Core->LogText("bad").find("Связь прервалась"), std::string::npos);
    const std::string good = PathLogs() + "good/C0000001.log";
    m_Core.reset();
    EXPECT_NE(tavrtest::ReadFile(good).find("Stop (from server)"), std::string::npos);
}

TEST_F(SessionNet, OpenLinkExReplacesTheJournalValue)
{
    m_Stand->Exec("parcfg list=17,0,0");
    Entry(*m_Core, "Main", {"::1"}, m_Stand->Port());
    ASSERT_TRUE(Connect("Main"));
    EXPECT_EQ(m_Core->m_JournalParam.load(), 17);
    std::string list = "list=";
    for (int i = 0; i < 23; ++i)
        list += std::to_string(i == 22 ? 99 : i) + (i < 22 ? "," : "");
    m_Stand->Exec("push what=openlink " + list);
    EXPECT_TRUE(WaitFor([&] { return m_Core->m_JournalParam == 99; }));
}

TEST_F(SessionNet, ThreeLostKeepAlivesDropTheLink)
{
    Entry(*m_Core, "Main", {"::1"}, m_Stand->Port());
    ASSERT_TRUE(Connect("Main"));
    SendRemoteDisp& s = m_Core->m_Cloud.m_Sender;
    // A quiet, healthy link: one empty message after 18 s, none before.
    EXPECT_EQ(KeepAlive::Decide(0, 17), KeepAlive::actNone);
    EXPECT_EQ(KeepAlive::Decide(0, 18), KeepAlive::actSend);
    EXPECT_EQ(KeepAlive::Decide(1, 0), KeepAlive::actSend);
    m_Stand->Exec("fault mute=1");
    // The ticks of the main window, faster: every tick sends while packets are being lost.
    bool dropped = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            const long long quiet = std::time(nullptr) - s.m_LastSend.load() + 18;
            switch (KeepAlive::Decide(s.m_Loss, quiet)) {
            case KeepAlive::actDrop: dropped = true; return true;
            case KeepAlive::actSend: s.SendMes(CMesDisp()); break;
            case KeepAlive::actNone: break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return false;
        },
        60000));
    EXPECT_TRUE(dropped);
    EXPECT_GT(s.m_Loss.load(), 2);
}

// ---------------------------------------------------------------------------------------
// remote SQL through the link

class RemoteSQLNet : public SessionNet
{
protected:
    void SetUp() override
    {
        SessionNet::SetUp();
        Entry(*m_Core, "Main", {"::1"}, m_Stand->Port());
        ASSERT_TRUE(Connect("Main"));
    }
    SendRemoteDisp& S() { return m_Core->m_Cloud.m_Sender; }
    // A select of exactly `bytes` bytes that the server can run: a count of UTF-16 units,
    // "select 1" padded with blanks, and one spare byte when the length is odd.
    static std::vector<unsigned char> Select(int bytes)
    {
        const int n = (bytes - 2) / 2;
        std::vector<unsigned char> r(static_cast<size_t>(bytes), 0);
        r[0] = static_cast<unsigned char>(n & 0xFF);
        r[1] = static_cast<unsigned char>(n >> 8);
        const std::string text = "select 1" + std::string(static_cast<size_t>(n - 8), ' ');
        for (int i = 0; i < n; ++i)
            r[static_cast<size_t>(2 + 2 * i)] = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        return r;
    }
};

TEST_F(RemoteSQLNet, RequestsAreCutIntoTheFragmentsTheServerPulls)
{
    struct Case
    {
        int bytes;
        std::vector<int> parts;
    };
    const Case cases[] = {{100, {100}}, {481, {481}}, {482, {481, 1}}, {963, {481, 482}}, {964, {481, 482, 1}},
                          {4096, {481, 482, 482, 482, 482, 482, 482, 482, 241}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto req = Select(c.bytes);
        ASSERT_TRUE(S().InitSel(0, c.bytes, req.data()));
        EXPECT_EQ(m_Stand->Sql().LastRequestParts(), c.parts);
        EXPECT_EQ(m_Stand->Sql().LastRequest(), req);
    }
}

TEST_F(RemoteSQLNet, RowsComeBackWholeWhateverTheFragmentOrder)
{
    const auto req = Select(40);
    for (const char* mode : {"none", "reverse", "lostonce"}) {
        SCOPED_TRACE(mode);
        m_Stand->Exec(std::string("sqlfault mode=") + mode);
        for (int bytes : {0, 1, 481, 482, 483, 964, 1500, 4096}) {
            SCOPED_TRACE(bytes);
            m_Stand->Sql().SetCanned(bytes, 1);
            ASSERT_TRUE(S().InitSel(1, 40, req.data()));
            std::vector<unsigned char> row(4096);
            int length = -1;
            ASSERT_TRUE(S().GetSel(1, length, row.data(), 4096));
            ASSERT_EQ(length, bytes);
            for (int i = 0; i < bytes; ++i)
                ASSERT_EQ(row[static_cast<size_t>(i)], i % 251) << i;
            ASSERT_TRUE(S().GetSel(1, length, row.data(), 4096));
            EXPECT_EQ(length, 0) << "the end of the rows";
        }
    }
}

// A fragment the server's first sending left out is asked for once the answer's last
// fragment has come, not after a quiet second: within a wait shorter than that second the
// row still comes whole.
TEST_F(RemoteSQLNet, AFragmentLeftOutIsAskedForAsSoonAsTheLastHasCome)
{
    const auto req = Select(40);
    S().SetSQLWait(SendRemoteDisp::s_RefetchMs * 7 / 10);
    m_Stand->Exec("sqlfault mode=lostonce kind=3");
    m_Stand->Sql().SetCanned(1500, 1);
    ASSERT_TRUE(S().InitSel(0, 40, req.data()));
    std::vector<unsigned char> row(4096);
    int length = -1;
    ASSERT_TRUE(S().GetSel(0, length, row.data(), 4096)) << S().LastSQLError(0).ToStr();
    ASSERT_EQ(length, 1500);
    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ(row[static_cast<size_t>(i)], i % 251) << i;
    EXPECT_EQ(Count(CMesDisp::mesGetSQLAnsw), 2) << "the rest, then the one left out";
    m_Stand->Exec("sqlfault mode=none");
}

TEST_F(RemoteSQLNet, AMissingFragmentWaitsThenFailsClearly)
{
    const auto req = Select(40);
    S().SetSQLWait(800);
    m_Stand->Exec("sqlfault mode=lost kind=3");
    m_Stand->Sql().SetCanned(1500, 1);
    ASSERT_TRUE(S().InitSel(0, 40, req.data()));
    std::vector<unsigned char> row(4096);
    int length = -1;
    EXPECT_FALSE(S().GetSel(0, length, row.data(), 4096));
    EXPECT_EQ(length, 0);
    const auto info = m_Core->InfoTexts();
    ASSERT_EQ(info.size(), 1u);
    // The operator reads what happened; the log names the request.
    EXPECT_EQ(info[0], _S_(IDS_SQL_NO_ANSWER));
    EXPECT_EQ(S().LastSQLError(0), _S_(IDS_SQL_NO_ANSWER));
    EXPECT_NE(m_Core->LogText("good").find("SendRemoteDisp::Disp::ExecGetSel elements "), std::string::npos);
    // The channel is idle again: the next request works, and a failure's cause does not
    // outlive it.
    m_Stand->Exec("sqlfault mode=none");
    EXPECT_TRUE(S().InitSel(0, 40, req.data()));
    EXPECT_TRUE(S().LastSQLError(0).empty());
}

TEST_F(RemoteSQLNet, ARefusalIsAFailureWithTheServersText)
{
    const auto req = Select(40);
    m_Stand->Exec("sqlfault mode=refuse kind=2");
    EXPECT_FALSE(S().InitSel(0, 40, req.data()));
    EXPECT_NE(m_Core->LogText("bad").find("refused by the stand-in"), std::string::npos);
    EXPECT_TRUE(m_Core->InfoTexts().empty());
    m_Stand->Exec("sqlfault mode=refuse kind=4");
    EXPECT_FALSE(S().CancelSel(0));
}

TEST_F(RemoteSQLNet, ExecuteAskDoesNotStretchTheWait)
{
    const auto req = Select(40);
    S().SetSQLWait(1000);
    m_Stand->Exec("sqlfault mode=late kind=2 ms=3000 every=200");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(S().InitSel(0, 40, req.data()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_GT(Count(CMesDisp::mesAcceptSQLAsk), 0);
    ASSERT_EQ(m_Core->InfoTexts().size(), 1u);
    EXPECT_EQ(m_Core->InfoTexts()[0], _S_(IDS_SQL_NO_ANSWER));
    EXPECT_NE(m_Core->LogText("good").find("CSendRemoteDisp::InitSel"), std::string::npos);
}

TEST_F(RemoteSQLNet, AStalledServerFailsAReportsRequestsWithinOneWait)
{
    // A report's single-row query ends the previous select, starts its own and ends it
    // again: three requests. A server that answers none of them fails the query within the
    // one wait, not one wait for each request.
    const auto req = Select(40);
    S().SetSQLWait(1000);
    m_Stand->Exec("sqlfault mode=silent");
    const int asks = Count(CMesDisp::mesAcceptSQLAsk);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(S().CancelSel(0));
    EXPECT_FALSE(S().InitSel(0, 40, req.data()));
    EXPECT_FALSE(S().CancelSel(1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1800));
    EXPECT_EQ(S().LastSQLError(0), _S_(IDS_SQL_NO_ANSWER));
    EXPECT_EQ(S().LastSQLError(1), _S_(IDS_SQL_NO_ANSWER));
    // The select is not sent while its channel still waits for the answer of the end before
    // it (were it to come now, it would be taken for the select's); the other channel's end
    // is.
    EXPECT_TRUE(S().Held(0));
    m_Stand->Exec("sqlfault mode=late kind=2 ms=300");
    EXPECT_FALSE(S().InitSel(0, 40, req.data())) << "still owed: no wait of its own";
    // The two ends have reached the server, the selects held before and after the second
    // (which would have gone before it) have not.
    EXPECT_TRUE(WaitFor([&] { return Count(CMesDisp::mesAcceptSQLAsk) >= asks + 2; }));
    EXPECT_EQ(Count(CMesDisp::mesAcceptSQLAsk), asks + 2);
    // A whole wait without a word on the channels after they gave their requests up: those
    // answers never come, and a server that is back answers the next requests in their
    // whole wait.
    EXPECT_TRUE(WaitFor([&] { return S().InitSel(0, 40, req.data()); }, 5000));
    EXPECT_TRUE(S().LastSQLError(0).empty());
    EXPECT_FALSE(S().Held(0));
    EXPECT_TRUE(S().InitSel(1, 40, req.data()));
    EXPECT_NE(m_Core->LogText("good").find("what was owed of a request given up never came"), std::string::npos);
}

// Answers carry only their channel: the answer of a request nobody waits for any more,
// coming late, would be taken for the next request's on that channel (the next select
// "answered" by an old row, its first fetch by the select's own empty answer: a report
// without rows). However the fetch was left (broken off, given up in its wait, or ending
// the whole as overdue), and with the end of its select sent after it, the next select of
// the channel reads its own rows, every one, and nothing of the old.
TEST_F(RemoteSQLNet, ALateAnswerOfARequestGivenUpIsNeverTakenForTheNextOne)
{
    enum How
    {
        broken,
        waited,
        overdue
    };
    struct Case
    {
        const char* what;
        How how;
        int waitMs;
        const char* every;  // the server saying it is at work on the late fetch
    };
    const Case cases[] = {
        {"broken off", broken, 2000, "0"},
        {"given up in its wait while the server is at work", waited, 1000, "200"},
        {"the whole overdue", overdue, 1400, "0"},
    };
    const auto req = Select(40);
    std::vector<unsigned char> row(4096);
    int length = 0;
    auto number = [&] { return row[0] | row[1] << 8 | row[2] << 16 | row[3] << 24; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S().SetSQLWait(c.waitMs);
        S().SetOverdue(c.how == overdue ? 200 : 60000);
        S().ResumeRequests();
        m_Stand->Exec("sqlfault mode=none");
        m_Stand->Sql().SetCanned(40, 5, true);
        ASSERT_TRUE(S().InitSel(0, 40, req.data()));
        ASSERT_TRUE(S().GetSel(0, length, row.data(), 4096));
        ASSERT_EQ(length, 40);
        EXPECT_EQ(number(), 1);

        // The next row comes after 1.6 s.
        m_Stand->Exec(std::string("sqlfault mode=late kind=3 ms=1600 every=") + c.every);
        const int asks = Count(CMesDisp::mesAcceptSQLAsk);
        bool fetched = true;
        std::thread fetch([&] { fetched = S().GetSel(0, length, row.data(), 4096); });
        if (c.how == broken) {
            ASSERT_TRUE(WaitFor([&] { return Count(CMesDisp::mesAcceptSQLAsk) > asks; }));
            S().BreakRequests();
        }
        fetch.join();
        EXPECT_FALSE(fetched);
        if (c.how == overdue) {
            EXPECT_FALSE(S().OverdueText().empty());
        }
        // The end of the select: sent without a wait once broken off or overdue; else it waits
        // for the late row to have come and is answered in its own right.
        EXPECT_EQ(S().CancelSel(0), c.how == waited);
        EXPECT_TRUE(WaitFor([&] { return Count(CMesDisp::mesAcceptSQLAsk) == asks + 2; }));

        // The next select takes the server a moment: an old answer taken for its own would
        // leave its own to the first fetch.
        m_Stand->Exec("sqlfault mode=late kind=2 ms=300");
        S().ResumeRequests();
        ASSERT_TRUE(WaitFor([&] { return S().InitSel(0, 40, req.data()); }, 10000));
        for (int n = 1; n <= 5; ++n) {
            SCOPED_TRACE(n);
            ASSERT_TRUE(S().GetSel(0, length, row.data(), 4096));
            ASSERT_EQ(length, 40);
            EXPECT_EQ(number(), n);
        }
        ASSERT_TRUE(S().GetSel(0, length, row.data(), 4096));
        EXPECT_EQ(length, 0) << "the end of the rows";
        EXPECT_FALSE(S().Held(0));
    }
}

TEST_F(RemoteSQLNet, ASlowAnswerOnOneChannelLeavesTheOtherItsWholeWait)
{
    // A report reads on both channels at once. The server answers each select after 700 ms
    // of a 1000 ms wait: the second channel's select, sent while the first was owed, still
    // gets its own whole wait, for the server spoke in between.
    const auto req = Select(40);
    S().SetSQLWait(1000);
    m_Stand->Exec("sqlfault mode=late kind=2 ms=700");
    bool first = false;
    std::thread t([&] { first = S().InitSel(0, 40, req.data()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(S().InitSel(1, 40, req.data()));
    t.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(m_Core->InfoTexts().empty());
}

TEST_F(RemoteSQLNet, ABadChannelTouchesNothing)
{
    const auto req = Select(40);
    EXPECT_FALSE(S().InitSel(2, 40, req.data()));
    EXPECT_FALSE(S().OpenSQLConn(-1));
    const auto info = m_Core->InfoTexts();
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0], L"Bad NumConnect");
}

// A fetch of many rows on a link losing 30% each way: every lost request or answer waits
// for the window's repeat, so the rows come at a few a second and the whole would take
// hours. The whole ends with one refusal that names the link once the requests have come
// later in all than its bound; the rows counted so far are the progress shown. The next
// run starts a new whole and, the fault lifted, reads on.
TEST_F(RemoteSQLNet, ALossyLinkEndsTheWholeWithARefusalNamingTheLink)
{
    const auto req = Select(40);
    S().SetSQLWait(SendRemoteDisp::s_SQLWaitMs);
    S().SetOverdue(4000);
    S().ResumeRequests();
    m_Stand->Sql().SetCanned(40, 1000000);
    ASSERT_TRUE(S().InitSel(0, 40, req.data()));
    ASSERT_EQ(m_Stand->Exec("fault loss=30 inloss=30 seed=11"), "OK");
    std::vector<unsigned char> row(4096);
    int length = 0;
    long long rows = 0;
    while (S().GetSel(0, length, row.data(), 4096) && length > 0)
        ++rows;
    const DBString refusal = S().OverdueText();
    ASSERT_FALSE(refusal.empty()) << S().LastSQLError(0).ToStr();
    EXPECT_EQ(S().LastSQLError(0), refusal);
    const std::string text = refusal.ToStr();
    DBString place = S().ToStr();
    EXPECT_NE(text.find("Связь с сервером диспетчеризации Main (" + place.Trim().ToStr() + ")"), std::string::npos)
        << text;
    EXPECT_EQ(S().FetchedRows(), rows);
    EXPECT_LT(rows, 1000000);
    // Further requests of the whole are refused at once, told no more; the end of the
    // select still goes to the server.
    const int cancels = Count(CMesDisp::mesAcceptSQLAsk);
    EXPECT_FALSE(S().GetSel(0, length, row.data(), 4096));
    EXPECT_FALSE(S().CancelSel(0));
    EXPECT_EQ(S().LastSQLError(0), refusal);
    const std::string bad = m_Core->LogText("bad");
    const size_t at = bad.find(text);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(bad.find(text, at + 1), std::string::npos) << "told once";
    // The box of the report says it as it is, not as a fault of the database.
    EXPECT_EQ(DbCauseText(refusal, IDS_SQL_INCOMPLETE), refusal);
    EXPECT_TRUE(WaitFor([&] { return Count(CMesDisp::mesAcceptSQLAsk) > cancels; }));

    ASSERT_EQ(m_Stand->Exec("fault loss=0 inloss=0"), "OK");
    // Every answer of the lossy span delivered first: one repeated late would be taken for
    // the answer of the next request of the channel (answers carry no request number).
    EXPECT_TRUE(WaitFor([&] {
        CServerSession* server = m_Stand->Server().FindSession(L"oper");
        return server != nullptr && server->Window().InFlight() == 0 && S().Window().InFlight() == 0;
    }));
    S().ResumeRequests();
    EXPECT_TRUE(S().OverdueText().empty());
    ASSERT_TRUE(S().InitSel(0, 40, req.data()));
    ASSERT_TRUE(S().GetSel(0, length, row.data(), 4096));
    EXPECT_EQ(length, 40);
    EXPECT_EQ(S().FetchedRows(), 1);
}

// A report reads two selects at once, one on each channel. On a link that loses, doubles
// and holds back datagrams both ways (so that one channel's answers overtake the other's),
// each channel gets its own select's rows, every one, once and in order, and the end of
// each; both had a request out at once.
TEST_F(RemoteSQLNet, BothChannelsAtOnceOnALossyLinkEachGetItsOwnRowsWholeAndInOrder)
{
    constexpr int kRows = 30;
    const auto req = Select(40);
    S().SetSQLWait(SendRemoteDisp::s_SQLWaitMs);
    S().SetOverdue(1000000000);
    S().ResumeRequests();
    m_Stand->Sql().SetCanned(40, kRows, true);
    ASSERT_TRUE(S().InitSel(0, 40, req.data()));
    ASSERT_TRUE(S().InitSel(1, 40, req.data()));
    ASSERT_EQ(m_Stand->Exec("fault loss=20 inloss=20 dup=20 indup=20 seed=5"), "OK");
    std::vector<int> got[2];
    bool ended[2] = {false, false};
    std::atomic<int> progress{0};
    auto read = [&](int channel) {
        std::vector<unsigned char> row(4096);
        int length = 0;
        while (S().GetSel(channel, length, row.data(), 4096)) {
            if (length == 0) {
                ended[channel] = true;
                return;
            }
            got[channel].push_back(length == 40 ? row[0] | row[1] << 8 | row[2] << 16 | row[3] << 24 : -length);
            ++progress;
        }
    };
    {
        std::jthread first(read, 0), second(read, 1);
        // Halfway, the server's datagrams are held back a while and then overtaken.
        ASSERT_TRUE(WaitFor([&] { return progress.load() >= kRows; }, 60000));
        ASSERT_EQ(m_Stand->Exec("fault hold=700"), "OK");
        ASSERT_TRUE(WaitFor([&] { return progress.load() >= kRows + 4; }, 60000));
        ASSERT_EQ(m_Stand->Exec("fault hold=0"), "OK");
    }
    ASSERT_EQ(m_Stand->Exec("fault loss=0 inloss=0 dup=0 indup=0"), "OK");
    std::vector<int> expected(kRows);
    for (int n = 0; n < kRows; ++n)
        expected[static_cast<size_t>(n)] = n + 1;
    for (int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(got[channel], expected) << S().LastSQLError(channel).ToStr();
        EXPECT_TRUE(ended[channel]);
    }
    EXPECT_EQ(S().MostInFlight(), 2);
    EXPECT_EQ(S().FetchedRows(), 2 * kRows);
}

// On a clean link a long fetch is never refused, and a server that says it is working on
// a slow query (ExecuteAsk) does not make the link late: its time is the database's.
TEST_F(RemoteSQLNet, ACleanLinkOrASlowDatabaseIsNeverOverdue)
{
    const auto req = Select(40);
    S().SetOverdue(2000);
    S().ResumeRequests();
    m_Stand->Sql().SetCanned(40, 3000);
    ASSERT_TRUE(S().InitSel(0, 40, req.data()));
    std::vector<unsigned char> row(4096);
    int length = 0;
    long long rows = 0;
    while (S().GetSel(0, length, row.data(), 4096) && length > 0)
        ++rows;
    EXPECT_EQ(rows, 3000);
    EXPECT_EQ(S().FetchedRows(), 3000);
    EXPECT_TRUE(S().OverdueText().empty());

    S().ResumeRequests();
    m_Stand->Exec("sqlfault mode=late kind=2 ms=1500 every=200");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(S().InitSel(0, 40, req.data())) << i;
    EXPECT_TRUE(S().OverdueText().empty());
}

TEST_F(SessionNet, ASilentSQLServerFailsTheConnect)
{
    Entry(*m_Core, "Main", {"::1"}, m_Stand->Port());
    m_Core->m_Cloud.m_Sender.SetSQLWait(500);
    m_Stand->Exec("sqlfault mode=silent kind=1");
    EXPECT_FALSE(Connect("Main"));
    // The failed connect says why, in the operator's language.
    const std::string bad = m_Core->LogText("bad");
    EXPECT_NE(bad.find("Ошибка подключения к СУБД\n" + _S_(IDS_SQL_NO_ANSWER).ToStr()), std::string::npos) << bad;
    EXPECT_EQ(m_Core->InfoTexts().at(0), _S_(IDS_SQL_NO_ANSWER));
    EXPECT_EQ(m_Core->m_Cloud.m_Team, nullptr);
}

// A structure cache that cannot be written refuses the connect saying why: the file, the
// reason and what to check (it said only that an XML document's save had failed). Staged
// with a full disk (a small file system of its own, which needs root) or a folder the user
// may not write to (which root may write to anyway): each row where it can be staged.
TEST_F(SessionNet, ACacheThatCannotBeWrittenRefusesTheConnectSayingWhy)
{
    Entry(*m_Core, "Main", {"::1"}, m_Stand->Port());
    const std::string dir = QuillonCore::GetPath(QuillonCore::pathConsoleEtc);
    std::filesystem::create_directories(dir);
    const std::string cache = dir + "Main_oper_Quillon.XML";
    struct Row {
        const char* what;
        int error;
    };
    const bool root = ::geteuid() == 0;
    int staged = 0;
    for (const Row& row : {Row{"a full disk", ENOSPC}, Row{"a folder not to be written", EACCES}}) {
        SCOPED_TRACE(row.what);
        bool mounted = false;
        if (row.error == ENOSPC) {
            if (!root || ::mount("tavr-test", dir.c_str(), "tmpfs", 0, "size=8k") != 0)
                continue;
            mounted = true;
            std::ofstream(dir + "filler") << std::string(64 * 1024, 'x');
        } else {
            if (root)
                continue;
            ::chmod(dir.c_str(), 0500);
        }
        ++staged;
        const size_t before = m_Core->LogText("bad").size();
        EXPECT_FALSE(Attempts("Main"));
        const std::string bad = m_Core->LogText("bad").substr(before);
        if (mounted)
            ::umount(dir.c_str());
        else
            ::chmod(dir.c_str(), 0700);
        const std::string told = CacheNotSavedText(cache, row.error).ToStr();
        EXPECT_NE(bad.find(told), std::string::npos) << bad << "\n" << told;
        EXPECT_NE(told.find(FileErrorReason(row.error, false)), std::string::npos) << told;
        EXPECT_NE(told.find("Освободите место на диске"), std::string::npos) << told;
        EXPECT_EQ(bad.find("XMLDOMSave"), std::string::npos) << bad;
        EXPECT_EQ(m_Core->m_Cloud.m_Team, nullptr);
        EXPECT_FALSE(std::filesystem::exists(cache));
    }
    if (staged == 0)
        GTEST_SKIP() << "neither a full disk nor a folder not to be written could be staged";
}

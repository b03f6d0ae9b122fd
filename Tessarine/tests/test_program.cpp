// The configurator's texts, command line, logs, tool command lines and the bookkeeping of a
// save.
#include "image/SaveRules.h"
#include "link/TessarineCore.h"
#include "link/ToolLaunch.h"
#include "support/TessTestSupport.h"

#include "base/Secrets.h"
#include "base/Utils.h"
#include "disp/PackDisp.h"

#include <cstdlib>
#include <functional>
#include <set>

using namespace tesstest;

namespace {

// The shared state without windows: what a test needs of the program's window thread.
class TestCore : public CTessarineCore
{
public:
    bool PostFrame(typFrameEvent e) override
    {
        m_Events.push_back(e);
        return true;
    }
    bool HasFrame() override { return true; }
    void ShowErrorBox(const DBString& text, std::function<void()> closed) override
    {
        m_Boxes.push_back(text);
        closed();
    }
    void PumpEvents() override {}

    std::vector<typFrameEvent> m_Events;
    std::vector<DBString> m_Boxes;
};

TEST(TessTexts, BothTablesHoldTheSameIdsWithTheirGaps)
{
    FillTexts();
    std::set<int> ru, en;
    for (const auto& [id, text] : g_StringLocale)
        if (id >= 10000 && id <= 10295)
            ru.insert(id);
    for (const auto& [id, text] : g_StringLocaleENU)
        if (id >= 10000 && id <= 10295)
            en.insert(id);
    EXPECT_EQ(ru.size(), 280u);
    EXPECT_EQ(ru, en);
    for (int gap : {10057, 10132, 10134, 10141, 10146, 10152, 10163, 10166, 10176, 10182, 10189, 10205, 10217, 10227,
                    10235, 10247})
        EXPECT_EQ(ru.count(gap), 0u) << gap;
    EXPECT_EQ(Utf8(_S_(10057)), "RUS10057");
    g_StringENU = true;
    EXPECT_EQ(Utf8(_S_(10057)), "ENU10057");
    EXPECT_EQ(Utf8(_S_(10238)), "Waiting  packages confirmations");
    EXPECT_EQ(Utf8(_S_(10016)), "Delete link (identifier \"");
    EXPECT_EQ(Utf8(_S_(10302)), "Close");
    g_StringENU = false;
    EXPECT_EQ(Utf8(_S_(10133)), "Конфигуратор лифтовых блоков ЛБ7 ");
    EXPECT_EQ(Utf8(_S_(10302)), "Закрыть");
}

class TessProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        FillTexts();
        m_Core = std::make_unique<TestCore>();
    }
    void TearDown() override
    {
        m_Core.reset();
        g_StringENU = false;
        ::unsetenv("TAVR_UNIT_KEY");
    }

    std::string Args(std::vector<const char*> words)
    {
        words.insert(words.begin(), "/opt/Tessarine");
        return m_Core->ReadArgs(static_cast<int>(words.size()), words.data(), "ru_RU.UTF-8");
    }

    tavrtest::ScopedHome m_Home;
    std::unique_ptr<TestCore> m_Core;
};

TEST_F(TessProgram, CommandLineOptions)
{
    EXPECT_EQ(Args({"enu", "-i5"}), "/opt/Tessarine ru_RU.UTF-8  enu -i5");
    EXPECT_TRUE(g_StringENU);
    EXPECT_EQ(m_Core->m_Node, 5);
    EXPECT_TRUE(m_Core->m_ArgRefusal.empty());
    Args({"-I7", "-ix"});
    EXPECT_EQ(m_Core->m_Node, 7) << "a value that is no number is not used";
    EXPECT_EQ(m_Core->m_ArgRefusal.option, "-i");
    Args({"-l10.1.2.3", "-h46010", "-uanything", "-cCloud.example"});
    EXPECT_EQ(IPv6ToStr(m_Core->m_ServerAddr), "::ffff:10.1.2.3");
    EXPECT_EQ(m_Core->m_ServerPort, 46010);
    EXPECT_TRUE(m_Core->m_Cloud);
    EXPECT_EQ(m_Core->m_CloudHost, "Cloud.example");
}

// -l is an address or a name resolved once; anything else refuses the start with the
// option and what was typed, and the address is never left at ::.
TEST_F(TessProgram, TheAddressIsReadOnceOrRefused)
{
    Args({"-llocalhost"});
    const in6_addr a = m_Core->m_ServerAddr;
    EXPECT_TRUE(m_Core->m_ArgRefusal.empty());
    EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&a) || (IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127)) << IPv6ToStr(a);
    for (const char* bad : {"-lmyhost.invalid", "-L", "-l10.1.2.3:46010", "-l[::1]"}) {
        SCOPED_TRACE(bad);
        m_Core->m_ServerAddr = in6_addr{};
        Args({bad});
        EXPECT_TRUE(m_Core->m_ArgRefusal.address);
        EXPECT_EQ(m_Core->m_ArgRefusal.option, std::string(bad).substr(0, 2));
        EXPECT_TRUE(isNulIPv6(m_Core->m_ServerAddr));
    }
}

// The value checked is the value used: a blank after the letter once passed the check as 0
// and connected to port 12000 (77536 cut to 16 bits), and 99999999999 became the node
// 1215752191.
TEST_F(TessProgram, NumbersAreCheckedAndUsedFromTheSameText)
{
    struct Case
    {
        std::vector<const char*> words;
        const char* refused;  // "" when taken
        int node, port;
    };
    const Case cases[] = {
        {{"-i16711678", "-h65535"}, "", 16711678, 65535},
        {{"-i0", "-h1"}, "", 0, 1},
        {{"-h 77536"}, "-h", 0, 0},
        {{"-i 99999999999"}, "-i", 0, 0},
        {{"-i99999999999"}, "-i", 0, 0},
        {{"-i16711679"}, "-i", 0, 0},
        {{"-H65536"}, "-H", 0, 0},
        {{"-h0"}, "-h", 0, 0},
        {{"-h+5"}, "-h", 0, 0},
        {{"-i5", "-h12abc"}, "-h", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0]);
        m_Core->m_Node = 0;
        m_Core->m_ServerPort = 0;
        Args(c.words);
        EXPECT_EQ(m_Core->m_ArgRefusal.option, c.refused);
        EXPECT_EQ(m_Core->m_Node, c.node);
        EXPECT_EQ(m_Core->m_ServerPort, c.port);
    }
}

TEST_F(TessProgram, TheKeyComesFromTheEnvironmentFirstAndNeverReachesTheStartLine)
{
    ::setenv("TAVR_UNIT_KEY", "00112233445566778899AABBCCDDEEFF", 1);
    const std::string text = Args({"-l::1", "-kFFEEDDCCBBAA99887766554433221100"});
    EXPECT_EQ(text, "/opt/Tessarine ru_RU.UTF-8  -l::1 -k");
    EXPECT_EQ(m_Core->m_KeyText, DBString(L"00112233445566778899AABBCCDDEEFF"));
    EXPECT_EQ(std::getenv("TAVR_UNIT_KEY"), nullptr);
    // A typed key is taken from the toolkit's copy and overwritten in the process's own
    // arguments, which the system shows as the command line.
    char prog[] = "/opt/Tessarine", typed[] = "-Kabcdef";
    char* process[] = {prog, typed, nullptr};
    CSecretArgs::KeepProcessArgs(2, process);
    Args({"-Kabcdef"});
    CSecretArgs::KeepProcessArgs(0, nullptr);
    EXPECT_EQ(m_Core->m_KeyText, DBString(L"abcdef"));
    EXPECT_EQ(std::string(typed, sizeof typed - 1), std::string("-K\0\0\0\0\0\0", 8));
}

TEST_F(TessProgram, LogsLieInTheirFoldersAndWriteTheirLines)
{
    m_Core->OpenLogs();
    const std::string dir = m_Home.Path() + "/TAVR/logs/Tessarine/";
    m_Core->m_BadLog.Put(DBString(L"line"), false);
    std::vector<unsigned char> bytes(31);
    for (int i = 0; i < 31; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    m_Core->m_BadLog.PutMes(L"dump", bytes.data(), 31, true);
    m_Core->CloseLogs();
    for (const char* sub : {"bad", "dat", "disp"})
        EXPECT_TRUE(tavrtest::FileExists(dir + sub + "/C0000001.log")) << sub;
    const std::string bad = tavrtest::ReadFile(dir + "bad/C0000001.log");
    EXPECT_NE(bad.find("dump 00 01"), std::string::npos);
    EXPECT_NE(bad.find(" 1D ...\n"), std::string::npos);
    EXPECT_NE(bad.find("Stop"), std::string::npos);
    ASSERT_EQ(m_Core->m_Boxes.size(), 1u);

    CPackDisp p;
    const std::string sent = CDispLog::Line(typRecSend, in6addr_loopback, 7, p, "TIME");
    EXPECT_EQ(sent.substr(0, 1), ">");
    EXPECT_NE(sent.find("|00007 TIME 04 00 00 10 "), std::string::npos) << sent;
    const std::string got = CDispLog::Line(typRecReceive, in6addr_loopback, 7, p, "TIME");
    EXPECT_EQ(got.substr(0, 1), " ");
    EXPECT_NE(got.find("TIME<04 00"), std::string::npos);
    const unsigned char b[2] = {0xAB, 0x01};
    EXPECT_EQ(CPortLog::Line(typRecSend, in6addr_loopback, 0, b, 2, "T").substr(0, 2), "0>");
}

// Failures the links report from their own threads: a box once for a failure that goes
// on, again only for another failure (the same one at most once in five minutes, good
// packets between or not); every time a line of the log. The V7 relay keeps the bytes of
// its datagrams, which any program on this machine may send, to the log.
TEST_F(TessProgram, ALinksFailureIsShownOnceWhileItLasts)
{
    m_Core->OpenLogs();
    const unsigned char bytes[3] = {1, 2, 3};
    CPackV7 good;
    good.SetAsk(CPackV7::typAskCmd, 0, CPackV7::dirFromLU, nullptr, 0);
    const struct
    {
        const char* what;
        std::function<void()> call;
        size_t boxes;  // after the call
    } steps[] = {
        {"send fails", [&] { m_Core->m_Net.Sink().BadPutErr(L"send", 101); }, 1},
        {"send fails again", [&] { m_Core->m_Net.Sink().BadPutErr(L"send", 101); }, 1},
        {"the receiver meets the same", [&] { m_Core->m_Receiv.Sink().BadPutErr(L"recvfrom", 101); }, 1},
        {"another failure", [&] { m_Core->m_Receiv.Sink().BadPutErr(L"recvfrom", 113); }, 2},
        {"a dump of a datagram the receiver took", [&] { m_Core->m_Receiv.Sink().BadPutMes(L"dump", bytes, 3); }, 2},
        {"the relay fails", [&] { m_Core->m_RelayV7.Sink().BadPutErr(L"relay", 101); }, 3},
        {"the relay fails again", [&] { m_Core->m_RelayV7.Sink().BadPutErr(L"relay", 101); }, 3},
        {"a relay link fails the same", [&] { CSendUtilV7 l(*m_Core); l.Sink().BadPutErr(L"relay link", 101); }, 3},
        {"a dump of the relay or a relay link",
         [&] {
             m_Core->m_RelayV7.Sink().BadPutMes(L"relay dump", bytes, 3);
             CSendUtilV7 l(*m_Core);
             l.Sink().BadPutMes(L"relay link dump", bytes, 3);
         },
         3},
        {"a fault of a tool's packets the relay finds news",
         [&] { m_Core->m_RelayV7.Sink().BadPutNotice(L"relay fault"); }, 4},
        {"the relay's packets",
         [&] {
             m_Core->m_RelayV7.Sink().LogPut(ILinkSink::recReceived, in6addr_loopback, 4100, bytes, 3);
             CSendUtilV7 l(*m_Core);
             l.Sink().LogPut(ILinkSink::recSent, in6addr_loopback, 4101, bytes, 3);
         },
         4},
        {"the serial line fails", [&] { m_Core->m_Serial.PutErr(L"port", 5); }, 5},
        {"the serial line fails again", [&] { m_Core->m_Serial.PutErr(L"port", 5); }, 5},
        {"a good frame", [&] { m_Core->m_Serial.MngPack(good); }, 5},
        {"the same failure soon after it", [&] { m_Core->m_Serial.PutErr(L"port", 5); }, 5},
        {"the serial line fails otherwise", [&] { m_Core->m_Serial.PutErr(L"port", 6); }, 6},
    };
    for (const auto& s : steps)
    {
        s.call();
        EXPECT_EQ(m_Core->m_Boxes.size(), s.boxes) << s.what;
    }
    m_Core->CloseLogs();
    const std::string bad = tavrtest::ReadFile(m_Home.Path() + "/TAVR/logs/Tessarine/bad/C0000001.log");
    EXPECT_NE(bad.find("recvfrom"), std::string::npos);
    EXPECT_NE(bad.find("relay link"), std::string::npos);
    EXPECT_NE(bad.find("relay link dump 01 02 03"), std::string::npos);
    const std::string dat = tavrtest::ReadFile(m_Home.Path() + "/TAVR/logs/Tessarine/dat/C0000001.log");
    EXPECT_NE(dat.find("|04100"), std::string::npos) << dat;
    EXPECT_NE(dat.find("|04101"), std::string::npos) << dat;
}

TEST(TessTools, CommandLinesPointAtTheRelaysAndCarryTheKeyInTheEnvironment)
{
    CToolRelays r;
    r.dispPort = 5001;
    r.v7Port = 5002;
    r.unitNode = 0;
    r.key = std::string(32, 'A');
    CToolCmd w = CToolLaunch::Command(CToolLaunch::toolWrenlo, r);
    EXPECT_EQ(w.Argv(), (std::vector<std::string>{"Wrenlo", "-i1", "-v5001"}));
    EXPECT_TRUE(w.env.empty());
    r.english = true;
    w = CToolLaunch::Command(CToolLaunch::toolWrenlo, r);
    EXPECT_EQ(w.Argv(), (std::vector<std::string>{"Wrenlo", "-i1", "enu", "-v5001"}));
    const CToolCmd s = CToolLaunch::Command(CToolLaunch::toolSorvane, r);
    EXPECT_EQ(s.Argv(), (std::vector<std::string>{"Sorvane", "enu", "-e::1", "-h5002", "-g1"}));
    ASSERT_EQ(s.env.size(), 1u);
    EXPECT_EQ(s.env[0].first, "TAVR_UNIT_KEY");
    EXPECT_EQ(s.env[0].second, r.key);
    r.english = false;
    r.unitNode = 1234;
    // The V7 relay listens on the IPv6 loopback address alone: every V7 tool is sent there.
    for (auto tool : {CToolLaunch::toolPellick, CToolLaunch::toolVassen, CToolLaunch::toolKordale,
                      CToolLaunch::toolAmbrel})
        EXPECT_EQ(CToolLaunch::Command(tool, r).args, (std::vector<std::string>{"-e::1", "-h5002", "-g1234"}));
    // The starter's own secrets never pass on.
    ::setenv("TAVR_PASSWORD", "secret", 1);
    const std::vector<std::string> env = CToolStart::Environment(s);
    ::unsetenv("TAVR_PASSWORD");
    for (const std::string& e : env)
        EXPECT_NE(e.rfind("TAVR_PASSWORD=", 0), 0u);
}

TEST(TessSave, ChangedBlocksInTheirOrder)
{
    CLBNVRAM read = Image({}, 0);
    CLBNVRAM img = read;
    EXPECT_TRUE(ChangedBlocks(img, read, true, true).empty());
    img.SetEth(1088 - 1024, static_cast<unsigned char>(1));
    img.SetEth(1090 - 1024, static_cast<unsigned char>(1));
    unsigned char one = 1;
    img.Set(600, &one, 1);
    img.Set(400, &one, 1);
    img.Set(2047, &one, 1);
    EXPECT_EQ(ChangedBlocks(img, read, true, true),
              (std::vector<CSaveBlock>{{1088, 64}, {1984, 64}, {384, 32}, {576, 64}}));
    EXPECT_EQ(ChangedBlocks(img, read, true, false), (std::vector<CSaveBlock>{{1088, 64}, {1984, 64}, {384, 32}}));
    img.Set(300, &one, 1);
    EXPECT_EQ(ChangedBlocks(img, read, false, false), (std::vector<CSaveBlock>{{1088, 64}, {1984, 64}, {288, 64}}));
    const std::vector<unsigned char> d = WriteAskData(img, {384, 32});
    ASSERT_EQ(d.size(), 68u);
    EXPECT_EQ(std::vector<unsigned char>(d.begin(), d.begin() + 4), (std::vector<unsigned char>{0x80, 0x01, 32, 1}));
    EXPECT_EQ(d[4 + 16], 1);  // byte 400
    EXPECT_EQ(d[36], 0);      // past the 32 bytes of the block
}

// Which saves move the unit link to another key once the unit restarts.
TEST(TessSave, ANewKeyIsExpectedOnlyWhereTheUnitsKeyIsTheLinks)
{
    const CLBNVRAM read = Image({{1035, std::vector<unsigned char>(16, 0x21)}}, 0);
    const CLBNVRAM saved = Image({{1035, std::vector<unsigned char>(16, 0x5A)}}, 0);
    CKeySys oldKey, newKey;
    oldKey.Set(read.Data() + 1035);
    newKey.Set(saved.Data() + 1035);
    struct Case
    {
        const CLBNVRAM& image;
        int kind;
        const CKeySys& link;
        bool expected;
    } cases[] = {
        {saved, 1, oldKey, true},   // over IP
        {saved, 3, oldKey, true},   // through the cloud by the unit's key
        {saved, 0, oldKey, false},  // the serial line has a key of its own
        {saved, 2, oldKey, false},  // so has the cloud by buttons
        {read, 1, oldKey, false},   // the key was not changed
        {saved, 1, newKey, false},  // the link has that key already
    };
    for (const Case& c : cases)
    {
        CKeySys key;
        EXPECT_EQ(KeyTakenAtRestart(c.image, read, c.kind, c.link, key), c.expected) << c.kind;
        if (c.expected)
        {
            EXPECT_EQ(key, newKey);
        }
    }
}

TEST(TessSave, EachWriteIsConfirmedByItsEcho)
{
    CLBNVRAM img = Image({{1024, std::vector<unsigned char>(64, 7)}}, 0);
    CSaveJob job;
    job.Begin({{1024, 64}, {1088, 64}}, img);
    std::vector<unsigned char> a = {0x00, 0x04, 64, 0};
    a.insert(a.end(), 64, 7);
    int code = 0;
    const unsigned char other[4] = {0x00, 0x04, 128, 0};
    EXPECT_EQ(job.Answer(other, 4, code), CSaveJob::ansNotOurs);  // a read answer
    EXPECT_EQ(job.Answer(a.data(), static_cast<int>(a.size()), code), CSaveJob::ansConfirmed);
    EXPECT_FALSE(job.Done());
    std::vector<unsigned char> b = {0x40, 0x04, 64, 0};
    b.insert(b.end(), 64, 1);
    EXPECT_EQ(job.Answer(b.data(), static_cast<int>(b.size()), code), CSaveJob::ansMismatch);
    b[3] = 4;
    EXPECT_EQ(job.Answer(b.data(), static_cast<int>(b.size()), code), CSaveJob::ansRefused);
    EXPECT_EQ(code, 4);
    b[3] = 0;
    std::fill(b.begin() + 4, b.end(), 0);
    EXPECT_EQ(job.Answer(b.data(), static_cast<int>(b.size()), code), CSaveJob::ansConfirmed);
    EXPECT_TRUE(job.Done());
}

// A write left unconfirmed is read back before anything is said of it: the bytes sent read
// back confirm it, other bytes say it was not done, and only a read back left unanswered
// through every try leaves the outcome unknown. What the unit holds is what the next save
// starts from.
TEST(TessSave, AnUnconfirmedWriteIsToldByWhatTheUnitHoldsWhenReadBack)
{
    CLBNVRAM img = Image({{1024, std::vector<unsigned char>(64, 7)}, {1088, std::vector<unsigned char>(64, 8)}}, 0);
    auto block = [](int offset, unsigned char fill) {
        std::vector<unsigned char> a = {static_cast<unsigned char>(offset & 0xFF), static_cast<unsigned char>(offset >> 8),
                                        64, 0};
        a.insert(a.end(), 64, fill);
        return a;
    };
    struct Row
    {
        const char* name;
        std::vector<std::vector<unsigned char>> readBack;  // answers after the read back is asked
        CSaveJob::typAnswer last;
        bool done;
        int notWritten;
    };
    const Row rows[] = {
        {"both written, answers lost", {block(1024, 7), block(1088, 8)}, CSaveJob::ansConfirmed, true, 0},
        {"one written, one not", {block(1024, 7), block(1088, 0)}, CSaveJob::ansNotWritten, true, 1},
        {"neither written", {block(1088, 0), block(1024, 0)}, CSaveJob::ansNotWritten, true, 2},
        {"one answered, one never", {block(1024, 7)}, CSaveJob::ansConfirmed, false, 0},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        CSaveJob job;
        job.Begin({{1024, 64}, {1088, 64}}, img);
        int code = 0;
        // Before the read back other bytes are the unit's wrong echo, not a verdict.
        const std::vector<unsigned char> wrong = block(1088, 1);
        EXPECT_EQ(job.Answer(wrong.data(), static_cast<int>(wrong.size()), code), CSaveJob::ansMismatch);
        for (int i = 1; i < CSaveJob::s_TimeoutTicks; ++i)
            ASSERT_EQ(job.Tick(), CSaveJob::tickWait);
        ASSERT_EQ(job.Tick(), CSaveJob::tickReadBack);
        EXPECT_TRUE(job.ReadingBack());
        EXPECT_EQ(job.PendingBlocks(), (std::vector<CSaveBlock>{{1024, 64}, {1088, 64}}));
        CSaveJob::typAnswer last = CSaveJob::ansNotOurs;
        for (const auto& a : r.readBack)
            last = job.Answer(a.data(), static_cast<int>(a.size()), code);
        EXPECT_EQ(last, r.last);
        EXPECT_EQ(job.Done(), r.done);
        EXPECT_EQ(job.NotWritten(), r.notWritten);
        EXPECT_EQ(job.Total(), 2);
        if (!r.done)
        {
            // Asked again every few seconds, then given up as unknown.
            int asks = 1;
            CSaveJob::typTick t = CSaveJob::tickWait;
            for (int i = 0; i < CSaveJob::s_ReadBackTicks * CSaveJob::s_ReadBackTries && t != CSaveJob::tickUnknown; ++i)
                if ((t = job.Tick()) == CSaveJob::tickReadBack)
                    ++asks;
            EXPECT_EQ(t, CSaveJob::tickUnknown);
            EXPECT_EQ(asks, CSaveJob::s_ReadBackTries);
            EXPECT_EQ(job.PendingBlocks(), (std::vector<CSaveBlock>{{1088, 64}}));
        }
        // The next save starts from what the unit holds: taken blocks as sent, the others
        // as read back, the unanswered as last read.
        CLBNVRAM read = Image({{1024, std::vector<unsigned char>(64, 0)}, {1088, std::vector<unsigned char>(64, 0)}}, 0);
        job.Settle(read);
        const std::vector<CSaveBlock> left = ChangedBlocks(img, read, true, false);
        EXPECT_EQ(static_cast<int>(left.size()), r.notWritten + (r.done ? 0 : 1));
    }
}

}  // namespace

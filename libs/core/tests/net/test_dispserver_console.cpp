// The stand-in dispatch server's console features: generated structures, the console's
// parameters, Refresh, live state changes, the bulk TCP channel, selections and
// subscriptions. What the server sends is checked byte by byte against the documented
// message layouts; the rest runs over loopback with the core client classes.

#include "DispServer.h"
#include "support/DispTestSupport.h"
#include "StructGen.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "bus/EventA.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <thread>

using namespace disptest;

namespace {

// ---------------------------------------------------------------- helpers

struct XmlDoc
{
    // The XML declaration is cut off first because it is legal only at the very start of a
    // document, and here it would land inside the wrapper. Text without "?>" is taken from
    // position 0, so a bare fragment parses as well. As a result the root element is always "W",
    // and the generated elements start among its children.
    explicit XmlDoc(const std::string& text)
    {
        // Several top-level "PULT" elements are held under one wrapper, as the console does.
        std::string wrapped = "<W>" + text.substr(text.find("?>") == std::string::npos ? 0 : text.find("?>") + 2) +
                              "</W>";
        // Malformed text leaves m_Doc null. The constructor reports nothing, so a test asserts on
        // m_Doc before it asks for the root element.
        m_Doc = xmlReadMemory(wrapped.data(), static_cast<int>(wrapped.size()), nullptr, "UTF-8", 0);
    }
    // The object owns the tree. Node pointers gathered from it by Collect or HouseLifts are valid
    // only while the XmlDoc lives, so names needed later have to be copied out as strings first.
    ~XmlDoc() { xmlFreeDoc(m_Doc); }
    xmlDoc* m_Doc = nullptr;
};

// Walks a sibling list and recurses into each element, so elements are counted at whatever depth
// they stand. Callers pass the children of the root, which keeps the "W" wrapper itself out of the
// counts. Text and comment nodes are passed over.
void CountElements(xmlNode* n, std::map<std::string, int>& counts)
{
    for (; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) {
            ++counts[reinterpret_cast<const char*>(n->name)];
            CountElements(n->children, counts);
        }
}

// A missing attribute and an empty one both come back as "", so a test that must tell them apart
// can't use this. The value is libxml's own allocated copy with entities already decoded, and it
// is released here after being copied into the string.
std::string Prop(xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string out = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return out;
}

// Goes depth first, taking a node before its children, so the matches come out in document order;
// tests index the result on that basis. Matches are appended to `out` without clearing it, and the
// search also continues inside a matching element.
void Collect(xmlNode* n, const char* name, std::vector<xmlNode*>& out)
{
    for (; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) {
            if (std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0)
                out.push_back(n);
            Collect(n->children, name, out);
        }
}

// The lifts of the structure: the "LIFT" elements of the houses (display groups hold "LIFT"
// icons of the same lifts).
std::vector<xmlNode*> HouseLifts(xmlNode* root)
{
    std::vector<xmlNode*> houses, lifts;
    Collect(root, "HOME", houses);
    // Only direct children of a house are looked at. That is what keeps the icons out: 60
    // generated lifts give 60 nodes here, while the count of "LIFT" elements over the whole
    // document is 120.
    for (xmlNode* h : houses)
        for (xmlNode* l = h->children; l; l = l->next)
            if (l->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(l->name), "LIFT") == 0)
                lifts.push_back(l);
    return lifts;
}

// Takes ints so that expected messages can mix literals such as 0xEF with computed values, for
// example (5 + 1005 % 12) << 1, without a cast at each one. Only the low byte of a value is kept.
std::vector<unsigned char> Bytes(std::initializer_list<int> list)
{
    std::vector<unsigned char> out;
    for (int b : list)
        out.push_back(static_cast<unsigned char>(b));
    return out;
}

// Appends the n lowest bytes of the value, least significant first: 110 with n = 2 becomes 6E 00,
// and 60 becomes 3C 00. n must not exceed 4, because a shift by the full width of `unsigned` is
// undefined.
void PutLE(std::vector<unsigned char>& v, unsigned value, int n)
{
    for (int i = 0; i < n; ++i)
        v.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Copies the whole message, including its leading two length bytes and its type byte, so a
// comparison against an expected image checks the head along with the fields.
std::vector<unsigned char> Image(const CMesDisp& m)
{
    return std::vector<unsigned char>(m.Data(), m.Data() + m.Len());
}

// Goes through memcpy because the fields sit at unaligned offsets such as 3, 7 and 15. The value
// is read in the host's byte order, which agrees with the wire on a little-endian machine. The
// caller keeps offset + 4 within the message.
int I32At(const CMesDisp& m, int offset)
{
    int v = 0;
    std::memcpy(&v, m.Data() + offset, 4);
    return v;
}

// Gives UTF-16 in little-endian order with no byte order mark and no terminator, the form in which
// documents travel over the data channel. An ASCII character takes two bytes, so "abcdefgh"
// becomes 16 bytes.
std::vector<unsigned char> Utf16(const std::string& utf8)
{
    std::vector<unsigned char> out;
    for (char16_t c : DBString(utf8).ToU16()) {
        out.push_back(static_cast<unsigned char>(c & 0xFF));
        out.push_back(static_cast<unsigned char>(c >> 8));
    }
    return out;
}

// One TCP exchange with the data channel: sends `out`, then reads until the server closes
// (or `waitMs` passes without a byte).
std::vector<unsigned char> DataExchange(int port, const std::vector<unsigned char>& out, int waitMs = 5000,
                                        bool* closed = nullptr)
{
    int s = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // EXPECT is used here because the ASSERT macros return without a value and can't stand in a
    // function that returns a vector. A failed step is therefore reported, and the exchange still
    // runs on to its end.
    EXPECT_GE(s, 0);
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_addr = in6addr_loopback;
    sa.sin6_port = htons(static_cast<uint16_t>(port));
    EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)), 0);
    // MSG_NOSIGNAL turns a write to a connection the server has already closed into an error
    // return; without it SIGPIPE would end the whole test program. After the send, the write side
    // is shut down, so the server sees the end of the request while the answer can still be read.
    EXPECT_EQ(::send(s, out.data(), out.size(), MSG_NOSIGNAL), static_cast<ssize_t>(out.size()));
    ::shutdown(s, SHUT_WR);
    // Splits milliseconds into seconds and microseconds so that the microsecond part stays below
    // one million: 700 gives 0 s and 700000 us, 5000 gives 5 s and 0 us. The limit applies to each
    // single recv, so a server that keeps sending can hold the exchange longer than waitMs.
    timeval tv{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    std::vector<unsigned char> in;
    unsigned char buf[4096];
    bool end = false;
    for (;;) {
        ssize_t n = ::recv(s, buf, sizeof(buf), 0);
        // Zero bytes means that the server closed the connection in an orderly way; a negative
        // result is a timeout or an error. Only the first sets `end`, and that is how a test tells
        // a closed transfer from one left hanging.
        if (n == 0)
            end = true;
        if (n <= 0)
            break;
        in.insert(in.end(), buf, buf + n);
    }
    if (closed)
        *closed = end;
    ::close(s);
    return in;
}

// The 16 raw bytes open an exchange on the data channel and tie the TCP connection to the transfer
// that was announced over the session.
std::vector<unsigned char> GuidBytes(const DBGUID& g)
{
    return std::vector<unsigned char>(g.Bytes(), g.Bytes() + 16);
}

// A console-like client: its receiving end and one session with the server (kind 2).
struct Client
{
    // The receiver and the session point at each other, so both links are set before either is
    // started, and the login and connection id are in place before the first datagram can be
    // exchanged. LocalHostIPv6 makes the traffic go over loopback.
    Client(int serverPort, const wchar_t* login, const wchar_t* password)
    {
        receiver = std::make_unique<TestReceiver>(&pool);
        session = std::make_unique<TestSession>(&pool, LocalHostIPv6(), serverPort, 2);
        session->m_Receiver = receiver.get();
        receiver->m_Session = session.get();
        session->Login(login, password);
        session->GenIDConnect();
        receiver->Start();
        session->Start();
    }
    ~Client()
    {
        // Both ends are stopped before either is freed, since each holds a plain pointer to the
        // other and their work runs on the pool. The pool is stopped last, when nothing that uses
        // it is left.
        session->Stop();
        receiver->Stop();
        session.reset();
        receiver.reset();
        pool.Stop();
    }
    // Every message of a type that the session has handled, in order of arrival.
    std::vector<CMesDisp> Messages(int type)
    {
        std::vector<CPackDisp> packs;
        {
            // The session's own threads append to m_Data, so the list is copied under its mutex
            // and parsed after the lock is released. Nothing is removed from it: repeated calls
            // see the whole history again, and tests therefore wait for growing totals.
            std::lock_guard lk(session->m_Mutex);
            packs = session->m_Data;
        }
        std::vector<CMesDisp> out;
        for (auto& p : packs) {
            CMesDisp m;
            p.BegGet();
            while (p.GetMes(m))
                if (m.TypMes() == type)
                    out.push_back(m);
        }
        return out;
    }
    // Notifications of a kind for a lift (lift 0: any lift).
    std::vector<std::vector<unsigned char>> Notifs(int kind, int lift = 0)
    {
        std::vector<std::vector<unsigned char>> out;
        for (CMesDisp m : Messages(CMesDisp::mesNotif)) {
            // `cod` is the lift for most kinds of notification. Kind 3 carries the configuration
            // checksum there instead, so it has to be asked for with lift 0. The result holds only
            // the data after the head, and a message that doesn't parse is left out.
            int typ = 0, cod = 0, n = 0;
            unsigned char data[512];
            if (m.Parse_Notif(typ, cod, n, data, sizeof(data)) && typ == kind && (lift == 0 || cod == lift))
                out.emplace_back(data, data + n);
        }
        return out;
    }

    // Declared first so that it is built before the receiver and the session, which are handed its
    // address, and destroyed after them.
    BasePoolThread pool{"console"};
    std::unique_ptr<TestReceiver> receiver;
    std::unique_ptr<TestSession> session;
};

// ---------------------------------------------------------------- generator

TEST(DispServerGen, SpreadsTheCountsOverTheLevels)
{
    struct Case
    {
        // The five numbers are teams, rooms, streets, houses and lifts. teamLifts is the expected
        // share of each team; its entries add up to the lift count but need not be equal, as with
        // 13 lifts over two teams, which come out as 11 and 2.
        CGenSpec spec;
        std::vector<int> teamLifts;
    };
    const Case cases[] = {
        {{1, 2, 6, 20, 60}, {60}},
        {{2, 3, 7, 11, 13}, {11, 2}},
        {{1, 1, 1, 1, 1}, {1}},
        {{1, 4, 12, 100, 5000}, {5000}},
    };
    for (const Case& c : cases) {
        // The lift counts of the cases differ (60, 13, 1 and 5000), so this number alone tells
        // which case failed.
        SCOPED_TRACE(c.spec.m_Lifts);
        CGenResult g;
        std::string error;
        ASSERT_TRUE(GenerateStructure(c.spec, {{L"demo", L"pw", false}}, g, error)) << error;
        XmlDoc doc(g.m_Text);
        ASSERT_NE(doc.m_Doc, nullptr);
        std::map<std::string, int> counts;
        CountElements(xmlDocGetRootElement(doc.m_Doc)->children, counts);
        EXPECT_EQ(counts["PULT"], c.spec.m_Teams);
        EXPECT_EQ(counts["DISP"], c.spec.m_Rooms);
        EXPECT_EQ(counts["STREET"], c.spec.m_Streets);
        EXPECT_EQ(counts["HOME"], c.spec.m_Houses);
        // Each lift stands in its house and, as an icon, in its house's display group.
        EXPECT_EQ(counts["LIFT"], 2 * c.spec.m_Lifts);
        // One user was passed in, and the count equals the number of teams: the user list is
        // written into each team's element, so two teams give two "User" elements.
        EXPECT_EQ(counts["User"], c.spec.m_Teams);
        EXPECT_EQ(g.m_TeamLifts, c.teamLifts);
        // Lift ids run without gaps from the first id, in document order.
        std::vector<xmlNode*> lifts = HouseLifts(xmlDocGetRootElement(doc.m_Doc));
        // Has to be an ASSERT, because the loop below indexes g.m_Lifts by positions found in the
        // document.
        ASSERT_EQ(lifts.size(), g.m_Lifts.size());
        for (size_t i = 0; i < lifts.size(); ++i) {
            EXPECT_EQ(Prop(lifts[i], "IdDB"), std::to_string(s_GenFirstLift + static_cast<int>(i)));
            EXPECT_EQ(g.m_Lifts[i].m_IdDB, s_GenFirstLift + static_cast<int>(i));
            EXPECT_EQ(Prop(lifts[i], "InsContr"), "1");
        }
        // No container is left empty, and every team carries the checksum.
        std::vector<xmlNode*> houses, teams;
        Collect(xmlDocGetRootElement(doc.m_Doc), "HOME", houses);
        // The first element child is asked for, so white space or text inside a house would not be
        // enough to make it count as filled.
        for (xmlNode* h : houses)
            EXPECT_NE(xmlFirstElementChild(h), nullptr);
        Collect(xmlDocGetRootElement(doc.m_Doc), "PULT", teams);
        for (xmlNode* t : teams)
            EXPECT_EQ(Prop(t, "CRC"), std::to_string(g.m_Crc));
        // The same counts give the same document.
        CGenResult again;
        // Repeatability matters beyond this test: the settings-mode test builds its server anew
        // for each road and compares against a document and a checksum taken from an earlier one.
        ASSERT_TRUE(GenerateStructure(c.spec, {{L"demo", L"pw", false}}, again, error));
        EXPECT_EQ(again.m_Text, g.m_Text);
    }
}

// The login and password contain both kinds of quote, angle brackets and an ampersand. Prop
// returns decoded values, so getting the same strings back shows that they were escaped on writing
// and that the document stayed well formed.
TEST(DispServerGen, UsersAreEscapedAndTheChecksumFollowsThem)
{
    CGenResult a, b;
    std::string error;
    ASSERT_TRUE(GenerateStructure({}, {{L"o'\"<op>&", L"p\"w<&>", true}}, a, error));
    XmlDoc doc(a.m_Text);
    ASSERT_NE(doc.m_Doc, nullptr);
    std::vector<xmlNode*> users;
    Collect(xmlDocGetRootElement(doc.m_Doc), "User", users);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(Prop(users[0], "Name"), "o'\"<op>&");
    EXPECT_EQ(Prop(users[0], "PassWd"), "p\"w<&>");
    EXPECT_EQ(Prop(users[0], "Flags"), "2");
    // The second structure differs from the first in the password alone, so unequal checksums show
    // that the checksum covers the users as well as the places and lifts.
    ASSERT_TRUE(GenerateStructure({}, {{L"o'\"<op>&", L"other", true}}, b, error));
    EXPECT_NE(a.m_Crc, b.m_Crc);
}

// Each kind of GUID gives every team and lift one of its own, in the kind's form; the
// default keeps the form earlier caches were written with.
TEST(DispServerGen, GuidsComeInEachKindAndNeverRepeat)
{
    struct Case
    {
        const char* name;
        // Lift 1001 is 0x3E9. "ends" has it in the first and the last eight of the 32 hex digits,
        // "head" and "tail" in one of the two, and "prefix" in the last four digits after a fixed
        // beginning. The highest lift here, 4000, is 0x0FA0 and still fits those four digits.
        const char* firstLift;  // the GUID of lift 1001, or null where random
    } cases[] = {
        {"ends", "000003E90000000000000000000003E9"}, {"random", nullptr},
        {"head", "000003E9000000000000000000000000"}, {"tail", "000000000000000000000000000003E9"},
        {"prefix", "6F9619FF8B86D011B42D00C04F0003E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGenSpec spec{1, 2, 6, 20, 3000};
        ASSERT_TRUE(GenGuidsByName(c.name, spec.m_Guids));
        CGenResult g;
        std::string error;
        ASSERT_TRUE(GenerateStructure(spec, {}, g, error)) << error;
        std::set<std::string> guids;
        size_t lifts = 0;
        // Searches the raw text for "<LIFT Name=", which matches the lifts in houses but not their
        // icons: the count comes to 3000, though the document holds two "LIFT" elements per lift.
        for (size_t at = g.m_Text.find("<LIFT Name="); at != std::string::npos;
             at = g.m_Text.find("<LIFT Name=", at + 1), ++lifts) {
            // Adding 6 steps over the characters GUID=" to the first digit; the 32 digits that
            // follow are the 16 bytes of the GUID. Putting them into a set makes a repeated one
            // show up as a smaller size.
            const size_t q = g.m_Text.find("GUID=\"", at) + 6;
            guids.insert(g.m_Text.substr(q, 32));
            if (lifts == 0 && c.firstLift != nullptr) {
                EXPECT_EQ(g.m_Text.substr(q, 32), c.firstLift);
            }
        }
        EXPECT_EQ(lifts, 3000u);
        EXPECT_EQ(guids.size(), 3000u);
    }
    CGenSpec::typGuids none{};
    // An unknown name is reported through the return value, so a mistyped kind can't pass for the
    // default.
    EXPECT_FALSE(GenGuidsByName("sequential", none));
}

// A server installed in English names its structure in English, the same structure
// otherwise: its streets sort as the Russian ones do, so a console lays both out alike.
TEST(DispServerGen, AnEnglishServerNamesItsStructureInEnglish)
{
    CGenSpec spec{1, 2, 12, 24, 48};
    CGenResult rus, enu;
    std::string error;
    ASSERT_TRUE(GenerateStructure(spec, {}, rus, error)) << error;
    spec.m_English = true;
    ASSERT_TRUE(GenerateStructure(spec, {}, enu, error)) << error;
    for (const char* part : {"Name=\"Team 1\"", "Name=\"Control room 2\"", "Name=\"All lifts\"", "Name=\"No. 3\""})
        EXPECT_NE(enu.m_Text.find(part), std::string::npos) << part;
    // Nothing Cyrillic is left (every Cyrillic letter's UTF-8 starts with 0xD0 or 0xD1).
    EXPECT_EQ(enu.m_Text.find_first_of("\xD0\xD1"), std::string::npos);
    // Returns copies of the names because the parsed document is freed when the lambda ends. They
    // are widened so that the comparison runs over characters and not over UTF-8 bytes.
    const auto streets = [](const std::string& text) {
        XmlDoc doc(text);
        std::vector<xmlNode*> nodes;
        Collect(xmlDocGetRootElement(doc.m_Doc), "STREET", nodes);
        std::vector<std::wstring> names;
        for (xmlNode* n : nodes)
            names.push_back(DBString(Prop(n, "Name")).c_str());
        return names;
    };
    const std::vector<std::wstring> r = streets(rus.m_Text), e = streets(enu.m_Text);
    ASSERT_EQ(r.size(), 12u);
    ASSERT_EQ(e.size(), 12u);
    // Compares the order of each pair in both directions instead of sorting the lists. This also
    // catches names that are equal in one language and different in the other, since one of the
    // two comparisons would then disagree.
    for (size_t i = 0; i < r.size(); ++i)
        for (size_t j = 0; j < r.size(); ++j)
            EXPECT_EQ(r[i] < r[j], e[i] < e[j]) << i << " " << j;
    EXPECT_EQ(enu.m_Lifts.size(), rus.m_Lifts.size());
}

TEST(DispServerGen, RefusesCountsThatCannotBeBuilt)
{
    // The cases in turn: no teams, no lifts, fewer rooms than teams, fewer streets than rooms,
    // fewer lifts than houses, and one lift above the limit. The middle three would leave some
    // container empty, which the generator's output never has.
    const CGenSpec bad[] = {
        {0, 1, 1, 1, 1}, {1, 1, 1, 1, 0}, {2, 1, 2, 2, 2}, {1, 3, 2, 4, 4}, {1, 1, 1, 5, 4}, {1, 1, 1, 1, s_GenMaxLifts + 1},
    };
    for (const CGenSpec& s : bad) {
        CGenResult g;
        std::string error;
        EXPECT_FALSE(GenerateStructure(s, {}, g, error));
        EXPECT_FALSE(error.empty());
        // A refusal leaves the result's text empty and gives a reason, so a caller can't go on to
        // serve half a structure.
        EXPECT_TRUE(g.m_Text.empty());
    }
}

// ---------------------------------------------------------------- the server

class DispConsoleTest : public ::testing::Test
{
protected:
    // m_Home is a member, so it exists before the keys are written, and the keys are written
    // before the server is created. The users are defined ahead of "gen", whose document lists
    // them. Start comes last, so a client meets a server that is already set up.
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        m_Server = std::make_unique<CDispServer>();
        const char* script[] = {
            "user login=demo password=\"Secret-Demo-77\"",
            "user login=chief password=\"Chief-Pass-55\" admin=1",
            "lifts",
        };
        for (const char* line : script)
            ASSERT_EQ(m_Server->Execute(line).substr(0, 2), "OK") << line;
        std::string gen = m_Server->Execute("gen teams=1 rooms=2 streets=6 houses=20 lifts=60");
        // rfind with position 0 tests for a prefix. The checksum after "crc=" is kept in m_Crc as
        // the value that later ParCfg answers and the configuration check must carry.
        ASSERT_EQ(gen.rfind("OK lifts=60 first=1001 crc=", 0), 0u) << gen;
        m_Crc = static_cast<unsigned>(std::stoul(gen.substr(gen.find("crc=") + 4)));
        // Gives one lift a state unlike the rest. Later tests read it back as Pic "0700", as the
        // icon data 7, 0 and as floor 4 << 1 = 8, and it is one of the two faults that "lifts"
        // reports after the live changes.
        ASSERT_EQ(m_Server->Execute("lift id=1007 icon=7 quality=0 floor=4"), "OK");
        m_Server->Start();
    }
    void TearDown() override
    {
        // The client goes first, so that its session and receiver stop while the server they talk
        // to still exists.
        m_Client.reset();
        m_Server.reset();
    }
    Client& Connect(const wchar_t* login = L"demo", const wchar_t* password = L"Secret-Demo-77")
    {
        // The new client is built before the assignment frees the old one. A test that needs the
        // first session to have ended therefore resets m_Client before calling this. The returned
        // reference is good until the next Connect or reset.
        m_Client = std::make_unique<Client>(m_Server->BoundPort(), login, password);
        return *m_Client;
    }
    // Announces a transfer through the session; the confirmed number.
    int Announce(Client& c, const DBGUID& guid, CMesDisp::typTCPData kind, int size, int extra = 0)
    {
        // `value` works in both directions: it takes `extra` in, such as a profile's number, and
        // brings the confirmed number back. For a download, announced with size 0, that is the
        // document's length in bytes; for an upload it is the announced size.
        int result = -1, value = extra;
        c.session->TCPData(guid, kind, size, result, value);
        EXPECT_EQ(result, 0);
        return value;
    }
    std::string Fetch(Client& c, CMesDisp::typTCPData kind)
    {
        // Each fetch takes a new GUID, because the server answers a transfer only once and gives
        // nothing for a GUID that has been used.
        DBGUID guid;
        guid.Generate();
        int size = Announce(c, guid, kind, 0);
        std::vector<unsigned char> in = DataExchange(m_Server->DataPort(), GuidBytes(guid));
        // u32 length, then the enciphered 8-byte blocks of the zero-padded text.
        EXPECT_GE(in.size(), 4u);
        // The EXPECT above doesn't stop the function, so a short answer must leave here before
        // four bytes are copied out of it.
        if (in.size() < 4)
            return {};
        uint32_t len = 0;
        std::memcpy(&len, in.data(), 4);
        EXPECT_EQ(static_cast<int>(len), size);
        // The text is padded up to whole 8-byte blocks while the length field gives its true size:
        // a text of 38 bytes comes as 4 + 40 bytes.
        EXPECT_EQ(in.size(), 4 + (len + 7) / 8 * 8);
        CIdeaCtx ctx;
        // The blocks are deciphered in place with the session's own key, and Decrypt counts in
        // blocks of 8 bytes, not in bytes. The four length bytes are in clear and are stepped
        // over.
        ctx.Key(c.session->m_Key);
        ctx.Decrypt(in.data() + 4, in.data() + 4, static_cast<int>((in.size() - 4) / 8));
        std::u16string u;
        // Stops at the true length so that the padding doesn't become trailing zero characters.
        // The index starts at 4, behind the length field, which is why the end is 4 + len.
        for (size_t i = 4; i + 1 < 4 + len; i += 2)
            u.push_back(static_cast<char16_t>(in[i] | (in[i + 1] << 8)));
        return DBString(u.c_str(), static_cast<int>(u.size())).ToStr();
    }
    // An upload on the data channel as the console sends it.
    void Upload(Client& c, const DBGUID& guid, const std::vector<unsigned char>& body, uint32_t len)
    {
        // The GUID and the length go in clear, followed by the enciphered blocks. `len` is passed
        // separately from the body, so the caller decides what the length field says. Return from
        // here only means that the server closed or stayed quiet for two seconds, so tests wait
        // for the stored result themselves.
        std::vector<unsigned char> out = GuidBytes(guid);
        PutLE(out, len, 4);
        std::vector<unsigned char> blocks(body);
        // Pads with zeros to whole blocks, as the cipher works on 8 bytes at a time: a body of 38
        // bytes grows to 40, and one of 24 stays as it is.
        blocks.resize((blocks.size() + 7) / 8 * 8, 0);
        CIdeaCtx ctx;
        ctx.Key(c.session->m_Key);
        ctx.Encrypt(blocks.data(), blocks.data(), static_cast<int>(blocks.size() / 8));
        out.insert(out.end(), blocks.begin(), blocks.end());
        DataExchange(m_Server->DataPort(), out, 2000);
    }

    // Declared ahead of the server and the client, so it outlives them when the fixture is
    // destroyed.
    tavrtest::ScopedHome m_Home;
    std::unique_ptr<CDispServer> m_Server;
    std::unique_ptr<Client> m_Client;
    unsigned m_Crc = 0;
};

TEST_F(DispConsoleTest, ParCfgForTheConsoleCarriesTheStructureAndTheUsersFlags)
{
    Client& c = Connect();
    // The starting values differ from the expected ones, so an answer that leaves a variable
    // untouched fails the checks. The last argument of GetParCfg is the room in `list`.
    int lifts = 0, flags = -1, bias = -1, count = 0, list[23] = {};
    unsigned crc = 0;
    c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    EXPECT_EQ(lifts, 60);
    EXPECT_EQ(crc, m_Crc);
    EXPECT_EQ(flags, 0);
    ASSERT_EQ(count, 23);
    // The message as it left the server: 3 i16 lifts, 5 u32 crc, 9 i32 flags, 13 i32 bias,
    // 17 u8 count, 18 the 23 i32 right masks.
    ASSERT_TRUE(WaitUntil([&] { return !c.Messages(CMesDisp::mesParCfg).empty(); }));
    std::vector<unsigned char> want;
    // The length counts the whole message, its own two bytes included: 18 bytes up to the masks
    // plus 23 masks of 4 bytes make 110, sent as 6E 00.
    PutLE(want, 18 + 23 * 4, 2);
    want.push_back(6);
    PutLE(want, 60, 2);
    PutLE(want, m_Crc, 4);
    PutLE(want, 0, 4);
    PutLE(want, 0, 4);
    want.push_back(23);
    for (int i = 0; i < 23; ++i)
        PutLE(want, 0xFFFFFFFFu, 4);
    EXPECT_EQ(Image(c.Messages(CMesDisp::mesParCfg)[0]), want);

    m_Client.reset();
    Client& admin = Connect(L"chief", L"Chief-Pass-55");
    admin.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    // Only bit 0 is tested, since that is the bit an administrator gets. The plain user above has
    // 0 in the whole word.
    EXPECT_EQ(flags & 1, 1);
}

TEST_F(DispConsoleTest, StructureComesAsConfigPartsAndOverTheDataChannel)
{
    Client& c = Connect();
    DBString parts;
    c.session->GetConfig(parts);
    const std::string doc = m_Server->StructureDocument();
    EXPECT_EQ(parts.ToStr(), doc);
    // More than one message shows that the document really was cut into parts, so the equality
    // above also covers putting them together again.
    EXPECT_GT(c.Messages(CMesDisp::mesConfig).size(), 1u);
    EXPECT_EQ(Fetch(c, CMesDisp::tcpStruct), doc);
    XmlDoc parsed(doc);
    ASSERT_NE(parsed.m_Doc, nullptr);
    EXPECT_EQ(HouseLifts(xmlDocGetRootElement(parsed.m_Doc)).size(), 60u);
}

TEST_F(DispConsoleTest, StatusDocumentGivesEveryLiftItsState)
{
    Client& c = Connect();
    std::string status = Fetch(c, CMesDisp::tcpStatus);
    EXPECT_EQ(status, m_Server->StatusDocument());
    XmlDoc doc(status);
    ASSERT_NE(doc.m_Doc, nullptr);
    std::vector<xmlNode*> lifts;
    Collect(xmlDocGetRootElement(doc.m_Doc), "Lift", lifts);
    ASSERT_EQ(lifts.size(), 60u);
    // Lift ids start at 1001 and the list is in document order, so index 0 is 1001 and index 6 is
    // 1007, the lift that SetUp gave icon 7 and quality 0. The two hex pairs of Pic follow that
    // order: icon, then quality.
    EXPECT_EQ(Prop(lifts[0], "ID"), "1001");
    EXPECT_EQ(Prop(lifts[0], "Pic"), "0001");
    EXPECT_EQ(Prop(lifts[6], "ID"), "1007");
    EXPECT_EQ(Prop(lifts[6], "Pic"), "0700");
    EXPECT_EQ(Prop(lifts[6], "Typ"), "0C01001702");
    // An explicit document replaces the built one.
    ASSERT_EQ(m_Server->Execute("status text=\"<Status><Lift ID=\\\"1001\\\" Pic=\\\"0203\\\"/></Status>\""), "OK");
    // The quotes in the command are escaped twice, once for C++ and once for the command's own
    // syntax, and arrive here as plain quotes. The document names a single lift and is sent as
    // given, without the other 59 being added.
    EXPECT_EQ(Fetch(c, CMesDisp::tcpStatus), "<Status><Lift ID=\"1001\" Pic=\"0203\"/></Status>");
}

TEST_F(DispConsoleTest, ConfTCPDataAnnouncesTheDocumentLength)
{
    Client& c = Connect();
    DBGUID guid;
    guid.Generate();
    int size = Announce(c, guid, CMesDisp::tcpStruct, 0);
    // The announced number is the size of the UTF-16 text. It is neither the size of the UTF-8
    // document nor the padded size that goes over the wire.
    EXPECT_EQ(size, static_cast<int>(Utf16(m_Server->StructureDocument()).size()));
    ASSERT_TRUE(WaitUntil([&] { return !c.Messages(CMesDisp::mesConfTCPData).empty(); }));
    // 3 the GUID, 19 u8 result, 20 i32 number.
    std::vector<unsigned char> want;
    // 24 is the whole message: 2 bytes of length, 1 of type, 16 of GUID, 1 of result and 4 of
    // number.
    PutLE(want, 24, 2);
    want.push_back(81);
    for (unsigned char b : GuidBytes(guid))
        want.push_back(b);
    want.push_back(0);
    PutLE(want, static_cast<unsigned>(size), 4);
    EXPECT_EQ(Image(c.Messages(CMesDisp::mesConfTCPData)[0]), want);

    // Kinds the server does not know, and uploads of no size, are refused.
    int result = -1, value = 0;
    // The two refusals have different results, 1 for the kind and 3 for the missing size, so a
    // client can tell which of its arguments was turned down.
    c.session->TCPData(guid, static_cast<CMesDisp::typTCPData>(9), 0, result, value);
    EXPECT_EQ(result, 1);
    c.session->TCPData(guid, CMesDisp::tcpProfil, 0, result, value);
    EXPECT_EQ(result, 3);
}

TEST_F(DispConsoleTest, UploadsOverTheDataChannelAreStored)
{
    Client& c = Connect();
    const std::string profile = "<PULT Name=\"Ночь\"/>";
    std::vector<unsigned char> body = Utf16(profile);
    DBGUID guid;
    guid.Generate();
    // 8 is the profile's number. It travels only in the announcement, not on the data channel, and
    // comes back below through the argument of UploadedProfile. The body is 19 characters, so 38
    // bytes.
    EXPECT_EQ(Announce(c, guid, CMesDisp::tcpProfil, static_cast<int>(body.size()), 8),
              static_cast<int>(body.size()));
    Upload(c, guid, body, static_cast<uint32_t>(body.size()));
    int number = 0;
    // Upload returns when the connection ends, which need not be the moment when the server has
    // stored the text, so the test waits for the profile to appear.
    ASSERT_TRUE(WaitUntil([&] { return !m_Server->UploadedProfile(number).empty(); }));
    EXPECT_EQ(m_Server->UploadedProfile(number).ToStr(), profile);
    EXPECT_EQ(number, 8);

    // A whole structure: 65536 bytes, two full fragments and no remainder.
    std::string big(32768, 'x');
    body = Utf16(big);
    ASSERT_EQ(body.size(), 65536u);
    guid.Generate();
    Announce(c, guid, CMesDisp::tcpSaveStruct, 65536);
    Upload(c, guid, body, 65536);
    ASSERT_TRUE(WaitUntil([&] { return !m_Server->UploadedStruct().empty(); }));
    EXPECT_EQ(m_Server->UploadedStruct().ToStr(), big);

    // A length other than the announced one is dropped, and the transfer is spent.
    guid.Generate();
    // Under one GUID the server is promised 16 bytes, then gets 24 (12 characters), then the right
    // 16 (8 characters). Neither may replace the 65536 bytes stored before, which is why the last
    // check still expects `big`.
    Announce(c, guid, CMesDisp::tcpSaveStruct, 16);
    Upload(c, guid, Utf16("abcdefghijkl"), 24);
    Upload(c, guid, Utf16("abcdefgh"), 16);
    // The server's line about the wrong length is what says the parts were handled.
    EXPECT_TRUE(WaitUntil([&] {
        auto lines = m_Server->LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("announced 16, dropped") != std::string::npos; });
    }));
    std::this_thread::sleep_for(200ms);  // the spent transfer's second part is not stored either
    EXPECT_EQ(m_Server->UploadedStruct().ToStr(), big);
}

// A change sent from a console's settings mode (profile kind 8: the changed lifts with the
// places above them, their own tables left out) is taken into the served structure by
// either road, with a new checksum, so that a console started again is served the change.
// Another kind changes nothing.
TEST_F(DispConsoleTest, ChangedLiftsFromSettingsModeAreServedFromThenOn)
{
    // Returns the start tag of the lift with this id, without its closing bracket or slash, or an
    // empty string if there is none. The id is compared together with its closing quote, so that
    // 1005 doesn't match an id that merely begins with it. The 7 is the length of the searched
    // text up to the value.
    const auto liftElement = [](const std::string& doc, const std::string& id) {
        const size_t at = doc.find("<LIFT Name=\"", 0);
        for (size_t p = at; p != std::string::npos; p = doc.find("<LIFT ", p + 1))
            if (doc.compare(doc.find(" IdDB=\"", p) + 7, id.size() + 1, id + "\"") == 0)
            {
                std::string e = doc.substr(p, doc.find('>', p) - p);
                if (!e.empty() && e.back() == '/')
                    e.pop_back();
                return e;
            }
        return std::string();
    };
    const std::string before = m_Server->StructureDocument();
    const std::string lift = liftElement(before, "1005");
    ASSERT_FALSE(lift.empty());
    std::string renamed = lift;
    // Swaps only the value between the quotes of Name. The new value is written in escaped form
    // because it goes straight into XML text, and the served document is later expected to hold
    // the same escaped form.
    renamed.replace(renamed.find("Name=\"") + 6, renamed.find('"', renamed.find("Name=\"") + 6) - renamed.find("Name=\"") - 6,
                    "5a &amp; B");
    // The places above the lift carry their ids so that the lift can be found in its team, room,
    // street and house. The slice from liftElement has no end, so "/>" is added to close it.
    const std::string sent = "<PULT Name=\"Команда 1\" IdDB=\"1\"><DISP IdDB=\"100\"><STREET IdDB=\"10000\"><HOME IdDB=\"100000\">" +
                             renamed + "/></HOME></STREET></DISP></PULT>";
    struct Road
    {
        const char* what;
        int kind;
        bool kept;
    } roads[] = {{"the session's parts", 8, true}, {"the data channel", 8, true}, {"another kind", 3, false}};
    for (const Road& r : roads) {
        // Every road begins with a fresh server, so a change taken in by one can't be mistaken for
        // the work of the next. The counts are the same each time, so `before` and m_Crc still
        // hold. The road that changes nothing leaves by `continue`, and its server is taken down
        // by the fixture's own TearDown.
        SetUp();
        Client& c = Connect(L"chief", L"Chief-Pass-55");
        if (std::string(r.what) == "the data channel") {
            std::vector<unsigned char> body = Utf16(sent);
            DBGUID guid;
            guid.Generate();
            Announce(c, guid, CMesDisp::tcpProfil, static_cast<int>(body.size()), r.kind);
            Upload(c, guid, body, static_cast<uint32_t>(body.size()));
        } else {
            int result = -1;
            c.session->SaveProfile(r.kind, DBString(sent).c_str(), result);
            EXPECT_EQ(result, 0) << r.what;
        }
        int number = 0;
        // Waits until the server holds the upload before it reconnects; otherwise the new session
        // could be served the structure from before the change.
        ASSERT_TRUE(WaitUntil([&] { return !m_Server->UploadedProfile(number).empty(); })) << r.what;
        // Started again: a new session is served what the server holds now.
        m_Client.reset();
        Client& again = Connect(L"chief", L"Chief-Pass-55");
        DBString parts;
        again.session->GetConfig(parts);
        const std::string served = parts.ToStr();
        int lifts = 0, flags = -1, bias = -1, count = 0, list[23] = {};
        unsigned crc = 0;
        again.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
        const std::string now = liftElement(served, "1005");
        if (!r.kept) {
            EXPECT_EQ(served, before) << r.what;
            EXPECT_EQ(crc, m_Crc) << r.what;
            // For another kind the upload is stored as a profile all the same, as the wait above
            // shows, while the document and the checksum remain the ones from before.
            continue;
        }
        EXPECT_NE(now.find("Name=\"5a &amp; B\""), std::string::npos) << r.what << ": " << now;
        // The neighbouring lift must come back letter for letter, and the lift count must stay 60:
        // a document naming one lift is merged into the structure and doesn't replace it.
        EXPECT_EQ(liftElement(served, "1006"), liftElement(before, "1006")) << r.what;
        EXPECT_EQ(lifts, 60) << r.what;
        EXPECT_NE(crc, m_Crc) << r.what;
        // The checksum is taken over the document as it is now served, so it can be recomputed
        // from the text that the new session received.
        EXPECT_EQ(crc, CSendDisp::CRC32(parts)) << r.what;
        TearDown();
    }
}

TEST_F(DispConsoleTest, DataChannelFaultsAndUnknownTransfers)
{
    Client& c = Connect();
    const int full = static_cast<int>(Utf16(m_Server->StructureDocument()).size());
    struct Case
    {
        const char* command;
        // "short" ends after 4 length bytes and 12 more, hence 16. "length" sends the complete
        // padded text and changes only the length field. "silent" sends nothing and leaves the
        // connection open.
        size_t bytes;      // expected on the wire
        uint32_t length;   // in the length field
        bool closed;
    };
    const Case cases[] = {
        {"datafault mode=short bytes=12", 16, static_cast<uint32_t>(full), true},
        {"datafault mode=length value=10000000", 4 + (static_cast<size_t>(full) + 7) / 8 * 8, 10000000u, true},
        {"datafault mode=silent", 0, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        ASSERT_EQ(m_Server->Execute(k.command), "OK");
        DBGUID guid;
        guid.Generate();
        Announce(c, guid, CMesDisp::tcpStruct, 0);
        bool closed = false;
        // 700 ms is the price of the silent case, which can end only by the timeout. `closed` then
        // stays false, while the other two modes close by themselves.
        std::vector<unsigned char> in = DataExchange(m_Server->DataPort(), GuidBytes(guid), 700, &closed);
        EXPECT_EQ(in.size(), k.bytes);
        EXPECT_EQ(closed, k.closed);
        if (in.size() >= 4) {
            uint32_t len = 0;
            std::memcpy(&len, in.data(), 4);
            EXPECT_EQ(len, k.length);
        }
    }
    // The fault mode stays in force until it is changed, so it is switched off before the normal
    // transfers below.
    ASSERT_EQ(m_Server->Execute("datafault mode=none"), "OK");
    // A GUID that was never announced, and one already used, get nothing.
    DBGUID guid;
    guid.Generate();
    bool closed = false;
    // An unknown GUID is met by closing the connection without a byte. Having `closed` true shows
    // that the emptiness is the server's answer and not a timeout.
    EXPECT_TRUE(DataExchange(m_Server->DataPort(), GuidBytes(guid), 2000, &closed).empty());
    EXPECT_TRUE(closed);
    Announce(c, guid, CMesDisp::tcpStatus, 0);
    EXPECT_FALSE(DataExchange(m_Server->DataPort(), GuidBytes(guid)).empty());
    EXPECT_TRUE(DataExchange(m_Server->DataPort(), GuidBytes(guid), 2000, &closed).empty());
    // A fixed answer replaces the transfer altogether.
    ASSERT_EQ(m_Server->Execute("tcpdata result=4 number=0"), "OK");
    int result = 0, value = 0;
    c.session->TCPData(guid, CMesDisp::tcpStruct, 0, result, value);
    EXPECT_EQ(result, 4);
    ASSERT_EQ(m_Server->Execute("tcpdata auto=1"), "OK");
    EXPECT_FALSE(Fetch(c, CMesDisp::tcpStruct).empty());
}

TEST_F(DispConsoleTest, RefreshAnswersWithTheStateOfEveryLift)
{
    Client& c = Connect();
    CMesDisp r;
    r.Create_Refresh();
    c.session->SendMes(r);
    // Waits for at least 60 and then checks for exactly 60, so that a lift told twice would also
    // show. The same number is expected of kinds 5 and 6, which are sent along with the icon.
    ASSERT_TRUE(WaitUntil([&] { return c.Notifs(1).size() >= 60; }));
    EXPECT_EQ(c.Notifs(1).size(), 60u);
    EXPECT_EQ(c.Notifs(6).size(), 60u);
    EXPECT_EQ(c.Notifs(5).size(), 60u);
    // The two bytes are the icon and the quality. 1007 has the state given to it in SetUp; 1001
    // has icon 0 and quality 1, like a lift that nothing has changed.
    EXPECT_EQ(c.Notifs(1, 1007), std::vector<std::vector<unsigned char>>{Bytes({7, 0})});
    EXPECT_EQ(c.Notifs(1, 1001), std::vector<std::vector<unsigned char>>{Bytes({0, 1})});
    // Floors: current floor and highest floor, each shifted left by one bit.
    ASSERT_EQ(c.Notifs(6, 1007).size(), 1u);
    EXPECT_EQ(c.Notifs(6, 1007)[0][0], 4 << 1);
    // The icon notification as it left the server: 3 i32 kind, 7 i32 lift, 11 u8 count, data.
    std::vector<CMesDisp> all = c.Messages(CMesDisp::mesNotif);
    auto it = std::find_if(all.begin(), all.end(), [](const CMesDisp& m) {
        return I32At(m, 3) == 1 && I32At(m, 7) == 1007;
    });
    ASSERT_NE(it, all.end());
    // The length 0x0E is 14: 2 bytes of length, 1 of type, 4 of kind, 4 of lift, 1 of count and 2
    // of data. EF 03 is 1007.
    EXPECT_EQ(Image(*it), Bytes({0x0E, 0x00, 0x08, 0x01, 0, 0, 0, 0xEF, 0x03, 0, 0, 0x02, 0x07, 0x00}));

    // RefreshLU asks for one lift again.
    CMesDisp one;
    one.Create_RefreshLU(1010);
    c.session->SendMes(one);
    // The list is cumulative, so 2 means one notification from the full Refresh and one from the
    // request for this lift.
    ASSERT_TRUE(WaitUntil([&] { return c.Notifs(1, 1010).size() == 2; }));
}

TEST_F(DispConsoleTest, LiveChangesReachEveryConsoleAsStateEventsAndIcons)
{
    Client& c = Connect();
    int lifts, flags, bias, count, list[23];
    unsigned crc;
    c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);  // the server knows the console now
    ASSERT_EQ(m_Server->Execute("call lift=1003"), "OK");
    ASSERT_EQ(m_Server->Execute("alarm lift=1004 icon=6 text=\"Дверь\""), "OK");
    ASSERT_EQ(m_Server->Execute("clear lift=1003"), "OK");
    ASSERT_EQ(m_Server->Execute("move lift=1005 floor=6"), "OK");
    // Four commands make only three events, because moving a lift raises none. The floor
    // notification of 1005 belongs to the last command, so waiting for it as well means that all
    // four have taken effect.
    ASSERT_TRUE(WaitUntil([&] { return c.Messages(CMesDisp::mesEvent).size() >= 3 && c.Notifs(6, 1005).size() == 1; }));
    std::vector<CMesDisp> events = c.Messages(CMesDisp::mesEvent);
    ASSERT_EQ(events.size(), 3u);
    struct Want
    {
        // `icon` is expected in two bytes of the message and `bit` in the state code. An alarm's
        // own text takes the place of the standard name, and the address follows it in each case.
        int lift, icon, bit;
        const char* text;
    };
    const Want wants[] = {
        {1003, 1, CSostDev::bitCall, "Вызов из кабины - Ленина, 1, 3"},
        {1004, 6, CSostDev::bitDoorNotClosed, "Дверь - Ленина, 3, 1"},
        {1003, 0, 0, "Норма - Ленина, 1, 3"},
    };
    std::vector<unsigned long long> cods;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CMesDisp& m = events[i];
        // 3 i32 record 0, 7 u64 event key, 15 i32 lift, 27 i32 flags (bit 4: a state event),
        // 31 u8 extra = icon, 32 u8 icon, 33 u8 state code with bit 7, 37 state bytes.
        EXPECT_EQ(I32At(m, 3), 0);
        unsigned long long cod = 0;
        std::memcpy(&cod, m.Data() + 7, 8);
        EXPECT_NE(cod, 0u);
        cods.push_back(cod);
        EXPECT_EQ(I32At(m, 15), wants[i].lift);
        EXPECT_EQ(I32At(m, 27), 0x10);
        EXPECT_EQ(m.Data()[31], wants[i].icon);
        EXPECT_EQ(m.Data()[32], wants[i].icon);
        // Bit 7 is set on top of the state code, so the event without any state, code 0, still
        // reads 0x80.
        EXPECT_EQ(m.Data()[33], 0x80 | wants[i].bit);
        int rec, lift, fl, extra, icon, num, tbl, key;
        unsigned long long code;
        DBTime t;
        CSostDev sost;
        DBString name;
        ASSERT_TRUE(m.Parse_Event(rec, code, lift, t, fl, extra, icon, num, tbl, key, sost, name));
        EXPECT_EQ(name.ToStr(), wants[i].text);
        // The state bytes must agree with the icon: the call bit is set only in the event with
        // icon 1, and the door bit only in the one with icon 6. The last event, the clearing, has
        // neither.
        EXPECT_EQ(sost.tstBit(CSostDev::bitCall), wants[i].icon == 1);
        EXPECT_EQ(sost.tstBit(CSostDev::bitDoorNotClosed), wants[i].icon == 6);
        EXPECT_FALSE(t.IsEmpty());
    }
    EXPECT_NE(cods[0], cods[1]);
    EXPECT_NE(cods[1], cods[2]);
    EXPECT_EQ(c.Notifs(1, 1003), (std::vector<std::vector<unsigned char>>{Bytes({1, 0}), Bytes({0, 1})}));
    EXPECT_EQ(c.Notifs(1, 1004), std::vector<std::vector<unsigned char>>{Bytes({6, 0})});
    // Floor 6 shifted by one bit gives 12. 1005 % 12 is 9, so the highest floor is 14 and goes out
    // as 28.
    EXPECT_EQ(c.Notifs(6, 1005)[0], Bytes({12, (5 + 1005 % 12) << 1, 0, 0}));
    EXPECT_EQ(c.Notifs(1, 1005), std::vector<std::vector<unsigned char>>{Bytes({0, 5})});
    // The call was cleared, so no calls remain. The two faults are 1004, alarmed above, and 1007,
    // which SetUp gave icon 7.
    EXPECT_EQ(m_Server->Execute("lifts"), "OK lifts=60 calls=0 faults=2");
    EXPECT_EQ(m_Server->Execute("call lift=99"), "ERR unknown lift or icon");
    EXPECT_EQ(m_Server->Execute("alarm lift=1003 icon=13"), "ERR unknown lift or icon");
}

TEST_F(DispConsoleTest, TimelinePlaysItsCommandsAndRepeats)
{
    Client& c = Connect();
    int lifts, flags, bias, count, list[23];
    unsigned crc;
    c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    EXPECT_EQ(m_Server->Execute("at"), "ERR at needs a time and a command");
    EXPECT_EQ(m_Server->Execute("at -1 call lift=1001"), "ERR negative time");
    ASSERT_EQ(m_Server->Execute("at 0.1 call lift=1020"), "OK");
    ASSERT_EQ(m_Server->Execute("at 0.2 clear lift=1020"), "OK");
    ASSERT_TRUE(WaitUntil([&] { return c.Notifs(1, 1020).size() >= 2; }, 5s));
    ASSERT_EQ(m_Server->Execute("repeat period=0.3"), "OK");
    ASSERT_TRUE(WaitUntil([&] { return c.Notifs(1, 1020).size() >= 6; }, 10s));
    auto n = c.Notifs(1, 1020);
    // One run of the timeline calls the lift and then clears it, so even positions hold icon 1 and
    // odd ones icon 0. Six notifications are three runs, the first of them before "repeat" was
    // given, and a run started out of step would break the alternation.
    for (size_t i = 0; i < n.size(); ++i)
        EXPECT_EQ(n[i][0], i % 2 == 0 ? 1 : 0) << i;
}

TEST_F(DispConsoleTest, RandomActivityChangesLiftsOnItsOwn)
{
    Client& c = Connect();
    int lifts, flags, bias, count, list[23];
    unsigned crc;
    c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    ASSERT_EQ(m_Server->Execute("auto interval=0.05 seed=3"), "OK");
    // No command touches a lift in this test, so ten icon notifications can come only from the
    // server's own activity. Interval 0 then switches that activity off.
    ASSERT_TRUE(WaitUntil([&] { return c.Notifs(1).size() >= 10; }, 10s));
    ASSERT_EQ(m_Server->Execute("auto interval=0"), "OK");
}

TEST_F(DispConsoleTest, SavedConversationListEndsWithRecordZero)
{
    Client& c = Connect();
    ASSERT_EQ(m_Server->Execute("savevoice count=3"), "OK");
    CMesDisp m;
    m.Create_SelSaveVoice(DBTime(2026, 3, 1, 0, 0, 0), DBTime(2026, 3, 2, 0, 0, 0), 1003, 0);
    c.session->SendMes(m);
    // Three talks and the closing record 0 make four messages. The closing record names the lift
    // too, which is why the loop checks v1 on each of them.
    ASSERT_TRUE(WaitUntil([&] { return c.Messages(CMesDisp::mesParSaveVoice).size() == 4; }));
    std::vector<int> records;
    for (CMesDisp r : c.Messages(CMesDisp::mesParSaveVoice)) {
        int rec = -1, v1, v2, packs;
        DBTime t;
        ASSERT_TRUE(r.Parse_ParSaveVoice(rec, t, v1, v2, packs));
        EXPECT_EQ(v1, 1003);
        records.push_back(rec);
    }
    EXPECT_EQ(records, (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(DispConsoleTest, StatisticsAndFaultSelectionsAnswerEveryRecord)
{
    Client& c = Connect();
    ASSERT_EQ(m_Server->Execute("openstatist result=0 count=5"), "OK");
    int n = 0;
    c.session->OpenStatistic(n, 1003, DBTime(2026, 1, 1, 0, 0, 0), DBTime(2026, 2, 1, 0, 0, 0));
    EXPECT_EQ(n, 5);
    CMesDisp m;
    // A single request brings the five records that OpenStatistic announced; there is no request
    // per record.
    m.Create_GetStatist(0, 1003);
    c.session->SendMes(m);
    ASSERT_TRUE(WaitUntil([&] { return c.Messages(CMesDisp::mesStatist).size() == 5; }));
    for (CMesDisp s : c.Messages(CMesDisp::mesStatist))
        EXPECT_EQ(I32At(s, 7), 1003);  // the query number: the lift
}

TEST_F(DispConsoleTest, MsgGoesOnlyToConsolesThatSubscribed)
{
    Client& c = Connect();
    CMesDisp m;
    m.Create_SubscMsg(1003, 1);
    c.session->SendMes(m);
    // SendMes returns before the server has handled the message, while "push" acts on the server
    // directly. Without this wait the push could run before the subscription is known.
    ASSERT_TRUE(WaitUntil([&] { return m_Server->CountReceived(CMesDisp::mesSubscMsg) == 1; }));
    // The number after OK is how many consoles the message was sent to: none for a lift this one
    // hasn't subscribed to, one for 1003.
    EXPECT_EQ(m_Server->Execute("push what=msg lift=1004 data=0102"), "OK 0");
    EXPECT_EQ(m_Server->Execute("push what=msg lift=1003 data=0A0B0C"), "OK 1");
    ASSERT_TRUE(WaitUntil([&] { return c.Messages(CMesDisp::mesMsg).size() == 1; }));
    // 0x0B is 11: 2 bytes of length, 1 of type, 4 of lift, 1 of count and 3 of data. EB 03 is
    // 1003.
    EXPECT_EQ(Image(c.Messages(CMesDisp::mesMsg)[0]), Bytes({0x0B, 0, 46, 0xEB, 0x03, 0, 0, 3, 0x0A, 0x0B, 0x0C}));
    m.Create_SubscMsg(1003, 0);
    c.session->SendMes(m);
    // CountReceived keeps counting up, so the request that ends the subscription is the second
    // one.
    ASSERT_TRUE(WaitUntil([&] { return m_Server->CountReceived(CMesDisp::mesSubscMsg) == 2; }));
    EXPECT_EQ(m_Server->Execute("push what=msg lift=1003 data=0A"), "OK 0");
}

TEST_F(DispConsoleTest, OpenLinkAndRefusalAreSentAsLaidOut)
{
    Client& c = Connect();
    int lifts, flags, bias, count, list[23];
    unsigned crc;
    c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    ASSERT_EQ(m_Server->Execute("push what=openlink list=5,6"), "OK 1");
    ASSERT_EQ(m_Server->Execute("push what=refusal reason=1 text=\"Иванов\""), "OK 1");
    ASSERT_TRUE(WaitUntil([&] {
        return c.Messages(CMesDisp::mesOpenLinkEx).size() == 1 && c.Notifs(14).size() == 1;
    }));
    // 3, 7, 11 the words 0, 1, 2; 15 i16 number; 17 u32 number; 21 u8 count; 22 the values.
    EXPECT_EQ(Image(c.Messages(CMesDisp::mesOpenLinkEx)[0]),
              Bytes({30, 0, 28, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5, 0, 0, 0, 6, 0, 0, 0}));
    std::vector<CMesDisp> all = c.Messages(CMesDisp::mesNotif);
    auto it = std::find_if(all.begin(), all.end(), [](const CMesDisp& m) { return I32At(m, 3) == 14; });
    ASSERT_NE(it, all.end());
    // The text travels as UTF-8: six Cyrillic letters are 12 bytes, so the count is 12 and the
    // length 12 + 12 = 24. The reason given to the command stands where other kinds have the lift.
    std::vector<unsigned char> want = Bytes({24, 0, 8, 14, 0, 0, 0, 1, 0, 0, 0, 12});
    for (char ch : std::string("Иванов"))
        want.push_back(static_cast<unsigned char>(ch));
    EXPECT_EQ(Image(*it), want);

    // The configuration check: the checksum as code, u16 lift count, 23 u32 right masks.
    ASSERT_EQ(m_Server->Execute("push what=configcheck"), "OK 1");
    ASSERT_TRUE(WaitUntil([&] { return c.Notifs(3).size() == 1; }));
    std::vector<unsigned char> data = Bytes({60, 0});
    for (int i = 0; i < 23; ++i)
        PutLE(data, 0xFFFFFFFFu, 4);
    EXPECT_EQ(c.Notifs(3)[0], data);
    all = c.Messages(CMesDisp::mesNotif);
    it = std::find_if(all.begin(), all.end(), [](const CMesDisp& m) { return I32At(m, 3) == 3; });
    ASSERT_NE(it, all.end());
    // The second word of a kind 3 notification is the structure's checksum, which is why the
    // message is looked up by its kind alone.
    EXPECT_EQ(static_cast<unsigned>(I32At(*it, 7)), m_Crc);
}

TEST_F(DispConsoleTest, PasswordsNeverReachTheLog)
{
    std::vector<std::string> sink;
    Client& c = Connect();
    DBString text;
    c.session->GetConfig(text);
    // Shows first that the password really travelled to the client. Without that, its absence from
    // the log would prove nothing.
    ASSERT_NE(text.ToStr().find("Secret-Demo-77"), std::string::npos);  // the document carries them
    EXPECT_FALSE(Fetch(c, CMesDisp::tcpStruct).empty());
    ASSERT_EQ(m_Server->Execute("user login=x password=\"Extra-Secret-99\""), "OK");
    // A password typed without quotes is not echoed by the error either.
    std::string reply = m_Server->Execute("user login=y password=Extra Secret-99");
    // The error gives a position and no text. Column 29, counted from 1, is where the second word
    // of the unquoted password begins: "user login=y password=Extra " takes up 28 characters.
    EXPECT_EQ(reply, "ERR expected key=value at column 29");
    for (const std::string& l : m_Server->LogLines()) {
        EXPECT_EQ(l.find("Secret-Demo-77"), std::string::npos) << l;
        EXPECT_EQ(l.find("Chief-Pass-55"), std::string::npos) << l;
        EXPECT_EQ(l.find("Extra-Secret-99"), std::string::npos) << l;
    }
}

TEST_F(DispConsoleTest, MalformedDatagramsAreLoggedAndDropped)
{
    Client& c = Connect();
    int lifts, flags, bias, count, list[23];
    unsigned crc;
    c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    // Garbage from the console's own address and port: deciphers to no valid packet.
    std::vector<unsigned char> junk(24, 0x5A);
    // The datagram goes out through the client's own receiver, so it reaches the server from an
    // address it already has a session with and is deciphered instead of being dropped as a
    // stranger's.
    c.receiver->Send(junk.data(), static_cast<int>(junk.size()), LocalHostIPv6(), m_Server->BoundPort());
    ASSERT_TRUE(WaitUntil([&] {
        auto lines = m_Server->LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("malformed datagram of 24 bytes") != std::string::npos; });
    }));
    // The session goes on.
    c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    EXPECT_EQ(lifts, 60);
}

TEST(DispServerControl, AnEmptyDatagramLeavesTheChannelAnswering)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    CDispServer server;
    // Only the control channel is started. Start is not called, so no console could connect here.
    const int port = server.StartControl();
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    // Only a bound on a lost answer: the answer itself comes at once.
    timeval limit{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_addr = in6addr_loopback;
    to.sin6_port = htons(static_cast<uint16_t>(port));
    const auto* addr = reinterpret_cast<const sockaddr*>(&to);
    // For UDP a length of zero is a real datagram and not an end of the connection, so the reading
    // side has to go on after it. The answer received below belongs to the second datagram, which
    // means that the empty one was given none.
    ASSERT_EQ(::sendto(fd, "", 0, 0, addr, sizeof to), 0);
    ASSERT_EQ(::sendto(fd, "lifts", 5, 0, addr, sizeof to), 5);
    char answer[256];
    const ssize_t n = ::recv(fd, answer, sizeof answer, 0);
    ::close(fd);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(answer, static_cast<size_t>(n)), "OK lifts=0 calls=0 faults=0");
    server.Stop();
}

TEST(DispServerDemo, TheDemoScenarioLoadsAndDescribesTheDemoSite)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    CDispServer server;
    std::string error;
    ASSERT_TRUE(server.LoadScenario(TAVR_TEST_DATA "/../../../../peers/dispserver/scenarios/demo.scn", error))
        << error;
    EXPECT_EQ(server.Execute("lifts"), "OK lifts=60 calls=0 faults=2");
    XmlDoc doc(server.StructureDocument());
    ASSERT_NE(doc.m_Doc, nullptr);
    std::map<std::string, int> counts;
    CountElements(xmlDocGetRootElement(doc.m_Doc)->children, counts);
    EXPECT_EQ(counts["DISP"], 2);
    EXPECT_EQ(counts["STREET"], 6);
    EXPECT_EQ(counts["HOME"], 20);
    EXPECT_EQ(counts["User"], 2);
    // The scenario is held in a local object, so its timeline can be walked while each of its
    // commands is executed on the same server.
    CDispScenario sc = server.Scenario();
    EXPECT_GT(sc.m_Timeline.size(), 10u);
    EXPECT_GT(sc.m_RepeatPeriod, 0);
    EXPECT_GT(sc.m_AutoInterval, 0);
    // Every command of the timeline is one the server knows and every lift exists.
    for (const auto& t : sc.m_Timeline)
        EXPECT_EQ(server.Execute(t.m_Line), "OK") << t.m_Line;
}

}  // namespace

namespace {

TEST(DispServerLarge, RefreshOfFiveThousandLiftsArrivesWhole)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    CDispServer server;
    ASSERT_EQ(server.Execute("user login=demo password=pw"), "OK");
    ASSERT_EQ(server.Execute("gen teams=1 rooms=10 streets=50 houses=1000 lifts=5000").substr(0, 13), "OK lifts=5000");
    server.Start();
    // The structure is fetched on a request clock that stands still: under a sanitizer on a
    // loaded machine its parts take longer than the request's fifteen seconds, which is not
    // what this case is about. (The clock outlives the session.)
    ManualDispClock still;
    Client c(server.BoundPort(), L"demo", L"pw");
    c.session->SetClock(&still);
    DBString text;
    c.session->GetConfig(text);
    c.session->SetClock(nullptr);
    EXPECT_EQ(text.ToStr(), server.StructureDocument());
    CMesDisp r;
    r.Create_Refresh();
    c.session->SendMes(r);
    // A large Refresh is many datagrams, so the wait is long. The count is checked once more for
    // equality to catch lifts that were told twice.
    ASSERT_TRUE(WaitUntil([&] { return c.Notifs(1).size() >= 5000; }, 120s));
    EXPECT_EQ(c.Notifs(1).size(), 5000u);
}

// A team whose configuration needs more parts than the 16-bit count carries (75,000 lifts
// come in about 80,000) is refused by the server, which logs the limit, and the client's
// request fails with the limit's text, not with a configuration that did not come.
TEST(DispServerLarge, ConfigurationOfMorePartsThanTheCountCarriesIsRefusedWithTheLimit)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    // The English texts are loaded only if they aren't there yet, since the table is shared by the
    // whole test program.
    if (g_StringLocaleENU.count(43970) == 0)
        TAVRLibENU_rc();
    // The language is a global setting, so its former value is kept and put back at the end;
    // otherwise the tests that run afterwards would get English texts.
    const bool english = g_StringENU;
    g_StringENU = true;
    CDispServer server;
    ASSERT_EQ(server.Execute("user login=demo password=pw"), "OK");
    ASSERT_EQ(server.Execute("gen teams=1 rooms=10 streets=50 houses=1000 lifts=75000").substr(0, 14),
              "OK lifts=75000");
    // Confirms that this structure really needs more parts than the count can hold. Should the
    // parts ever become larger, the test stops here instead of passing a configuration that fits.
    ASSERT_GT(CSendDisp::CutParts(DBString(server.StructureDocument())).size(),
              static_cast<size_t>(CSendDisp::s_MaxParts));
    server.Start();
    Client c(server.BoundPort(), L"demo", L"pw");
    // Stays empty if GetConfig doesn't throw, and then the comparison with the limit's text fails.
    std::wstring failure;
    try {
        std::string text;
        c.session->GetConfig(text);
    } catch (const ErrorXML& e) {
        failure = e.m_Text;
    }
    EXPECT_EQ(failure, std::wstring(CSendDisp::OverLimitText(true)));
    EXPECT_NE(failure.find(L"65535"), std::wstring::npos);
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (const std::string& line : server.LogLines())
                if (line.find("parts refused: the part count carries at most 65535 parts") != std::string::npos)
                    return true;
            return false;
        },
        5s));
    g_StringENU = english;
}

}  // namespace

namespace {

TEST(DispServerLogin, UsersWithALoginPrefixAreRecognisedByTheirKey)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    CDispServer server;
    // Both users share one login and one text and differ in prefix, password and the way the key
    // is made. Only the key can tell them apart, and the flags in the answer, 0 or 4, show which
    // one the server recognised.
    ASSERT_EQ(server.Execute("user login=Оператор prefix=Команда. password=pw1 text=ночь"), "OK");
    ASSERT_EQ(server.Execute("user login=Оператор prefix=Облако. password=pw2 text=ночь utf8=1 flags=4"), "OK");
    ASSERT_EQ(server.Execute("parcfg lifts=3 flags=0"), "OK");
    server.Start();
    struct Case
    {
        const wchar_t* prefix;
        const wchar_t* password;
        bool utf8;
        int flags;
    };
    const Case cases[] = {{L"Команда.", L"pw1", false, 0}, {L"Облако.", L"pw2", true, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.utf8);
        // The session is put together by hand because Client logs in with a login and password
        // alone, while here a ready-made key has to be set. The order is the same: link both ends,
        // set the key, then start.
        BasePoolThread pool{"console"};
        TestReceiver receiver(&pool);
        TestSession session(&pool, LocalHostIPv6(), server.BoundPort(), 2);
        session.m_Receiver = &receiver;
        receiver.m_Session = &session;
        // The key is made from the prefix and login joined together, the user's text, the MD5
        // digest of the password and the common mask. `utf8` chooses between the two ways of
        // making it.
        DBString first = k.prefix;
        first += L"Оператор";
        DBString digest = DBString(k.password).Md5Hash();
        CIdeaKey key;
        if (k.utf8)
            key.SetUtf8(first.c_str(), L"ночь", digest.c_str(), CSendDisp::Mask());
        else
            key.Set2(first.c_str(), L"ночь", digest.c_str(), CSendDisp::Mask());
        session.UseKey(key.m_Key);
        session.GenIDConnect();
        receiver.Start();
        session.Start();
        int lifts = 0, flags = -1, bias, count, list[23];
        unsigned crc;
        session.GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
        EXPECT_EQ(lifts, 3);
        EXPECT_EQ(flags, k.flags);
        session.Stop();
        receiver.Stop();
        pool.Stop();
    }
}

// ---------------------------------------------------------------- intercom voice and the lift dialog

struct VoiceOut
{
    int lift = 0, state = 0, count = 0, point = 0;
    DBGUID guid;
    std::vector<unsigned char> data;
};

std::vector<VoiceOut> VoiceMessages(Client& c)
{
    std::vector<VoiceOut> out;
    for (CMesDisp m : c.Messages(CMesDisp::mesVoice)) {
        VoiceOut v;
        unsigned char data[97] = {};
        // A voice message that doesn't parse is still added, without data, so the number of
        // entries always equals the number of voice messages that arrived.
        if (m.Parse_VoiceExt(v.lift, v.state, v.count, data, sizeof data, v.point, v.guid))
            v.data.assign(data, data + v.count);
        out.push_back(v);
    }
    return out;
}

CMesDisp ConsoleVoice(int lift, int state, const DBGUID& guid, int point = 1, int direct = 95)
{
    // The payload is 97 bytes, four frames of 24 and one trailing byte at index 96 that holds
    // `direct`. The rest is zero, so the echo test can recognise its own payload by that last
    // byte.
    unsigned char payload[97] = {};
    payload[96] = static_cast<unsigned char>(direct);
    CMesDisp m;
    EXPECT_TRUE(m.Create_VoiceExt(lift, state, 97, payload, point, guid));
    return m;
}

TEST_F(DispConsoleTest, ConversationIsAnsweredWithTheLiftsVoiceUnderItsGuid)
{
    Client& c = Connect();
    DBGUID guid;
    guid.Generate();
    for (int i = 0; i < 3; ++i) {
        // The 120 ms pause keeps the payloads at the pace used for streamed talks. Point 253 is an
        // unusual value, so finding it in the answers shows that it was copied from the request.
        c.session->SendMes(ConsoleVoice(1003, 0, guid, 253));
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    ASSERT_TRUE(WaitUntil([&] { return VoiceMessages(c).size() >= 3; }));
    for (const VoiceOut& v : VoiceMessages(c)) {
        EXPECT_EQ(v.lift, 1003);
        EXPECT_EQ(v.state, 0);
        EXPECT_EQ(v.count, 97);
        EXPECT_EQ(v.point, 253);
        EXPECT_EQ(std::memcmp(v.guid.Bytes(), guid.Bytes(), 16), 0);
        // The frames start at 0, 24, 48 and 72. Only the two lowest bits of each first byte are
        // checked, so the test doesn't depend on what the voice says.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(v.data[24 * k] & 3, 0) << "speech frames";
    }
    auto in = m_Server->Voice().Received();
    ASSERT_EQ(in.size(), 3u);
    EXPECT_TRUE(in[0].m_Ext);
    EXPECT_EQ(in[0].m_Point, 253);

    // Two seconds without the console's voice end the conversation: it is recorded and
    // listed for the lift, and streamed back on request, ended by state 1.
    ASSERT_TRUE(WaitUntil([&] { return m_Server->Voice().Talks() == 1; }));
    CMesDisp sel;
    // The selection runs from the start of last year to the start of next year, so it holds the
    // talk just made on whatever day the test is run.
    const DBTime now = DBTime::CurDateTime();
    sel.Create_SelSaveVoice(DBTime(now.Year() - 1, 1, 1, 0, 0, 0), DBTime(now.Year() + 1, 1, 1, 0, 0, 0), 1003, 0);
    c.session->SendMes(sel);
    // One recorded talk and the closing record 0. The talk stands first, with the first number
    // given to recorded talks.
    ASSERT_TRUE(WaitUntil([&] { return c.Messages(CMesDisp::mesParSaveVoice).size() == 2; }));
    int rec = 0, v1 = 0, v2 = 0, packs = 0;
    DBTime t;
    CMesDisp first = c.Messages(CMesDisp::mesParSaveVoice)[0];
    ASSERT_TRUE(first.Parse_ParSaveVoice(rec, t, v1, v2, packs));
    EXPECT_EQ(rec, CDispVoice::s_FirstRecorded);
    EXPECT_GE(packs, 3 + 2);  // the console's three payloads and the lift's answers
    const size_t before = VoiceMessages(c).size();
    CMesDisp get;
    get.Create_GetSaveVoice(rec, 1);
    c.session->SendMes(get);
    ASSERT_TRUE(WaitUntil([&] {
        auto v = VoiceMessages(c);
        // The list already holds the live conversation, so the stream is counted from `before`:
        // one message per recorded payload and one more, with state 1, that ends it.
        return v.size() == before + static_cast<size_t>(packs) + 1 && v.back().state == 1;
    }));
}

TEST_F(DispConsoleTest, VoiceModesEchoAndRefuse)
{
    Client& c = Connect();
    DBGUID guid;
    guid.Generate();
    ASSERT_EQ(m_Server->Execute("voice mode=echo"), "OK");
    CMesDisp m = ConsoleVoice(1005, 0, guid, 1);
    c.session->SendMes(m);
    ASSERT_TRUE(WaitUntil([&] { return VoiceMessages(c).size() == 1; }));
    EXPECT_EQ(VoiceMessages(c)[0].data[96], 95);

    ASSERT_EQ(m_Server->Execute("voice mode=busy"), "OK");
    DBGUID other;
    other.Generate();
    // Two payloads of the same conversation are sent while the server is busy. The pause below
    // gives a second refusal time to arrive, so that a total of two messages means one echo and
    // one refusal.
    c.session->SendMes(ConsoleVoice(1005, 0, other, 1));
    c.session->SendMes(ConsoleVoice(1005, 0, other, 1));
    ASSERT_TRUE(WaitUntil([&] { return VoiceMessages(c).size() == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto v = VoiceMessages(c);
    ASSERT_EQ(v.size(), 2u);  // refused once
    EXPECT_EQ(v[1].state, 1);
    EXPECT_EQ(std::memcmp(v[1].guid.Bytes(), other.Bytes(), 16), 0);
    EXPECT_EQ(m_Server->Execute("voice mode=loud").rfind("ERR", 0), 0u);
}

TEST_F(DispConsoleTest, StopRequestEndsAStreamedTalk)
{
    Client& c = Connect();
    ASSERT_EQ(m_Server->Execute("savevoice count=3"), "OK");
    CMesDisp get;
    get.Create_GetSaveVoice(3, 0);  // 30 payloads at 120 ms
    c.session->SendMes(get);
    ASSERT_TRUE(WaitUntil([&] { return VoiceMessages(c).size() >= 2; }));
    DBGUID stop;
    // A streamed talk is named by its record number in the first byte of the GUID, with the other
    // 15 bytes zero. Here that is record 3, the one requested above.
    const unsigned char talk[16] = {3};
    stop.Set(talk, sizeof talk);
    c.session->SendMes(ConsoleVoice(1003, 1, stop, 0));
    ASSERT_TRUE(WaitUntil([&] { return m_Server->Voice().ActiveStreams().empty(); }));
    // What the stream had taken before the stop may still be on its way: it all comes, and
    // nothing after it.
    const size_t n = static_cast<size_t>(m_Server->Voice().Streamed());
    ASSERT_TRUE(WaitUntil([&] { return VoiceMessages(c).size() >= n; }));
    // 400 ms is more than three payload intervals, so a stream that was still running would show
    // up as extra messages. A total below 30 shows that the talk was cut short and didn't simply
    // finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(VoiceMessages(c).size(), n);
    EXPECT_LT(n, 30u);
}

TEST_F(DispConsoleTest, LiftDialogRequestsChangeTheLift)
{
    Client& c = Connect();
    CMesDisp m;
    // Opening the dialogue: parameters, state, floor and sensors of the lift.
    m.Create_SubscDial(1004, 0);
    c.session->SendMes(m);
    ASSERT_TRUE(WaitUntil([&] { return !c.Notifs(7, 1004).empty(); }));
    EXPECT_FALSE(c.Notifs(4, 1004).empty());
    EXPECT_FALSE(c.Notifs(6, 1004).empty());

    // OUT1 on (mask 1, four bytes): sensor bit 23 in the next sensor notification.
    const unsigned char out1[4] = {1, 0, 0, 0};
    m.Create_MngOutput(1004, 1, 4, out1);
    c.session->SendMes(m);
    // The first sensor notification came with the opening of the dialogue, so the second one is
    // the answer to the output command.
    ASSERT_TRUE(WaitUntil([&] { return c.Notifs(7, 1004).size() == 2; }));
    CSostSens sens;
    auto last = c.Notifs(7, 1004).back();
    sens.SetData(last.data(), static_cast<int>(last.size()));
    EXPECT_TRUE(sens.tstBit(23));
    EXPECT_FALSE(sens.tstBit(19));

    // Switched off, then on; faults cleared.
    m.Create_MngOutput(1004, 0, 0, out1);
    c.session->SendMes(m);
    CDispLift l;
    // With length 0 the same message switches the lift itself: 0 turns it off, which the server
    // holds as icon 7, and 1 turns it on again with icon 0. The server's own record is asked, so
    // this doesn't depend on what the console was told.
    ASSERT_TRUE(WaitUntil([&] { return m_Server->Lift(1004, l) && l.m_Icon == 7; }));
    m.Create_MngOutput(1004, 1, 0, out1);
    c.session->SendMes(m);
    ASSERT_TRUE(WaitUntil([&] { return m_Server->Lift(1004, l) && l.m_Icon == 0; }));
    ASSERT_EQ(m_Server->Execute("alarm lift=1004 icon=9"), "OK");
    m.Create_CleanErr(1004);
    c.session->SendMes(m);
    ASSERT_TRUE(WaitUntil([&] { return m_Server->Lift(1004, l) && l.m_Icon == 0; }));

    // The state scan without a scripted list walks the live bits.
    ASSERT_EQ(m_Server->Execute("alarm lift=1004 icon=6"), "OK");
    m.Create_OpenScanState(1004);
    c.session->SendMes(m);
    int group = 0;
    DBString text;
    CSostDev::bitLB bit{};
    // The scan must be open on the server before the next state is asked for. The alarm just given
    // leaves a single live bit, and NextSost fills in the bit and its name even though it returns
    // false.
    ASSERT_TRUE(WaitUntil([&] { return m_Server->CountReceived(CMesDisp::mesOpenScanState) == 1; }));
    EXPECT_FALSE(c.session->NextSost(1004, group, text, bit));
    EXPECT_EQ(static_cast<int>(bit), static_cast<int>(CSostDev::bitDoorNotClosed));
    EXPECT_EQ(text, CSostDev::naimSost(CSostDev::bitDoorNotClosed));
}

}  // namespace

// ---------------------------------------------------------------- what each user may see

// Two control rooms of two lifts each (room 1: 1001, 1002; room 2: 1003, 1004), a user whose
// rights reach room 2 only, one with every right and an administrator. A real server tells
// a console only of the lifts its user may see; a stand-in that tells every console of
// every lift lets a console that shows another room's calls pass its tests.
class DispRoomsTest : public DispConsoleTest
{
protected:
    // Replaces the base SetUp and doesn't call it, so m_Crc stays 0 here and the tests take the
    // checksum from the document they were served.
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        m_Server = std::make_unique<CDispServer>();
        const char* script[] = {
            "user login=room2 password=\"Room-Two-22\" rooms=2",
            "user login=demo password=\"Secret-Demo-77\"",
            "user login=chief password=\"Chief-Pass-55\" admin=1 rooms=1",
            "gen teams=1 rooms=2 streets=2 houses=2 lifts=4",
            "journal",
        };
        for (const char* line : script)
            ASSERT_EQ(m_Server->Execute(line).substr(0, 2), "OK") << line;
        m_Server->Start();
    }
    static void Knows(Client& c)
    {
        // A console that has asked for its parameters is one the server sends events to. A test
        // calls this before it pushes anything or changes a lift; the values themselves are not
        // used.
        int lifts, flags, bias, count, list[23];
        unsigned crc;
        c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    }
    static std::set<int> LiftsOf(Client& c, int type)
    {
        std::set<int> out;
        // The lift stands at offset 7 in a notification and at 15 in an event, and these are the
        // two types this helper is used with. A set is enough, since the question is which lifts
        // were told of and not how often.
        for (CMesDisp m : c.Messages(type))
            out.insert(I32At(m, type == CMesDisp::mesNotif ? 7 : 15));
        return out;
    }
};

TEST(DispServerGen, RoomGroupsGiveEachRoomsLiftsAGroupOfTheirOwn)
{
    CGenSpec spec{1, 2, 2, 2, 4};
    spec.m_RoomGroups = true;
    CGenResult g;
    std::string error;
    ASSERT_TRUE(GenerateStructure(spec, {{L"room2", L"pw", false, {4}}, {L"demo", L"pw", false}}, g, error)) << error;
    XmlDoc doc(g.m_Text);
    ASSERT_NE(doc.m_Doc, nullptr);
    std::vector<std::string> access;
    for (xmlNode* l : HouseLifts(xmlDocGetRootElement(doc.m_Doc)))
        access.push_back(Prop(l, "IdDB") + ":" + Prop(l, "Access"));
    // Group n has bit n - 1. Group 1 holds every lift and room r has group r + 1, so a lift of
    // room 1 has 1 + 2 = 3 and one of room 2 has 1 + 4 = 5. A user with mask 4 meets 5 but not 3.
    EXPECT_EQ(access, (std::vector<std::string>{"1001:3", "1002:3", "1003:5", "1004:5"}));
    std::vector<xmlNode*> groups, users;
    Collect(xmlDocGetRootElement(doc.m_Doc), "Group", groups);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(Prop(groups[1], "Number") + " " + Prop(groups[1], "Name"), "2 Диспетчерская 1");
    EXPECT_EQ(Prop(groups[2], "Number") + " " + Prop(groups[2], "Name"), "3 Диспетчерская 2");
    Collect(xmlDocGetRootElement(doc.m_Doc), "User", users);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(Prop(users[0], "Access").substr(0, 6), "4,4,4,");
    // A user without rooms has -1, every bit set, and so reaches each group.
    EXPECT_EQ(Prop(users[1], "Access").substr(0, 6), "-1,-1,");

    // Without room groups the document is as before: every lift in group 1 alone.
    CGenResult plain;
    ASSERT_TRUE(GenerateStructure({1, 2, 2, 2, 4}, {{L"demo", L"pw", false}}, plain, error));
    EXPECT_EQ(plain.m_Text.find("Access=\"3\""), std::string::npos);
    EXPECT_NE(plain.m_Text.find("Access=\"1\""), std::string::npos);
    // The groups are bits of a 32-bit mask and one is taken by the group of all lifts, which
    // leaves 31 for rooms. The other counts are raised to 32 as well, so that the number of rooms
    // is the only reason to refuse.
    spec.m_Rooms = spec.m_Streets = spec.m_Houses = spec.m_Lifts = 32;
    EXPECT_FALSE(GenerateStructure(spec, {}, g, error));
}

TEST_F(DispRoomsTest, AUserOfOneRoomIsServedItsRoomsStructureAndRights)
{
    EXPECT_EQ(m_Server->Execute("user login=x password=y rooms=0"), "ERR rooms are numbered 1 to 31");
    Client& c = Connect(L"room2", L"Room-Two-22");
    int lifts = 0, flags = -1, bias = -1, count = 0, list[23] = {};
    unsigned crc = 0;
    c.session->GetParCfg(lifts, crc, flags, 2, bias, count, list, 23);
    DBString parts;
    c.session->GetConfig(parts);
    const std::string served = parts.ToStr();
    EXPECT_EQ(Fetch(c, CMesDisp::tcpStruct), served);
    XmlDoc doc(served);
    ASSERT_NE(doc.m_Doc, nullptr);
    std::vector<std::string> ids;
    for (xmlNode* l : HouseLifts(xmlDocGetRootElement(doc.m_Doc)))
        ids.push_back(Prop(l, "IdDB"));
    EXPECT_EQ(ids, (std::vector<std::string>{"1003", "1004"}));
    // ParCfg as it left the server: the two lifts, the checksum of the document served,
    // and the 23 right masks of group 3 (room 2) alone.
    std::vector<unsigned char> want;
    PutLE(want, 18 + 23 * 4, 2);
    want.push_back(6);
    PutLE(want, 2, 2);
    // The checksum is that of the cut-down document this user is served, not of the whole
    // structure, so that it matches what the console receives.
    PutLE(want, CSendDisp::CRC32(DBString(served)), 4);
    PutLE(want, 0, 4);
    PutLE(want, 0, 4);
    want.push_back(23);
    // Room 2 is group 3, whose bit is 4, and the same mask stands in all 23 rights.
    for (int i = 0; i < 23; ++i)
        PutLE(want, 4, 4);
    ASSERT_TRUE(WaitUntil([&] { return !c.Messages(CMesDisp::mesParCfg).empty(); }));
    EXPECT_EQ(Image(c.Messages(CMesDisp::mesParCfg)[0]), want);
    // The status document holds its lifts only.
    const std::string status = Fetch(c, CMesDisp::tcpStatus);
    EXPECT_EQ(status.find("ID=\"1001\""), std::string::npos);
    EXPECT_NE(status.find("ID=\"1003\""), std::string::npos);
    EXPECT_NE(status.find("ID=\"1004\""), std::string::npos);
    m_Client.reset();

    // An administrator is served the whole structure, whatever rooms it names.
    Client& admin = Connect(L"chief", L"Chief-Pass-55");
    // This user was defined with rooms=1, so getting the whole document shows that the
    // administrator's right outweighs the list of rooms.
    admin.session->GetConfig(parts);
    EXPECT_EQ(parts.ToStr(), m_Server->StructureDocument());
}

TEST_F(DispRoomsTest, EventsStatesJournalAndTalksReachOnlyTheConsolesWhoseUsersMaySeeTheLift)
{
    // Three consoles are needed at once, and Connect keeps only one, so they are made directly.
    // They are destroyed at the end of the test body, before TearDown stops the server.
    Client room2(m_Server->BoundPort(), L"room2", L"Room-Two-22");
    Client demo(m_Server->BoundPort(), L"demo", L"Secret-Demo-77");
    Client chief(m_Server->BoundPort(), L"chief", L"Chief-Pass-55");
    Knows(room2);
    Knows(demo);
    Knows(chief);
    ASSERT_EQ(m_Server->Execute("call lift=1001"), "OK");
    ASSERT_EQ(m_Server->Execute("alarm lift=1002 icon=6"), "OK");
    ASSERT_EQ(m_Server->Execute("move lift=1002 floor=3"), "OK");
    // Two consoles are told, demo and chief; room2 may not see 1001. The pushes for 1004 and for
    // the unknown lift 77 reach all three.
    EXPECT_EQ(m_Server->Execute("push what=event lift=1001 name=\"Room 1\""), "OK 2");
    EXPECT_EQ(m_Server->Execute("push what=notif typ=1 cod=1002 data=0100"), "OK 2");
    ASSERT_EQ(m_Server->Execute("call lift=1003"), "OK");
    EXPECT_EQ(m_Server->Execute("push what=event lift=1004 name=\"Room 2\""), "OK 3");
    // A lift the server holds no state of is told to everyone (scripted pushes).
    EXPECT_EQ(m_Server->Execute("push what=event lift=77 name=\"Unknown\""), "OK 3");
    for (Client* c : {&demo, &chief})
        ASSERT_TRUE(WaitUntil([&] { return c->Messages(CMesDisp::mesEvent).size() == 6; }));
    ASSERT_TRUE(WaitUntil([&] { return room2.Messages(CMesDisp::mesEvent).size() == 3; }));
    EXPECT_EQ(LiftsOf(room2, CMesDisp::mesEvent), (std::set<int>{77, 1003, 1004}));
    // Of room 2's lifts only 1003 changed its state. A pushed event sends no notification, so 1004
    // doesn't appear until the Refresh below.
    EXPECT_EQ(LiftsOf(room2, CMesDisp::mesNotif), (std::set<int>{1003}));
    EXPECT_EQ(LiftsOf(demo, CMesDisp::mesEvent), (std::set<int>{77, 1001, 1002, 1003, 1004}));

    // Refresh: the state of its own lifts.
    room2.session->SendMes([] { CMesDisp m; m.Create_Refresh(); return m; }());
    ASSERT_TRUE(WaitUntil([&] { return room2.Notifs(1, 1004).size() == 1; }));
    EXPECT_EQ(LiftsOf(room2, CMesDisp::mesNotif), (std::set<int>{1003, 1004}));

    // The journal: a selection over every lift finds only the records of the user's lifts.
    ASSERT_EQ(m_Server->Execute("record lift=1001 code=5 ago=30 text=\"old room 1\""), "OK");
    ASSERT_EQ(m_Server->Execute("record lift=1003 code=5 ago=30 text=\"old room 2\""), "OK");
    // The range reaches to both sides of the present, so it takes in the two records dated back
    // and those made while the test runs.
    const DBTime from = DBTime::CurDateTime() - DBTimeSpan(0, 1, 0, 0), to = DBTime::CurDateTime() + DBTimeSpan(0, 1, 0, 0);
    std::map<std::string, std::set<int>> journal;
    for (auto [name, c] : {std::pair{"room2", &room2}, std::pair{"demo", &demo}}) {
        int count = 0;
        c->session->OpenLog(count, from, to, 0, -1, 0, 0, 0, 0, L"", L"", L"");
        // The selection's records are numbered from 1 to the count that OpenLog returned for this
        // session, and that count already leaves out the lifts the user may not see.
        for (int n = 1; n <= count; ++n) {
            TAVRCloud::EventA e;
            c->session->EventLog(n, e);
            journal[name].insert(e.CodLift);
        }
    }
    EXPECT_EQ(journal["room2"], (std::set<int>{77, 1003, 1004}));
    EXPECT_EQ(journal["demo"], (std::set<int>{77, 1001, 1002, 1003, 1004}));

    // Talks: another room's lift lists none.
    ASSERT_EQ(m_Server->Execute("savevoice count=2"), "OK");
    for (int lift : {1001, 1003}) {
        CMesDisp m;
        m.Create_SelSaveVoice(DBTime(2026, 3, 1, 0, 0, 0), DBTime(2026, 3, 2, 0, 0, 0), lift, 0);
        room2.session->SendMes(m);
    }
    // 1001 gives only the closing record, and 1003 gives two talks and a closing record: four in
    // all. A hidden lift is answered with an empty list, so the console isn't left waiting for an
    // end.
    ASSERT_TRUE(WaitUntil([&] { return room2.Messages(CMesDisp::mesParSaveVoice).size() == 4; }));
    std::vector<std::pair<int, int>> talks;
    for (CMesDisp r : room2.Messages(CMesDisp::mesParSaveVoice)) {
        int rec = -1, v1, v2, packs;
        DBTime t;
        ASSERT_TRUE(r.Parse_ParSaveVoice(rec, t, v1, v2, packs));
        talks.emplace_back(v1, rec);
    }
    EXPECT_EQ(talks, (std::vector<std::pair<int, int>>{{1001, 0}, {1003, 1}, {1003, 2}, {1003, 0}}));
}

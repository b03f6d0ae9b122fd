// The service tools' shared rules without windows or network: options and their checks,
// the unit key's two readings, packet-log lines, the busy notice, the relay's acceptance
// of Msg messages, and the keypad display's state and chart geometry.
#include "link/KeypadDisplay.h"
#include "link/ToolLink.h"
#include "link/ToolLogs.h"
#include "link/ToolOptions.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "disp/MesDisp.h"
#include "disp/PackDisp.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The port and password letters say which options hold those two values: by default -v is the port
// and -p the password, while ('p', 0) makes -p the port and leaves the tool with no password
// option.
CToolOptions Read(std::vector<const char*> words, char port = 'v', char password = 'p')
{
    // The program name has to stand first, as in argv, so that the first option is not taken for
    // it; words is a copy, so the caller's list stays as it was.
    words.insert(words.begin(), "Tool");
    const CAppArgs args(static_cast<int>(words.size()), words.data(), "nusaivqgehkp");
    CToolOptions o;
    o.Read(args, port, password);
    return o;
}

// The options come by value, so what CheckRelay changes in them is lost on return; a test that
// wants to see those changes calls CheckRelay itself. The four numbers are the refusals for a
// missing unit number: without -n the answer is "! RUS1102", without -a "! RUS1105".
std::string Check(CToolOptions o)
{
    try {
        return o.CheckRelay(CToolOptions::s_MissingV, {1102, 1103, 1104, 1105}).ToStr();
    } catch (ErrorXML& e) {
        return "! " + e.m_Text.ToStr();
    }
}

// The command line read and, in relay mode, checked: the title suffix, or "! " and the
// refusal.
std::string Start(const std::vector<const char*>& words)
{
    // Read stands inside the try because a bad number or address is refused before any relay
    // check; Check catches its own refusals.
    try {
        const CToolOptions o = Read(words);
        // With V7 options CheckRelay is not called at all, so a unit identifier needs no -v and
        // none of -n, -u, -s and -a.
        return o.IsV7() ? o.SuffixV7().ToStr() : Check(o);
    } catch (ErrorXML& e) {
        return "! " + e.m_Text.ToStr();
    }
}

}  // namespace

TEST(ToolOptions, RelayChecksInOrderAndTheLiftCodeForcesTheAddress)
{
    // The cases expect a refusal as RUS and its number, so they depend on the state of the string
    // tables, which is put back here before the first one.
    tavrtest::ResetStringTables();
    struct Case
    {
        std::vector<const char*> words;
        std::string result;
    };
    // The missing port is told before any missing unit number, as the empty command line shows.
    // With -n0 a missing -u counts as 0, yet a missing -s is still refused (1104). 41401 is a
    // number out of range, one too long for an int included; 41402 is text that is not a number;
    // 41403 is an address that cannot be used. Option letters are taken in either case.
    const Case cases[] = {
        {{}, "! Missing -v<Hubrik port>"},
        {{"-i7", "-v4000"}, " CodLift:7"},
        {{"-n1", "-u2", "-s3", "-a4", "-v4000"}, " 1:2:3:4"},
        {{"-n1", "-u2", "-s3", "-v4000"}, "! RUS1105"},
        {{"-u2", "-s3", "-a4", "-v4000"}, "! RUS1102"},
        {{"-n0", "-a3", "-v4000"}, "! RUS1104"},
        {{"-n0", "-s0", "-a3", "-v4000"}, " 0:0:0:3"},
        {{"-N2", "-U0", "-S3", "-A4", "-V9", "-V4001"}, " 2:0:3:4"},
        // Each number within the field that carries it, its bounds included; one past a
        // bound, a sign, a blank or a letter is refused, never wrapped into another unit.
        {{"-n65534", "-u255", "-s15", "-a255", "-v65535"}, " 65534:255:15:255"},
        {{"-n0", "-u0", "-s0", "-a1", "-v1"}, " 0:0:0:1"},
        {{"-i2147483647", "-v4000"}, " CodLift:2147483647"},
        {{"-g16711678", "-e::1", "-h1"}, " ID:16711678"},
        {{"-n1", "-u256", "-s3", "-a4", "-v4000"}, "! RUS41401"},
        {{"-n1", "-u2", "-s3", "-a999", "-v4000"}, "! RUS41401"},
        {{"-n1", "-u2", "-s16", "-a4", "-v4000"}, "! RUS41401"},
        {{"-n65535", "-u2", "-s3", "-a4", "-v4000"}, "! RUS41401"},
        {{"-n-1", "-u-1", "-v4000"}, "! RUS41401"},
        {{"-n0", "-u-3", "-s0", "-a3", "-v4000"}, "! RUS41401"},
        {{"-i-1", "-v4000"}, "! RUS41401"},
        {{"-i7", "-v0"}, "! RUS41401"},
        {{"-i7", "-v65536"}, "! RUS41401"},
        {{"-g16711679", "-e::1", "-h4000"}, "! RUS41401"},
        {{"-g5", "-e::1", "-h0"}, "! RUS41401"},
        {{"-i99999999999", "-v4000"}, "! RUS41401"},
        {{"-n5x", "-s+2", "-a 3", "-v1"}, "! RUS41402"},
        {{"-i7", "-vabc"}, "! RUS41402"},
        {{"-i7", "-v"}, "! RUS41402"},
        {{"-g 5", "-e::1", "-h4000"}, "! RUS41402"},
        // An address, or a name that resolves; anything else is refused, never ::.
        {{"-g5", "-elocalhost", "-h4000"}, " ID:5"},
        {{"-g5", "-e", "-h4000"}, "! RUS41403"},
        {{"-g5", "-eno-such-host.invalid", "-h4000"}, "! RUS41403"},
        {{"-g5", "-e127.0.0.1:4000", "-h4000"}, "! RUS41403"},
        {{"-n1", "-u2", "-s3", "-a4", "-v4000", "-q[::1]"}, "! RUS41403"},
        {{"-n1", "-u2", "-s3", "-a4", "-v4000", "-qlocalhost"}, " 1:2:3:4"},
    };
    // The words are joined only to name the command line when a case fails.
    for (const Case& c : cases) {
        std::string line;
        for (const char* w : c.words)
            line += std::string(w) + " ";
        EXPECT_EQ(Start(c.words), c.result) << line;
    }

    // A lift code beside all four unit numbers: the code wins, and the nines must not survive in
    // the title or in the fields.
    CToolOptions lift = Read({"-i7", "-n9", "-u9", "-s9", "-a9", "-v4000"});
    Check(lift);
    EXPECT_EQ(Check(lift), " CodLift:7");
    // Called on lift itself this time, since Check works on a copy. The lift code 7 lands in the
    // slot, subnet and UM become 0 and the address 1.
    lift.CheckRelay(CToolOptions::s_MissingV, {1, 2, 3, 4});
    EXPECT_EQ(lift.m_SubNet, 0);
    EXPECT_EQ(lift.m_UM, 0);
    EXPECT_EQ(lift.m_Slot, 7);
    EXPECT_EQ(lift.m_Addr, 1);
}

TEST(ToolOptions, ModesDestinationsAndAddresses)
{
    // The V7 options are given together with -i and -v, and V7 wins. An IPv4 address is kept in
    // its mapped IPv6 form, so one in6_addr field serves both families.
    const CToolOptions v7 = Read({"-g12345", "-e10.0.0.5", "-h5000", "-i7", "-v1"});
    EXPECT_TRUE(v7.IsV7());
    EXPECT_EQ(IPv6ToStr(v7.m_IpAddr), "::ffff:10.0.0.5");
    EXPECT_EQ(v7.Unit().GetNode(), 12345);
    EXPECT_EQ(v7.SuffixV7().ToStr(), " ID:12345");

    // Without -q there is no relay peer and the destination is the lift code, 5; with unit numbers
    // and -q, as below, it is the subnet, 2.
    const CToolOptions local = Read({"-i5", "-v4000"});
    EXPECT_FALSE(local.IsV7());
    EXPECT_FALSE(local.HasRelayPeer());
    EXPECT_EQ(local.RelayDestination(), 5);

    const CToolOptions remote = Read({"-n2", "-u0", "-s3", "-a4", "-v4000", "-q10.0.0.1"});
    EXPECT_TRUE(remote.HasRelayPeer());
    EXPECT_EQ(remote.RelayDestination(), 2);
    // The unspecified IPv4 address counts as no peer.
    EXPECT_FALSE(Read({"-q0.0.0.0"}).HasRelayPeer());
    EXPECT_EQ(Start({"-i5", "-v4000", "-qnonsense.invalid"}), "! RUS41403");
    // A name is resolved once, at start: what the tool sends to is the address.
    const CToolOptions named = Read({"-g5", "-elocalhost", "-h5000", "-qlocalhost"});
    EXPECT_TRUE(named.HasRelayPeer());
    // The resolver may give localhost as ::1 or as an IPv4 address. In a mapped address the IPv4
    // part begins at byte 12, so 127 there means loopback.
    for (const in6_addr& a : {named.m_IpAddr, named.m_AddrUtil})
        EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&a) || (IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127)) << IPv6ToStr(a);
}

TEST(ToolOptions, SecretsComeFromTheEnvironmentFirstAndDoNotStayThere)
{
    ::unsetenv(CToolOptions::s_EnvUnitKey);
    ::unsetenv(CToolOptions::s_EnvPassword);
    // Both variables are cleared beforehand, because one left in the environment of the test run
    // would win over the typed -k and -p.
    CToolOptions typed = Read({"-kPhrase", "-pSecret"});
    EXPECT_EQ(typed.m_KeyText.ToStr(), "Phrase");
    EXPECT_EQ(typed.m_Password.ToStr(), "Secret");

    ::setenv(CToolOptions::s_EnvUnitKey, "00112233445566778899AABBCCDDEEFF", 1);
    ::setenv(CToolOptions::s_EnvPassword, "FromStarter", 1);
    CToolOptions handed = Read({"-kPhrase", "-pSecret"});
    EXPECT_EQ(handed.m_KeyText.ToStr(), "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(handed.m_Password.ToStr(), "FromStarter");
    // Read takes the variables out of the environment once it has them, so a process started later
    // does not inherit the secrets.
    EXPECT_EQ(std::getenv(CToolOptions::s_EnvUnitKey), nullptr);
    EXPECT_EQ(std::getenv(CToolOptions::s_EnvPassword), nullptr);

    // A tool without a password option leaves the password alone.
    ::setenv(CToolOptions::s_EnvPassword, "Kept", 1);
    // Here -p is the port, and the password letter 0 makes Read neither take the password variable
    // nor remove it.
    CToolOptions none = Read({"-p40000"}, 'p', 0);
    EXPECT_EQ(none.m_PortUtil, 40000);
    EXPECT_TRUE(none.m_Password.empty());
    EXPECT_STREQ(std::getenv(CToolOptions::s_EnvPassword), "Kept");
    ::unsetenv(CToolOptions::s_EnvPassword);
}

TEST(ToolOptions, KeyTextIsHexOnlyInCapitalsElseAPassPhrase)
{
    tavrtest::ScopedHome home;
    tavrtest::WriteTestKeys();
    const DBString hex = L"00112233445566778899AABBCCDDEEFF";
    EXPECT_EQ(CToolOptions::KeyHexOrPhrase(hex).GetString(), hex);
    CKeySys phrase;
    phrase.Create(L"00112233445566778899aabbccddeeff");
    // The same digits in small letters are a pass phrase: the key equals the one Create derives
    // from that text, not the one the digits spell.
    EXPECT_EQ(CToolOptions::KeyHexOrPhrase(L"00112233445566778899aabbccddeeff"), phrase);
    CKeySys empty;
    empty.Create(L"");
    EXPECT_EQ(CToolOptions::KeyHexOrPhrase(L""), empty);
    // The hexadecimal-only reading takes lower case and gives 0 for what is missing.
    EXPECT_EQ(CToolOptions::KeyHex(L"00112233445566778899aabbccddeeff").GetString(), hex);
    // Missing digits are filled in on the right, so FF becomes the first byte of the key and not
    // the last.
    EXPECT_EQ(CToolOptions::KeyHex(L"FF").GetString(), L"FF000000000000000000000000000000");
}

TEST(ToolLogs, PacketLinesHaveTheirMarksPeerTimeAndBytes)
{
    // The address is right-aligned in 39 columns, the length of the longest plain IPv6 text (8
    // groups of 4 digits and 7 colons), and an IPv4 peer is written without its ::ffff: prefix.
    // The port has five digits. A sent packet has > after the leading 0, a received one has <
    // before its bytes, and another kind (9) has neither.
    const in6_addr v4 = IP6FromStr("10.0.0.5");
    const unsigned char bytes[] = {0x04, 0x01, 0xAB};
    EXPECT_EQ(CProLog::Line(typRecSend, v4, 2875, bytes, 3, "05.03.2024 14:07.09"),
              "0>" + std::string(39 - 8, ' ') + "10.0.0.5|02875 05.03.2024 14:07.09 04 01 AB ");
    EXPECT_EQ(CProLog::Line(typRecReceive, in6addr_loopback, 7, bytes, 1, "T"),
              "0 " + std::string(36, ' ') + "::1|00007 T<04 ");
    EXPECT_EQ(CProLog::Line(9, in6addr_loopback, 7, bytes, 1, "T"), "0 " + std::string(36, ' ') + "::1|00007 T 04 ");

    CMesDisp close;
    close.Create_CloseLink();
    CPackDisp pack(close);
    // The head is 49 characters: the mark, 39 for the address, the bar, 5 for the port, a blank,
    // the time "T" and a blank. After it each byte takes three characters, and the line shows two
    // bytes more than Len() counts.
    const std::string line = CDispLog::Line(typRecSend, in6addr_loopback, 40001, pack, "T");
    EXPECT_EQ(line.substr(0, 49), ">" + std::string(36, ' ') + "::1|40001 T ");
    EXPECT_EQ(line.size(), 49u + 3u * static_cast<size_t>(pack.Len() + 2));
}

TEST(ToolLink, BusyNoticeCountsWhenShortOrNamingThisToolAndItsUnit)
{
    const CIdentV7 own(12000000, 0);
    // Builds a reason of 1 followed by two four-byte identifiers, 9 bytes in all; extra lengthens
    // or shortens what is sent. The packet adds 13 bytes of its own, so 9 gives a Len() of 22.
    auto notice = [](int extra, const CIdentV7& a, const CIdentV7& b) {
        unsigned char p[9 + 8] = {1};
        a.GetValue(p + 1);
        b.GetValue(p + 5);
        CPackV7 pack;
        pack.SetLink(CPackV7::typLink5, p, 9 + extra);
        return pack;
    };
    // One byte short of the long form, the notice names nobody: it applies although the
    // identifiers written into it match neither this tool nor its unit.
    const CPackV7 shortOne = notice(-1, CIdentV7(1, 1), CIdentV7(2, 2));  // 21 bytes
    ASSERT_EQ(shortOne.Len(), 21);
    EXPECT_TRUE(IsBusyNotice(shortOne));
    EXPECT_TRUE(BusyNoticeApplies(shortOne, own, 4711));

    const CPackV7 mine = notice(0, own, CIdentV7(4711, 0));
    ASSERT_EQ(mine.Len(), 22);
    EXPECT_TRUE(BusyNoticeApplies(mine, own, 4711));
    // A node above 255 matters as a node, not as a device number.
    EXPECT_FALSE(BusyNoticeApplies(notice(0, own, CIdentV7(4712, 0)), own, 4711));
    // The tool's identifier must match whole: another node is refused, and so is the same node
    // with 3 in place of 0 as its second part.
    EXPECT_FALSE(BusyNoticeApplies(notice(0, CIdentV7(12000001, 0), CIdentV7(4711, 0)), own, 4711));
    EXPECT_FALSE(BusyNoticeApplies(notice(0, CIdentV7(12000000, 3), CIdentV7(4711, 0)), own, 4711));

    // A link packet of the same kind with another reason is no busy notice.
    unsigned char other[] = {2};
    CPackV7 reason2;
    reason2.SetLink(CPackV7::typLink5, other, 1);
    EXPECT_FALSE(IsBusyNotice(reason2));
}

TEST(ToolLink, MsgMessagesAreTakenByLiftCodeOrSubnet)
{
    struct Case
    {
        std::vector<const char*> words;
        int source;
        bool taken;
        int subnet;
    };
    // With a lift code only a message from that source is taken, and the subnet comes out as 0.
    // With -q the source must be the tool's subnet, which is also handed back. With neither, any
    // source is taken, such as 77.
    const Case cases[] = {
        {{"-i5", "-v1"}, 5, true, 0},
        {{"-i5", "-v1"}, 4, false, 0},
        {{"-n2", "-u0", "-s3", "-a4", "-v1", "-q10.0.0.1"}, 2, true, 2},
        {{"-n2", "-u0", "-s3", "-a4", "-v1", "-q10.0.0.1"}, 5, false, 0},
        {{"-n2", "-u0", "-s3", "-a4", "-v1"}, 77, true, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that Accept really writes the subnet, 0 included; for a refused
        // message the value is not looked at.
        int subnet = -1;
        EXPECT_EQ(CSendUtil::Accept(Read(c.words), c.source, subnet), c.taken) << c.source;
        if (c.taken) {
            EXPECT_EQ(subnet, c.subnet);
        }
    }
}

TEST(KeypadDisplay, ChartGeometryAtTheInitialSize)
{
    // Dashes are L = 4 wide and begin every S = 8 pixels from M = 32, so the last begins at 32 +
    // 31 * 8 = 280 and ends before 284. History rows go up one pixel each, from 67 to 67 - 31 =
    // 36.
    const CChartGeom g = CChartGeom::Make(320, 80);
    EXPECT_EQ(g.S, 8);
    EXPECT_EQ(g.L, 4);
    EXPECT_EQ(g.M, 32);
    EXPECT_EQ(g.DashX(1), 32);
    EXPECT_EQ(g.DashX(32) + g.L, 284);
    EXPECT_EQ(g.HistoryRow(0), 67);
    EXPECT_EQ(g.HistoryRow(31), 36);
    struct Click
    {
        int x, y, column;
    };
    // A column reaches halfway into the gaps beside its dash. Dash 7 begins at 80, so x = 78 is
    // already column 7 and 77 still column 6. Presses left or right of the chart go to column 1 or
    // 32. The top third of the 80 pixels ends at y = 26, where the answer is 0, no column.
    const Click clicks[] = {{33, 60, 1}, {0, 60, 1}, {319, 60, 32}, {32 + 6 * 8 + 1, 60, 7}, {32 + 6 * 8 - 2, 60, 7},
                            {32 + 6 * 8 - 3, 60, 6}, {100, 26, 0}, {100, 27, 9}};
    for (const Click& c : clicks)
        EXPECT_EQ(g.ColumnAt(c.x, c.y), c.column) << c.x << "," << c.y;
    // Thirty pixels leave less than one for each of 32 columns, so no column can be picked.
    EXPECT_EQ(CChartGeom::Make(30, 80).ColumnAt(10, 60), 0);
}

TEST(KeypadDisplay, HistoryQualifierAndBitNumber)
{
    CDisplayState s;
    s.SetLine1(L"L1");
    s.SetLine2(L"L2");
    // The result says whether the mode changed, so the second call gives false. Going into the
    // chart mode empties the second line and keeps the first.
    EXPECT_TRUE(s.SetGrafic(true));
    EXPECT_FALSE(s.SetGrafic(true));
    EXPECT_EQ(s.m_Line1, L"L1");
    EXPECT_TRUE(s.m_Line2.empty());
    // Each state word fills four history entries at the front and pushes the older ones back.
    // After 1 to 5, entries 0 to 3 hold 5, entries 16 to 19 hold 1, and the rest are still 0.
    for (int w = 1; w <= 5; ++w)
        s.SetSost(w);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(s.m_Bits[i], 5 - i / 4) << i;
    for (int i = 20; i < 32; ++i)
        EXPECT_EQ(s.m_Bits[i], 0) << i;
    // Bits are numbered from 1, the lowest first: 5 is binary 101, so bits 1 and 3 are set and bit
    // 2 is not.
    EXPECT_TRUE(s.Bit(0, 1) && !s.Bit(0, 2) && s.Bit(0, 3));

    // A new qualifier clears the history, since the old words belong to another one; setting the
    // same qualifier again gives false and keeps it.
    EXPECT_TRUE(s.SetKvalifat('A'));
    EXPECT_EQ(s.m_Bits[0], 0);
    s.SetSost(7);
    EXPECT_FALSE(s.SetKvalifat('A'));
    EXPECT_EQ(s.m_Bits[0], 7);
    EXPECT_EQ(s.Header(), "A: 1");

    struct Step
    {
        int from, digit, to;
    };
    // A digit is appended while the number stays within 32, else it starts a new one: 1 then 2
    // gives 12, but 12 then 5 would be 125 and gives 5. So 4 then 0 leaves 0, which is no bit's
    // number.
    for (const Step& st : {Step{1, 2, 12}, Step{12, 5, 5}, Step{3, 0, 30}, Step{4, 0, 0}}) {
        s.m_NumBit = st.from;
        s.SetPosNumBit(st.digit);
        EXPECT_EQ(s.m_NumBit, st.to);
    }
    // Stepping goes round at both ends, 1 down to 32 and 32 up to 1.
    s.m_NumBit = 1;
    s.SetDecNumBit();
    EXPECT_EQ(s.m_NumBit, 32);
    s.SetIncNumBit();
    EXPECT_EQ(s.m_NumBit, 1);

    // A press picks a column in either mode; a press in the top third does nothing.
    EXPECT_TRUE(s.SetGrafic(false));
    const CChartGeom g = CChartGeom::Make(320, 80);
    EXPECT_FALSE(s.Click(g, 100, 10));
    // Click tells whether the chosen bit changed: x = 80 is the start of dash 7, so the first
    // press moves from 1 to 7 and the same press again gives false.
    EXPECT_TRUE(s.Click(g, 32 + 6 * 8, 60));
    EXPECT_EQ(s.m_NumBit, 7);
    EXPECT_FALSE(s.Click(g, 32 + 6 * 8, 60));
}

TEST(KeypadDisplay, AKeypadTextIsSplitOverTheTwoLinesAtABlank)
{
    struct Row
    {
        const wchar_t* text;
        const wchar_t* line1;
        const wchar_t* line2;
    };
    // A line holds 16 characters. Longer text is split at the last blank that leaves the first
    // line within that, and the blank is dropped; without such a blank it is cut after the 16th
    // character, so 18 characters give 16 and 2.
    const Row rows[] = {
        {L"Нет связи с устройством", L"Нет связи с", L"устройством"},
        {L"Not lint with device", L"Not lint with", L"device"},
        {L"Подключено", L"Подключено", L""},
        {L"0123456789ABCDEF", L"0123456789ABCDEF", L""},
        {L"0123456789ABCDEFGH", L"0123456789ABCDEF", L"GH"},
        {L"0123456789ABCDE FGH", L"0123456789ABCDE", L"FGH"},
    };
    for (const Row& r : rows) {
        const std::array<std::wstring, 2> lines = SplitTwoLines(r.text);
        EXPECT_EQ(lines[0], r.line1);
        EXPECT_EQ(lines[1], r.line2);
    }
}

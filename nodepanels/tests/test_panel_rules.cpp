// The rules of the node panels without their windows: the NVRAM words and memory records the
// values live in, the checks before saving, the status and statistics answers, the lamps and
// tool starts of the lift-unit cells, the slot dialog's speed rules, dump and word write, the
// controller state and the confirmation of writes.
#include "CellRules.h"
#include "ClbRules.h"
#include "EthRules.h"
#include "SleepAndMsg.h"
#include "SlotRules.h"
#include "WriteCheck.h"

#include "bus/Dev.h"
#include "bus/Link.h"
#include "bus/Pult.h"
#include "bus/Slot.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Checks the panels' rule classes as plain functions, with no window opened and no bus running:
// values go in, and the words, records, texts or verdicts that come out are compared with literals
// worked out by hand. Most tests walk a table of cases and print the case's key on failure, so one
// bad row doesn't hide the others. Messages from a node are built in memory by Packed and Result
// and handed straight to the rule that reads them. The fixture loads the string tables and picks
// English first; the step count test at the end needs none of that and stands outside it.
class PanelRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both string tables are loaded before the language flag is set. The flag is global and is
        // not put back afterwards, so code that runs later in the same program still finds English
        // selected.
        TAVRUiLib_rc();
        TAVRUiLibENU_rc();
        g_StringENU = true;
    }
};

int Ip(int a, int b, int c, int d)
{
    // The first octet lands in the lowest byte: Ip(10, 0, 0, 4) is 0x0400000A. The record tests
    // depend on this order, because they expect the bytes 10, 0, 0, 4 in the node's memory.
    return a | b << 8 | c << 16 | d << 24;
}

// A message of `type` from slot 3:2 to the console 0:8 with these data bytes packed into six-bit
// characters after `prefix` raw characters.
CMes Packed(int type, const std::vector<unsigned char>& prefix, const std::vector<unsigned char>& bytes)
{
    // Prefix and packed characters together must fit these 64 places, as nothing checks it. The
    // longest use here is the status answer: 1 prefix character and 44 packed ones.
    unsigned char chars[64] = {};
    std::copy(prefix.begin(), prefix.end(), chars);
    // Four characters carry three bytes, rounded up: 33 bytes give (132 + 2) / 3 = 44 characters,
    // 24 bytes give 98 / 3 = 32.
    const int n = static_cast<int>((bytes.size() * 4 + 2) / 3);
    CMes::Conv8To6(static_cast<int>(bytes.size()), bytes.data(), chars + prefix.size(), n);
    // The length covers the prefix and the packed characters and leaves out the unused zeros of
    // the buffer. The prefix stays raw, so the rules can read a subcode or link number without
    // unpacking.
    return CMes(0, 8, 3, 2, static_cast<CMes::typMes>(type), chars, static_cast<int>(prefix.size()) + n);
}

TEST_F(PanelRules, ClbWordsDecodeAndEncodeTheControllerSettings)
{
    // The level sits in the high byte as a number of set bits: 0x05 has two and reads as 2, 0x80
    // has one and reads as 1. A zero high byte reads as 4. The low byte plays no part, as 0x0012
    // shows.
    struct Level
    {
        unsigned short word8;
        int level;
    } levels[] = {{0x0012, 4}, {0x0512, 2}, {0xFF00, 8}, {0x0100, 1}, {0x8000, 1}};
    for (const Level& l : levels)
        EXPECT_EQ(CClbRules::SignalLevel(l.word8), l.level) << std::hex << l.word8;
    // Writing fills the bits from the bottom, so 3 becomes binary 111. Levels outside 1 to 8 give
    // code 0, which SignalLevel would read back as 4.
    EXPECT_EQ(CClbRules::LevelCode(3), 0x07);
    EXPECT_EQ(CClbRules::LevelCode(8), 0xFF);
    EXPECT_EQ(CClbRules::LevelCode(0), 0);
    EXPECT_EQ(CClbRules::LevelCode(9), 0);

    CClbRules::Values v;
    v.SignalLevel = 3;
    EXPECT_EQ(CClbRules::Word8(0xAB34, v), 0x0734) << "the low byte stays";
    // The low two bits of word 16 are the two device flags, both off here, so 0xCD becomes 0xCC;
    // the quartz value 2 takes the whole high byte.
    v.Quartz = 2;
    EXPECT_EQ(CClbRules::Word16(0xABCD, v), 0x02CC) << "bits 2..7 stay, the old high byte goes";
    // Power60 is bit 8 and NoOverload bit 9. With only the first set, the high byte 0xFC turns
    // into 0xFD.
    v.Power60 = true;
    EXPECT_EQ(CClbRules::Word13(0xFC5A, v), 0xFD5A) << "bits 10..15 and the low byte survive";
    // Word 17 is built from the values alone, with no old word to preserve: view mode in the high
    // byte, sound mode in the low one.
    v.SoundMode = 3;
    v.ViewMode = 1;
    EXPECT_EQ(CClbRules::Word17(v), 0x0103);

    // Reading is the reverse of the encoding above, and the values gather in one object word by
    // word. The result tells whether the word number belongs to these settings; word 9 doesn't and
    // is refused whatever it holds.
    CClbRules::Values r;
    EXPECT_TRUE(CClbRules::Take(r, 13, 0x0300));
    EXPECT_TRUE(r.Power60 && r.NoOverload);
    EXPECT_TRUE(CClbRules::Take(r, 16, 0x0302));
    EXPECT_FALSE(r.DevLB);
    EXPECT_TRUE(r.DevIT);
    EXPECT_EQ(r.Quartz, 3);
    EXPECT_TRUE(CClbRules::Take(r, 17, 0x0102));
    EXPECT_EQ(r.SoundMode, 2);
    EXPECT_EQ(r.ViewMode, 1);
    EXPECT_FALSE(CClbRules::Take(r, 9, 0xFFFF));

    // The CEU's word 8: unit in the low byte, slot in the high one.
    EXPECT_EQ(CClbRules::CeuUnit(0x0A05), 5);
    EXPECT_EQ(CClbRules::CeuSlot(0x0A05), 10);
    EXPECT_EQ(CClbRules::CeuWord(5, 10), 0x0A05);
    // The test tries both sides of the gap at 8 and 9 and both ends of the range, so an error by
    // one in any of these limits shows.
    for (int slot : {0, 7, 10, 14})
        EXPECT_TRUE(CClbRules::CeuSlotAllowed(slot)) << slot;
    for (int slot : {8, 9, 15, -1})
        EXPECT_FALSE(CClbRules::CeuSlotAllowed(slot)) << slot;
}

TEST_F(PanelRules, ClbKindAndVersionRestrictions)
{
    using C = CClbRules::control;
    // Each row names a controller type and version with the exact set of controls to switch off.
    // The three versions of type 0 differ on purpose: 1.5 loses DevIT and sound, 1.15 keeps both,
    // and 3.1 loses sound but keeps DevIT. Types 2 and 9 are left untouched.
    struct Case
    {
        int type, major, minor;
        std::vector<C> disabled;
        std::vector<C> enabled;
        bool relabel;
    } cases[] = {
        {0, 1, 5, {C::ctlQuartz, C::ctlView, C::ctl60V, C::ctlOverload, C::ctlDevIT, C::ctlSound}, {}, true},
        {0, 1, 15, {C::ctlQuartz, C::ctlView, C::ctl60V, C::ctlOverload}, {}, true},
        {0, 3, 1, {C::ctlQuartz, C::ctlView, C::ctl60V, C::ctlOverload, C::ctlSound}, {}, true},
        {1, 1, 0, {C::ctlDevLB, C::ctlDevIT, C::ctlView, C::ctlSound, C::ctl60V, C::ctlOverload}, {}, true},
        {2, 1, 0, {}, {}, false},
        {3, 2, 6, {C::ctl60V, C::ctlOverload, C::ctlSound}, {}, true},
        {5, 1, 0, {C::ctlView, C::ctlSound}, {C::ctl60V, C::ctlOverload}, true},
        {6, 1, 0, {C::ctlView, C::ctlSound, C::ctl60V, C::ctlOverload}, {}, true},
        {9, 1, 0, {}, {}, false},
    };
    for (const Case& c : cases)
    {
        CClbRules::Restriction r = CClbRules::Restrict(c.type, c.major, c.minor);
        std::vector<C> disabled = r.disable, expected = c.disabled;
        // Both lists are sorted because the order of switching off doesn't matter. The list of
        // controls to enable is compared as it stands, so its order does count.
        std::sort(disabled.begin(), disabled.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(disabled, expected) << c.type << " v" << c.major << "." << c.minor;
        EXPECT_EQ(r.enable, c.enabled) << c.type;
        // A label of 0 means the LB control keeps its caption; here this goes together with the
        // types that have no restriction at all.
        EXPECT_EQ(r.labelLB != 0, c.relabel) << c.type;
    }
}

TEST_F(PanelRules, EthSettingsWordsAndTheirReading)
{
    // The values are picked so that each conversion shows in the words: an odd interval, the
    // highest level, and recognisable bytes 0x77 and 0x66 that must pass through unchanged because
    // their words are written whole.
    CEthRules::Settings s;
    s.InputLevel = 3;
    s.OutputLevel = 16;
    s.RestartWait = 5;
    s.KeptByte39 = 0x77;
    s.AckWait = 2;
    s.Repeats = 5;
    s.AutoDog = 10;
    s.KeptByte45 = 0x66;
    s.NoRouting = true;
    s.NeighbourInterval = 61;
    // Each word's low byte is the lower address: word 11 puts 0x00 at 22 and 0x30 at 23.
    const std::vector<std::pair<int, int>> words = {
        {11, 0x3000}, {12, 0x0001}, {19, 0x770A}, {20, 0x0004}, {21, 0x0005}, {22, 0x660A}, {23, 0x1EFF}};
    // Waits are stored doubled, so 5 becomes 0x0A in word 19 and 2 becomes 4 in word 20. The
    // interval is halved: 61 gives 30, or 0x1E, next to the 0xFF that stands for no routing. Level
    // 16 becomes 0x01, 0x00, which is 16 shifted up by four bits.
    EXPECT_EQ(CEthRules::Words(s), words);

    // The two bytes form a number whose low four bits are dropped, and the result is held within 1
    // to 16: 0x0050 gives 5, 0x0005 would give 0 and is raised to 1, 0x0110 would give 17 and is
    // cut to 16.
    struct Level
    {
        unsigned char hi, lo;
        int level;
    } levels[] = {{0x00, 0x05, 1}, {0x00, 0x50, 5}, {0x01, 0x00, 16}, {0x01, 0x10, 16}, {0xFF, 0xFF, 16}};
    for (const Level& l : levels)
        EXPECT_EQ(CEthRules::Level(l.hi, l.lo), l.level) << int(l.hi) << " " << int(l.lo);

    // The byte counts steps of two seconds, so 90 means 180. Both 0 and 255, the values of cleared
    // and unwritten memory, fall back to 60 seconds.
    struct Neighbour
    {
        unsigned char b47;
        int seconds;
    } neighbours[] = {{0, 60}, {255, 60}, {30, 60}, {90, 180}, {10, 20}};
    for (const Neighbour& n : neighbours)
    {
        // The ten bytes are those at addresses 38 to 47, so index 1 is byte 39, index 7 is byte 45
        // and index 9 is byte 47. The two kept bytes hold their own address as the value, which
        // exposes any shift in the reading.
        unsigned char b[10] = {8, 0x39, 6, 0x41, 7, 0x43, 20, 0x45, 0, n.b47};
        CEthRules::Settings t;
        CEthRules::TakeTiming(t, b);
        EXPECT_EQ(t.NeighbourInterval, n.seconds) << int(n.b47);
        EXPECT_EQ(t.RestartWait, 4);
        EXPECT_EQ(t.AckWait, 3);
        EXPECT_EQ(t.Repeats, 7);
        EXPECT_EQ(t.AutoDog, 20);
        EXPECT_EQ(t.KeptByte39, 0x39);
        EXPECT_EQ(t.KeptByte45, 0x45);
        EXPECT_FALSE(t.NoRouting);
    }
    for (int mode : {0, 1, 2})
        EXPECT_EQ(CEthRules::AddrModeOf(static_cast<unsigned char>(mode)), mode);
    // A mode the rules don't know falls back to 1 instead of being passed on to the dialog.
    EXPECT_EQ(CEthRules::AddrModeOf(7), 1);

    CEthRules::Settings d;
    d.NoRouting = false;
    d.InputLevel = 9;
    // Repeats starts away from the standard value, so the 5 below must come from the call.
    d.Repeats = 1;
    CEthRules::Standard(d);
    EXPECT_EQ(d.Repeats, 5);
    EXPECT_FALSE(d.NoRouting) << "routing and the levels stay";
    EXPECT_EQ(d.InputLevel, 9);
}

TEST_F(PanelRules, EthRecordsAsTheNodeHoldsThem)
{
    // One link is followed both ways: from a row of the dialog into the link, from the link into
    // the node's bytes, and from those bytes back into a row.
    CLinkVUVTab tab;
    CLinkVUV* l = tab.GetItem(3);
    CEthRules::Row row;
    row.On = true;
    row.UM = 4;
    row.Slot = 7;
    row.IP = Ip(10, 0, 0, 4);
    row.Mask = Ip(255, 255, 255, 0);
    row.Gateway = Ip(10, 0, 0, 1);
    row.MAC = "0A0B0C0D0E0F";
    row.DataPort = 6000;
    row.VoicePort = 6001;
    ASSERT_TRUE(CEthRules::TakeRow(row, 3, *l));
    // The alternative addresses are not part of the row, so they are set on the link itself. The
    // first one is left alone and must come out as four zeros.
    l->m_IPDop2.SetValue(static_cast<unsigned>(Ip(10, 2, 0, 4)));
    unsigned char r[32], a[8];
    l->GetRecord(r, true);
    // Byte 1 is the unit, 2 the slot, and 3 to 9 are filled with 0xFF. Then follow address, mask,
    // gateway and MAC from byte 22. Ports go high byte first, unlike the settings words: 6000 is
    // 0x17, 0x70.
    const unsigned char golden[32] = {0,    4,    7,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 10,
                                      0,    0,    4,    255,  255,  255,  0,    10,   0,    0,    1,
                                      0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x17, 0x70, 0x17, 0x71};
    EXPECT_TRUE(std::equal(r, r + 32, golden));
    l->GetAltRecord(a, true);
    const unsigned char alt[8] = {0, 0, 0, 0, 10, 2, 0, 4};
    EXPECT_TRUE(std::equal(a, a + 8, alt));
    // With false the link is written as not in use: both areas are filled with 0xFF although the
    // link still holds its values.
    l->GetRecord(r, false);
    l->GetAltRecord(a, false);
    EXPECT_TRUE(std::all_of(r, r + 32, [](unsigned char b) { return b == 0xFF; }));
    EXPECT_TRUE(std::all_of(a, a + 8, [](unsigned char b) { return b == 0xFF; }));
    // Records are 32 bytes apart from 128, so number 3 is at 128 + 96 = 224. Alternative addresses
    // take 8 bytes per link from 704, giving 704 + 15 * 8 = 824 for link 16, while the own pair
    // lies apart at 676.
    EXPECT_EQ(CEthRules::RecordAddress(3), 224);
    EXPECT_EQ(CEthRules::AltAddress(0), 676);
    EXPECT_EQ(CEthRules::AltAddress(1), 704);
    EXPECT_EQ(CEthRules::AltAddress(16), 824);

    // What a read record shows.
    l->SetRecord(golden);
    EXPECT_TRUE(l->m_Received);
    CEthRules::Row shown = CEthRules::RowOf(*l, 3);
    EXPECT_TRUE(shown.On);
    EXPECT_EQ(shown.MAC, "0A0B0C0D0E0F");
    EXPECT_EQ(shown.IP, row.IP);
    // Zero ports are replaced for display only in a link's row. The same link object is read as
    // row 3 and as row 0, so the row number alone makes the difference.
    unsigned char zeroPorts[32];
    std::copy(golden, golden + 32, zeroPorts);
    std::fill(zeroPorts + 28, zeroPorts + 32, 0);
    l->SetRecord(zeroPorts);
    EXPECT_EQ(CEthRules::RowOf(*l, 3).DataPort, 44000) << "a link shows the default port";
    EXPECT_EQ(CEthRules::RowOf(*l, 0).DataPort, 0) << "the own row shows what it holds";
    // k is the index of the byte to spoil: 2 for the slot, 1 for the unit. The rest of the record
    // stays valid, which proves that its address and MAC are hidden and not just missing.
    for (int k : {2, 1})
    {
        unsigned char unused[32];
        std::copy(golden, golden + 32, unused);
        unused[k] = k == 2 ? 15 : 255;  // slot 15 or UM 255: not in use, whatever else it holds
        l->SetRecord(unused);
        const CEthRules::Row empty = CEthRules::RowOf(*l, 3);
        EXPECT_FALSE(empty.On);
        EXPECT_EQ(empty.UM, 0);
        EXPECT_EQ(empty.IP, 0);
        EXPECT_EQ(empty.MAC, "000000000000");
        EXPECT_EQ(empty.DataPort, 44000);
        EXPECT_EQ(empty.VoicePort, 44001);
    }
    CEthRules::Row own;
    own.UM = 255;
    EXPECT_FALSE(CEthRules::TakeRow(own, 0, *tab.GetItem(0))) << "an own record with UM 255 is written empty";
}

TEST_F(PanelRules, EthLoginAndPasswordFitTheirAreas)
{
    // There is no end mark in the buffer, so the reading must stop by itself at 31 characters,
    // leaving one place of the 32 for the closing zero.
    unsigned char b[40];
    std::fill(b, b + 40, 'a');
    EXPECT_EQ(CEthRules::TextOf(b, 32).length(), 31u);
    // A control character ends the text, and so does 0xFF below, the value of unwritten memory.
    // The second cut is put before the first, so the earlier one has to win.
    b[3] = 0x1F;
    EXPECT_EQ(CEthRules::TextOf(b, 32), "aaa");
    b[1] = 0xFF;
    EXPECT_EQ(CEthRules::TextOf(b, 32), "a");
    // The node holds text in the Windows-1251 code page, one byte per Cyrillic letter, so the
    // length limits count bytes and letters alike.
    const unsigned char cyr[] = {0xEB, 0xEE, 0xE3, 0};
    EXPECT_EQ(CEthRules::TextOf(cyr, 4), wxString::FromUTF8("лог"));

    // The closing zero is part of the result. An empty text is therefore one zero byte, while an
    // empty vector means that the text was refused; callers must not mix up the two.
    EXPECT_EQ(CEthRules::TextBytes(wxString::FromUTF8("лог")), (std::vector<unsigned char>{0xEB, 0xEE, 0xE3, 0}));
    EXPECT_EQ(CEthRules::TextBytes(""), std::vector<unsigned char>{0});
    EXPECT_EQ(CEthRules::TextBytes(wxString(31, 'x')).size(), 32u);
    EXPECT_TRUE(CEthRules::TextBytes(wxString(32, 'x')).empty()) << "a 32nd character would overrun the next area";
    EXPECT_TRUE(CEthRules::TextBytes(wxString::FromUTF8("ab中")).empty()) << "a character outside the code page";
}

TEST_F(PanelRules, EthChecksBeforeSaving)
{
    CLinkVUVTab tab;
    for (int n = 0; n <= 16; ++n)
        tab.GetItem(n);
    // The starting point is a set of rows that passes the checks: 16 unused links and an own row
    // with a proper MAC and two different ports. Each case then spoils one thing, so the refusal
    // can have no other cause.
    auto rows = [] {
        std::array<CEthRules::Row, 17> r;
        for (auto& row : r)
            row = CEthRules::EmptyLink();
        r[0].MAC = "0A0B0C0D0E0F";
        r[0].DataPort = 6000;
        r[0].VoicePort = 6001;
        return r;
    };
    // Only the fields needed for a link in use are set. MAC and ports stay as EmptyLink gives
    // them, which is why a voice port of 44000 is enough to collide with the data port below.
    auto link = [](std::array<CEthRules::Row, 17>& r, int n, int um, int ip) {
        auto& row = r[static_cast<std::size_t>(n)];
        row.On = true;
        row.UM = um;
        row.Slot = 7;
        row.IP = ip;
    };
    auto accepted = rows();
    link(accepted, 1, 4, Ip(10, 0, 0, 4));
    EXPECT_EQ(CEthRules::Check(accepted, tab, false).id, 0);

    // Row and focus tell the dialog where to put the user, and id 0 means no objection. A
    // duplicate is reported at the later row, 6 and not 2. Slot 8 and repeated units count only
    // for links in use, but a malformed MAC is refused even on an unused one. Programming mode
    // lets a zero own MAC through.
    struct Case
    {
        const char* what;
        std::function<void(std::array<CEthRules::Row, 17>&)> change;
        bool program;
        unsigned short id;
        int row;
        CEthRules::field focus;
    } cases[] = {
        {"own MAC zero", [](auto& r) { r[0].MAC = "000000000000"; }, false, 25054, 0, CEthRules::fieldMAC},
        {"own MAC zero, programming", [](auto& r) { r[0].MAC = "000000000000"; }, true, 0, 0, CEthRules::fieldNone},
        {"own MAC all F", [](auto& r) { r[0].MAC = "FFFFFFFFFFFF"; }, false, 25054, 0, CEthRules::fieldMAC},
        {"own MAC short", [](auto& r) { r[0].MAC = "0A0B"; }, false, 25054, 0, CEthRules::fieldMAC},
        {"link MAC bad", [](auto& r) { r[5].MAC = "XYZ"; }, false, 25054, 5, CEthRules::fieldMAC},
        {"own ports equal", [](auto& r) { r[0].VoicePort = 6000; }, false, 25055, 0, CEthRules::fieldDataPort},
        {"slot 8 in use", [&](auto& r) { link(r, 2, 5, 1); r[2].Slot = 8; }, false, 25056, 2, CEthRules::fieldSlot},
        {"slot 8 not in use", [](auto& r) { r[2].Slot = 8; }, false, 0, 0, CEthRules::fieldNone},
        {"link ports equal", [&](auto& r) { link(r, 3, 5, 1); r[3].VoicePort = 44000; }, false, 25055, 3,
         CEthRules::fieldDataPort},
        {"UM twice", [&](auto& r) { link(r, 2, 5, 1); link(r, 6, 5, 2); }, false, 25057, 6, CEthRules::fieldUM},
        {"UM twice, not in use", [](auto& r) { r[2].UM = r[6].UM = 5; }, false, 0, 0, CEthRules::fieldNone},
        {"main IP twice", [&](auto& r) { link(r, 2, 5, 9); link(r, 6, 6, 9); }, false, 25058, 6, CEthRules::fieldIP},
    };
    for (const Case& c : cases)
    {
        // Fresh rows for each case keep one case's change out of the next.
        auto r = rows();
        c.change(r);
        const CEthRules::Refusal refusal = CEthRules::Check(r, tab, c.program);
        EXPECT_EQ(refusal.id, c.id) << c.what;
        EXPECT_EQ(refusal.row, c.row) << c.what;
        EXPECT_EQ(refusal.focus, c.focus) << c.what;
    }
    // Link 2's main address is link 7's second alternative one.
    auto r = rows();
    // The rows carry the main addresses and the table the alternative ones, so this clash is found
    // only when both are compared. The text names the address and both links, and the focus goes
    // to the link holding the alternative.
    link(r, 2, 5, Ip(10, 0, 0, 5));
    link(r, 7, 6, Ip(10, 0, 0, 6));
    tab.GetItem(7)->m_IPDop2.SetValue(static_cast<unsigned>(Ip(10, 0, 0, 5)));
    const CEthRules::Refusal refusal = CEthRules::Check(r, tab, false);
    EXPECT_EQ(refusal.id, 25060);
    EXPECT_EQ(refusal.text, _W_(25060) + " 10.0.0.5 (2 7)");
    EXPECT_EQ(refusal.row, 7);
    // An unset alternative address (0.0.0.0) of the earlier link matches nothing.
    tab.GetItem(7)->m_IPDop2.SetValue(0);
    tab.GetItem(2)->m_IPDop1.SetValue(0);
    EXPECT_EQ(CEthRules::Check(r, tab, false).id, 0);
}

TEST_F(PanelRules, EthStatusAndStatisticsAnswers)
{
    // The codes stand at the edges of the ranges: 6 and 26 still have names while 7 and 27 are
    // shown as plain numbers, and errors run from 128 to 138, with 127 and 139 just outside.
    struct Code
    {
        int code;
        const char* text;
    } codes[] = {{0, "INIT"},   {6, "RELEASE"},      {7, "Status 7"},       {16, "INIT_PPP"},
                 {26, "CONNECT ESTABLISHED"},         {27, "Status 27"},     {32, "STATIC CONNECT"},
                 {127, "Status 127"}, {128, "ERROR 128"}, {138, "ERROR 138"}, {139, "Status 139"}};
    for (const Code& c : codes)
        EXPECT_EQ(CEthRules::DecodeStatusConnect(c.code), c.text) << c.code;

    // The 33 bytes are the MAC at 0 to 5, the cable and PPPoE flags at 6, the connection type at
    // 7, two ports high byte first at 8 to 11, address and mask from 12, the state at 24, the DHCP
    // server at 25 and DNS at 29.
    std::vector<unsigned char> s = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x03, 1,  0x17, 0x70, 0x17,
                                    0x71, 10,   0,    0,    9,    255,  255,  0,  0,    10,   0,
                                    0,    1,    32,   10,   0,    0,    254,  8,  8,    8,    8};
    std::array<unsigned char, 33> got{};
    ASSERT_TRUE(CEthRules::StatusOf(Packed(CMes::mesServiceReply, {5}, s), got));
    const CEthRules::StatusTexts t = CEthRules::Texts(got);
    EXPECT_TRUE(t.cable);
    EXPECT_TRUE(t.pppoe);
    EXPECT_EQ(t.mac, "001A2B3C4D5E");
    EXPECT_EQ(t.type, "Static");
    EXPECT_EQ(t.dataPort, "6000");
    EXPECT_EQ(t.ip, "10.0.0.9");
    EXPECT_EQ(t.mask, "255.255.0.0");
    EXPECT_EQ(t.state, "STATIC CONNECT");
    EXPECT_EQ(t.dhcp, "0.0.0.0") << "the DHCP server counts only for a DHCP connection";
    EXPECT_EQ(t.dns, "8.8.8.8");
    // Type 0 is a DHCP connection. The server's address was in the answer before as well, but only
    // now is it shown.
    s[7] = 0;
    ASSERT_TRUE(CEthRules::StatusOf(Packed(CMes::mesServiceReply, {5}, s), got));
    EXPECT_EQ(CEthRules::Texts(got).dhcp, "10.0.0.254");
    // The leading character tells the answers apart: 5 is the status, 3 the statistics, so the
    // same bytes under 3 must be refused.
    EXPECT_FALSE(CEthRules::StatusOf(Packed(CMes::mesServiceReply, {3}, s), got));

    // Six counters of four bytes each, low byte first: bytes 0x10, 0x01 make 0x110, and byte 12
    // starts counter 3.
    std::vector<unsigned char> counters(24, 0);
    counters[0] = 0x10;  // data sent 0x10 + 0x100
    counters[1] = 0x01;
    counters[12] = 7;    // voice received
    struct Stat
    {
        // Kinds 1 and 2 and links 1 to 16 are accepted. Link 0 is the own row and has no
        // statistics, and 17 would lie past the last link.
        int sub, link;
        bool taken;
    } stats[] = {{1, 5, true}, {2, 16, true}, {3, 5, false}, {1, 0, false}, {1, 17, false}};
    for (const Stat& st : stats)
    {
        CEthRules::Stat stat;
        // The seven raw characters carry the answer's code 3, the kind, the device type 39 and the
        // link in the last place; the counters are packed after them.
        const CMes m = Packed(CMes::mesServiceReply,
                              {3, static_cast<unsigned char>(st.sub), 0, 39, 0, 0, static_cast<unsigned char>(st.link)},
                              counters);
        EXPECT_EQ(CEthRules::StatOf(m, stat), st.taken) << st.sub << " " << st.link;
        if (st.taken)
        {
            EXPECT_EQ(stat.link, st.link);
            EXPECT_EQ(stat.typDev, 39);
            EXPECT_EQ(stat.counters[0], 0x110u);
            EXPECT_EQ(stat.counters[3], 7u);
        }
    }
}

TEST_F(PanelRules, SlotSpeedRulesDumpAndWordWrite)
{
    // The version limit holds within one major version: type 0 lacks the speed at 1.16 and has it
    // from 1.17, but also at 0.0 and 4.0. Type 3 has its limit at 3.5 in the same way. An unknown
    // type, -1, gets nothing.
    struct Rule
    {
        int type, major, minor;
        bool speed, two, battery;
    } rules[] = {
        {0, 1, 16, false, false, false}, {0, 1, 17, true, false, false}, {0, 0, 0, true, false, false},
        {0, 4, 0, true, false, false},   {3, 3, 4, false, false, false}, {3, 3, 5, true, false, false},
        {3, 1, 0, true, false, false},   {40, 1, 0, true, true, false},  {38, 1, 13, false, false, false},
        {38, 1, 14, true, true, false},  {2, 5, 0, false, false, false}, {57, 1, 0, false, false, true},
        {7, 1, 0, true, false, true},    {-1, 0, 0, false, false, false},
    };
    for (const Rule& r : rules)
    {
        const CSlotRules::SpeedRule got = CSlotRules::Rule(r.type, r.major, r.minor);
        EXPECT_EQ(got.speed, r.speed) << r.type << " " << r.major << "." << r.minor;
        EXPECT_EQ(got.twoRates, r.two) << r.type;
        EXPECT_EQ(got.battery, r.battery) << r.type;
    }

    CNvRam nv;
    wxString empty;
    // A line shows 16 bytes but is labelled with its first word's number, so labels go up by 8 and
    // the eight lines cover all 64 words. Bytes not yet read appear as dots, not as zeros.
    for (int line = 0; line < 8; ++line)
    {
        empty += wxString::Format("%02d:", line * 8);
        for (int i = 0; i < 16; ++i)
            empty += ".. ";
        empty += "\r\n";
    }
    EXPECT_EQ(CSlotRules::Dump(nv), empty);
    // Word 9 is the second word of the second line, and its low byte comes first: 34 12. Its
    // unread neighbours must stay dots.
    nv.SetWord(9, 0x1234);
    const wxString dump = CSlotRules::Dump(nv);
    EXPECT_EQ(dump.AfterFirst('\n').BeforeFirst('\n'), "08:.. .. 34 12 .. .. .. .. .. .. .. .. .. .. .. .. \r");

    // The first character is the word's index, where 63 is the most six bits can hold. The word's
    // 16 bits fill three characters with two bits to spare; these are set, so even a zero word
    // ends in 0x03.
    struct Write
    {
        int index, high, low;
        std::array<unsigned char, 4> chars;
    } writes[] = {{5, 0x12, 0x34, {0x05, 0x12, 0x10, 0x0F}}, {63, 0xFF, 0xFF, {0x3F, 0x3F, 0x3F, 0x3F}},
                  {0, 0, 0, {0x00, 0x00, 0x00, 0x03}}};
    for (const Write& w : writes)
    {
        EXPECT_EQ(CSlotRules::WordWrite(w.index, w.high, w.low), w.chars) << w.index;
        // The node reads it back as the word written.
        const auto c = CSlotRules::WordWrite(w.index, w.high, w.low);
        const CMes m(0, 8, 3, 2, CMes::mesNVRAMWord, c.data(), 4);
        int index = -1;
        unsigned short value = 0;
        ASSERT_TRUE(m.GetNVRAM(index, value));
        EXPECT_EQ(index, w.index);
        EXPECT_EQ(value, w.high << 8 | w.low);
    }
    // The speed replaces the low byte and the high byte is kept.
    EXPECT_EQ(CSlotRules::SpeedWord(0xAB00, 1), 0xAB01);
    // The battery flag is bit 0 and works in reverse: switching it on clears the bit, switching it
    // off sets it.
    EXPECT_EQ(CSlotRules::BatteryWord(0xFFFF, true), 0xFFFE);
    EXPECT_EQ(CSlotRules::BatteryWord(0x0000, false), 0x0001);
}

TEST_F(PanelRules, ByteFieldsKeysAndReadings)
{
    // Only capital hex digits pass, so a dialog must turn small letters into capitals before
    // asking. Codes below the space and beyond the characters, such as 8 and 314, pass in both
    // fields, so that keys which enter no text still work; 127 does not.
    struct Key
    {
        int code;
        bool bin, hex;
    } keys[] = {{'0', true, true},   {'1', true, true},  {'2', false, true},  {'9', false, true},
                {'A', false, true},  {'F', false, true}, {'G', false, false}, {'a', false, false},
                {'f', false, false}, {' ', false, false}, {127, false, false}, {8, true, true},
                {9, true, true},     {13, true, true},   {27, true, true},    {314, true, true}};
    for (const Key& k : keys)
    {
        EXPECT_EQ(CSlotRules::BinKey(k.code), k.bin) << k.code;
        EXPECT_EQ(CSlotRules::HexKey(k.code), k.hex) << k.code;
    }
    EXPECT_EQ(CSlotRules::BinValue("101"), 5);
    EXPECT_EQ(CSlotRules::BinValue(""), 0);
    EXPECT_EQ(CSlotRules::BinValue("00001000"), 8);
    EXPECT_EQ(CSlotRules::HexValue("7A"), 0x7A);
    EXPECT_EQ(CSlotRules::HexValue(""), 0);
    // Text that can't be read as a number counts as 0, the same as an empty field, so the caller
    // can't tell the two apart.
    EXPECT_EQ(CSlotRules::HexValue("??"), 0);
    EXPECT_EQ(CSlotRules::BinText(0x7A), "01111010");
    // The word's number read whole within the memory's 64 words, or none.
    EXPECT_EQ(CSlotRules::WordIndex("0"), 0);
    EXPECT_EQ(CSlotRules::WordIndex("63"), 63);
    EXPECT_EQ(CSlotRules::WordIndex("64"), -1);
    EXPECT_EQ(CSlotRules::WordIndex("12abc"), -1);
    EXPECT_EQ(CSlotRules::WordIndex(""), -1);
    EXPECT_EQ(CSlotRules::WordIndex("-1"), -1);
    // This is 2 to the power 32 plus 1, which would pass as word 1 if cut to 32 bits. The next
    // value doesn't fit 64 bits either.
    EXPECT_EQ(CSlotRules::WordIndex("4294967297"), -1);
    EXPECT_EQ(CSlotRules::WordIndex("99999999999999999999"), -1);
}

TEST_F(PanelRules, CellLampsAndToolStarts)
{
    CPult pult(1);
    CUM um(3, &pult);
    CSlot slot(2, &um, CSlot::slotCLB, nullptr);
    auto add = [&slot](int address) {
        auto d = std::make_unique<CDev>(address, &slot, CDev::typDev(0), nullptr);
        slot.m_TabDev.Insert(d);
        return slot.m_TabDev.FindDev(address);
    };
    // Presence word not read: nothing lit, no menu.
    add(5);
    EXPECT_FALSE(CCellRules::Present(slot, 5));
    EXPECT_FALSE(CCellRules::Alarm(slot, 5));
    EXPECT_FALSE(CCellRules::Good(slot, 5));
    // Word 32 holds one presence bit per device address. Address 6 is marked present without
    // having a device entry, and address 7 is neither.
    slot.m_NvRam.SetWord(32, 1 << 5 | 1 << 6);
    EXPECT_TRUE(CCellRules::Present(slot, 5));
    EXPECT_FALSE(CCellRules::Present(slot, 7));
    EXPECT_TRUE(CCellRules::Present(slot, 6));
    EXPECT_FALSE(CCellRules::Good(slot, 6)) << "present without a device entry: grey";

    // Alarm and good are separate lamps: bits 0, 2, 20 and 23 raise the alarm but leave the device
    // good, while 41 and 42 also take good away. The last row collects bits that must affect
    // neither.
    struct Lamp
    {
        std::vector<int> bits;
        bool alarm, good;
    } lamps[] = {
        {{}, false, true},   {{0}, true, true},  {{2}, true, true},   {{20}, true, true},  {{23}, true, true},
        {{41}, true, false}, {{42}, true, false}, {{1, 21, 22, 24, 30, 40}, false, true},
    };
    CDev* d = slot.m_TabDev.FindDev(5);
    for (const Lamp& l : lamps)
    {
        // The same device is used for every row, so its state is emptied first; otherwise the bits
        // of earlier rows would add up.
        d->m_Sost.Clear();
        d->m_Sost.m_Len = 8;
        d->m_Sost.m_Info.m_Len = 2;
        for (int b : l.bits)
            d->m_Sost.setBit(b);
        EXPECT_EQ(CCellRules::Alarm(slot, 5), l.alarm) << testing::PrintToString(l.bits);
        EXPECT_EQ(CCellRules::Good(slot, 5), l.good) << testing::PrintToString(l.bits);
    }

    const CToolCmd ru = CCellRules::Tool("Pellick", false, slot, 5, "-v", 4000, "::1");
    EXPECT_EQ(ru.program, "Pellick");
    EXPECT_EQ(ru.args, (std::vector<std::string>{"-n1", "-u3", "-s2", "-a5", "-v4000", "-q::1"}));
    // The language word comes first and only for English. The numbers and the address are joined
    // to their switches, so -1 becomes -p-1 and an empty address still leaves a bare -q.
    const CToolCmd en = CCellRules::Tool("Idrell", true, slot, 31, "-p", -1, "");
    EXPECT_EQ(en.args, (std::vector<std::string>{"enu", "-n1", "-u3", "-s2", "-a31", "-p-1", "-q"}));

    CLinkVUV link(1, nullptr);
    // One usable address of the two is enough. Both 0 and all ones count as unset, and so does an
    // address ending in 255, while one ending in 254 is accepted.
    struct Alt
    {
        int ip1, ip2;
        bool set;
    } alts[] = {{-1, -1, false}, {0, 0, false}, {0, Ip(10, 0, 0, 254), true}, {0, Ip(10, 0, 0, 255), false},
                {Ip(192, 168, 1, 1), 0, true}};
    for (const Alt& a : alts)
    {
        link.m_IPDop1.SetValue(static_cast<unsigned>(a.ip1));
        link.m_IPDop2.SetValue(static_cast<unsigned>(a.ip2));
        EXPECT_EQ(CCellRules::AltSet(&link), a.set) << IPtoWxString(a.ip1) << " " << IPtoWxString(a.ip2);
    }
    EXPECT_FALSE(CCellRules::AltSet(nullptr));
}

TEST_F(PanelRules, ControllerStateTakesItsMessage)
{
    CSostCLB s;
    const unsigned char three[3] = {1, 2, 3};
    // Assigning a message copies the bytes it brings; places it doesn't reach read as 0 in a state
    // that was empty before.
    s = CMes(0, 8, 3, 2, CMes::mesStateCLB, three, 3);
    EXPECT_EQ(s[2], 3);
    EXPECT_EQ(s[3], 0);
    const unsigned char seven[7] = {9, 8, 7, 6, 5, 4, 3};
    s = CMes(0, 8, 3, 2, CMes::mesStateCLB, seven, 7);
    EXPECT_EQ(s[4], 5);
    s = CMes(0, 8, 3, 2, CMes::mesStateCLB, three, 3);
    EXPECT_EQ(s[3], 6) << "a short message leaves the rest";
    EXPECT_EQ(s[4], 5);
    s = CMes(0, 8, 3, 2, CMes::mesState, seven, 7);
    EXPECT_EQ(s[0], 1) << "another type changes nothing";
    // The seven-byte message had a 4 in this place, yet it reads 0: the state offers five bytes,
    // and an index outside 0 to 4 gives 0 instead of reading past them.
    EXPECT_EQ(s[5], 0);
    EXPECT_EQ(s[-1], 0);
    // Bytes 1 and 3 are left out of the comparison, so even turning over all their bits leaves the
    // states equal. One bit in byte 4 is enough to make them differ.
    CSostCLB t = s;
    t.m_Byte[1] ^= 0xFF;
    t.m_Byte[3] ^= 0xFF;
    EXPECT_TRUE(t == s);
    t.m_Byte[4] ^= 1;
    EXPECT_TRUE(t != s);
    EXPECT_TRUE(s.KeyInserted());
    CSlot slot(2, nullptr, CSlot::slotCLB, nullptr);
    slot.m_SostCLB = s;
    CSlot copy(slot);
    EXPECT_EQ(copy.m_SostCLB[0], 0) << "a copy of a slot starts with no state";
}

// A job result as it comes out of a packet.
CMes Result(int code, int address)
{
    // The result is always built with length 4, yet the tests below use it to confirm jobs of 32
    // and 8 bytes, so a job is recognised by its address.
    const CMes built(0, 8, 3, 2, CMes::rezNVRAM(code), address, 4, nullptr);
    return CMes(built.m_Len, built.m_Mes);
}

TEST_F(PanelRules, WritesCountOnlyWhenTheNodeConfirmsThem)
{
    // A word is confirmed by reading back the expected value, a job by a result for its address.
    // What is still open is told as text, the job as its first and last byte: 845 + 4 - 1 = 848.
    CWriteCheck c;
    c.ExpectWord(8, 0x0734);
    c.ExpectJob(845, 4);
    EXPECT_FALSE(c.Confirmed());
    EXPECT_EQ(c.Missing(), "word 8, bytes 845..848");
    // A stale read of the old value is no confirmation.
    const auto old = CSlotRules::WordWrite(8, 0x03, 0x34);
    // Take returning true says only that the message concerned an awaited write. Whether it
    // confirmed the write must be asked separately.
    EXPECT_TRUE(c.Take(CMes(0, 8, 3, 2, CMes::mesNVRAMWord, old.data(), 4)));
    EXPECT_FALSE(c.Confirmed());
    const auto now = CSlotRules::WordWrite(8, 0x07, 0x34);
    EXPECT_TRUE(c.Take(CMes(0, 8, 3, 2, CMes::mesNVRAMWord, now.data(), 4)));
    EXPECT_EQ(c.Missing(), "bytes 845..848");
    EXPECT_FALSE(c.Take(Result(0, 900))) << "not a job of ours";
    EXPECT_TRUE(c.Take(Result(2, 845)));
    EXPECT_FALSE(c.Confirmed()) << "refused";
    // Expecting the same address again replaces the refused job. If the old entry stayed, the
    // later success could not make everything confirmed.
    c.ExpectJob(845, 4);
    EXPECT_TRUE(c.Take(Result(0, 845)));
    EXPECT_TRUE(c.Confirmed());
    c.Clear();
    EXPECT_TRUE(c.Empty());
}

// Named writes are told by their names, each once; a value made of several writes (a row's
// record and its alternative addresses) counts as confirmed only when all of them are.
TEST_F(PanelRules, NamedWritesAreToldByTheirNamesConfirmedOrNot)
{
    // Two writes share the name Link 1, so it is told once while either is open, and it moves to
    // the written ones after both results have come.
    CWriteCheck c;
    c.ExpectWord(11, 0x0734, "Input");
    c.ExpectJob(160, 32, "Link 1");
    c.ExpectJob(704, 8, "Link 1");
    c.ExpectJob(684, 4, "Key");
    EXPECT_TRUE(c.Named());
    EXPECT_EQ(c.Missing(), "Input, Link 1, Key");
    EXPECT_EQ(c.Written(), "");
    const auto now = CSlotRules::WordWrite(11, 0x07, 0x34);
    EXPECT_TRUE(c.Take(CMes(0, 8, 3, 2, CMes::mesNVRAMWord, now.data(), 4)));
    EXPECT_TRUE(c.Take(Result(0, 160)));
    EXPECT_EQ(c.Missing(), "Link 1, Key") << "its alternative addresses are not confirmed yet";
    EXPECT_EQ(c.Written(), "Input");
    EXPECT_TRUE(c.Take(Result(0, 704)));
    EXPECT_EQ(c.Missing(), "Key");
    EXPECT_EQ(c.Written(), "Input, Link 1");
    // One write without a name: the node's memory is no longer told as the dialog shows it.
    c.ExpectWord(8, 1);
    EXPECT_FALSE(c.Named());
    // Words are told before jobs, so word 8 comes first although it was added last. A write
    // without a name falls back to its number, while Key keeps its name.
    EXPECT_EQ(c.Missing(), "word 8, Key");
    c.Clear();
    EXPECT_FALSE(c.Named()) << "nothing written, nothing to name";
}

TEST(SleepAndMsg, StepsOf32Milliseconds)
{
    // The count is ms / 32 + 1 in whole numbers, so 1000 gives 31 + 1 = 32. Division drops the
    // fraction toward zero: -31 still gives one step, and -32 is the first value to give none.
    const std::pair<int, int> cases[] = {{0, 1}, {31, 1}, {32, 2}, {1000, 32}, {2000, 63}, {3000, 94}, {-31, 1},
                                         {-32, 0}};
    for (const auto& [ms, steps] : cases)
        EXPECT_EQ(SleepAndMsgSteps(ms), steps) << ms;
}

}  // namespace

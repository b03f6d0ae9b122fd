// The parameter words without windows: the codecs of the service page's bytes, the byte
// write request, the grid's words and time lists, the .046 files, the service page's rules
// and the exchange of loading and writing.
#include "ParamWords.h"
#include "WordExchange.h"
#include "WrenloRes.h"

#include "DeviceSilence.h"
#include "bus/Dev.h"
#include "support/WriteFaults.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

using namespace words;

namespace {

// A type-26 reply of the unit: device 1, the ask, data characters and a status character.
CMes Reply(int ask, const std::vector<unsigned char>& data, bool good = true)
{
    unsigned char c[63] = {};
    CMes::SetAdr(c, 0, 7);
    CMes::SetAdr(c + 2, 255, 15);
    c[5] = CMes::mesDevReply;
    CMes::SetDevAsk(c + 6, 1, ask);
    int n = 8;
    for (unsigned char d : data)
        c[n++] = d;
    c[n++] = good ? 0 : 32;
    return CMes(n, c);
}

std::vector<unsigned char> Pack(std::vector<unsigned char> bytes)
{
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3));
    CMes::Conv8To6(static_cast<int>(bytes.size()), bytes.data(), out.data(), static_cast<int>(out.size()));
    return out;
}

CMes WordReply(int index, int value, int def, bool withDefault = true)
{
    std::vector<unsigned char> d = Pack({static_cast<unsigned char>(index), static_cast<unsigned char>(value & 255),
                                         static_cast<unsigned char>(value >> 8)});
    if (withDefault) {
        const auto p = Pack({static_cast<unsigned char>(def & 255), static_cast<unsigned char>(def >> 8), 0});
        d.insert(d.end(), p.begin(), p.end());
    }
    return Reply(15, d);
}

WordMap Full(std::uint16_t fill = 0)
{
    WordMap m;
    for (int i = 0; i < 32; ++i)
        m[i] = fill;
    return m;
}

}  // namespace

TEST(Words, ByteWriteRequestCharacters)
{
    struct Case
    {
        int address, value;
        std::array<unsigned char, 4> chars;
    };
    const Case cases[] = {{17, 0xAB, {17, 2, 56, 42}}, {0, 0, {0, 2, 8, 0}}, {63, 255, {63, 2, 56, 63}},
                          {64, 1, {0, 3, 24, 0}}, {200, 0x80, {8, 7, 8, 32}}};
    for (const Case& c : cases) {
        const auto chars = WriteChars(c.address, c.value);
        EXPECT_EQ(chars, c.chars) << c.address;
        // The unit reads the bytes 0x80 | a & 0x7F, 0x80 | (a >> 7) & 0x0F and the value.
        unsigned char b[3];
        CMes::Conv6To8(4, chars.data(), 0, b, 3);
        EXPECT_EQ(b[0], 0x80 | (c.address & 0x7F));
        EXPECT_EQ(b[1], 0x80 | ((c.address >> 7) & 0x0F));
        EXPECT_EQ(b[2], c.value);
        int a = -1, v = -1;
        ASSERT_TRUE(ReadByteWrite(Reply(15, {chars[0], chars[1], chars[2], chars[3]}), a, v));
        EXPECT_EQ(a, c.address);
        EXPECT_EQ(v, c.value);
    }
    // A word reply is no byte confirmation.
    int a, v;
    EXPECT_FALSE(ReadByteWrite(WordReply(3, 0x1234, 0), a, v));
}

TEST(Words, UserBytes)
{
    struct Case
    {
        int byte;
        bool valid, input, inverse;
        int choice;
        int encoded;
    };
    const Case cases[] = {
        {210, true, false, false, 0, 210}, {227, true, false, false, 17, 227}, {0, true, true, false, 0, 0},
        {48, true, true, false, 48, 48},    {49, true, true, false, 47, 47},   {50, true, true, false, 48, 48},
        {53, true, true, false, 51, 53},    {99, true, true, false, 97, 99},   {100, true, true, true, 0, 0},
        {148, true, true, true, 48, 148},   {149, true, true, true, 47, 147},  {153, true, true, true, 51, 153},
        {200, true, true, false, 86, 200},  {201, false, false, false, 0, 0},  {228, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const UserIOValue v = DecodeUserIOByte(c.byte);
        EXPECT_EQ(v.isValid, c.valid) << c.byte;
        if (!c.valid)
            continue;
        EXPECT_EQ(v.isInput, c.input) << c.byte;
        EXPECT_EQ(v.isInverse, c.inverse) << c.byte;
        EXPECT_EQ(v.choiceIndex, c.choice) << c.byte;
        EXPECT_EQ(EncodeUserIOByte(v), c.encoded) << c.byte;
    }
    EXPECT_EQ(EncodeUserIOByte({true, true, true, 86}), 200);
    EXPECT_EQ(EncodeUserIOByte({true, true, true, 0}), 0);
}

TEST(Words, AblBytesBothWays)
{
    struct Load
    {
        int byte;
        bool set;
        int entry;
        bool check, enabled;
    };
    const Load loads[] = {{1, true, 1, false, true},    {48, true, 48, false, true}, {55, true, 53, false, true},
                          {85, true, 83, false, true},  {87, true, 85, false, false}, {88, true, 86, false, false},
                          {98, true, 96, false, true},  {101, true, 1, true, true},   {155, true, 53, true, true},
                          {0, true, 0, false, false},   {99, true, 0, false, false},  {255, true, 0, false, false},
                          {100, false, 0, false, false}, {220, false, 0, false, false}};
    for (const Load& l : loads) {
        const AblView v = LoadDisplayABLByte(l.byte);
        EXPECT_EQ(v.setEntry, l.set) << l.byte;
        if (!l.set)
            continue;
        EXPECT_EQ(v.entry, l.entry) << l.byte;
        EXPECT_EQ(v.check, l.check) << l.byte;
        EXPECT_EQ(v.checkEnabled, l.enabled) << l.byte;
    }
    struct Choose
    {
        int entry;
        bool check;
        int byte;
        bool checkAfter, enabled;
    };
    const Choose chooses[] = {{0, true, 255, false, false},  {7, false, 7, false, true},  {7, true, 107, true, true},
                              {53, false, 55, false, true},  {53, true, 155, true, true}, {83, false, 99, false, false},
                              {83, true, 185, true, false},  {84, false, 255, false, false}, {84, true, 186, true, false},
                              {90, false, 92, false, true}};
    for (const Choose& c : chooses) {
        bool check = c.check, enabled = true;
        EXPECT_EQ(AblByte(c.entry, check, enabled), c.byte) << c.entry;
        EXPECT_EQ(check, c.checkAfter) << c.entry;
        EXPECT_EQ(enabled, c.enabled) << c.entry;
    }
    EXPECT_EQ(NegativeFloorsByte(3, true, 0), 0x83);
    EXPECT_EQ(NegativeFloorsByte(3, false, 255), 3);
    EXPECT_EQ(NegativeFloorsByte(0, false, 255), 255);
    EXPECT_EQ(NegativeFloorsByte(0, false, 7), 0);
}

TEST(Words, EquivalenceAndKinds)
{
    WordMap a{{7, 0x12FF}}, b{{7, 0x1200}};
    EXPECT_TRUE(AreWordsEquivalent(a, b, 6));
    EXPECT_TRUE(AreWordsEquivalent(a, b, 7));
    EXPECT_FALSE(AreWordsEquivalent(a, b, 5));
    EXPECT_TRUE(AreWordsEquivalent(WordMap{{3, 0}}, WordMap{}, 5));
    EXPECT_TRUE(AreWordsEquivalent(WordMap{}, WordMap{{3, 0}}, 5));
    EXPECT_FALSE(AreWordsEquivalent(WordMap{}, WordMap{{3, 1}}, 5));
    EXPECT_EQ(UnitKind(14), 7);
    EXPECT_EQ(UnitKind(12), 6);
    EXPECT_EQ(UnitKind(11), 6);
    EXPECT_EQ(UnitKind(4), 5);
    EXPECT_EQ(UnitKind(9), 5);
    EXPECT_EQ(UnitKind(13), 0);
}

TEST(Words, GridWordsAndTimeLists)
{
    EXPECT_EQ(GridWord(1, 0), 9);
    EXPECT_EQ(GridWord(1, 16), 10);
    EXPECT_EQ(GridWord(1, 39), 11);
    EXPECT_EQ(GridWord(2, 33), 16);
    EXPECT_EQ(GridWord(3, 39), 19);
    EXPECT_EQ(GridBit(39), 7);
    EXPECT_EQ(TimeWord(8), 22);
    EXPECT_EQ(TimeWord(31), 27);
    EXPECT_EQ(TimeWord(32), 30);
    EXPECT_EQ(TimeWord(36), 31);
    EXPECT_EQ(TimeNibble(10), 2);
    WordMap m;
    SetTimeCode(m, 10, 15);
    EXPECT_EQ(GetWord(m, 22), 0x0F00);
    EXPECT_EQ(GetTimeCode(m, 10), 15);
    EXPECT_EQ(TimeText(8, 1, "sec."), "0.3 sec.");
    EXPECT_EQ(TimeText(8, 6, "s"), "1.5 s");
    EXPECT_EQ(TimeText(8, 15, "s"), "25 s");
    EXPECT_EQ(TimeText(10, 15, "s"), "250 s");
    EXPECT_EQ(TimeText(11, 15, "s"), "2500 s");
    EXPECT_EQ(TimeText(11, 1, "s"), "30 s");
}

TEST(Words, FilesHoldTheWordsLowByteFirst)
{
    WordMap m = Full();
    m[0] = 0x12AB;
    m[1] = 0x0080;
    const std::vector<std::uint8_t> bytes = SaveBytes(m);
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_EQ(LoadBytes(bytes), m);
    EXPECT_EQ(LoadBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 63)).size(), 31u);
    EXPECT_TRUE(LoadBytes({}).empty());
    // A longer file never reaches past the 32 parameter words.
    EXPECT_EQ(LoadBytes(std::vector<std::uint8_t>(100, 1)).size(), 32u);
}

TEST(Words, AFileThatCannotBeWrittenWholeLeavesTheOldOne)
{
    const WordMap m = Full();
    writefaults::Target t;
    t.name = "Wrenlo.046";
    t.secret = true;
    t.save = [&m](const std::string& path) { return SaveWordsFile(path, m) == 0; };
    writefaults::ExpectOldFileKept(t);
    const std::vector<std::uint8_t> bytes = SaveBytes(m);
    EXPECT_EQ(writefaults::ExpectSaved(t), std::string(bytes.begin(), bytes.end()));
}

// An empty or short file used to load as words of 0 (version 0.0.0, every field 0) and
// leave a Write that sent nothing; such files are refused, and so is one that cannot be
// read whole.
TEST(Words, OnlyAFileOfAllTheWordsIsTaken)
{
    struct Case
    {
        size_t size;
        typWordsFile verdict;
    };
    const Case cases[] = {{0, typWordsFile::Empty}, {1, typWordsFile::Short},  {2, typWordsFile::Short},
                          {63, typWordsFile::Short}, {64, typWordsFile::Good}, {65, typWordsFile::Good},
                          {200, typWordsFile::Good}};
    for (const Case& c : cases)
        EXPECT_EQ(CheckWordsFile(std::vector<std::uint8_t>(c.size, 0x11)), c.verdict) << c.size;

    tavrtest::ScopedHome home;
    const std::vector<std::uint8_t> bytes = SaveBytes(Full());
    const std::string file = home.Path() + "/unit.046";
    tavrtest::WriteFile(file, std::string(bytes.begin(), bytes.end()));
    std::vector<std::uint8_t> read;
    EXPECT_EQ(ReadWordsFile(file, read), 0);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(ReadWordsFile(home.Path() + "/missing.046", read), ENOENT);
    EXPECT_EQ(ReadWordsFile(home.Path(), read), EISDIR);
    EXPECT_TRUE(read.empty());
}

// Each byte parameter against the values the parameter table gives it, per kind of unit:
// the edges inside, the first value outside, and parameters a kind does not have.
TEST(Words, FileValuesOutsideTheirParametersRangesAreFound)
{
    // Words every kind accepts: 3 door reversals, the table in use.
    WordMap good;
    SetHighByte(good, 1, 3);
    SetHighByte(good, 8, 85);
    SetLowByte(good, 2, 255);
    struct Case
    {
        const char* what;
        int kind, address, value;
        int param;  // 0: within its range
        const char* range;
    };
    const Case cases[] = {
        {"door reversals 15", 7, 3, 15, 0, ""},
        {"door reversals 0", 5, 3, 0, 4, "1..15"},
        {"door reversals 16", 6, 3, 16, 4, "1..15"},
        {"OUT1 mode, last of kind 7", 7, 2, 17, 0, ""},
        {"OUT1 mode past kind 6's list", 6, 2, 3, 3, "0..2"},
        {"OUT1 mode: kind 5 has none", 5, 2, 200, 0, ""},
        {"CAN POWER 227", 7, 4, 227, 0, ""},
        {"CAN POWER 228", 7, 4, 228, 5, "210..227, 255"},
        {"CAN POWER: kind 6 has none", 6, 4, 7, 0, ""},
        {"USER4 an output", 6, 8, 215, 0, ""},
        {"USER1 between the codes", 7, 5, 205, 6, "0..200, 210..227"},
        {"floors 63", 7, 9, 63, 0, ""},
        {"floors 25 on kind 5", 5, 9, 25, 10, "0..24"},
        {"intercom test 100", 6, 10, 100, 11, "0..99"},
        {"ABL past its list", 7, 11, 90, 12, "0..86, 99, 101..186, 255"},
        {"ABL 186", 5, 11, 186, 0, ""},
        {"lift number 176", 7, 12, 176, 0, ""},
        {"negative floors 17", 6, 14, 17, 15, "0..16, 128..144, 255"},
        {"negative floors 16 with floor 0", 6, 14, 144, 0, ""},
        {"parameter table 84", 7, 17, 84, 18, "0, 85"},
        {"kind 0: nothing checked", 0, 17, 84, 0, ""},
    };
    EXPECT_FALSE(CheckWordsRanges(good, 5));
    EXPECT_FALSE(CheckWordsRanges(good, 6));
    EXPECT_FALSE(CheckWordsRanges(good, 7));
    for (const Case& c : cases) {
        WordMap m = good;
        SetByte(m, c.address, c.value);
        const std::optional<CRangeFault> f = CheckWordsRanges(m, c.kind);
        if (c.param == 0) {
            EXPECT_FALSE(f) << c.what << ": parameter " << f->param;
            continue;
        }
        ASSERT_TRUE(f) << c.what;
        EXPECT_EQ(f->param, c.param) << c.what;
        EXPECT_EQ(f->value, c.value) << c.what;
        EXPECT_EQ(f->range, c.range) << c.what;
    }
}

TEST(ServicePage, ShowingWordsNeverChangesThem)
{
    WordMap w = Full();
    SetHighByte(w, 8, 42);  // neither 0 nor 85
    SetHighByte(w, 5, 99);  // ABL 99: entry 0
    SetHighByte(w, 2, 49);  // USER1 49: entry 47
    SetLowByte(w, 3, 100);  // USER2 inverted entry 0
    SetLowByte(w, 7, 0x80 | 20);  // 20 negative floors, more than the spin control shows
    SetBit(w, 17, 3, true);       // power column without the latch column
    const WordMap before = w;
    CServicePage page(7);
    page.Load(w);
    EXPECT_EQ(w, before);
    EXPECT_EQ(page.Get(idUseTable).value, 0);
    EXPECT_EQ(page.Get(idAbl).value, 0);
    EXPECT_FALSE(page.Get(idAblInverse).enabled);
    EXPECT_EQ(page.Get(106).value, 47);
    EXPECT_EQ(page.Get(110).value, 1);
    EXPECT_FALSE(page.Get(110).enabled);
    EXPECT_EQ(page.Get(idNegFloors).value, 20);
    EXPECT_EQ(page.Get(idFloor0).value, 1);
    // The table switched off greys the page out.
    EXPECT_FALSE(page.Get(idReversals).enabled);
    EXPECT_TRUE(page.Get(idUseTable).enabled);
}

TEST(ServicePage, ChangesWriteTheirBytes)
{
    WordMap w = Full();
    SetHighByte(w, 8, 85);
    CServicePage page(7);
    page.Load(w);

    page.Change(105, 1, w);  // USER1: OUTPUT
    EXPECT_EQ(GetHighByte(w, 2), 210);
    EXPECT_EQ(page.UserList(1), typUserList::Output);
    EXPECT_FALSE(page.Get(107).enabled);
    page.Change(105, 0, w);  // back to INPUT
    EXPECT_EQ(GetHighByte(w, 2), 0);
    page.Change(106, 86, w);
    EXPECT_EQ(GetHighByte(w, 2), 200);
    page.Change(106, 51, w);  // the entry numbered 53
    EXPECT_EQ(GetHighByte(w, 2), 53);
    page.Change(107, 1, w);
    EXPECT_EQ(GetHighByte(w, 2), 153);
    page.Change(106, 0, w);  // entry 0 drops the inversion
    EXPECT_EQ(GetHighByte(w, 2), 0);
    EXPECT_EQ(page.Get(107).value, 0);

    SetLowByte(w, 5, 40);
    page.Change(idVoiceTestOn, 0, w);
    EXPECT_EQ(GetLowByte(w, 5), 0);
    EXPECT_EQ(page.Get(idVoiceTest).value, 0);
    EXPECT_FALSE(page.Get(idVoiceTest).enabled);

    page.Change(idLiftNumberAuto, 1, w);
    EXPECT_EQ(GetLowByte(w, 6), 255);
    EXPECT_FALSE(page.Get(idLiftNumber).enabled);

    SetLowByte(w, 7, 255);
    page.Load(w);
    page.Change(idNegFloors, 0, w);
    EXPECT_EQ(GetLowByte(w, 7), 255);
    page.Change(idFloor0, 1, w);
    EXPECT_EQ(GetLowByte(w, 7), 0x80);

    page.Change(idCanPower, 18, w);
    EXPECT_EQ(GetLowByte(w, 2), 255);
    page.Change(idCanPower, 3, w);
    EXPECT_EQ(GetLowByte(w, 2), 213);

    page.Change(133, 1, w);  // set: the bit clear
    EXPECT_EQ(GetBit(w, 13, 2), 0);
    page.Change(133, 0, w);
    EXPECT_EQ(GetBit(w, 13, 2), 1);
    page.Change(145, 1, w);
    EXPECT_EQ(GetBit(w, 13, 14), 1);
    page.Change(128, 1, w);
    EXPECT_EQ(GetBit(w, 6, 12), 1);

    // Switching the table off and on again keeps each control's own rule.
    page.Change(idUseTable, 0, w);
    EXPECT_EQ(GetHighByte(w, 8), 0);
    EXPECT_FALSE(page.Get(idFloors).enabled);
    page.Change(idUseTable, 1, w);
    EXPECT_EQ(GetHighByte(w, 8), 85);
    EXPECT_TRUE(page.Get(idFloors).enabled);
    EXPECT_FALSE(page.Get(idVoiceTest).enabled);
    EXPECT_FALSE(page.Get(107).enabled);
}

TEST(ServicePage, KindsHaveTheirControlsAndLabels)
{
    EXPECT_TRUE(CServicePage(0).Ids().empty());
    const CServicePage five(5);
    EXPECT_FALSE(five.Has(idOut1));
    EXPECT_FALSE(five.Has(136));
    EXPECT_TRUE(five.Has(142));
    EXPECT_TRUE(CServicePage(6).Has(106));
    EXPECT_FALSE(CServicePage(6).Has(105));
    EXPECT_TRUE(CServicePage(7).Has(105));
    EXPECT_EQ(CServicePage(7).Labels().size(), 26u);
    EXPECT_EQ(five.Labels().size(), 13u);

    // Parameter 94 is bit 11 on every kind.
    WordMap w;
    SetBit(w, 13, 11, true);
    CServicePage page(5);
    page.Load(w);
    EXPECT_EQ(page.Get(142).value, 1);

    WordMap d;
    EXPECT_TRUE(CServicePage::LabelDiffers(147, w, d));  // equal: highlighted the other way round
    SetHighByte(w, 8, 85);
    EXPECT_FALSE(CServicePage::LabelDiffers(147, w, d));
    SetLowByte(w, 7, 255);
    EXPECT_FALSE(CServicePage::LabelDiffers(161, w, d));
    EXPECT_TRUE(CServicePage::LabelDiffers(173, w, d));
}

TEST(Exchange, LoadingReadsParametersThenEveryWord)
{
    WordMap values, defaults;
    CWordLoader loader(values, defaults);
    CDev dev(true);
    EXPECT_TRUE(loader.Start().askParams);
    // The unit answers at the third try.
    EXPECT_TRUE(loader.Tick().askParams);
    EXPECT_TRUE(loader.Tick().askParams);
    CWordLoader::Step s = loader.Reply(Reply(0, {14, 8, 4, 0, 0}), dev);
    EXPECT_EQ(s.gauge, 4);
    EXPECT_TRUE(s.askWords);
    EXPECT_EQ(dev.m_Typ, 14);
    EXPECT_TRUE(loader.Tick().askWords);
    s = loader.Reply(WordReply(40, 1, 1), dev);  // an index past 31
    EXPECT_TRUE(s.askWords);
    EXPECT_EQ(s.gauge, -1);
    for (int i = 0; i < 31; ++i) {
        s = loader.Reply(WordReply(i, 0x100 + i, 0x200 + i), dev);
        EXPECT_EQ(s.gauge, 3 * (i + 1) + 4);
    }
    s = loader.Reply(WordReply(5, 7, 7), dev);  // the same index again: the later value
    EXPECT_EQ(s.gauge, 3 * 31 + 4);
    EXPECT_EQ(values[5], 7);
    s = loader.Reply(WordReply(31, 0x1F1F, 0x1E1E), dev);
    EXPECT_TRUE(s.done);
    EXPECT_EQ(s.gauge, 100);
    EXPECT_EQ(defaults[8], 0x208 | 0x5500);
    EXPECT_FALSE(loader.Reply(WordReply(31, 0, 0), dev).done);
}

TEST(Exchange, LoadingGivesUpOnSilenceOrAFault)
{
    WordMap values, defaults;
    CWordLoader silent(values, defaults);
    CDev dev(true);
    silent.Start();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(silent.Tick().askParams);
    EXPECT_EQ(silent.Tick().fail, IDS_NOT_RESPONDING);

    CWordLoader fault(values, defaults);
    fault.Start();
    EXPECT_EQ(fault.Reply(Reply(0, {14, 8, 4, 0, 0}, false), dev).fail, IDS_NOT_RESPONDING);

    // Words without defaults: all 32 values still end the loading; word 8's default is
    // not touched.
    WordMap v2, d2;
    CWordLoader plain(v2, d2);
    plain.Start();
    plain.Reply(Reply(0, {14, 8, 4, 0, 0}), dev);
    for (int i = 0; i < 31; ++i)
        plain.Reply(WordReply(i, i, 0, false), dev);
    EXPECT_TRUE(plain.Reply(WordReply(31, 31, 0, false), dev).done);
    EXPECT_TRUE(d2.empty());
}

// A unit silent after its parameters, or after some words, ends the load at the sixth tick
// without a word (18 s), as a silent unit does before its parameters; a word that comes
// starts the count again. The load once asked for words for ever.
TEST(Exchange, LoadingGivesUpOnAUnitSilentAfterSomeWords)
{
    struct Case
    {
        const char* what;
        int words;  // answered before the silence
    };
    const Case cases[] = {{"after the parameters", 0}, {"after three words", 3}, {"after 31 words", 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WordMap values, defaults;
        CWordLoader loader(values, defaults);
        CDev dev(true);
        loader.Start();
        EXPECT_TRUE(loader.Tick().askParams);
        EXPECT_TRUE(loader.Reply(Reply(0, {14, 8, 4, 0, 0}), dev).askWords);
        // Ticks between the words do not add up.
        for (int i = 0; i < c.words; ++i) {
            EXPECT_TRUE(loader.Tick().askWords);
            loader.Reply(WordReply(i, i, i), dev);
            EXPECT_EQ(loader.Silent(), 0);
        }
        for (int t = 1; t < CWordLoader::s_SilentTicks; ++t) {
            const CWordLoader::Step s = loader.Tick();
            EXPECT_TRUE(s.askWords) << t;
            EXPECT_EQ(s.fail, 0) << t;
            EXPECT_EQ(loader.Silent(), t);
        }
        EXPECT_EQ(loader.Tick().fail, IDS_NOT_RESPONDING);
        EXPECT_FALSE(loader.Tick().askWords) << "an ended load asks nothing more";
    }
}

TEST(Exchange, AWriteIsSavedOnlyWhenEveryByteIsConfirmed)
{
    WordMap saved = Full();
    CWriteTracker t;
    t.Sent(3, 0x12);
    t.Sent(4, 0x34);
    EXPECT_EQ(t.Confirm(3, 0x13, true, saved), CWriteTracker::Pending);  // another value
    EXPECT_EQ(t.Confirm(3, 0x12, true, saved), CWriteTracker::Pending);
    EXPECT_EQ(GetHighByte(saved, 1), 0x12);
    EXPECT_EQ(GetLowByte(saved, 2), 0);
    EXPECT_EQ(t.Confirm(4, 0x34, true, saved), CWriteTracker::Saved);
    EXPECT_FALSE(t.Awaiting());

    t.Sent(6, 1);
    t.Sent(7, 2);
    EXPECT_EQ(t.Confirm(7, 2, false, saved), CWriteTracker::Refused);
    EXPECT_FALSE(t.Awaiting());
    EXPECT_EQ(GetWord(saved, 3), 0);
}

TEST(WrenloTexts, TheEditorsRowsInBothLanguages)
{
    tavrtest::ResetStringTables();
    devsilence::Tables_rc();
    const size_t shared = g_StringLocale.size(), sharedENU = g_StringLocaleENU.size();
    tavrtest::ResetStringTables();
    Wrenlo_rc();
    WrenloENU_rc();
    // 203 rows of the editor and nine of its own (write and file failures, file filter,
    // refused files, a file value out of its range, a write with nothing to send), the
    // four lines of the load's wait (with and without the silence), and those the device
    // tools share for a peer that does not answer.
    EXPECT_EQ(g_StringLocale.size(), 216u + shared);
    EXPECT_EQ(g_StringLocaleENU.size(), 216u + sharedENU);
    g_StringENU = true;
    EXPECT_EQ(_S_(1132).ToStr(), "Waiting for the device parameters since %s");
    EXPECT_EQ(_S_(1109).ToStr(), "&Reset to last\n saved values");
    EXPECT_EQ(_S_(1928).ToStr(), "‘STOP’  button clamped");
    EXPECT_EQ(_S_(1612).ToStr(), "\"Button OUT1\" dispatcher control");
    g_StringENU = false;
    EXPECT_EQ(_S_(1804).ToStr(), "Разрешение отключения\nэлектропитания");
    EXPECT_EQ(_S_(1994).ToStr(), "94. Поддержка УКСЛ диспетчерского комплекса \"Зевр\"");
    tavrtest::ResetStringTables();
}

// Every row of the Russian table has its English row and the other way round; choice 87 of
// the input mapping (text 1687) has a row in neither and shows the missing-text form.
TEST(WrenloTexts, BothTablesHoldTheSameIds)
{
    tavrtest::ResetStringTables();
    Wrenlo_rc();
    WrenloENU_rc();
    std::vector<int> onlyRussian, onlyEnglish;
    for (const auto& row : g_StringLocale)
        if (!g_StringLocaleENU.count(row.first))
            onlyRussian.push_back(row.first);
    for (const auto& row : g_StringLocaleENU)
        if (!g_StringLocale.count(row.first))
            onlyEnglish.push_back(row.first);
    EXPECT_EQ(onlyRussian, std::vector<int>{});
    EXPECT_EQ(onlyEnglish, std::vector<int>{});
    EXPECT_EQ(g_StringLocale.count(1687), 0u);
    g_StringENU = true;
    EXPECT_EQ(_S_(1687).ToStr(), "ENU1687");
    g_StringENU = false;
    EXPECT_EQ(_S_(1687).ToStr(), "RUS1687");
    tavrtest::ResetStringTables();
}

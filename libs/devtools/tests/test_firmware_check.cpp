// The one check every programmer makes before it writes an image: a table of descriptors
// against what a device told of itself, and the readings of the devices' answers written
// out here from their documented layouts.
#include "FirmwareCheck.h"

#include "base/ErrorXML.h"
#include "bus/Firmware.h"
#include "bus/Mes.h"
#include "support/TestHome.h"
#include "testsupport/FirmwareImage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace {

// Texts as the V5 programmer's table would give them, short enough to compare; some end
// with a blank, others (4191, 4192) with their last word, as the tables' texts do.
DBString Text(int id)
{
    switch (id) {
    case 4130: return DBString("open ");
    case 4132: return DBString("not32");
    case 4191: return DBString("crc");
    case 4192: return DBString("noifd");
    case 4194: return DBString("local %d/%d");
    case 4195: return DBString("variant %d/%d");
    case 4196: return DBString("proc");
    case 4210: return DBString("device %d.%d.%d/%d.%d.%d");
    case 4211: return DBString("notfile ");
    case 4212: return DBString("length %d/%d ");
    default: return DBString("?");
    }
}

const CImageTexts kIds = {4130, 4132, 4192, 4191, 4211, 4212};

// A unit of the extended line: type 14, sub-type 0, model 0x1001, localisation 0, one
// processor (1) of variant 2.
CDeviceIdent Unit()
{
    CDeviceIdent d;
    const unsigned char answer[] = {14, 0x10, 0x01, 0, 1, 1, 2, 7, 2, 15};
    EXPECT_TRUE(DecodeProcAnswer(answer, sizeof answer, d));
    return d;
}

CImageIdent Image(void (*change)(tooltest::ImageSpec&))
{
    tavrtest::ScopedHome home;
    tooltest::ImageSpec s;
    if (change != nullptr)
        change(s);
    return ReadImageIdent(tooltest::WriteImage(home.Path() + "/fw.b05", s), kIds, Text);
}

TEST(FirmwareCheck, ATableOfDescriptorsAgainstAUnit)
{
    struct Case
    {
        const char* what;
        void (*change)(tooltest::ImageSpec&);
        CFit::typFit fit;
        const char* text;
    };
    const Case cases[] = {
        {"built for it", nullptr, CFit::fits, ""},
        {"another type", [](tooltest::ImageSpec& s) { s.cls = 13; }, CFit::otherDevice, "device 14.0.4097/13.0.4097"},
        {"another sub-type", [](tooltest::ImageSpec& s) { s.platform = 1; }, CFit::otherDevice,
         "device 14.0.4097/14.1.4097"},
        {"another model", [](tooltest::ImageSpec& s) { s.typ = 0x1002; }, CFit::otherDevice,
         "device 14.0.4097/14.0.4098"},
        {"every model of the type", [](tooltest::ImageSpec& s) { s.typ = 0xFFFF; }, CFit::fits, ""},
        {"every model of another type",
         [](tooltest::ImageSpec& s) {
             s.typ = 0xFFFF;
             s.cls = 5;
         },
         CFit::otherDevice, "device 14.0.4097/5.0.65535"},
        {"another localisation", [](tooltest::ImageSpec& s) { s.local = 1; }, CFit::otherLocal, "local 0/1"},
        {"another processor", [](tooltest::ImageSpec& s) { s.numProc = 2; }, CFit::noProc, "proc 2"},
        {"another variant", [](tooltest::ImageSpec& s) { s.typProc = 3; }, CFit::otherVariant, "variant 2/3"},
        // The first difference is the one told: the device before its processor.
        {"another model and variant",
         [](tooltest::ImageSpec& s) {
             s.typ = 7;
             s.typProc = 3;
         },
         CFit::otherDevice, "device 14.0.4097/14.0.7"},
    };
    const CDeviceIdent unit = Unit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CImageIdent image = Image(c.change);
        const CFit fit = CheckImage(image, unit);
        EXPECT_EQ(fit.fit, c.fit);
        EXPECT_EQ(FitText(fit, image, unit, Text).ToStr(), c.text);
    }
}

TEST(FirmwareCheck, OnlyWhatADeviceToldIsCompared)
{
    // A slot tells its type, sub-type and model by its device kind; its localisation and
    // processors stay unknown.
    CDeviceIdent slot;
    int revision = 0;
    ASSERT_TRUE(SlotIdent(38, slot, &revision));
    EXPECT_EQ(revision, 1);
    EXPECT_EQ(slot.type, 2);
    EXPECT_EQ(slot.subType, 1);
    EXPECT_EQ(slot.model, 2);
    CDeviceIdent none;
    EXPECT_FALSE(SlotIdent(99, none));
    const CImageIdent forSlot = Image([](tooltest::ImageSpec& s) {
        s.cls = 2;
        s.platform = 1;
        s.typ = 2;
        s.local = 9;
        s.numProc = 4;
    });
    EXPECT_TRUE(CheckImage(forSlot, slot).Fits());
    EXPECT_EQ(CheckImage(Image(nullptr), slot).fit, CFit::otherDevice);
    // A device that told nothing: nothing to refuse.
    EXPECT_TRUE(CheckImage(forSlot, none).Fits());
}

TEST(FirmwareCheck, ImagesThatCannotNameTheirDeviceAreRefusedWithTheirReason)
{
    tavrtest::ScopedHome home;
    const std::string dir = home.Path();
    auto text = [&](const std::string& path) {
        try {
            ReadImageIdent(path, kIds, Text);
        } catch (ErrorXML& e) {
            return e.m_Text.ToStr();
        }
        return std::string("read");
    };
    tooltest::ImageSpec good;
    good.size = 4096;
    const std::vector<unsigned char> whole = tooltest::MakeImage(good);
    // The image cut to its first half has no descriptor at its end.
    std::ofstream(dir + "/cut.b05", std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), 2048);
    tooltest::ImageSpec bad;
    bad.badCrc = true;
    tooltest::ImageSpec odd;
    odd.size = 1000;
    EXPECT_EQ(text(tooltest::WriteImage(dir + "/good.b05", good)), "read");
    // A text that ends with its last word is parted from the path.
    EXPECT_EQ(text(dir + "/cut.b05"), "noifd: " + dir + "/cut.b05");
    EXPECT_EQ(text(tooltest::WriteImage(dir + "/crc.b05", bad)), "crc: " + dir + "/crc.b05");
    EXPECT_EQ(text(tooltest::WriteImage(dir + "/odd.b05", odd)), "not32");
    EXPECT_EQ(text(dir + "/missing.b05").rfind("open " + dir + "/missing.b05", 0), 0u);
    // Only a regular file is an image: a pipe (refused at once, not waited on), a device, a
    // folder.
    ASSERT_EQ(::mkfifo((dir + "/pipe.b05").c_str(), 0600), 0);
    EXPECT_EQ(text(dir + "/pipe.b05"), "notfile " + dir + "/pipe.b05");
    EXPECT_EQ(text("/dev/null"), "notfile /dev/null");
    EXPECT_EQ(text(dir), "notfile " + dir);
    // A descriptor whose length is not the file's (its sum made right again).
    std::vector<unsigned char> other = whole;
    unsigned char* d = other.data() + other.size() - 64;
    d[32] = 0x00;
    d[33] = 0x08;  // 2048
    const std::uint32_t crc = CFirmware::Crc32(d, 60);
    for (int i = 0; i < 4; ++i)
        d[60 + i] = static_cast<unsigned char>(crc >> (8 * i));
    std::ofstream(dir + "/length.b05", std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    EXPECT_EQ(text(dir + "/length.b05"), "length 2048/4096 " + dir + "/length.b05");

    const CImageIdent im = ReadImageIdent(dir + "/good.b05", kIds, Text);
    EXPECT_EQ(im.cls, 14);
    EXPECT_EQ(im.typ, 0x1001);
    EXPECT_EQ(im.typProc, 2);
    EXPECT_EQ(im.factLen, 4096);
    EXPECT_EQ(im.version[3], 3);
    EXPECT_EQ(im.name.ToStr(), "LB7FW");
}

// The V7 processor descriptors, from the byte after the sub-request: type, sub-type with
// the model's bits 12-15, the model's low byte, localisation, N, N records of five bytes,
// then "T" and the build time (seconds since 1900, little-endian).
TEST(FirmwareCheck, TheV7ProcessorDescriptors)
{
    std::vector<unsigned char> d = {14, 0x12, 0x34, 3, 2, 1, 2, 7, 2, 15, 2, 15, 1, 0, 3, 'T'};
    const std::uint32_t t = 2208988800u + 86400u;  // 2 January 1970, 00:00 UTC
    for (int i = 0; i < 4; ++i)
        d.push_back(static_cast<unsigned char>((t >> (8 * i)) & 0xFF));
    CDeviceIdent id;
    ASSERT_TRUE(DecodeProcAnswer(d.data(), static_cast<int>(d.size()), id));
    EXPECT_EQ(id.type, 14);
    EXPECT_EQ(id.subType, 2);
    EXPECT_EQ(id.model, 0x1034);
    EXPECT_EQ(id.local, 3);
    ASSERT_EQ(id.cpus.size(), 2u);
    EXPECT_EQ(id.cpus[0].cpu, 1);
    EXPECT_EQ(id.cpus[0].variant, 2);
    EXPECT_EQ(id.cpus[0].version[2], 15);
    EXPECT_EQ(id.cpus[1].variant, 15);
    ASSERT_TRUE(id.builtKnown);
    EXPECT_TRUE(id.built == DBTime(static_cast<std::time_t>(86400))) << id.built.DatTimString().ToStr();
    // Two records announced, one present, no time: what is there counts.
    CDeviceIdent part;
    ASSERT_TRUE(DecodeProcAnswer(d.data(), 12, part));
    EXPECT_EQ(part.cpus.size(), 1u);
    EXPECT_FALSE(part.builtKnown);
    CDeviceIdent none;
    EXPECT_FALSE(DecodeProcAnswer(d.data(), 4, none));
    EXPECT_FALSE(none.idKnown);
}

// Payload characters of a long V5 device-parameter answer carrying unpacked bytes at
// `at`: character i holds bits 6i..6i+5 of the payload's stream, byte j its bits
// 12 + 8j .. 19 + 8j.
std::vector<unsigned char> V5Chars(int count, int at, const std::vector<unsigned>& bytes)
{
    std::vector<unsigned char> c(static_cast<size_t>(count), 0);
    for (size_t j = 0; j < bytes.size(); ++j)
        for (int b = 0; b < 8; ++b)
            if ((bytes[j] >> b) & 1u) {
                const int bit = 12 + 8 * (at + static_cast<int>(j)) + b;
                c[static_cast<size_t>(bit / 6)] |= static_cast<unsigned char>(1u << (bit % 6));
            }
    return c;
}

TEST(FirmwareCheck, TheV5LongParameterAnswer)
{
    // Unpacked bytes 17 to 20: 5, 0x21, 0x34, 2; a processor record at 21: processor 1 of
    // variant 3, version 2.4.1; an empty record ends the list.
    std::vector<unsigned char> c = V5Chars(36, 17, {5, 0x21, 0x34, 2, 0x31, 2, 4, 1, 0});
    c[4] |= 16;  // the firmware information
    c[13] = 10;  // day, month, year 2024 in two characters
    c[14] = 5;
    c[15] = 2024 & 63;
    c[16] = 2024 >> 6;
    // The message: origin 0:7 to 0:15, type 26, then the payload from character 0.
    std::vector<unsigned char> raw = {0, 7, 0, 15, 0, 26};
    raw.insert(raw.end(), c.begin(), c.end());
    CMes m;
    m.m_Len = static_cast<int>(raw.size());
    std::copy(raw.begin(), raw.end(), m.m_Mes);
    ASSERT_GT(m.m_Len, 39);
    CDeviceIdent id;
    ASSERT_TRUE(DecodeV5Params(m, id));
    EXPECT_EQ(id.type, 5);
    EXPECT_EQ(id.subType, 1);
    EXPECT_EQ(id.model, 0x2034);
    EXPECT_EQ(id.local, 2);
    ASSERT_EQ(id.cpus.size(), 1u);
    EXPECT_EQ(id.cpus[0].cpu, 1);
    EXPECT_EQ(id.cpus[0].variant, 3);
    EXPECT_EQ(id.cpus[0].version[1], 4);
    EXPECT_TRUE(id.date == DBTime(10, 5, 2024)) << id.date.DatShortString().ToStr();
    // Without the firmware information bit, or 39 bytes long: nothing told.
    CMes noBit = m;
    noBit.m_Mes[6 + 4] &= ~16;
    CDeviceIdent a, b;
    EXPECT_FALSE(DecodeV5Params(noBit, a));
    CMes shortOne = m;
    shortOne.m_Len = 39;
    EXPECT_FALSE(DecodeV5Params(shortOne, b));
    EXPECT_FALSE(a.idKnown || b.idKnown);
}

}  // namespace

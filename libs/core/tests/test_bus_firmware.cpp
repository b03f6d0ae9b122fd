// Firmware image files with their 64-byte descriptor, and the unit memory copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/ErrorXML.h"
#include "bus/Firmware.h"
#include "bus/NvRam.h"
#include "support/TestHome.h"

namespace {

using Bytes = std::vector<unsigned char>;

void Put32(Bytes& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// Bitwise CRC-32 (reflected 0xEDB88320, init and final XOR all ones).
std::uint32_t RefCrc32(const unsigned char* p, size_t n)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

// An image of `size` bytes whose last 64 bytes are a descriptor.
Bytes Image(size_t size, const std::string& name = "TAVR-UM7")
{
    Bytes b(size, 0x5A);
    size_t d = size - 64;
    for (size_t i = d; i < size; ++i)
        b[i] = 0;
    b[d + 0] = 'I';
    b[d + 1] = 'F';
    b[d + 2] = 'D';
    Put32(b, d + 8, 2208988800u + 1704067200u);  // 1 January 2024 00:00 UTC, counted from 1900
    b[d + 12] = 3;                                 // Class
    b[d + 13] = 4;                                 // Platform
    b[d + 14] = 0x34;                              // Typ 0x1234
    b[d + 15] = 0x12;
    b[d + 16] = 5;                                 // m_Local
    b[d + 17] = 6;                                 // NumProc
    b[d + 18] = 7;                                 // TypProc
    b[d + 19] = 1;                                 // Version 1.2.3.4
    b[d + 20] = 2;
    b[d + 21] = 3;
    b[d + 22] = 4;
    b[d + 23] = 8;                                 // HardBoot
    b[d + 24] = 9;                                 // SoftBoot
    Put32(b, d + 32, static_cast<std::uint32_t>(size - 100));
    for (size_t i = 0; i < name.size() && i < 8; ++i)
        b[d + 36 + i] = static_cast<unsigned char>(name[i]);
    Put32(b, d + 60, RefCrc32(&b[d], 60));
    return b;
}

class BusFirmware : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const Bytes& b)
    {
        std::string path = m_Home.Path() + "/" + name;
        tavrtest::WriteFile(path, std::string(b.begin(), b.end()));
        return path;
    }

    std::wstring LoadError(const std::string& path)
    {
        CFirmware f;
        try
        {
            f.Load(path.c_str());
        }
        catch (ErrorXML& e)
        {
            EXPECT_EQ(e.m_Code, 0);
            EXPECT_FALSE(f.IsLoaded());
            EXPECT_EQ(f.Data(), nullptr);
            return e.m_Text;
        }
        ADD_FAILURE() << "no error for " << path;
        return L"";
    }

    tavrtest::ScopedHome m_Home;
};

}  // namespace

TEST_F(BusFirmware, Crc32)
{
    const char* check = "123456789";
    EXPECT_EQ(CFirmware::Crc32(reinterpret_cast<const unsigned char*>(check), 9), 0xCBF43926u);
    EXPECT_EQ(CFirmware::Crc32(reinterpret_cast<const unsigned char*>(check), 0), 0u);
    Bytes b = Image(256);
    EXPECT_EQ(CFirmware::Crc32(b.data(), 256), RefCrc32(b.data(), 256));
}

TEST_F(BusFirmware, LoadAndDescriptor)
{
    std::string path = Write("ok.bin", Image(4096));
    CFirmware f;
    EXPECT_TRUE(f.Load(path.c_str()));
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(f.Size(), 4096);
    EXPECT_EQ(f.GetFactLen(), 4096 - 100);

    DBTime created;
    int cls = 0, platform = 0, typ = 0, local = 0, numProc = 0, typProc = 0, hardBoot = 0, softBoot = 0;
    int version[4] = {};
    DBString name;
    bool crcOk = false;
    ASSERT_TRUE(f.GetIFD(created, cls, platform, typ, local, numProc, typProc, version, hardBoot, softBoot, name,
                         crcOk));
    EXPECT_TRUE(crcOk);
    EXPECT_EQ(created.GetTime(), 1704067200);
    EXPECT_EQ(cls, 3);
    EXPECT_EQ(platform, 4);
    EXPECT_EQ(typ, 0x1234);
    EXPECT_EQ(local, 5);
    EXPECT_EQ(numProc, 6);
    EXPECT_EQ(typProc, 7);
    EXPECT_EQ(std::vector<int>(version, version + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(hardBoot, 8);
    EXPECT_EQ(softBoot, 9);
    EXPECT_EQ(name, L"TAVR-UM7");  // eight letters without a zero byte

    // A shorter name ends at its zero byte.
    std::string shortPath = Write("short.bin", Image(128, "UM"));
    EXPECT_TRUE(f.Load(shortPath.c_str()));
    ASSERT_TRUE(f.GetIFD(created, cls, platform, typ, local, numProc, typProc, nullptr, hardBoot, softBoot, name,
                         crcOk));
    EXPECT_EQ(name, L"UM");
    EXPECT_EQ(f.Size(), 128);
}

TEST_F(BusFirmware, DamagedDescriptorIsStillRead)
{
    for (size_t at : {3u, 12u, 40u, 59u})
    {
        SCOPED_TRACE(at);
        Bytes b = Image(256);
        b[256 - 64 + at] ^= 1;
        CFirmware f;
        f.Load(Write("bad.bin", b).c_str());
        DBTime created;
        int v = 0;
        DBString name;
        bool crcOk = true;
        EXPECT_TRUE(f.GetIFD(created, v, v, v, v, v, v, nullptr, v, v, name, crcOk));
        EXPECT_FALSE(crcOk);
    }

    // Without "IFD" there is no descriptor: outputs untouched.
    Bytes foreign = Image(256);
    foreign[256 - 64] = 'X';
    CFirmware f;
    f.Load(Write("foreign.bin", foreign).c_str());
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(f.GetFactLen(), -1);
    DBTime created;
    int cls = 77;
    DBString name = L"keep";
    bool crcOk = true;
    EXPECT_FALSE(f.GetIFD(created, cls, cls, cls, cls, cls, cls, nullptr, cls, cls, name, crcOk));
    EXPECT_EQ(cls, 77);
    EXPECT_EQ(name, L"keep");
}

TEST_F(BusFirmware, LoadErrors)
{
    std::string odd = Write("odd.bin", Bytes(4100, 0));
    EXPECT_EQ(LoadError(odd), DBString(odd.c_str()) + L" - (dwSize % 32) != 0");
    std::string missing = m_Home.Path() + "/missing.bin";
    EXPECT_EQ(LoadError(missing), DBString(missing.c_str()) + L" - Error open file");
    EXPECT_EQ(LoadError(m_Home.Path()), DBString(m_Home.Path().c_str()) + L" - Error open file");

    // A failed load drops the image held before.
    CFirmware f;
    f.Load(Write("ok.bin", Image(256)).c_str());
    EXPECT_THROW(f.Load(odd.c_str()), ErrorXML);
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.GetFactLen(), -1);
}

TEST_F(BusFirmware, SmallImages)
{
    CFirmware f;
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.GetFactLen(), -1);
    EXPECT_TRUE(f.Load(Write("32.bin", Bytes(32, 'I')).c_str()));
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.GetFactLen(), -1);
    EXPECT_TRUE(f.Load(Write("empty.bin", Bytes()).c_str()));
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.Size(), 0);
}

TEST(BusNvRam, ReadingOrder)
{
    CNvRam m;
    m.Clear();
    std::vector<int> got;
    for (int i = 0; i < 64; ++i)
        got.push_back(m.NextIndex());
    std::vector<int> want = {0, 8, 16};
    for (int i = 1; i < 64; ++i)
        if (i != 8 && i != 16)
            want.push_back(i);
    EXPECT_EQ(got, want);
    EXPECT_EQ(m.NextIndex(), 0);
    m.m_Index = 500;
    EXPECT_EQ(m.NextIndex(), 0);
    EXPECT_EQ(m.NextIndex(), 8);
}

TEST(BusNvRam, WordsMarksAndPresence)
{
    CNvRam m;
    unsigned short w = 9;
    EXPECT_FALSE(m.GetWord(5, w));
    EXPECT_EQ(w, 0);
    EXPECT_TRUE(m.SetWord(40, 0x0005));
    EXPECT_TRUE(m.GetMask(40));
    int present = -1;
    EXPECT_TRUE(m.ExistDev(128, present));
    EXPECT_EQ(present, 1);
    EXPECT_TRUE(m.ExistDev(129, present));
    EXPECT_EQ(present, 0);
    EXPECT_TRUE(m.ExistDev(130, present));
    EXPECT_EQ(present, 1);
    present = -1;
    EXPECT_FALSE(m.ExistDev(144, present));  // word 41 not read
    EXPECT_EQ(present, -1);
    EXPECT_FALSE(m.ExistDev(256, present));
    EXPECT_FALSE(m.ExistDev(-1, present));
    EXPECT_EQ(CNvRam::NumWordLB(255), 47);

    EXPECT_FALSE(m.GetWord(64, w));
    EXPECT_EQ(w, 0);
    unsigned char b = 0x77;
    EXPECT_FALSE(m.GetLowByte(64, b));
    EXPECT_EQ(b, 0x77);
    EXPECT_FALSE(m.GetHigByte(-1, b));
    EXPECT_FALSE(m.SetWord(64, 1));
    m.SetMask(64);
    EXPECT_FALSE(m.GetMask(64));

    m.SetWord(63, 0xBEEF);
    EXPECT_TRUE(m.GetLowByte(63, b));
    EXPECT_EQ(b, 0xEF);
    EXPECT_TRUE(m.GetHigByte(63, b));
    EXPECT_EQ(b, 0xBE);
    m.ClrMask(63);
    EXPECT_FALSE(m.GetWord(63, w));
    EXPECT_EQ(w, 0xBEEF);
}

TEST(BusNvRam, RawBytes)
{
    unsigned char raw[128];
    for (int i = 0; i < 128; ++i)
        raw[i] = static_cast<unsigned char>(i);
    CNvRam a, b;
    a = raw;
    EXPECT_EQ(a.m_Words[0], 0x0100);
    EXPECT_EQ(a.m_Words[63], 0x7F7E);
    EXPECT_FALSE(a.GetMask(0));  // marks unchanged
    a = static_cast<const unsigned char*>(nullptr);
    EXPECT_EQ(a.m_Words[0], 0x0100);
    EXPECT_FALSE(a == b);
    b = raw;
    b.SetMask(3);
    b.m_Index = 7;
    EXPECT_TRUE(a == b);
}

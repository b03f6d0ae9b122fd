// The memory image and the enciphered dump file: the check byte's vectors, the file's
// layout checked against the openssl command (an independent implementation), and the
// refusals of damaged or foreign dumps.
#include "Crypto.h"

#include "base/InstallKeys.h"
#include "support/WriteFaults.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Two upper-case digits for a byte, with no separators, the form that openssl takes after -K and
// -iv. The buffer holds the two digits and the closing zero.
std::string Hex(const std::vector<std::uint8_t>& b)
{
    std::string s;
    char t[3];
    for (auto c : b) {
        std::snprintf(t, sizeof t, "%02X", c);
        s += t;
    }
    return s;
}

// A file that cannot be opened gives an empty vector, so the tests compare sizes or contents after
// reading.
std::vector<unsigned char> Read(const std::string& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

// Replaces the old contents. The stream closes on return, so a command or a load that follows sees
// the whole file.
void Write(const std::string& p, const std::vector<unsigned char>& b)
{
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class Dump : public ::testing::Test
{
protected:
    // The home is a member and exists before SetUp() runs, so the keys land in it.
    void SetUp() override { tavrtest::WriteTestKeys(); }
    tavrtest::ScopedHome m_Home;
};

}  // namespace

TEST(HolliskCrc, Vectors)
{
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(Crypto::CRC8Dallas(abc, 3, 0), 0xA9);  // not the reflected 0x42
    std::vector<unsigned char> ff(2048, 0xFF);
    EXPECT_EQ(Crypto::CRC8Dallas(ff.data(), ff.size(), 0), 0xDE);
    // With no bytes the starting value comes back unchanged and the null pointer is not read.
    EXPECT_EQ(Crypto::CRC8Dallas(nullptr, 0, 0x5A), 0x5A);
}

TEST(HolliskNvram, RangesAndKnownBytes)
{
    NVRAM n;
    unsigned char buf[16];
    // Neither 0xFF nor 0, so the loops below prove that both halves of the buffer were written.
    std::memset(buf, 0xAB, sizeof buf);
    // Half of the range lies outside: offsets 2040 to 2047 are copied, the eight places after them
    // are filled with zeros, and the call still returns false.
    EXPECT_FALSE(n.Get(2040, buf, 16));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(buf[i], 0xFF);
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(buf[i], 0);
    // A length of zero is accepted and changes nothing, whereas a negative offset is refused.
    EXPECT_TRUE(n.Set(0, buf, 0));
    EXPECT_FALSE(n.Set(-1, buf, 4));
    EXPECT_FALSE(n.IsAllRead());
    std::vector<unsigned char> all(2048, 7);
    // Leaves just the last byte unknown, which is enough to keep IsAllRead() false until the check
    // byte is set there.
    EXPECT_TRUE(n.Set(0, all.data(), 2047));
    EXPECT_FALSE(n.IsAllRead());
    n.SetCheckByte(2047);
    EXPECT_TRUE(n.IsAllRead());
}

TEST_F(Dump, LayoutMatchesTheOpensslCommand)
{
    NVRAM n;
    std::vector<unsigned char> img(2048);
    for (int i = 0; i < 2048; ++i)
        img[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 13 + 5);
    n.Set(0, img.data(), 2048);
    const std::string dump = m_Home.Path() + "/nvram.dmp";
    ASSERT_TRUE(Crypto::SaveEncrypted(dump, n));
    const std::vector<unsigned char> cipher = Read(dump);
    // The 2048 image bytes and one check byte make 2049, and padding to AES blocks of 16 gives 129
    // * 16 = 2064.
    ASSERT_EQ(cipher.size(), 2064u);

    // The plaintext the file must hold: the image and its check byte; the command pads it.
    std::vector<unsigned char> plain = img;
    plain.push_back(Crypto::CRC8Dallas(img.data(), 2048, 0));
    const std::string in = m_Home.Path() + "/plain.bin", out = m_Home.Path() + "/ref.bin";
    Write(in, plain);
    // With -K and -iv openssl uses the key as given: no salt, and so no header in front, which
    // allows a comparison byte for byte.
    const std::string cmd = "openssl enc -aes-256-cbc -K " + Hex(tavrtest::TestKey(CInstallKeys::s_DumpKey)) +
                            " -iv " + Hex(tavrtest::TestKey(CInstallKeys::s_DumpIV)) + " -in " + in + " -out " + out;
    // Needs the openssl program on the path; a missing command gives a non-zero result and fails
    // here.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(Read(out), cipher);

    // Deciphered: 2048 bytes, the check byte, fifteen bytes of 0x0F.
    std::vector<unsigned char> raw;
    // -nopad leaves the padding in the output, where its 2064 - 2049 = 15 bytes can be checked.
    const std::string dec = "openssl enc -d -nopad -aes-256-cbc -K " +
                            Hex(tavrtest::TestKey(CInstallKeys::s_DumpKey)) + " -iv " +
                            Hex(tavrtest::TestKey(CInstallKeys::s_DumpIV)) + " -in " + dump + " -out " + out;
    ASSERT_EQ(std::system(dec.c_str()), 0);
    raw = Read(out);
    ASSERT_EQ(raw.size(), 2064u);
    EXPECT_EQ(raw[2048], plain[2048]);
    for (int i = 2049; i < 2064; ++i)
        EXPECT_EQ(raw[static_cast<size_t>(i)], 0x0F);

    NVRAM back;
    ASSERT_TRUE(Crypto::LoadEncrypted(dump, back));
    EXPECT_TRUE(back.IsAllRead());
    EXPECT_EQ(std::memcmp(back.Image(), img.data(), 2048), 0);
}

TEST_F(Dump, ClearedImageRoundTrip)
{
    const std::string dump = m_Home.Path() + "/empty.dmp";
    // An image that was never filled can be saved. Loading it marks the bytes as read, so the file
    // does not carry which bytes were known.
    ASSERT_TRUE(Crypto::SaveEncrypted(dump, NVRAM()));
    NVRAM back;
    ASSERT_TRUE(Crypto::LoadEncrypted(dump, back));
    EXPECT_TRUE(back.IsAllRead());
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(back.Image()[i], 0xFF);
}

TEST_F(Dump, ADumpOrImageThatCannotBeWrittenWholeLeavesTheOldFile)
{
    NVRAM n;
    writefaults::Target dump;
    dump.secret = true;
    dump.name = "unit.dmp";
    dump.save = [&n](const std::string& path) {
        int error = 0;
        // Success must be told twice, by the result and by an error number left at 0.
        return Crypto::SaveEncrypted(path, n, &error) && error == 0;
    };
    writefaults::ExpectOldFileKept(dump);
    EXPECT_EQ(writefaults::ExpectSaved(dump).size(), static_cast<size_t>(Crypto::DumpSize));

    writefaults::Target image;
    image.secret = true;
    image.name = "unit.bin";
    image.save = [&n](const std::string& path) { return n.Save(path); };
    writefaults::ExpectOldFileKept(image);
    // The plain image is the bare 2048 bytes, without check byte, padding or cipher.
    EXPECT_EQ(writefaults::ExpectSaved(image), std::string(2048, '\xFF'));
}

TEST_F(Dump, DamagedOrForeignDumpsAreRefusedAndLeaveTheImage)
{
    NVRAM n;
    const std::string good = m_Home.Path() + "/good.dmp";
    ASSERT_TRUE(Crypto::SaveEncrypted(good, n));
    const std::vector<unsigned char> c = Read(good);

    NVRAM target;
    const unsigned char mark = 0x42;
    // The dumps below hold 0xFF at offset 0, so a refused load that had touched the image would
    // overwrite this 0x42.
    target.Set(0, &mark, 1);
    const std::string bad = m_Home.Path() + "/bad.dmp";
    auto refused = [&](const std::vector<unsigned char>& bytes) {
        Write(bad, bytes);
        return !Crypto::LoadEncrypted(bad, target);
    };
    EXPECT_TRUE(refused(std::vector<unsigned char>(c.begin(), c.end() - 1)));  // 2063
    auto longer = c;
    longer.push_back(0);
    EXPECT_TRUE(refused(longer));  // 2065
    EXPECT_TRUE(refused({}));
    // Right length, check byte not matching: enciphered with the right key.
    std::vector<unsigned char> plain(2049, 0xFF), cipher;
    // The check byte of 2048 bytes of 0xFF is 0xDE, as the vectors test shows, so 0x00 cannot
    // match. Encrypt() pads to the usual 2064 bytes, which leaves the check byte as the sole
    // reason for refusal.
    plain[2048] = 0x00;
    ASSERT_TRUE(Crypto::Encrypt(plain, cipher));
    EXPECT_TRUE(refused(cipher));
    auto flipped = c;
    flipped[2063] ^= 0x01;  // a damaged last block fails its padding
    EXPECT_TRUE(refused(flipped));
    EXPECT_EQ(target.Image()[0], 0x42);

    // A dump of another installation (another dump key) does not load.
    const std::string keys = m_Home.Path() + "/TAVR/etc/TAVRKeys.xml";
    std::string text = tavrtest::ReadFile(keys);
    // The search text is 9 characters long, so this is the first digit of the key's value.
    // Changing it to another hex digit keeps the file well formed.
    const size_t at = text.find("DumpKey=\"") + 9;
    text[at] = text[at] == '0' ? '1' : '0';
    tavrtest::WriteFile(keys, text, 0600);
    // Makes the changed file count, in place of the keys used so far in this process.
    CInstallKeys::Reset();
    // These bytes are the undamaged dump, so the key alone is what differs.
    EXPECT_TRUE(refused(c));
    EXPECT_EQ(target.Image()[0], 0x42);
}

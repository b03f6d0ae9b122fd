// The adapter configurator without windows: the memory image and its encodings, the
// requests it sends and the replies it reads, the save's confirmation, the entry rules and
// the string tables.
#include "AdapterImage.h"
#include "QuenbyRes.h"
#include "QuenbyValidators.h"

#include "support/WriteFaults.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace adapter;

namespace {

// The two ends of the packets built here: requests go from kOwn to kUnit, and Reply names them the
// other way round so that its packet comes from the adapter.
const CIdentV7 kOwn(12345678, 0);
const CIdentV7 kUnit(4711, 33);

std::vector<unsigned char> Bytes(const CPackV7& p) { return {p.Data(), p.Data() + p.Len()}; }

// A data packet of type 3 from the adapter with the ask kind and data.
CPackV7 Reply(int kind, const std::vector<unsigned char>& data)
{
    CPackV7 p(kUnit, kOwn);
    p.SetAsk(CPackV7::typAskCmd, kind, 0, data.data(), static_cast<int>(data.size()));
    return p;
}

// An image whose settings area holds the encoding the configurator writes.
NVRAM Canonical()
{
    // A fresh image reads as 0xFF, so the whole settings area, 1024 to 3071, is zeroed first.
    // Writing back the settings read from it then changes no byte, which the comparisons of blocks
    // below rely on. The port is not set here: the 502 read later is the default of Settings.
    NVRAM m;
    std::vector<unsigned char> zero(2048, 0);
    m.Set(1024, zero.data(), 2048);
    Settings s;
    s.modbus = true;
    s.ipv6 = true;
    s.prefix = 64;
    s.address = {192, 168, 1, 50};
    inet_pton(AF_INET6, "fe80::1", &s.v6[1]);
    WriteSettings(m, s);
    return m;
}

}  // namespace

TEST(Image, BoundsOfReadingAndStoring)
{
    NVRAM m;
    EXPECT_FALSE(m.IsAllRead());
    unsigned char d[4] = {1, 2, 3, 4};
    ASSERT_TRUE(m.Get(1024, d, 4));
    EXPECT_EQ(d[0], 0xFF);
    EXPECT_EQ(d[3], 0xFF);
    d[0] = 9;
    // The settings area begins at 1024. A read below it fails and also clears the caller's buffer,
    // so the 9 put there just before becomes 0.
    EXPECT_FALSE(m.Get(1023, d, 1));
    EXPECT_EQ(d[0], 0);
    EXPECT_TRUE(m.Get(1024, d, 0));

    const unsigned char tail[2] = {0x11, 0x22};
    // Only the first of the two bytes fits, as the image ends at 3071. The call reports failure,
    // yet the byte that fits is stored and marked received.
    EXPECT_FALSE(m.Set(3071, tail, 2));
    EXPECT_TRUE(m.Received(3071));
    const unsigned char two[2] = {0x33, 0x44};
    m.Set(3070, two, 1);
    // Bytes 3070 and 3071 are inside the image and come back as stored; 3072 and 3073 are past its
    // end and are filled with 0, and the result is false.
    EXPECT_FALSE(m.Get(3070, d, 4));
    EXPECT_EQ(std::vector<unsigned char>(d, d + 4), (std::vector<unsigned char>{0x33, 0x11, 0, 0}));

    const unsigned char low[4] = {5, 6, 7, 8};
    // Bytes below 1024 are stored and the call succeeds, but they are not marked received, so they
    // do not count towards a complete read.
    EXPECT_TRUE(m.Set(100, low, 4));
    EXPECT_EQ(m.Image()[100], 5);
    EXPECT_FALSE(m.Received(100));
    EXPECT_FALSE(m.Set(3072, low, 1));
    EXPECT_FALSE(m.Set(-1, low, 1));
}

TEST(Image, CompleteOnlyWhenEveryBlockArrived)
{
    NVRAM m;
    std::vector<unsigned char> block(128, 0x5A);
    // Sixteen blocks of 128 bytes from 1024 on: the last starts at 1024 + 15 * 128 = 2944 and ends
    // at 3071, the image's last byte.
    for (int a : ReadOffsets())
        m.Set(a, block.data(), 128);
    EXPECT_TRUE(m.IsAllRead());
    EXPECT_EQ(ReadOffsets().size(), 16u);
    EXPECT_EQ(ReadOffsets().back(), 2944);

    NVRAM gap;
    // The last block is one byte short, so 3071 alone stays unreceived. That is enough to keep the
    // image incomplete until SetCheckByte marks it.
    for (int a : ReadOffsets())
        gap.Set(a, block.data(), a == 2944 ? 127 : 128);
    EXPECT_FALSE(gap.IsAllRead());
    gap.SetCheckByte(3071);
    EXPECT_TRUE(gap.IsAllRead());
}

TEST(Image, SaveWritesTheBareImage)
{
    tavrtest::ScopedHome home;
    NVRAM m;
    const std::string path = home.Path() + "/image.bin";
    ASSERT_TRUE(m.Save(path.c_str(), nullptr));
    std::ifstream f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 3072u);
    // Nothing was stored in this image, so the file must be 3072 bytes of 0xFF with no header or
    // trailer around them.
    EXPECT_EQ(bytes.find_first_not_of('\xFF'), std::string::npos);
    EXPECT_FALSE(m.Save((home.Path() + "/no/such/dir/x").c_str(), nullptr));

    writefaults::Target t;
    t.name = "image.bin";
    // The image is captured by reference, so it has to outlive the target and the checks that call
    // this function.
    t.save = [&m](const std::string& p) { return m.Save(p.c_str(), nullptr); };
    t.secret = true;
    writefaults::ExpectOldFileKept(t);
    writefaults::ExpectSaved(t);
}

TEST(Image, SettingsEncodings)
{
    NVRAM m;
    SetPort(m, aModbusPort, 502);
    // The port is kept high byte first: 502 is 0x01F6, so 0x01 comes before 0xF6. The block
    // offsets in the packets below go the other way, low byte first.
    EXPECT_EQ(m.Image()[2050], 0x01);
    EXPECT_EQ(m.Image()[2051], 0xF6);
    EXPECT_EQ(GetPort(m, aModbusPort), 502);
    SetIPv4(m, aIPv4Addr, {192, 168, 1, 10});
    EXPECT_EQ(std::vector<unsigned char>(m.Image() + 1285, m.Image() + 1289),
              (std::vector<unsigned char>{192, 168, 1, 10}));
    in6_addr a{};
    inet_pton(AF_INET6, "fe80::1", &a);
    SetIPv6(m, aIPv6Addr, a);
    EXPECT_EQ(std::memcmp(m.Image() + 2309, "fe80::1", 7), 0);
    // An IPv6 address is kept as text in a field of 40 bytes. The 7 characters of this one are
    // followed by 33 zeros, so nothing of a longer earlier text can remain.
    for (int i = 7; i < 40; ++i)
        EXPECT_EQ(m.Image()[2309 + i], 0) << i;
    in6_addr back{};
    EXPECT_TRUE(GetIPv6(m, aIPv6Addr, back));
    EXPECT_TRUE(IN6_ARE_ADDR_EQUAL(&a, &back));
    // A field that holds no address leaves the value as it was.
    in6_addr kept = a;
    // Nothing has written the gateway field, so it still holds 0xFF bytes, which are no address
    // text.
    EXPECT_FALSE(GetIPv6(m, aIPv6Gate, kept));
    EXPECT_TRUE(IN6_ARE_ADDR_EQUAL(&kept, &a));

    const unsigned char codes[16] = {0x01, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFE};
    m.Set(aRestartCodes, codes, 16);
    EXPECT_EQ(RestartCodes(m), "01 AB 00 00 00 00 00 00 00 00 00 00 00 00 00 FE");
}

TEST(Image, SettingsReadAndWrittenBack)
{
    NVRAM m = Canonical();
    const unsigned char mode = 2;
    m.Set(aIPv4Mode, &mode, 1);
    const unsigned char flag = 7;
    m.Set(aDnsManual, &flag, 1);
    Settings s;
    ReadSettings(m, s);
    EXPECT_TRUE(s.staticMode);  // any non-zero mode is a static address
    EXPECT_TRUE(s.dnsManual);
    EXPECT_TRUE(s.modbus);
    EXPECT_EQ(s.port, 502);
    EXPECT_EQ(s.prefix, 64);
    EXPECT_EQ(s.address, (IPv4{192, 168, 1, 50}));
    NVRAM out = m;
    WriteSettings(out, s);
    // The raw 2 and 7 were read as plain true, so they are written back as 1. An image holding
    // such values therefore differs from its own rewritten copy even when the user changed
    // nothing.
    EXPECT_EQ(out.Image()[aIPv4Mode], 1);
    EXPECT_EQ(out.Image()[aDnsManual], 1);
    EXPECT_EQ(out.Image()[aModbusOn], 1);
}

TEST(Image, OnlyChangedBlocksAreWritten)
{
    const NVRAM read = Canonical();
    NVRAM edit = read;
    Settings s;
    ReadSettings(read, s);
    WriteSettings(edit, s);
    EXPECT_TRUE(ChangedBlocks(edit, read).empty());
    s.port = 1502;
    WriteSettings(edit, s);
    // Changes are written in blocks of 64 bytes. The port lies at 2050 and 2051, inside the block
    // 2048 to 2111, so that block alone is listed.
    EXPECT_EQ(ChangedBlocks(edit, read), std::vector<int>{2048});
    s.staticMode = true;
    s.v6[3] = s.v6[1];
    // The port still differs from the image read, so 2048 stays in the list. Of the text fe80::1
    // the first three characters fall at 2429 to 2431, in block 2368, and the rest from 2432 on,
    // in the next block.
    WriteSettings(edit, s);
    // DNS server 2 (2429 to 2468) straddles two blocks.
    EXPECT_EQ(ChangedBlocks(edit, read), (std::vector<int>{1280, 2048, 2368, 2432}));
}

TEST(Requests, LaidOutByteForByte)
{
    // Checks the header the asks share and returns what follows it. The source is at bytes 3 to 6,
    // the destination at 7 to 10, the packet type at 12 and the kind with the top bit set at 13,
    // so kind 7 reads 0x87. The ask's own data starts at byte 14.
    auto head = [](const CPackV7& p, int kind) {
        std::vector<unsigned char> b = Bytes(p);
        EXPECT_EQ(b[0], 4);
        EXPECT_EQ(b[12], 3);
        EXPECT_EQ(b[13], 0x80 | kind);
        unsigned char src[4], dst[4];
        kOwn.GetValue(src);
        kUnit.GetValue(dst);
        EXPECT_EQ(std::memcmp(b.data() + 3, src, 4), 0);
        EXPECT_EQ(std::memcmp(b.data() + 7, dst, 4), 0);
        return std::vector<unsigned char>(b.begin() + 14, b.end());
    };
    EXPECT_TRUE(head(Who(kOwn, kUnit), 0).empty());
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(head(Who(kOwn, kUnit, key), 0), std::vector<unsigned char>(key, key + 16));
    // The offset goes low byte first: 1152 is 0x0480, sent as 0x80, 0x04. Then come the byte count
    // and a last byte that is 0 for a read and 1 for a write.
    EXPECT_EQ(head(BlockRead(kOwn, kUnit, 1152), 1), (std::vector<unsigned char>{0x80, 0x04, 128, 0}));
    std::vector<unsigned char> block(64);
    for (int i = 0; i < 64; ++i)
        block[i] = static_cast<unsigned char>(i);
    // A write carries 64 bytes, half of what a read asks for, and has the same four bytes in front
    // of them.
    std::vector<unsigned char> write{0x00, 0x08, 64, 1};
    write.insert(write.end(), block.begin(), block.end());
    EXPECT_EQ(head(BlockWrite(kOwn, kUnit, 2048, block.data()), 1), write);
    EXPECT_TRUE(head(Restart(kOwn, kUnit), 2).empty());
    EXPECT_TRUE(head(Status(kOwn, kUnit), 4).empty());
    EXPECT_EQ(head(Statistics(kOwn, kUnit, 1), 7), std::vector<unsigned char>{1});

    // 1 January 2025, 00:00 UTC, in seconds since 1900, lowest byte first.
    const CPackV7 keep = KeepAlive(kOwn, kUnit, 1735689600);
    EXPECT_EQ(keep.Class(), CPackV7::classLink);
    EXPECT_EQ(keep.Type(), 0);
    const std::vector<unsigned char> b = Bytes(keep);
    // The data of this link packet starts at byte 13, one earlier than in the asks. 1735689600
    // plus the 2208988800 seconds from 1900 to 1970 is 3944678400, or 0xEB1F0400, which no longer
    // fits a signed 32-bit number.
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 13, b.end()),
              (std::vector<unsigned char>{0x00, 0x04, 0x1F, 0xEB}));
}

TEST(Replies, BlockCountIsTrustedOnlyAsFarAsTheDataGoes)
{
    // Offset 1000 (0x03E8, low byte first), a count of 128 and a closing byte, then the data
    // itself.
    std::vector<unsigned char> d{0xE8, 0x03, 128, 0};
    d.resize(4 + 128, 0x42);
    int offset = 0;
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(ReadBlock(Reply(1, d), offset, data));
    EXPECT_EQ(offset, 1000);
    EXPECT_EQ(data.size(), 128u);
    NVRAM m;
    // The block covers 1000 to 1127. Its first 24 bytes lie below 1024 and are stored without
    // being marked; the marks start at 1024 and stop after 1127.
    m.Set(offset, data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(m.Image()[1000], 0x42);
    EXPECT_FALSE(m.Received(1023));
    EXPECT_TRUE(m.Received(1024));
    EXPECT_TRUE(m.Received(1127));
    EXPECT_FALSE(m.Received(1128));

    // The count in the reply still says 128, but only 100 bytes follow it, and 100 are returned.
    d.resize(4 + 100);
    ASSERT_TRUE(ReadBlock(Reply(1, d), offset, data));
    EXPECT_EQ(data.size(), 100u);
    // Three bytes cannot hold the four that precede the data, so the reply is refused.
    EXPECT_FALSE(ReadBlock(Reply(1, {0x00, 0x04, 128}), offset, data));
}

TEST(Replies, StatusRecord)
{
    std::vector<unsigned char> d(245, 0);
    // Positions are counted from the start of the packet, whose ask data begins at byte 14; at(14)
    // is therefore the first byte of d.
    auto at = [&d](int byte) { return d.data() + byte - 14; };
    const unsigned char mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x0A, 0xBC};
    std::memcpy(at(14), mac, 6);
    *at(21) = 2;
    const unsigned char addr[4] = {10, 0, 0, 7};
    std::memcpy(at(26), addr, 4);
    std::memcpy(at(39), addr, 4);
    *at(55) = 5;
    std::memcpy(at(99), "2001:db8::7", 11);
    // Text that is no address clears the valid flag of its own entry only; the rest of the record
    // is still read.
    std::memcpy(at(139), "not an address", 14);
    StatusRecord s;
    ASSERT_TRUE(ReadStatus(Reply(4, d), s));
    EXPECT_EQ(s.mac, "00 1A 2B 3C 0A BC");
    // The host name is made from the last two bytes of the MAC, 0A and BC.
    EXPECT_EQ(s.host, "modbus_0ABC.local");
    EXPECT_EQ(s.mode, 2);
    EXPECT_EQ(s.address, (IPv4{10, 0, 0, 7}));
    EXPECT_EQ(s.dhcp, (IPv4{10, 0, 0, 7}));
    EXPECT_TRUE(s.ipv6);
    EXPECT_FALSE(s.ipv6Manual);
    EXPECT_TRUE(s.v6Valid[1]);
    EXPECT_FALSE(s.v6Valid[2]);
    // 245 data bytes are the least a status record may have; with 244 it is refused as a whole.
    d.pop_back();
    EXPECT_FALSE(ReadStatus(Reply(4, d), s));
}

TEST(Replies, StatisticsCounters)
{
    // Both start at 9 so that a counter the reply does not carry is seen to be set to 0 rather
    // than left alone.
    std::uint32_t accepted = 9, transferred = 9;
    ReadStatistics(Reply(7, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}), accepted, transferred);
    EXPECT_EQ(accepted, 0x04030201u);
    EXPECT_EQ(transferred, 0u);  // a reply of 20 bytes carries only the first counter
    ReadStatistics(Reply(7, {0x01, 0x02, 0x03}), accepted, transferred);
    EXPECT_EQ(accepted, 0u);
    ReadStatistics(Reply(7, {1, 0, 0, 0, 2, 0, 0, 0}), accepted, transferred);
    EXPECT_EQ(accepted, 1u);
    EXPECT_EQ(transferred, 2u);
}

TEST(Save, ABlockCountsWrittenWhenTheAdapterEchoesItsBytes)
{
    const NVRAM read = Canonical();
    NVRAM edit = read;
    Settings s;
    ReadSettings(read, s);
    s.port = 1502;
    s.staticMode = true;
    WriteSettings(edit, s);
    CSaveTracker t;
    EXPECT_EQ(t.Begin(edit, read), (std::vector<int>{1280, 2048}));
    EXPECT_TRUE(t.Pending());
    std::vector<std::uint8_t> old(read.Image() + 2048, read.Image() + 2112);
    // Confirm compares the reply with the edited image. The old bytes still hold port 502 instead
    // of 1502, so the block stays pending.
    EXPECT_FALSE(t.Confirm(2048, old));  // the adapter still holds the old bytes
    // A 128-byte reply that covers a written block confirms it.
    std::vector<std::uint8_t> wide(edit.Image() + 1280, edit.Image() + 1408);
    EXPECT_TRUE(t.Confirm(1280, wide));
    EXPECT_EQ(t.Left(), 1);
    // These 52 bytes include the changed port and all match, but a block is confirmed only by a
    // reply that covers its full 64 bytes.
    std::vector<std::uint8_t> part(edit.Image() + 2048, edit.Image() + 2100);
    EXPECT_FALSE(t.Confirm(2048, part));
    EXPECT_TRUE(t.Confirm(2048, std::vector<std::uint8_t>(edit.Image() + 2048, edit.Image() + 2112)));
    EXPECT_FALSE(t.Pending());
    // A save with nothing pending remains active until End is called; after that even a matching
    // reply confirms nothing.
    EXPECT_TRUE(t.Active());
    t.End();
    EXPECT_FALSE(t.Confirm(2048, std::vector<std::uint8_t>(edit.Image() + 2048, edit.Image() + 2112)));

    CSaveTracker none;
    EXPECT_TRUE(none.Begin(read, read).empty());
    EXPECT_FALSE(none.Pending());
}

TEST(Entry, AddressesNumbersAndKeys)
{
    IPv4 a{};
    // A blank after the address is accepted, one before it is not.
    EXPECT_TRUE(entry::ReadIPv4("192.168.1.10 ", a));
    EXPECT_EQ(a, (IPv4{192, 168, 1, 10}));
    EXPECT_FALSE(entry::ReadIPv4(" 192.168.1.10", a));
    EXPECT_FALSE(entry::ReadIPv4("192.168.1.256", a));
    EXPECT_FALSE(entry::ReadIPv4("", a));

    in6_addr v6{};
    ASSERT_TRUE(entry::ReadIPv6("10.1.2.3", v6));
    EXPECT_TRUE(IN6_IS_ADDR_V4MAPPED(&v6));
    EXPECT_EQ(entry::IPv6Text(v6), "10.1.2.3");
    ASSERT_TRUE(entry::ReadIPv6("0.0.0.0", v6));
    EXPECT_EQ(entry::IPv6Text(v6), "0.0.0.0");
    ASSERT_TRUE(entry::ReadIPv6("fe80::1", v6));
    EXPECT_EQ(entry::IPv6Text(v6), "fe80::1");
    EXPECT_EQ(entry::IPv6Text(in6_addr{}), "::");
    in6_addr kept = v6;
    // A refused text leaves the caller's value untouched.
    EXPECT_FALSE(entry::ReadIPv6("fe80::zz", kept));
    EXPECT_TRUE(IN6_ARE_ADDR_EQUAL(&kept, &v6));

    EXPECT_FALSE(entry::ReadIPv4("300.1.2.3", a));
    EXPECT_FALSE(entry::ReadIPv4("1.2.3.4junk", a));
    EXPECT_FALSE(entry::ReadIPv4("-1.2.3.4", a));
    EXPECT_FALSE(entry::ReadIPv6("::ffff:300.1.2.3", kept));

    const struct
    {
        const char* key;
        entry::typKey rule;
    } keys[] = {
        {"abc12345", entry::keyGood},  {"abc1234", entry::keyWeak},   {"abcdefgh", entry::keyWeak},
        {"12345678", entry::keyWeak},  {"aab12345", entry::keyGood},  {"aaab1234", entry::keyWeak},
        {"", entry::keyEmpty},         {"ключ1234", entry::keyWeak},
    };
    // The rows around each limit: eight characters pass where seven do not, letters and digits are
    // both needed, and two equal characters in a row pass where three do not. Runs such as abc or
    // 12345 are no obstacle. The Cyrillic key has eight characters and digits too, yet is weak.
    for (const auto& k : keys)
        EXPECT_EQ(entry::KeyRule(k.key), k.rule) << k.key;
}

TEST(QuenbyTexts, BothTablesHoldTheSameRows)
{
    // The tables are global, so they are emptied before they are filled and again at the end,
    // which keeps the rows from reaching other tests.
    tavrtest::ResetStringTables();
    Quenby_rc();
    QuenbyENU_rc();
    // The configurator's 278 rows and ten of its own (the save's outcome, the prefix rule,
    // the settings file's errors, the causes of a silence over IP).
    EXPECT_EQ(g_StringLocale.size(), 288u);
    EXPECT_EQ(g_StringLocaleENU.size(), 288u);
    // With equal sizes, finding each Russian id in the English table is enough to show that both
    // hold the same ids.
    for (const auto& [id, text] : g_StringLocale)
        EXPECT_TRUE(g_StringLocaleENU.count(id)) << id;
    g_StringENU = true;
    EXPECT_EQ(_S_(11024).ToStr(), "Selected CAN bus device does not respond");
    EXPECT_EQ(_S_(10057).ToStr(), "ENU10057");
    EXPECT_EQ(_S_(10117).ToStr(), "UTC+14:00 Kiribati (Line Islands)");
    const std::string rule = (_S_(10127) + _S_(10128) + _S_(10129) + _S_(10130) + _S_(10131)).ToStr();
    EXPECT_EQ(rule.find("Invalid key.\n\nA valid key:\n1. "), 0u);
    // The language switch is global as well and is turned back before the Russian texts are looked
    // up.
    g_StringENU = false;
    EXPECT_EQ(_S_(11024).ToStr(), "Устройство с указанным номером на шине CAN не отвечает");
    EXPECT_EQ(_S_(10057).ToStr(), "RUS10057");
    EXPECT_EQ(_S_(10071).ToStr().rfind("UTC-9:30", 0), 0u);
    tavrtest::ResetStringTables();
}

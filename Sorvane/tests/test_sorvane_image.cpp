// The image files the tool loads: taken whole at the device's length only, with the
// version, activity mark and Ethernet address the load asks about read from their places.
#include "SorvaneImage.h"

#include "support/WriteFaults.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

namespace {

std::string Bytes(size_t n)
{
    std::string s(n, '\0');
    // Seven shares no factor with 256, so 256 neighbouring bytes all differ (3, 10, 17, up to 255
    // at index 36, then 6) and a copy shifted by a few bytes fails the comparison.
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7 + 3);
    return s;
}

}  // namespace

TEST(SorvaneImage, TakenOnlyWholeAtTheDevicesLength)
{
    tavrtest::ScopedHome home;
    struct Case
    {
        const char* what;
        bool unit;
        long length;
        sorvane::ImageFile::Result result;
    };
    // The unit flag decides which length counts: the same 2048 bytes pass as a controller's image
    // and fail as a unit's.
    const Case cases[] = {
        {"unit image", true, 64, sorvane::ImageFile::ok},
        {"controller image", false, 2048, sorvane::ImageFile::ok},
        {"empty file", true, 0, sorvane::ImageFile::badLength},
        {"unit image one short", true, 63, sorvane::ImageFile::badLength},
        {"unit image one long", true, 65, sorvane::ImageFile::badLength},
        {"controller's image for a unit", true, 2048, sorvane::ImageFile::badLength},
        {"unit's image for a controller", false, 64, sorvane::ImageFile::badLength},
        {"controller image one long", false, 2049, sorvane::ImageFile::badLength},
    };
    const std::string path = home.Path() + "/image.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = Bytes(static_cast<size_t>(c.length));
        tavrtest::WriteFile(path, bytes);
        const sorvane::ImageFile f = sorvane::ReadImage(path, c.unit);
        EXPECT_EQ(f.result, c.result);
        // The length found is reported for refused files too: the 65-byte case expects 65 beside
        // badLength.
        EXPECT_EQ(f.length, c.length);
        if (c.result == sorvane::ImageFile::ok) {
            ASSERT_EQ(f.bytes.size(), bytes.size());
            EXPECT_EQ(std::memcmp(f.bytes.data(), bytes.data(), bytes.size()), 0);
        } else {
            EXPECT_TRUE(f.bytes.empty());
        }
    }

    const sorvane::ImageFile missing = sorvane::ReadImage(home.Path() + "/none.bin", true);
    EXPECT_EQ(missing.result, sorvane::ImageFile::cannotOpen);
    EXPECT_EQ(missing.error, ENOENT);
    // A folder picked by name is no image.
    ASSERT_EQ(::mkdir((home.Path() + "/dir.bin").c_str(), 0755), 0);
    // Only a refusal is asked for, not which one: on Linux a folder can be opened for reading and
    // fails at the read instead.
    EXPECT_NE(sorvane::ReadImage(home.Path() + "/dir.bin", true).result, sorvane::ImageFile::ok);
}

TEST(SorvaneImage, AnImageThatCannotBeWrittenWholeLeavesTheOldFile)
{
    const std::vector<unsigned char> image(sorvane::s_ControllerImage, 0x5A);
    writefaults::Target t;
    t.name = "unit.N0700135";
    t.secret = true;
    // WriteImage returns 0 on success, turned here into the true that save reports. The lambda
    // holds image by reference, so image must outlive t.
    t.save = [&image](const std::string& path) { return sorvane::WriteImage(path, image) == 0; };
    writefaults::ExpectOldFileKept(t);
    EXPECT_EQ(writefaults::ExpectSaved(t), std::string(image.begin(), image.end()));
}

TEST(SorvaneImage, WhatTheLoadAsksAbout)
{
    tavrtest::ScopedHome home;
    std::string unit = Bytes(64);
    // The version is stored low byte first: 0x23 then 0x01 read as 0x0123.
    unit[0] = 0x23;
    unit[1] = 0x01;
    unit[17] = 0x55;
    const std::string path = home.Path() + "/unit.bin";
    tavrtest::WriteFile(path, unit);
    sorvane::ImageFile f = sorvane::ReadImage(path, true);
    ASSERT_EQ(f.result, sorvane::ImageFile::ok);
    EXPECT_EQ(f.Version(), 0x0123);
    EXPECT_TRUE(f.Active());
    // One bit away from 0x55, so a check that took any nonzero mark as active would fail here.
    unit[17] = 0x54;
    tavrtest::WriteFile(path, unit);
    EXPECT_FALSE(sorvane::ReadImage(path, true).Active());

    std::string controller = Bytes(2048);
    const char mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    // The address begins with a zero byte, so its length is passed: read as a C string it would be
    // empty, and the image would shrink to 2042 bytes and be refused.
    controller.replace(150, 6, mac, 6);
    tavrtest::WriteFile(path, controller);
    f = sorvane::ReadImage(path, false);
    ASSERT_EQ(f.result, sorvane::ImageFile::ok);
    EXPECT_EQ(std::memcmp(f.Mac(), mac, 6), 0);
}

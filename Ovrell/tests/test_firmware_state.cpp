// The firmware index (which files are images, the lookup) and the state rule that sets a
// device's firmware state against it.
#include "FirmwareManager.h"
#include "testsupport/FirmwareImage.h"

#include "base/ToolStart.h"
#include "support/OvrellTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using ovtest::FwSpec;

class Index : public ::testing::Test
{
protected:
    ovtest::CoreHome home;
    std::string Dir(const std::string& name)
    {
        const std::string d = home.Path() + "/" + name;
        fs::create_directories(d);
        return d;
    }
};

TEST_F(Index, OnlyImagesWithASoundDescriptorAreIndexedWhateverTheirNames)
{
    const std::string dir = Dir("fw");
    FwSpec a;
    ovtest::WriteFirmware(dir + "/a.txt", a);
    fs::create_directories(dir + "/sub");
    FwSpec b;
    b.cpu = 2;
    ovtest::WriteFirmware(dir + "/sub/b", b);
    std::ofstream(dir + "/odd.bin") << std::string(33, 'x');            // not a multiple of 32
    std::ofstream(dir + "/plain.bin") << std::string(64, 'x');          // no descriptor
    tooltest::ImageSpec bad;
    bad.badCrc = true;
    tooltest::WriteImage(dir + "/badcrc.bin", bad);
    fs::create_symlink(dir + "/a.txt", dir + "/link.bin");               // a link to an image counts
    fs::create_directories(home.Path() + "/elsewhere");
    ovtest::WriteFirmware(home.Path() + "/elsewhere/c.bin", a);
    fs::create_directory_symlink(home.Path() + "/elsewhere", dir + "/linkdir");  // not followed

    FirmwareContainer c;
    ASSERT_TRUE(c.AddFirmwaresFromDir(dir));
    std::vector<std::string> names;
    for (const Firmware& f : c.List())
        names.push_back(fs::path(f.file).filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b", "link.bin"}));

    // A folder that does not exist keeps the index; an empty one empties it.
    EXPECT_FALSE(c.AddFirmwaresFromDir(dir + "/none"));
    EXPECT_EQ(c.Count(), 3u);
    EXPECT_TRUE(c.AddFirmwaresFromDir(Dir("empty")));
    EXPECT_EQ(c.Count(), 0u);
}

TEST_F(Index, LookupTakesTheFirstExactFitOrAnImageForEveryModel)
{
    struct Case
    {
        const char* name;
        int type, subType, model, revision, cpu, variant;
        const char* expect;  // file name, or "" for none
    };
    const std::string dir = Dir("fw");
    FwSpec exact;
    exact.type = 5, exact.subType = 1, exact.model = 0x2034, exact.revision = 2, exact.cpu = 1, exact.variant = 0;
    ovtest::WriteFirmware(dir + "/1exact", exact);
    FwSpec any = exact;
    any.model = 0xFFFF;
    any.cpu = 2;
    ovtest::WriteFirmware(dir + "/2any", any);
    FirmwareContainer c;
    ASSERT_TRUE(c.AddFirmwaresFromDir(dir));
    const Case cases[] = {
        {"exact", 5, 1, 0x2034, 2, 1, 0, "1exact"},
        {"other revision", 5, 1, 0x2034, 3, 1, 0, ""},
        {"other variant", 5, 1, 0x2034, 2, 1, 4, ""},
        {"any model, any revision and variant", 5, 1, 0x1111, 9, 2, 7, "2any"},
        {"any model but other sub-type", 5, 2, 0x2034, 2, 2, 0, ""},
        {"other processor", 5, 1, 0x2034, 2, 3, 0, ""},
    };
    for (const Case& k : cases) {
        auto fw = c.FindFirmware(k.type, k.subType, k.model, k.revision, k.cpu, k.variant);
        EXPECT_EQ(fw ? fs::path(fw->file).filename().string() : std::string(), k.expect) << k.name;
    }
}

TEST_F(Index, AnArchiveIsUnpackedWithItsLinksDroppedAndItsPathsPassedUnchanged)
{
    const std::string src = Dir("src dir; 'quoted'");
    FwSpec a;
    ovtest::WriteFirmware(src + "/a.bin", a);
    fs::create_symlink(home.Path() + "/outside.bin", src + "/link.bin");
    ovtest::WriteFirmware(home.Path() + "/outside.bin", a);
    const std::string archive = home.Path() + "/fw; $(touch pwned).zip";
    CToolCmd zip;
    zip.program = "sh";
    zip.args = {"-c", "cd \"$0\" && zip -q -y -r \"$1\" .", src, archive};
    ASSERT_EQ(CToolStart::RunAndWait(zip, 20000).status, 0);

    FirmwareManager fm;
    std::vector<std::string> reports;
    fm.onError = [&](const std::string& t) { reports.push_back(t); };
    const std::string dir = home.Path() + "/unpacked/";
    EXPECT_TRUE(fm.AddFirmwaresFromArchive(archive, dir));
    EXPECT_EQ(fm.Count(), 1u);
    EXPECT_FALSE(fs::exists(dir + "link.bin"));
    EXPECT_FALSE(fs::exists("pwned"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Загружено прошивок:1 " + archive + dir);

    // A damaged archive empties the index; a missing one leaves it.
    std::ofstream(home.Path() + "/bad.zip") << "not a zip";
    EXPECT_FALSE(fm.AddFirmwaresFromArchive(home.Path() + "/bad.zip", dir));
    EXPECT_EQ(fm.Count(), 0u);
    // A folder the operator chose keeps its links.
    ASSERT_TRUE(fm.AddFirmwaresFromDirectory(src));
    EXPECT_EQ(reports.back(), "Загружено прошивок:2 " + src);
    EXPECT_FALSE(fm.AddFirmwaresFromArchive(home.Path() + "/missing.zip", dir));
    EXPECT_EQ(fm.Count(), 2u);
    EXPECT_EQ(reports.back(), "Загружено прошивок:2 " + home.Path() + "/missing.zip" + dir);
}

// One device against an index of one image: the state and which processor gets a file.
TEST_F(Index, StateRule)
{
    const long long may10 = 1683712800;  // 10 May 2023 10:00 UTC
    struct Case
    {
        const char* name;
        int type;
        std::vector<std::tuple<int, int, std::array<std::uint8_t, 4>, long long>> cpus;  // cpu, variant, version, date
        std::array<int, 4> fwVersion;
        long long fwDate;
        FirmwareState expect;
        std::vector<int> withFile;
    };
    const std::array<std::uint8_t, 4> v1234{0, 2, 3, 4}, v1235{0, 2, 3, 5};
    const Case cases[] = {
        {"older version", 2, {{1, 1, v1234, 0}}, {0, 2, 3, 5}, may10, Outdated, {1}},
        {"newer version", 2, {{1, 1, {0, 2, 4, 0}, 0}}, {0, 2, 3, 5}, may10, Actual, {}},
        {"outdated beats special", 2, {{1, 1, v1234, 0}, {2, 15, v1234, 0}}, {0, 2, 3, 5}, may10, Outdated, {1}},
        {"special beats actual", 2, {{1, 1, v1235, 0}, {2, 15, v1234, 0}}, {0, 2, 3, 5}, may10, Special, {}},
        {"same day, type 7", 7, {{1, 1, v1235, may10}}, {0, 2, 3, 5}, may10 + 8 * 3600, Actual, {}},
        {"earlier day, type 7", 7, {{1, 1, v1235, may10 - 86400}}, {0, 2, 3, 5}, may10, Outdated, {1}},
        {"same day later hour, type 20", 20, {{1, 1, v1235, may10}}, {0, 2, 3, 5}, may10 + 8 * 3600, Outdated, {1}},
        {"a year later, type 2", 2, {{1, 1, v1235, may10}}, {0, 2, 3, 5}, may10 + 365 * 86400, Actual, {}},
        {"no image fits", 2, {{3, 1, v1234, 0}}, {0, 2, 3, 5}, may10, NotSupported, {}},
        {"no processor", 2, {}, {0, 2, 3, 5}, may10, NotSupported, {}},
    };
    for (const Case& k : cases) {
        const std::string dir = Dir(std::string("idx-") + k.name);
        FwSpec s;
        s.type = k.type;
        for (int i = 0; i < 4; ++i)
            s.version[i] = k.fwVersion[static_cast<size_t>(i)];
        s.built = k.fwDate;
        // The image fits processor 1 of the device; processor 2 of the last case too.
        ovtest::WriteFirmware(dir + "/fw1", s);
        FirmwareManager fm;
        ASSERT_TRUE(fm.AddFirmwaresFromDirectory(dir));
        DeviceInfo info;
        info.type = static_cast<std::uint8_t>(k.type);
        info.subType = 1;
        info.model = 1;
        info.revision = 1;
        for (const auto& [cpu, variant, version, date] : k.cpus) {
            DeviceInfo::ProcessorInfo p;
            p.cpu = static_cast<std::uint8_t>(cpu);
            p.variant = static_cast<std::uint8_t>(variant);
            p.version = version;
            p.date = date != 0 ? DBTime(static_cast<std::time_t>(date)) : DBTime();
            p.file = "stale";
            info.cpus[cpu] = p;
        }
        StateCell state;
        fm.UpdateDeviceState(state, info);
        EXPECT_EQ(state.Get(), k.expect) << k.name;
        std::vector<int> withFile;
        for (const auto& [n, p] : info.cpus)
            if (!p.file.empty())
                withFile.push_back(n);
        EXPECT_EQ(withFile, k.withFile) << k.name;
    }
}

TEST_F(Index, NoIndexGivesLinkAndAnUnknownDeviceIsNotSupported)
{
    FirmwareManager fm;
    DeviceInfo info;
    StateCell state;
    fm.UpdateDeviceState(state, info);
    EXPECT_EQ(state.Get(), Link);
    const std::string dir = Dir("fw");
    ovtest::WriteFirmware(dir + "/a", FwSpec());
    fm.AddFirmwaresFromDirectory(dir);
    fm.UpdateDeviceState(state, info);
    EXPECT_EQ(state.Get(), NotSupported);
}

}  // namespace

// The one opener of the files the programs read: what stands in a settings file's place is
// taken only when it is a regular file of the user's own or the administrator's, opened
// without blocking; a pipe, a folder, a device and another user's link or file are set
// aside with their reason, and a missing file is just missing.
#include "file/AtomicFile.h"
#include "file/ReadFile.h"
#include "support/TestHome.h"
#include "support/WriteFaults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace tavrtest;

namespace {

TEST(ReadSettingsFile, OnlyARegularFileOfOursIsRead)
{
    ScopedHome home;
    const std::string dir = home.Path() + "/etc";
    ::mkdir(dir.c_str(), 0700);
    const std::string target = dir + "/real.xml";
    WriteFile(target, "<a/>");
    struct Row
    {
        const char* what;
        std::function<void(const std::string&)> make;
        CFileRead::typState state;
        int error;
    };
    const Row rows[] = {
        {"a file", [&](const std::string& p) { WriteFile(p, "<a/>"); }, CFileRead::stateRead, 0},
        {"an empty file", [&](const std::string& p) { WriteFile(p, ""); }, CFileRead::stateRead, 0},
        {"missing", [](const std::string&) {}, CFileRead::stateMissing, ENOENT},
        {"a pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, CFileRead::stateRefused,
         CAtomicFile::errNotRegular},
        {"a folder", [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, CFileRead::stateRefused, EISDIR},
        {"a device", [](const std::string& p) { ::symlink("/dev/zero", p.c_str()); }, CFileRead::stateRefused,
         CAtomicFile::errNotRegular},
        {"our own link to our file", [&](const std::string& p) { ::symlink(target.c_str(), p.c_str()); },
         CFileRead::stateRead, 0},
        {"another user's link", [&](const std::string& p) { writefaults::MakeForeignLink(target, p); },
         CFileRead::stateRefused, CAtomicFile::errForeignLink},
        {"our link to another user's file", [&](const std::string& p) {
             const std::string other = dir + "/other.xml";
             WriteFile(other, "<theirs/>");
             if (::chown(other.c_str(), 12345, 12345) != 0)
                 GTEST_SKIP() << "only root gives a file away";
             ::symlink(other.c_str(), p.c_str());
         },
         CFileRead::stateRefused, CFileRead::errForeignFile},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path = dir + "/TAVRClient" + std::to_string(n++) + ".xml";
        r.make(path);
        const CFileRead got = ReadSettingsFile(path);
        CAtomicFile::SetLinkUserForTest(-1);
        EXPECT_EQ(got.state, r.state);
        EXPECT_EQ(got.error, r.error);
        EXPECT_EQ(got.Unread(), r.state == CFileRead::stateRefused);
        if (r.state != CFileRead::stateRead) {
            EXPECT_TRUE(got.text.empty());
        }
        EXPECT_FALSE(FileReadReason(got.error, true).empty());
    }
    // A file past the limit is not read at all.
    const std::string big = dir + "/big.xml";
    WriteFile(big, std::string(4096, 'x'));
    const CFileRead r = ReadSettingsFile(big, 1024);
    EXPECT_EQ(r.state, CFileRead::stateFailed);
    EXPECT_EQ(r.error, EFBIG);
    EXPECT_EQ(ReadSettingsFile(big).text, std::string(4096, 'x'));
    EXPECT_EQ(FileReadReason(CAtomicFile::errNotRegular, true), "something other than a file is in the file's place");
}

}  // namespace

// The window programs' settings store: written through the one writer when it changed, its
// mode kept or narrowed, a failed write told and the old file kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>

#include "base/FileSave.h"
#include "support/WriteFaults.h"
#include "support/TestHome.h"
#include "text/StringTable.h"
#include "file/AtomicFile.h"
#include "ui/ConfigFile.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

namespace {

using writefaults::ReadAll;

mode_t ModeOf(const std::string& path)
{
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(ConfigFile, WrittenWhenChangedWithItsModeKeptOrNarrowed)
{
    tavrtest::ScopedHome home;
    const std::string path = home.Path() + "/.Tessarine";
    {
        CConfigFile c("Tessarine", "TAVR", wxString::FromUTF8(path));
        EXPECT_TRUE(c.Flush());
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing changed, nothing written";
        c.Write("/Param/OpenLink", 1L);
    }
    EXPECT_EQ(ReadAll(path), "[Param]\nOpenLink=1\n") << "a changed store is written when it goes";
    ::chmod(path.c_str(), 0640);
    {
        CConfigFile c("Tessarine", "TAVR", wxString::FromUTF8(path));
        EXPECT_EQ(c.ReadLong("/Param/OpenLink", 0), 1);
        c.Write("/Param/OpenLink", 2L);
        EXPECT_TRUE(c.Flush());
    }
    EXPECT_EQ(ModeOf(path), 0640u);
    {
        CConfigFile c("Zandor", "TAVR", wxString::FromUTF8(path));
        c.SetPrivate();
        c.DeleteEntry("/Param/OpenLink");
        EXPECT_TRUE(c.Flush());
    }
    EXPECT_EQ(ModeOf(path), 0600u) << "a store with secrets is its owner's alone";
}

TEST(ConfigFile, AStoreThatCannotBeWrittenWholeIsToldAndLeavesTheOldFile)
{
    if (g_StringLocaleENU.count(IDS_FILE_NOT_SAVED) == 0)
        TAVRLibENU_rc();
    if (g_StringLocale.count(IDS_FILE_NOT_SAVED) == 0)
        TAVRLib_rc();
    writefaults::Target t;
    t.name = ".Kordale";
    t.old = "[Window]\nLeft=10\n";
    t.save = [](const std::string& path) {
        TavrMessageBoxScript quiet;
        CConfigFile c("Kordale", "TAVR", wxString::FromUTF8(path));
        c.Write("/Window/Left", 20L);
        return c.Flush();
    };
    writefaults::ExpectOldFileKept(t);

    // The failure is told in the program's own box: its name for the title, the error icon,
    // the text in the program's language. A store failing at every flush tells it once,
    // until a flush goes through.
    tavrtest::ScopedHome home;
    TavrMessageBoxScript boxes;
    const std::string path = home.Path() + "/missing/.Kordale";
    const std::string other = home.Path() + "/.Kordale";
    {
        CConfigFile c("Kordale", "TAVR", wxString::FromUTF8(path));
        for (int i = 0; i < 3; ++i) {
            c.Write("/Window/Left", 20L + i);
            EXPECT_FALSE(c.Flush());
            EXPECT_EQ(c.Error(), ENOENT);
        }
        ASSERT_EQ(boxes.Count(), 1u) << "a run of one failure is one box";
        const TavrMessageBoxCall box = boxes.Calls()[0];
        EXPECT_EQ(box.text, toWxString(SaveFailureText(path, ENOENT)));
        EXPECT_EQ(box.caption, "Kordale") << "the store's program, whatever the process is called";
        EXPECT_TRUE(box.style & wxICON_ERROR);
        EXPECT_EQ(box.style & (wxYES_NO | wxCANCEL), 0) << "a notice";

        CConfigFile good("Kordale", "TAVR", wxString::FromUTF8(other));
        good.Write("/Window/Left", 1L);
        EXPECT_TRUE(good.Flush());
        c.Write("/Window/Left", 30L);
        EXPECT_FALSE(c.Flush());
        EXPECT_EQ(boxes.Count(), 2u) << "after a flush that went through, the failure is news again";
    }
}


// What stands in the store's place, as a later look can compare it.
std::string PlaceState(const std::string& path)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    if (S_ISLNK(st.st_mode))
        return "link " + std::to_string(st.st_uid) + " " + std::filesystem::read_symlink(path).string();
    if (S_ISFIFO(st.st_mode))
        return "pipe";
    if (S_ISDIR(st.st_mode))
        return "folder";
    return "file " + ReadAll(path);
}

void Put(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The store is read through the one opener: a pipe in its place never holds the start,
// what is no file of ours is told and never written over, and a file read only in part is
// kept beside the new one at the first write, and that is said.
TEST(ConfigFile, WhatTheStoreCouldNotReadIsToldAndNeverWrittenOver)
{
    if (g_StringLocaleENU.count(41414) == 0)
        TAVRLibENU_rc();
    if (g_StringLocale.count(41414) == 0)
        TAVRLib_rc();
    const bool english = g_StringENU;
    g_StringENU = true;
    tavrtest::ScopedHome home;
    const std::string target = home.Path() + "/target";
    Put(target, "[Window]\nLeft=10\n");
    enum typSeen { whole, setAside, inPart };
    const struct Row
    {
        const char* what;
        std::function<void(const std::string&)> make;
        typSeen seen;
        long left;  // what the store reads of /Window/Left (-1: its default)
        // What the store's file holds once it was written twice.
        const char* written = "[Window]\nLeft=30\n";
    } rows[] = {
        {"a store", [](const std::string& p) { Put(p, "[Window]\nLeft=10\n"); }, whole, 10},
        {"an empty file", [](const std::string& p) { Put(p, ""); }, whole, -1},
        {"missing", [](const std::string&) {}, whole, -1},
        {"a pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, setAside, -1},
        {"a folder", [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, setAside, -1},
        {"another user's link", [&](const std::string& p) { writefaults::MakeForeignLink(target, p); }, setAside, -1},
        // The other settings are read; the bytes are taken one character each and written
        // back as UTF-8 text, so what was there is kept beside.
        {"bytes that are no UTF-8 text", [](const std::string& p) { Put(p, "[Window]\nLeft=10\nName=\xff\xfe\n"); },
         inPart, 10, "[Window]\nLeft=30\nName=\xc3\xbf\xc3\xbe\n"},
        // The toolkit writes back a line it passed over; the whole file is kept beside all the same.
        {"a line that is no setting", [](const std::string& p) { Put(p, "[Window]\nLeft=10\nno setting here\n"); },
         inPart, 10, "[Window]\nLeft=30\nno setting here\n"},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path = home.Path() + "/.Store" + std::to_string(n++);
        r.make(path);
        const std::string before = PlaceState(path);
        TavrMessageBoxScript boxes;
        {
            CConfigFile c("Kordale", "TAVR", wxString::FromUTF8(path));
            CAtomicFile::SetLinkUserForTest(-1);
            EXPECT_EQ(c.ReadLong("/Window/Left", -1), r.left);
            const std::string problem = c.ReadProblem().ToStr();
            if (r.seen == whole) {
                EXPECT_EQ(problem, "");
            } else {
                EXPECT_NE(problem.find("The file " + path + " could not be read: "), std::string::npos) << problem;
            }
            c.Write("/Window/Left", 20L);
            EXPECT_EQ(c.Flush(), r.seen != setAside);
            c.Write("/Window/Left", 30L);
            EXPECT_EQ(c.Flush(), r.seen != setAside);
            EXPECT_EQ(c.KeptBeside(), r.seen == inPart ? path + ".unread" : "");
        }
        if (r.seen == setAside) {
            EXPECT_EQ(PlaceState(path), before) << "what was set aside is left as it was";
            EXPECT_EQ(boxes.Count(), 1u) << "told once, not at each write";
        } else {
            EXPECT_EQ(PlaceState(path), std::string("file ") + r.written);
        }
        if (r.seen == inPart) {
            EXPECT_EQ("file " + ReadAll(path + ".unread"), before) << "the file read in part is kept whole";
            EXPECT_EQ(ModeOf(path + ".unread"), 0600u);
            ASSERT_EQ(boxes.Count(), 1u) << "the kept file is said once";
            EXPECT_NE(boxes.Calls()[0].text.find(wxString::FromUTF8(path + ".unread")), wxString::npos);
        } else {
            EXPECT_FALSE(std::filesystem::exists(path + ".unread"));
        }
        if (r.seen == whole) {
            EXPECT_EQ(boxes.Count(), 0u);
        }
    }
    g_StringENU = english;
}

// A stored number outside its field is told in the words of its kind, as an option's or a
// document's is, and the default taken.
TEST(ConfigFile, AStoredNumberIsToldAsPastItsRangeOrAsNoNumber)
{
    if (g_StringLocaleENU.count(41416) == 0)
        TAVRLibENU_rc();
    const bool english = g_StringENU;
    g_StringENU = true;
    tavrtest::ScopedHome home;
    const std::string path = home.Path() + "/.Store";
    Put(path, "[P]\nA=70000\nB=99999999999999999999\nC=12abc\nD=-0\nE=80\n");
    CConfigFile c("Tessarine", "TAVR", wxString::FromUTF8(path));
    const struct
    {
        const char* key;
        long value;
        const char* told;
    } rows[] = {
        {"/P/A", 46000, "Setting /P/A: the value \"70000\" is outside its range 1...65535; 46000 is taken instead"},
        {"/P/B", 46000,
         "Setting /P/B: the value \"99999999999999999999\" is outside its range 1...65535; 46000 is taken instead"},
        {"/P/C", 46000,
         "Setting /P/C: the value \"12abc\" is not a number (its range is 1...65535); 46000 is taken instead"},
        {"/P/D", 46000, "Setting /P/D: the value \"-0\" is not a number (its range is 1...65535); 46000 is taken instead"},
        {"/P/E", 80, ""},
        {"/P/Absent", 46000, ""},
    };
    for (const auto& r : rows) {
        wxString refusal;
        EXPECT_EQ(ReadStoreNumber(c, r.key, 1, 65535, 46000, refusal), r.value) << r.key;
        EXPECT_EQ(refusal.utf8_string(), r.told);
    }
    g_StringENU = english;
}

}  // namespace

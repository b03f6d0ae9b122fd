// The window programs' settings store: written through the one writer when it changed, its
// mode kept or narrowed, a failed write told and the old file kept.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>

#include "base/FileSave.h"
#include "support/WriteFaults.h"
#include "support/TestHome.h"
#include "text/StringTable.h"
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

}  // namespace

// The window programs' settings store: written through the one writer when it changed, its
// mode kept or narrowed, a failed write told and the old file kept.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/log.h>

#include "base/FileSave.h"
#include "support/WriteFaults.h"
#include "support/TestHome.h"
#include "text/StringTable.h"
#include "ui/ConfigFile.h"
#include "ui/WxText.h"

namespace {

using writefaults::ReadAll;

class CollectLog : public wxLog
{
public:
    std::vector<wxString> errors;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Error)
            errors.push_back(msg);
    }
};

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
        wxLogNull quiet;
        CConfigFile c("Kordale", "TAVR", wxString::FromUTF8(path));
        c.Write("/Window/Left", 20L);
        return c.Flush();
    };
    writefaults::ExpectOldFileKept(t);

    // The failure goes to the toolkit's log: an error box in the program's language.
    tavrtest::ScopedHome home;
    auto* log = new CollectLog;
    wxLog* old = wxLog::SetActiveTarget(log);
    const std::string path = home.Path() + "/missing/.Kordale";
    {
        CConfigFile c("Kordale", "TAVR", wxString::FromUTF8(path));
        c.Write("/Window/Left", 20L);
        EXPECT_FALSE(c.Flush());
        EXPECT_EQ(c.Error(), ENOENT);
    }
    wxLog::SetActiveTarget(old);
    ASSERT_FALSE(log->errors.empty());
    EXPECT_EQ(log->errors[0], toWxString(SaveFailureText(path, ENOENT)));
    delete log;
}

}  // namespace

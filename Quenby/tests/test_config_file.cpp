// The settings file as the start-up and the connection dialog read it: the values the
// program wrote, a key written in clear by hand, and the defaults of a missing file.
#include "QuenbyConfig.h"

#include "QuenbyValidators.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

TEST(ConfigFile, ValuesWrittenAndDefaults)
{
    wxInitializer toolkit;
    tavrtest::ScopedHome home;
    const std::string path = home.EtcDir() + "/Quenby/config.ini";
    const quenby::ConfigFile none = quenby::ReadConfigFile(wxString::FromUTF8(path));
    EXPECT_EQ(none.cloudHost, "tavrcloud");
    EXPECT_EQ(none.guestLogin, "Guest");
    EXPECT_EQ(none.kind, 0);
    EXPECT_EQ(entry::IPv6Text(none.ipAddress), "0.0.0.0");
    EXPECT_EQ(none.ipPort, 46000);
    EXPECT_EQ(none.ipCode, 32);
    EXPECT_TRUE(none.ipKey.empty());

    tavrtest::WriteFile(path,
                        "TypeConnection=1\n[ByIp]\nIp=::1\nPort=46001\nIdent=4711\nDC=33\n"
                        "[ByKey]\nIdent=12\nPwd=Adapter8key\nDC=40\n[ByButtons]\nIdent=77\nDC=35\n"
                        "[Cloud]\nHost=cloud.example\nGuestLogin=Visitor\n");
    const quenby::ConfigFile c = quenby::ReadConfigFile(wxString::FromUTF8(path));
    EXPECT_EQ(c.cloudHost, "cloud.example");
    EXPECT_EQ(c.guestLogin, "Visitor");
    EXPECT_EQ(c.kind, 1);
    EXPECT_EQ(entry::IPv6Text(c.ipAddress), "::1");
    EXPECT_EQ(c.ipPort, 46001);
    EXPECT_EQ(c.ipIdent, 4711u);
    EXPECT_EQ(c.ipCode, 33);
    EXPECT_EQ(c.keyIdent, 12u);
    EXPECT_EQ(c.cloudKey, DBString(L"Adapter8key"));
    EXPECT_EQ(c.keyCode, 40);
    EXPECT_EQ(c.buttonsIdent, 77u);
    EXPECT_EQ(c.buttonsCode, 35);
}

namespace {

// The user's screen as the toolkit's log reaches it.
class CountingLog : public wxLog
{
public:
    int shown = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Message)
            ++shown;
    }
};

}  // namespace

// A line the toolkit cannot read used to reach the user as an error box at the start; it is
// collected for the program's log and the lines after it are still read.
TEST(ConfigFile, UnreadableLineIsCollectedNotShown)
{
    wxInitializer toolkit;
    tavrtest::ScopedHome home;
    const std::string path = home.EtcDir() + "/Quenby/config.ini";
    tavrtest::WriteFile(path, "TypeConnection=2\n[ByButtons]\nIdent 77\nDC=35\n");
    CountingLog screen;
    wxLog* old = wxLog::SetActiveTarget(&screen);
    const quenby::ConfigFile c = quenby::ReadConfigFile(wxString::FromUTF8(path));
    wxLog::SetActiveTarget(old);
    EXPECT_EQ(screen.shown, 0);
    ASSERT_EQ(c.complaints.size(), 1u);
    EXPECT_NE(c.complaints[0].find("line 3"), std::string::npos) << c.complaints[0];
    EXPECT_EQ(c.kind, 2);
    EXPECT_EQ(c.buttonsIdent, 0u);
    EXPECT_EQ(c.buttonsCode, 35);
}

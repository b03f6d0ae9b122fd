// The settings file as the start-up and the connection dialog read it: the values the
// program wrote, a key written in clear by hand, and the defaults of a missing file.
#include "QuenbyConfig.h"

#include "QuenbyValidators.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// A line the toolkit cannot read used to reach the user as the toolkit's own error box at
// the start; it is kept as a problem with its line (never its text: it may be a key written
// in clear) and the lines after it are still read.
TEST(ConfigFile, UnreadableLineIsKeptNotShown)
{
    wxInitializer toolkit;
    tavrtest::ScopedHome home;
    const std::string path = home.EtcDir() + "/Quenby/config.ini";
    tavrtest::WriteFile(path, "TypeConnection=2\n[ByButtons]\nIdent 77\nDC=35\n[ByKey\n");
    CountingLog screen;
    wxLog* old = wxLog::SetActiveTarget(&screen);
    const quenby::ConfigFile c = quenby::ReadConfigFile(wxString::FromUTF8(path));
    wxLog::SetActiveTarget(old);
    EXPECT_EQ(screen.shown, 0);
    ASSERT_EQ(c.problems.size(), 2u);
    EXPECT_EQ(c.problems[0].kind, quenby::ConfigProblem::Line);
    EXPECT_EQ(c.problems[0].line, 3);
    EXPECT_TRUE(c.problems[0].value.empty());
    EXPECT_EQ(c.problems[1].line, 5);
    EXPECT_EQ(c.kind, 2);
    EXPECT_EQ(c.buttonsIdent, 0u);
    EXPECT_EQ(c.buttonsCode, 35);
}

// Values the dialog's fields cannot hold as written used to be wrapped or clamped into others
// (Ident -5 shown as 4294967291, Port 999999 as 65535): each keeps its default and is kept
// with its line, key and value; good values around them are taken.
TEST(ConfigFile, BadValuesKeepTheirDefaultsAndAreKept)
{
    wxInitializer toolkit;
    tavrtest::ScopedHome home;
    const std::string path = home.EtcDir() + "/Quenby/config.ini";
    tavrtest::WriteFile(path,
                        "; written by hand\n"
                        "TypeConnection=7\n"
                        "[ByIp]\n"
                        "Ip=10.1.2.300\n"
                        "Port=999999\n"
                        "Ident=-5\n"
                        "DC=33\n"
                        "[ByButtons]\n"
                        "Ident=twelve\n"
                        "DC=64\n"
                        "[ByKey]\n"
                        "Ident=16711423\n"
                        "DC=31\n");
    const quenby::ConfigFile c = quenby::ReadConfigFile(wxString::FromUTF8(path));
    EXPECT_EQ(c.kind, 0);
    EXPECT_EQ(entry::IPv6Text(c.ipAddress), "0.0.0.0");
    EXPECT_EQ(c.ipPort, 46000);
    EXPECT_EQ(c.ipIdent, 0u);
    EXPECT_EQ(c.ipCode, 33);
    EXPECT_EQ(c.buttonsIdent, 0u);
    EXPECT_EQ(c.buttonsCode, 32);
    EXPECT_EQ(c.keyIdent, 0u);
    EXPECT_EQ(c.keyCode, 32);
    struct Want
    {
        quenby::ConfigProblem::typProblem kind;
        int line;
        const char* key;
        const char* value;
        long min, max;
    };
    const Want want[] = {
        {quenby::ConfigProblem::Range, 2, "TypeConnection", "7", 0, 3},
        {quenby::ConfigProblem::Address, 4, "Ip", "10.1.2.300", 0, 0},
        {quenby::ConfigProblem::Range, 5, "Port", "999999", 0, 65535},
        {quenby::ConfigProblem::Range, 6, "Ident", "-5", 0, 16711422},
        {quenby::ConfigProblem::Range, 9, "Ident", "twelve", 0, 16711422},
        {quenby::ConfigProblem::Range, 10, "DC", "64", 32, 63},
        {quenby::ConfigProblem::Range, 12, "Ident", "16711423", 0, 16711422},
        {quenby::ConfigProblem::Range, 13, "DC", "31", 32, 63},
    };
    ASSERT_EQ(c.problems.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const quenby::ConfigProblem& p = c.problems[i];
        EXPECT_EQ(p.kind, want[i].kind) << i;
        EXPECT_EQ(p.line, want[i].line) << i;
        EXPECT_EQ(p.key, want[i].key) << i;
        EXPECT_EQ(p.value, want[i].value) << i;
        EXPECT_EQ(p.min, want[i].min) << i;
        EXPECT_EQ(p.max, want[i].max) << i;
    }
}

// The adapter's address as an option would give it: a host name is resolved once when the
// file is read; one that does not resolve, or an address with a port, is told and not used.
TEST(ConfigFile, AnAddressMayBeANameThatResolves)
{
    wxInitializer toolkit;
    tavrtest::ScopedHome home;
    const std::string path = home.EtcDir() + "/Quenby/config.ini";
    tavrtest::WriteFile(path, "[ByIp]\nIp=localhost\n");
    const quenby::ConfigFile named = quenby::ReadConfigFile(wxString::FromUTF8(path));
    EXPECT_TRUE(named.problems.empty());
    const std::string shown = entry::IPv6Text(named.ipAddress);
    EXPECT_TRUE(shown == "::1" || shown.rfind("127.", 0) == 0) << shown;
    for (const char* bad : {"myhost.invalid", "10.0.0.1:46000", "[::1]"}) {
        SCOPED_TRACE(bad);
        tavrtest::WriteFile(path, std::string("[ByIp]\nIp=") + bad + "\n");
        const quenby::ConfigFile c = quenby::ReadConfigFile(wxString::FromUTF8(path));
        EXPECT_EQ(entry::IPv6Text(c.ipAddress), "0.0.0.0");
        ASSERT_EQ(c.problems.size(), 1u);
        EXPECT_EQ(c.problems[0].kind, quenby::ConfigProblem::Address);
        EXPECT_EQ(c.problems[0].value, bad);
    }
}

// Something in the file's place that is no file to read: the start is never held by a
// pipe, the defaults are taken as for a missing file, and the reason is one problem of the
// report; a value past its field is told with the field's range, not wrapped.
TEST(ConfigFile, APipeOrAFolderIsSetAsideAndToldAndNumbersStayInTheirFields)
{
    wxInitializer toolkit;
    tavrtest::ScopedHome home;
    const std::string path = home.EtcDir() + "/Quenby/config.ini";
    ::mkdir((home.EtcDir() + "/Quenby").c_str(), 0700);
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a pipe" : "a folder");
        ASSERT_EQ(fifo ? ::mkfifo(path.c_str(), 0600) : ::mkdir(path.c_str(), 0700), 0);
        const quenby::ConfigFile c = quenby::ReadConfigFile(wxString::FromUTF8(path));
        EXPECT_EQ(c.ipPort, 46000);
        ASSERT_EQ(c.problems.size(), 1u);
        EXPECT_EQ(c.problems[0].kind, quenby::ConfigProblem::File);
        EXPECT_FALSE(quenby::ConfigProblemText(c.problems[0]).empty());
        EXPECT_FALSE(quenby::ConfigProblemsText(wxString::FromUTF8(path), c.problems).empty());
        fifo ? ::unlink(path.c_str()) : ::rmdir(path.c_str());
    }
    tavrtest::WriteFile(path, "[ByIp]\nPort=18446744073709551617\nIdent=99999999999\nDC=+33\n");
    const quenby::ConfigFile c = quenby::ReadConfigFile(wxString::FromUTF8(path));
    EXPECT_EQ(c.ipPort, 46000) << "no port 1";
    EXPECT_EQ(c.ipIdent, 0u);
    EXPECT_EQ(c.ipCode, 32);
    ASSERT_EQ(c.problems.size(), 3u);
    for (const quenby::ConfigProblem& p : c.problems)
        EXPECT_EQ(p.kind, quenby::ConfigProblem::Range) << p.key;
}

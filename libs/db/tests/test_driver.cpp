// Choosing the installed ODBC driver for the dialect, from a driver list of our own.
#include "dbtest/DbTestSupport.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using dbtest::LogApp;

namespace {

// Points the driver manager at a driver list holding these sections in this order. The
// driver manager reads the folder's name once per process, so every list of a process is
// written into the same folder.
class DriverList
{
public:
    explicit DriverList(const std::vector<std::string>& names)
    {
        static tavrtest::ScopedHome home;
        std::string ini;
        for (const auto& n : names)
            ini += "[" + n + "]\nDescription=test\nDriver=/nonexistent/" + std::to_string(ini.size()) + ".so\n\n";
        tavrtest::WriteFile(home.Path() + "/odbcinst.ini", ini);
        tavrtest::WriteFile(home.Path() + "/odbc.ini", "");
        setenv("ODBCSYSINI", home.Path().c_str(), 1);
    }
};

}  // namespace

TEST(Driver, PostgreSQLUnicodeWinsWhereverItStands)
{
    LogApp app(true);
    {
        DriverList list({"PostgreSQL", "PostgreSQL ODBC Driver(UNICODE)", "PostgreSQL Unicode"});
        EXPECT_EQ(app.GetODBCDriver(), L"PostgreSQL Unicode");
        EXPECT_TRUE(SDBApp::ExistODBCDriver("PostgreSQL ODBC Driver(UNICODE)"));
    }
    {
        DriverList list({"PostgreSQL", "PostgreSQL ODBC Driver(UNICODE)"});
        EXPECT_EQ(app.GetODBCDriver(), L"PostgreSQL");
    }
    {
        // A name that only begins with the wanted one is not taken.
        DriverList list({"PostgreSQL Unicode(x64)", "PostgreSQL ANSI"});
        EXPECT_EQ(app.GetODBCDriver(), L"");
        EXPECT_FALSE(SDBApp::ExistODBCDriver("PostgreSQL Unicode"));
    }
}

TEST(Driver, SqlServerTakesTheHighestVersion)
{
    LogApp app(false);
    {
        DriverList list({"ODBC Driver 11 for SQL Server", "ODBC Driver 17 for SQL Server", "PostgreSQL Unicode"});
        EXPECT_EQ(app.GetODBCDriver(), L"ODBC Driver 17 for SQL Server");
    }
    {
        DriverList list({"ODBC Driver 11 for SQL Server", "ODBC Driver 13 for SQL Server"});
        EXPECT_EQ(app.GetODBCDriver(), L"ODBC Driver 13 for SQL Server");
    }
    {
        DriverList list({"PostgreSQL Unicode"});
        EXPECT_EQ(app.GetODBCDriver(), L"");
    }
}

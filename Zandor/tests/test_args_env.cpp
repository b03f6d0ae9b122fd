// The console's password handed over in the environment: taken at start-up unless the
// command line gives one, removed from the environment either way, and never written out.
#include "ZandorArgs.h"
#include "ZandorCore.h"
#include "support/ZandorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(ZandorArgsEnv, EnvironmentFirstCommandLineOverrides)
{
    struct Case {
        const char* env;  // nullptr: the variable is not set
        std::vector<const char*> words;
        bool given;
        const char* password;
    };
    const Case cases[] = {
        {nullptr, {"-udemo"}, false, ""},
        {"demo-2026", {"-udemo", "-rDemo"}, true, "demo-2026"},
        {"пароль", {}, true, "пароль"},                    // UTF-8 as it stands
        {"\"quoted\"", {}, true, "\"quoted\""},            // no quotes trimmed off a value
        {"", {}, true, ""},                                // an empty password is still given
        {"from-env", {"-wtyped"}, true, "typed"},          // the documented option wins
        {"from-env", {"-w\"typed\""}, true, "typed"},
        {nullptr, {"-wtyped"}, true, "typed"},
    };
    for (const Case& c : cases) {
        if (c.env != nullptr)
            ::setenv(CZandorArgs::s_PasswordEnv, c.env, 1);
        else
            ::unsetenv(CZandorArgs::s_PasswordEnv);
        std::vector<const char*> argv = c.words;
        argv.insert(argv.begin(), "/usr/bin/Zandor");
        CZandorArgs args;
        args.Parse(static_cast<int>(argv.size()), argv.data());
        const std::string what = std::string(c.env ? c.env : "(unset)") + " / " + std::to_string(c.words.size());
        EXPECT_EQ(args.PasswordGiven, c.given) << what;
        EXPECT_EQ(args.Password.ToStr(), c.password) << what;
        EXPECT_EQ(std::getenv(CZandorArgs::s_PasswordEnv), nullptr) << what;
    }
}

TEST(ZandorArgsEnv, StartTakesItAndNoLogHoldsIt)
{
    zandortest::TempHome home;
    zandortest::ResetStringTables();
    ::setenv(CZandorArgs::s_PasswordEnv, "env-S3cret", 1);
    {
        CZandorCore core;
        const char* argv[] = {"/usr/bin/Zandor", "-udemo", "-rDemo"};
        core.Start(3, argv, "C.UTF-8");
        EXPECT_TRUE(core.Args.PasswordGiven);
        EXPECT_EQ(core.Args.Password.ToStr(), "env-S3cret");
        EXPECT_EQ(core.Args.Connection.ToStr(), "Demo");
        EXPECT_EQ(std::getenv(CZandorArgs::s_PasswordEnv), nullptr);
        core.StopNoConnection();
    }
    int files = 0;
    for (const auto& f : std::filesystem::recursive_directory_iterator(home.Path() + "/TAVR"))
        if (f.is_regular_file()) {
            ++files;
            EXPECT_EQ(zandortest::ReadFile(f.path().string()).find("S3cret"), std::string::npos) << f.path();
        }
    EXPECT_GT(files, 0);
    zandortest::ResetStringTables();
}

}  // namespace

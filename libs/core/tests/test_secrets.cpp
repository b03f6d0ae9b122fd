// Secrets taken from the command line and the environment are overwritten where the
// system shows them, once read; a started program inherits no descriptor but the standard
// streams.
#include "base/AppStart.h"
#include "base/Secrets.h"
#include "base/Spawn.h"
#include "base/ToolStart.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// An argument vector in memory of its own, as main receives one.
struct Argv
{
    explicit Argv(std::vector<std::string> words)
    {
        for (const std::string& w : words)
            storage.emplace_back(w.begin(), w.end()), storage.back().push_back('\0');
        for (auto& s : storage)
            ptrs.push_back(s.data());
        ptrs.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(ptrs.size()) - 1; }
    char** argv() { return ptrs.data(); }
    // The bytes of one argument as the system would show them (zeros included).
    std::string Raw(size_t i) const { return std::string(storage[i].begin(), storage[i].end() - 1); }

    std::vector<std::vector<char>> storage;
    std::vector<char*> ptrs;
};

TEST(SecretArgs, OptionValuesAreZeroedInPlaceAndOthersKept)
{
    Argv a({"/usr/bin/Prog", "-wS3cret", "-udemo", "-k00112233", "-K", "-wagain"});
    CSecretArgs::WipeOptions(a.argc(), a.argv(), {"-w", "-k", "-K"});
    EXPECT_EQ(a.Raw(1), std::string("-w\0\0\0\0\0\0", 8));
    EXPECT_EQ(a.Raw(2), "-udemo");
    EXPECT_EQ(a.Raw(3), std::string("-k\0\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(a.Raw(4), "-K");
    EXPECT_EQ(a.Raw(5), std::string("-w\0\0\0\0\0", 7));
    EXPECT_EQ(a.Raw(0), "/usr/bin/Prog");  // the program's own name is never an option
}

TEST(SecretArgs, EnvironmentValueIsOverwrittenWhereItLives)
{
    // putenv puts this very buffer into the environment, as the start-up block would be.
    static char entry[] = "TAVR_TEST_SECRET=env-S3cret";
    ASSERT_EQ(::putenv(entry), 0);
    std::string value;
    ASSERT_TRUE(CSecretArgs::TakeEnv("TAVR_TEST_SECRET", value));
    EXPECT_EQ(value, "env-S3cret");
    EXPECT_EQ(std::getenv("TAVR_TEST_SECRET"), nullptr);
    EXPECT_EQ(std::string(entry, sizeof(entry) - 1), std::string("TAVR_TEST_SECRET=") + std::string(10, '\0'));
    EXPECT_FALSE(CSecretArgs::TakeEnv("TAVR_TEST_SECRET", value));
}

TEST(SecretArgs, EnvironmentFirstThenTheLastOptionAndBothWiped)
{
    struct Case
    {
        const char* env;
        std::vector<std::string> words;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {nullptr, {"p"}, false, ""},
        {nullptr, {"p", "-kAA", "-kBB"}, true, "BB"},
        {"EE", {"p", "-kAA"}, true, "EE"},
        {"", {"p"}, true, ""},
    };
    for (const Case& c : cases) {
        if (c.env)
            ::setenv(CSecretArgs::s_EnvUnitKey, c.env, 1);
        else
            ::unsetenv(CSecretArgs::s_EnvUnitKey);
        Argv a(c.words);
        std::string value;
        EXPECT_EQ(CSecretArgs::Take(CSecretArgs::s_EnvUnitKey, {"-k"}, a.argc(), a.argv(), value), c.found);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(std::getenv(CSecretArgs::s_EnvUnitKey), nullptr);
        for (size_t i = 1; i < c.words.size(); ++i)
            EXPECT_EQ(a.Raw(i).find_first_not_of('\0', 2), std::string::npos) << i;
    }
}

TEST(SecretArgs, WindowProgramOptionComesFromTheKeptVector)
{
    // The toolkit reads a copy of the arguments; the process's own vector is kept apart.
    Argv process({"/usr/bin/Prog", "-pTyped-1", "-v4000"});
    CSecretArgs::KeepProcessArgs(process.argc(), process.argv());
    const char* copy[] = {"/usr/bin/Prog", "-pTyped-1", "-v4000"};
    ::unsetenv(CSecretArgs::s_EnvPassword);
    CAppArgs args(3, copy, "pv");
    EXPECT_EQ(args.Secret('p', CSecretArgs::s_EnvPassword), "Typed-1");
    EXPECT_EQ(process.Raw(1), std::string("-p\0\0\0\0\0\0\0", 9));
    EXPECT_EQ(args.Value('p'), "");
    EXPECT_EQ(args.StartText("C"), " C /usr/bin/Prog -p -v4000");
    EXPECT_EQ(args.Value('v'), "4000");

    ::setenv(CSecretArgs::s_EnvPassword, "from-env", 1);
    CAppArgs again(3, copy, "pv");
    EXPECT_EQ(again.Secret('p', CSecretArgs::s_EnvPassword), "from-env");
    EXPECT_EQ(std::getenv(CSecretArgs::s_EnvPassword), nullptr);
    CSecretArgs::KeepProcessArgs(0, nullptr);
}

}  // namespace

// ---- descriptors of started programs

namespace {

TEST(SpawnActions, StartedProgramInheritsOnlyTheStandardStreams)
{
    // A descriptor some library left without close-on-exec.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    const int high = ::dup2(leaked, 200);
    ASSERT_EQ(high, 200);
    char dir[] = "/tmp/tavr-spawn-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string out = std::string(dir) + "/fds";
    const std::string script = "ls /proc/$$/fd > " + out;
    const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    const CSpawnActions files;
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", files.Get(), nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(high);
    ::close(leaked);
    std::ifstream in(out);
    std::vector<std::string> fds;
    for (std::string fd; in >> fd;)
        fds.push_back(fd);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(std::count(fds.begin(), fds.end(), "200"), 0);
    EXPECT_EQ(std::count(fds.begin(), fds.end(), std::to_string(leaked)), 0);
    EXPECT_EQ(std::count(fds.begin(), fds.end(), "1"), 1);
}

}  // namespace

namespace {

// A program waited for may have its standard error kept for the starter (a programmer's
// last line is its outcome and cause): all of it, in order, and nothing leaks to the
// program but the standard streams; without the ask nothing is kept.
TEST(SpawnActions, AWaitedProgramsStandardErrorIsKeptWhenAsked)
{
    CToolCmd cmd;
    cmd.program = "/bin/sh";
    // ls lists what it holds itself: the streams and the folder it reads (3).
    cmd.args = {"-c", "echo first >&2; echo out; printf 'last line\\n' >&2; exec ls /proc/self/fd >&2"};
    for (bool keep : {false, true}) {
        cmd.keepErr = keep;
        const CToolExit r = CToolStart::RunAndWait(cmd, 10000);
        ASSERT_TRUE(r.exited) << keep;
        EXPECT_EQ(r.status, 0) << keep;
        if (!keep) {
            EXPECT_TRUE(r.errText.empty());
            continue;
        }
        ASSERT_EQ(r.errText.rfind("first\nlast line\n", 0), 0u) << r.errText;
        // The memory file is the program's standard error and nothing more.
        std::istringstream fds(r.errText.substr(std::string("first\nlast line\n").size()));
        std::vector<int> open;
        for (int fd; fds >> fd;)
            open.push_back(fd);
        EXPECT_LE(open.size(), 4u) << r.errText;
        EXPECT_TRUE(std::all_of(open.begin(), open.end(), [](int fd) { return fd <= 3; })) << r.errText;
    }
}

// A program that is the user's once started (the report viewer) runs in a session and
// process group of its own, led by itself: whatever ends the starter's group or terminal
// passes it by. Any other program stays in the starter's.
TEST(SpawnActions, AProgramOfItsOwnLeadsASessionOthersStayInTheStarters)
{
    CToolCmd cmd;
    cmd.program = "/bin/sh";
    // Its own number, its process group and its session (the stat fields after the name).
    cmd.args = {"-c", "echo $$ $(sed 's/^.*) //' /proc/$$/stat | cut -d' ' -f3,4) >&2"};
    cmd.keepErr = true;
    for (bool own : {false, true}) {
        cmd.ownSession = own;
        const CToolExit r = CToolStart::RunAndWait(cmd, 10000);
        ASSERT_TRUE(r.exited) << own;
        std::istringstream in(r.errText);
        long pid = 0, group = 0, session = 0;
        ASSERT_TRUE(in >> pid >> group >> session) << r.errText;
        if (own) {
            EXPECT_EQ(session, pid) << r.errText;
            EXPECT_EQ(group, pid) << r.errText;
        } else {
            EXPECT_EQ(session, static_cast<long>(::getsid(0))) << r.errText;
            EXPECT_EQ(group, static_cast<long>(::getpgrp())) << r.errText;
        }
    }
}

}  // namespace

// The shared block through which later launches hand their lift to the running copy:
// its byte layout, bounded reading of what another process wrote, the checks on an
// existing block, and the hand-over between processes.
#include "ShareBlock.h"

#include "base/Utils.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>
#include <thread>
#include <vector>

extern char** environ;

namespace {

int32_t IntAt(const unsigned char* b, size_t off)
{
    int32_t v;
    std::memcpy(&v, b + off, 4);
    return v;
}

uint32_t WideAt(const unsigned char* b, size_t off, size_t index)
{
    uint32_t v;
    std::memcpy(&v, b + off + index * 4, 4);
    return v;
}

std::string UniqueName(const char* what)
{
    return std::string("kordale_test_") + what + "_" + std::to_string(getpid()) + "_" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Removes the block's name whatever the test did.
struct Unlink
{
    std::string name;
    ~Unlink() { shm_unlink(name.c_str()); }
};

// Runs one test of this program in a child process with `env` added to the environment;
// the child's pid, or 0.
pid_t SpawnChild(const std::string& test, std::vector<std::string> env)
{
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    return spawned == 0 ? pid : 0;
}

int WaitChild(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Every byte of the block behind NewLift and Heartbeat is zero: no lift, no key.
::testing::AssertionResult LiftFieldsClear(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != CShareBlock::Size)
        return ::testing::AssertionFailure() << path << " holds " << bytes.size() << " bytes";
    const size_t at = bytes.find_first_not_of('\0', CShareBlock::offSubNet);
    if (at == std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "byte " << at << " is not zero"
                                         << (at >= CShareBlock::offKey && at < CShareBlock::offCloudHost ? " (the key)" : "");
}

KordaleParams Sample()
{
    KordaleParams p;
    p.SubNet = 3;
    p.UM = 4;
    p.Slot = 5;
    p.Addr = 6;
    p.CodLift = 1002;
    p.PortDisp = 40123;
    p.AddrDisp = IP6FromStr("10.0.0.1");
    p.Ident = 123456;
    p.AddrV7 = IP6FromStr("::1");
    p.PortV7 = 4997;
    p.Key = L"00112233445566778899AABBCCDDEEFF";
    p.CloudHost = "cloud.example";
    p.Cloud = true;
    p.Mask = 8388606;
    p.Bottom = 2;
    p.NameLift = L"Лифт 1";
    p.TextLift = L"ЛБ7";
    p.Floors = L"-2,-1,1,2";
    p.StructFile = "/tmp/struct.xml";
    return p;
}

TEST(ShareBlockLayout, FieldsLandAtTheirOffsetsWithZeroBehindEachText)
{
    std::vector<unsigned char> b(CShareBlock::Size, 0xAA);
    CShareBlock::Encode(Sample(), b.data());
    EXPECT_EQ(IntAt(b.data(), 0), int32_t(0xAAAAAAAA)) << "NewLift is not the encoder's";
    EXPECT_EQ(IntAt(b.data(), 16), 3);
    EXPECT_EQ(IntAt(b.data(), 20), 4);
    EXPECT_EQ(IntAt(b.data(), 24), 5);
    EXPECT_EQ(IntAt(b.data(), 28), 6);
    EXPECT_EQ(IntAt(b.data(), 32), 1002);
    EXPECT_EQ(IntAt(b.data(), 36), 40123);
    const unsigned char mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 10, 0, 0, 1};
    EXPECT_EQ(std::memcmp(b.data() + 40, mapped, 16), 0);
    EXPECT_EQ(IntAt(b.data(), 56), 123456);
    EXPECT_EQ(b[60 + 15], 1);
    EXPECT_EQ(IntAt(b.data(), 76), 4997);
    EXPECT_EQ(WideAt(b.data(), 80, 0), uint32_t('0'));
    EXPECT_EQ(WideAt(b.data(), 80, 31), uint32_t('F'));
    EXPECT_EQ(WideAt(b.data(), 80, 32), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data()) + 212), "cloud.example");
    EXPECT_EQ(b[277], 1);
    EXPECT_EQ(b[278], 0);
    EXPECT_EQ(IntAt(b.data(), 280), 8388606);
    EXPECT_EQ(IntAt(b.data(), 284), 2);
    EXPECT_EQ(WideAt(b.data(), 288, 0), 0x41Bu);  // Л
    EXPECT_EQ(WideAt(b.data(), 288, 6), 0u);
    EXPECT_EQ(WideAt(b.data(), 804, 2), 0x37u);
    EXPECT_EQ(WideAt(b.data(), 872, 0), uint32_t('-'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data()) + 2480), "/tmp/struct.xml");
    // Every byte behind a text, up to the next field, is zero.
    for (size_t i = 804 + 3 * 4; i < 872; ++i)
        ASSERT_EQ(b[i], 0) << "byte " << i;
    for (size_t i = 2480 + 15; i < CShareBlock::Size; ++i)
        ASSERT_EQ(b[i], 0) << "byte " << i;

    KordaleParams back;
    CShareBlock::Decode(b.data(), back);
    EXPECT_EQ(back.Key, Sample().Key);
    EXPECT_EQ(back.NameLift, Sample().NameLift);
    EXPECT_EQ(back.Floors, Sample().Floors);
    EXPECT_EQ(back.StructFile, Sample().StructFile);
    EXPECT_TRUE(isEqIPv6(back.AddrDisp, Sample().AddrDisp));
    EXPECT_EQ(back.Mask, 8388606);
}

TEST(ShareBlockLayout, LongTextsAreCutToTheirFields)
{
    KordaleParams p;
    p.Key = DBString(40, L'A');
    p.CloudHost = std::string(70, 'c');
    p.NameLift = DBString(200, L'n');
    p.TextLift = DBString(20, L't');
    p.Floors = DBString(500, L'f');
    p.StructFile = std::string(300, 'w');
    std::vector<unsigned char> b(CShareBlock::Size, 0xAA);
    CShareBlock::Encode(p, b.data());
    KordaleParams back;
    CShareBlock::Decode(b.data(), back);
    EXPECT_EQ(back.Key.size(), 32u);
    EXPECT_EQ(back.CloudHost.size(), 64u);
    EXPECT_EQ(back.NameLift.size(), 128u);
    EXPECT_EQ(back.TextLift.size(), 16u);
    EXPECT_EQ(back.Floors.size(), 401u);
    EXPECT_EQ(back.StructFile.size(), 255u);
    EXPECT_EQ(b[CShareBlock::Size - 1], 0) << "the last field keeps its terminator";
}

// What another process left in the block is read within each field, whatever it holds.
TEST(ShareBlockLayout, DecodingABlockWithoutTerminatorsStaysInsideEachField)
{
    std::vector<unsigned char> b(CShareBlock::Size, 0x41);  // no zero anywhere
    // Wide fields of code points that are not characters.
    for (size_t i = 0; i < 33; ++i) {
        const uint32_t bad = i % 2 ? 0xD800u : 0x7FFFFFFFu;
        std::memcpy(b.data() + 80 + i * 4, &bad, 4);
    }
    const int32_t hugePort = 700000, deep = 1000, slot = 999;
    std::memcpy(b.data() + 36, &hugePort, 4);
    std::memcpy(b.data() + 76, &hugePort, 4);
    std::memcpy(b.data() + 284, &deep, 4);
    std::memcpy(b.data() + 24, &slot, 4);
    KordaleParams p;
    CShareBlock::Decode(b.data(), p);
    EXPECT_EQ(p.Key, DBString(32, L'\xFFFD'));
    EXPECT_EQ(p.CloudHost, std::string(64, 'A'));
    EXPECT_EQ(p.StructFile, std::string(255, 'A'));
    EXPECT_EQ(p.NameLift.size(), 128u);
    EXPECT_EQ(p.Floors.size(), 401u);
    EXPECT_EQ(p.PortDisp, 0);
    EXPECT_EQ(p.PortV7, 0);
    EXPECT_EQ(p.Bottom, 0);
    EXPECT_EQ(p.Slot, -1);
}

TEST(ShareBlockStart, FirstLaunchCreatesAPrivateBlockOfTheRightSize)
{
    Unlink u{UniqueName("create")};
    CShareBlock block(u.name);
    ASSERT_EQ(block.Begin(KordaleParams()).outcome, CShareBlock::Outcome::Running);
    const int fd = shm_open(u.name.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    EXPECT_EQ(st.st_size, off_t(2736));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    block.Close();
    EXPECT_LT(shm_open(u.name.c_str(), O_RDONLY, 0), 0) << "the running copy removes its block";
}

// An existing block that is not this user's private block of the right size is refused:
// it could be read by others (the key travels in it) or end the reader with SIGBUS.
TEST(ShareBlockStart, ForeignShortOrSquattedBlocksAreRefused)
{
    struct Case
    {
        const char* what;
        mode_t mode;
        off_t size;
        uid_t owner;  // 0: ours
    };
    std::vector<Case> cases = {
        {"world readable", 0644, 2736, 0},
        {"group writable", 0620, 2736, 0},
        {"short", 0600, 100, 0},
        {"long", 0600, 4096, 0},
    };
    if (geteuid() == 0)
        cases.push_back({"squatted", 0600, 2736, 65534});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Unlink u{UniqueName("foreign")};
        const int fd = shm_open(u.name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, c.size), 0);
        ASSERT_EQ(fchmod(fd, c.mode), 0);
        if (c.owner) {
            ASSERT_EQ(fchown(fd, c.owner, c.owner), 0);
        }
        close(fd);
        CShareBlock block(u.name);
        const CShareBlock::Result r = block.Begin(KordaleParams());
        EXPECT_EQ(r.outcome, CShareBlock::Outcome::Failed);
        EXPECT_EQ(r.step, 6);
        EXPECT_FALSE(r.why.empty());
        EXPECT_FALSE(block.IsMapped());
    }
}

// The block's name lies in a folder where no other user can take it first: the user's own
// runtime folder, else a folder of the user's own under HOME; only when neither can be had
// is it in /dev/shm, where a block another user made under the name is refused with the file
// to remove.
TEST(ShareBlockStart, TheBlockLiesWhereOnlyItsUserCanMakeIt)
{
    const tavrtest::ScopedHome home;
    const char* oldXdg = getenv("XDG_RUNTIME_DIR");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldUser = getenv("USER");
    const std::string savedUser = oldUser ? oldUser : "";
    const std::string user = UniqueName("user");
    setenv("USER", user.c_str(), 1);
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string own = home.Path() + "/TAVR/run/" + host;
    const std::string sessionRun = "/run/user/" + std::to_string(geteuid());
    struct stat sessionSt {};
    const bool session = lstat(sessionRun.c_str(), &sessionSt) == 0 && S_ISDIR(sessionSt.st_mode) &&
                         sessionSt.st_uid == geteuid() && (sessionSt.st_mode & 077) == 0;
    // Where the block lies without a runtime folder of XDG_RUNTIME_DIR.
    const std::string fallback = session ? sessionRun : own;
    char tmpl[] = "/tmp/kordale-runtime-XXXXXX";
    const std::string runtime = mkdtemp(tmpl);

    {
        SCOPED_TRACE("runtime folders");
        struct Case
        {
            const char* what;
            mode_t mode;
            uid_t owner;  // 0: ours
            bool used;    // the folder holds the block
        };
        std::vector<Case> cases = {
            {"the user's own runtime folder", 0700, 0, true},
            {"a runtime folder others may enter", 0755, 0, false},
        };
        if (geteuid() == 0)
            cases.push_back({"another user's runtime folder", 0700, 65534, false});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            chmod(runtime.c_str(), c.mode);
            ASSERT_EQ(chown(runtime.c_str(), c.owner ? c.owner : geteuid(), c.owner ? c.owner : getegid()), 0);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            EXPECT_EQ(CShareBlock::DefaultName(), (c.used ? runtime : fallback) + "/" + user + "_Kordale");
        }
        chown(runtime.c_str(), geteuid(), getegid());
        chmod(runtime.c_str(), 0700);
        unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(CShareBlock::DefaultName(), fallback + "/" + user + "_Kordale") << "no runtime folder named";
    }
    {
        SCOPED_TRACE("the user's own folder under HOME");
        ASSERT_EQ(CShareBlock::HomeFolder(), own);
        struct stat st {};
        ASSERT_EQ(lstat(own.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "made closed to others";
        struct Case
        {
            const char* what;
            std::function<void()> stage;
        };
        std::vector<Case> cases = {
            {"one that others may write", [&] { chmod((home.Path() + "/TAVR/run").c_str(), 0777); }},
            {"the machine's folder a link", [&] {
                 std::filesystem::remove_all(own);
                 symlink(runtime.c_str(), own.c_str());
             }},
        };
        if (geteuid() == 0)
            cases.push_back({"the machine's folder another user's", [&] { chown(own.c_str(), 65534, 65534); }});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::filesystem::remove_all(home.Path() + "/TAVR/run");
            ASSERT_EQ(CShareBlock::HomeFolder(), own);
            c.stage();
            EXPECT_EQ(CShareBlock::HomeFolder(), "") << "a folder where another user may put the block's name";
        }
        std::filesystem::remove_all(home.Path() + "/TAVR/run");
    }

    if (geteuid() == 0) {
        // Another user took the name in /dev/shm first: the monitor starts all the same, with
        // its runtime folder and without one; only when no folder of its own can be had, it
        // says which file is in the way.
        Unlink squat{user + "_Kordale"};
        const int fd = shm_open(squat.name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, CShareBlock::Size), 0);
        ASSERT_EQ(fchown(fd, 65534, 65534), 0);
        close(fd);
        for (const char* xdg : {runtime.c_str(), static_cast<const char*>(nullptr)}) {
            SCOPED_TRACE(xdg ? "the user's runtime folder" : "no runtime folder");
            if (xdg)
                setenv("XDG_RUNTIME_DIR", xdg, 1);
            else
                unsetenv("XDG_RUNTIME_DIR");
            const std::string path = (xdg ? std::string(xdg) : fallback) + "/" + user + "_Kordale";
            {
                CShareBlock block(CShareBlock::DefaultName());
                EXPECT_EQ(block.Begin(KordaleParams()).outcome, CShareBlock::Outcome::Running);
                EXPECT_EQ(block.Path(), path);
                struct stat st {};
                ASSERT_EQ(stat(block.Path().c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0600u);
            }
            EXPECT_NE(access(path.c_str(), F_OK), 0) << "the running copy removes its block";
        }
        if (!session) {
            SCOPED_TRACE("neither a runtime folder nor one under HOME");
            unsetenv("XDG_RUNTIME_DIR");
            ASSERT_EQ(CShareBlock::HomeFolder(), own);
            chmod((home.Path() + "/TAVR/run").c_str(), 0777);
            CShareBlock block(CShareBlock::DefaultName());
            const CShareBlock::Result r = block.Begin(KordaleParams());
            EXPECT_EQ(r.outcome, CShareBlock::Outcome::Failed);
            EXPECT_EQ(r.step, 6);
            EXPECT_NE(r.why.find("/dev/shm/" + user + "_Kordale"), std::string::npos) << r.why;
            EXPECT_NE(r.why.find("remove it"), std::string::npos) << r.why;
            chmod((home.Path() + "/TAVR/run").c_str(), 0700);
        }
    }
    rmdir(runtime.c_str());
    if (oldXdg)
        setenv("XDG_RUNTIME_DIR", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    if (oldUser)
        setenv("USER", savedUser.c_str(), 1);
    else
        unsetenv("USER");
}

TEST(ShareBlockStart, StaleBlockIsTakenOverAndALiveOneGetsTheLift)
{
    Unlink u{UniqueName("stale")};
    std::atomic<int64_t> now{1000000};
    // Waits that end as soon as the lift is taken: long enough for a busy machine.
    const CShareBlock::Timing fast{10000, 10000, 10000, 1000, 1};
    CShareBlock first(u.name, [&] { return now.load(); }, fast);
    ASSERT_EQ(first.Begin(KordaleParams()).outcome, CShareBlock::Outcome::Running);

    // The running copy polls (heartbeat at 1000000); 4 s later it still counts as alive.
    now = 1000004;
    KordaleParams got;
    std::atomic<bool> stop{false}, taken{false};
    std::thread reader([&] {
        while (!stop) {
            KordaleParams p;
            if (first.Poll(p)) {
                got = p;
                taken = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            now = 1000004;  // the poll must not refresh the heartbeat for this test's clock
        }
    });
    CShareBlock second(u.name, [&] { return now.load(); }, fast);
    EXPECT_EQ(second.Begin(Sample()).outcome, CShareBlock::Outcome::HandedOver);
    stop = true;
    reader.join();
    ASSERT_TRUE(taken);
    EXPECT_EQ(got.Ident, 123456);
    EXPECT_EQ(got.Key, Sample().Key);
    // Taken, the lift leaves nothing in the block, which may lie on the user's disk and
    // outlive the running copy: no key above all.
    EXPECT_TRUE(LiftFieldsClear(first.Path()));

    // The running copy stops polling; 5 s after its last poll the next launch takes over.
    now = 1000004 + 5;
    CShareBlock third(u.name, [&] { return now.load(); }, fast);
    EXPECT_EQ(third.Begin(Sample()).outcome, CShareBlock::Outcome::Running);
}

TEST(ShareBlockStart, ALiftNobodyTakesIsReportedNotClaimed)
{
    Unlink u{UniqueName("untaken")};
    const CShareBlock::Timing fast{500, 50, 50, 50, 1};
    CShareBlock first(u.name, nullptr, fast);
    ASSERT_EQ(first.Begin(KordaleParams()).outcome, CShareBlock::Outcome::Running);
    CShareBlock second(u.name, nullptr, fast);
    const CShareBlock::Result r = second.Begin(Sample());
    EXPECT_EQ(r.outcome, CShareBlock::Outcome::Failed);
    EXPECT_EQ(r.step, 7);
    // The launch that reported the failure has withdrawn its lift and its key: the running
    // copy does not add later a lift the dispatcher was told was not added.
    EXPECT_TRUE(LiftFieldsClear(first.Path()));
    KordaleParams p;
    EXPECT_FALSE(first.Poll(p));
}

// The running copy of the test below: it makes the block and is killed while its
// heartbeat is fresh, as a copy ended by a signal leaves it.
TEST(ShareBlockChild, BecomeTheRunningCopyAndBeKilled)
{
    const char* name = getenv("KORDALE_TEST_KILLED_BLOCK");
    if (!name)
        GTEST_SKIP() << "run by ShareBlockStart.ABlockWhoseRunningCopyWasKilledIsTakenOverAtOnce";
    CShareBlock block(name);
    if (block.Begin(KordaleParams()).outcome != CShareBlock::Outcome::Running)
        _exit(3);
    kill(getpid(), SIGKILL);
}

// A copy killed by a signal leaves its block with a fresh heartbeat: the next launch takes
// it over at once rather than hand its lift to nobody; a live copy in another process
// still gets the lift (the stress test below).
TEST(ShareBlockStart, ABlockWhoseRunningCopyWasKilledIsTakenOverAtOnce)
{
    Unlink u{UniqueName("killed")};
    const pid_t pid =
        SpawnChild("ShareBlockChild.BecomeTheRunningCopyAndBeKilled", {"KORDALE_TEST_KILLED_BLOCK=" + u.name});
    ASSERT_GT(pid, 0);
    const int status = WaitChild(pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const int left = shm_open(u.name.c_str(), O_RDONLY, 0);
    ASSERT_GE(left, 0) << "the killed copy leaves its block behind";
    close(left);

    // Waits that end as soon as the lift is taken: long enough for a busy machine.
    const CShareBlock::Timing fast{10000, 10000, 10000, 1000, 1};
    CShareBlock next(u.name, nullptr, fast);
    const CShareBlock::Result r = next.Begin(Sample());
    EXPECT_EQ(r.outcome, CShareBlock::Outcome::Running) << r.why;
    // It owns the block now: a later launch hands its lift to it.
    std::atomic<bool> stop{false};
    KordaleParams got;
    std::thread poll([&] {
        while (!stop) {
            KordaleParams p;
            if (next.Poll(p))
                got = p;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    CShareBlock later(u.name, nullptr, fast);
    EXPECT_EQ(later.Begin(Sample()).outcome, CShareBlock::Outcome::HandedOver);
    stop = true;
    poll.join();
    EXPECT_EQ(got.Ident, Sample().Ident);
}

// The launch run by each child process of the stress test below.
TEST(ShareBlockChild, HandOverOneLift)
{
    const char* name = getenv("KORDALE_TEST_BLOCK");
    const char* ident = getenv("KORDALE_TEST_IDENT");
    if (!name || !ident)
        GTEST_SKIP() << "run by ShareBlockStress";
    KordaleParams p = Sample();
    p.Ident = std::atoi(ident);
    p.NameLift = DBString(std::string("lift ") + ident);
    p.Key = DBString(std::string(32, "0123456789ABCDEF"[p.Ident % 16]));
    CShareBlock block(name);
    const CShareBlock::Result r = block.Begin(p);
    ASSERT_EQ(r.outcome, CShareBlock::Outcome::HandedOver) << r.why;
}

// Fifty launches at once: every lift reaches the running copy, whole.
TEST(ShareBlockStress, FiftyConcurrentLaunchesLoseNoLift)
{
    Unlink u{UniqueName("stress")};
    CShareBlock running(u.name);
    ASSERT_EQ(running.Begin(KordaleParams()).outcome, CShareBlock::Outcome::Running);
    std::vector<KordaleParams> got;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            KordaleParams p;
            if (running.Poll(p))
                got.push_back(p);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    constexpr int Launches = 50;
    std::vector<pid_t> children;
    for (int i = 0; i < Launches; ++i) {
        const pid_t pid = SpawnChild("ShareBlockChild.HandOverOneLift",
                                     {"KORDALE_TEST_BLOCK=" + u.name, "KORDALE_TEST_IDENT=" + std::to_string(1000 + i)});
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    int failed = 0;
    for (pid_t pid : children) {
        const int status = WaitChild(pid);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failed;
    }
    stop = true;
    reader.join();
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(got.size(), size_t(Launches));
    std::set<int> idents;
    for (const KordaleParams& p : got) {
        idents.insert(p.Ident);
        // Fields of one launch never mix with another's.
        EXPECT_EQ(p.NameLift, DBString("lift " + std::to_string(p.Ident)));
        EXPECT_EQ(p.Key, DBString(std::string(32, "0123456789ABCDEF"[p.Ident % 16])));
    }
    EXPECT_EQ(idents.size(), size_t(Launches));
}

} // namespace

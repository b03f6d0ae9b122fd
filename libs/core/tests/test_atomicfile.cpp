// The one file writer: whole files or none, the modes kept, the faults of the field.
#include "base/FileSave.h"
#include "file/AtomicFile.h"
#include "file/ErrnoText.h"
#include "file/OwnedFiles.h"
#include "support/WriteFaults.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdio.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using writefaults::Entries;
using writefaults::ReadAll;

class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tavr-atomic-XXXXXX";
        m_Dir = ::mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    std::string Path(const char* name) const { return m_Dir + "/" + name; }

    static mode_t ModeOf(const std::string& path)
    {
        struct stat st{};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    std::string m_Dir;
};

TEST_F(AtomicFileTest, PiecesBecomeOneFileOnlyAtTheCommit)
{
    const std::string path = Path("report.lbt");
    writefaults::WriteAll(path, "old");
    CAtomicFile file(path);
    ASSERT_TRUE(file.Open());
    // More than the writer gathers before it writes, so some bytes are on disk already.
    const std::string big(200 * 1024, 'a');
    EXPECT_TRUE(file.Write("&1;head\n"));
    EXPECT_TRUE(file.Write(big));
    EXPECT_TRUE(file.Write("@\n"));
    EXPECT_EQ(ReadAll(path), "old") << "the target changed before the commit";
    EXPECT_EQ(Entries(m_Dir).size(), 2u) << "the temporary file lies beside the target";
    EXPECT_TRUE(file.WriteAt(1, "2", 1));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadAll(path), "&2;head\n" + big + "@\n");
    EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"report.lbt"});
    EXPECT_EQ(file.Size(), 8 + big.size() + 2);
}

TEST_F(AtomicFileTest, AFileNotCommittedLeavesTheOldOneAndNothingElse)
{
    const std::string path = Path("TAVRClient.xml");
    writefaults::WriteAll(path, "old");
    {
        CAtomicFile file(path);
        ASSERT_TRUE(file.Open());
        file.Write("half a file");
    }
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"TAVRClient.xml"});

    // A writer that gives up makes the commit fail.
    const int error = CAtomicFile::WriteWith(path, [](CAtomicFile& f) { return f.Write("partial") && false; });
    EXPECT_EQ(error, CAtomicFile::errContent);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"TAVRClient.xml"});
}

// The temporary file is its owner's alone the moment it is made, whatever the umask, and has
// its final mode before its first byte. At that first moment a neighbour of another user (as
// root the test stages one) opens it neither to read nor to write.
TEST_F(AtomicFileTest, ModesAreKeptOrNarrowedFromTheFirstMoment)
{
    ::chmod(m_Dir.c_str(), 0755);
    mode_t made = 07777;
    int neighbour = -1;
    CAtomicFile::SetMadeHookForTest([&](const std::string& name) {
        struct stat st{};
        made = ::stat(Path(name.c_str()).c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
        if (::geteuid() == 0) {
            neighbour = writefaults::RunChild([&] {
                if (::setgroups(0, nullptr) != 0 || !writefaults::BecomeOtherUser())
                    return 2;
                const int r = ::open(Path(name.c_str()).c_str(), O_RDONLY | O_NONBLOCK);
                const int w = ::open(Path(name.c_str()).c_str(), O_WRONLY | O_NONBLOCK);
                return r < 0 && w < 0 ? 0 : 1;
            });
        }
    });
    struct Case
    {
        const char* name;
        mode_t umask;
        bool old;
        mode_t oldMode;
        CAtomicFile::typMode mode;
        mode_t expected;
    } cases[] = {
        {"new plain file: 0666 less the umask", 022, false, 0, CAtomicFile::modeKeep, 0644},
        {"new plain file, umask 000", 0, false, 0, CAtomicFile::modeKeep, 0666},
        {"new plain file, umask 077", 077, false, 0, CAtomicFile::modeKeep, 0600},
        {"old file's mode kept", 022, true, 0640, CAtomicFile::modeKeep, 0640},
        {"old private file kept private, umask 000", 0, true, 0600, CAtomicFile::modeKeep, 0600},
        {"old file wider than the umask kept", 077, true, 0664, CAtomicFile::modeKeep, 0664},
        {"new file with secrets", 022, false, 0, CAtomicFile::modePrivate, 0600},
        {"new file with secrets, umask 000", 0, false, 0, CAtomicFile::modePrivate, 0600},
        {"old open file with secrets narrowed", 022, true, 0644, CAtomicFile::modePrivate, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mode_t mask = ::umask(c.umask);
        const std::string path = Path("f");
        fs::remove(path);
        if (c.old) {
            writefaults::WriteAll(path, "old");
            ::chmod(path.c_str(), c.oldMode);
        }
        CAtomicFile file(path, c.mode);
        ASSERT_TRUE(file.Open());
        EXPECT_EQ(made & 0177, 0u) << "made open to others: " << std::oct << made;
        if (::geteuid() == 0) {
            EXPECT_EQ(neighbour, 0) << "a neighbour opened the file made a moment ago (2: she could not be staged)";
        }
        struct stat first{};
        ASSERT_EQ(::fstat(file.Fd(), &first), 0);
        EXPECT_EQ(first.st_mode & 07777, c.expected) << "the temporary file before its first byte";
        EXPECT_EQ(first.st_size, 0);
        EXPECT_TRUE(file.Write("new") && file.Commit());
        ::umask(mask);
        EXPECT_EQ(ModeOf(path), c.expected);
        EXPECT_EQ(ReadAll(path), "new");
    }
    CAtomicFile::SetMadeHookForTest(nullptr);
}

// A team's file (0660, the team's group) stays the team's after a save: the group is the old
// file's from the temporary file's first moment, not the saving user's own.
TEST_F(AtomicFileTest, KeepModeKeepsTheGroup)
{
    gid_t team = 0;
    if (::geteuid() == 0) {
        team = writefaults::s_OtherUser;
    } else {
        gid_t groups[256];
        const int n = ::getgroups(256, groups);
        for (int k = 0; k < n && team == 0; ++k)
            if (groups[k] != ::getegid())
                team = groups[k];
        if (team == 0)
            GTEST_SKIP() << "the user is in no second group to give a file";
    }
    const std::string path = Path("team.xml");
    writefaults::WriteAll(path, "old");
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), team), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    CAtomicFile file(path);
    ASSERT_TRUE(file.Open());
    struct stat first{};
    ASSERT_EQ(::fstat(file.Fd(), &first), 0);
    EXPECT_EQ(first.st_gid, team) << "the temporary file before its first byte";
    EXPECT_EQ(first.st_mode & 07777, 0660u);
    ASSERT_TRUE(file.Write("new") && file.Commit());
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, team);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    // A secret is the owner's alone, whatever group it is in.
    ASSERT_EQ(CAtomicFile::WriteWhole(path, "secret", CAtomicFile::modePrivate), 0);
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(AtomicFileTest, ALinkIsWrittenThroughAndStaysALink)
{
    fs::create_directory(Path("real"));
    const std::string target = Path("real") + "/ConnectionList.xml";
    writefaults::WriteAll(target, "old");
    const std::string link = Path("ConnectionList.xml");
    fs::create_symlink(target, link);
    EXPECT_EQ(CAtomicFile::WriteWhole(link, "new"), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(Entries(Path("real")), std::set<std::string>{"ConnectionList.xml"});
}

// Which links the writer follows, in a folder others may write (sticky, like /tmp) and in
// one of the user's own. The cases need a link of another user: as root, the test gives
// them away with lchown.
TEST_F(AtomicFileTest, AnotherUsersLinkInASharedFolderIsNeverFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links of another user can be made only as root";
    const uid_t other = writefaults::s_OtherUser;
    const std::string shared = Path("shared");
    const std::string own = Path("own");
    const std::string privateFile = own + "/ConnectionList.xml";
    fs::create_directory(shared);
    fs::create_directory(own);
    ::chmod(shared.c_str(), 01777);
    struct Case
    {
        const char* name;
        const char* folder;     // where the link lies: "shared" or "own"
        uid_t linkOwner;        // 0: the user's own (the test runs as root)
        uid_t folderOwner;
        const char* through;    // the name saved, under the folder
        int error;              // 0: followed and written through
    } const cases[] = {
        {"the user's own link in the shared folder", "shared", 0, 0, "f", 0},
        {"another user's link in the shared folder", "shared", other, 0, "f", CAtomicFile::errForeignLink},
        // A drop folder open to all that she made herself: the kernel's rule follows the
        // folder owner's links there.
        {"her link in a drop folder of her own", "shared", other, other, "f", CAtomicFile::errForeignLink},
        {"another user's link in the user's own folder, once open to others", "own", other, 0, "f",
         CAtomicFile::errForeignLink},
        {"the user's own link in the user's own folder", "own", 0, 0, "f", 0},
        {"another user's link to a folder, on the way to the file", "shared", other, 0, "f/ConnectionList.xml",
         CAtomicFile::errForeignLink},
        {"the user's own link to another user's link", "shared", other, 0, "chain", CAtomicFile::errForeignLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writefaults::WriteAll(privateFile, "secret");
        ::chmod(privateFile.c_str(), 0600);
        const std::string folder = Path(c.folder);
        ::chown(folder.c_str(), c.folderOwner, c.folderOwner);
        const std::string link = folder + "/f";
        const bool toFolder = std::string(c.through).find('/') != std::string::npos;
        fs::remove(link);
        fs::remove(folder + "/chain");
        ASSERT_EQ(::symlink(toFolder ? own.c_str() : privateFile.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        if (std::string(c.through) == "chain") {
            ASSERT_EQ(::symlink(link.c_str(), (folder + "/chain").c_str()), 0);
        }
        EXPECT_EQ(CAtomicFile::WriteWhole(folder + "/" + c.through, "new", CAtomicFile::modePrivate), c.error);
        EXPECT_EQ(ReadAll(privateFile), c.error == 0 ? "new" : "secret");
        EXPECT_EQ(ModeOf(privateFile), 0600u);
        EXPECT_TRUE(fs::is_symlink(link)) << "the link itself was replaced";
        fs::remove(own + "/f");
        EXPECT_EQ(Entries(own), std::set<std::string>{"ConnectionList.xml"}) << "entries left behind";
        ::chown(folder.c_str(), 0, 0);
    }
    EXPECT_EQ(FileErrorReason(CAtomicFile::errForeignLink, true), "the file's name is a link that another user made");
}

TEST(AtomicFileRules, OnlyTheUsersOwnLinksAndTheAdministratorsAreFollowed)
{
    struct Case
    {
        uid_t linkOwner;
        uid_t user;
        bool follow;
    } const cases[] = {
        {1000, 1000, true},    // the user's own
        {0, 1000, true},       // the administrator's
        {1001, 1000, false},   // another user's, whoever owns the folder it lies in
        {1001, 0, false},      // another user's, for the administrator
        {0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAtomicFile::MayFollowLink(c.linkOwner, c.user), c.follow) << c.linkOwner << " for " << c.user;
}

TEST(AtomicFileRules, APlainFileOfTheUsersMadeHereOrUntouchedForAnHourIsALeftTemporaryFile)
{
    const time_t now = 1'800'000'000;
    struct Case
    {
        const char* what;
        mode_t mode;
        nlink_t links;
        uid_t owner;
        time_t changed;
        bool here;
        bool left;
    } const cases[] = {
        {"a killed save's of another machine, two hours old", S_IFREG | 0600, 1, 1000, now - 7200, false, true},
        {"another machine's, an hour old to the second", S_IFREG | 0644, 1, 1000, now - 3600, false, true},
        {"another machine's changed a minute ago: its writer may be at it", S_IFREG | 0600, 1, 1000, now - 60, false, false},
        {"changed in the future (another machine's clock)", S_IFREG | 0600, 1, 1000, now + 600, false, false},
        {"this machine's, killed a second ago (its lock is free)", S_IFREG | 0600, 1, 1000, now - 1, true, true},
        {"this machine's, changed in the future", S_IFREG | 0600, 1, 1000, now + 600, true, true},
        {"another user's", S_IFREG | 0600, 1, 1001, now - 7200, true, false},
        {"a second name of a file", S_IFREG | 0600, 2, 1000, now - 7200, true, false},
        {"a folder", S_IFDIR | 0700, 2, 1000, now - 7200, true, false},
        {"a link", S_IFLNK | 0777, 1, 1000, now - 7200, true, false},
        {"a pipe", S_IFIFO | 0600, 1, 1000, now - 7200, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAtomicFile::IsLeftTemp(c.mode, c.links, c.owner, c.changed, 1000, now, c.here), c.left) << c.what;
}

// A save in the middle of its writing when the program is ended by a signal it leaves to end
// it: its temporary file goes with it, the old file stays, and the program ends by that signal.
// Killed outright (nothing can be done then), the temporary file it leaves goes at the next
// save of the file, at once: it was made on this machine, and its lock is free. (The form
// generator killed mid-write left its 37-62 MB temporary file, the console its structure
// cache's, for an hour.)
TEST_F(AtomicFileTest, ASaveEndedByASignalLeavesNoTemporaryFile)
{
    const std::string path = Path("Tabview.tbl");
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF,
                          SIGKILL}) {
        SCOPED_TRACE(sig);
        writefaults::WriteAll(path, "old");
        int ready[2] = {-1, -1};
        ASSERT_EQ(::pipe(ready), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            CAtomicFile file(path);
            if (file.Open() && file.Write(std::string(256 * 1024, 'x'))) {
                const char go = 1;
                (void)!::write(ready[1], &go, 1);
                for (;;)
                    ::pause();
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        ASSERT_EQ(Entries(m_Dir).size(), 2u) << "no temporary file while the save runs";
        ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(ReadAll(path), "old");
        if (sig == SIGKILL) {
            EXPECT_EQ(Entries(m_Dir).size(), 2u) << "a kill leaves the temporary file";
            ASSERT_EQ(CAtomicFile::WriteWhole(path, "new"), 0);
            EXPECT_EQ(ReadAll(path), "new");
        }
        EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"Tabview.tbl"});
    }
}

// The signal can come the moment the temporary file is made, before the save has locked it:
// the form generator ended that way by its viewer left its temporary file beside the table.
TEST_F(AtomicFileTest, ASignalTheMomentTheTemporaryFileIsMadeLeavesNothing)
{
    const std::string path = Path("Tabview.tbl");
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU}) {
        SCOPED_TRACE(sig);
        writefaults::WriteAll(path, "old");
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            CAtomicFile::SetMadeHookForTest([sig](const std::string&) { ::raise(sig); });
            CAtomicFile file(path);
            (void)file.Open();
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(ReadAll(path), "old");
        EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"Tabview.tbl"});
    }
}

// A save killed before its rename leaves its hidden temporary file; the next save of the
// same file removes it, and nothing else: not a file of the user's named like one (a dated
// copy), nor one of another file or another user, a link or a second name of a file, one
// changed lately, nor the file of a save that still runs.
TEST_F(AtomicFileTest, TheNextSaveRemovesTheTemporaryFileOfAKilledOneAndNothingElse)
{
    const std::string path = Path("Wrenlo.046");
    writefaults::WriteAll(path, "old");
    {
        // A save that stops for ever in the middle, as a kill leaves it.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            CAtomicFile file(path);
            if (file.Open() && file.Write(std::string(100 * 1024, 'x')))
                ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    ASSERT_EQ(Entries(m_Dir).size(), 2u) << "the killed save left its temporary file";
    std::string killed;
    for (const std::string& e : Entries(m_Dir))
        if (e != "Wrenlo.046")
            killed = e;
    // The killed save's name less its random letters: what a name made to look like a
    // temporary file of this target begins with.
    const std::string like = killed.substr(0, killed.size() - 8);
    const std::string other = killed.substr(0, 1) + "Wrenlo.047" + like.substr(std::string(".Wrenlo.046").size());
    // The same less this machine's mark: another machine's, or an earlier writer's.
    const std::string elsewhere = like.substr(0, like.size() - 9) + "0badf00d.";
    const std::string unmarked = like.substr(0, like.size() - 9);
    const bool root = ::geteuid() == 0;
    writefaults::WriteAll(Path("kept.bin"), "x");

    enum typKind { kindFile, kindOtherUsers, kindHardLink, kindSymLink, kindRecent };
    struct Case
    {
        const char* what;
        std::string name;
        typKind kind;
        bool removed;
    } cases[] = {
        {"the killed save's temporary file", killed, kindFile, true},
        {"the user's dated copy", ".Wrenlo.046.20261228", kindFile, false},
        {"the user's file of eight letters", ".Wrenlo.046.abcdEFGH", kindFile, false},
        {"a temporary file of another file", other + "abcdEFGH", kindFile, false},
        {"another user's temporary file", like + "otherUSR", kindOtherUsers, false},
        {"a second name of a file of the user's", like + "linkedAB", kindHardLink, false},
        {"a link named like one", like + "symlinkA", kindSymLink, false},
        {"one of this machine changed a moment ago, its lock free", like + "recentAB", kindRecent, true},
        {"another machine's changed a moment ago (its writer's lock is out of sight)", elsewhere + "recentAB",
         kindRecent, false},
        {"an earlier writer's changed a moment ago", unmarked + "recentAB", kindRecent, false},
        {"another machine's left two hours ago", elsewhere + "oldAbCdE", kindFile, true},
    };
    for (const Case& c : cases) {
        if (c.kind == kindOtherUsers && !root)
            continue;  // no file can be given to another user
        const std::string at = Path(c.name.c_str());
        if (c.kind == kindHardLink) {
            ASSERT_EQ(::link(Path("kept.bin").c_str(), at.c_str()), 0);
        } else if (c.kind == kindSymLink) {
            ASSERT_EQ(::symlink("kept.bin", at.c_str()), 0);
        } else if (c.name != killed) {
            writefaults::WriteAll(at, "x");
        }
        if (c.kind == kindOtherUsers) {
            ASSERT_EQ(::chown(at.c_str(), writefaults::s_OtherUser, writefaults::s_OtherUser), 0);
        }
        if (c.kind != kindRecent) {
            // Left two hours ago.
            const timespec times[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, at.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        }
    }
    const std::set<std::string> before = Entries(m_Dir);
    CAtomicFile live(path);
    ASSERT_TRUE(live.Open());

    // The live save runs in this process: its lock is seen only by another open file, so
    // the next save runs in a child, as the next copy of a program would.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(CAtomicFile::WriteWhole(path, "new") == 0 ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadAll(path), "new");
    const std::set<std::string> after = Entries(m_Dir);
    for (const Case& c : cases) {
        if (before.count(c.name) != 0) {
            EXPECT_EQ(after.count(c.name) == 0, c.removed) << c.what << ": " << c.name;
        }
    }
    EXPECT_EQ(ReadAll(Path("kept.bin")), "x");
    ASSERT_TRUE(live.Write("live") && live.Commit()) << "the live save lost its temporary file";
    EXPECT_EQ(ReadAll(path), "live");
}

// A folder where a sync costs nothing (a tmpfs), so that thousands of saves take a second:
// the races below are of names and locks, not of the disk.
class FastFolder
{
public:
    FastFolder()
    {
        struct statfs fs{};
        const bool tmpfs = ::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC;
        std::string tmpl = std::string(tmpfs ? "/dev/shm" : "/tmp") + "/tavr-atomic-race-XXXXXX";
        m_Path = ::mkdtemp(tmpl.data()) ? tmpl : "";
        // Another user of the tests must reach the folders inside.
        ::chmod(m_Path.c_str(), 0755);
    }
    ~FastFolder()
    {
        std::error_code ec;
        fs::remove_all(m_Path, ec);
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// One save of many: a whole file of 4 KiB that names its writer and its round.
std::string Version(char writer, int round)
{
    std::string bytes = std::string(1, writer) + std::to_string(round) + "\n";
    bytes.resize(4096, writer);
    return bytes;
}

// The bytes are one whole version of one of the writers.
bool IsWhole(const std::string& bytes, const std::string& writers)
{
    return bytes.size() == 4096 && writers.find(bytes[0]) != std::string::npos &&
           bytes.find_first_not_of(bytes[0], bytes.find('\n') + 1) == std::string::npos;
}

// Two copies of a program on one HOME, or two threads of one, save the same file at once,
// again and again: each save is taken whole (the other's clean-up never takes a temporary
// file that is about to be renamed), the file is always one whole version, and nothing is
// left beside it.
TEST(AtomicFileRaces, TwoWritersOfOneFileEachPutTheirWholeFileInPlace)
{
    const FastFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.Path() + "/TAVRClient.xml";
    constexpr int rounds = 10000;
    // The saves of one writer that failed, and why the first did.
    struct Tally
    {
        int failed = 0;
        int first = 0;
    };
    const auto saves = [&](char writer) {
        Tally t;
        for (int i = 0; i < rounds; ++i)
            if (const int error = CAtomicFile::WriteWhole(path, Version(writer, i)); error != 0 && t.failed++ == 0)
                t.first = error;
        return t;
    };
    const auto expectAllTaken = [&](char writer, const Tally& t) {
        EXPECT_EQ(t.failed, 0) << "writer " << writer << ": " << t.failed << " of " << rounds
                               << " saves failed, the first with \"" << FileErrorReason(t.first, true) << "\"";
    };

    {
        SCOPED_TRACE("two processes");
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            char c;
            ::close(go[1]);
            const bool started = ::read(go[0], &c, 1) == 1;
            const Tally t = started ? saves('b') : Tally{1, EIO};
            ::_exit(std::min(t.failed, 255));
        }
        ASSERT_GT(pid, 0);
        ::close(go[0]);
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        ::close(go[1]);
        const Tally mine = saves('a');
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        expectAllTaken('a', mine);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves of the other process failed (at most 255 counted)";
        EXPECT_TRUE(IsWhole(ReadAll(path), "ab"));
        EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"TAVRClient.xml"});
    }
    {
        SCOPED_TRACE("two threads");
        Tally c, d;
        std::thread other([&] { d = saves('d'); });
        c = saves('c');
        other.join();
        expectAllTaken('c', c);
        expectAllTaken('d', d);
        EXPECT_TRUE(IsWhole(ReadAll(path), "cd"));
        EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"TAVRClient.xml"});
    }
}

// Another user swaps a folder of a shared folder for a link of hers, to another folder of
// the user's, and back, without end (each swap one rename, so the name is always one or the
// other), while the user saves a file in that folder: each save either lands in the folder
// it walked to or is refused for her link; none ever goes through the link. In a folder open
// to all (the folder swapped is the user's) and in a sticky one (only her own entries can be
// swapped there: the folder is hers, open to the user). As root, she is another uid; else
// the user herself, with the rule taking the user's links for another's.
// A neighbour who watches the folder opens every file that appears in it, to read it and to
// write into it. Saves of a private file, under the usual umask and under umask 000, give her
// nothing: no temporary file is ever open to her, and what is renamed into place is ours.
TEST(AtomicFileRaces, ANeighbourWatchingTheFolderOpensNoTemporaryFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a neighbour of another user can be staged only as root";
    FastFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.Path() + "/keys.xml";
    writefaults::WriteAll(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);

    int ready[2], stop[2], result[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::pipe(result), 0);
    std::fflush(nullptr);
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        ::close(ready[0]);
        ::close(stop[1]);
        ::close(result[0]);
        if (::setgroups(0, nullptr) != 0 || !writefaults::BecomeOtherUser())
            ::_exit(2);
        const int in = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (in < 0 || ::inotify_add_watch(in, folder.Path().c_str(), IN_CREATE) < 0)
            ::_exit(3);
        ::write(ready[1], "r", 1);
        int reads = 0, writes = 0;
        bool stopping = false;
        for (;;) {
            pollfd fds[2] = {{in, POLLIN, 0}, {stop[0], POLLIN, 0}};
            ::poll(fds, 2, -1);
            alignas(inotify_event) char buf[64 * 1024];
            ssize_t n;
            while ((n = ::read(in, buf, sizeof buf)) > 0) {
                for (ssize_t at = 0; at < n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                    if (e->len == 0)
                        continue;
                    const std::string name = folder.Path() + "/" + e->name;
                    if (const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK); fd >= 0) {
                        ++reads;
                        ::close(fd);
                    }
                    if (const int fd = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK); fd >= 0) {
                        ++writes;
                        ::write(fd, "planted", 7);
                        ::close(fd);
                    }
                }
            }
            if (stopping)
                break;
            stopping = (fds[1].revents & (POLLIN | POLLHUP)) != 0;
        }
        const int counts[2] = {reads, writes};
        ::write(result[1], counts, sizeof counts);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(stop[0]);
    ::close(result[1]);
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1) << "the neighbour could not watch the folder";

    int saves = 0;
    for (const mode_t mask : {mode_t(022), mode_t(0)}) {
        const mode_t was = ::umask(mask);
        for (const CAtomicFile::typMode mode : {CAtomicFile::modeKeep, CAtomicFile::modePrivate}) {
            for (int k = 0; k < 500; ++k, ++saves) {
                const std::string bytes = "secret " + std::to_string(saves) + "\n";
                ASSERT_EQ(CAtomicFile::WriteWhole(path, bytes, mode), 0);
                ASSERT_EQ(ReadAll(path), bytes) << "umask " << mask << ", save " << k;
            }
        }
        ::umask(was);
    }
    ::close(stop[1]);
    int counts[2] = {-1, -1};
    EXPECT_EQ(::read(result[0], counts, sizeof counts), static_cast<ssize_t>(sizeof counts));
    int status = 0;
    ::waitpid(watcher, &status, 0);
    ::close(ready[0]);
    ::close(result[0]);
    EXPECT_EQ(counts[0], 0) << "temporary files the neighbour opened for reading, of " << saves;
    EXPECT_EQ(counts[1], 0) << "temporary files the neighbour opened for writing, of " << saves;
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(AtomicFileRaces, AFolderSwappedForALinkDuringSavesNeverRedirectsThem)
{
    const bool root = ::geteuid() == 0;
    const uid_t planter = root ? writefaults::s_OtherUser : ::geteuid();
    struct LinkUser
    {
        explicit LinkUser(bool root)
        {
            if (!root)
                CAtomicFile::SetLinkUserForTest(::geteuid() == 65534 ? 65533 : 65534);
        }
        ~LinkUser() { CAtomicFile::SetLinkUserForTest(-1); }
    } const linkUser(root);
    struct Case
    {
        const char* what;
        mode_t sharedMode;
        bool herFolder;  // the folder swapped is hers (else the user's)
    } const cases[] = {
        {"a shared folder open to all", 0777, false},
        {"a sticky shared folder", 01777, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FastFolder folder;
        ASSERT_FALSE(folder.Path().empty());
        const std::string shared = folder.Path() + "/shared";
        const std::string other = folder.Path() + "/private";  // another folder of the user's
        const std::string dir = shared + "/reports";
        const std::string link = shared + "/swap";
        fs::create_directory(shared);
        fs::create_directory(other);
        ::chmod(shared.c_str(), c.sharedMode);
        ::chmod(other.c_str(), 0700);
        fs::create_directory(dir);
        ::chmod(dir.c_str(), 0777);
        if (c.herFolder) {
            ASSERT_EQ(::chown(dir.c_str(), planter, planter), 0);
        }

        // The planter, in a child of her own: her link, then swaps for ever, counted.
        auto* swaps = static_cast<std::atomic<long>*>(
            ::mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(swaps, MAP_FAILED);
        new (swaps) std::atomic<long>(0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (root && (::setresgid(planter, planter, planter) != 0 || ::setresuid(planter, planter, planter) != 0))
                ::_exit(2);
            if (::symlink(other.c_str(), link.c_str()) != 0)
                ::_exit(3);
            for (;;) {
                if (::renameat2(AT_FDCWD, dir.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0)
                    ::_exit(4);
                swaps->fetch_add(1);
            }
        }
        ASSERT_GT(pid, 0);
        while (swaps->load() < 100) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the planter ended with " << WEXITSTATUS(status);
            std::this_thread::yield();
        }

        // Saves until each outcome was seen often, whatever the machine's pace.
        int taken = 0, refused = 0, saves = 0, otherError = 0, firstOther = 0;
        while ((taken < 2000 || refused < 200) && saves < 400000) {
            const int error = CAtomicFile::WriteWhole(dir + "/day.lbt", Version('a', saves++), CAtomicFile::modePrivate);
            if (error == 0)
                ++taken;
            else if (error == CAtomicFile::errForeignLink)
                ++refused;
            else if (otherError++ == 0)
                firstOther = error;
            if (!Entries(other).empty())
                break;
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::munmap(swaps, sizeof(std::atomic<long>));

        EXPECT_EQ(Entries(other), std::set<std::string>{}) << "a save went through her link, into another folder";
        EXPECT_EQ(otherError, 0) << "saves failed for another reason than her link, the first: \""
                                 << FileErrorReason(firstOther, true) << "\"";
        EXPECT_GE(taken, 1) << "no save was taken";
        EXPECT_GE(refused, 1) << "no save met her link";
        // The folder, under whichever name the last swap left it.
        const std::string now = fs::is_symlink(dir) ? link : dir;
        EXPECT_EQ(Entries(now), std::set<std::string>{"day.lbt"});
        EXPECT_EQ(ReadAll(now + "/day.lbt").size(), 4096u);
    }
}

// Past the file size limit the kernel raises SIGXFSZ, which ends a process that does not
// catch it: the writer takes it as a failed write that the user is told, whatever the
// process does with the signal.
TEST_F(AtomicFileTest, AFileSizeLimitIsAFailureToTellNotTheEndOfTheProgram)
{
    const std::string path = Path("dump.bin");
    writefaults::WriteAll(path, "old");
    const int code = writefaults::RunChild([&] {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const int first = CAtomicFile::WriteWhole(path, std::string(200 * 1024, 'x'));
        // The thread's mask is as it was, and nothing of the signal is left to kill the
        // process later.
        sigset_t mask;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        sigset_t pending;
        ::sigpending(&pending);
        if (sigismember(&mask, SIGXFSZ) || sigismember(&pending, SIGXFSZ))
            return 9;
        return first == EFBIG ? 0 : 8;
    });
    EXPECT_EQ(code, 0) << "-1: the program died of the signal; 8: another error; 9: the signal was left";
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"dump.bin"});
}

TEST_F(AtomicFileTest, APipeOrDeviceInTheFilesPlaceIsRefusedAtOnce)
{
    const std::string fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(CAtomicFile::WriteWhole(fifo, "new"), CAtomicFile::errNotRegular);
    EXPECT_EQ(CAtomicFile::WriteWhole("", "new"), ENOENT);
    EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"pipe"});
}

TEST_F(AtomicFileTest, TheStreamFormCommitsWhatWasStreamed)
{
    const std::string path = Path("saved.tbl");
    CAtomicOStream out(path);
    ASSERT_TRUE(out.Open());
    out << "{{*1;0;0}}" << 42 << '\n';
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ReadAll(path), "{{*1;0;0}}42\n");

    CAtomicOStream nowhere(Path("missing") + "/saved.tbl");
    EXPECT_FALSE(nowhere.Open());
    nowhere << "text";
    EXPECT_FALSE(nowhere.Commit());
    EXPECT_EQ(nowhere.Error(), ENOENT);
}

TEST_F(AtomicFileTest, TheFaultsOfTheFieldLeaveTheOldFile)
{
    writefaults::Target t;
    t.name = "Wrenlo.046";
    t.save = [](const std::string& path) {
        return CAtomicFile::WriteWhole(path, std::string(64, '\x12')) == 0;
    };
    writefaults::ExpectOldFileKept(t);
    EXPECT_EQ(writefaults::ExpectSaved(t), std::string(64, '\x12'));
}

TEST(FileErrorReason, SaysWhyInEitherLanguage)
{
    EXPECT_EQ(FileErrorReason(ENOSPC, false), "на диске нет места");
    EXPECT_EQ(FileErrorReason(ENOSPC, true), "no space left on the disk");
    EXPECT_EQ(FileErrorReason(EISDIR, true), "a folder is in the file's place");
    // The others in the general words of the program's language, never the locale's: a
    // number without words of its own still names itself.
    EXPECT_EQ(FileErrorReason(EXDEV, false), SysErrorText(EXDEV, false));
    EXPECT_EQ(FileErrorReason(4000, true), "system error 4000");
}

TEST(SaveFailureText, NamesTheFileAndTheReasonInTheProgramsLanguage)
{
    if (g_StringLocale.count(IDS_FILE_NOT_SAVED) == 0)
        TAVRLib_rc();
    if (g_StringLocaleENU.count(IDS_FILE_NOT_SAVED) == 0)
        TAVRLibENU_rc();
    const bool old = g_StringENU;
    g_StringENU = true;
    EXPECT_EQ(SaveFailureText("/home/u/TAVR/etc/ConnectionList.xml", ENOSPC).ToStr(),
              "The file was not saved: /home/u/TAVR/etc/ConnectionList.xml - no space left on the disk");
    EXPECT_EQ(SaveError("/x/TAVRClient.xml", EACCES).m_Text.ToStr(),
              "Error XMLDOMSave->save: /x/TAVRClient.xml - permission denied");
    EXPECT_EQ(SaveError("/x/TAVRClient.xml", EACCES).m_Code, 0);
    g_StringENU = false;
    EXPECT_EQ(SaveFailureText("/tmp/r.tbl", EISDIR).ToStr(),
              "Файл не сохранён: /tmp/r.tbl - на месте файла находится папка");
    g_StringENU = old;
}

TEST(XMLSaveDocFile, WritesWhatLibxml2WouldAndKeepsTheOldFileOnAFault)
{
    xmlDoc* doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNode* root = xmlNewDocNode(doc, nullptr, BAD_CAST "ListServers", nullptr);
    xmlDocSetRootElement(doc, root);
    xmlNode* server = xmlNewChild(root, nullptr, BAD_CAST "Server", nullptr);
    xmlSetProp(server, BAD_CAST "Name", BAD_CAST "Диспетчерская");
    char tmpl[] = "/tmp/tavr-xmlsave-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    const std::string reference = dir + "/reference.xml";
    ASSERT_GE(xmlSaveFormatFileEnc(reference.c_str(), doc, "utf-8", 1), 0);
    ASSERT_EQ(XMLSaveDocFile(doc, dir + "/ours.xml"), 0);
    EXPECT_EQ(ReadAll(dir + "/ours.xml"), ReadAll(reference));
    fs::remove_all(dir);

    writefaults::Target t;
    t.name = "ConnectionList.xml";
    t.save = [doc](const std::string& path) { return XMLSaveDocFile(doc, path, CAtomicFile::modePrivate) == 0; };
    writefaults::ExpectOldFileKept(t);
    xmlFreeDoc(doc);
}

// Files a run owns: a killed owner's go at the next run's start, nobody else's ever do.
class OwnedFilesTest : public AtomicFileTest
{
protected:
    std::string Path(const std::string& name) const { return AtomicFileTest::Path(name.c_str()); }

    // The folder as it was before the case.
    void Empty()
    {
        fs::remove_all(m_Dir);
        fs::create_directory(m_Dir);
    }

    // The marks go whatever they named: their owner is gone.
    void ExpectNoMarks()
    {
        for (const auto& e : Entries(m_Dir))
            EXPECT_EQ(e.find(".tavr-own~"), std::string::npos) << e;
    }

    // A run that owns `names` (after `before` has made what it finds) and is killed outright
    // once `during` has changed its files, as a SIGKILL, a crash or a power cut ends it.
    void KilledOwner(const std::set<std::string>& names, const std::function<void()>& during = {})
    {
        KilledOwnerWith(names, [&](COwnedFiles& owned) {
            if (during)
                during();
            owned.Update();
        });
    }

    // The same, with `during` given the owner's marks to record its files by.
    void KilledOwnerWith(const std::set<std::string>& names, const std::function<void(COwnedFiles&)>& during)
    {
        int ready[2] = {-1, -1};
        ASSERT_EQ(::pipe(ready), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            COwnedFiles owned;
            bool all = true;
            for (const auto& n : names)
                all = owned.Own(Path(n)) && all;
            during(owned);
            const char go = all ? 1 : 0;
            (void)!::write(ready[1], &go, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(go, 1) << "every file marked";
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
};

TEST_F(OwnedFilesTest, AKilledOwnersFilesGoAtTheNextStartAndNothingElse)
{
    // The data file given, and the table its run made after it was marked.
    writefaults::WriteAll(Path("d.lbt"), std::string(1000, 'd'));
    writefaults::WriteAll(Path("mine.txt"), "the user's");
    KilledOwner({"d.lbt", "r.tbl"}, [&] { writefaults::WriteAll(Path("r.tbl"), "table"); });
    EXPECT_EQ(Entries(m_Dir).size(), 5u) << "the kill leaves both files and their marks";
    EXPECT_EQ(COwnedFiles::RemoveLeft(m_Dir), 2);
    EXPECT_EQ(Entries(m_Dir), std::set<std::string>{"mine.txt"});
    EXPECT_EQ(COwnedFiles::RemoveLeft(m_Dir), 0);
}

TEST_F(OwnedFilesTest, WhatTheMarkDoesNotStandForStays)
{
    const struct
    {
        const char* name;
        std::function<void(const std::string& path)> after;  // done to the marked file after the kill
        bool removed;
    } cases[] = {
        {"the file as it was marked", [](const std::string&) {}, true},
        {"another file put in its place", [](const std::string& p) {
             writefaults::WriteAll(p + ".new", "someone's");
             fs::rename(p + ".new", p);
         }, false},
        {"another file made under its name once it was removed", [](const std::string& p) {
             fs::remove(p);
             writefaults::WriteAll(p, "someone's");  // may well get the number the old one had
         }, false},
        {"a link put in its place", [](const std::string& p) {
             fs::remove(p);
             fs::create_symlink("/etc/hostname", p);
         }, false},
        {"a second name given to it", [](const std::string& p) { fs::create_hard_link(p, p + ".kept"); }, false},
        {"a folder put in its place", [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Empty();
        const std::string p = Path("d.lbt");
        writefaults::WriteAll(p, "data");
        KilledOwner({"d.lbt"});
        c.after(p);
        EXPECT_EQ(COwnedFiles::RemoveLeft(m_Dir), c.removed ? 1 : 0);
        EXPECT_EQ(fs::exists(fs::symlink_status(p)), !c.removed);
        ExpectNoMarks();

        // The owner's own end decides as the clean-up after it does.
        SCOPED_TRACE("the owner's own end");
        Empty();
        writefaults::WriteAll(p, "data");
        {
            COwnedFiles owned;
            ASSERT_TRUE(owned.Own(p));
            c.after(p);
            owned.Remove();
        }
        EXPECT_EQ(fs::exists(fs::symlink_status(p)), !c.removed);
        ExpectNoMarks();
    }
}

// A mark names a file only once its owner has recorded it: the owner's own table, made or
// saved (renamed in) after the mark, goes with it; a name the owner never made a file under
// is left to whoever makes one there later (an unrecorded mark removed such a file).
TEST_F(OwnedFilesTest, AMarkRemovesOnlyTheFileItsOwnerRecorded)
{
    using Step = std::function<void(const std::string& path)>;
    const Step nothing = [](const std::string&) {};
    const Step someonesFile = [](const std::string& p) { writefaults::WriteAll(p, "my kept table"); };
    const Step link = [](const std::string& p) { fs::create_symlink("/etc/hostname", p); };
    const struct
    {
        const char* name;
        Step before;  // at the path when it is marked
        bool ownerMakes;  // the owner makes it after the mark (renamed in) and records it
        Step after;  // after the kill
        bool removed;
    } cases[] = {
        {"never there, someone's file made there after the kill", nothing, false, someonesFile, false},
        {"never there, nothing made", nothing, false, nothing, false},
        {"never there, made by its owner and recorded", nothing, true, nothing, true},
        {"there when marked and recorded", someonesFile, false, nothing, true},
        {"there, saved over by its owner and recorded", someonesFile, true, nothing, true},
        {"there, replaced by another after the kill", someonesFile, false, [](const std::string& p) {
             writefaults::WriteAll(p + ".new", "someone's");
             fs::rename(p + ".new", p);
         }, false},
        {"a link when marked", link, false, nothing, false},
        {"a link when marked, someone's file there after the kill", link, false, [&](const std::string& p) {
             fs::remove(p);
             someonesFile(p);
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Empty();
        const std::string p = Path("r_toptbl");
        c.before(p);
        KilledOwnerWith({"r_toptbl"}, [&](COwnedFiles& owned) {
            if (!c.ownerMakes)
                return;
            writefaults::WriteAll(p + ".tmp", "table");
            fs::rename(p + ".tmp", p);
            // Named in other words than when it was marked: the same file all the same.
            owned.Update(m_Dir + "/./r_toptbl");
        });
        c.after(p);
        const bool there = fs::exists(fs::symlink_status(p));
        EXPECT_EQ(COwnedFiles::RemoveLeft(m_Dir), c.removed ? 1 : 0);
        EXPECT_EQ(fs::exists(fs::symlink_status(p)), there && !c.removed);
        ExpectNoMarks();
    }
    EXPECT_TRUE(fs::exists("/etc/hostname"));
}

TEST_F(OwnedFilesTest, ALiveOwnersFilesAndLookalikesStay)
{
    // A run that still runs: its lock is held.
    writefaults::WriteAll(Path("live.lbt"), "live");
    COwnedFiles live;
    ASSERT_TRUE(live.Own(Path("live.lbt")));
    // Names made to look like a mark: another machine's, no random letters, the user's own
    // dated copy, a mark in the wrong place of the name.
    for (const char* n : {".d.lbt.tavr-own~00000000.abcdefgh", ".d.lbt.tavr-own~", ".d.lbt.tavr-own~x",
                          "d.lbt.tavr-own~notamark", "d.lbt"})
        writefaults::WriteAll(Path(n), "x");
    const auto before = Entries(m_Dir);
    EXPECT_EQ(COwnedFiles::RemoveLeft(m_Dir), 0);
    EXPECT_EQ(Entries(m_Dir), before);

    // Its own end removes the files and their marks; a release keeps the files.
    live.Remove();
    EXPECT_FALSE(fs::exists(Path("live.lbt")));
    EXPECT_EQ(Entries(m_Dir).size(), before.size() - 2);
    COwnedFiles kept;
    ASSERT_TRUE(kept.Own(Path("d.lbt")));
    kept.Release();
    EXPECT_EQ(Entries(m_Dir).size(), before.size() - 2);
    EXPECT_TRUE(fs::exists(Path("d.lbt")));
}

}  // namespace

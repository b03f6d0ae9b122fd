// Test support: the faults a file writer meets in the field, staged one by one around a
// writer under test, each in a child process of its own, so that a file size limit, a
// private mount or another user touch nothing of the test process.
//
//   writefaults::Target t;
//   t.name = "Wrenlo.046";
//   t.save = [](const std::string& path) { return SaveWords(path, words) == 0; };
//   writefaults::ExpectOldFileKept(t);
//
// Every case expects the writer to report the failure, the old file to hold its old bytes
// and no temporary file to stay behind:
//   - "file size limit": RLIMIT_FSIZE of one byte (the disk is full for this process), with
//     SIGXFSZ as the process has it: a writer that dies of the signal fails the case;
//   - "full disk": a small tmpfs mounted in a private mount namespace and filled up (skipped
//     where mounting is not allowed);
//   - "missing folder": the file's folder does not exist;
//   - "no permission": the folder is closed for writing (run as another user when the
//     tests run as root), and a read-only file in an open folder;
//   - "folder in the file's place": a folder stands where the file would go;
//   - "planted link": in a shared sticky folder (/tmp), and in a drop folder open to all
//     that the planter made herself, another user's link takes the file's name, pointing at
//     a private file of the user's or into the planter's own folder: the save is refused and
//     neither is touched (skipped when the tests cannot give a link to another user, that is
//     when they do not run as root).
#pragma once

#include "file/AtomicFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace writefaults {

// A link at `link` to `target` that another user made: given away when the test runs as
// root, else the test names another user as its own, so that its own links are the foreign
// ones (CAtomicFile::SetLinkUserForTest(-1) ends that once the link has been read).
inline void MakeForeignLink(const std::string& target, const std::string& link)
{
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    if (::geteuid() == 0)
        ASSERT_EQ(::lchown(link.c_str(), 12345, 12345), 0);
    else
        CAtomicFile::SetLinkUserForTest(12345);
}

// The writer under test: writes its file at the path; true when it reports success.
using SaveFn = std::function<bool(const std::string& path)>;

struct Target
{
    // The file's name and, optionally, folders between the test's folder and the file (a
    // writer whose path is made from HOME, say "TAVR/etc").
    std::string name = "file";
    std::string subfolder;
    // What the old file holds; the writer must write something else.
    std::string old = "old content of the file\n";
    SaveFn save;
    // A writer that makes its folder itself: the missing folder is then no fault.
    bool makesFolder = false;
    // The file holds a key, a password or a unit's memory: only its owner may read it,
    // whatever mode the old file had.
    bool secret = false;
};

// Exit codes of a case's child.
enum : int {
    childReported = 0,   // the writer reported the failure
    childSaidSaved = 1,  // the writer reported success
    childOldChanged = 2, // the old file does not hold its old bytes
    childLeftOver = 3,   // an entry other than the old file is left in the folder
    childThrew = 4,      // the writer threw instead of reporting
    childSkip = 77,      // the case cannot be staged here
};

inline std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

inline std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        out.insert(e.path().filename().string());
    return out;
}

// Runs `body` in a child process and gives its exit code (-1 when it died of a signal).
inline int RunChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Nothing of the child may return into the test: it would run the rest of the test
        // a second time.
        int code = childThrew;
        try {
            code = body();
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// As an ordinary user, when the tests run as root (root may write anywhere).
inline bool BecomeOtherUser()
{
    if (::geteuid() != 0)
        return true;
    return ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

class Staging
{
public:
    explicit Staging(const Target& t) : m_Target(t)
    {
        char tmpl[] = "/tmp/tavr-writefaults-XXXXXX";
        m_Root = ::mkdtemp(tmpl) ? tmpl : "";
        // Another user must reach the folder to meet its permissions.
        ::chmod(m_Root.c_str(), 0711);
        m_Folder = m_Target.subfolder.empty() ? m_Root : m_Root + "/" + m_Target.subfolder;
        std::filesystem::create_directories(m_Folder);
        for (std::filesystem::path p = m_Folder; p.string().size() > m_Root.size(); p = p.parent_path())
            ::chmod(p.c_str(), 0711);
        m_Path = m_Folder + "/" + m_Target.name;
    }
    ~Staging()
    {
        std::error_code ec;
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_Root, ec))
            ::chmod(e.path().c_str(), 0755);
        std::filesystem::remove_all(m_Root, ec);
    }

    const std::string& Root() const { return m_Root; }
    const std::string& Folder() const { return m_Folder; }
    const std::string& Path() const { return m_Path; }

    void PutOld(mode_t mode = 0644) const
    {
        WriteAll(m_Path, m_Target.old);
        ::chmod(m_Path.c_str(), mode);
    }

    // The old file's bytes are whole and nothing else is left in its folder.
    void ExpectKept(const char* what) const
    {
        EXPECT_EQ(ReadAll(m_Path), m_Target.old) << what << ": the old file was changed";
        EXPECT_EQ(Entries(m_Folder), std::set<std::string>{m_Target.name}) << what << ": entries left behind";
    }

private:
    const Target& m_Target;
    std::string m_Root;
    std::string m_Folder;
    std::string m_Path;
};

inline void ExpectFileSizeLimit(const Target& t)
{
    Staging s(t);
    s.PutOld();
    const int code = RunChild([&] {
        rlimit one{1, 1};
        if (::setrlimit(RLIMIT_FSIZE, &one) != 0)
            return int(childSkip);
        return t.save(s.Path()) ? int(childSaidSaved) : int(childReported);
    });
    EXPECT_EQ(code, childReported) << "file size limit: the writer did not report the failure";
    s.ExpectKept("file size limit");
}

inline void ExpectFullDisk(const Target& t)
{
    Staging s(t);
    const int code = RunChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tavr-full", s.Folder().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            return int(childSkip);
        s.PutOld();
        // Fill what is left, a page at a time, then byte by byte.
        {
            const int fd = ::open((s.Folder() + "/.filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            std::vector<char> page(4096, 'x');
            while (::write(fd, page.data(), page.size()) > 0) {
            }
            while (::write(fd, page.data(), 1) > 0) {
            }
            ::close(fd);
        }
        const bool saved = t.save(s.Path());
        if (saved)
            return int(childSaidSaved);
        if (ReadAll(s.Path()) != t.old)
            return int(childOldChanged);
        if (Entries(s.Folder()) != std::set<std::string>{t.name, ".filler"})
            return int(childLeftOver);
        return int(childReported);
    });
    if (code == childSkip) {
        std::cout << "[ note ] full disk: no private tmpfs here (mount not allowed), case skipped\n";
        return;
    }
    EXPECT_EQ(code, childReported) << "full disk: 1 = said saved, 2 = old file changed, 3 = left over";
}

inline void ExpectMissingFolder(const Target& t)
{
    if (t.makesFolder)
        return;
    Staging s(t);
    std::filesystem::remove_all(s.Folder());
    const int code = RunChild([&] { return t.save(s.Path()) ? int(childSaidSaved) : int(childReported); });
    EXPECT_EQ(code, childReported) << "missing folder: the writer did not report the failure";
    EXPECT_FALSE(std::filesystem::exists(s.Path())) << "missing folder";
}

// The old file with `fileMode` in its folder with `folderMode`, the writer run as another
// user when the tests run as root.
inline void ExpectRefused(const Target& t, const char* what, mode_t fileMode, mode_t folderMode)
{
    Staging s(t);
    s.PutOld(fileMode);
    ::chmod(s.Folder().c_str(), folderMode);
    const int code = RunChild([&] {
        if (!BecomeOtherUser())
            return int(childSkip);
        return t.save(s.Path()) ? int(childSaidSaved) : int(childReported);
    });
    ::chmod(s.Folder().c_str(), 0755);
    if (code == childSkip)
        return;
    EXPECT_EQ(code, childReported) << what << ": the writer did not report the failure";
    s.ExpectKept(what);
}

inline void ExpectNoPermission(const Target& t)
{
    // A writable file in a folder closed for writing cannot be replaced; nor can a
    // read-only file in an open folder.
    ExpectRefused(t, "closed folder", 0666, 0555);
    ExpectRefused(t, "read-only file", 0444, 0777);
}

inline void ExpectFolderInPlace(const Target& t)
{
    Staging s(t);
    std::filesystem::create_directory(s.Path());
    WriteAll(s.Path() + "/inside", "kept");
    const int code = RunChild([&] { return t.save(s.Path()) ? int(childSaidSaved) : int(childReported); });
    EXPECT_EQ(code, childReported) << "folder in the file's place: the writer did not report the failure";
    EXPECT_TRUE(std::filesystem::is_directory(s.Path()));
    EXPECT_EQ(ReadAll(s.Path() + "/inside"), "kept");
    EXPECT_EQ(Entries(s.Folder()), std::set<std::string>{t.name}) << "folder in the file's place: left behind";
}

// The user no test runs as: the owner of the planted links.
constexpr uid_t s_OtherUser = 65534;

inline void ExpectPlantedLinkRefused(const Target& t)
{
    Staging s(t);
    ::chmod(s.Folder().c_str(), 01777);
    // Beside the staging folder: the user's private file and the planter's folder.
    char tmpl[] = "/tmp/tavr-writefaults-XXXXXX";
    const std::string beside = ::mkdtemp(tmpl) ? tmpl : "";
    struct Remove
    {
        std::string path;
        ~Remove()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } const removeBeside{beside};
    const std::string secretDir = beside + "/private";
    const std::string planterDir = beside + "/planter";
    std::filesystem::create_directory(secretDir);
    std::filesystem::create_directory(planterDir);
    ::chmod(planterDir.c_str(), 0777);
    const std::string secret = secretDir + "/" + t.name;
    WriteAll(secret, t.old);
    ::chmod(secret.c_str(), 0600);
    struct Case
    {
        const char* what;
        std::string to;
        uid_t folderOwner;  // of the sticky folder the link lies in
    } const cases[] = {
        {"planted link to a private file", secret, 0},
        {"planted link into the planter's folder", planterDir + "/" + t.name, 0},
        // The kernel's rule for sticky folders follows a link of the folder's owner.
        {"planted link to a private file in the planter's own drop folder", secret, s_OtherUser},
    };
    for (const Case& c : cases) {
        ::chown(s.Folder().c_str(), c.folderOwner, c.folderOwner);
        std::filesystem::remove(s.Path());
        if (::symlink(c.to.c_str(), s.Path().c_str()) != 0 || ::lchown(s.Path().c_str(), s_OtherUser, s_OtherUser) != 0) {
            std::cout << "[ note ] planted link: no link of another user can be made here (not root), case skipped\n";
            return;
        }
        const int code = RunChild([&] { return t.save(s.Path()) ? int(childSaidSaved) : int(childReported); });
        EXPECT_EQ(code, childReported) << c.what << ": the writer followed the link";
        EXPECT_EQ(ReadAll(secret), t.old) << c.what << ": the private file was changed";
        struct stat st{};
        EXPECT_TRUE(::stat(secret.c_str(), &st) == 0 && (st.st_mode & 07777) == 0600) << c.what;
        EXPECT_EQ(Entries(planterDir), std::set<std::string>{}) << c.what << ": a file was made in the planter's folder";
        EXPECT_TRUE(std::filesystem::is_symlink(s.Path())) << c.what << ": the link was replaced";
        EXPECT_EQ(Entries(s.Folder()), std::set<std::string>{t.name}) << c.what << ": entries left behind";
    }
}

// Every case of the table.
inline void ExpectOldFileKept(const Target& t)
{
    {
        SCOPED_TRACE("file size limit");
        ExpectFileSizeLimit(t);
    }
    {
        SCOPED_TRACE("full disk");
        ExpectFullDisk(t);
    }
    {
        SCOPED_TRACE("missing folder");
        ExpectMissingFolder(t);
    }
    {
        SCOPED_TRACE("no permission");
        ExpectNoPermission(t);
    }
    {
        SCOPED_TRACE("folder in the file's place");
        ExpectFolderInPlace(t);
    }
    {
        SCOPED_TRACE("planted link");
        ExpectPlantedLinkRefused(t);
    }
}

// The writer succeeds where nothing is in the way, replaces the old file and leaves
// nothing else behind; gives the new bytes.
inline std::string ExpectSaved(const Target& t)
{
    Staging s(t);
    s.PutOld();
    EXPECT_TRUE(t.save(s.Path())) << "the writer failed without a fault";
    EXPECT_EQ(Entries(s.Folder()), std::set<std::string>{t.name}) << "entries left behind after a save";
    struct stat st{};
    ::stat(s.Path().c_str(), &st);
    if (t.secret) {
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "a file of secrets or a unit's memory readable by others";
    }
    return ReadAll(s.Path());
}

// A child saves the two versions of a file in turn, without end, and is killed at a moment
// the test cannot foresee, `rounds` times: after each kill the file holds one version or
// the other, whole. `save(second)` writes the first or the second version at `path`.
inline void ExpectKillLeavesOldOrNew(const std::string& path, const std::function<void(bool second)>& save,
                                     const std::string& first, const std::string& second, int rounds = 40)
{
    ASSERT_NE(first, second);
    unsigned seed = static_cast<unsigned>(::getpid());
    int sawFirst = 0, sawSecond = 0;
    for (int round = 0; round < rounds; ++round) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                for (bool which = false;; which = !which)
                    save(which);
            } catch (...) {
            }
            ::_exit(childThrew);
        }
        ASSERT_GT(pid, 0);
        ::usleep(2000 + ::rand_r(&seed) % 30000);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string now = ReadAll(path);
        ASSERT_TRUE(now == first || now == second)
            << "round " << round << ": a cut file of " << now.size() << " bytes (whole ones have " << first.size()
            << " and " << second.size() << ")";
        (now == first ? sawFirst : sawSecond)++;
    }
    std::cout << "[ note ] killed " << rounds << " saves: " << sawFirst << " times the first version, " << sawSecond
              << " times the second\n";
}

}  // namespace writefaults

#include "file/AtomicFile.h"

#include "file/ErrnoText.h"
#include "file/FileMarks.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

namespace {

// Bytes gathered before they go to the file in one write.
constexpr size_t s_BufferSize = 64 * 1024;
using filemarks::s_SuffixSize;
// What a temporary file's name carries between the target's name and its random letters:
// the writer's own mark, which no person gives a file, so that the clean-up never takes a
// file of the user's that happens to look like ".name.letters" (a dated ".report.tbl.20261228").
constexpr std::string_view s_TempMark = ".tavr-save~";
// A temporary file of another machine (a folder shared over the network, whose locks this
// system may not see) changed within this many seconds may still have a writer.
constexpr time_t s_LeftTempAge = 3600;
using filemarks::MachineTag;
using filemarks::s_MachineSize;

// The temporary files of this process's saves, for a signal that ends the process: a
// fixed table the signal's handler can read without a lock or an allocation.
constexpr int s_TrackedSlots = 64;
struct CTrackedTemp
{
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 a live temporary file
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};
CTrackedTemp s_Tracked[s_TrackedSlots];
struct sigaction s_Before[NSIG];
// The signals whose default action ends a program and that someone or something sends it:
// a person or a service manager (TERM, INT, HUP, QUIT), a script's own signals (USR1, USR2,
// ALRM), the limits of the process's CPU time and its timers (XCPU, VTALRM, PROF).
constexpr int s_EndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF};

void RemoveTrackedTemps()
{
    for (CTrackedTemp& t : s_Tracked)
        if (t.state.load(std::memory_order_acquire) == 2)
            ::unlinkat(t.folder, t.name, 0);
}

// A signal that ends the process as it was left to do (no handler of the program's own):
// its temporary files go first. A program with a handler of its own ends in its own way
// (its saves give up or finish and clean up as they go), so that handler is called instead.
void OnEndSignal(int sig, siginfo_t* info, void* context)
{
    const int saved = errno;
    const struct sigaction& before = s_Before[sig];
    if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
        before.sa_sigaction(sig, info, context);
    } else if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
    } else if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_DFL) {
        RemoveTrackedTemps();
        // Ended as it would have been: the signal, blocked while this runs, comes again
        // once this returns, to the default action.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
    }
    errno = saved;
}


int Track(int folder, const std::string& name)
{
    if (name.size() > NAME_MAX)
        return -1;
    for (int k = 0; k < s_TrackedSlots; ++k) {
        int expected = 0;
        if (s_Tracked[k].state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
            s_Tracked[k].folder = folder;
            std::memcpy(s_Tracked[k].name, name.c_str(), name.size() + 1);
            s_Tracked[k].state.store(2, std::memory_order_release);
            return k;
        }
    }
    return -1;
}

void Untrack(int& slot)
{
    if (slot >= 0)
        s_Tracked[slot].state.store(0, std::memory_order_release);
    slot = -1;
}

// An open descriptor, closed when it goes.
class CFd
{
public:
    CFd() = default;
    explicit CFd(int fd) : m_Fd(fd) {}
    ~CFd() { Reset(); }
    CFd(CFd&& other) noexcept : m_Fd(std::exchange(other.m_Fd, -1)) {}
    CFd& operator=(CFd&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_Fd = std::exchange(other.m_Fd, -1);
        }
        return *this;
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;

    int Get() const { return m_Fd; }
    explicit operator bool() const { return m_Fd >= 0; }
    int Release() { return std::exchange(m_Fd, -1); }
    void Reset()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
        m_Fd = -1;
    }

private:
    int m_Fd = -1;
};

constexpr int s_MaxLinks = 40;

// The test's stand-in for the user whose links are followed; -1: the process's own user.
std::atomic<long long> s_LinkUser{-1};

std::function<void(const std::string&)>& MadeHook()
{
    static std::function<void(const std::string&)> s_Hook;
    return s_Hook;
}

uid_t LinkUser()
{
    const long long user = s_LinkUser.load(std::memory_order_relaxed);
    return user < 0 ? ::geteuid() : static_cast<uid_t>(user);
}

// Where a path leads: the folder that holds its last name, held open, and that name.
struct CPlace
{
    CFd folder;
    std::string name;
    bool exists = false;
    struct stat st{};  // of the entry, when it exists
};

// Walks the path one name at a time, each folder opened from the one before it and held,
// never through a name looked up twice: a folder swapped for a link while the save runs
// is either the folder that was opened or a link the rule is asked about, never a link
// followed unasked. Each link is read from the entry that was opened and followed only
// when the rule allows it (CAtomicFile::MayFollowLink). The last name may not exist yet.
// 0, or the error.
int Walk(const std::string& path, CPlace& out)
{
    CFd at(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at)
        return errno;
    std::string rest = path;
    int links = 0;
    for (;;) {
        const size_t from = rest.find_first_not_of('/');
        if (from == std::string::npos)
            return EISDIR;  // the path names a folder ("/", "a/..")
        const size_t to = rest.find('/', from);
        const std::string part = rest.substr(from, to == std::string::npos ? std::string::npos : to - from);
        rest = to == std::string::npos ? std::string() : rest.substr(to);
        const bool last = rest.find_first_not_of('/') == std::string::npos;
        if (part == "." || part == "..") {
            if (last)
                return EISDIR;
            if (part == "..") {
                CFd up(::openat(at.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!up)
                    return errno;
                at = std::move(up);
            }
            continue;
        }
        CFd entry(::openat(at.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry) {
            if (last && errno == ENOENT) {
                // The file to make.
                out.folder = std::move(at);
                out.name = part;
                out.exists = false;
                return 0;
            }
            return errno;
        }
        struct stat st{};
        if (::fstat(entry.Get(), &st) != 0)
            return errno;
        if (S_ISLNK(st.st_mode)) {
            if (++links > s_MaxLinks)
                return ELOOP;
            if (!CAtomicFile::MayFollowLink(st.st_uid, LinkUser()))
                return CAtomicFile::errForeignLink;
            std::string linked(static_cast<size_t>(PATH_MAX), '\0');
            const ssize_t n = ::readlinkat(entry.Get(), "", linked.data(), linked.size());
            if (n < 0)
                return errno;
            if (static_cast<size_t>(n) >= linked.size())
                return ENAMETOOLONG;
            if (n == 0)
                return ENOENT;
            linked.resize(static_cast<size_t>(n));
            if (linked[0] == '/') {
                CFd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!root)
                    return errno;
                at = std::move(root);
            }
            // The link's names take its place, in the folder that holds it.
            rest = linked + rest;
            continue;
        }
        if (last) {
            out.folder = std::move(at);
            out.name = part;
            out.exists = true;
            out.st = st;
            return 0;
        }
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        at = std::move(entry);
    }
}

std::string TempName(const std::string& name)
{
    return "." + name + std::string(s_TempMark) + MachineTag() + "." + filemarks::RandomLetters();
}

// Whether `entry` is named as a temporary file of `name`; `here` tells whether this machine
// made it (an earlier writer's name, without a machine's mark, counts as another machine's).
bool IsTempOf(const char* entry, const std::string& name, bool& here)
{
    const std::string_view e(entry);
    const size_t head = 1 + name.size() + s_TempMark.size();
    if (e.size() < head || e[0] != '.' || e.substr(1, name.size()) != name ||
        e.substr(1 + name.size(), s_TempMark.size()) != s_TempMark)
        return false;
    std::string_view rest = e.substr(head);
    here = false;
    if (rest.size() == s_MachineSize + 1 + s_SuffixSize && rest[s_MachineSize] == '.') {
        if (!filemarks::IsMachineTag(std::string(rest.substr(0, s_MachineSize))))
            return false;
        here = rest.substr(0, s_MachineSize) == MachineTag();
        rest = rest.substr(s_MachineSize + 1);
    }
    if (rest.size() != s_SuffixSize)
        return false;
    for (const char c : rest)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// The temporary files of this file that an earlier save left behind when it was killed.
// Each save holds a lock on its own temporary file until it is renamed or given up, so a
// file of this machine whose lock is free has no writer any more, and goes at once. Spared
// all the same: another machine's file changed in the last hour (a writer whose lock this
// system cannot see, on a file system shared with that machine), one of another user, and
// one that is not of this writer's making (not a plain file of one name).
void RemoveLeftTemps(int folder, const std::string& name)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* dir = ::fdopendir(listed);
    if (dir == nullptr) {
        ::close(listed);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(dir)) {
        bool here = false;
        if (!IsTempOf(e->d_name, name, here))
            continue;
        struct stat seen{};
        if (::fstatat(folder, e->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
            !CAtomicFile::IsLeftTemp(seen.st_mode, seen.st_nlink, seen.st_uid, seen.st_mtime, ::geteuid(), now, here))
            continue;
        const int fd = filemarks::LockIfFree(folder, e->d_name, seen);
        if (fd < 0)
            continue;
        ::unlinkat(folder, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The umask, read without changing it: umask(2) can only be read by setting it, which
// would change what every other thread of the program creates meanwhile.
mode_t CurrentUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    static std::mutex s_Mutex;
    std::lock_guard lock(s_Mutex);
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

// The mode a save gives its file: 0600 for a secret, the old file's mode, or for a new file
// 0666 less the process's umask, as an fopen for writing made it.
mode_t FinalMode(bool secret, bool existed, mode_t oldMode)
{
    if (secret)
        return 0600;
    return existed ? (oldMode & 07777) : (0666 & ~CurrentUmask());
}

// Gives the open file its final group (-1: the one it was made with) and mode; 0 or the
// error number.
int SetFinalOwnership(int fd, mode_t mode, int group)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return errno;
    if (group >= 0 && st.st_gid != static_cast<gid_t>(group) && ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group)) != 0) {
        // A group the user is not in: the file's group becomes the user's own, to which the
        // old group's rights were never given.
        mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
    }
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

bool WriteAll(int fd, const char* data, size_t size, int& error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// ---- CFileSizeSignalHeld ----------------------------------------------------------------

CFileSizeSignalHeld::CFileSizeSignalHeld()
{
    sigemptyset(&m_Set);
    sigaddset(&m_Set, SIGXFSZ);
    m_Held = ::pthread_sigmask(SIG_BLOCK, &m_Set, &m_Old) == 0 && sigismember(&m_Old, SIGXFSZ) == 0;
}

CFileSizeSignalHeld::~CFileSizeSignalHeld()
{
    if (!m_Held)
        return;
    sigset_t pending;
    if (::sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1) {
        const timespec now{0, 0};
        while (::sigtimedwait(&m_Set, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &m_Old, nullptr);
}

// ---- CAtomicFile ------------------------------------------------------------------------

// Links are written through, as an fopen would: the file a link names is replaced, in that
// file's folder, and the link stays a link. But only a link the user or the administrator
// made is followed. Any other user's link can stand on the way only where that user may
// write, or once could: a folder others may write (sticky, like /tmp), or one of their own
// that the user's file is reached through; she could have planted it there, to have our save
// overwrite a file of ours or put our data where she reads it. The kernel's own rule for
// sticky folders (fs.protected_symlinks) also trusts the folder's owner, which in a drop
// folder of hers is the planter herself; and it does not cover a rename.
bool CAtomicFile::MayFollowLink(uid_t linkOwner, uid_t user)
{
    return linkOwner == user || linkOwner == 0;
}

bool CAtomicFile::IsLeftTemp(mode_t mode, nlink_t links, uid_t owner, time_t changed, uid_t user, time_t now,
                             bool thisMachine)
{
    return S_ISREG(mode) && links == 1 && owner == user && (thisMachine || changed <= now - s_LeftTempAge);
}

void CAtomicFile::SetLinkUserForTest(long long user)
{
    s_LinkUser.store(user, std::memory_order_relaxed);
}

int CAtomicFile::OpenToRead(const std::string& path, int& error)
{
    CPlace place;
    error = path.empty() ? ENOENT : Walk(path, place);
    if (error == 0 && !place.exists)
        error = ENOENT;
    if (error != 0)
        return -1;
    const int fd = ::openat(place.folder.Get(), place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        error = errno;
    return fd;
}

void CAtomicFile::SetMadeHookForTest(std::function<void(const std::string& name)> hook)
{
    MadeHook() = std::move(hook);
}

CAtomicFile::CAtomicFile(std::string path, typMode mode) : m_Path(std::move(path)), m_Mode(mode) {}

CAtomicFile::~CAtomicFile()
{
    Abandon();
}

bool CAtomicFile::Keep(int error)
{
    if (m_Error == 0)
        m_Error = error != 0 ? error : EIO;
    return false;
}

// Installed at the first save (or before a program's own handlers), for the signals the
// program leaves to end it.
void CAtomicFile::WatchEndSignals()
{
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        for (const int sig : s_EndSignals) {
            struct sigaction before{};
            if (::sigaction(sig, nullptr, &before) != 0)
                continue;
            if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN)
                continue;
            s_Before[sig] = before;
            struct sigaction mine{};
            mine.sa_sigaction = OnEndSignal;
            mine.sa_flags = SA_SIGINFO | SA_RESTART;
            sigemptyset(&mine.sa_mask);
            ::sigaction(sig, &mine, nullptr);
        }
    });
}

bool CAtomicFile::Open()
{
    if (m_Fd >= 0 || m_Committed)
        return !Failed();
    if (Failed())
        return false;
    if (m_Path.empty())
        return Keep(ENOENT);
    CPlace place;
    if (const int error = Walk(m_Path, place))
        return Keep(error);

    mode_t keepMode = 0;
    bool existed = false;
    if (place.exists) {
        if (S_ISDIR(place.st.st_mode))
            return Keep(EISDIR);
        if (!S_ISREG(place.st.st_mode))
            return Keep(errNotRegular);
        // A file we may not write is not replaced behind its owner's back either.
        if (::faccessat(place.folder.Get(), place.name.c_str(), W_OK, AT_EACCESS) != 0)
            return Keep(errno);
        existed = true;
        keepMode = place.st.st_mode & 07777;
    }
    // Everything from here on goes through the folder's descriptor. One we may read as well
    // as pass through is listed for left temporary files and synced after the rename.
    if (CFd readable(::openat(place.folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); readable)
        place.folder = std::move(readable);
    m_Dir = place.folder.Release();
    m_Name = place.name;

    std::string name = m_Name;
    WatchEndSignals();
    RemoveLeftTemps(m_Dir, name);
    // Made for its owner alone whatever the umask, and given its final mode and group
    // before its first byte: a neighbour who watches the folder gets no descriptor to a file
    // that will hold what the old file kept from her, nor one to write into what we rename.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Hidden, so that no scan of the folder for the program's own files takes it for one.
        std::string temp = TempName(name);
        // Known to the end signals' handler before it exists: a signal between the file's
        // making and its lock would leave it otherwise. The name is new (a random suffix),
        // so removing it before it is made touches nothing.
        m_Tracked = Track(m_Dir, temp);
        m_Fd = ::openat(m_Dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_Fd >= 0) {
            if (MadeHook())
                MadeHook()(temp);
            // Held until the file is renamed or given up (RemoveLeftTemps). A save that
            // removed the new file before the lock was taken is told by the name's inode.
            struct stat mine{}, named{};
            if (::flock(m_Fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(m_Fd, &mine) == 0 &&
                ::fstatat(m_Dir, temp.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && mine.st_ino == named.st_ino &&
                mine.st_dev == named.st_dev) {
                m_Temp = std::move(temp);
                break;
            }
            Untrack(m_Tracked);
            ::close(m_Fd);
            m_Fd = -1;
            continue;
        }
        Untrack(m_Tracked);
        if (errno == ENAMETOOLONG && name != "tavr") {
            name = "tavr";
            RemoveLeftTemps(m_Dir, name);
            continue;
        }
        if (errno != EEXIST) {
            Keep(errno);
            Abandon();
            return false;
        }
    }
    if (m_Fd < 0) {
        Keep(EEXIST);
        Abandon();
        return false;
    }
    const int keptGroup = m_Mode == modeKeep && existed ? static_cast<int>(place.st.st_gid) : -1;
    const int error = SetFinalOwnership(m_Fd, FinalMode(m_Mode == modePrivate, existed, keepMode), keptGroup);
    if (error != 0) {
        Keep(error);
        Abandon();
        return false;
    }
    m_Buffer.reserve(s_BufferSize);
    return true;
}

bool CAtomicFile::Flush()
{
    if (Failed() || m_Fd < 0)
        return !Failed() && m_Buffer.empty();
    int error = 0;
    CFileSizeSignalHeld held;
    const bool ok = WriteAll(m_Fd, m_Buffer.data(), m_Buffer.size(), error);
    m_Buffer.clear();
    return ok || Keep(error);
}

bool CAtomicFile::Write(const void* data, size_t size)
{
    if (Failed())
        return false;
    if (m_Fd < 0)
        return Keep(EBADF);
    const char* p = static_cast<const char*>(data);
    m_Size += size;
    if (m_Buffer.size() + size <= s_BufferSize) {
        m_Buffer.append(p, size);
        return true;
    }
    if (!Flush())
        return false;
    if (size >= s_BufferSize) {
        int error = 0;
        CFileSizeSignalHeld held;
        return WriteAll(m_Fd, p, size, error) || Keep(error);
    }
    m_Buffer.append(p, size);
    return true;
}

bool CAtomicFile::WriteAt(off_t offset, const void* data, size_t size)
{
    if (!Flush())
        return false;
    if (m_Fd < 0)
        return Keep(EBADF);
    const char* p = static_cast<const char*>(data);
    CFileSizeSignalHeld held;
    while (size > 0) {
        const ssize_t n = ::pwrite(m_Fd, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Keep(n < 0 ? errno : ENOSPC);
        p += n;
        offset += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void CAtomicFile::Fail(int error)
{
    Keep(error);
}

bool CAtomicFile::Commit()
{
    if (m_Committed)
        return true;
    if (m_Fd < 0 && !Failed())
        Keep(EBADF);
    bool ok = Flush();
    // A full disk may show only here, when the file system allocates the blocks it held
    // back. EINVAL: the file system cannot sync at all, so there is nothing to wait for.
    if (ok && ::fsync(m_Fd) != 0 && errno != EINVAL)
        ok = Keep(errno);
    // Renamed while its lock is held: until the temporary name is gone, another save's
    // clean-up must see it taken.
    if (ok && ::renameat(m_Dir, m_Temp.c_str(), m_Dir, m_Name.c_str()) != 0)
        ok = Keep(errno);
    if (!ok) {
        Abandon();
        return false;
    }
    Untrack(m_Tracked);
    m_Temp.clear();
    // Its bytes are on the disk already (the sync above); a close can tell nothing more.
    ::close(m_Fd);
    m_Fd = -1;
    m_Committed = true;
    // The rename itself lasts once the folder is synced. The new file is in place either
    // way; a folder that cannot be synced (one we may only pass through) changes nothing
    // the caller could act on.
    ::fsync(m_Dir);
    ::close(m_Dir);
    m_Dir = -1;
    m_Buffer.clear();
    return true;
}

void CAtomicFile::Abandon()
{
    // The name goes while the lock is still held.
    if (!m_Temp.empty()) {
        ::unlinkat(m_Dir, m_Temp.c_str(), 0);
        m_Temp.clear();
    }
    Untrack(m_Tracked);
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
    if (m_Dir >= 0) {
        ::close(m_Dir);
        m_Dir = -1;
    }
    m_Buffer.clear();
    if (!m_Committed && m_Error == 0)
        m_Error = ECANCELED;
}

int CAtomicFile::IoWrite(void* context, const char* data, int length)
{
    auto* file = static_cast<CAtomicFile*>(context);
    if (length < 0 || !file->Write(data, static_cast<size_t>(length)))
        return -1;
    return length;
}

int CAtomicFile::IoClose(void*)
{
    return 0;
}

int CAtomicFile::WriteWhole(const std::string& path, std::string_view bytes, typMode mode)
{
    CAtomicFile file(path, mode);
    if (file.Open() && file.Write(bytes))
        file.Commit();
    return file.Committed() ? 0 : file.Error();
}

int CAtomicFile::WriteWith(const std::string& path, const std::function<bool(CAtomicFile&)>& write,
                           typMode mode)
{
    CAtomicFile file(path, mode);
    if (file.Open()) {
        if (!write(file))
            file.Fail();
        file.Commit();
    }
    return file.Committed() ? 0 : file.Error();
}

// ---- CAtomicOStream ---------------------------------------------------------------------

CAtomicOStream::CAtomicOStream(std::string path, CAtomicFile::typMode mode)
    : std::ostream(nullptr), m_File(std::move(path), mode), m_Buf(m_File)
{
    rdbuf(&m_Buf);
}

CAtomicOStream::~CAtomicOStream() = default;

bool CAtomicOStream::Open()
{
    if (!m_File.Open()) {
        setstate(std::ios::badbit);
        return false;
    }
    return true;
}

bool CAtomicOStream::Commit()
{
    flush();
    if (fail())
        m_File.Fail();
    if (!m_File.Commit()) {
        setstate(std::ios::badbit);
        return false;
    }
    return true;
}

CAtomicOStream::Buf::int_type CAtomicOStream::Buf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return m_File.Failed() ? traits_type::eof() : traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return m_File.Write(&ch, 1) ? c : traits_type::eof();
}

std::streamsize CAtomicOStream::Buf::xsputn(const char* data, std::streamsize n)
{
    if (n <= 0)
        return 0;
    return m_File.Write(data, static_cast<size_t>(n)) ? n : 0;
}

// ---- reasons ----------------------------------------------------------------------------

// The words of a write's failure where they differ from the general ones (a missing
// "file" is its folder, a refusal is of writing); everything else in the general words.
std::string FileErrorReason(int error, bool english)
{
    struct Reason
    {
        int error;
        const char* rus;
        const char* enu;
    };
    static const Reason reasons[] = {
        {EDQUOT, "исчерпана дисковая квота", "the disk quota is used up"},
        {EFBIG, "файл превысил допустимый размер", "the file is larger than allowed"},
        {ENOENT, "папка не существует", "the folder does not exist"},
        {ENOTDIR, "в пути к файлу не папка", "a part of the path is not a folder"},
        {EACCES, "нет прав на запись", "permission denied"},
        {EPERM, "нет прав на запись", "permission denied"},
        {EISDIR, "на месте файла находится папка", "a folder is in the file's place"},
        {CAtomicFile::errNotRegular, "на месте файла находится не обычный файл",
         "something other than a file is in the file's place"},
        {CAtomicFile::errContent, "содержимое файла не удалось сформировать", "the file's content could not be made"},
        {ENAMETOOLONG, "слишком длинное имя файла", "the file name is too long"},
        {ECANCELED, "запись прервана", "the writing was cancelled"},
        {CAtomicFile::errForeignLink, "имя файла - ссылка, созданная другим пользователем",
         "the file's name is a link that another user made"},
    };
    for (const Reason& r : reasons)
        if (r.error == error)
            return english ? r.enu : r.rus;
    return SysErrorText(error, english);
}

#include "file/AtomicFile.h"

#include "file/ErrnoText.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

// Bytes gathered before they go to the file in one write.
constexpr size_t s_BufferSize = 64 * 1024;
// Random letters at the end of a temporary file's name.
constexpr size_t s_SuffixSize = 8;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Links are written through, as an fopen would: the file a link names is replaced, in that
// file's folder, and the link stays a link. But a link is followed only when it is the
// user's own, the administrator's or the folder owner's: another user's link can stand in
// a folder only if others may write it (sticky, like /tmp) or once could, and anyone could
// have planted it there, to have our save overwrite a file of ours or put our data where
// its planter reads it. The kernel refuses such links to open() in sticky folders
// (fs.protected_symlinks); a rename would not.
constexpr int s_MaxLinks = 40;

bool LinkMayBeFollowed(const std::string& folder, const struct stat& link)
{
    if (link.st_uid == ::geteuid() || link.st_uid == 0)
        return true;
    struct stat dir{};
    return ::stat(folder.c_str(), &dir) == 0 && link.st_uid == dir.st_uid;
}

// The path with every link resolved (the last name may not exist yet); 0, or the error.
int Resolve(const std::string& path, std::string& out)
{
    std::string done = path[0] == '/' ? "" : ".";
    std::string rest = path;
    int links = 0;
    while (!rest.empty()) {
        const size_t from = rest.find_first_not_of('/');
        if (from == std::string::npos)
            break;
        const size_t to = rest.find('/', from);
        const std::string part = rest.substr(from, to == std::string::npos ? std::string::npos : to - from);
        rest = to == std::string::npos ? std::string() : rest.substr(to);
        if (part == ".")
            continue;
        if (part == "..") {
            // Of the folder reached so far, which holds no link any more.
            if (done == "." || done == ".." || (done.size() >= 3 && done.compare(done.size() - 3, 3, "/..") == 0))
                done += "/..";
            else if (!done.empty())
                done.erase(done.rfind('/'));
            continue;
        }
        const std::string folder = done.empty() ? "/" : done;
        const std::string next = done + "/" + part;
        struct stat st{};
        if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            // A missing name: the file to make (or, followed by more names, an error the
            // open tells).
            done = next;
            continue;
        }
        if (++links > s_MaxLinks)
            return ELOOP;
        if (!LinkMayBeFollowed(folder, st))
            return CAtomicFile::errForeignLink;
        std::string linked(static_cast<size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(next.c_str(), linked.data(), linked.size());
        if (n < 0)
            return errno;
        linked.resize(static_cast<size_t>(n));
        if (!linked.empty() && linked[0] == '/')
            done.clear();
        rest = linked + rest;
    }
    out = done.empty() ? "/" : done;
    return 0;
}

std::string RandomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char raw[s_SuffixSize] = {};
    size_t got = 0;
    while (got < sizeof raw) {
        const ssize_t n = ::getrandom(raw + got, sizeof raw - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // No kernel source: the address and the time still make clashes rare, and
            // O_EXCL refuses a clash anyway.
            const auto mix = reinterpret_cast<uintptr_t>(&got) ^ static_cast<uintptr_t>(::getpid()) ^
                             static_cast<uintptr_t>(::time(nullptr));
            std::memcpy(raw, &mix, sizeof raw < sizeof mix ? sizeof raw : sizeof mix);
            break;
        }
        got += static_cast<size_t>(n);
    }
    std::string out;
    for (unsigned char c : raw)
        out += letters[c % (sizeof letters - 1)];
    return out;
}

bool IsTempOf(const char* entry, const std::string& name)
{
    const size_t len = std::strlen(entry);
    if (len != name.size() + 2 + s_SuffixSize || entry[0] != '.' || name.compare(0, name.size(), entry + 1, name.size()) != 0 ||
        entry[1 + name.size()] != '.')
        return false;
    for (size_t i = len - s_SuffixSize; i < len; ++i)
        if (std::isalnum(static_cast<unsigned char>(entry[i])) == 0)
            return false;
    return true;
}

// The temporary files of this file that an earlier save left behind when it was killed.
// Each save holds a lock on its own temporary file for as long as it writes, so a file
// whose lock is free has no writer any more; one of another user is not ours to remove.
void RemoveLeftTemps(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (!IsTempOf(e->d_name, name))
            continue;
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st{}, now{};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dirFd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_ino == st.st_ino && now.st_dev == st.st_dev)
            ::unlinkat(dirFd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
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

bool CAtomicFile::Open()
{
    if (m_Fd >= 0 || m_Committed)
        return !Failed();
    if (Failed())
        return false;
    if (m_Path.empty())
        return Keep(ENOENT);
    if (const int error = Resolve(m_Path, m_Target))
        return Keep(error);

    mode_t keepMode = 0;
    bool existed = false;
    struct stat st{};
    if (::stat(m_Target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Keep(EISDIR);
        if (!S_ISREG(st.st_mode))
            return Keep(errNotRegular);
        // A file we may not write is not replaced behind its owner's back either.
        if (::faccessat(AT_FDCWD, m_Target.c_str(), W_OK, AT_EACCESS) != 0)
            return Keep(errno);
        existed = true;
        keepMode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return Keep(errno);
    }

    const std::string folder = FolderOf(m_Target);
    std::string name = NameOf(m_Target);
    RemoveLeftTemps(folder, name);
    // Hidden, so that no scan of the folder for the program's own files takes it for one.
    const mode_t createMode = m_Mode == modePrivate ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = folder + "/." + name + "." + RandomSuffix();
        // The kernel takes the umask off a new file, as it did for the old writers.
        m_Fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
        if (m_Fd >= 0) {
            // Held until the file is renamed or given up (RemoveLeftTemps). A save that
            // removed the new file before the lock was taken is told by the name's inode.
            struct stat mine{}, named{};
            if (::flock(m_Fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(m_Fd, &mine) == 0 &&
                ::lstat(temp.c_str(), &named) == 0 && mine.st_ino == named.st_ino && mine.st_dev == named.st_dev) {
                m_Temp = std::move(temp);
                break;
            }
            ::close(m_Fd);
            m_Fd = -1;
            continue;
        }
        if (errno == ENAMETOOLONG && name != "tavr") {
            name = "tavr";
            RemoveLeftTemps(folder, name);
            continue;
        }
        if (errno != EEXIST)
            return Keep(errno);
    }
    if (m_Fd < 0)
        return Keep(EEXIST);
    const mode_t finalMode = m_Mode == modePrivate ? 0600 : (existed ? keepMode : 0);
    if (finalMode != 0 && ::fchmod(m_Fd, finalMode) != 0) {
        Keep(errno);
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
    if (m_Fd >= 0) {
        if (::close(m_Fd) != 0 && ok)
            ok = Keep(errno);
        m_Fd = -1;
    }
    if (ok && ::rename(m_Temp.c_str(), m_Target.c_str()) != 0)
        ok = Keep(errno);
    if (!ok) {
        Abandon();
        return false;
    }
    m_Temp.clear();
    m_Committed = true;
    // The rename itself lasts once the folder is synced. The new file is in place either
    // way; a folder that cannot be synced changes nothing the caller could act on.
    const int dir = ::open(FolderOf(m_Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void CAtomicFile::Abandon()
{
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
    if (!m_Temp.empty()) {
        ::unlink(m_Temp.c_str());
        m_Temp.clear();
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

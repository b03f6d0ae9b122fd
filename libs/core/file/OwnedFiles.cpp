#include "file/OwnedFiles.h"

#include "file/FileMarks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string_view>

namespace {

// What an owner's mark carries between the file's name and the machine's mark: no person
// names a file so, and the clean-up takes only what carries it.
constexpr std::string_view s_OwnMark = ".tavr-own~";

// The name of the file that `entry` marks, when it is a mark of this machine; empty otherwise.
std::string MarkedName(std::string_view entry)
{
    using namespace filemarks;
    const size_t tail = s_OwnMark.size() + s_MachineSize + 1 + s_SuffixSize;
    if (entry.size() <= 1 + tail || entry[0] != '.')
        return {};
    const size_t at = entry.size() - tail;
    if (entry.substr(at, s_OwnMark.size()) != s_OwnMark || entry[entry.size() - s_SuffixSize - 1] != '.' ||
        std::string(entry.substr(at + s_OwnMark.size(), s_MachineSize)) != MachineTag())
        return {};
    return std::string(entry.substr(1, at - 1));
}

bool IsOwnPlainFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
}

// What a mark says of its file: its device, inode and change time, or "-" for no file.
std::string IdentityText(int folder, const std::string& name)
{
    struct stat st{};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return "-\n";
    // With its change time: a number freed by a removal is given to the next file made.
    char line[96];
    std::snprintf(line, sizeof line, "%" PRIuMAX " %" PRIuMAX " %" PRIdMAX ".%09ld\n",
                  static_cast<uintmax_t>(st.st_dev), static_cast<uintmax_t>(st.st_ino),
                  static_cast<intmax_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
    return line;
}

// Removes `name` in `folder` only when it is still the file `said` names (what its owner
// recorded): the owner's own end and the clean-up after a killed owner decide alike, so that
// a file another writer has put at that name since is never taken for ours.
bool RemoveIfNamed(int folder, const std::string& name, const std::string& said)
{
    uintmax_t dev = 0, ino = 0;
    intmax_t sec = 0;
    long nsec = 0;
    if (std::sscanf(said.c_str(), "%" SCNuMAX " %" SCNuMAX " %" SCNdMAX ".%ld", &dev, &ino, &sec, &nsec) != 4)
        return false;
    struct stat st{};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && IsOwnPlainFile(st) &&
           st.st_dev == dev && st.st_ino == ino && st.st_mtim.tv_sec == sec && st.st_mtim.tv_nsec == nsec &&
           ::unlinkat(folder, name.c_str(), 0) == 0;
}

} // namespace

COwnedFiles::~COwnedFiles() { Release(); }

bool COwnedFiles::Own(const std::string& path)
{
    Mark m;
    m.path = path;
    std::string dir;
    Split(path, dir, m.name);
    if (!m.name.empty() && m.name != "." && m.name != "..") {
        m.folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A folder we may not list still lets its file be known and removed by its identity.
        if (m.folder < 0)
            m.folder = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    for (int attempt = 0; m.folder >= 0 && attempt < 10; ++attempt) {
        std::string mark = "." + m.name + std::string(s_OwnMark) + filemarks::MachineTag() + "." + filemarks::RandomLetters();
        const int fd = ::openat(m.folder, mark.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        // Locked before it says what it marks: a run that starts meanwhile finds it free and
        // empty, and removes the mark alone. A mark that went so is made anew.
        struct stat mine{}, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 &&
            ::fstatat(m.folder, mark.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && mine.st_ino == named.st_ino &&
            mine.st_dev == named.st_dev) {
            m.fd = fd;
            m.mark = std::move(mark);
            Write(m);
            m_Marks.push_back(std::move(m));
            return true;
        }
        ::close(fd);
    }
    // No mark: a killed run leaves the file, its own end still removes it by what it recorded.
    Write(m);
    m_Marks.push_back(std::move(m));
    return false;
}

void COwnedFiles::Split(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

void COwnedFiles::Write(Mark& m)
{
    if (m.folder < 0)
        return;
    // "-" while the file is not there: what has the name later was not made by its owner. An
    // empty mark is one still being made.
    m.said = IdentityText(m.folder, m.name);
    // A mark that cannot be written keeps what it said: at worst a killed run's file stays.
    if (m.fd < 0 || ::ftruncate(m.fd, 0) != 0 ||
        ::pwrite(m.fd, m.said.data(), m.said.size(), 0) != static_cast<ssize_t>(m.said.size()))
        return;
}

void COwnedFiles::Update()
{
    for (Mark& m : m_Marks)
        Write(m);
}

void COwnedFiles::Update(const std::string& path)
{
    // The same file may be named in other words ("./t.tbl", "t.tbl"): its folder is known
    // by its identity.
    std::string dir, name;
    Split(path, dir, name);
    struct stat folder{};
    if (::stat(dir.c_str(), &folder) != 0)
        return;
    for (Mark& m : m_Marks) {
        struct stat own{};
        if (m.folder >= 0 && m.name == name && ::fstat(m.folder, &own) == 0 && own.st_dev == folder.st_dev &&
            own.st_ino == folder.st_ino)
            Write(m);
    }
}

void COwnedFiles::Remove()
{
    for (const Mark& m : m_Marks)
        if (m.folder >= 0)
            RemoveIfNamed(m.folder, m.name, m.said);
    Release();
}

void COwnedFiles::Release()
{
    for (Mark& m : m_Marks) {
        if (m.fd >= 0) {
            ::unlinkat(m.folder, m.mark.c_str(), 0);
            ::close(m.fd);
        }
        if (m.folder >= 0)
            ::close(m.folder);
    }
    m_Marks.clear();
}

int COwnedFiles::RemoveLeft(const std::string& folder)
{
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR* dir = ::fdopendir(::dup(dirFd));
    if (dir == nullptr) {
        ::close(dirFd);
        return 0;
    }
    std::vector<std::string> marks;
    while (const dirent* e = ::readdir(dir))
        if (!MarkedName(e->d_name).empty())
            marks.emplace_back(e->d_name);
    ::closedir(dir);

    int removed = 0;
    for (const std::string& mark : marks) {
        struct stat seen{};
        if (::fstatat(dirFd, mark.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !IsOwnPlainFile(seen))
            continue;
        const int fd = filemarks::LockIfFree(dirFd, mark.c_str(), seen);
        if (fd < 0)
            continue;
        char text[96] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        if (n > 0 && RemoveIfNamed(dirFd, MarkedName(mark), text))
            ++removed;
        ::unlinkat(dirFd, mark.c_str(), 0);
        ::close(fd);
    }
    ::close(dirFd);
    return removed;
}

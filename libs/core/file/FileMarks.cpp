/*
 * Supplies the parts of a marked file name, a hash that stands for the machine and a random
 * suffix, and a lock test that tells whether a file so named still has a live holder. The tag is
 * computed once per process and shared, while the other functions keep nothing between calls.
 * LockIfFree takes the result of an earlier stat, so its caller must examine the entry first.
 */
#include "file/FileMarks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace filemarks {

const std::string& MachineTag()
{
    // Initialised on the first call, which C++ makes safe between threads; a later change of host
    // name is not noticed until the next start.
    static const std::string s_Tag = [] {
        std::string id;
        for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
            if (FILE* f = std::fopen(file, "re")) {
                char line[128] = {};
                // The line keeps its newline, which goes into the hash. Trimming it would change
                // the tag, and files already marked would seem to come from another machine.
                if (std::fgets(line, sizeof line, f) != nullptr)
                    id = line;
                std::fclose(f);
            }
            if (!id.empty())
                break;
        }
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0)
            id += host;
        uint32_t hash = 2166136261u;  // FNV-1a
        for (const unsigned char c : id)
            hash = (hash ^ c) * 16777619u;
        // Zero padding keeps the length at eight, which IsMachineTag demands: a hash of 0x1a2b
        // gives "00001a2b".
        char hex[s_MachineSize + 1] = {};
        std::snprintf(hex, sizeof hex, "%08x", hash);
        return std::string(hex);
    }();
    return s_Tag;
}

bool IsMachineTag(const std::string& text)
{
    if (text.size() != s_MachineSize)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string RandomLetters()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char raw[s_SuffixSize] = {};
    size_t got = 0;
    while (got < sizeof raw) {
        const ssize_t n = ::getrandom(raw + got, sizeof raw - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // An interrupted call was retried above, so what arrives here is a lasting failure such as
        // ENOSYS.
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
    // The -1 leaves out the literal's closing zero, giving 62 characters: byte 200 gives index 14,
    // 'o'.
    for (unsigned char c : raw)
        out += letters[c % (sizeof letters - 1)];
    return out;
}

int LockIfFree(int folder, const char* entry, const struct stat& seen)
{
    // O_NONBLOCK keeps a pipe under this name from hanging the open, and O_NOFOLLOW makes a
    // symbolic link fail.
    const int fd = ::openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Inode numbers are unique only within one device, so both are compared. The caller owns the
    // returned descriptor and must keep it open until the removal is done, since closing it gives
    // up the lock.
    struct stat st{}, named{};
    if (::fstat(fd, &st) == 0 && st.st_ino == seen.st_ino && st.st_dev == seen.st_dev &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == st.st_ino && named.st_dev == st.st_dev)
        return fd;
    ::close(fd);
    return -1;
}

} // namespace filemarks

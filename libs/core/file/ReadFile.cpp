#include "file/ReadFile.h"

#include "file/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

CFileRead ReadSettingsFile(const std::string& path, size_t maxBytes)
{
    CFileRead r;
    int error = 0;
    const int fd = CAtomicFile::OpenToRead(path, error);
    if (fd < 0) {
        r.error = error;
        // A link in the last name (O_NOFOLLOW found one swapped in after the walk), another
        // user's link on the way or a folder in the path's place is no file of ours.
        if (error == ENOENT)
            r.state = CFileRead::stateMissing;
        else if (error == ELOOP || error == CAtomicFile::errForeignLink || error == ENOTDIR || error == EISDIR ||
                 error == ENXIO)
            r.state = CFileRead::stateRefused;
        else
            r.state = CFileRead::stateFailed;
        return r;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        r.error = errno;
        r.state = CFileRead::stateFailed;
    } else if (!S_ISREG(st.st_mode)) {
        r.error = S_ISDIR(st.st_mode) ? EISDIR : CAtomicFile::errNotRegular;
        r.state = CFileRead::stateRefused;
    } else if (!CAtomicFile::MayFollowLink(st.st_uid, ::geteuid())) {
        r.error = CFileRead::errForeignFile;
        r.state = CFileRead::stateRefused;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        r.error = EFBIG;
        r.state = CFileRead::stateFailed;
    } else {
        r.state = CFileRead::stateRead;
        r.text.reserve(static_cast<size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                r.error = errno;
                r.state = CFileRead::stateFailed;
                r.text.clear();
                break;
            }
            if (n == 0)
                break;
            if (r.text.size() + static_cast<size_t>(n) > maxBytes) {
                r.error = EFBIG;
                r.state = CFileRead::stateFailed;
                r.text.clear();
                break;
            }
            r.text.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return r;
}

std::string FileReadReason(int error, bool english)
{
    // What reading meets besides what the writer meets (a pipe, a folder, another user's
    // link are worded as the writer words them).
    struct Reason
    {
        int error;
        const char* rus;
        const char* enu;
    };
    static const Reason reasons[] = {
        {ELOOP, "имя файла - ссылка, которая не была пройдена", "the file's name is a link that was not followed"},
        {CFileRead::errForeignFile, "файл принадлежит другому пользователю", "the file belongs to another user"},
        {EACCES, "нет прав на чтение", "permission denied"},
        {EPERM, "нет прав на чтение", "permission denied"},
        {EFBIG, "файл слишком велик", "the file is too large"},
    };
    for (const Reason& r : reasons)
        if (r.error == error)
            return english ? r.enu : r.rus;
    return FileErrorReason(error, english);
}

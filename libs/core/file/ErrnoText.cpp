/*
 * Turns error numbers into short Russian or English phrases by looking them up in two constant
 * tables, one for errno values and one for getaddrinfo results. Both public functions go through
 * the same linear search and differ in the table they pass and in what they build when it finds
 * nothing. A number without a row still gives a non-empty text that contains the number, so a
 * caller always has something to show. The tables are never written after start-up and the search
 * keeps no state, so calls may come from several threads and in any order.
 */
#include "file/ErrnoText.h"

#include <netdb.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace {

// One row of either table. The number means something only together with its table, since errno
// values and EAI_ codes are separate sets.
struct Words
{
    int error;
    // Both texts point to string literals, which live as long as the program, so Find can hand
    // them out without copying. A row needs both: a null one would look to the callers like a
    // missing row.
    const char* rus;
    const char* enu;
};

// The failures our programs meet: files and folders, serial adapters, sockets, started
// programs.
const Words s_Errno[] = {
    {EPERM, "операция не разрешена", "operation not permitted"},
    {ENOENT, "нет такого файла или папки", "no such file or folder"},
    {ESRCH, "нет такого процесса", "no such process"},
    {EINTR, "операция прервана", "the operation was interrupted"},
    {EIO, "ошибка ввода-вывода", "input/output error"},
    {ENXIO, "устройство не подключено", "the device is not connected"},
    {E2BIG, "слишком длинный список аргументов", "the argument list is too long"},
    {ENOEXEC, "файл не является программой", "the file is not a program"},
    {EBADF, "неверный дескриптор файла", "bad file descriptor"},
    {ECHILD, "нет дочерних процессов", "no child processes"},
    {EAGAIN, "ресурс временно недоступен", "the resource is temporarily unavailable"},
    {ENOMEM, "недостаточно памяти", "not enough memory"},
    {EACCES, "нет прав доступа", "permission denied"},
    {EFAULT, "неверный адрес", "bad address"},
    {EBUSY, "устройство или ресурс занят", "the device or resource is busy"},
    {EEXIST, "файл уже существует", "the file already exists"},
    {EXDEV, "ссылка между разными дисками", "a link across devices"},
    {ENODEV, "нет такого устройства", "no such device"},
    {ENOTDIR, "в пути к файлу не папка", "a part of the path is not a folder"},
    {EISDIR, "это папка", "it is a folder"},
    {EINVAL, "недопустимый аргумент", "invalid argument"},
    {ENFILE, "в системе открыто слишком много файлов", "too many files are open in the system"},
    {EMFILE, "программа открыла слишком много файлов", "the program has too many open files"},
    {ENOTTY, "устройство не поддерживает эту операцию", "the device does not support this operation"},
    {ETXTBSY, "файл программы занят", "the program file is busy"},
    {EFBIG, "файл слишком большой", "the file is too large"},
    {ENOSPC, "на диске нет места", "no space left on the disk"},
    {ESPIPE, "недопустимое позиционирование", "illegal seek"},
    {EROFS, "диск доступен только для чтения", "the disk is read-only"},
    {EMLINK, "слишком много ссылок", "too many links"},
    {EPIPE, "канал закрыт другой стороной", "the other end closed the pipe"},
    {ERANGE, "значение вне допустимого диапазона", "the value is out of range"},
    {EDEADLK, "взаимная блокировка ресурса", "resource deadlock avoided"},
    {ENAMETOOLONG, "слишком длинное имя файла", "the file name is too long"},
    {ENOSYS, "функция не поддерживается", "the function is not implemented"},
    {ELOOP, "слишком много уровней символических ссылок", "too many levels of symbolic links"},
    {ENOTSOCK, "это не сокет", "not a socket"},
    {EMSGSIZE, "слишком длинное сообщение", "the message is too long"},
    {EPROTONOSUPPORT, "протокол не поддерживается", "the protocol is not supported"},
    {EOPNOTSUPP, "операция не поддерживается", "the operation is not supported"},
    {EAFNOSUPPORT, "семейство адресов не поддерживается", "the address family is not supported"},
    {EADDRINUSE, "адрес уже используется", "the address is already in use"},
    {EADDRNOTAVAIL, "адрес недоступен", "the address is not available"},
    {ENETDOWN, "сеть не работает", "the network is down"},
    {ENETUNREACH, "сеть недоступна", "the network is unreachable"},
    {ECONNABORTED, "соединение прервано", "the connection was aborted"},
    {ECONNRESET, "соединение сброшено другой стороной", "the connection was reset by the other end"},
    {ENOBUFS, "нет места в буферах", "no buffer space available"},
    {ENOTCONN, "нет соединения", "not connected"},
    {ETIMEDOUT, "время ожидания истекло", "the operation timed out"},
    {ECONNREFUSED, "в соединении отказано", "the connection was refused"},
    {EHOSTDOWN, "узел не работает", "the host is down"},
    {EHOSTUNREACH, "узел недоступен", "the host is unreachable"},
    {EDQUOT, "исчерпана дисковая квота", "the disk quota is used up"},
    {ECANCELED, "операция отменена", "the operation was cancelled"},
    {EPROTO, "ошибка протокола", "protocol error"},
};

// Kept apart from the errno table because glibc's EAI_ codes are negative numbers with their own
// meanings. EAI_SYSTEM has no row here: it says that the real reason is in errno, which
// SysErrorText can word. EAI_NODATA and EAI_ADDRFAMILY are GNU extensions, visible under
// _GNU_SOURCE, which g++ defines by itself.
const Words s_Resolver[] = {
    {EAI_NONAME, "имя узла не известно", "the host name is not known"},
    {EAI_AGAIN, "служба имён временно не отвечает", "the name service does not answer for now"},
    {EAI_FAIL, "служба имён не смогла ответить", "the name service failed"},
    {EAI_NODATA, "у имени узла нет адреса", "the host name has no address"},
    {EAI_FAMILY, "семейство адресов не поддерживается", "the address family is not supported"},
    {EAI_SERVICE, "порт не подходит для этого вида связи", "the port does not suit this kind of link"},
    {EAI_SOCKTYPE, "вид связи не поддерживается", "the kind of link is not supported"},
    {EAI_MEMORY, "недостаточно памяти", "not enough memory"},
    {EAI_ADDRFAMILY, "у узла нет адресов этого семейства", "the host has no address of this family"},
};

// The range is half open, so `end` is never read. The result is borrowed from the table and must
// not be freed.
const char* Find(const Words* begin, const Words* end, int error, bool english)
{
    // The first match wins, so a second row for the same number would never be reached. Linux
    // gives some names one value (EAGAIN and EWOULDBLOCK, EOPNOTSUPP and ENOTSUP), and one row
    // serves both.
    for (const Words* w = begin; w != end; ++w)
        if (w->error == error)
            return english ? w->enu : w->rus;
    // Null means no row. Callers test it before making a std::string, which must not be built from
    // a null pointer.
    return nullptr;
}

}  // namespace

std::string SysErrorText(int error, bool english)
{
    if (const char* words = Find(std::begin(s_Errno), std::end(s_Errno), error, english))
        return words;
    // The number comes first because the name may be lacking: strerrorname_np gives null for a
    // number it does not know. On x86 Linux, 39 has no row and becomes "system error 39
    // (ENOTEMPTY)", while 9999 stays "system error 9999". The brackets round the choice of
    // language are needed, since + binds tighter than ?:.
    std::string out = (english ? "system error " : "системная ошибка ") + std::to_string(error);
    if (const char* name = ::strerrorname_np(error))
        out += std::string(" (") + name + ")";
    return out;
}

std::string ResolverErrorText(int error, bool english)
{
    if (const char* words = Find(std::begin(s_Resolver), std::end(s_Resolver), error, english))
        return words;
    // No symbolic name is added here, as strerrorname_np knows errno values and not EAI_ codes.
    return (english ? "name service error " : "ошибка службы имён ") + std::to_string(error);
}


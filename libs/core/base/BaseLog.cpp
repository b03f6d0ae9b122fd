#include "base/BaseLog.h"

#include "base/DBTime.h"
#include "base/Utils.h"
#include "file/AtomicFile.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <ctime>

namespace {

// Queued by Close after the last line: the writer stops when it takes it out. No text a
// caller hands to the log is ever equal to it (it holds NUL bytes).
const std::string g_StopMark("\0CBaseLog::Close\0", 17);

}  // namespace

// ---------------------------------------------------------------------------------------
// Repeat filter

CBaseLog::DelayMsg::DelayMsg(int minutes) : m_Minutes(minutes)
{
    m_NextPurge = Now() + static_cast<std::int64_t>(m_Minutes) * 60;
}

CBaseLog::DelayMsg::~DelayMsg() = default;

std::int64_t CBaseLog::DelayMsg::Now() const
{
    return m_Now ? m_Now() : static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t CBaseLog::DelayMsg::Time()
{
    std::lock_guard lk(m_Mutex);
    return Now();
}

void CBaseLog::DelayMsg::SetClock(std::function<std::int64_t()> now)
{
    std::lock_guard lk(m_Mutex);
    m_Now = std::move(now);
    m_NextPurge = Now() + static_cast<std::int64_t>(m_Minutes) * 60;
}

bool CBaseLog::DelayMsg::IsNeedToPut(const std::string& text)
{
    std::lock_guard lk(m_Mutex);
    if (m_Minutes < 1)
        return true;
    const std::int64_t now = Now();
    const std::int64_t next = now + static_cast<std::int64_t>(m_Minutes) * 60;
    bool result;
    auto it = find(text);
    if (it != end()) {
        result = now >= it->second;
        if (result)
            it->second = next;
    } else {
        emplace(text, next);
        result = true;
    }
    if (now > m_NextPurge) {
        for (auto p = begin(); p != end();) {
            if (p->second <= now)
                p = erase(p);
            else
                ++p;
        }
        m_NextPurge = next;
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Construction and hooks

CBaseLog::CBaseLog(unsigned long size, int minutes) : m_Queue(size), m_DelayMsg(minutes) {}

CBaseLog::~CBaseLog()
{
    // The owner closes the log first; a log destroyed with its writer running is closed
    // here so that its thread never outlives it.
    if (m_Writer.joinable())
        Close();
    close();
}

int CBaseLog::NumFile(const char* name)
{
    if (!name)
        return -1;
    DBString n(name);
    const size_t plen = static_cast<size_t>(m_PrefixLen);
    if (n.size() < plen || n.compare(0, plen, m_Prefix, 0, plen) != 0)
        return -1;
    size_t point = n.find(L'.', plen);
    if (point == std::wstring::npos || point - plen < 2)
        return -1;
    std::wstring digits = n.substr(plen, point - plen);
    long long value = std::wcstoll(digits.c_str(), nullptr, 10);
    // Keeps the next number (value + 1) within int.
    if (value > INT_MAX - 1)
        value = INT_MAX - 1;
    if (value < INT_MIN)
        value = INT_MIN;
    return static_cast<int>(value);
}

DBString CBaseLog::NameFile(int number)
{
    DBString name(m_Prefix);
    DBString num;
    num.Format(L"%07d", number);
    return name + num + L"." + m_Ext;
}

void CBaseLog::Error(const std::string& text)
{
    std::string line = Dir().ToStr() + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void CBaseLog::ReportErr(const wchar_t* text, int code)
{
    Error(CnvErr(text, code).ToStr());
}

// ---------------------------------------------------------------------------------------
// Files

int CBaseLog::LastNum()
{
    int last = 1;
    DIR* dir = ::opendir(Dir().ToStr().c_str());
    if (!dir)
        return last;
    while (dirent* e = ::readdir(dir)) {
        int n = NumFile(e->d_name);
        if (n > last)
            last = n;
    }
    ::closedir(dir);
    return last;
}

void CBaseLog::ClearTo(int number)
{
    const std::string dirName = Dir().ToStr();
    DIR* dir = ::opendir(dirName.c_str());
    if (!dir)
        return;
    while (dirent* e = ::readdir(dir)) {
        int n = NumFile(e->d_name);
        if (n >= 1 && n <= number)
            ::unlink((dirName + "/" + e->d_name).c_str());
    }
    ::closedir(dir);
}

bool CBaseLog::OpenNew(int number)
{
    m_NumFile = number;
    std::string path = Dir().ToStr() + "/" + NameFile(number).ToStr();
    close();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        setstate(std::ios::failbit);
        return false;
    }
    // A file left by an older build may be readable by others.
    ::fchmod(fd, 0600);
    // The write position starts at the file's size, which the change of file tests.
    ::lseek(fd, 0, SEEK_END);
    m_File = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::out | std::ios::app);
    std::ostream::rdbuf(m_File.get());
    clear();
    return true;
}

void CBaseLog::close()
{
    if (!m_File)
        return;
    // What is still buffered goes out here, on whichever thread closes the log.
    CFileSizeSignalHeld held;
    flush();
    // The stream goes back to the file stream's own buffer, which is never open: a write
    // without a file fails instead of reaching a freed buffer.
    std::ostream::rdbuf(std::ofstream::rdbuf());
    m_File.reset();
}

bool CBaseLog::Open(const char* prefix, const char* extension)
{
    if (is_open())
        return true;
    m_Prefix = DBString(prefix);
    m_PrefixLen = static_cast<int>(m_Prefix.size());
    m_Ext = DBString(extension);

    // The logs hold what the program exchanged (deciphered packets, addresses): the folders
    // the log creates are its owner's alone, and so is its own folder, whoever made it.
    const std::string dir = Dir().ToStr();
    for (size_t pos = dir.find('/'); pos != std::string::npos; pos = dir.find('/', pos + 1)) {
        std::string part = dir.substr(0, pos);
        if (!part.empty() && part != ".")
            ::mkdir(part.c_str(), 0700);
    }
    ::mkdir(dir.c_str(), 0700);
    ::chmod(dir.c_str(), 0700);

    if (!OpenNew(LastNum()))
        ReportErr(L"CBaseLog::OpenNew 1", errno);

    m_Run = 1;
    if (!m_Writer.joinable())
        m_Writer = std::thread(&CBaseLog::PutProc, this);
    return is_open();
}

void CBaseLog::Close()
{
    if (m_Writer.joinable()) {
        // The stop mark goes behind every line queued so far: the writer writes them all
        // before it sees the mark and stops.
        m_Run = 0;
        m_Queue.Put(g_StopMark);
        m_Writer.join();
    }
    m_Run = 0;
    if (is_open()) {
        close();
        if (is_open())
            setstate(std::ios::failbit);
    }
}

void CBaseLog::PutProc(CBaseLog* log)
{
    std::string line;
    for (;;) {
        log->m_Queue.Read(line);
        if (line == g_StopMark) {
            if (!log->m_Run)
                return;
            continue;  // left over from a Close without a running writer
        }
        log->PutInner(line);
    }
}

void CBaseLog::WriteLine(const std::string& line)
{
    if (!line.empty() && line.back() == '\n') {
        write(line.data(), static_cast<std::streamsize>(line.size()));
    } else {
        write(line.data(), static_cast<std::streamsize>(line.size()));
        put('\n');
        flush();
    }
}

bool CBaseLog::AtSizeLimit(int error)
{
    if (error == EFBIG)
        return true;
    rlimit limit{};
    struct stat st{};
    return m_File && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           ::fstat(m_File->fd(), &st) == 0 && static_cast<rlim_t>(st.st_size) >= limit.rlim_cur;
}

void CBaseLog::StopAtSizeLimit()
{
    m_SizeStopped = true;
    const std::string name = NameFile(m_NumFile).ToStr();
    close();
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    Error("the log stops: its file " + name + " has reached the file size limit of the process (" +
          std::to_string(static_cast<unsigned long long>(limit.rlim_cur)) +
          " bytes, ulimit -f); the program goes on without it");
}

void CBaseLog::PutInner(const std::string& line)
{
    // Past the file size limit nothing more can be written (a new file could not hold a
    // line either): the log has said so once and is silent from then on.
    if (m_SizeStopped)
        return;
    // A write past the limit raises SIGXFSZ, which would end the program for a log line.
    CFileSizeSignalHeld held;
    if (!is_open() && !OpenNew(m_NumFile))
        ReportErr(L"CBaseLog::OpenNew 2", errno);
    if (!is_open())
        return;

    if (static_cast<long>(tellp()) > MaxFileSize) {
        close();
        if (is_open())
            setstate(std::ios::failbit);
        int n = LastNum();
        ClearTo(n - m_KeepFiles);
        if (!OpenNew(n + 1)) {
            ReportErr(L"CBaseLog::OpenNew 3", errno);
            return;
        }
    }

    errno = 0;
    WriteLine(line);
    if (!good()) {
        if (AtSizeLimit(errno)) {
            StopAtSizeLimit();
            return;
        }
        ReportErr(L"CBaseLog::PutInner !good()", errno);
        close();
        if (!OpenNew(m_NumFile)) {
            ReportErr(L"CBaseLog::OpenNew 4", errno);
            return;
        }
        errno = 0;
        WriteLine(line);
        if (!good() && AtSizeLimit(errno))
            StopAtSizeLimit();
    }
}

// ---------------------------------------------------------------------------------------
// Writing

bool CBaseLog::PassLine(const std::string& text)
{
    return !m_FilterEvery || m_DelayMsg.IsNeedToPut(text);
}

void CBaseLog::PutPassed(const wchar_t* text)
{
    DBString line = DBTime::CurDateTime().DatTimString();
    if (text)
        line += text;
    m_Queue.Put(line.ToStr());
}

void CBaseLog::Put(const wchar_t* text)
{
    if (PassLine(DBString(text ? text : L"").ToStr()))
        PutPassed(text);
}

void CBaseLog::Put(const std::wstring& text)
{
    Put(text.c_str());
}

void CBaseLog::PutFormat(const wchar_t* format, ...)
{
    wchar_t buf[4096];
    buf[0] = L'\0';
    va_list args;
    va_start(args, format);
    std::vswprintf(buf, 4096, format, args);
    va_end(args);
    buf[4095] = L'\0';
    Put(buf);
}

void CBaseLog::PutUtf8(const char* text)
{
    PutUtf8(std::string(text ? text : ""));
}

void CBaseLog::PutUtf8(const std::string& text)
{
    if (PassLine(text))
        m_Queue.Put(DBTime::CurDateTime().DatTimStr() + text);
}

void CBaseLog::PutDirect(const std::string& line)
{
    m_Queue.Put(line);
}

void CBaseLog::PutDirect(const DBString& line)
{
    m_Queue.Put(line.ToStr());
}

void CBaseLog::PutMes(const wchar_t* text, const unsigned char* data, int length)
{
    DBString line = CnvMes(text, data, length);
    if (m_DelayMsg.IsNeedToPut(line.ToStr()))
        PutPassed(line.c_str());
}

void CBaseLog::PutErr(const wchar_t* text, int code)
{
    DBString line = CnvErr(text, code);
    if (m_DelayMsg.IsNeedToPut(line.ToStr()))
        PutPassed(line.c_str());
}

// ---------------------------------------------------------------------------------------
// Text helpers

DBString CBaseLog::CnvErr(const wchar_t* text, int code)
{
    DBString out(text ? text : L"");
    if (code == 0)
        return out;
    out.AppendFormat(L": %d - ", code);
    // strerrordesc_np tells whether the library knows the number at all; the text itself
    // is the library's message in its current locale.
    if (!::strerrordesc_np(code)) {
        out += L"?";
        return out;
    }
    char buf[256];
    const char* msg = ::strerror_r(code, buf, sizeof buf);
    out += DBString(msg ? msg : "?");
    return out;
}

DBString CBaseLog::CnvMes(const wchar_t* text, const unsigned char* data, int length)
{
    DBString out(text ? text : L"");
    if (!data)
        return out;
    const int shown = length < 30 ? length : 30;
    for (int i = 0; i < shown; ++i)
        out.AppendFormat(L" %02X", static_cast<unsigned>(data[i]));
    if (length > 30)
        out += L" ...";
    return out;
}

std::string CBaseLog::StrMes(const unsigned char* data, int length)
{
    std::string out;
    if (!data || length <= 0)
        return out;
    static const char hex[] = "0123456789ABCDEF";
    out.reserve(static_cast<size_t>(length) * 3);
    for (int i = 0; i < length; ++i) {
        out += hex[data[i] >> 4];
        out += hex[data[i] & 0x0F];
        out += ' ';
    }
    return out;
}

std::string CBaseLog::ToStr(const in6_addr& address, int port)
{
    // An IPv4 sender (IPv4-mapped on the socket) as IPv4, in the same column.
    std::string out = IPv6ToUserStr(address);
    if (out.size() < 39)
        out.insert(0, 39 - out.size(), ' ');
    char tail[32];
    std::snprintf(tail, sizeof tail, "|%05u ", static_cast<unsigned>(port));
    return out + tail;
}

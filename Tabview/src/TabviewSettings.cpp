#include "TabviewSettings.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "Utils.h"
#include "file/AtomicFile.h"

extern char** environ;

TabviewChild::~TabviewChild()
{
    if (Running())
        Stop();
    if (m_Out >= 0)
        ::close(m_Out);
}

namespace {

// The file `name` names as execvp would find it: itself when it holds a "/", else the first
// executable regular file of that name in a folder of PATH; empty when there is none.
std::string FindProgram(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t from = 0;;) {
        const size_t colon = dirs.find(':', from);
        std::string dir = dirs.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        if (dir.empty())
            dir = ".";
        const std::string file = dir + "/" + name;
        struct stat st{};
        if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0)
            return file;
        if (colon == std::string::npos)
            return {};
        from = colon + 1;
    }
}

}  // namespace

bool TabviewChild::Start(const std::vector<std::string>& argv, bool gather)
{
    if (argv.empty() || Running())
        return false;
    // Everything the child needs is made before the fork: between the fork and the exec it
    // may only make system calls (the toolkit's threads may hold the allocator's locks).
    const std::string file = FindProgram(argv[0]);
    if (file.empty())
        return false;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int pipeFd[2] = {-1, -1};
    if (gather && ::pipe2(pipeFd, O_CLOEXEC) != 0)
        return false;
    // Tells the parent why the exec failed; closed by a successful one.
    int execFd[2] = {-1, -1};
    if (::pipe2(execFd, O_CLOEXEC) != 0) {
        if (gather) {
            ::close(pipeFd[0]);
            ::close(pipeFd[1]);
        }
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The generator ends with the viewer, however the viewer ends (a SIGKILL leaves it
        // no chance to stop it): SIGTERM, after which it removes its temporary file. A viewer
        // gone before the request was made is told by the parent having changed.
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM, 0, 0, 0) != 0 || ::getppid() != parent)
            ::_exit(127);
        // The standard streams only, none of the toolkit's descriptors, and no signal
        // blocked (the toolkit's handlers do not pass an exec anyway).
        if (gather && pipeFd[1] == 1 ? ::fcntl(1, F_SETFD, 0) != 0 : gather && ::dup2(pipeFd[1], 1) != 1)
            ::_exit(127);
        if (execFd[1] > 3)
            ::close_range(3, static_cast<unsigned>(execFd[1]) - 1, 0);
        ::close_range(static_cast<unsigned>(std::max(execFd[1], 2)) + 1, ~0u, 0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(file.c_str(), args.data(), environ);
        const int why = errno;
        while (::write(execFd[1], &why, sizeof why) < 0 && errno == EINTR) {
        }
        ::_exit(127);
    }
    ::close(execFd[1]);
    if (gather)
        ::close(pipeFd[1]);
    bool started = pid > 0;
    if (started) {
        int why = 0;
        ssize_t n = 0;
        while ((n = ::read(execFd[0], &why, sizeof why)) < 0 && errno == EINTR) {
        }
        if (n != 0) {
            // It never became the program: nothing to watch.
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            started = false;
        }
    }
    ::close(execFd[0]);
    if (!started) {
        if (gather)
            ::close(pipeFd[0]);
        return false;
    }
    m_Pid = pid;
    m_Out = gather ? pipeFd[0] : -1;
    m_Ended = false;
    m_Said.clear();
    return true;
}

void TabviewChild::Read()
{
    while (m_Out >= 0) {
        char buf[4096];
        const ssize_t n = ::read(m_Out, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0) {
            ::close(m_Out);
            m_Out = -1;
            return;
        }
        // What a run says is a few lines; the rest of an endless stream is not kept.
        if (m_Said.size() < 64 * 1024)
            m_Said.append(buf, static_cast<size_t>(n));
    }
}

void TabviewChild::Reap(int options)
{
    if (m_Pid <= 0)
        return;
    int status = 0;
    pid_t got = 0;
    while ((got = ::waitpid(m_Pid, &status, options)) < 0 && errno == EINTR) {
    }
    if (got == m_Pid || (got < 0 && errno == ECHILD)) {
        m_Status = got == m_Pid ? status : 0x7f00;  // reaped elsewhere: no success told
        m_Ended = true;
        m_Pid = -1;
    }
}

bool TabviewChild::Wait(int ms)
{
    if (!Running())
        return true;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (m_Out >= 0) {
            ::fcntl(m_Out, F_SETFL, ::fcntl(m_Out, F_GETFL) | O_NONBLOCK);
            Read();
        }
        Reap(WNOHANG);
        if (!Running()) {
            if (m_Out >= 0) {
                // What it wrote before it ended, to the end of the stream.
                ::fcntl(m_Out, F_SETFL, ::fcntl(m_Out, F_GETFL) & ~O_NONBLOCK);
                Read();
            }
            return true;
        }
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (ms >= 0 && spent.count() >= ms)
            return false;
        // Woken by what it says, or a few milliseconds on to look whether it has ended.
        pollfd p{m_Out, POLLIN, 0};
        const int left = ms < 0 ? 20 : static_cast<int>(std::min<long long>(20, ms - spent.count()));
        if (m_Out >= 0)
            ::poll(&p, 1, left);
        else
            ::usleep(static_cast<useconds_t>(left) * 1000);
    }
}

void TabviewChild::Stop(int graceMs)
{
    if (!Running())
        return;
    ::kill(m_Pid, SIGTERM);
    if (!Wait(graceMs)) {
        ::kill(m_Pid, SIGKILL);
        Wait(-1);
    }
}

bool RunProgramWait(const std::vector<std::string>& argv, std::string* said)
{
    TabviewChild child;
    if (!child.Start(argv, said != nullptr))
        return false;
    child.Wait(-1);
    if (said != nullptr)
        *said = child.Said();
    return child.Succeeded();
}

namespace {

bool IsUtf8(const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        const auto b = static_cast<unsigned char>(text[at]);
        const size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || at + len > text.size())
            return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80)
                return false;
        at += len;
    }
    return true;
}

}  // namespace

std::string LocaleToUtf8(const std::string& text)
{
    // The generator writes UTF-8 unless its locale names another encoding (it falls back
    // to UTF-8 where ours may be plain C).
    if (IsUtf8(text))
        return text;
    std::wstring wide;
    std::mbstate_t st{};
    for (size_t at = 0; at < text.size();) {
        wchar_t w = 0;
        const size_t k = std::mbrtowc(&w, text.data() + at, text.size() - at, &st);
        if (k == static_cast<size_t>(-1) || k == static_cast<size_t>(-2)) {
            st = std::mbstate_t{};
            wide += L'?';
            ++at;
            continue;
        }
        wide += w;
        at += k == 0 ? 1 : k;
    }
    return WideToUtf8(wide);
}

void TabviewSettings::ParseArgs(const std::vector<std::string>& args)
{
    for (const auto& a : args) {
        if (a.size() < 2 || a[0] != '-')
            continue;
        const std::string rest = a.substr(2);
        switch (a[1]) {
        case 'o': case 'O': m_OutFile = rest; m_Convert = true; break;
        case 'i': case 'I': m_InpFile = rest; m_Convert = true; break;
        case 'p': case 'P': m_PathBlank = rest; m_Convert = true; break;
        case 'b': case 'B': m_Blank = rest; m_Convert = true; break;
        case 'f': case 'F': m_BegParam = rest; m_Convert = true; break;
        case 'l': case 'L': m_Landscape = 1; break;
        case 'd': case 'D': m_Delete = true; break;
        default: break;  // -r and -t are accepted and do nothing, like any other
        }
    }
}

namespace {

std::string Suffixed(const std::string& path, const char* suffix)
{
    std::string dir, name, ext;
    _splitpath(path, dir, name, ext);
    return dir + name + suffix + ext;
}

} // namespace

std::string TabviewSettings::FileTop() const { return Suffixed(m_OutFile, "_top"); }
std::string TabviewSettings::FileBottom() const { return Suffixed(m_OutFile, "_bottom"); }
std::string TabviewSettings::BlankTop() const { return Suffixed(m_Blank, "_top"); }
std::string TabviewSettings::BlankBottom() const { return Suffixed(m_Blank, "_bottom"); }

std::vector<std::string> TabviewSettings::BlankgenArgs(const std::string& output, const std::string& blank) const
{
    std::vector<std::string> argv = {"Blankgen", "-o" + output, "-i" + m_InpFile, "-p" + m_PathBlank, "-b" + blank};
    if (!m_BegParam.empty())
        argv.push_back("-f" + m_BegParam);
    return argv;
}

std::string TabviewSettings::FailureText(const std::vector<std::string>& argv, const std::string& said)
{
    std::string text = "Ошибка при формировании печатной формы ";
    for (size_t k = 0; k < argv.size(); ++k) {
        if (k > 0)
            text += ' ';
        text += argv[k];
    }
    std::string why = said;
    while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
        why.pop_back();
    if (!why.empty())
        text += "\n" + why;
    return text;
}

namespace {

// What the generator says under a table it made from a damaged data file, each on a line of
// its own: the last things it says on such a run (a write of the table that fails after them
// is said after them), the records left out last.
const char* const s_RecordsDropped = "Входной файл повреждён, пропущено записей:";
const char* const s_HeaderDamaged =
    "Входной файл повреждён, байты его заголовка, не составляющие текста, показаны знаком \xEF\xBF\xBD:";

// The viewer's own words on the header's damage.
const char* const s_HeaderTold =
    "Заголовок входного файла повреждён: в таблице отчёта его повреждённые байты показаны знаком \xEF\xBF\xBD\n";

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

TabviewSettings::Made TabviewSettings::RunMade(int status, const std::string& said)
{
    if (status == 0)
        return Made::Whole;
    if (status != 1)
        return Made::Not;
    const std::string text = Trimmed(said);
    const auto eol = text.rfind('\n');
    const std::string last = eol == std::string::npos ? text : text.substr(eol + 1);
    return last.rfind(s_RecordsDropped, 0) == 0 || last.rfind(s_HeaderDamaged, 0) == 0 ? Made::WithDamageTold
                                                                                       : Made::Not;
}

std::string TabviewSettings::DamageToldText(const std::string& said)
{
    const std::string text = Trimmed(said);
    std::string lead, rest;
    // The generator's line on the header says what the viewer's text says, and adds only the
    // file it names: that goes under the viewer's text, in place of the line.
    const std::string header = s_HeaderDamaged;
    bool records = false;
    for (size_t at = 0; at <= text.size();) {
        size_t eol = text.find('\n', at);
        if (eol == std::string::npos)
            eol = text.size();
        const std::string line = text.substr(at, eol - at);
        records = records || line.rfind(s_RecordsDropped, 0) == 0;
        if (line.rfind(header, 0) == 0) {
            if (lead.empty())
                lead = s_HeaderTold;
            lead.append(line, header.size(), std::string::npos);
            lead += '\n';
        } else {
            if (!rest.empty())
                rest += '\n';
            rest += line;
        }
        at = eol + 1;
    }
    if (records)
        lead += "В таблицу отчёта не вошли повреждённые записи входного файла\n";
    if (rest.empty() && !lead.empty())
        lead.pop_back();
    return lead + rest;
}

TabviewSettings::Made TabviewSettings::RunBlankgen(const std::string& output, const std::string& blank,
                                                   std::string& report, const std::function<bool()>& waiting) const
{
    const auto argv = BlankgenArgs(output, blank);
    report.clear();
    TabviewChild child;
    if (child.Start(argv, true)) {
        while (!child.Wait(50))
            if (waiting && !waiting()) {
                // Given up (the user's Cancel, the viewer's end): the generator ends, and
                // cleans up, before the viewer goes on.
                child.Stop();
                return Made::Not;
            }
    }
    const std::string said = LocaleToUtf8(child.Said());
    const Made made = RunMade(child.ExitStatus(), said);
    if (made == Made::WithDamageTold)
        report = DamageToldText(said);
    else if (made == Made::Not)
        report = FailureText(argv, said);
    return made;
}

bool TabviewSettings::OpensOutput(bool converted) const
{
    struct stat st{};
    return converted && !m_OutFile.empty() && ::stat(m_OutFile.c_str(), &st) == 0;
}

int TabviewSettings::SaveTo(const std::string& path, const std::function<bool(std::ostream&)>& write)
{
    CAtomicOStream out(path);
    if (out.Open()) {
        if (!write(out))
            return s_Stopped;
        out.Commit();
    }
    return out.File().Committed() ? 0 : out.Error();
}

std::string TabviewSettings::SaveFailureText(const std::string& path, int error)
{
    return "Файл не сохранён: " + path + " - " + FileErrorReason(error, false);
}

std::vector<std::string> TabviewSettings::DeletedFiles() const
{
    if (!m_Delete)
        return {};
    std::vector<std::string> files{m_OutFile, m_InpFile};
    if (m_Convert) {
        files.push_back(FileTop());
        files.push_back(FileBottom());
    }
    files.erase(std::remove(files.begin(), files.end(), std::string()), files.end());
    return files;
}

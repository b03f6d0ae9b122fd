#include "base/AppStart.h"

#include "base/ClientCFG.h"
#include "base/ErrorXML.h"
#include "base/Secrets.h"
#include "base/Utils.h"
#include "file/ReadFile.h"
#include "text/ArgText.h"
#include "text/NumberText.h"
#include "text/ProcessLocale.h"
#include "text/StringTable.h"

#include <arpa/inet.h>
#include <libxml/parser.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <stdexcept>
#include <string>
#include <string_view>

std::string CAppStart::Home()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    // A desktop session always sets HOME; a program started from a bare service
    // environment may not. Take the account's home so nothing lands in "/TAVR".
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir ||
        !*found->pw_dir)
        return {};
    std::string dir = found->pw_dir;
    ::setenv("HOME", dir.c_str(), 1);
    return dir;
}

std::string CAppStart::PathEtc() { return Home() + "/TAVR/etc/"; }

std::string CAppStart::PathEtc(const char* program) { return PathEtc() + program + "/"; }

std::string CAppStart::PathLogs(const char* program) { return Home() + "/TAVR/logs/" + program + "/"; }

void CAppStart::MakeDirs(const std::string& path)
{
    // Nothing is made outside the user's own home: a home that is not there is told at the
    // start (SettingsProblem), never made, with the folders above it, in its stead.
    const std::string home = Home();
    struct stat st{};
    if (!home.empty() && path.compare(0, home.size(), home) == 0 &&
        (::stat(home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return;
    for (size_t pos = path.find('/'); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string part = path.substr(0, pos);
        if (!part.empty() && part != ".")
            ::mkdir(part.c_str(), 0775);
    }
    if (!path.empty())
        ::mkdir(path.c_str(), 0775);
}

std::string CAppStart::SetLangLocale() { return TavrSetLangLocale(); }

void CAppStart::SetNumericLocale() { TavrSetNumericLocale(); }

namespace {

// The program's own handler of the parser's messages.
using XmlHandler = void (*)(void*, const char*, ...);
std::atomic<XmlHandler> g_XmlHandler{nullptr};

// The parser hands one message over in pieces ("I/O ", "warning : ", the text, a line
// end): they are gathered per thread, and the program's handler is given each whole,
// non-blank line without its line end.
void XmlWholeLines(void* context, const char* format, ...)
{
    thread_local std::string pending;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format ? format : "", copy);
    va_end(copy);
    if (n > 0) {
        std::string piece(static_cast<size_t>(n), '\0');
        std::vsnprintf(piece.data(), piece.size() + 1, format, args);
        pending += piece;
    }
    va_end(args);
    for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
            line.pop_back();
        if (line.find_first_not_of(" \t^") == std::string::npos)
            continue;
        if (XmlHandler handler = g_XmlHandler.load())
            handler(context, "%s", line.c_str());
    }
}

}  // namespace

void CAppStart::InitXml(xmlGenericErrorFunc handler)
{
    xmlInitParser();
    xmlKeepBlanksDefault(0);
    g_XmlHandler.store(handler);
    xmlGenericErrorFunc whole = handler ? XmlWholeLines : nullptr;
    initGenericErrorDefaultFunc(&whole);
    // The handlers are the library's per thread: threads that have not used it yet take
    // this one too, so no message of theirs goes to the standard error stream.
    xmlThrDefSetGenericErrorFunc(nullptr, whole);
}

DBString CAppStart::XmlMessage(const char* format, va_list args)
{
    char buf[512];
    int n = std::vsnprintf(buf, sizeof buf, format ? format : "", args);
    if (n < 0) {
        buf[0] = 0;
    } else if (n >= static_cast<int>(sizeof buf)) {
        // Cut inside a multi-byte character: drop its first bytes too, or the whole
        // line would decode as invalid UTF-8.
        size_t end = sizeof buf - 1;
        size_t lead = end;
        while (lead > 0 && (static_cast<unsigned char>(buf[lead - 1]) & 0xC0) == 0x80 && end - lead < 3)
            --lead;
        if (lead > 0) {
            const auto c = static_cast<unsigned char>(buf[lead - 1]);
            const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (need > 1 && end - (lead - 1) < need)
                buf[lead - 1] = 0;
        }
    }
    return DBString(buf);
}

void CAppStart::FillLibTables()
{
    TAVRLib_rc();
    TAVRDbLib_rc();
    TAVRUiLib_rc();
    TAVRKeysLib_rc();
    TAVRLibENU_rc();
    TAVRDbLibENU_rc();
    TAVRUiLibENU_rc();
    TAVRKeysLibENU_rc();
}

bool CAppStart::SetDefLanguage(DBString* error)
{
    try {
        CClientCFG::SetDefLanguage();
        return true;
    } catch (ErrorXML& e) {
        if (error)
            *error = e.m_Text;
        return false;
    }
}

DBString CAppStart::SettingsProblem()
{
    DBString text;
    // The home first: a home that is missing or cannot be written keeps no log and no
    // setting of the run.
    const std::string home = Home();
    struct stat st{};
    int error = 0;
    if (home.empty())
        error = ENOENT;
    else if (::stat(home.c_str(), &st) != 0)
        error = errno;
    else if (!S_ISDIR(st.st_mode))
        error = ENOTDIR;
    else if (::access(home.c_str(), W_OK | X_OK) != 0)
        error = errno;
    if (error != 0)
        text.Format(_S_(41411).c_str(), DBString(home.empty() ? std::string("$HOME") : home).c_str(),
                    DBString(FileReadReason(error, g_StringENU)).c_str());
    const DBString file = CClientCFG::StartProblem();
    if (!file.empty())
        text += (text.empty() ? L"" : L"\n") + file;
    return text;
}

// ---------------------------------------------------------------------------------------

CAppArgs::CAppArgs(int argc, const char* const* argv, const char* letters)
{
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        m_Words.emplace_back(argv[i]);
    const std::string known = letters ? letters : "";
    for (size_t i = 1; i < m_Words.size(); ++i) {
        const std::string& w = m_Words[i];
        if (w.size() >= 2 && w[0] == '-') {
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(w[1])));
            if (known.find(letter) != std::string::npos) {
                m_Options[letter] = w.substr(2);
                continue;
            }
        }
        if (w.compare(0, 3, "enu") == 0)
            m_Enu = true;
    }
}

std::string CAppArgs::StartText(const std::string& lang, const char* secretLetters) const
{
    const std::string letters = secretLetters ? secretLetters : "";
    std::string text = " " + lang + " ";
    for (size_t i = 0; i < m_Words.size(); ++i) {
        const std::string& w = m_Words[i];
        if (i > 0)
            text += ' ';
        const bool secret =
            i > 0 && w.size() > 2 && w[0] == '-' &&
            letters.find(static_cast<char>(std::tolower(static_cast<unsigned char>(w[1])))) != std::string::npos;
        text += secret ? w.substr(0, 2) : ArgForLog(w);
    }
    return text;
}

bool CAppArgs::Has(char letter) const
{
    return m_Options.count(static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))) != 0;
}

std::string CAppArgs::Value(char letter) const
{
    auto it = m_Options.find(static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
    return it == m_Options.end() ? std::string() : it->second;
}

std::string CAppArgs::Secret(char letter, const char* envName)
{
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const std::string small{'-', lower}, capital{'-', upper};
    const std::string value = CSecretArgs::Pick(envName, Value(lower), {small.c_str(), capital.c_str()});
    auto it = m_Options.find(lower);
    if (it != m_Options.end())
        CSecretArgs::Clear(it->second);
    // The words keep the option alone, as the start line shows it.
    for (size_t i = 1; i < m_Words.size(); ++i) {
        std::string& w = m_Words[i];
        if (w.size() > 2 && w[0] == '-' && (w[1] == lower || w[1] == upper)) {
            const char given = w[1];
            CSecretArgs::Clear(w);
            w = std::string{'-', given};
        }
    }
    return value;
}

int CAppArgs::Number(const CArgRange& range, int absent, CArgRefusal& refusal) const
{
    // Every occurrence is read, named as typed: the later one is the one used, but a value
    // out of its range is never passed over because another follows it.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(range.letter)));
    int value = absent;
    for (size_t i = 1; i < m_Words.size(); ++i) {
        const std::string& w = m_Words[i];
        if (w.size() < 2 || w[0] != '-' || std::tolower(static_cast<unsigned char>(w[1])) != letter)
            continue;
        const bool before = refusal.empty();
        value = range.Read(w.substr(0, 2), w.substr(2), absent, refusal);
        if (before && !refusal.empty())
            return absent;
    }
    return value;
}

in6_addr CAppArgs::Address(char letter, const in6_addr& absent, CArgRefusal& refusal) const
{
    // As Number reads its option: every occurrence, named as typed; the later one is used,
    // and one that is no address is never passed over because another follows it.
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    in6_addr value = absent;
    for (size_t i = 1; i < m_Words.size(); ++i) {
        const std::string& w = m_Words[i];
        if (w.size() < 2 || w[0] != '-' || std::tolower(static_cast<unsigned char>(w[1])) != l)
            continue;
        const bool before = refusal.empty();
        value = ReadArgAddress(w.substr(0, 2), w.substr(2), absent, refusal);
        if (before && !refusal.empty())
            return absent;
    }
    return value;
}

namespace {

// A host name as the resolver takes it: letters, digits, hyphens, underscores and dots,
// at most 253 characters. Blanks, brackets, colons (a port) and control characters are
// never part of one.
bool HostNameText(const std::string& text)
{
    if (text.empty() || text.size() > 253 || text.front() == '-' || text.front() == '.')
        return false;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (!std::isalnum(b) && c != '-' && c != '.' && c != '_')
            return false;
    }
    // Digits and dots alone are a mistyped address, never a name; the old numeric forms
    // ("127.1", "10", "0x7f.1") are read by the resolver as addresses nobody typed.
    if (text.find_first_not_of("0123456789.") == std::string::npos)
        return false;
    in_addr legacy{};
    return ::inet_aton(text.c_str(), &legacy) == 0;
}

}  // namespace

bool ReadAddress(const std::string& text, in6_addr& addr)
{
    if (text.find('\0') != std::string::npos)
        return false;
    if (IP6FromStr(text, addr))
        return true;
    if (!HostNameText(text))
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    bool ok = false;
    for (const addrinfo* a = found; a != nullptr && !ok; a = a->ai_next) {
        if (a->ai_family == AF_INET6 && a->ai_addrlen >= sizeof(sockaddr_in6)) {
            addr = reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
            ok = true;
        } else if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            int raw;
            std::memcpy(&raw, &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr, 4);
            addr = ToIPv6(raw);
            ok = true;
        }
    }
    ::freeaddrinfo(found);
    return ok;
}

in6_addr ReadArgAddress(const std::string& option, const std::string& value, const in6_addr& fallback,
                        CArgRefusal& refusal)
{
    in6_addr addr{};
    if (ReadAddress(value, addr))
        return addr;
    if (refusal.empty()) {
        refusal = {option, value, CArgRange{}};
        refusal.address = true;
    }
    return fallback;
}

int CArgRange::Read(const std::string& option, const std::string& value, int fallback, CArgRefusal& refusal) const
{
    long long n = 0;
    if (ReadNumber(value, lo, hi, n) && n >= INT_MIN && n <= INT_MAX)
        return static_cast<int>(n);
    if (refusal.empty())
        refusal = {option, value, *this};
    return fallback;
}

namespace {

CArgRefusal g_TextRefusal;

}  // namespace

CArgRefusal CAppArgs::TextRefusal(int argc, const char* const* argv)
{
    const CNotTextArg found = FindNotTextArg(argc, argv);
    CArgRefusal refusal;
    if (found.empty())
        return refusal;
    refusal.notText = true;
    refusal.position = found.position;
    refusal.option = found.option;
    return refusal;
}

void CAppArgs::KeepTextRefusal(int argc, const char* const* argv) { g_TextRefusal = TextRefusal(argc, argv); }

CArgRefusal CAppArgs::ProcessRefusal() { return g_TextRefusal; }

std::string ArgForLog(const std::string& word)
{
    std::string out;
    out.reserve(word.size());
    for (const char c : word) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02X", b);
            out += esc;
        } else {
            out += c;
        }
    }
    return out;
}

DBString CArgRefusal::Text() const
{
    if (empty())
        return DBString();
    DBString text;
    if (notText)
        return CNotTextArg{position, option}.Text();
    if (address) {
        text.Format(_S_(41403).c_str(), DBString(ArgForLog(option)).c_str(), DBString(ArgForLog(value)).c_str());
        return text;
    }
    // A number outside the range (a sign too: "-1" of a port), or no number at all ("-0"
    // reads as 0, inside the range, and is no number of its field).
    text.Format(_S_(NumberPastRange(value, range.lo) ? 41401 : 41402).c_str(), DBString(ArgForLog(option)).c_str(),
                DBString(ArgForLog(value)).c_str(), range.lo, range.hi);
    return text;
}

DBString CArgRefusal::Say() const
{
    const DBString text = Text();
    if (!text.empty()) {
        std::fprintf(stderr, "%s\n", text.ToStr().c_str());
        std::fflush(stderr);
    }
    return text;
}

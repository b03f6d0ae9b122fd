#include "report/RepStrmW.h"

#include "QuillonHost.h"
#include "QuillonUtil.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "base/ToolStart.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef QUILLON_BLANK_DIR
#define QUILLON_BLANK_DIR "/etc/TAVR/Quillon/Blank/"
#endif

std::string RepStrmW::s_PathBlank;
std::string RepStrmW::s_BegBlankField;
bool RepStrmW::s_bFlagDelete = false;

namespace {

std::string TempDir()
{
    const char* t = std::getenv("TMPDIR");
    return t != nullptr && *t != 0 ? t : "/tmp";
}

void LogError(const std::string& text)
{
    if (QuillonHost::Exists())
        QuillonHost::Get().ErrorLog().Put(DBString(text).c_str(), false);
}

}  // namespace

std::string RepStrmW::BlankDir()
{
    std::string dir = QUILLON_BLANK_DIR;
    if (const char* d = std::getenv("TAVR_DATA_DIR"); d != nullptr && *d != 0)
        dir = std::string(d) + "/Quillon/Blank/";
    // The labels of a report are in the operator's language: the English blanks lie
    // under the same names in a folder of the Russian set's.
    if (g_StringENU)
        dir += "enu/";
    return dir;
}

std::string RepStrmW::NewFile(const std::string& extension)
{
    if (auto p = CreateTemporaryFile(GetTAVRHomePath() / ".tmp", extension))
        return *p;
    // Another user may share the temporary directory: a name nobody can foresee, made
    // only if it does not exist, never through a link.
    std::string name = TempDir() + "/tavrrepstrmw-XXXXXX." + extension;
    const int fd = ::mkostemps(name.data(), static_cast<int>(extension.size()) + 1, O_CLOEXEC);
    if (fd < 0)
        return {};
    ::close(fd);
    return name;
}

RepStrmW::RepStrmW()
{
    s_PathBlank = BlankDir();
    m_Path = NewFile("lbt");
    if (!m_Path.empty()) {
        m_File = std::make_unique<CAtomicFile>(m_Path);
        m_File->Open();
    }
    if (!IsOpen()) {
        if (m_File != nullptr)
            Drop();
        throw ErrorXML("RepStrmW::ctor error");
    }
}

RepStrmW::~RepStrmW()
{
    // A report that was not closed is not put in place, and the empty file that kept its
    // name goes with it.
    if (m_File != nullptr && !m_File->Committed())
        Drop();
}

void RepStrmW::Drop()
{
    m_File->Abandon();
    if (!m_Path.empty())
        ::unlink(m_Path.c_str());
}

bool RepStrmW::Close()
{
    if (!IsOpen())
        return m_WriteError == 0;
    if (m_File->Commit())
        return true;
    m_WriteError = m_File->Error();
    LogError(SaveFailureText(m_Path, m_WriteError).ToStr());
    Drop();
    return false;
}

void RepStrmW::PutRaw(const char* data, size_t n)
{
    if (IsOpen())
        m_File->Write(data, n);
}

std::string RepStrmW::Escape(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size() + 8);
    for (char c : utf8) {
        switch (c) {
        case '\\':
        case '@':
        case '$':
        case '&':
        case '>':
            out += '\\';
            out += c;
            break;
        default:
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

RepStrmW& RepStrmW::operator<<(const std::string& utf8)
{
    // Written in runs between the characters that need their escape: a report writes
    // several values for each of hundreds of thousands of records.
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    const char* run = p;
    for (; p != end; ++p) {
        const char c = *p;
        const bool mark = c == '\\' || c == '@' || c == '$' || c == '&' || c == '>';
        if (!mark && static_cast<unsigned char>(c) >= 0x20)
            continue;
        if (p != run)
            PutRaw(run, static_cast<size_t>(p - run));
        if (mark) {
            const char escaped[2] = {'\\', c};
            PutRaw(escaped, 2);
        } else {
            PutRaw(" ", 1);
        }
        run = p + 1;
    }
    if (end != run)
        PutRaw(run, static_cast<size_t>(end - run));
    return *this;
}

RepStrmW& RepStrmW::operator<<(const DBString& text)
{
    return *this << text.ToStr();
}

std::vector<std::string> RepStrmW::ViewerArgs(const std::string& output, const std::string& data,
                                              const std::string& blank)
{
    // A site that has a blank of its own only in Russian still gets its report, with the
    // Russian labels, rather than the viewer's error for a missing blank.
    std::string dir = s_PathBlank;
    const std::string english = "enu/";
    std::error_code ec;
    if (!blank.empty() && dir.size() > english.size() && dir.ends_with(english) &&
        !std::filesystem::exists(dir + blank + ".1", ec)) {
        const std::string russian = dir.substr(0, dir.size() - english.size());
        if (std::filesystem::exists(russian + blank + ".1", ec))
            dir = russian;
    }
    std::vector<std::string> a{"-o" + output, "-i" + data, "-p" + dir, "-b" + blank};
    if (!s_BegBlankField.empty())
        a.push_back("-f" + s_BegBlankField);
    if (s_bFlagDelete)
        a.push_back("-d");
    return a;
}

bool RepStrmW::Report(const char* blank)
{
    if (!IsOpen())
        return false;
    const std::string output = NewFile("tbl");
    std::error_code ec;
    if (output.empty() || !std::filesystem::exists(m_Path, ec) || !std::filesystem::exists(output, ec)) {
        LogError("RepStrmW::Report: no output file for the viewer");
        return false;
    }
    // The viewer reads only a data file that was written whole.
    if (!Close()) {
        std::filesystem::remove(output, ec);
        return false;
    }
    CToolCmd cmd;
    cmd.program = "Tabview";
    cmd.args = ViewerArgs(output, m_Path, blank != nullptr ? blank : "");
    // The report on screen is the user's now, to print or save: the viewer outlives the
    // report program, however that one ends.
    cmd.ownSession = true;
    const int rc = CToolStart::Spawn(cmd, LogError);
    if (rc != 0) {
        LogError("Tabview: " + std::string(std::strerror(rc)));
        TavrMessageBox(wxT("Tabview startup error"), "Quillon", wxOK, nullptr);
        return false;
    }
    return true;
}

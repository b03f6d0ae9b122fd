#include "QuenbyConfig.h"

#include "QuenbyApp.h"
#include "QuenbyRes.h"
#include "QuenbyValidators.h"

#include "base/AppStart.h"
#include "file/ReadFile.h"
#include "text/NumberText.h"
#include "text/StringTable.h"
#include "ui/WxText.h"
#include "v7/IdentV7.h"

#include <algorithm>
#include <sstream>
#include <map>

#include <wx/fileconf.h>
#include <wx/sstream.h>
#include <wx/log.h>

namespace quenby {

namespace {

// While it lives, the toolkit's messages about the file go nowhere: the file's reader below
// finds the same lines and tells them in the program's own words.
class Quiet : public wxLog
{
public:
    Quiet() : m_Old(wxLog::SetActiveTarget(this)) {}
    ~Quiet() override { wxLog::SetActiveTarget(m_Old); }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}

private:
    wxLog* m_Old;
};

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Where each key stands in the file, as the person wrote it.
struct Place
{
    int line = 0;
    std::string key, value;
};

class CLines
{
public:
    CLines(const std::string& file, std::vector<ConfigProblem>& problems)
    {
        std::istringstream in(file);
        std::string text, group;
        for (int n = 1; std::getline(in, text); ++n) {
            const std::string line = Trim(text);
            if (line.empty() || line[0] == ';' || line[0] == '#')
                continue;
            if (line[0] == '[') {
                const size_t close = line.find(']');
                if (close == std::string::npos) {
                    problems.push_back({ConfigProblem::Line, n, {}, {}, 0, 0});
                    continue;
                }
                group = Trim(line.substr(1, close - 1));
                while (!group.empty() && group.front() == '/')
                    group.erase(group.begin());
                continue;
            }
            const size_t eq = line.find('=');
            if (eq == std::string::npos || eq == 0) {
                problems.push_back({ConfigProblem::Line, n, {}, {}, 0, 0});
                continue;
            }
            const std::string key = Trim(line.substr(0, eq));
            const std::string path = "/" + (group.empty() ? key : group + "/" + key);
            m_Places.emplace(path, Place{n, key, Trim(line.substr(eq + 1))});
        }
    }

    Place Find(const std::string& path) const
    {
        const auto it = m_Places.find(path);
        if (it != m_Places.end())
            return it->second;
        return {0, path.substr(path.rfind('/') + 1), {}};
    }

private:
    std::map<std::string, Place> m_Places;  // the first of a key's lines
};

class CReader
{
public:
    // `file`: the file's bytes, as the one opener read them (empty for a missing file).
    CReader(const std::string& file, std::vector<ConfigProblem>& problems)
        : m_Stream(file), m_Config(m_Stream), m_Lines(file, problems), m_Problems(problems)
    {
    }

    wxString Text(const char* key, const wxString& def) { return m_Config.Read(key, def); }

    // A whole decimal number within [min, max]; anything else keeps the default and is told.
    long Number(const char* key, long def, long min, long max)
    {
        wxString text;
        if (!m_Config.Read(key, &text))
            return def;
        long long v = 0;
        if (ReadNumber(std::wstring_view(wxString(text).Trim(true).Trim(false).ToStdWstring()),
                       static_cast<long long>(min), static_cast<long long>(max), v))
            return static_cast<long>(v);
        Tell(ConfigProblem::Range, key, text, min, max);
        return def;
    }

    void Address(const char* key, const char* def, in6_addr& out)
    {
        entry::ReadIPv6(def, out);
        wxString text;
        if (!m_Config.Read(key, &text))
            return;
        in6_addr address{};
        // As an option would give it: a host name is resolved once, here.
        if (ReadAddress(text.Trim(true).Trim(false).utf8_string(), address))
            out = address;
        else
            Tell(ConfigProblem::Address, key, text, 0, 0);
    }

private:
    void Tell(ConfigProblem::typProblem kind, const char* key, const wxString& read, long min, long max)
    {
        Place p = m_Lines.Find(key);
        if (p.value.empty())
            p.value = read.utf8_string();
        m_Problems.push_back({kind, p.line, p.key, p.value, min, max});
    }

    wxStringInputStream m_Stream;
    wxFileConfig m_Config;
    CLines m_Lines;
    std::vector<ConfigProblem>& m_Problems;
};

}  // namespace

ConfigFile ReadConfigFile(const wxString& path)
{
    ConfigFile c;
    const Quiet quiet;
    // Through the one opener: a pipe in the file's place never holds the start, and what is
    // no file of ours is told and set aside; the defaults are taken as for a missing file.
    CFileRead file = ReadSettingsFile(path.utf8_string());
    if (file.Unread())
        c.problems.push_back({ConfigProblem::File, 0, {}, {}, 0, 0, file.error});
    CReader r(file.text, c.problems);
    const long maxNode = static_cast<long>(CIdentV7::s_MaxNode);
    c.cloudHost = r.Text("/Cloud/Host", "tavrcloud").utf8_string();
    c.guestLogin = r.Text("/Cloud/GuestLogin", "Guest");
    // The ranges are those of the dialog's fields: its pages, the port's and the device
    // code's spin controls, the identifier's node range (0 where none was chosen yet).
    c.kind = r.Number("/TypeConnection", 0, 0, 3);
    r.Address("/ByIp/Ip", "0.0.0.0", c.ipAddress);
    c.ipPort = static_cast<int>(r.Number("/ByIp/Port", 46000, 0, 65535));
    c.ipIdent = static_cast<unsigned int>(r.Number("/ByIp/Ident", 0, 0, maxNode));
    c.ipKey = DBString(r.Text("/ByIp/Pwd", wxEmptyString).utf8_string().c_str());
    c.ipCode = static_cast<int>(r.Number("/ByIp/DC", 32, 32, 63));
    c.buttonsIdent = static_cast<unsigned int>(r.Number("/ByButtons/Ident", 0, 0, maxNode));
    c.buttonsCode = static_cast<int>(r.Number("/ByButtons/DC", 32, 32, 63));
    c.keyIdent = static_cast<unsigned int>(r.Number("/ByKey/Ident", 0, 0, maxNode));
    c.cloudKey = DBString(r.Text("/ByKey/Pwd", wxEmptyString).utf8_string().c_str());
    c.keyCode = static_cast<int>(r.Number("/ByKey/DC", 32, 32, 63));
    std::stable_sort(c.problems.begin(), c.problems.end(),
                     [](const ConfigProblem& a, const ConfigProblem& b) { return a.line < b.line; });
    return c;
}

wxString ConfigProblemText(const ConfigProblem& p)
{
    // The text of a line that cannot be read is left out: it may be a key written in clear.
    const wxString where = p.line > 0 ? wxString::Format(_W_(IDS_CONFIG_LINE), p.line) + ": " : wxString();
    const wxString entry = wxString::FromUTF8(p.key.c_str()) + "=" + wxString::FromUTF8(p.value.c_str());
    switch (p.kind) {
    case ConfigProblem::Range:
        return where + entry + " - " + wxString::Format(_W_(IDS_CONFIG_RANGE), p.min, p.max);
    case ConfigProblem::Address:
        return where + entry + " - " + _W_(IDS_CONFIG_ADDRESS);
    case ConfigProblem::File:
        return wxString::FromUTF8(FileReadReason(p.error, g_StringENU));
    case ConfigProblem::Line:
        break;
    }
    return where + _W_(IDS_CONFIG_UNREADABLE);
}

wxString ConfigProblemsText(const wxString& path, const std::vector<ConfigProblem>& problems)
{
    if (problems.empty())
        return {};
    wxString text = wxString::Format(_W_(IDS_CONFIG_PROBLEMS), path);
    for (const ConfigProblem& p : problems)
        text += "\n" + ConfigProblemText(p);
    return text;
}

}  // namespace quenby

// What the viewer's window tests share: a home folder of their own, with the form generator
// of this build first on the search path and the generator's test data at hand, a log
// that keeps what the viewer reports instead of showing it in boxes, and report data.
#pragma once

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <string>
#include <vector>

#include "Tabview.h"

namespace tabviewtest {

// The bytes of a file (none when it cannot be read).
inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

// The desktop toolkit's own folders (its file chooser's, its recent files', its caches) for the
// whole test process: the toolkit takes them from the first home it sees and writes there until
// the process ends, long after that home was removed. They go when the process ends.
inline void ToolkitFoldersOfTheProcess()
{
    struct Folders
    {
        Folders()
        {
            const char* tmp = std::getenv("TMPDIR");
            std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/tabview-gui-xdg-XXXXXX";
            if (mkdtemp(tmpl.data()) == nullptr)
                return;
            dir = tmpl;
            for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
                setenv(name, (dir + "/" + name).c_str(), 1);
        }
        ~Folders()
        {
            std::error_code ec;
            if (!dir.empty())
                std::filesystem::remove_all(dir, ec);
        }
        std::string dir;
    };
    static Folders folders;
}

struct ViewerHome
{
    ViewerHome()
    {
        ToolkitFoldersOfTheProcess();
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/tabview-gui-XXXXXX";
        if (mkdtemp(tmpl.data()) == nullptr)
            return;
        dir = tmpl;
        out = dir + "/report.txt";
        setenv("HOME", dir.c_str(), 1);
        // The toolkit's settings in memory: its settings store (dconf) takes the first home
        // of the process for its cache and writes there until the process ends, long after
        // that home was removed, leaving it behind in /tmp.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        setenv("PATH", (std::string(TAVR_BINARY_DIR) + "/Blankgen:" + std::getenv("PATH")).c_str(), 1);
    }
    ~ViewerHome()
    {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }

    std::string dir;  // empty when it could not be made
    const std::string data = std::string(TAVR_SOURCE_DIR) + "/Blankgen/tests/data";
    std::string out;  // the report's output file
};

// What the viewer tells: its boxes (recorded and answered by the script, none is shown) and
// whatever reaches the toolkit's log.
class CollectLog : public wxLog
{
public:
    TavrMessageBoxScript boxes;
    std::vector<wxString> logged;

    // The boxes' texts, then the toolkit log's.
    std::vector<wxString> Told() const
    {
        std::vector<wxString> all;
        for (const TavrMessageBoxCall& c : boxes.Calls())
            all.push_back(c.text);
        all.insert(all.end(), logged.begin(), logged.end());
        return all;
    }

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override { logged.push_back(msg); }
};

// The report's data file with one record's text damaged (a byte that is no text), written
// into the home; empty when the sample has no such record.
inline std::string DamagedReportData(const ViewerHome& home)
{
    std::string bytes = ReadAll(home.data + "/report.lbt");
    const auto at = bytes.find("fault");
    if (at == std::string::npos)
        return {};
    bytes.replace(at, 5, "fa\xffult");
    const std::string data = home.dir + "/damaged.lbt";
    std::ofstream(data) << bytes;
    return data;
}

// Starts the viewer with these arguments (the program name first) and a log that keeps
// what it reports; null when it did not start.
inline CollectLog* StartViewer(std::vector<std::string> args)
{
    static std::vector<std::string> kept;
    kept = std::move(args);
    static std::vector<char*> argv;
    argv.clear();
    for (auto& a : kept)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(kept.size());
    auto* log = new CollectLog;
    wxApp::SetInstance(new TabviewApp);
    if (!wxEntryStart(argc, argv.data()))
        return nullptr;
    delete wxLog::SetActiveTarget(log);
    if (!wxTheApp->CallOnInit())
        return nullptr;
    return log;
}

// Appendix 1's data file as the report program writes it: `records` records of a lift's
// address, times, duration and one fault, then the closing totals.
inline std::string Appendix1Data(const std::string& dir, int records)
{
    const std::string path = dir + "/pril1.lbt";
    std::ofstream out(path, std::ios::binary);
    // The numbers as the report program writes them, whatever locale a viewer started
    // before made the program's own (a Russian one groups digits with blanks).
    out.imbue(std::locale::classic());
    out << "&1;01.01.2026\n&2;31.12.2026\n&3;Управляющая компания\n";
    for (int r = 1; r <= records; ++r)
        out << "$1;" << r << "$2;ул. Садовая, д. " << r % 300 + 1 << ", лифт " << r % 3 + 1
            << "$3;01.02.2026 10:00$4;01.02.2026 11:15$5;1ч15м\n$6;Нет связи с лифтом\n@\n";
    out << ">\n$10;" << records << "$50;25000ч@\n";
    return path;
}

}  // namespace tabviewtest

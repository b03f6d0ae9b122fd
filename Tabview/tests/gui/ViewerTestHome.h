// What the viewer's window tests share: a home folder of their own, with the form generator
// of this build first on the search path and the generator's test data at hand, and a log
// that keeps what the viewer reports instead of showing it in boxes.
#pragma once

#include <wx/log.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tabviewtest {

struct ViewerHome
{
    ViewerHome()
    {
        char tmpl[] = "/tmp/tabview-gui-XXXXXX";
        if (mkdtemp(tmpl) == nullptr)
            return;
        dir = tmpl;
        out = dir + "/report.txt";
        setenv("HOME", dir.c_str(), 1);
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

class CollectLog : public wxLog
{
public:
    std::vector<wxString> messages;

protected:
    void DoLogRecord(wxLogLevel, const wxString& msg, const wxLogRecordInfo&) override { messages.push_back(msg); }
};

}  // namespace tabviewtest

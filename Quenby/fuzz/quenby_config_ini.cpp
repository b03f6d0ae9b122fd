// Feeds outside bytes to the configurator's reader of its settings file (config.ini, which
// may be written by hand): the bytes are the file, read as the start-up and the connection
// dialog read it. Any file gives a complete set of values, each one the dialog's fields can
// hold, and reading it again gives the same ones and the same problems; the toolkit's own
// complaints never reach the user's screen (here: the toolkit's active log).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QuenbyConfig.h"
#include "fuzz/FuzzHome.h"
#include "v7/IdentV7.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

bool Same(const quenby::ConfigFile& a, const quenby::ConfigFile& b)
{
    return a.cloudHost == b.cloudHost && a.guestLogin == b.guestLogin && a.kind == b.kind &&
           std::memcmp(&a.ipAddress, &b.ipAddress, sizeof a.ipAddress) == 0 && a.ipPort == b.ipPort &&
           a.ipIdent == b.ipIdent && a.ipKey == b.ipKey && a.ipCode == b.ipCode && a.buttonsIdent == b.buttonsIdent &&
           a.buttonsCode == b.buttonsCode && a.keyIdent == b.keyIdent && a.cloudKey == b.cloudKey &&
           a.keyCode == b.keyCode;
}

bool SameProblems(const quenby::ConfigFile& a, const quenby::ConfigFile& b)
{
    if (a.problems.size() != b.problems.size())
        return false;
    for (size_t i = 0; i < a.problems.size(); ++i) {
        const quenby::ConfigProblem &p = a.problems[i], &q = b.problems[i];
        if (p.kind != q.kind || p.line != q.line || p.key != q.key || p.value != q.value || p.min != q.min ||
            p.max != q.max)
            return false;
    }
    return true;
}

// What the dialog's pages, spin controls and identifier fields can show as they stand.
bool Holdable(const quenby::ConfigFile& c)
{
    const auto code = [](int v) { return v >= 32 && v <= 63; };
    const auto node = [](unsigned v) { return v <= CIdentV7::s_MaxNode; };
    return c.kind >= 0 && c.kind <= 3 && c.ipPort >= 0 && c.ipPort <= 65535 && code(c.ipCode) &&
           code(c.buttonsCode) && code(c.keyCode) && node(c.ipIdent) && node(c.buttonsIdent) && node(c.keyIdent);
}

// The screen: anything that reaches it is a fault.
class Screen : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Message)
            std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer toolkit;
    // As in the program: the toolkit's own checks never stop it.
    wxSetAssertHandler(nullptr);
    delete wxLog::SetActiveTarget(new Screen);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = tavrfuzz::OwnHome() + "/TAVR/etc/Quenby/config.ini";
    if (!tavrfuzz::WriteInput(path, data, size))
        std::abort();
    const wxString name = wxString::FromUTF8(path);
    const quenby::ConfigFile first = quenby::ReadConfigFile(name);
    const quenby::ConfigFile again = quenby::ReadConfigFile(name);
    if (!Same(first, again) || !SameProblems(first, again) || !Holdable(first))
        std::abort();
    return 0;
}

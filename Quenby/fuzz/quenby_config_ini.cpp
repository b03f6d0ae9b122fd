// Feeds outside bytes to the configurator's reader of its settings file (config.ini, which
// may be written by hand): the bytes are the file, read as the start-up and the connection
// dialog read it. Any file gives a complete set of values, and reading it again gives the
// same ones; whatever the toolkit finds wrong in the file is collected for the program's log
// and never reaches the user's screen (here: the toolkit's active log).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QuenbyConfig.h"
#include "fuzz/FuzzHome.h"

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
    if (!Same(first, again) || first.complaints != again.complaints)
        std::abort();
    return 0;
}

#include "QuenbyConfig.h"

#include "QuenbyApp.h"
#include "QuenbyValidators.h"

#include <wx/fileconf.h>
#include <wx/log.h>

namespace quenby {

namespace {

// While it lives, the toolkit's messages go into the list instead of the user's screen.
class Complaints : public wxLog
{
public:
    explicit Complaints(std::vector<std::string>& out) : m_Out(out), m_Old(wxLog::SetActiveTarget(this)) {}
    ~Complaints() override { wxLog::SetActiveTarget(m_Old); }
    Complaints(const Complaints&) = delete;
    Complaints& operator=(const Complaints&) = delete;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning)
            m_Out.push_back(text.utf8_string());
    }

private:
    std::vector<std::string>& m_Out;
    wxLog* m_Old;
};

}  // namespace

ConfigFile ReadConfigFile(const wxString& path)
{
    ConfigFile c;
    const Complaints complaints(c.complaints);
    wxFileConfig config(QuenbyApp::App, "TAVR", path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    c.cloudHost = config.Read("/Cloud/Host", "tavrcloud").utf8_string();
    c.guestLogin = config.Read("/Cloud/GuestLogin", "Guest");
    c.kind = config.ReadLong("/TypeConnection", 0);
    entry::ReadIPv6(config.Read("/ByIp/Ip", "0.0.0.0").utf8_string(), c.ipAddress);
    c.ipPort = static_cast<int>(config.ReadLong("/ByIp/Port", 46000));
    c.ipIdent = static_cast<unsigned int>(config.ReadLong("/ByIp/Ident", 0));
    c.ipKey = DBString(config.Read("/ByIp/Pwd", wxEmptyString).utf8_string().c_str());
    c.ipCode = static_cast<int>(config.ReadLong("/ByIp/DC", 32));
    c.buttonsIdent = static_cast<unsigned int>(config.ReadLong("/ByButtons/Ident", 0));
    c.buttonsCode = static_cast<int>(config.ReadLong("/ByButtons/DC", 32));
    c.keyIdent = static_cast<unsigned int>(config.ReadLong("/ByKey/Ident", 0));
    c.cloudKey = DBString(config.Read("/ByKey/Pwd", wxEmptyString).utf8_string().c_str());
    c.keyCode = static_cast<int>(config.ReadLong("/ByKey/DC", 32));
    return c;
}

}  // namespace quenby

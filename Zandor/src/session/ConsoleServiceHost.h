// The lift-unit service's host over the running console: the connection core, the
// start-up objects and the main frame. The application's windows own one from the connect
// to the exit, with the one request port of service requests.
#pragma once

#include "service/RequestPort.h"
#include "service/ServiceHost.h"

#include <functional>

class CConsoleCore;
class CZandorCore;

class CConsoleServiceHost : public IServiceHost
{
public:
    CConsoleServiceHost(CZandorCore& core, CConsoleCore& console, std::function<wxWindow*()> frame);

    BasePoolThread* Pool() override;
    CBadLog* BadLog() override;
    CTeam* Team() override;
    wxWindow* MainFrame() override;
    int TypServer() override;
    in6_addr ServerAddr() override;
    int UnitPort() override;
    std::string CloudHost() override;
    bool ServiceRequests() override;
    bool IsAdmin() override;
    std::string ServiceUrl() override;
    SSL_CTX* Tls() override;
    CRequestPort& Port() override { return m_Port; }
    std::vector<DBString> Reasons() override;
    DBString UserName() override;
    bool PutLogMes(int flags, int icon, int lift, int numMes, const DBString& text) override;
    void PutErrSSL(const DBString& text) override;

private:
    CZandorCore& m_Core;
    CConsoleCore& m_Console;
    std::function<wxWindow*()> m_Frame;
    CRequestPort m_Port;
};

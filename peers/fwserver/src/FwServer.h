#pragma once
// The whole stand-in for the firmware mass loader: the installation, the configuration
// interface serving its documents (plain HTTP), the driver channel, the unit port and the
// firmware web server (HTTPS with a test CA made by the openssl command).

#include "FwBus.h"
#include "FwInstall.h"
#include "FwUnits.h"
#include "FwWeb.h"

#include "CfgCerts.h"
#include "CfgServer.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class CFwServer
{
public:
    // workDir receives the certificates and the archive.
    CFwServer(const CFwPlan& plan, const std::string& workDir);
    ~CFwServer();

    // Starts every port; throws std::runtime_error or ErrorXML.
    void Start();
    void Stop();

    int CfgPort() const { return m_Cfg->Port(); }
    int DrvPort() const { return m_Bus->Port(); }
    int UnitPort() const { return m_Units->Port(); }
    int WebPort() const { return m_Web ? m_Web->Port() : 0; }
    // The CA that signs the web server's certificate (point SSL_CERT_FILE at it).
    const std::string& CaFile() const { return m_Certs.caFile; }
    const std::string& Archive() const { return m_Archive; }

    // Serves the firmware with the certificate made for another host name.
    void UseWrongCertificate(bool wrong) { m_WrongCert = wrong; }

    // Each document of the configuration interface and each file of the web server served:
    // the request ("GET GetConfig"), the status and the bytes answered. Called from the
    // servers' threads; set before Start.
    std::function<void(const std::string& request, int status, std::size_t bytes)> m_Served;

    // Datagrams received and sent on the driver channel and the unit port.
    long PacketsIn() const { return m_Bus->m_In + m_Units->m_In; }
    long PacketsOut() const { return m_Bus->m_Out + m_Units->m_Out; }

    CFwInstall install;
    std::unique_ptr<CCfgServer> m_Cfg;
    std::unique_ptr<CFwBus> m_Bus;
    std::unique_ptr<CFwUnits> m_Units;
    std::unique_ptr<CFwWeb> m_Web;

private:
    std::string m_Dir;
    std::string m_Archive;
    CCfgCerts m_Certs;
    bool m_WrongCert = false;
};

/*
 * Starts the servers in the order their settings depend on: the bus channel and the unit port come
 * first because the Config document names their ports, and the archive and certificates are made
 * before the web server that is given them.
 */
#include "FwServer.h"

#include <filesystem>

CFwServer::CFwServer(const CFwPlan& plan, const std::string& workDir) : install(plan), m_Dir(workDir)
{
    std::filesystem::create_directories(workDir);
    m_Archive = workDir + "/firmware.zip";
}

CFwServer::~CFwServer() { Stop(); }

void CFwServer::Start()
{
    m_Bus = std::make_unique<CFwBus>(install);
    m_Bus->Start();
    m_Units = std::make_unique<CFwUnits>(install);
    m_Units->Start();
    m_Cfg = std::make_unique<CCfgServer>();
    m_Cfg->m_ServedSink = m_Served;
    m_Cfg->SetDocument("Config", install.ConfigXml(m_Units->Port(), m_Bus->Port()));
    m_Cfg->SetDocument("Unit", install.UnitXml());
    m_Cfg->SetDocument("ConfigDrv", install.ConfigDrvXml());
    m_Cfg->SetDocument("UnitZevr", install.UnitZevrXml());
    m_Cfg->Start();
    CFwInstall::WriteArchive(m_Dir + "/work", m_Archive);
    m_Certs = CCfgCerts::Make(m_Dir + "/certs");
    m_Web = std::make_unique<CFwWeb>(m_WrongCert ? m_Certs.wrongNameCert : m_Certs.serverCert,
                                     m_WrongCert ? m_Certs.wrongNameKey : m_Certs.serverKey, m_Archive);
    m_Web->m_Served = m_Served;
    m_Web->Start();
}

void CFwServer::Stop()
{
    // A pointer is null if Start was not called or threw earlier. The objects are kept, so the
    // packet counters can still be read afterwards.
    if (m_Web)
        m_Web->Stop();
    if (m_Cfg)
        m_Cfg->Stop();
    if (m_Units)
        m_Units->Stop();
    if (m_Bus)
        m_Bus->Stop();
}

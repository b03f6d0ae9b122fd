// The dispatcher console's application object and process entry.
#include "ZandorCore.h"
#include "ZandorPaths.h"
#include "connect/ConnectEnv.h"
#include "connect/ConnectSheet.h"
#include "connect/ConnectorUnavailable.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "ui/AppStartUI.h"
#include "ui/MessageBox.h"

#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

class ZandorApp : public wxApp
{
public:
    bool OnInit() override;

private:
    std::unique_ptr<CZandorCore> m_Core;
    std::unique_ptr<IConsoleConnector> m_Connector;
    CConnectEnv m_ConnectEnv;
};

wxIMPLEMENT_APP_NO_MAIN(ZandorApp);

bool ZandorApp::OnInit()
{
    const std::string lang = CAppStartUI::SetLocales();
    CAppStartUI::SetNames(*this, "Zandor");
    CAppStart::InitXml(&CZandorCore::XmlError);

    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(std::string(argv[i].utf8_str()));
    std::vector<const char*> ptrs;
    for (const auto& a : args)
        ptrs.push_back(a.c_str());

    m_Core = std::make_unique<CZandorCore>();
    m_Core->Start(static_cast<int>(ptrs.size()), ptrs.data(), lang);

    // This build has no server session yet: its connector says so when asked to connect.
    m_Connector = std::make_unique<CConnectorUnavailable>(m_Core->BadLog.get());
    m_ConnectEnv.List = m_Core->Connects.get();
    m_ConnectEnv.Args = &m_Core->Args;
    m_ConnectEnv.Pool = m_Core->Pool.get();
    m_ConnectEnv.Connector = m_Connector.get();
    m_ConnectEnv.ListFile = ZandorPaths::NameFileListConnects();
    try {
        ConnectSheet sheet(m_ConnectEnv);
        sheet.ShowModal();
    } catch (const ErrorXML& e) {
        if (!e.m_Text.empty())
            m_Core->BadLog->PutErr(e.m_Text.c_str(), e.m_Code, true);
    }
    if (!m_Core->Connected)
        m_Core->StopNoConnection();
    return m_Core->Connected;
}

int main(int argc, char** argv) { return CAppStartUI::Main(argc, argv); }

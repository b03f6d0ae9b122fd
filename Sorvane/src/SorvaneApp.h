// The application object of the memory image tool: options, logs, the thread pool, the
// link to the device (the starter's relay, or V7 straight to a lift unit) and the window.
#pragma once

#include "base/AppStart.h"
#include "RelayClient.h"
#include "ToolLogs.h"
#include "ToolRun.h"

#include "base/PoolProc.h"
#include "link/LocalReader.h"
#include "bus/BusQueue.h"
#include "v7/PackV7.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

class SorvaneFrame;

wxDECLARE_EVENT(ID_EXISTS_PACK, wxCommandEvent);
wxDECLARE_EVENT(ID_START_PELLICK, wxCommandEvent);
wxDECLARE_EVENT(MNG_PACK, wxCommandEvent);
wxDECLARE_EVENT(NO_LINK, wxCommandEvent);

// The command line, read as the starters write it.
struct CSorvaneOpt
{
    int unit = 0, slot = -1, addr = 0, subnet = -1;
    bool unitMode = false;
    int liftCode = 0, port = 0;
    in6_addr relayAddr{};
    int node = 0;
    in6_addr unitAddr{};
    int unitPort = 0;
    std::string key;
    bool enu = false;
    // The first number option whose value is not a number of its field (CArgRange): the
    // start is refused with it (Check).
    CArgRefusal refusal = CAppArgs::ProcessRefusal();

    static CSorvaneOpt Parse(const std::vector<std::string>& args);
    bool V7() const { return node > 0; }
    // The start-up checks and the console's form; throws ErrorXML.
    void Check();
};


class SorvaneApp;

class CReceivNet : public CReceivV7
{
public:
    CReceivNet(BasePoolThread* pool, SorvaneApp& app) : CReceivV7(pool), m_App(app) {}
    ~CReceivNet() override { Stop(); }
    void HandlingData(const CPackV7& pack, const CSendV7* link) override;
    CSendV7* GetSend(const CIdentV7& node) override;

private:
    SorvaneApp& m_App;
};

class CSendNet : public CSendV7
{
public:
    CSendNet(BasePoolThread* pool, SorvaneApp& app) : CSendV7(pool), m_App(app) {}
    ~CSendNet() override { CSendV7::Stop(); }
    void IsNoLink() override;
    CReceivV7* GetReceiv() override;
    // Tells the unit and the relay that the link ends, then stops.
    void Stop();

private:
    SorvaneApp& m_App;
};

class SorvaneApp : public wxApp, public CRelayToolHost
{
public:
    static constexpr const char* App = "Sorvane";
    static constexpr const char* Version = "v1.0.2";

    SorvaneApp();
    ~SorvaneApp() override;
    bool OnInit() override;
    int OnExit() override;

    static std::string PathLogs();
    static std::string PathFile();

    // CRelayToolHost
    void RelayLog(const DBString& text, bool box) override;
    void RelayLogPack(int rec, const in6_addr& a, int port, const CPackDisp& pack) override;
    void RelayPacket(const CPackMes& packet) override;
    void RelayClosed() override;

    CSorvaneOpt m_Opt;
    CToolBadLog m_BadLog;
    std::unique_ptr<PoolThread> m_Pool;
    CToolPacketLog m_PortLog;
    CToolPacketLog m_ProLog;
    // The job ends on the unit's silence and tells a refused send there.
    CUnitLinkSinks m_Sinks{m_BadLog, &m_ProLog, true};
    InpMesQueue m_InpMes;
    std::unique_ptr<CRelayLink> m_Relay;
    InpQueuePackV7 m_InpV7;
    std::unique_ptr<CSendNet> m_SendNet;
    std::unique_ptr<CReceivNet> m_RecvNet;
    // Whether a silent V7 peer is the starter's relay on this machine.
    CLocalRelaySilence m_V7Relay;
    SorvaneFrame* m_Frame = nullptr;

private:
    void Release();
    // The window opens and closes the packet logs with its link.
    CToolRun m_Run{m_BadLog};
};

wxDECLARE_APP(SorvaneApp);

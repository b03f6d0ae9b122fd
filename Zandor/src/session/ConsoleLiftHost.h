// The lift menus' and tool launchers' view of the running console: its mode and rights,
// the chosen connection entry, the start options, the relay's port, the main frame and
// the web map. The application installs it (CLiftHost::Set) while a main frame exists.
#pragma once

#include "lift/LiftHost.h"

#include <functional>

class CZandorCore;
class CConsoleCore;
class CConsoleRelay;

class CConsoleLiftHost : public CLiftHost
{
public:
    // `relay` may be null (no relay: port 0); `frame` gives the main frame of now.
    CConsoleLiftHost(CZandorCore& core, CConsoleCore& console, CConsoleRelay* relay,
                     std::function<wxWindow*()> frame);

    int Mode() override;
    bool IsCustom() override;
    bool EnableServiceRequest() override;
    int RelayPort() override;
    std::string ServerAddress() override;
    int UnitPort() override;
    int BusUnitPort() override;
    std::string CloudHost() override;
    bool MultiLineMonitor() override;
    std::string NameFileStruct() override;
    wxWindow* MainFrame() override;
    void ShowOnMap(double latitude, double longitude) override;

private:
    CZandorCore& m_Core;
    CConsoleCore& m_Console;
    CConsoleRelay* m_Relay;
    std::function<wxWindow*()> m_Frame;
};

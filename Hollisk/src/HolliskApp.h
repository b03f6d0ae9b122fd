// The application object of the enciphered memory dump tool: its logs, pool, the one
// transport of the run (the serial port, or the V7 network link when the server
// configurator names a unit on the command line), the two memory images and the window.
#pragma once

#include "base/AppStart.h"
#include "Crypto.h"
#include "HolliskContext.h"
#include "Transports.h"
#include "ToolRun.h"

#include "v7/KeySys.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

class MainFrame;

// The command line: -g<node>, -e<address>, -h<port>, -k<key> (any of them selects the
// network link) and "enu".
struct CHolliskOpt
{
    bool enu = false;
    bool network = false;
    int node = 0;
    in6_addr address{};
    int port = 0;
    std::string key;
    // The first number option whose value is not a number of its field (CArgRange): the
    // start is refused with it.
    CArgRefusal refusal = CAppArgs::ProcessRefusal();

    static CHolliskOpt Parse(const std::vector<std::string>& args);
    // The start line's text after the version: each item after a blank, the key masked.
    static std::string StartText(const std::vector<std::string>& args);
    // 32 hexadecimal digits are a raw key, any other non-empty text a pass phrase, an empty
    // text keeps the default key. Throws ErrorXML when the installation lacks a value.
    static void SetKey(CKeySys& key, const std::string& text);
};

class TAVRPath
{
public:
    // HOME/TAVR/, its logs/Hollisk/ and etc/Hollisk/dumps/.
    static void CreateDirs();
    static std::string Base();
    static std::string Logs();
    static std::string Dumps();
};

class HolliskApp : public wxApp
{
public:
    static constexpr const char* App = "Hollisk";
    static constexpr const char* Version = "v1.0.2";

    HolliskApp();
    ~HolliskApp() override;
    bool OnInit() override;
    int OnExit() override;

    ErrorLogger m_ErrorLog;
    ComPortLogger m_PacketLog;
    std::unique_ptr<PoolThread> m_Pool;
    std::unique_ptr<ComPort> m_Port;
    std::unique_ptr<ReceiveNet> m_Receiver;
    std::unique_ptr<SendNet> m_Sender;
    Transport m_Transport;
    NVRAM m_ReadImage;
    NVRAM m_DumpImage;
    std::unique_ptr<AppContext> m_Context;
    MainFrame* m_Frame = nullptr;

private:
    void Build();
    void Release();
    CToolRun m_Run{m_ErrorLog, {&m_PacketLog}};
};

wxDECLARE_APP(HolliskApp);

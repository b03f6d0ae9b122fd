// The application object of the V5 firmware programmer: options, the check of a batch
// image, the error log, the pool, the relay link to the starter and the window. A batch
// run (an image on the command line) ends the process from a page worker with its exit
// code: 1 the image runs, 2 cancelled or failed, 3 stopped with a warning.
#pragma once

#include "base/AppStart.h"
#include "FirmwareCheck.h"
#include "RelayClient.h"
#include "ToolLogs.h"
#include "ToolRun.h"

#include "base/DBTime.h"
#include "base/PoolProc.h"
#include "bus/BusQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

class IdrellDialog;

wxDECLARE_EVENT(ID_EXISTS_PACK, wxCommandEvent);
wxDECLARE_EVENT(ID_ERR_IDREX, wxCommandEvent);
wxDECLARE_EVENT(NEED_LOAD_FILE, wxCommandEvent);
wxDECLARE_EVENT(NEED_ACTIV_PAGE, wxCommandEvent);
wxDECLARE_EVENT(ID_START_IDRELL, wxCommandEvent);

// The command line, read as the starters write it.
struct CIdrellOpt
{
    int unit = 0, subnet = -1, slot = -1, addr = 0;
    bool unitMode = false;
    int liftCode = 0, port = 0;
    in6_addr relayAddr{};
    std::string batchFile;
    bool enu = false;
    // The first number option whose value is not a number of its field (CArgRange): the
    // start is refused with it (Check).
    CArgRefusal refusal = CAppArgs::ProcessRefusal();

    static CIdrellOpt Parse(const std::vector<std::string>& args);
    // The console's form: unit mode at 0:0:7:1. Throws ErrorXML.
    void Check();
    std::string Title() const;
};

// What the batch image's descriptor says.
struct CImageInfo
{
    DBTime date;  // cut to the day
    int local = -1, numProc = -1, typProc = -1;
    int version[4] = {0, 0, 0, 0};
    long long factLen = -1;
    DBString name;
    CImageIdent ident;  // the whole descriptor
    // Reads and checks the image; throws ErrorXML (the texts of the start-up checks).
    // `line` receives the descriptor line of the error log.
    void Read(const std::string& path, std::string& line);
};

class IdrellApp : public wxApp, public CRelayToolHost
{
public:
    static constexpr const char* App = "Idrell";
    static constexpr const char* Version = "v1.0.2";

    IdrellApp();
    ~IdrellApp() override;
    bool OnInit() override;
    int OnExit() override;

    static std::string PathLogs();
    int VersionLB(int part) const;

    // Ends a batch run: the line to the error log, the relay link closed, the process ended
    // with the code (without the window and without the "Stop" line).
    // Ends a batch run: the log's line, then the outcome line on the standard error (the
    // outcome's text id and the cause, empty when there is none), then the exit code.
    void EndProcess(int code, const std::string& line, unsigned short outcome, const DBString& cause);
    // How the process ends (tests replace it).
    static std::function<void(int)> s_Exit;

    // CRelayToolHost
    void RelayLog(const DBString& text, bool box) override;
    void RelayLogPack(int rec, const in6_addr&, int, const CPackDisp&) override;
    void RelayPacket(const CPackMes& packet) override;
    void RelayClosed() override;

    CIdrellOpt m_Opt;
    CImageInfo m_Image;
    DBTime m_DatLU;
    std::atomic<unsigned> m_VerLU{0};
    std::atomic<unsigned> m_UserNVRAM{0};
    CToolBadLog m_BadLog;
    // What a batch run met on its way, for its outcome line.
    CBatchEnd m_End;
    std::unique_ptr<PoolThread> m_Pool;
    InpMesQueue m_InpMes;
    std::unique_ptr<CRelayLink> m_Relay;
    // Packets the relay has sent the tool (acknowledgements too): none at all means the
    // relay is not there or cannot read the tool.
    std::atomic<long> m_FromRelay{0};
    IdrellDialog* m_Frame = nullptr;

private:
    CToolRun m_Run{m_BadLog};
};

wxDECLARE_APP(IdrellApp);

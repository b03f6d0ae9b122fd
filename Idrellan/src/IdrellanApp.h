// The application object of the V7 firmware programmer: options, the connection settings
// (command line or connection dialog), the check of a batch image, the logs, the pool, the
// unit links (serial port, UDP directly or through the cloud service) and the window. A
// batch run ends the process with its exit code: 1 the image runs, 2 cancelled or failed,
// 3 stopped with a warning or without a link.
#pragma once

#include "base/AppStart.h"
#include "FirmwareCheck.h"
#include "ToolLogs.h"
#include "ToolRun.h"

#include "base/DBTime.h"
#include "base/Idea.h"
#include "base/PoolProc.h"
#include "bus/Dev.h"
#include "port/PortV7.h"
#include "v7/PackV7.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/app.h>

class IdrellanFrame;

wxDECLARE_EVENT(MNG_PACK, wxCommandEvent);
wxDECLARE_EVENT(ID_CMD_CONNECT, wxCommandEvent);
wxDECLARE_EVENT(NO_LINK, wxCommandEvent);
wxDECLARE_EVENT(LINK_BACK, wxCommandEvent);
wxDECLARE_EVENT(NEED_LOAD_FILE, wxCommandEvent);
wxDECLARE_EVENT(NEED_ACTIV_PAGE, wxCommandEvent);

// The command line.
struct CIdrellanOpt
{
    int node = 0;
    int cmdDev = -1;
    in6_addr addr{};
    int port = 0;
    std::string key;
    bool keyGiven = false;
    std::string presetKey;
    std::string cloudHost;
    bool cloud = false;
    int sends = 0, resendMs = 0;
    std::string batchFile;
    bool enu = false;
    // The first number option whose value is not a number of its field (CArgRange): the
    // start is refused with it.
    CArgRefusal refusal = CAppArgs::ProcessRefusal();

    static CIdrellanOpt Parse(const std::vector<std::string>& args);
    bool HasAddr() const;
    // The start line's text after the version: LANG, the program and each item, with the
    // values of -k and -p masked.
    static std::string StartText(const std::vector<std::string>& args, const std::string& lang);
};

class CPortLB final : public CPortV7
{
public:
    explicit CPortLB(BasePoolThread& pool) : CPortV7(&pool) { Speed = B115200; }
    ~CPortLB() { Close(); }
    bool Put(CPackV7& pack);
    void PutLog(const std::string& text) override;
    void PutErr(const wchar_t* text, int code) override;
    void PutLogInp(const unsigned char* bytes, int length) override;
    void PutLogOut(const unsigned char* bytes, int length) override;
    void MngPack(CPackV7& pack) override;
};

class CReceivNet : public CReceivV7
{
public:
    explicit CReceivNet(BasePoolThread& pool) : CReceivV7(&pool) {}
    ~CReceivNet() override { Stop(); }
    CSendV7* NewSender(const CIdentV7& src, const in6_addr& from, int port, const CKeySys& key,
                       const CReceivV7* self) override;
    bool UnknownSender(const CIdentV7& src, const in6_addr& from, int port, const CKeySys& key) override;
    void HandlingData(const CPackV7& pack, const CSendV7* link) override;
    CSendV7* GetSend(const CIdentV7& node) override;
    bool ChanDecod(const unsigned char* data, int length, CPackV7& pack, CKeySys& key, bool& viaCloud) override;
};

class CSendNet : public CSendV7
{
public:
    explicit CSendNet(BasePoolThread& pool) : CSendV7(&pool) {}
    ~CSendNet() override { CSendV7::Stop(); }
    void IsNoLink() override;
    // The unit given up answers again: the window takes the loss back.
    void IsLinkBack() override;
    CReceivV7* GetReceiv() override { return m_Receiv; }
    void MngReply(int replyIdent) override;
    CReceivV7* m_Receiv = nullptr;
    // For a direct or key-authorised link first tells the unit (and identifier 0) that the
    // link ends, then stops.
    void Stop();
};

class IdrellanApp : public wxApp
{
public:
    static constexpr const char* App = "Idrellan";
    static constexpr const char* Version = "v1.0.3";
    static constexpr const char* s_DefCloudHost = "tavrcloud";
    static constexpr int s_NodeCloud = 9999998;

    IdrellanApp();
    ~IdrellanApp() override;
    bool OnInit() override;
    int OnExit() override;
    void Stop();

    static std::string PathLogs();
    std::string ParConnect() const;
    bool Put(CPackV7& pack);

    void SetEventWaitWho();
    void ResetEventWaitWho() { m_WhoFlag = false; }
    bool WaitEventWaitWho(int seconds);
    // Ends a wait for the who answer at once, unanswered (the window closes meanwhile).
    void CancelWaitWho();

    // Ends a batch run: the line to the error log, the process ended with the code.
    // Ends a batch run: the log's line, then the outcome line on the standard error (the
    // outcome's text id and the cause, empty when there is none), then the exit code.
    void EndProcess(int code, const std::string& line, unsigned short outcome, const DBString& cause);
    static std::function<void(int)> s_Exit;
    // The connection dialog, or the tests' stand-in for it (true: OK).
    static std::function<bool(IdrellanApp&, bool fixed)> s_ConnectDialog;

    bool Batch() const { return m_CmdConnect && !m_Opt.batchFile.empty(); }
    // Who a batch run's outcome line names: "Idrellan <node>.<device>".
    std::string BatchWho() const;

    CIdrellanOpt m_Opt;
    bool m_CmdConnect = false;
    std::string m_PortName;
    in6_addr m_UnitAddr{};
    int m_UnitPort = 0;
    DBString m_KeyText;
    int m_Node = 0;
    int m_CmdDev = -1;
    int m_TypConnect = 0;
    int m_CodDev = 0;
    std::string m_PresetKey;
    std::string m_CloudHost = s_DefCloudHost;
    int m_CloudPortButtons = 4998;
    int m_CloudPortKey = 4997;
    CIdeaKey m_GuestKey;
    // The unit as its who answer describes it.
    CDev m_Unit{true};
    int m_UnitType = 0, m_UnitByte1 = 0, m_UnitByte10 = -1;
    int m_UnitVers[3] = {0, 0, 0};
    // The batch image's descriptor (the fields the batch checks read, and the whole of it).
    DBTime m_FileTime;
    int m_Local = -1, NumProc = -1, TypProc = -1;
    int m_Version[4] = {0, 0, 0, 0};
    CImageIdent m_Image;
    std::atomic<bool> m_CloudAnswered{false};
    std::atomic<bool> m_UnitRefused{false};
    // Packets the unit has sent the window so far. A notice that the link is lost carries
    // the count of its moment: the unit has answered since when the count has grown.
    std::atomic<long> m_FromUnit{0};
    // Every packet the link took from the unit, a bare acknowledgement or a repeat too (a
    // unit that works on a long request acknowledges it at once and answers later).
    std::atomic<long> m_HeardFromUnit{0};
    // Tells the window that the link is lost (receiver and sender threads).
    void PostNoLink();
    // Tells the window that the unit given up is linked again (receiver thread).
    void PostLinkBack();

    CToolPacketLog m_PortLog;
    CToolBadLog m_BadLog;
    CUnitLinkSinks m_Sinks{m_BadLog, &m_PortLog};
    // What a batch run met on its way, for its outcome line.
    CBatchEnd m_End;
    std::unique_ptr<PoolThread> m_Pool;
    std::unique_ptr<CSendNet> m_Send;
    std::unique_ptr<CReceivNet> m_Receiv;
    std::unique_ptr<CPortLB> m_Port;
    CIdentV7 m_OwnIdent;
    InpQueuePackV7 m_InpV7;
    IdrellanFrame* m_Frame = nullptr;

private:
    void CheckBatchFile();
    void Release();

    std::mutex m_WhoMutex;
    std::condition_variable m_WhoCond;
    std::atomic<bool> m_WhoFlag{false};
    std::atomic<bool> m_WhoCancel{false};
    CToolRun m_Run{m_BadLog, {&m_PortLog}};
};

wxDECLARE_APP(IdrellanApp);

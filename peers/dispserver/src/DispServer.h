#pragma once
// Stand-in dispatch server: the server end of the Disp protocol over UDP, for tests and
// the demo. It recognises a client by trying each configured user's key until a datagram
// deciphers to a valid packet (there is no login message), numbers and acknowledges
// packets through the library's own window, answers the requests and text transfers,
// pushes events, notifications and CloseLink on command, and injects faults.
//
// Driven by a scenario: lines of commands ("user login=disp password=123"), read from a
// file at start and accepted later over a small control channel (UDP text on loopback,
// one command per datagram, answered with "OK ..." or "ERR ..."). Tests in the same
// process call Execute() or the typed members directly.
//
// To grow it for another feature, add its state to CDispScenario, its commands to
// Execute() and its messages to CServerSession::HandleMessage.

#include "base/PoolThread.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

class CDispServer;

// What the server answers; every field can be set by a scenario command.
struct CDispScenario
{
    struct User
    {
        DBString m_Login;
        DBString m_Password;
        DBString m_Text;
    };
    struct NextState
    {
        int m_Bit = 0;
        int m_Group = 0;
        DBString m_Name;
    };

    std::vector<User> m_Users;
    // ParCfg
    int m_Lifts = 0;
    unsigned m_Crc = 0;
    int m_Flags = 0;
    int m_Bias = 0;
    std::vector<int> m_List;
    // ParReConnect
    int m_ReNumber = 0;
    int m_ReNumber2 = 0;
    std::vector<int> m_ReList;
    // Configuration document and the order its parts leave in (empty: 1..n)
    DBString m_Config;
    std::vector<int> m_ConfigOrder;
    // Parts not answered when asked for again (to show a part lost twice)
    std::vector<int> m_ConfigNoRepeat;
    // Profile text served to GetProfil
    DBString m_Profile;
    // Per lift or group
    std::map<int, int> m_GroupErr;
    std::map<int, std::vector<NextState>> m_NextStates;
    std::map<int, DBString> m_StateCar;
    std::map<int, DBString> m_TypLU;
    std::map<int, double> m_StatInterval;
    std::map<std::pair<int, int>, std::vector<int>> m_StatLUNode;
    // Selections: result and number of records
    int m_LogResult = 0, m_LogCount = 0;
    int m_StatResult = 0, m_StatCount = 0;
    int m_ErrResult = 0, m_ErrCount = 0;
    // Verdicts
    int m_StructResult = 0;
    int m_ProfilResult = 0;
    int m_TCPResult = 0;
    int m_TCPNumber = 0;
    // Requests not answered at all (message types)
    std::vector<int> m_Silent;

    // Faults, in percent of datagrams, and a fixed delay of every datagram sent
    int m_LossOut = 0, m_DupOut = 0, m_LossIn = 0, m_DupIn = 0;
    int m_DelayMs = 0;
    bool m_Mute = false;
    unsigned m_Seed = 1;
};

// One client link on the server's side: the library session in the server's role.
class CServerSession : public CSendDisp
{
public:
    CServerSession(CDispServer* server, BasePoolThread* pool, const in6_addr& addr, int port, const DBString& login);
    ~CServerSession() override;

    void LogSend(const in6_addr& addr, int port, const CPackDisp& pack) override;
    void LogReceive(const in6_addr& addr, int port, const CPackDisp& pack) override;
    void BadPut(const wchar_t* text) override;
    void BadPutErr(const wchar_t* text, int error) override;
    void BadPutMes(const wchar_t* text, const u8* data, int length) override;
    int Send(const u8* data, int length, const in6_addr& addr, int port) override;
    void Disconnect(const in6_addr& addr, int port) override;
    void HandlingData(CPackDisp& pack) override;

    // Stops the session and its window.
    void Shutdown();
    // Whether a datagram deciphers with this session's key to a valid packet.
    bool Check(const u8* data, int length);

    const DBString& Login() const { return m_UserLogin; }
    std::atomic<bool> m_Closed{false};
    std::atomic<int> m_Received{0};     // valid datagrams
    std::atomic<int> m_Stamped{0};      // of which carried TimeAndGUID
    std::atomic<int> m_CloseLinks{0};   // CloseLink messages received

private:
    void HandleMessage(CMesDisp& mes);
    void Answer(const CMesDisp& mes);
    void SendConfigParts();

    CDispServer* m_Server;
    DBString m_UserLogin;
    // Texts uploaded in parts
    int m_UpParts = 0;
    bool m_UpStruct = false;
    int m_UpProfile = 0;
    std::map<int, DBString> m_UpReceived;
    std::map<int, size_t> m_ScanPos;  // NextState cursor per lift
};

class CDispServer : public CReceivDisp
{
public:
    // Binds ::1 with a port chosen by the system unless port is given. Reads the
    // installation keys like every program.
    explicit CDispServer(const CDispScenario& scenario = {}, int port = 0);
    ~CDispServer() override;

    void Start();
    void Stop();

    // One scenario or control command; the reply starts with "OK" or "ERR".
    std::string Execute(const std::string& line);
    // Every line of a scenario file; false (with the reason in error) on the first bad one.
    bool LoadScenario(const std::string& path, std::string& error);
    // Opens the control channel on ::1; returns its port.
    int StartControl();
    int ControlPort() const { return m_ControlPort; }
    // True once a quit command has arrived.
    bool WaitQuit(int ms);

    // Pushes to every live session (or the one of login when not empty).
    int PushMessage(const CMesDisp& mes, const DBString& login = {});
    int PushEvent(int lift, const wchar_t* name, unsigned long long cod = 0);
    int PushWrongKey();

    // Snapshot of the scenario under its lock, and changes to it.
    CDispScenario Scenario();
    void Change(const std::function<void(CDispScenario&)>& change);

    // What arrived: every message type received from clients, in order.
    std::vector<int> Received();
    int CountReceived(int type);
    std::vector<std::string> LogLines();
    void Log(const std::string& line);
    // Where the program writes the log lines as they come (set before Start).
    std::function<void(const std::string&)> m_LogSink;
    int Sessions();
    CServerSession* FindSession(const DBString& login);
    DBString UploadedStruct();
    DBString UploadedProfile(int& number);

    // CReceivDisp
    void LogPut(const in6_addr& addr, int port, const unsigned char* data, int length) override;
    CSendDisp* Connect(const in6_addr& addr, int port, const unsigned char* data, int length) override;
    void BadPut(const wchar_t* text) override;
    void BadPutErr(const wchar_t* text, int error) override;
    void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override;
    CSendDisp* GetSendRemote(const in6_addr& addr, int port) override;
    DBString NameApp() override;

private:
    friend class CServerSession;

    bool Chance(int percent);
    // Sends a datagram now or after the configured delay, with loss and duplication.
    int SendOut(const unsigned char* data, int length, const in6_addr& addr, int port);
    void DelayProc();
    void ControlProc();
    void Record(int type);
    void Uploaded(bool isStruct, int profile, const DBString& text);

    BasePoolThread m_PoolOwn{"dispserver"};
    std::mutex m_Mutex;  // scenario, sessions, records
    CDispScenario m_Scenario;
    std::mt19937 m_Random;
    std::map<std::pair<std::string, int>, std::unique_ptr<CServerSession>> m_Sessions;
    std::vector<std::unique_ptr<CServerSession>> m_Ended;
    std::vector<int> m_Received;
    std::vector<std::string> m_Log;
    DBString m_UpStruct;
    DBString m_UpProfile;
    int m_UpProfileNumber = 0;
    bool m_DropNext = false;  // set per datagram by LogPut on the receive thread

    struct Delayed
    {
        std::chrono::steady_clock::time_point m_Due;
        std::vector<unsigned char> m_Data;
        in6_addr m_Addr;
        int m_Port;
    };
    std::mutex m_DelayMutex;
    std::condition_variable m_DelayCond;
    std::deque<Delayed> m_Delayed;
    std::thread m_DelayThread;
    std::atomic<bool> m_Stopping{false};

    int m_ControlSocket = -1;
    int m_ControlPort = 0;
    std::thread m_ControlThread;
    std::mutex m_QuitMutex;
    std::condition_variable m_QuitCond;
    bool m_Quit = false;
};

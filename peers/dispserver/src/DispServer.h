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
// process call Execute() or the typed members directly. A scenario may also hold a
// timeline ("at 12.5 call lift=1003", "repeat period=180") and random activity ("auto
// interval=3"), which a scenario thread plays once the server has started.
//
// For the console it also keeps the live state of every lift (icon, motion picture, state
// bits, floor), made from a generated structure ("gen lifts=60 ..."), answers Refresh with
// that state, serves the structure and status documents as Config parts and over the bulk
// TCP channel (listeners on ::1 and 127.0.0.1, port chosen by the system unless given), and takes
// uploaded profiles and structures over both roads.
//
// To grow it for another feature, add its state to CDispScenario, its commands to
// Execute() and its messages to CServerSession::HandleMessage.

#include "DispJournal.h"
#include "DispVoice.h"
#include "StoredUsers.h"
#include "StructGen.h"

#include "base/Idea.h"
#include "base/PoolThread.h"
#include "bus/SostSens.h"
#include "disp/ReceivDisp.h"
#include "disp/ReceivDispTwin.h"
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
#include <set>
#include <string>
#include <thread>
#include <vector>

class CDispServer;
class CServerSession;

// The server half of remote SQL (peers/dispserver/sql), plugged in by the programs and tests
// that have a database: it takes the SQL messages of every session and the "sql..." commands.
class CSqlHalf
{
public:
    virtual ~CSqlHalf() = default;
    // AcceptSQLAsk, FragSQLAsk and GetSQLAnsw of a session (the receive thread).
    virtual void Handle(CServerSession& session, CMesDisp& mes) = 0;
    // A command whose word begins with "sql", with its arguments; the reply "OK ..." or "ERR ...".
    virtual std::string Command(const std::string& word, const std::map<std::string, std::string>& args) = 0;
    // The server stops: every request ends before the sessions go.
    virtual void Stop() = 0;
};

// What the server answers; every field can be set by a scenario command.
struct CDispScenario
{
    struct User
    {
        DBString m_Login;
        DBString m_Password;
        DBString m_Text;
        int m_Flags = -1;  // ParCfg flags of this user; -1: the scenario's
        // A login prefix (a team) keys the session from prefix+login, the text and the
        // password's digest, with the texts as CP1251 or, for cloud entries, as UTF-8.
        DBString m_Prefix{};
        bool m_Utf8 = false;
        // The control rooms (1-based, within the team) whose lifts the user's rights reach;
        // empty: every lift. The structure generated then gives each room a lift group.
        std::vector<int> m_Rooms{};
        // The user's 23 right masks (bit n-1: lift group n); empty: the scenario's list.
        std::vector<int> Masks() const;
    };
    // One line of the timeline: the command runs t seconds after the start (of each round).
    struct Timed
    {
        double m_At = 0;
        std::string m_Line;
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
    // Bulk transfers: a fixed ConfTCPData answer (no transfer made) when m_TCPFixed is set,
    // otherwise the real transfer over the data channel.
    bool m_TCPFixed = false;
    int m_TCPResult = 0;
    int m_TCPNumber = 0;
    // Faults of the data channel: 0 none, 1 send only m_DataValue bytes of the body and
    // close, 2 announce m_DataValue as the length, 3 accept and never answer.
    int m_DataMode = 0;
    int m_DataValue = 0;
    // Status document; empty: built from the live state of the lifts
    DBString m_StatusDoc;
    // Saved conversations listed for SelSaveVoice
    int m_SaveVoiceCount = 0;
    // Timeline, its round length (0: played once) and the random activity (0: off)
    std::vector<Timed> m_Timeline;
    double m_RepeatPeriod = 0;
    double m_AutoInterval = 0;
    unsigned m_AutoSeed = 1;
    // Requests not answered at all (message types)
    std::vector<int> m_Silent;

    // Faults, in percent of datagrams, and a fixed delay of every datagram sent
    int m_LossOut = 0, m_DupOut = 0, m_LossIn = 0, m_DupIn = 0;
    int m_DelayMs = 0;
    // While set, every datagram sent goes out this much later and those sent after it is
    // cleared pass them: the order the datagrams come in differs from the order they left.
    int m_HoldMs = 0;
    bool m_Mute = false;
    unsigned m_Seed = 1;
};

// Live state of one lift, as the server shows it to consoles.
struct CDispLift
{
    int m_IdDB = 0;
    DBString m_Address;  // text of its events
    int m_Icon = 0;      // 0 normal, 1 call, 2..12 faults and conditions
    int m_Quality = 1;   // motion picture: 1 standing, 2 down, 5 up, 6 unknown
    int m_Floor = 1;
    int m_Floors = 9;
    CSostDev m_Sost;
    // The unit's sensors and relays as its dialogue data carries them (bit 0: the sensors
    // are reported; 23: output OUT1 on; 19: output OUT4 on).
    CSostSens m_Sens;
    int m_DevTyp = 12;   // the unit's device type in the status document
    unsigned m_Access = ~0u;  // the lift groups that hold it (bit n-1: group n)
};

// Where a session reports, or (with no login) the receiving end: lines of the server's
// log. The receiving end's packets are each datagram that came, which the server's
// scenario may lose or double before the receiver handles it (Arrived).
class CServerLines final : public ILinkSink
{
public:
    CServerLines(CDispServer& server, bool receiver, const DBString& login = DBString());
    void BadPut(const wchar_t* text) override;
    void BadPutErr(const wchar_t* text, int error) override;
    void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override;
    void LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length) override;

private:
    CDispServer& m_Server;
    const bool m_Receiver;
    const std::string m_Prefix;
};

// Which part of a session answers a message type: the logins and rights, the state scan,
// the journal and statistics, the text transfers, the link itself, the voice, the lift
// dialog, remote SQL, the types only recorded, the console's journal records, and the rest.
enum class DispRoute
{
    Login,
    Scan,
    Journal,
    Transfer,
    Link,
    Voice,
    Dialog,
    Sql,
    Recorded,
    Event,
    Unexpected
};
DispRoute RouteOf(int type);

// One client link on the server's side: the library session in the server's role.
class CServerSession : public CSendDisp
{
public:
    CServerSession(CDispServer* server, BasePoolThread* pool, const in6_addr& addr, int port, const DBString& login);
    ~CServerSession() override;

    void LogSend(const in6_addr& addr, int port, const CPackDisp& pack) override;
    void LogReceive(const in6_addr& addr, int port, const CPackDisp& pack) override;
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
    // Packets to the console the window gave up after its last send: a console cannot know
    // of what they carried before it finds their idents missing.
    std::atomic<int> m_GivenUp{0};
    void GivenUp(const CPackDispWind&) override { ++m_GivenUp; }

    // Lifts this session subscribed to with SubscMsg.
    std::set<int> Subscriptions();
    // Lifts whose dialogue data this session asked for (SubscDial).
    bool DialSubscribed(int lift);
    // A copy of the session's cipher for the data channel.
    CIdeaCtx Cipher();

private:
    void HandleMessage(CMesDisp& mes);
    // The answers of each route; false when the message does not parse (it is logged and dropped).
    bool AnswerLogin(int type, CMesDisp& mes, CDispScenario& sc);
    bool AnswerScan(int type, CMesDisp& mes, CDispScenario& sc);
    bool AnswerJournal(int type, CMesDisp& mes, CDispScenario& sc);
    bool AnswerOpenLog(CMesDisp& mes, const CDispScenario& sc);
    bool AnswerEventLog(CMesDisp& mes);
    bool AnswerRecords(int type, CMesDisp& mes, const CDispScenario& sc);
    bool AnswerTransfer(int type, CMesDisp& mes, const CDispScenario& sc);
    void AnswerConfigPart(int part, const CDispScenario& sc);
    bool AnswerLink(int type, CMesDisp& mes);
    bool AnswerVoice(int type, CMesDisp& mes);
    // Whether a ChangeUser block deciphers with the key of one of the scenario's users.
    bool ChangeUserProven(const CDispScenario& sc, const unsigned char* block, int n);
    void Answer(const CMesDisp& mes);
    // Refuses a configuration of more parts than the 16-bit count carries (logged, and told
    // to the console); true when it did.
    bool RefuseConfigOverLimit(int parts);
    void SendConfigParts();
    void SendRefresh();
    void AnswerTCPData(const DBGUID& guid, int kind, int size, int extra);
    // The lift dialog's requests: dialogue data, switching, outputs, faults, deferral.
    void HandleDialog(int type, CMesDisp& mes);
    void SendDialogueData(int lift);

    CDispServer* m_Server;
    DBString m_UserLogin;
    std::string m_SendPrefix, m_RecvPrefix;  // what each line of the packet log begins with
    CServerLines m_Lines;
    // Texts uploaded in parts
    int m_UpParts = 0;
    bool m_UpStruct = false;
    int m_UpProfile = 0;
    std::map<int, DBString> m_UpReceived;
    // The configuration last sent whole and its count of parts: a part asked for again is
    // cut from it (cutting the whole structure again for each missing part makes a transfer
    // that lost many parts quadratic in the size of the structure).
    DBString m_ConfigText;
    int m_ConfigCount = 0;
    // Queues the parts of a configuration sent whole, so that the receiving thread goes on
    // with the acknowledgements that let them leave; joined before its text is used again.
    std::thread m_ConfigFeeder;
    void JoinConfigFeeder();
    std::map<int, size_t> m_ScanPos;  // NextState cursor per lift
    std::mutex m_SubscMutex;
    std::set<int> m_Subsc;
    std::set<int> m_Dial;
};

class CDispServer : public CReceivDisp
{
public:
    // Binds ::1 and 127.0.0.1 (one port) with a port chosen by the system unless port is
    // given, so a console given "localhost" reaches it whichever address comes first (the data channel
    // likewise with dataPort; -1 gives it the UDP port's number, as the report program's
    // entries name one port for both). Reads the installation keys like every program.
    explicit CDispServer(const CDispScenario& scenario = {}, int port = 0, int dataPort = 0);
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
    // Port of the bulk TCP channel, known once Start() has returned.
    int DataPort() const { return m_DataPort; }
    // True once a quit command has arrived.
    bool WaitQuit(int ms);

    // Pushes to every live session (or the one of login when not empty) whose user may see
    // the lift the message tells of (0: a message about no lift, for every session).
    int PushMessage(const CMesDisp& mes, const DBString& login = {}, int lift = 0);
    // Whether the user of a session may see a lift, as a real server decides what it sends:
    // the user's viewing right (mask 0) reaches one of the lift groups that hold the lift.
    // An administrator sees every lift, and so does every user for a lift the server holds
    // no state of (a scripted push without a structure).
    bool Sees(const DBString& login, int lift);
    // The same rule as a snapshot that takes no lock, for the journal's selections.
    std::function<bool(int)> Visibility(const DBString& login);
    // The status document as a session's user is served it: its lifts only.
    std::string StatusDocumentFor(const DBString& login);
    int PushEvent(int lift, const wchar_t* name, unsigned long long cod = 0);
    int PushWrongKey();
    // Changes a lift's icon (and the state bit that goes with it) and tells every console:
    // a state Event and an icon notification. False for an unknown lift.
    bool SetLiftIcon(int lift, int icon, const DBString& text = {});
    // Moves a lift to a floor: floor notification and motion picture.
    bool MoveLift(int lift, int floor);
    // Switches an output of a lift (1 OUT1, 4 OUT4) and sends its sensor state to the
    // consoles that have the lift's dialogue open. False for an unknown lift.
    bool SetOutput(int lift, int output, bool on);
    // The intercom voice and recorded conversations.
    CDispVoice& Voice() { return *m_Voice; }
    // The permanent journal and the drive statistics.
    CDispJournal& Journal() { return *m_Journal; }
    // Live state of a lift (false when unknown) and of all lifts.
    bool Lift(int id, CDispLift& out);
    std::vector<CDispLift> Lifts();
    // The status document as served now (the explicit one, or built from the live state).
    std::string StatusDocument();
    // The structure document as served, UTF-8.
    std::string StructureDocument();
    // Ids of the generated lifts, in document order.
    std::vector<int> LiftIds();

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
    // The remote SQL half, when one is plugged in (set before Start; not owned).
    CSqlHalf* m_SqlHalf = nullptr;
    int Sessions();
    CServerSession* FindSession(const DBString& login);
    DBString UploadedStruct();
    DBString UploadedProfile(int& number);
    // The structure as a login is served it: whole, or, once a console has saved the
    // structure, cut to the lifts of a user who is no administrator. `lifts` and `crc`
    // (optional) get what the login answer tells of it; false when the scenario's own
    // figures stand (no saved structure, or a login it does not name).
    bool StructureFor(const DBString& login, DBString& text, int* lifts = nullptr, unsigned* crc = nullptr);
    // The users of the last saved structure, with the masks they log in with.
    std::vector<CStoredUser> StoredUsers();

    // CReceivDisp
    CSendDisp* Connect(const in6_addr& addr, int port, const unsigned char* data, int length) override;
    CSendDisp* GetSendRemote(const in6_addr& addr, int port) override;
    // Sessions, replaced or ended, are freed only after the receive procedure has stopped.
    bool AnswersBurstsTogether() const override { return true; }
    DBString NameApp() override;

private:
    friend class CServerSession;
    friend struct CScriptCommands;

    friend class CServerLines;
    // Every datagram that came, before the receiver handles it: the scenario's loss and
    // doubling are decided here, and a datagram no session of its sender can read dropped.
    void Arrived(const in6_addr& addr, int port, const unsigned char* data, int length);
    bool Chance(int percent);
    // Sends a datagram now or after the configured delay, with loss and duplication.
    int SendOut(const unsigned char* data, int length, const in6_addr& addr, int port);
    void DelayProc();
    void ControlProc();
    void Record(int type);
    void Uploaded(bool isStruct, int profile, const DBString& text);
    // The saved structure with database ids given to its new control rooms, streets, houses
    // and lifts, whose live state follows (DispStore.cpp); m_Mutex is held.
    DBString KeepPlaces(const DBString& text);
    CDispScenario ScenarioLight();  // without the configuration and profile texts
    // The viewing mask of a session's user (all bits: every lift); m_Mutex is held.
    unsigned ReachLocked(const DBString& login) const;
    bool Generate(const CGenSpec& spec, std::string& error);
    CMesDisp StateEvent(const CDispLift& l, int bit, const DBString& text);
    static CMesDisp IconNotif(const CDispLift& l);
    void ScenarioProc();
    void AutoStep(std::mt19937& random, std::vector<int>& active);
    // Data channel
    struct Transfer
    {
        int m_Kind = 0;
        int m_Size = 0;   // announced (uploads) or to be sent (downloads), bytes
        int m_Extra = 0;  // profile number of an uploaded profile
        std::vector<unsigned char> m_Body;  // UTF-16LE text of a download
        CIdeaCtx m_Ctx;
        std::chrono::steady_clock::time_point m_Until;
    };
    void RegisterTransfer(const DBGUID& guid, Transfer t);
    void StartData();
    void DataProc();
    void DataConnection(int socket);

    BasePoolThread m_PoolOwn{"dispserver"};
    CServerLines m_Lines{*this, true};
    // The same port on 127.0.0.1 beside ::1; sessions send through the socket of their peer.
    CReceivDispTwin m_Twin{&m_PoolOwn, *this};
    std::mutex m_Mutex;  // scenario, sessions, records
    CDispScenario m_Scenario;
    std::mt19937 m_Random;
    std::map<std::pair<std::string, int>, std::unique_ptr<CServerSession>> m_Sessions;
    std::vector<std::unique_ptr<CServerSession>> m_Ended;
    std::vector<int> m_Received;
    std::mutex m_LogMutex;  // the log alone: sessions log while holding their window lock
    std::vector<std::string> m_Log;
    DBString m_UpStruct;
    // The users of the structure a console saved (empty until one did) and the last
    // database id given to a new user.
    std::vector<CStoredUser> m_Stored;
    int m_LastUserId = 990000;
    // The structure last cut for a login: a connect asks for it with its parameters, then
    // fetches it, and cutting it is a parse of the whole document. It stands while the
    // served structure and the user's record are what it was cut from.
    struct CServed
    {
        DBString m_Login;
        CStoredUser m_User;
        DBString m_Source;
        DBString m_Text;
        int m_Lifts = 0;
        unsigned m_Crc = 0;
    };
    std::mutex m_ServedMutex;  // taken after m_Mutex, never before it
    std::unique_ptr<CServed> m_Served;
    void KeepStructure(const DBString& text);
    // A changed structure sent from a console's settings mode (profile kind 8): the lifts it
    // holds, by database id, take its attributes into the served structure, which is served
    // from then on with its new checksum (DispStore.cpp); m_Mutex is held.
    void KeepChangedLifts(const DBString& text);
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

    std::map<int, CDispLift> m_Lifts;
    std::vector<int> m_LiftOrder;
    unsigned long long m_EventCounter = 0;

    std::mutex m_DataMutex;
    std::map<std::string, Transfer> m_Transfers;  // by the GUID's text
    int m_DataSocket = -1;   // ::1
    int m_DataSocket4 = -1;  // 127.0.0.1
    int m_DataPortWanted = 0;
    std::atomic<int> m_DataPort{0};
    std::thread m_DataThread;
    std::vector<std::thread> m_DataWorkers;

    std::mutex m_PlayMutex;
    std::condition_variable m_PlayCond;
    std::thread m_PlayThread;

    std::unique_ptr<CDispVoice> m_Voice;
    std::unique_ptr<CDispJournal> m_Journal = std::make_unique<CDispJournal>();

    int m_ControlSocket = -1;
    int m_ControlPort = 0;
    std::thread m_ControlThread;
    std::mutex m_QuitMutex;
    std::condition_variable m_QuitCond;
    bool m_Quit = false;
};

/*
 * Plays the server's side of the dispatcher protocol for consoles, steered by a scenario of text
 * commands. An arriving datagram is reported to Arrived; then GetSendRemote finds its session, or
 * Connect makes one by trying the users' keys, and the session's HandleMessage routes the
 * deciphered messages by type to handlers that answer from the scenario, the lifts or the journal.
 * Documents can also travel over a TCP channel, where a connection claims a transfer announced
 * beforehand by its 16-byte id. Commands from a scenario file, the timeline thread and the control
 * socket all pass through Execute. The scenario, the lifts and the sessions are guarded by
 * m_Mutex, which is released before a message is sent through a session.
 */
#include "DispServer.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "bus/EventA.h"
#include "disp/UtilRelay.h"
#include "text/StringTable.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// ---- command lines: a word, then key=value pairs; values may be quoted ("a \"b\"").

struct Command
{
    std::string m_Word;
    // A key given twice on one line keeps its last value, because ParseCommand assigns to the map
    // entry.
    std::map<std::string, std::string> m_Args;

    bool Has(const char* key) const { return m_Args.count(key) != 0; }
    // def stands in for an absent key only: "text=" with nothing after it is present and gives an
    // empty string.
    std::string Str(const char* key, const std::string& def = {}) const
    {
        auto it = m_Args.find(key);
        return it == m_Args.end() ? def : it->second;
    }
    // A text a person reads: in English (-e) the value of key_enu when the command has one.
    DBString Text(const char* key) const
    {
        if (g_StringENU)
            if (auto it = m_Args.find(std::string(key) + "_enu"); it != m_Args.end())
                return DBString(it->second);
        // With no such key at all this is an empty text, which SetLiftIcon takes as a request for
        // the icon's standard wording.
        return DBString(Str(key));
    }
    // Base 0 accepts decimal, hexadecimal and octal spelling: 16, 0x10 and 020 are all sixteen. A
    // value that does not start with a number, or does not fit, makes std::stoll throw, and
    // Execute turns that into "ERR bad value".
    long long Num(const char* key, long long def = 0) const
    {
        auto it = m_Args.find(key);
        if (it == m_Args.end())
            return def;
        return std::stoll(it->second, nullptr, 0);
    }
    // Splits at commas and skips empty items, so "1,,3" gives 1 and 3, and an absent key gives an
    // empty list. The numbers follow the same rules as in Num, including the throw on a word that
    // is no number.
    std::vector<int> List(const char* key) const
    {
        std::vector<int> out;
        std::string s = Str(key);
        std::stringstream ss(s);
        std::string item;
        while (std::getline(ss, item, ','))
            if (!item.empty())
                out.push_back(static_cast<int>(std::stoll(item, nullptr, 0)));
        return out;
    }
};

// Goes over the line once with the index i: the command word, then key=value pairs until the end.
// The first malformed pair ends it with false and a text in error; cmd then holds the pairs read
// up to there, and Execute drops it.
bool ParseCommand(const std::string& line, Command& cmd, std::string& error)
{
    size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
            ++i;
    };
    skip();
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
        cmd.m_Word += line[i++];
    for (;;) {
        skip();
        if (i >= line.size())
            return true;
        std::string key;
        while (i < line.size() && line[i] != '=' && line[i] != ' ')
            key += line[i++];
        // i stands just past the key here, so i - key.size() + 1 is the key's first column counted
        // from 1. For "move fast" the key starts at index 5 and ends with i at 9, and column 6 is
        // reported.
        if (i >= line.size() || line[i] != '=') {
            // The position only: the word may be part of a password typed without quotes.
            error = "expected key=value at column " + std::to_string(i - key.size() + 1);
            return false;
        }
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // Inside quotes \n becomes a line break, and a backslash before another character
                // gives that character, which is how a quote or a backslash gets into a value. A
                // backslash that ends the line leaves the quote open, so the command is refused.
                if (c == '\\' && i < line.size()) {
                    char n = line[i++];
                    value += n == 'n' ? '\n' : n;
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            // The message goes into replies and, for timeline commands, into the log, so it names
            // the key, cut to 32 characters, and leaves out the value read so far.
            if (!closed) {
                error = "unterminated quote for " + key.substr(0, 32);
                return false;
            }
        } else {
            // An unquoted value runs to the next blank or tab and may itself hold '=': "text=a=b"
            // gives the value "a=b".
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                value += line[i++];
        }
        cmd.m_Args[key] = value;
    }
}

// Reads the digits in pairs: "0A1F" gives the bytes 0x0A and 0x1F, and a single digit left at the
// end is not read. A pair that does not start as a hexadecimal number throws, which the command
// answers with "ERR bad value".
std::vector<unsigned char> FromHex(const std::string& hex)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string Narrow(const wchar_t* text)
{
    return DBString(text).ToStr();
}

// Writes the high half of a byte first, so 0x1F becomes "1F", the form FromHex reads. A count of 0
// gives an empty string.
std::string ToHex(const unsigned char* data, int n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// A text as the data channel carries it: UTF-16LE.
std::vector<unsigned char> Utf16Bytes(const DBString& text)
{
    std::u16string u = text.ToU16();
    std::vector<unsigned char> out;
    out.reserve(u.size() * 2);
    // Splitting by mask and shift fixes the byte order whatever the host's is: U+0414 goes out as
    // 14 04. A character outside the basic plane is two units here and so takes four bytes.
    for (char16_t c : u) {
        out.push_back(static_cast<unsigned char>(c & 0xFF));
        out.push_back(static_cast<unsigned char>(c >> 8));
    }
    return out;
}

// What each icon means on the lift: the state bit it sets and the text of its event, as a
// server installed in Russian or (-e) in English writes it.
struct IconInfo
{
    // -1 marks an icon that stands for no state bit, as icons 0 and 11 do; code that sets or
    // clears bits has to test for it first.
    int m_Bit;
    const wchar_t* m_Text;
    const wchar_t* m_TextENU;
    const wchar_t* Text() const { return g_StringENU ? m_TextENU : m_Text; }
};
// Indexed by the icon number itself, so the order of the rows matters: 0 is normal, 1 a call, 7 a
// lift switched off. SetLiftIcon checks for 0 to 12 before it indexes, and that range has to
// follow the size of this table.
const IconInfo kIcons[13] = {
    {-1, L"Норма", L"Normal"},
    {CSostDev::bitCall, L"Вызов из кабины", L"Call from the cabin"},
    {CSostDev::bitFire, L"Пожар", L"Fire"},
    {CSostDev::bitMachRoomOpen, L"Открыто машинное помещение", L"Machine room open"},
    {CSostDev::bitShaft, L"Открыта шахта", L"Shaft open"},
    {CSostDev::bitStopClamped, L"Нажата кнопка Стоп", L"Stop button pressed"},
    {CSostDev::bitDoorNotClosed, L"Дверь не закрыта", L"Door not closed"},
    {CSostDev::bitOutOfService, L"Лифт отключен", L"Lift switched off"},
    {CSostDev::bitIdle, L"Простой", L"Idle"},
    {CSostDev::bitSafetyChain, L"Неисправность цепи безопасности", L"Safety chain fault"},
    {CSostDev::bitNoLink, L"Нет связи", L"No link"},
    {-1, L"Дополнительная информация", L"Additional information"},
    {CSostDev::bitNoPower, L"Нет питания", L"No power"},
};

// send() may take just a part of the data, so the loop moves on by what was taken until nothing is
// left. MSG_NOSIGNAL makes a closed peer an error return; without it the SIGPIPE signal would by
// default end the process. An expired send time-out counts as a failure too.
bool SendAll(int fd, const unsigned char* data, size_t n)
{
    while (n > 0) {
        ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        data += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// Reads up to n bytes until the peer closes or the time-out; returns the count read.
size_t RecvUpTo(int fd, unsigned char* data, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t k = ::recv(fd, data + got, n - got, 0);
        if (k < 0 && errno == EINTR)
            continue;
        // 0 is the peer's orderly close, a negative value an error or an expired time-out. All of
        // them just end the reading, and the caller judges by the count: DataConnection wants
        // exactly 16 bytes for an id and 4 for a length.
        if (k <= 0)
            break;
        got += static_cast<size_t>(k);
    }
    return got;
}

// The largest transfer in bytes. AnswerTCPData holds both directions to it, and DataConnection
// checks the length an upload states against it before it allocates the buffer.
constexpr int kMaxDataLen = 9999999;

}  // namespace

// ================================================================== session

CServerSession::CServerSession(CDispServer* server, BasePoolThread* pool, const in6_addr& addr, int port,
                               const DBString& login)
    : CSendDisp(pool, addr, port, 1, nullptr), m_Server(server), m_UserLogin(login),
      m_SendPrefix("send " + login.ToStr() + ":"), m_RecvPrefix("recv " + login.ToStr() + ":"),
      m_Lines(*server, false, login)
{
    // Set in the body because the base class is built before the members: only here does m_Lines
    // exist.
    SetSink(&m_Lines);
}

CServerSession::~CServerSession()
{
    // The stopping is done here, while the overrides of this class still exist; by the time the
    // base destructor runs, a late virtual call would no longer reach them. After
    // CDispServer::Stop this is the second Shutdown of the session, so its steps have to bear
    // repeating.
    Shutdown();
}

void CServerSession::Shutdown()
{
    // The feeder thread sends through this session, so it has to end before the link is stopped.
    JoinConfigFeeder();
    Stop();
    // A link the client closed was stopped without its window (StopSendOnly); the window's
    // procedure must leave the pool before the session goes.
    Window().Stop();
}

void CServerSession::LogSend(const in6_addr&, int, const CPackDisp& pack)
{
    m_Server->Log(pack.DumpUtf8(m_SendPrefix));
}

void CServerSession::LogReceive(const in6_addr&, int, const CPackDisp& pack)
{
    // m_Received counts the packets reported here and m_Stamped those of them that carried a time
    // and GUID; the two values read are needed just for that yes or no.
    ++m_Received;
    long time = 0;
    DBGUID guid;
    if (pack.GetTimeAndGUID(time, guid))
        ++m_Stamped;
    m_Server->Log(pack.DumpUtf8(m_RecvPrefix));
}

// One class serves as sink for two kinds of owner. For the receiver the lines go to the log
// without a prefix and the login is not used; for a session they begin with "session <login>: ".
CServerLines::CServerLines(CDispServer& server, bool receiver, const DBString& login)
    : m_Server(server), m_Receiver(receiver), m_Prefix(receiver ? std::string() : "session " + login.ToStr() + ": ")
{
}

void CServerLines::BadPut(const wchar_t* text)
{
    m_Server.Log(m_Prefix + Narrow(text));
}

void CServerLines::BadPutErr(const wchar_t* text, int error)
{
    m_Server.Log(m_Prefix + Narrow(text) + " errno " + std::to_string(error));
}

void CServerLines::BadPutMes(const wchar_t* text, const unsigned char*, int length)
{
    m_Server.Log(m_Prefix + Narrow(text) + " (" + std::to_string(length) + " bytes)");
}

void CServerLines::LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length)
{
    // Only the receiver's sink passes arrivals on. A session's sink ignores them, otherwise one
    // datagram could be put through Arrived twice.
    if (m_Receiver && rec == recReceived)
        m_Server.Arrived(addr, port, data, length);
}

// Outgoing datagrams take the way through the server, because that is where the scenario's loss,
// duplication and delay are applied.
int CServerSession::Send(const u8* data, int length, const in6_addr& addr, int port)
{
    return m_Server->SendOut(data, length, addr, port);
}

// The session is only marked here. GetSendRemote and the pushes pass over a closed session, while
// the object stays until Connect moves it to m_Ended or Stop frees it, so pointers taken earlier
// by other threads remain valid.
void CServerSession::Disconnect(const in6_addr&, int)
{
    // The client went silent; its session ends and a new first datagram logs in again.
    m_Closed = true;
}

// A trial decipherment into a packet of its own, which leaves the data as it came; Arrived uses it
// to sort out malformed datagrams ahead of the ordinary handling. m_Ctx is locked because Cipher
// reads it from here and there as well.
bool CServerSession::Check(const u8* data, int length)
{
    CPackDisp pack;
    std::lock_guard lk(m_CtxMutex);
    pack.Decoding(data, length, &m_Ctx);
    return pack.IsValid();
}

// One packet can hold several messages. BegGet goes to the first, and they are handled one after
// another, so the answers leave in the order of the questions.
void CServerSession::HandlingData(CPackDisp& pack)
{
    CMesDisp mes;
    pack.BegGet();
    while (pack.GetMes(mes))
        HandleMessage(mes);
}

void CServerSession::Answer(const CMesDisp& mes)
{
    SendMes(mes);
}

void CServerSession::JoinConfigFeeder()
{
    // Has to come before m_ConfigFeeder is assigned again, since assigning to a std::thread that
    // is still joinable terminates the program. It is also what lets AnswerConfigPart read
    // m_ConfigText and m_ConfigCount without a lock: the feeder thread, which writes them, has
    // ended by then.
    if (m_ConfigFeeder.joinable())
        m_ConfigFeeder.join();
}

// Sends the whole configuration from a thread of its own, so the session goes on handling messages
// while the parts are queued. The text served is kept in m_ConfigText, and a later request for a
// single part is cut from that same text even if the structure has changed since.
void CServerSession::SendConfigParts()
{
    JoinConfigFeeder();
    m_ConfigFeeder = std::thread([this] {
        // Only the order of the parts is read here: the documents stay where they are.
        CDispScenario sc = m_Server->ScenarioLight();
        DBString served;
        m_Server->StructureFor(m_UserLogin, served);
        const int n = CountParts(served.size());
        m_ConfigText = std::move(served);
        m_ConfigCount = n;
        if (RefuseConfigOverLimit(n))
            return;
        // The scenario's order is also a way to leave parts out: with three parts, "order=3,1"
        // sends part 3, then part 1, and the console has to ask for part 2. Numbers outside 1 to n
        // are skipped, and without a list the parts go from 1 to n.
        std::vector<int> order = sc.m_ConfigOrder;
        if (order.empty())
            for (int i = 1; i <= n; ++i)
                order.push_back(i);
        for (int p : order) {
            CMesDisp m;
            if (p >= 1 && p <= n && m.Create_Config(p, n, Part(m_ConfigText, p).c_str()))
                Answer(m);
        }
    });
}

// True means the request has been dealt with by a refusal, so the callers return at once without
// sending a part.
bool CServerSession::RefuseConfigOverLimit(int parts)
{
    if (parts <= s_MaxParts)
        return false;
    // The 16-bit count would wrap and the console take the first parts for the whole: the
    // configuration is refused, and the one answer that cannot be a part of one (part 0 of
    // 0, as part 65,536 of 65,536 reads) tells the console why.
    m_Server->Log("session " + m_UserLogin.ToStr() + ": configuration of " + std::to_string(parts) +
                  " parts refused: the part count carries at most " + std::to_string(s_MaxParts) + " parts of " +
                  std::to_string(s_PartChars) + " characters; it is served over the data channel only");
    CMesDisp m;
    if (m.Create_Config(0, 0, L""))
        Answer(m);
    return true;
}

void CServerSession::SendRefresh()
{
    // The current state of every lift: state bytes, floor, then the icon, which the
    // console's warning list acts on.
    for (const CDispLift& l : m_Server->Lifts()) {
        // Lifts outside the user's rooms are passed over, as in the structure the user is given.
        if (!m_Server->Sees(m_UserLogin, l.m_IdDB))
            continue;
        CMesDisp m;
        unsigned char st[16];
        int n = l.m_Sost.GetData(st, sizeof(st));
        if (n > 0 && m.Create_Notif(5, l.m_IdDB, n, st))
            Answer(m);
        // Floors travel shifted left by one bit: floor 5 goes out as 10, and the highest floor
        // allowed, 63, as 126.
        unsigned char floor[4] = {static_cast<unsigned char>(l.m_Floor << 1),
                                  static_cast<unsigned char>(l.m_Floors << 1), 0, 0};
        if (m.Create_Notif(6, l.m_IdDB, 4, floor))
            Answer(m);
        Answer(CDispServer::IconNotif(l));
    }
}

// Returns a copy, so the caller can search it without holding m_SubscMutex.
std::set<int> CServerSession::Subscriptions()
{
    std::lock_guard lk(m_SubscMutex);
    return m_Subsc;
}

// Hands out a copy of the cipher context, with which the data channel's thread can encipher a
// transfer without touching the session.
CIdeaCtx CServerSession::Cipher()
{
    std::lock_guard lk(m_CtxMutex);
    return m_Ctx;
}

// Decides about a transfer the console announces and, if it is accepted, registers it under the
// console's GUID for the TCP connection that follows. For a download the body is built right away,
// so the console gets the document as it stood when it asked. For an upload only the announced
// size is checked and kept, and DataConnection compares it with the length actually stated.
void CServerSession::AnswerTCPData(const DBGUID& guid, int kind, int size, int extra)
{
    // Results: 0 accepted, 1 unknown kind, 2 nothing to send, 3 a size out of range.
    CDispServer::Transfer t;
    t.m_Kind = kind;
    t.m_Extra = extra;
    t.m_Ctx = Cipher();
    int result = 0;
    if (kind == CMesDisp::tcpStruct || kind == CMesDisp::tcpStatus) {
        DBString text;
        if (kind == CMesDisp::tcpStruct)
            m_Server->StructureFor(m_UserLogin, text);
        else
            text = DBString(m_Server->StatusDocumentFor(m_UserLogin));
        t.m_Body = Utf16Bytes(text);
        t.m_Size = static_cast<int>(t.m_Body.size());
        if (text.empty())
            result = 2;
        else if (t.m_Size > kMaxDataLen)
            result = 3;
    } else if (kind == CMesDisp::tcpProfil || kind == CMesDisp::tcpSaveStruct) {
        t.m_Size = size;
        if (size < 1 || size > kMaxDataLen)
            result = 3;
    } else {
        result = 1;
    }
    // t is handed over with std::move below, so the size the log and the answer need is taken
    // first.
    const int size2 = t.m_Size;
    if (result == 0) {
        m_Server->Log("transfer of kind " + std::to_string(kind) + ", " + std::to_string(size2) + " bytes, for " +
                      m_UserLogin.ToStr());
        // Registered before the answer is sent: the console may connect as soon as it has the
        // answer, and DataConnection closes a connection whose id it does not find.
        m_Server->RegisterTransfer(guid, std::move(t));
    } else {
        m_Server->Log("transfer of kind " + std::to_string(kind) + " refused with " + std::to_string(result));
    }
    CMesDisp a;
    a.Create_ConfTCPData(guid, result, result == 0 ? size2 : 0);
    Answer(a);
}

// Maps a message type to the group of its handler and does nothing else. A type that one of the
// Answer methods is to handle must be listed here under the same route, otherwise HandleMessage
// never takes it there.
DispRoute RouteOf(int type)
{
    switch (type) {
    case CMesDisp::mesGetParCfg:
    case CMesDisp::mesReConnect:
    case CMesDisp::mesGetGroupErr:
    case CMesDisp::mesChangeUser:
        return DispRoute::Login;
    case CMesDisp::mesOpenScanState:
    case CMesDisp::mesGetNextState:
    case CMesDisp::mesGetStateCar:
    case CMesDisp::mesGetTypLU:
        return DispRoute::Scan;
    case CMesDisp::mesGetParamStatict:
    case CMesDisp::mesGetStatLUNode:
    case CMesDisp::mesOpenLog:
    case CMesDisp::mesGetEventLog:
    case CMesDisp::mesOpenStatist:
    case CMesDisp::mesGetStatist:
    case CMesDisp::mesOpenErr:
    case CMesDisp::mesGetErr:
        return DispRoute::Journal;
    case CMesDisp::mesTCPData:
    case CMesDisp::mesGetConfig:
    case CMesDisp::mesGetProfil:
    case CMesDisp::mesAcceptStruct:
    case CMesDisp::mesAcceptProfil:
    case CMesDisp::mesStruct:
    case CMesDisp::mesProfil:
        return DispRoute::Transfer;
    case CMesDisp::mesCloseLink:
    case CMesDisp::mesTimeAndGUID:
    case CMesDisp::mesRefresh:
    case CMesDisp::mesRefreshLU:
    case CMesDisp::mesSubscMsg:
        return DispRoute::Link;
    case CMesDisp::mesSelSaveVoice:
    case CMesDisp::mesGetSaveVoice:
    case CMesDisp::mesVoice:
        return DispRoute::Voice;
    case CMesDisp::mesSubscDial:
    case CMesDisp::mesCleanErr:
    case CMesDisp::mesMngOutput:
    case CMesDisp::mesGradOff:
    case CMesDisp::mesSuspend:
        return DispRoute::Dialog;
    case CMesDisp::mesAcceptSQLAsk:
    case CMesDisp::mesFragSQLAsk:
    case CMesDisp::mesGetSQLAnsw:
        return DispRoute::Sql;
    // Recorded only: commands the tests look for.
    case CMesDisp::mesTestGGS:
    case CMesDisp::mesSendMsg:
    case CMesDisp::mesCloseLog:
    case CMesDisp::mesCloseStatist:
    case CMesDisp::mesCloseErr:
    case CMesDisp::mesStateErr:
    case CMesDisp::mesNotif:
        return DispRoute::Recorded;
    case CMesDisp::mesEvent:
        return DispRoute::Event;
    default:
        return DispRoute::Unexpected;
    }
}

void CServerSession::HandleMessage(CMesDisp& mes)
{
    const int type = mes.TypMes();
    // Recorded ahead of the silent list, so Received and CountReceived include messages the
    // scenario leaves unanswered.
    m_Server->Record(type);
    // A copy made for this one message. Handlers can therefore use operator[] on its maps, which
    // inserts missing entries, without altering the server's scenario, and a command given
    // meanwhile takes effect from the next message.
    CDispScenario sc = m_Server->ScenarioLight();
    if (std::find(sc.m_Silent.begin(), sc.m_Silent.end(), type) != sc.m_Silent.end())
        return;
    // Says whether the message could be read, not whether it was answered: a handler that stays
    // silent on purpose returns true, and false leads to the "bad message" line at the end.
    bool parsed = true;
    switch (RouteOf(type)) {
    case DispRoute::Login:
        parsed = AnswerLogin(type, mes, sc);
        break;
    case DispRoute::Scan:
        parsed = AnswerScan(type, mes, sc);
        break;
    case DispRoute::Journal:
        parsed = AnswerJournal(type, mes, sc);
        break;
    case DispRoute::Transfer:
        parsed = AnswerTransfer(type, mes, sc);
        break;
    case DispRoute::Link:
        parsed = AnswerLink(type, mes);
        break;
    case DispRoute::Voice:
        parsed = AnswerVoice(type, mes);
        break;
    case DispRoute::Dialog:
        // Returns directly, since HandleDialog writes its own line about a message it cannot
        // parse.
        return HandleDialog(type, mes);
    case DispRoute::Sql:
        if (m_Server->m_SqlHalf != nullptr)
            return m_Server->m_SqlHalf->Handle(*this, mes);
        m_Server->Log("remote SQL without a database: message " + std::to_string(type) + " dropped");
        return;
    case DispRoute::Recorded:
        return;
    case DispRoute::Event:
        // A console's journal record (an operator message): kept with its login.
        m_Server->Journal().Add(mes, m_UserLogin.ToStr());
        return;
    case DispRoute::Unexpected: {
        const char* name = CMesDisp::TypeName(type);
        m_Server->Log("unexpected message " + std::string(name ? name : "?") + " (" + std::to_string(type) +
                      ") dropped");
        return;
    }
    }
    if (!parsed) {
        const char* name = CMesDisp::TypeName(type);
        m_Server->Log("bad message " + std::string(name ? name : "?") + " (" + std::to_string(type) + ", " +
                      std::to_string(mes.Len()) + " bytes) dropped");
    }
}

// Answers the questions a console asks while logging in. An answer is built in a and sent at the
// end, and false is returned before that point when the message cannot be parsed.
bool CServerSession::AnswerLogin(int type, CMesDisp& mes, CDispScenario& sc)
{
    CMesDisp a;
    int x = 0;
    switch (type) {
    case CMesDisp::mesGetParCfg: {
        DBString s;
        if (!mes.Parse_GetParCfgEx(s, x))
            return false;
        // The scenario's general flags hold unless the user has flags of its own; a negative
        // m_Flags means none were given. m_UserLogin is prefix and login joined, so the comparison
        // joins them as well.
        int flags = sc.m_Flags;
        for (const auto& u : sc.m_Users)
            if (u.m_Prefix + u.m_Login == m_UserLogin && u.m_Flags >= 0)
                flags = u.m_Flags;
        // Once a console has saved the structure, its users log in with their own rights.
        int lifts = sc.m_Lifts;
        unsigned crc = sc.m_Crc;
        std::vector<int> list = sc.m_List;
        DBString served;
        // True means this user is served a version of the structure of its own; lifts and crc then
        // describe exactly that text. Otherwise both keep the scenario's figures, which "parcfg"
        // can set to whatever a test needs.
        if (m_Server->StructureFor(m_UserLogin, served, &lifts, &crc)) {
            for (const auto& u : sc.m_Users)
                if (u.m_Prefix + u.m_Login == m_UserLogin && !u.m_Rooms.empty())
                    list = u.Masks();
            // Runs after the loop over the scenario's users, so the masks of a saved structure win
            // over those worked out from rooms.
            for (const CStoredUser& u : m_Server->StoredUsers())
                if (u.m_Login == m_UserLogin)
                    list = u.m_Masks;
        }
        // The count of lifts travels in 16 bits: a larger team is told by its low 16 bits,
        // and the console lets the structure's checksum decide.
        a.Create_ParCfg(lifts & 0xFFFF, crc, flags, sc.m_Bias, static_cast<int>(list.size()), list.data());
        break;
    }
    case CMesDisp::mesReConnect:
        a.Create_ParReConnect(sc.m_ReNumber, sc.m_ReNumber2, static_cast<int>(sc.m_ReList.size()),
                              sc.m_ReList.data());
        break;
    case CMesDisp::mesGetGroupErr:
        if (!mes.Parse_GetGroupErr(x))
            return false;
        // A group the scenario has not named is answered with state 0.
        a.Create_GroupErr(x, sc.m_GroupErr.count(x) ? sc.m_GroupErr[x] : 0);
        break;
    case CMesDisp::mesChangeUser: {
        unsigned char block[255];
        int n = 0;
        if (!mes.Parse_ChangeUser(n, block, sizeof(block)))
            return false;
        // 0 when the block proves the credentials of one of the scenario's users, 1 when it
        // matches none.
        a.Create_ResChangeUser(ChangeUserProven(sc, block, n) ? 0 : 1);
        break;
    }
    default:
        return true;
    }
    Answer(a);
    return true;
}

// The block does not say whose it is, so every user's key is tried until one fits. The key is made
// from the login, the user's text and the MD5 digest of the password, as in Connect.
bool CServerSession::ChangeUserProven(const CDispScenario& sc, const unsigned char* block, int n)
{
    // The proof is one enciphered block that deciphers, with the key of the new
    // credentials, to a packet holding one empty placeholder.
    for (const auto& u : sc.m_Users) {
        DBString digest = u.m_Password.Md5Hash();
        CIdeaKey key;
        key.Set2(u.m_Login.c_str(), u.m_Text.c_str(), digest.c_str(), Mask());
        CIdeaCtx ctx;
        ctx.Key(key.m_Key);
        CPackDisp p;
        p.Decoding(block, n, &ctx);
        static const unsigned char plain[8] = {0x06, 0x00, 0x00, 0x10, 0x02, 0x00, 0xE0, 0xA8};
        // Both tests count: a wrong key should already fail the packet check, and a valid packet
        // with other contents is still not the proof.
        if (p.IsValid() && std::memcmp(p.Data(), plain, 8) == 0)
            return true;
    }
    return false;
}

bool CServerSession::AnswerScan(int type, CMesDisp& mes, CDispScenario& sc)
{
    CMesDisp a;
    int x = 0;
    switch (type) {
    case CMesDisp::mesOpenScanState:
        if (!mes.Parse_OpenScanState(x))
            return false;
        // Opening a scan just sets the lift's position back to the first state; it gets no answer.
        // Positions are kept by lift, so scans of different lifts do not disturb each other.
        m_ScanPos[x] = 0;
        return true;
    case CMesDisp::mesGetNextState: {
        if (!mes.Parse_GetNextState(x))
            return false;
        // Refers into this message's own copy of the scenario, so a list filled from the live bits
        // below is built anew at each request. Only the position in m_ScanPos lasts from one
        // request to the next.
        auto& list = sc.m_NextStates[x];
        CDispLift live;
        if (list.empty() && m_Server->Lift(x, live)) {
            // Without a scripted list the scan walks the lift's live state bits.
            for (int bit = 0; bit < 64; ++bit)
                if (live.m_Sost.tstBit(bit))
                    list.push_back({bit, 0, CSostDev::naimSost(static_cast<CSostDev::bitLB>(bit))});
        }
        size_t& pos = m_ScanPos[x];
        // Past the end, or with nothing to report, the answer is an empty state already marked as
        // the last, so the console does not wait for more.
        if (pos >= list.size()) {
            a.Create_NextState(x, 1, 0, 0, L"");
        } else {
            const auto& st = list[pos++];
            // pos has been moved on by now, so the mark is set on the last real state: with two
            // states the first answer carries 0 and the second 1.
            a.Create_NextState(x, pos >= list.size() ? 1 : 0, st.m_Bit, st.m_Group, st.m_Name.c_str());
        }
        break;
    }
    case CMesDisp::mesGetStateCar:
        if (!mes.Parse_GetStateCar(x))
            return false;
        a.Create_StateCar(x, sc.m_StateCar[x].c_str(), DBTime(2026, 1, 2, 3, 4, 5), DBTime());
        break;
    case CMesDisp::mesGetTypLU:
        if (!mes.Parse_GetTypLU(x))
            return false;
        a.Create_TypLU(x, sc.m_TypLU[x].c_str());
        break;
    default:
        return true;
    }
    Answer(a);
    return true;
}

// Types whose handlers send their own answers are passed on by the first switch. The second builds
// a single answer in a, which is sent at the end.
bool CServerSession::AnswerJournal(int type, CMesDisp& mes, CDispScenario& sc)
{
    switch (type) {
    case CMesDisp::mesOpenLog:
        return AnswerOpenLog(mes, sc);
    case CMesDisp::mesGetEventLog:
        return AnswerEventLog(mes);
    case CMesDisp::mesGetStatist:
    case CMesDisp::mesGetErr:
        return AnswerRecords(type, mes, sc);
    default:
        break;
    }
    CMesDisp a;
    int x = 0, y = 0, z = 0;
    DBTime t1, t2;
    switch (type) {
    case CMesDisp::mesGetParamStatict: {
        if (!mes.Parse_GetParamStatict(x))
            return false;
        DBTime last;
        double period = 0;
        // A lift with a series from the "stat" command answers from the journal. Another one gets
        // a fixed date and the interval of "paramstat", or 60 when the scenario gives none.
        if (m_Server->Journal().Param(x, last, period))
            a.Create_ParamStatict(x, last, period);
        else
            a.Create_ParamStatict(x, DBTime(2026, 1, 1, 0, 0, 0),
                                  sc.m_StatInterval.count(x) ? sc.m_StatInterval[x] : 60.0);
        break;
    }
    case CMesDisp::mesGetStatLUNode: {
        if (!mes.Parse_GetStatLUNode(x, y, z))
            return false;
        std::vector<int> v = sc.m_StatLUNode[{x, y}];
        // The scenario may list fewer or more than seven values. Padding with zeros or cutting to
        // seven makes the indexes 0 to 6 below valid: "values=5,9" is answered as 5, 9 and five
        // zeros.
        v.resize(7, 0);
        a.Create_StatLUNode(x, y, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        break;
    }
    case CMesDisp::mesOpenStatist:
        if (!mes.Parse_OpenStatist(x, t1, t2))
            return false;
        if (m_Server->Journal().HasSeries(x)) {
            const int count = m_Server->Journal().OpenStat(m_UserLogin.ToStr(), x, t1, t2);
            // When the scenario sets a result other than 0 the count goes out as 0, whatever was
            // selected.
            a.Create_StateOpenStatist(sc.m_StatResult, sc.m_StatResult == 0 ? count : 0);
        } else {
            a.Create_StateOpenStatist(sc.m_StatResult, sc.m_StatCount);
        }
        break;
    case CMesDisp::mesOpenErr:
        if (!mes.Parse_OpenErr(x, t1, t2))
            return false;
        a.Create_StateOpenErr(sc.m_ErrResult, sc.m_ErrCount);
        break;
    default:
        return true;
    }
    Answer(a);
    return true;
}

// Once the journal is switched on, the query is really run against its records; before that the
// scripted result and count of "openlog" are sent back without a look at the query.
bool CServerSession::AnswerOpenLog(CMesDisp& mes, const CDispScenario& sc)
{
    CMesDisp a;
    DBTime t1, t2;
    DBString s, s2, s3;
    int x = 0, n1 = 0, n2 = 0, sel = 0, val = 0, n3 = 0;
    if (!mes.Parse_OpenLog(t1, t2, x, n1, n2, sel, val, n3, s, s2, s3))
        return false;
    if (m_Server->Journal().LogEnabled()) {
        CDispJournal::LogQuery q;
        q.m_From = t1;
        q.m_To = t2;
        q.m_Lift = x;
        // The locals do not carry what their names suggest: n1 is the flag mask, n2 the flag
        // value, sel the event code and val the reserved word.
        q.m_Mask = n1;
        q.m_Value = n2;
        q.m_Code = sel;
        q.m_Reserved = val;
        q.m_Key = n3;
        q.m_Owner = s;
        q.m_Mehan = s2;
        q.m_Substring = s3;
        // The selection is filed under this string, and AnswerEventLog has to pass the same one to
        // find it again.
        q.m_Session = m_UserLogin.ToStr();
        // A real server selects only from the journals of the lifts the user may see.
        q.m_Sees = m_Server->Visibility(m_UserLogin);
        const int count = m_Server->Journal().OpenLog(q);
        a.Create_StateOpenLog(sc.m_LogResult, sc.m_LogResult == 0 ? count : 0);
    } else {
        a.Create_StateOpenLog(sc.m_LogResult, sc.m_LogCount);
    }
    Answer(a);
    return true;
}

bool CServerSession::AnswerEventLog(CMesDisp& mes)
{
    CMesDisp a;
    int x = 0;
    if (!mes.Parse_GetEventLog(x))
        return false;
    if (m_Server->Journal().LogEnabled()) {
        // A record that is missing or withheld gets no answer, and the console's request times
        // out. The message itself was well formed, so true is returned all the same.
        if (m_Server->Journal().EventLog(m_UserLogin.ToStr(), x, a))
            Answer(a);
        return true;
    }
    // Without a journal a made-up record is served whose code, lift and name follow from its
    // number. x % 60 keeps the seconds valid: record 75 is given second 15.
    CSostDev sost;
    DBString name;
    name.Format(L"Event %d", x);
    a.Create_Event(x, 1000ULL + static_cast<unsigned>(x), 100 + x, DBTime(2026, 3, 1, 12, 0, x % 60), 1, 6, 2, 3,
                   4, 5, sost, name.c_str());
    Answer(a);
    return true;
}

// Serves drive statistics and fault records alike, since both ask with a record number x, where 0
// means all, and a lift y. A lift that has a series is answered from the journal, others with
// figures made up from the record number.
bool CServerSession::AnswerRecords(int type, CMesDisp& mes, const CDispScenario& sc)
{
    CMesDisp a;
    int x = 0, y = 0;
    const bool stat = type == CMesDisp::mesGetStatist;
    if (stat ? !mes.Parse_GetStatist(x, y) : !mes.Parse_GetErr(x, y))
        return false;
    if (stat && m_Server->Journal().HasSeries(y)) {
        for (const CMesDisp& r : m_Server->Journal().GetStat(m_UserLogin.ToStr(), x, y))
            Answer(r);
        return true;
    }
    // Record 0 asks for every record the scenario's count names, one answer each.
    const int count = stat ? sc.m_StatCount : sc.m_ErrCount;
    // Record 5 gives the range 5 to 5 and is answered whatever the count is. With a count of 0,
    // record 0 gives the range 1 to 0, and nothing is sent.
    const int from = x == 0 ? 1 : x, to = x == 0 ? count : x;
    for (int r = from; r <= to; ++r) {
        if (stat) {
            // The counters are multiples of the record number, which lets a test tell the records
            // apart: record 3 carries 30, 60, 90 and 120.
            a.Create_Statist(r, y, 0, DBTime(2026, 2, 1, 0, 0, r % 60), 10 * r, 20 * r, 30 * r, 40 * r);
        } else {
            unsigned char data[3] = {static_cast<unsigned char>(r), 0xAB, 0xCD};
            a.Create_Err(r, y, 7, 8, DBTime(2026, 2, 2, 0, 0, r % 60), 3, data);
        }
        Answer(a);
    }
    return true;
}

// Handles documents in both directions: announcements for the data channel, and parts sent in
// messages. An upload in parts starts with an accept message that gives the number of parts; its
// state is kept in m_UpParts, m_UpStruct and m_UpReceived until the last part is in.
bool CServerSession::AnswerTransfer(int type, CMesDisp& mes, const CDispScenario& sc)
{
    CMesDisp a;
    int x = 0, y = 0;
    DBString s;
    switch (type) {
    case CMesDisp::mesTCPData: {
        DBGUID guid;
        CMesDisp::typTCPData kind;
        if (!mes.Parse_TCPData(guid, kind, x, y))
            return false;
        // With a scripted answer no transfer is registered, so a connection that follows it finds
        // nothing to claim.
        if (sc.m_TCPFixed) {
            a.Create_ConfTCPData(guid, sc.m_TCPResult, sc.m_TCPNumber);
            Answer(a);
        } else {
            AnswerTCPData(guid, kind, x, y);
        }
        return true;
    }
    case CMesDisp::mesGetConfig:
        if (!mes.Parse_GetConfig(x))
            return false;
        AnswerConfigPart(x, sc);
        return true;
    case CMesDisp::mesGetProfil: {
        if (!mes.Parse_GetProfil(x))
            return false;
        // The full scenario is fetched here because sc is the light copy, from which the profile
        // text has been left out.
        std::vector<DBString> parts = CutParts(m_Server->Scenario().m_Profile);
        for (int i = 1; i <= static_cast<int>(parts.size()); ++i)
            if ((x < 1 || x == i) && a.Create_Profil(i, parts[i - 1].c_str()))
                Answer(a);
        return true;
    }
    case CMesDisp::mesAcceptStruct:
    case CMesDisp::mesAcceptProfil:
        if (type == CMesDisp::mesAcceptStruct ? !mes.Parse_AcceptStruct(x) : !mes.Parse_AcceptProfil(x, y))
            return false;
        if (x < 1 || x > s_MaxParts)
            return false;
        // A new announcement starts the upload over: the parts received so far are dropped, and
        // the kind is remembered so that parts of the other kind are refused.
        m_UpStruct = type == CMesDisp::mesAcceptStruct;
        m_UpParts = x;
        m_UpProfile = y;
        m_UpReceived.clear();
        m_UpStruct ? a.Create_GetStruct(0) : a.Create_GetProfil(0);
        Answer(a);
        return true;
    case CMesDisp::mesStruct:
    case CMesDisp::mesProfil: {
        bool isStruct = type == CMesDisp::mesStruct;
        if (isStruct ? !mes.Parse_Struct(x, s) : !mes.Parse_Profil(x, s))
            return false;
        // m_UpParts is 0 when no upload is in progress, so parts without an announcement, of the
        // wrong kind or with a number out of range are reported as bad messages.
        if (m_UpParts == 0 || isStruct != m_UpStruct || x < 1 || x > m_UpParts)
            return false;
        // Keyed by part number, so a repeated part replaces itself instead of counting twice, and
        // parts that arrive as 3, 1, 2 are still joined as 1, 2, 3, the order in which the map is
        // walked.
        m_UpReceived[x] = s;
        if (static_cast<int>(m_UpReceived.size()) == m_UpParts) {
            DBString text;
            for (auto& [n, part] : m_UpReceived)
                text += part;
            m_Server->Uploaded(isStruct, m_UpProfile, text);
            // Ends the upload; without a new announcement a part repeated later is refused.
            m_UpParts = 0;
            isStruct ? a.Create_StructAccepted(sc.m_StructResult) : a.Create_ProfilProcessed(sc.m_ProfilResult);
            Answer(a);
        }
        return true;
    }
    default:
        return true;
    }
}

void CServerSession::AnswerConfigPart(int part, const CDispScenario& sc)
{
    // A number below 1 asks for the whole configuration, and the call hands over to the feeder
    // thread.
    if (part < 1)
        return SendConfigParts();
    // Parts named by "config norepeat=" are not repeated when asked for one by one; the full
    // sending is not affected by it.
    if (std::find(sc.m_ConfigNoRepeat.begin(), sc.m_ConfigNoRepeat.end(), part) != sc.m_ConfigNoRepeat.end())
        return;
    // Waits until a sending in progress has queued its parts, so the kept text and its count are
    // complete before they are read.
    JoinConfigFeeder();
    DBString fresh;
    if (m_ConfigCount == 0)
        m_Server->StructureFor(m_UserLogin, fresh);
    // A count of 0 means nothing has been kept from a sending, so the part is cut from the
    // structure as it stands now. Otherwise it comes from the text sent before, because parts of
    // two different texts would not fit together.
    const DBString& text = m_ConfigCount == 0 ? fresh : m_ConfigText;
    const int n = CountParts(text.size());
    if (RefuseConfigOverLimit(n))
        return;
    CMesDisp a;
    // A part beyond the last gets no answer.
    if (part <= n && a.Create_Config(part, n, Part(text, part).c_str()))
        Answer(a);
}

bool CServerSession::AnswerLink(int type, CMesDisp& mes)
{
    int x = 0, y = 0;
    switch (type) {
    case CMesDisp::mesCloseLink:
        // The client has ended the link: nothing more is sent or repeated to it.
        ++m_CloseLinks;
        // Marked before the link is stopped, so other threads no longer choose this session as a
        // target. Its window is stopped later, in Shutdown.
        m_Closed = true;
        StopSendOnly();
        return true;
    case CMesDisp::mesTimeAndGUID: {
        long time = 0;
        DBGUID guid;
        return mes.Parse_TimeAndGUID(time, guid);
    }
    case CMesDisp::mesRefresh:
        if (!mes.Parse_Refresh())
            return false;
        SendRefresh();
        return true;
    case CMesDisp::mesRefreshLU: {
        if (!mes.Parse_RefreshLU(x))
            return false;
        CDispLift l;
        // An unknown lift gets no answer, yet the message counts as well formed.
        if (m_Server->Lift(x, l)) {
            unsigned char st[16];
            int n = l.m_Sost.GetData(st, sizeof(st));
            CMesDisp a;
            if (a.Create_Notif(5, x, n, st))
                Answer(a);
            Answer(CDispServer::IconNotif(l));
        }
        return true;
    }
    case CMesDisp::mesSubscMsg: {
        if (!mes.Parse_SubscMsg(x, y))
            return false;
        std::lock_guard lk(m_SubscMutex);
        // A value other than 0 subscribes and 0 ends the subscription. mesSubscDial uses the
        // opposite meaning.
        if (y)
            m_Subsc.insert(x);
        else
            m_Subsc.erase(x);
        return true;
    }
    default:
        return true;
    }
}

bool CServerSession::AnswerVoice(int type, CMesDisp& mes)
{
    DBTime t1, t2;
    int x = 0, y = 0;
    switch (type) {
    case CMesDisp::mesSelSaveVoice:
        if (!mes.Parse_SelSaveVoice(t1, t2, x, y))
            return false;
        m_Server->Voice().OnSelSaveVoice(this, t1, t2, x);
        return true;
    case CMesDisp::mesGetSaveVoice: {
        u8 purpose = 0;
        if (!mes.Parse_GetSaveVoice(x, purpose))
            return false;
        m_Server->Voice().OnGetSaveVoice(this, x, purpose);
        return true;
    }
    case CMesDisp::mesVoice:
        // The message is passed on as it came, without parsing, so this method never reports it as
        // bad.
        m_Server->Voice().OnVoice(this, mes);
        return true;
    default:
        return true;
    }
}

// SetOutput calls this while it holds m_Mutex, so m_SubscMutex comes second in the lock order.
// Code that holds m_SubscMutex must not call a server method that locks m_Mutex, or two threads
// could wait for each other.
bool CServerSession::DialSubscribed(int lift)
{
    std::lock_guard lk(m_SubscMutex);
    return m_Dial.count(lift) != 0;
}

// Gives a new subscriber the full picture of the lift at once: the unit, the state bytes, the
// floor and the sensor state. After that SetOutput sends it the sensor state again when an output
// is switched. For an unknown lift nothing is sent.
void CServerSession::SendDialogueData(int lift)
{
    CDispLift l;
    if (!m_Server->Lift(lift, l))
        return;
    CMesDisp m;
    // The unit: type 12, version 1, no options.
    const unsigned char param[5] = {12, 1, 0, 0, 0};
    if (m.Create_Notif(4, lift, sizeof param, param))
        Answer(m);
    unsigned char st[16];
    const int n = l.m_Sost.GetData(st, sizeof st);
    if (n > 0 && m.Create_Notif(5, lift, n, st))
        Answer(m);
    const unsigned char floor[4] = {static_cast<unsigned char>(l.m_Floor << 1),
                                    static_cast<unsigned char>(l.m_Floors << 1), 0, 0};
    if (m.Create_Notif(6, lift, 4, floor))
        Answer(m);
    if (m.Create_Notif(7, lift, l.m_Sens.m_Len, l.m_Sens.m_Data))
        Answer(m);
}

// Carries out what an operator does in a lift's dialogue. Most actions end in SetLiftIcon or
// SetOutput, which change the lift and tell the consoles; there is no separate answer to the
// sender.
void CServerSession::HandleDialog(int type, CMesDisp& mes)
{
    int lift = 0, value = 0, count = 0;
    unsigned char data[CMesDisp::MaxLen] = {};
    auto bad = [&] {
        m_Server->Log("bad message " + std::string(CMesDisp::TypeName(type)) + " dropped");
    };
    switch (type) {
    case CMesDisp::mesSubscDial:
        if (!mes.Parse_SubscDial(lift, value))
            return bad();
        {
            std::lock_guard lk(m_SubscMutex);
            // Here 0 subscribes and another value ends it. The lock is held for this block only,
            // because SendDialogueData goes on to lock the server's mutex.
            if (value == 0)
                m_Dial.insert(lift);
            else
                m_Dial.erase(lift);
        }
        if (value == 0)
            SendDialogueData(lift);
        return;
    case CMesDisp::mesMngOutput: {
        if (!mes.Parse_MngOutput(lift, value, count, data, sizeof data))
            return bad();
        if (count == 0) {
            // The lift itself: on (back to normal) or off (switched off).
            m_Server->Log("lift " + std::to_string(lift) + (value ? " switched on" : " switched off"));
            CDispLift l;
            // Switching on sets icon 0 with a text of its own in place of "Normal". Switching off
            // is skipped for a lift that already shows icon 7, so a repeated command does not add
            // a second event to the journal.
            if (value)
                m_Server->SetLiftIcon(lift, 0, DBString(g_StringENU ? L"Lift switched on" : L"Лифт включен"));
            else if (m_Server->Lift(lift, l) && l.m_Icon != 7)
                m_Server->SetLiftIcon(lift, 7);
            return;
        }
        // Four or more bytes form a 32-bit mask, lowest byte first; with fewer only the first byte
        // counts. data[3] is made unsigned before the shift, since a byte of 0x80 or more shifted
        // by 24 would not fit an int.
        const unsigned mask = count >= 4 ? (data[0] | data[1] << 8 | data[2] << 16 | static_cast<unsigned>(data[3]) << 24)
                                         : data[0];
        // Bit 0 stands for output 1 and bit 3 for output 4, so a mask of 9 switches both. Other
        // bits are ignored.
        if (mask & 1u)
            m_Server->SetOutput(lift, 1, value != 0);
        if (mask & 8u)
            m_Server->SetOutput(lift, 4, value != 0);
        return;
    }
    case CMesDisp::mesCleanErr:
        if (!mes.Parse_CleanErr(lift))
            return bad();
        m_Server->Log("faults of lift " + std::to_string(lift) + " cleared");
        m_Server->SetLiftIcon(lift, 0);
        return;
    case CMesDisp::mesGradOff:
        if (!mes.Parse_GradOff(lift))
            return bad();
        m_Server->Log("lift " + std::to_string(lift) + " switched off smoothly");
        m_Server->SetLiftIcon(lift, 7);
        return;
    case CMesDisp::mesSuspend:
        if (!mes.Parse_Suspend(lift))
            return bad();
        m_Server->Log("service of lift " + std::to_string(lift) + " deferred");
        return;
    default:
        return;
    }
}

// Changes the lift's sensor state and sends it to the consoles in dialogue with the lift. The
// message is built while the lift is locked, but sent with m_Mutex released, because a session's
// window lock has to be taken before the server's. The session pointers outlive the lock: sessions
// are freed in Stop, not when they close.
bool CDispServer::SetOutput(int lift, int output, bool on)
{
    CMesDisp m;
    {
        std::lock_guard lk(m_Mutex);
        auto it = m_Lifts.find(lift);
        if (it == m_Lifts.end())
            return false;
        CSostSens& s = it->second.m_Sens;
        // Output 1 is sensor bit 23; any other number is treated as output 4, bit 19.
        const int bit = output == 1 ? 23 : 19;
        if (on)
            s.setBit(bit);
        else
            s.clrBit(bit);
        m.Create_Notif(7, lift, s.m_Len, s.m_Data);
    }
    Log("output OUT" + std::to_string(output) + " of lift " + std::to_string(lift) + (on ? " on" : " off"));
    std::vector<CServerSession*> targets;
    {
        std::lock_guard lk(m_Mutex);
        for (auto& [key, sess] : m_Sessions)
            if (!sess->m_Closed && sess->DialSubscribed(lift))
                targets.push_back(sess.get());
    }
    for (CServerSession* sess : targets)
        sess->SendMes(m);
    return true;
}

// ================================================================== server

CDispServer::CDispServer(const CDispScenario& scenario, int port, int dataPort)
    : CReceivDisp(&m_PoolOwn, false), m_Scenario(scenario), m_Random(scenario.m_Seed), m_DataPortWanted(dataPort),
      m_Voice(std::make_unique<CDispVoice>(*this))
{
    m_Voice->SetGeneratedTalks(scenario.m_SaveVoiceCount);
    m_BindAddr = in6addr_loopback;
    m_Port = port;
    SetSink(&m_Lines);
    // Fails early and loudly when the installation keys cannot be read.
    CSendDisp::Mask();
}

CDispServer::~CDispServer()
{
    // Runs even after an explicit Stop, which is why the steps there check what is still open or
    // joinable.
    Stop();
}

void CDispServer::Start()
{
    m_Stopping = false;
    // A negative wanted port asks for the datagram port's number. It is remembered here because
    // m_DataPortWanted is overwritten with the real number during the attempts below.
    const bool samePort = m_DataPortWanted < 0;
    if (!samePort)
        StartData();
    m_DelayThread = std::thread(&CDispServer::DelayProc, this);
    for (int attempt = 0;; ++attempt) {
        m_Twin.StartBoth(m_Port);
        if (!samePort)
            break;
        // The data channel takes the datagram port's number over TCP. A number the system
        // chose may be taken for TCP (by another program's connection): then both are
        // chosen again.
        m_DataPortWanted = BoundPort();
        try {
            StartData();
            break;
        } catch (const ErrorXML&) {
            // Another try makes sense only when the system picked the datagram port; a port fixed
            // by the caller gives the error at once. Attempts 0 to 20 are made, 21 in all, before
            // the error is passed on.
            if (m_Port != 0 || attempt >= 20)
                throw;
            // Gives the datagram port back, so the next round is given a new number.
            m_Twin.StopBoth();
        }
    }
    m_Voice->Start();
    // Started last, since the timeline's commands may use the links, the data channel and the
    // voice started above.
    m_PlayThread = std::thread(&CDispServer::ScenarioProc, this);
}

// The order matters. The timeline thread ends first, so no new command comes in; then the voice,
// the data channel and the control channel; then the sessions, while the socket is still open; and
// at the end the delay thread and the pool. The flag set first is what the loops of all these
// threads watch.
void CDispServer::Stop()
{
    m_Stopping = true;
    if (m_SqlHalf != nullptr)
        m_SqlHalf->Stop();
    {
        // Notifying under the lock closes a gap: ScenarioProc tests the flag with m_PlayMutex
        // held, so it either sees the flag or is already waiting when this wakes it.
        std::lock_guard lk(m_PlayMutex);
        m_PlayCond.notify_all();
    }
    if (m_PlayThread.joinable())
        m_PlayThread.join();
    m_Voice->Stop();
    // Only shut down here. The descriptors are closed after the threads have been joined, because
    // the system could otherwise give a closed number to something else while a thread still uses
    // it.
    for (int fd : {m_DataSocket, m_DataSocket4})
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    // The accepting thread is joined ahead of the workers, since it is the one that adds to
    // m_DataWorkers.
    if (m_DataThread.joinable())
        m_DataThread.join();
    for (auto& w : m_DataWorkers)
        if (w.joinable())
            w.join();
    m_DataWorkers.clear();
    for (int* fd : {&m_DataSocket, &m_DataSocket4})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    if (m_ControlSocket > 0)
        ::shutdown(m_ControlSocket, SHUT_RDWR);
    if (m_ControlThread.joinable())
        m_ControlThread.join();
    CloseSocket(m_ControlSocket);
    if (IsRunning() || m_Socket > 0 || m_Twin.IsRunning()) {
        // Sessions are stopped first (each says CloseLink on the still open socket) while
        // the receive procedure may still hand them datagrams, which a stopped session
        // takes harmlessly; they are freed only once that procedure has ended.
        std::vector<CServerSession*> live;
        {
            std::lock_guard lk(m_Mutex);
            for (auto& [key, s] : m_Sessions)
                live.push_back(s.get());
            for (auto& s : m_Ended)
                live.push_back(s.get());
        }
        // Works from the copied list without m_Mutex, because stopping a session sends its
        // farewell through SendOut, which locks that mutex.
        for (CServerSession* s : live)
            s->Shutdown();
        m_Twin.StopBoth();
        // Freed outside the server's lock: a session's window lock is taken before the
        // server's (a send goes out through SendOut under it), so destroying a session,
        // which stops its window, must not happen under the server's lock.
        decltype(m_Sessions) sessions;
        decltype(m_Ended) ended;
        {
            std::lock_guard lk(m_Mutex);
            sessions.swap(m_Sessions);
            ended.swap(m_Ended);
        }
    }
    {
        std::lock_guard lk(m_DelayMutex);
        m_DelayCond.notify_all();
    }
    if (m_DelayThread.joinable())
        m_DelayThread.join();
    // The pool goes last, after the sessions whose windows ran in it are gone.
    m_PoolOwn.Stop();
}

// The callers hold m_Mutex, which guards m_Random. A percentage of 0 or less returns before a
// number is drawn, so a fault that is not in use does not shift the random sequence of the others.
// The draw is 0 to 99, so 100 always holds.
bool CDispServer::Chance(int percent)
{
    if (percent <= 0)
        return false;
    std::uniform_int_distribution<int> d(0, 99);
    return d(m_Random) < percent;
}

int CDispServer::SendOut(const unsigned char* data, int length, const in6_addr& addr, int port)
{
    int copies = 1;
    int delay = 0;
    {
        std::lock_guard lk(m_Mutex);
        if (m_Scenario.m_Mute || Chance(m_Scenario.m_LossOut))
            return length;  // lost on the way, as far as the sender can tell
        if (Chance(m_Scenario.m_DupOut))
            copies = 2;
        // Delay and hold are not added up; the larger one counts. With delay=50 and hold=500 a
        // datagram waits 500 ms.
        delay = std::max(m_Scenario.m_DelayMs, m_Scenario.m_HoldMs);
    }
    if (delay > 0) {
        std::lock_guard lk(m_DelayMutex);
        // By the time each is due: a held datagram is passed by those sent after the hold.
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
        // Keeps the queue sorted by due time, and datagrams due at the same moment in the order
        // they came. One held for 500 ms is passed by one sent 100 ms later with a delay of 50 ms,
        // which is due at 150.
        auto at = std::upper_bound(m_Delayed.begin(), m_Delayed.end(), due,
                                   [](const auto& d, const Delayed& x) { return d < x.m_Due; });
        for (int i = 0; i < copies; ++i)
            at = std::next(m_Delayed.insert(at, {due, std::vector<unsigned char>(data, data + length), addr, port}));
        // Wakes DelayProc, because the new datagram may be due earlier than the one it is waiting
        // for.
        m_DelayCond.notify_all();
        return length;
    }
    int r = 0;
    for (int i = 0; i < copies; ++i)
        r = m_Twin.SendFor(data, length, addr, port);
    return r;
}

// Sends the queued datagrams when they are due. The queue is sorted, so looking at its front is
// enough, and after each wait the loop starts over, since an earlier datagram may have been queued
// meanwhile.
void CDispServer::DelayProc()
{
    std::unique_lock lk(m_DelayMutex);
    while (!m_Stopping) {
        if (m_Delayed.empty()) {
            m_DelayCond.wait(lk);
            continue;
        }
        // Copied, not referred to: the wait releases the lock, and the front of the queue can
        // change in that time.
        auto due = m_Delayed.front().m_Due;
        if (std::chrono::steady_clock::now() < due) {
            m_DelayCond.wait_until(lk, due);
            continue;
        }
        Delayed d = std::move(m_Delayed.front());
        m_Delayed.pop_front();
        // The send happens without the lock, so SendOut can go on queueing.
        lk.unlock();
        m_Twin.SendFor(d.m_Data.data(), static_cast<int>(d.m_Data.size()), d.m_Addr, d.m_Port);
        lk.lock();
    }
}

void CDispServer::Log(const std::string& line)
{
    // Not the server's main mutex: a session logs with its window lock held, and the server
    // takes that lock (sending through a session) while holding its main mutex.
    std::lock_guard lk(m_LogMutex);
    // The sink runs with m_LogMutex held, and sometimes with m_Mutex too, as KeepStructure logs
    // under it. It must therefore neither log nor call a server method that takes one of these
    // locks.
    if (m_LogSink)
        m_LogSink(line);
    m_Log.push_back(line);
    // The line that brings the log to 20,001 removes the oldest 10,000, so the log is trimmed
    // rarely and keeps at least 10,001 lines afterwards.
    if (m_Log.size() > 20000)
        m_Log.erase(m_Log.begin(), m_Log.begin() + 10000);
}

std::vector<std::string> CDispServer::LogLines()
{
    std::lock_guard lk(m_LogMutex);
    return m_Log;
}

void CDispServer::Record(int type)
{
    std::lock_guard lk(m_Mutex);
    m_Received.push_back(type);
}

std::vector<int> CDispServer::Received()
{
    std::lock_guard lk(m_Mutex);
    return m_Received;
}

int CDispServer::CountReceived(int type)
{
    std::lock_guard lk(m_Mutex);
    return static_cast<int>(std::count(m_Received.begin(), m_Received.end(), type));
}

void CDispServer::Uploaded(bool isStruct, int profile, const DBString& text)
{
    std::lock_guard lk(m_Mutex);
    if (isStruct) {
        // Kept whatever the verdict, so UploadedStruct shows what the console sent even when the
        // scenario refuses it.
        m_UpStruct = text;
        // A structure the server accepts is the one it serves from now on.
        if (m_Scenario.m_StructResult == 0)
            KeepStructure(text);
    } else {
        m_UpProfile = text;
        m_UpProfileNumber = profile;
        // Kind 8 is the changed lifts of settings mode: taken, they stay after a restart.
        if (profile == 8 && m_Scenario.m_ProfilResult == 0)
            KeepChangedLifts(text);
    }
}

void CDispServer::KeepStructure(const DBString& text)
{
    // Called under m_Mutex. The saved structure is what the server serves from now on;
    // its users log in with the passwords and rights it gives them.
    std::vector<CStoredUser> users;
    std::string stored, error;
    // On failure nothing has been changed yet: the server goes on serving the old structure to the
    // old users.
    if (!StoreStructure(KeepPlaces(text).ToStr(), m_LastUserId, users, stored, error)) {
        Log("saved structure not kept: " + error);
        return;
    }
    m_Scenario.m_Config = DBString(stored);
    for (const CStoredUser& u : users) {
        // Only users without a prefix are matched, updated or, further down, removed. Users with a
        // prefix come from the scenario alone and keep their login.
        auto it = std::find_if(m_Scenario.m_Users.begin(), m_Scenario.m_Users.end(),
                               [&](const CDispScenario::User& s) { return s.m_Prefix.empty() && s.m_Login == u.m_Login; });
        if (it == m_Scenario.m_Users.end())
            it = m_Scenario.m_Users.insert(m_Scenario.m_Users.end(), CDispScenario::User{u.m_Login, u.m_Password, {}});
        it->m_Password = u.m_Password;
        // Bit 0 follows the saved administrator mark, while the other bits stay as they were,
        // taken from the scenario's flags if the user had none. With scenario flags 6 an
        // administrator gets 7 and another user 6.
        it->m_Flags = ((it->m_Flags < 0 ? m_Scenario.m_Flags : it->m_Flags) & ~1) | (u.m_Admin ? 1 : 0);
    }
    // Users the saved structure no longer holds can no longer log in.
    std::erase_if(m_Scenario.m_Users, [&](const CDispScenario::User& s) {
        return s.m_Prefix.empty() &&
               std::none_of(users.begin(), users.end(), [&](const CStoredUser& u) { return u.m_Login == s.m_Login; });
    });
    // Comes last because the removal above still reads users. From here on a non-empty m_Stored
    // makes StructureFor and ReachLocked go by the saved users.
    m_Stored = std::move(users);
    Log("saved structure kept: " + std::to_string(m_Stored.size()) + " users");
}

namespace {

// Part of the test whether the cached structure may be used again: after a change in the user's
// rights, number or password the text is built anew.
bool SameUser(const CStoredUser& a, const CStoredUser& b)
{
    return a.m_Login == b.m_Login && a.m_Password == b.m_Password && a.m_Admin == b.m_Admin &&
           a.m_IdDB == b.m_IdDB && a.m_Masks == b.m_Masks;
}

}  // namespace

// Gives a login the structure it may see. False means the login has no version of its own: text is
// then the scenario's structure, and lifts and crc stay as the caller set them, which AnswerLogin
// relies on. The version made last is kept in m_Served, so the login answer and the sending that
// follows it need not cut it twice.
bool CDispServer::StructureFor(const DBString& login, DBString& text, int* lifts, unsigned* crc)
{
    auto give = [&](const CServed& s) {
        text = s.m_Text;
        if (lifts != nullptr)
            *lifts = s.m_Lifts;
        if (crc != nullptr)
            *crc = s.m_Crc;
        return true;
    };
    auto served = std::make_unique<CServed>();
    bool found = false;
    {
        std::lock_guard lk(m_Mutex);
        if (m_Stored.empty()) {
            // A user of the scenario whose rights reach some control rooms only.
            for (const auto& u : m_Scenario.m_Users)
                if (u.m_Prefix + u.m_Login == login && !u.m_Rooms.empty()) {
                    const int flags = u.m_Flags >= 0 ? u.m_Flags : m_Scenario.m_Flags;
                    served->m_User = CStoredUser{login, u.m_Password, (flags & 1) != 0, 0, u.Masks()};
                    found = true;
                }
        } else {
            for (const CStoredUser& u : m_Stored)
                if (u.m_Login == login) {
                    served->m_User = u;
                    found = true;
                }
        }
        if (!found) {
            text = m_Scenario.m_Config;
            return false;
        }
        // m_ServedMutex is taken inside m_Mutex here and by itself further down, never the other
        // way round.
        std::lock_guard sk(m_ServedMutex);
        // The cache holds one entry. It fits only if the login, all the user's rights and the
        // source structure are the same, so a new configuration makes it useless without being
        // cleared.
        if (m_Served && m_Served->m_Login == login && SameUser(m_Served->m_User, served->m_User) &&
            m_Served->m_Source == m_Scenario.m_Config)
            return give(*m_Served);
        served->m_Source = m_Scenario.m_Config;
    }
    // From here on the work is done on copies and without m_Mutex, so cutting a large document
    // does not hold up the server.
    served->m_Login = login;
    const std::string whole = served->m_Source.ToStr();
    if (!served->m_User.m_Admin) {
        served->m_Text = DBString(StructureForUser(whole, served->m_User, served->m_Lifts));
    } else {
        served->m_Text = served->m_Source;
        served->m_Lifts = CountLifts(whole);
    }
    // The checksum belongs to this user's own text, so the figure sent at login agrees with the
    // structure served afterwards.
    served->m_Crc = CSendDisp::CRC32(served->m_Text);
    // The caller's values are filled in first, because served is moved into the cache next.
    give(*served);
    std::lock_guard sk(m_ServedMutex);
    m_Served = std::move(served);
    return true;
}

std::vector<CStoredUser> CDispServer::StoredUsers()
{
    std::lock_guard lk(m_Mutex);
    return m_Stored;
}

DBString CDispServer::UploadedStruct()
{
    std::lock_guard lk(m_Mutex);
    return m_UpStruct;
}

DBString CDispServer::UploadedProfile(int& number)
{
    std::lock_guard lk(m_Mutex);
    number = m_UpProfileNumber;
    return m_UpProfile;
}

CDispScenario CDispServer::ScenarioLight()
{
    std::lock_guard lk(m_Mutex);
    // The documents can be megabytes; the message handling reads them only when it serves them.
    DBString config = std::move(m_Scenario.m_Config);
    DBString profile = std::move(m_Scenario.m_Profile);
    DBString status = std::move(m_Scenario.m_StatusDoc);
    // At this moment the three documents have been moved out, so the copy is cheap and comes
    // without them. They are put back before the lock is released, and no other thread sees the
    // gap. Code that needs the profile text calls Scenario instead.
    CDispScenario copy = m_Scenario;
    m_Scenario.m_Config = std::move(config);
    m_Scenario.m_Profile = std::move(profile);
    m_Scenario.m_StatusDoc = std::move(status);
    return copy;
}

// ---- the lifts

bool CDispServer::Generate(const CGenSpec& spec, std::string& error)
{
    // The users are copied under the lock, the structure is generated without it, and the results
    // are put in place under the lock again. If the generation fails, the scenario and the lifts
    // stay as they were.
    std::vector<CGenUser> users;
    bool roomGroups = false;
    {
        std::lock_guard lk(m_Mutex);
        for (const auto& u : m_Scenario.m_Users)
        {
            users.push_back({u.m_Login, u.m_Password, u.m_Flags >= 0 && (u.m_Flags & 1), u.Masks()});
            if (!u.m_Rooms.empty())
                roomGroups = true;
        }
    }
    CGenSpec named = spec;
    // Users limited to rooms are checked by lift groups, so one such user is enough to have the
    // rooms made into groups.
    named.m_RoomGroups = named.m_RoomGroups || roomGroups;
    named.m_English = g_StringENU;
    CGenResult g;
    if (!GenerateStructure(named, users, g, error))
        return false;
    std::lock_guard lk(m_Mutex);
    m_Scenario.m_Config = DBString(g.m_Text);
    // The figures a console is told at login follow from the generated text; a "parcfg" command
    // given afterwards can replace them.
    m_Scenario.m_Lifts = g.m_TeamLifts.empty() ? 0 : g.m_TeamLifts[0];
    m_Scenario.m_Crc = g.m_Crc;
    // -1 has all bits set, so each of the 23 right masks reaches every lift group.
    m_Scenario.m_List.assign(23, -1);
    m_Lifts.clear();
    m_LiftOrder.clear();
    for (const auto& l : g.m_Lifts) {
        CDispLift d;
        d.m_IdDB = l.m_IdDB;
        d.m_Address = l.m_Address;
        d.m_Access = l.m_Access;
        // Gives 5 to 16 floors, fixed by the lift's number: lift 25 leaves a remainder of 1 and
        // has 6 floors.
        d.m_Floors = 5 + l.m_IdDB % 12;
        d.m_Floor = 1;
        // A bus unit, a V7 unit or a unit of the extended line, as the structure reaches it.
        d.m_DevTyp = l.m_Reach == CGenLift::reachV7 ? 14 : l.m_Reach == CGenLift::reachPro ? 12 : 11;
        // Eight state bytes and two information bytes: every state bit can be shown.
        d.m_Sost.m_Len = 8;
        d.m_Sost.m_Info.m_Len = 2;
        // Level-0 sensor state: reported, doors closed, no output on.
        d.m_Sens.m_Len = 4;
        d.m_Sens.setBit(0);
        d.m_Sens.setBit(8);
        // m_Lifts finds a lift by its id, while m_LiftOrder keeps the order of the generated
        // structure, in which Lifts and the status document list them.
        m_Lifts[l.m_IdDB] = d;
        m_LiftOrder.push_back(l.m_IdDB);
    }
    // The journal is called with m_Mutex held, so the server's lock comes before the journal's. A
    // function the journal calls under its own lock must not lock the server, and Visibility
    // returns one that does not.
    m_Journal->SetLifts(m_LiftOrder);
    return true;
}

bool CDispServer::Lift(int id, CDispLift& out)
{
    std::lock_guard lk(m_Mutex);
    auto it = m_Lifts.find(id);
    if (it == m_Lifts.end())
        return false;
    out = it->second;
    return true;
}

std::vector<CDispLift> CDispServer::Lifts()
{
    std::lock_guard lk(m_Mutex);
    std::vector<CDispLift> out;
    out.reserve(m_LiftOrder.size());
    for (int id : m_LiftOrder)
        out.push_back(m_Lifts[id]);
    return out;
}

std::vector<int> CDispServer::LiftIds()
{
    std::lock_guard lk(m_Mutex);
    return m_LiftOrder;
}

CMesDisp CDispServer::StateEvent(const CDispLift& l, int bit, const DBString& text)
{
    // A state event: flag bit 4, the new icon as the extra value, the state code with bit 7.
    CMesDisp m;
    // The counter is raised here, so the caller must hold m_Mutex, as SetLiftIcon does. State bit
    // 9 gives the code 0x89, and an icon without a bit gives 0x80.
    m.Create_Event(0, ++m_EventCounter, l.m_IdDB, DBTime::CurDateTime(), 0x10, l.m_Icon, l.m_Icon,
                   0x80 | (bit < 0 ? 0 : bit & 0x7F), 0, 0, l.m_Sost, (text + L" - " + l.m_Address).c_str());
    return m;
}

CMesDisp CDispServer::IconNotif(const CDispLift& l)
{
    CMesDisp m;
    unsigned char icon[2] = {static_cast<unsigned char>(l.m_Icon), static_cast<unsigned char>(l.m_Quality)};
    m.Create_Notif(1, l.m_IdDB, 2, icon);
    return m;
}

// Puts a lift into the condition of an icon: its state bits, icon and quality change under the
// lock, then the event goes into the journal and to the consoles, followed by the icon. False
// means an icon outside 0 to 12 or an unknown lift, and nothing has changed then.
bool CDispServer::SetLiftIcon(int lift, int icon, const DBString& text)
{
    if (icon < 0 || icon > 12)
        return false;
    CMesDisp event, notif;
    {
        std::lock_guard lk(m_Mutex);
        auto it = m_Lifts.find(lift);
        if (it == m_Lifts.end())
            return false;
        CDispLift& l = it->second;
        // The "lift" command can set state bytes of another length. The full eight are restored so
        // that there is room for the bit of any icon.
        l.m_Sost.m_Len = 8;
        l.m_Sost.m_Info.m_Len = 2;
        // One condition at a time: the bits of every other icon go.
        for (const auto& info : kIcons)
            if (info.m_Bit >= 0)
                l.m_Sost.clrBit(info.m_Bit);
        int bit = kIcons[icon].m_Bit;
        if (bit >= 0)
            l.m_Sost.setBit(bit);
        l.m_Icon = icon;
        l.m_Quality = icon == 0 ? 1 : 0;
        event = StateEvent(l, bit >= 0 ? bit : kIcons[l.m_Icon].m_Bit, text.empty() ? DBString(kIcons[icon].Text()) : text);
        notif = IconNotif(l);
    }
    // m_Mutex has been released by now. PushMessage locks it itself, and a std::mutex must not be
    // locked again by the thread that holds it.
    m_Journal->Add(event, {});
    PushMessage(event, {}, lift);
    PushMessage(notif, {}, lift);
    return true;
}

bool CDispServer::MoveLift(int lift, int floor)
{
    CMesDisp floorMes, notif;
    {
        std::lock_guard lk(m_Mutex);
        auto it = m_Lifts.find(lift);
        if (it == m_Lifts.end() || floor < 1 || floor > 63)
            return false;
        CDispLift& l = it->second;
        // A floor above the known top raises the number of floors instead of being refused.
        if (floor > l.m_Floors)
            l.m_Floors = floor;
        // For a lift in normal state the quality shows the movement: 5 going up, 2 going down, 1
        // when the floor is the same. From floor 3 to 7 it is 5. This has to be worked out before
        // m_Floor is overwritten.
        if (l.m_Icon == 0)
            l.m_Quality = floor > l.m_Floor ? 5 : floor < l.m_Floor ? 2 : 1;
        l.m_Floor = floor;
        unsigned char data[4] = {static_cast<unsigned char>(floor << 1), static_cast<unsigned char>(l.m_Floors << 1),
                                 0, 0};
        floorMes.Create_Notif(6, l.m_IdDB, 4, data);
        notif = IconNotif(l);
    }
    PushMessage(floorMes, {}, lift);
    PushMessage(notif, {}, lift);
    return true;
}

// Turns the rooms a user is limited to into right masks, the same mask for every right. No rooms
// means no limit and gives an empty list, which the callers treat as a case of its own.
std::vector<int> CDispScenario::User::Masks() const
{
    if (m_Rooms.empty())
        return {};
    // Room k of the team is lift group k + 1, bit k of a mask.
    unsigned mask = 0;
    // Rooms 1 and 3 give 2 + 8 = 10. Numbers outside 1 to 31 have no bit to use and are skipped.
    for (int room : m_Rooms)
        if (room >= 1 && room <= 31)
            mask |= 1u << room;
    return std::vector<int>(TAVRCloud::RootA::TotAccess, static_cast<int>(mask));
}

// Gives the lift groups a login may see as a bit mask; the caller must hold m_Mutex. All bits set
// means no limit, which goes for administrators, users without rooms and logins not found
// anywhere.
unsigned CDispServer::ReachLocked(const DBString& login) const
{
    // Saved users are looked at first, and one without masks sees nothing. A login that is not
    // among them, such as one with a prefix, is looked up in the scenario.
    if (!m_Stored.empty()) {
        for (const CStoredUser& u : m_Stored)
            if (u.m_Login == login)
                return u.m_Admin ? ~0u : u.m_Masks.empty() ? 0u : static_cast<unsigned>(u.m_Masks[0]);
    }
    for (const auto& u : m_Scenario.m_Users)
        if (u.m_Prefix + u.m_Login == login) {
            const int flags = u.m_Flags >= 0 ? u.m_Flags : m_Scenario.m_Flags;
            if ((flags & 1) != 0 || u.m_Rooms.empty())
                return ~0u;
            return static_cast<unsigned>(u.Masks()[TAVRCloud::RootA::AccessRead]);
        }
    return ~0u;
}

bool CDispServer::Sees(const DBString& login, int lift)
{
    std::lock_guard lk(m_Mutex);
    auto it = m_Lifts.find(lift);
    // An id that belongs to no lift is visible to everyone. For a known lift one common bit is
    // enough: access 4 and reach 6 share bit 2.
    return it == m_Lifts.end() || (it->second.m_Access & ReachLocked(login)) != 0;
}

std::function<bool(int)> CDispServer::Visibility(const DBString& login)
{
    std::lock_guard lk(m_Mutex);
    const unsigned reach = ReachLocked(login);
    // An empty function is what LogQuery takes to mean that every lift may be seen.
    if (reach == ~0u)
        return {};
    // The access masks are copied into the returned function, so it can run under the journal's
    // lock without m_Mutex. It shows the rights as they were when the log was opened.
    std::map<int, unsigned> access;
    for (const auto& [id, l] : m_Lifts)
        access.emplace(id, l.m_Access);
    return [reach, access = std::move(access)](int lift) {
        auto it = access.find(lift);
        return it == access.end() || (it->second & reach) != 0;
    };
}

std::string CDispServer::StatusDocument()
{
    return StatusDocumentFor({});
}

std::string CDispServer::StatusDocumentFor(const DBString& login)
{
    std::lock_guard lk(m_Mutex);
    // A document set by the "status" command is served as it is, without a selection by rights.
    if (!m_Scenario.m_StatusDoc.empty())
        return m_Scenario.m_StatusDoc.ToStr();
    const unsigned reach = login.empty() ? ~0u : ReachLocked(login);
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Status>\n";
    for (int id : m_LiftOrder) {
        const CDispLift& l = m_Lifts[id];
        if ((l.m_Access & reach) == 0)
            continue;
        unsigned char st[16];
        int n = l.m_Sost.GetData(st, sizeof(st));
        unsigned char pic[2] = {static_cast<unsigned char>(l.m_Icon), static_cast<unsigned char>(l.m_Quality)};
        // A unit of its type, version 1, without options, firmware 2.17.
        const unsigned char typ[5] = {static_cast<unsigned char>(l.m_DevTyp), 1, 0, 0x17, 0x02};
        // The bytes are written in hexadecimal: a lift with a call, icon 1 and quality 0, has
        // Pic="0100".
        x += "  <Lift ID=\"" + std::to_string(id) + "\" Sost=\"" + ToHex(st, n) + "\" Pic=\"" + ToHex(pic, 2) +
             "\" Typ=\"" + ToHex(typ, 5) + "\"/>\n";
    }
    x += "</Status>\n";
    return x;
}

std::string CDispServer::StructureDocument()
{
    std::lock_guard lk(m_Mutex);
    return m_Scenario.m_Config.ToStr();
}

// ---- the timeline and the random activity

void CDispServer::ScenarioProc()
{
    using clock = std::chrono::steady_clock;
    // All due times are reckoned from this one start, so a slow command delays those after it but
    // does not shift the whole timeline.
    const auto start = clock::now();
    size_t next = 0;
    long long round = 0;
    std::mt19937 random;
    std::vector<int> active;
    double autoInterval = 0;
    clock::time_point nextAuto = clock::time_point::max();
    std::unique_lock lk(m_PlayMutex);
    while (!m_Stopping) {
        // Copied afresh on each pass, since commands may add lines or change the intervals while
        // the thread runs.
        std::vector<CDispScenario::Timed> timeline;
        double period = 0, interval = 0;
        unsigned seed = 1;
        {
            std::lock_guard sl(m_Mutex);
            timeline = m_Scenario.m_Timeline;
            period = m_Scenario.m_RepeatPeriod;
            interval = m_Scenario.m_AutoInterval;
            seed = m_Scenario.m_AutoSeed;
        }
        // Stable, so commands set for the same time are run in the order they were given.
        std::stable_sort(timeline.begin(), timeline.end(),
                         [](const auto& a, const auto& b) { return a.m_At < b.m_At; });
        // A new interval also seeds the generator, so the random activity of a given seed can be
        // repeated.
        if (interval != autoInterval) {
            autoInterval = interval;
            random.seed(seed);
            nextAuto = interval > 0 ? clock::now() + std::chrono::milliseconds(static_cast<long long>(interval * 1000))
                                    : clock::time_point::max();
        }
        if (next >= timeline.size() && period > 0 && !timeline.empty()) {
            // A round set up late (over the control channel) starts now, not with every
            // round that would have passed since the start.
            const double elapsed = std::chrono::duration<double>(clock::now() - start).count();
            // With a period of 10 s and 35 s gone since the start, round 0 is followed by round 3
            // and not by round 1. In the ordinary case the next round is simply one higher.
            round = std::max(round + 1, static_cast<long long>(elapsed / period));
            next = 0;
        }
        clock::time_point due = clock::time_point::max();
        // Round 2 of a 30 s period with a line at 5 s is due 65 s after the start.
        if (next < timeline.size())
            due = start + std::chrono::milliseconds(static_cast<long long>((round * period + timeline[next].m_At) * 1000));
        // The wait is cut to half a second because a change of the scenario does not wake this
        // thread; a line added over the control channel is noticed within that time.
        clock::time_point wake = std::min({due, nextAuto, clock::now() + std::chrono::milliseconds(500)});
        m_PlayCond.wait_until(lk, wake, [this] { return m_Stopping.load(); });
        if (m_Stopping)
            break;
        const auto now = clock::now();
        if (next < timeline.size() && now >= due) {
            std::string line = timeline[next++].m_Line;
            // The command runs without m_PlayMutex, so Stop can take that lock meanwhile to give
            // its signal.
            lk.unlock();
            std::string reply = Execute(line);
            // Only the command's first word is logged with the reply, since the rest of the line
            // may hold a password.
            if (reply.rfind("OK", 0) != 0)
                Log("timeline: " + line.substr(0, line.find(' ')) + ": " + reply);
            lk.lock();
        }
        if (autoInterval > 0 && now >= nextAuto) {
            lk.unlock();
            AutoStep(random, active);
            lk.lock();
            // Counted from the last due time, not from now, so the average pace holds even when a
            // step took long.
            nextAuto += std::chrono::milliseconds(static_cast<long long>(autoInterval * 1000));
        }
    }
}

// Does one thing at a time: ends the oldest condition, starts a call or a fault, or moves a lift.
// active lists the lifts this method has put into a condition, oldest first, and only those are
// put back to normal.
void CDispServer::AutoStep(std::mt19937& random, std::vector<int>& active)
{
    std::vector<int> ids = LiftIds();
    if (ids.empty())
        return;
    auto pick = [&](int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    // Conditions end after a while: the oldest goes when there are many, or by chance.
    const size_t most = std::max<size_t>(3, ids.size() / 10);
    // With 50 lifts at most 5 conditions exist at a time, with 10 lifts 3. Below that limit the
    // oldest ends with a chance of 40 in 100.
    if (!active.empty() && (active.size() >= most || pick(100) < 40)) {
        SetLiftIcon(active.front(), 0);
        active.erase(active.begin());
        return;
    }
    int id = ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))];
    // A lift already in a condition is left alone, and the step ends without doing anything.
    if (std::find(active.begin(), active.end(), id) != active.end())
        return;
    // One draw decides among three: 0 to 34 a call, 35 to 64 a fault, 65 to 99 a move.
    int r = pick(100);
    if (r < 35) {
        SetLiftIcon(id, 1);
        active.push_back(id);
    } else if (r < 65) {
        static const int faults[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
        // The bound given to pick has to match the number of entries in faults.
        SetLiftIcon(id, faults[pick(10)]);
        active.push_back(id);
    } else {
        CDispLift l;
        if (Lift(id, l))
            MoveLift(id, 1 + pick(l.m_Floors));
    }
}

// ---- the data channel

void CDispServer::RegisterTransfer(const DBGUID& guid, Transfer t)
{
    // The console has 60 seconds to connect; after that the id is no longer accepted.
    t.m_Until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::lock_guard lk(m_DataMutex);
    const auto now = std::chrono::steady_clock::now();
    // Expired transfers are swept out whenever a new one is registered, so announcements nobody
    // followed up do not pile up with their documents.
    for (auto it = m_Transfers.begin(); it != m_Transfers.end();)
        it = it->second.m_Until < now ? m_Transfers.erase(it) : std::next(it);
    // The key is the GUID's 16 raw bytes, which the client sends first on its connection. The same
    // GUID announced again replaces the earlier transfer.
    m_Transfers[std::string(reinterpret_cast<const char*>(guid.Bytes()), 16)] = std::move(t);
}

namespace {

// A listening socket of the data channel on one loopback address; throws ErrorXML.
int ListenData(const in6_addr& addr, int port, int& bound)
{
    int s = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        ErrorXML e("dispserver: data socket()");
        e.m_Code = errno;
        throw e;
    }
    // Lets a restarted server bind a port whose old connections are still waiting to expire.
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_addr = addr;
    sa.sin6_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof(sa);
    if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        ErrorXML e("dispserver: data bind()");
        // errno is saved before the socket is closed, since close() may overwrite it.
        e.m_Code = errno;
        ::close(s);
        throw e;
    }
    // Read back from the socket because with port 0 the system chose the number, and the caller
    // needs it for the second address.
    bound = ntohs(sa.sin6_port);
    return s;
}

}  // namespace

void CDispServer::StartData()
{
    in6_addr v4{};
    ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &v4);
    // The same port on both loopback addresses; a port the system gives on ::1 that is
    // taken on 127.0.0.1 is given back and another one tried.
    for (int attempt = 0;; ++attempt) {
        int port = 0;
        const int s6 = ListenData(in6addr_loopback, m_DataPortWanted, port);
        try {
            int same = 0;
            // Asks for the very port obtained on ::1, not the wanted one, which may have been 0.
            m_DataSocket4 = ListenData(v4, port, same);
        } catch (const ErrorXML&) {
            ::close(s6);
            // A port given by the caller fails at once; one chosen by the system is tried up to 21
            // times.
            if (m_DataPortWanted != 0 || attempt >= 20)
                throw;
            continue;
        }
        // Stored only when both sockets are open. DataProc, started below, polls both of them.
        m_DataSocket = s6;
        m_DataPort = port;
        break;
    }
    m_DataThread = std::thread(&CDispServer::DataProc, this);
}

void CDispServer::DataProc()
{
    while (!m_Stopping) {
        pollfd p[2] = {{m_DataSocket, POLLIN, 0}, {m_DataSocket4, POLLIN, 0}};
        // The wait ends every 200 ms at the latest, so the stopping flag is seen even when no one
        // connects.
        int r = ::poll(p, 2, 200);
        if (r <= 0)
            continue;
        for (const pollfd& q : p) {
            if (!(q.revents & POLLIN))
                continue;
            sockaddr_in6 from{};
            socklen_t len = sizeof(from);
            int c = ::accept4(q.fd, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            if (!IsLoopbackIPv6(from.sin6_addr)) {
                Log("data connection from" + IPv6PortToStr(from.sin6_addr, ntohs(from.sin6_port)) + "refused");
                ::close(c);
                continue;
            }
            // Finished workers are joined as new connections come.
            m_DataWorkers.emplace_back(&CDispServer::DataConnection, this, c);
        }
    }
}

void CDispServer::DataConnection(int fd)
{
    // Ten seconds for a blocking read or write, so a silent client cannot hold this thread for
    // good; Stop waits for it to end.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
    unsigned char id[16];
    Transfer t;
    bool found = false;
    // A connection starts with the 16 bytes of its transfer's GUID, and what follows depends on
    // the registered kind: a document sent to the client, or an upload read from it.
    if (RecvUpTo(fd, id, 16) == 16) {
        std::lock_guard lk(m_DataMutex);
        auto it = m_Transfers.find(std::string(reinterpret_cast<const char*>(id), 16));
        if (it != m_Transfers.end() && it->second.m_Until >= std::chrono::steady_clock::now()) {
            t = std::move(it->second);
            found = true;
        }
        // Removed whether it was still valid or had expired, so an id serves one connection at
        // most.
        if (it != m_Transfers.end())
            m_Transfers.erase(it);
    }
    if (!found) {
        Log("data connection without an announced transfer closed");
        ::close(fd);
        return;
    }
    int mode = 0, value = 0;
    {
        std::lock_guard lk(m_Mutex);
        mode = m_Scenario.m_DataMode;
        value = m_Scenario.m_DataValue;
    }
    if (t.m_Kind == CMesDisp::tcpStruct || t.m_Kind == CMesDisp::tcpStatus) {
        if (mode == 3) {
            // Accepted and never answered: the client's own time-out must end it.
            while (!m_Stopping)
                ::poll(nullptr, 0, 100);
            ::close(fd);
            return;
        }
        const size_t n = t.m_Body.size();
        // The cipher works on blocks of 8 bytes, so the body is filled up with zeros: 10 bytes
        // become 16. The length in front still says 10, which is how the client knows where the
        // text ends.
        const size_t padded = (n + 7) / 8 * 8;
        std::vector<unsigned char> out(4 + padded, 0);
        // In mode 2 the scenario's value is stated in place of the real length, while the body
        // goes out whole.
        uint32_t len = mode == 2 ? static_cast<uint32_t>(value) : static_cast<uint32_t>(n);
        std::memcpy(out.data(), &len, 4);  // host order, little-endian here
        std::memcpy(out.data() + 4, t.m_Body.data(), n);
        // The first four bytes are skipped, as the length travels unenciphered.
        t.m_Ctx.Encrypt(out.data() + 4, out.data() + 4, static_cast<int>(padded / 8));
        size_t send = out.size();
        // Mode 1 cuts the body: the value counts the bytes after the length, so 100 sends 104 in
        // all, or the whole if that is shorter.
        if (mode == 1)
            send = std::min(send, 4 + static_cast<size_t>(std::max(0, value)));
        if (!SendAll(fd, out.data(), send))
            Log("data send failed");
        else
            Log("document of kind " + std::to_string(t.m_Kind) + " sent, " + std::to_string(send - 4) + " bytes");
        ::shutdown(fd, SHUT_WR);
        unsigned char b[64];
        // Reads on until the client closes or the time-out passes. Closing with unread input could
        // reset the connection, and the client might lose the end of the document.
        while (RecvUpTo(fd, b, sizeof(b)) == sizeof(b)) {
        }
        ::close(fd);
        return;
    }
    // An upload: the length, then the enciphered blocks until the client closes.
    uint32_t len = 0;
    unsigned char lb[4];
    if (RecvUpTo(fd, lb, 4) != 4) {
        Log("upload without its length dropped");
        ::close(fd);
        return;
    }
    std::memcpy(&len, lb, 4);
    // The length stated here has to be the one announced in the message, so that a console that
    // says one thing and sends another is noticed.
    if (len < 1 || len > kMaxDataLen || static_cast<int>(len) != t.m_Size) {
        Log("upload of " + std::to_string(len) + " bytes, announced " + std::to_string(t.m_Size) + ", dropped");
        ::close(fd);
        return;
    }
    // 8 bytes more than expected are asked for, to tell an exact upload from a longer one: for a
    // length of 10, 16 bytes are right, 15 too few and 17 too many.
    const size_t padded = (len + 7) / 8 * 8;
    std::vector<unsigned char> body(padded + 8, 0);
    size_t got = RecvUpTo(fd, body.data(), padded + 8);
    ::close(fd);
    if (got < padded) {
        Log("upload short: " + std::to_string(got) + " of " + std::to_string(padded) + " bytes, dropped");
        return;
    }
    if (got > padded) {
        Log("upload longer than announced, dropped");
        return;
    }
    t.m_Ctx.Decrypt(body.data(), body.data(), static_cast<int>(padded / 8));
    std::u16string u;
    // Joins the pairs of bytes with the low one first, the reverse of Utf16Bytes. Only the stated
    // length is read, which leaves the padding of the last block out.
    for (size_t i = 0; i + 1 < len; i += 2)
        u.push_back(static_cast<char16_t>(body[i] | (body[i + 1] << 8)));
    while (!u.empty() && u.back() == 0)
        u.pop_back();
    Uploaded(t.m_Kind == CMesDisp::tcpSaveStruct, t.m_Extra, DBString(u.c_str(), static_cast<int>(u.size())));
    Log("upload of kind " + std::to_string(t.m_Kind) + ", " + std::to_string(len) + " bytes, stored");
}

CDispScenario CDispServer::Scenario()
{
    std::lock_guard lk(m_Mutex);
    return m_Scenario;
}

// The change runs with m_Mutex held, so it must not call a server method that takes the same lock.
// If it throws, as a bad number in a command does, the lock is released on the way and Execute
// answers with ERR.
void CDispServer::Change(const std::function<void(CDispScenario&)>& change)
{
    std::lock_guard lk(m_Mutex);
    change(m_Scenario);
}

int CDispServer::Sessions()
{
    std::lock_guard lk(m_Mutex);
    int n = 0;
    for (auto& [key, s] : m_Sessions)
        if (!s->m_Closed)
            ++n;
    return n;
}

// An empty login fits any open session, and the first in the order of address and port is
// returned. The pointer stays valid after the session closes, until Stop frees the sessions.
CServerSession* CDispServer::FindSession(const DBString& login)
{
    std::lock_guard lk(m_Mutex);
    for (auto& [key, s] : m_Sessions)
        if (!s->m_Closed && (login.empty() || s->Login() == login))
            return s.get();
    return nullptr;
}

int CDispServer::PushMessage(const CMesDisp& mes, const DBString& login, int lift)
{
    std::vector<CServerSession*> targets;
    {
        std::lock_guard lk(m_Mutex);
        // lift limits the message to users who may see that lift. 0 and ids that belong to no lift
        // put no limit on it.
        auto known = lift == 0 ? m_Lifts.end() : m_Lifts.find(lift);
        for (auto& [key, s] : m_Sessions)
            if (!s->m_Closed && (login.empty() || s->Login() == login) &&
                (known == m_Lifts.end() || (known->second.m_Access & ReachLocked(s->Login())) != 0))
                targets.push_back(s.get());
    }
    for (CServerSession* s : targets)
        s->SendMes(mes);
    // The number of sessions the message was given to, which says nothing about its arrival:
    // SendOut may still lose it.
    return static_cast<int>(targets.size());
}

int CDispServer::PushEvent(int lift, const wchar_t* name, unsigned long long cod)
{
    CMesDisp m;
    CSostDev sost;
    if (!m.Create_Event(0, cod, lift, DBTime::CurDateTime(), 0, 0, 1, 2, 3, 4, sost, name))
        return 0;
    // The event goes into the journal even when no console is there to receive it.
    m_Journal->Add(m, {});
    return PushMessage(m, {}, lift);
}

int CDispServer::PushWrongKey()
{
    // A well-formed packet enciphered with a key no session uses.
    std::vector<std::pair<in6_addr, int>> targets;
    {
        std::lock_guard lk(m_Mutex);
        for (auto& [key, s] : m_Sessions)
            if (!s->m_Closed)
                targets.push_back({s->m_Addr, s->m_Port});
    }
    CMesDisp m;
    CSostDev sost;
    m.Create_Event(0, 1, 1, DBTime::CurDateTime(), 0, 0, 0, 0, 0, 0, sost, L"wrong key");
    CPackDisp p(m);
    p.SetIdent(200);
    unsigned char key[16];
    {
        std::lock_guard lk(m_Mutex);
        for (auto& b : key)
            b = static_cast<unsigned char>(m_Random());
    }
    CIdeaCtx ctx;
    ctx.Key(key);
    unsigned char buf[CPackDisp::ImageSize];
    int n = p.Encoding(buf, sizeof(buf), &ctx);
    // Sent straight from the server's socket, because a session would encipher the packet with its
    // own, right key.
    for (auto& [addr, port] : targets)
        m_Twin.SendFor(buf, n, addr, port);
    return static_cast<int>(targets.size());
}

// ---- receiving end

void CDispServer::Arrived(const in6_addr& addr, int port, const unsigned char* data, int length)
{
    bool dup = false;
    {
        std::lock_guard lk(m_Mutex);
        // The loss is drawn once per datagram here, and GetSendRemote and Connect then act on
        // m_DropNext. A datagram chosen to be lost is not drawn for duplication.
        m_DropNext = Chance(m_Scenario.m_LossIn);
        dup = !m_DropNext && Chance(m_Scenario.m_DupIn);
    }
    if (length <= 5) {
        Log("datagram of " + std::to_string(length) + " bytes from" + IPv6PortToStr(addr, port) + "dropped");
        return;
    }
    CServerSession* s = static_cast<CServerSession*>(GetSendRemote(addr, port));
    if (s && !m_DropNext && !s->Check(data, length)) {
        Log("malformed datagram of " + std::to_string(length) + " bytes from" + IPv6PortToStr(addr, port) +
            "dropped");
        // With the flag set GetSendRemote finds no session and Connect drops the datagram, so a
        // malformed one from a known console is not tried as a new login.
        m_DropNext = true;
        return;
    }
    if (s && dup) {
        // The extra handling gets a copy, so the bytes are still as they came when the ordinary
        // handling follows.
        std::vector<unsigned char> copy(data, data + length);
        s->Handling(copy.data(), length);
    }
}

CSendDisp* CDispServer::GetSendRemote(const in6_addr& addr, int port)
{
    std::lock_guard lk(m_Mutex);
    // The flag stays set here; Connect, which is asked next, clears it and drops the datagram.
    if (m_DropNext)
        return nullptr;
    auto it = m_Sessions.find({IPv6ToStr(addr), port});
    // A closed session counts as absent, so the next datagram from its address logs in anew.
    if (it == m_Sessions.end() || it->second->m_Closed)
        return nullptr;
    return it->second.get();
}

CSendDisp* CDispServer::Connect(const in6_addr& addr, int port, const unsigned char* data, int length)
{
    if (m_DropNext) {
        m_DropNext = false;
        return nullptr;
    }
    std::vector<CDispScenario::User> users;
    {
        std::lock_guard lk(m_Mutex);
        users = m_Scenario.m_Users;
    }
    // The datagram does not name its sender. Each user's key is tried in the scenario's order, and
    // the first that gives a valid packet decides the login. The list is a copy, so m_Mutex is
    // free during the trials.
    for (const auto& u : users) {
        unsigned char key[16];
        // Users without a prefix get their key from MakeKey with the password itself. Those with a
        // prefix join it to the login and use the password's MD5 digest, with the text taken as
        // UTF-8 when the scenario says so.
        if (u.m_Prefix.empty()) {
            CSendDisp::MakeKey(u.m_Login.c_str(), u.m_Password.c_str(), u.m_Text.c_str(), key);
        } else {
            DBString first = u.m_Prefix;
            first += u.m_Login;
            DBString digest = u.m_Password.Md5Hash();
            CIdeaKey k;
            if (u.m_Utf8)
                k.SetUtf8(first.c_str(), u.m_Text.c_str(), digest.c_str(), CSendDisp::Mask());
            else
                k.Set2(first.c_str(), u.m_Text.c_str(), digest.c_str(), CSendDisp::Mask());
            std::memcpy(key, k.m_Key, 16);
            std::memset(k.m_Key, 0, sizeof(k.m_Key));
        }
        CIdeaCtx ctx;
        ctx.Key(key);
        CPackDisp p;
        p.Decoding(data, length, &ctx);
        if (!p.IsValid())
            continue;
        // A session is known by its prefix and login together.
        auto s = std::make_unique<CServerSession>(this, &m_PoolOwn, addr, port, u.m_Prefix + u.m_Login);
        s->KeyContext(key);
        std::memset(key, 0, sizeof(key));
        s->Start();
        CServerSession* raw = s.get();
        std::lock_guard lk(m_Mutex);
        auto& slot = m_Sessions[{IPv6ToStr(addr), port}];
        // A closed session of the same address is set aside instead of destroyed, because another
        // thread may still hold a pointer to it. Stop frees it.
        if (slot)
            m_Ended.push_back(std::move(slot));
        slot = std::move(s);
        // Taken inside m_Mutex, the same order as when KeepStructure logs, so code holding
        // m_LogMutex must not go on to lock m_Mutex.
        std::lock_guard lg(m_LogMutex);
        m_Log.push_back("login " + (u.m_Prefix + u.m_Login).ToStr() + " from" + IPv6PortToStr(addr, port));
        return raw;
    }
    Log("datagram of " + std::to_string(length) + " bytes from" + IPv6PortToStr(addr, port) +
        "matches no user, dropped");
    return nullptr;
}

DBString CDispServer::NameApp()
{
    return DBString(L"dispserver");
}

// ---- scenario and control

bool CDispServer::LoadScenario(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    // Stops at the first command that fails, and the commands before it stay in effect. Blank and
    // comment lines are counted too, so the number in the error is the line's place in the file.
    while (std::getline(in, line)) {
        ++number;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::string reply = Execute(line);
        if (reply.rfind("OK", 0) != 0) {
            error = path + ":" + std::to_string(number) + ": " + reply;
            return false;
        }
    }
    return true;
}

// The scenario commands: one handler a word, each answering "OK ..." or "ERR ...".
struct CScriptCommands
{
    using Handler = std::string (*)(CDispServer& s, const Command& c, const std::string& line);

    // A file's whole text, or false when it cannot be read.
    static bool ReadWhole(const std::string& path, std::string& text)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
        return true;
    }

    // ---- the timeline and random activity

    static std::string At(CDispServer& s, const Command&, const std::string& line)
    {
        // "at <seconds> <command ...>": a line of the timeline.
        std::istringstream in(line);
        std::string word, when;
        in >> word >> when;
        // The rest is taken from the line as written, quotes included, and is parsed when its time
        // comes; a mistake in it shows up in the log only then.
        std::string rest;
        std::getline(in, rest);
        size_t first = rest.find_first_not_of(" \t");
        if (when.empty() || first == std::string::npos)
            return "ERR at needs a time and a command";
        double t = std::stod(when);
        if (t < 0)
            return "ERR negative time";
        s.Change([&](CDispScenario& sc) { sc.m_Timeline.push_back({t, rest.substr(first)}); });
        return "OK";
    }
    static std::string Repeat(CDispServer& s, const Command& c, const std::string&)
    {
        // The default of 0 makes the timeline play once without repeating.
        s.Change([&](CDispScenario& sc) { sc.m_RepeatPeriod = std::stod(c.Str("period", "0")); });
        return "OK";
    }
    static std::string Auto(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) {
            sc.m_AutoInterval = std::stod(c.Str("interval", "0"));
            sc.m_AutoSeed = static_cast<unsigned>(c.Num("seed", sc.m_AutoSeed));
        });
        return "OK";
    }

    // ---- the structure and the lifts' live state

    static std::string Gen(CDispServer& s, const Command& c, const std::string&)
    {
        CGenSpec g;
        // Each count defaults to the one before it, so a bare "gen lifts=40" makes one team, room,
        // street and house with 40 lifts, and "gen teams=3" makes three of everything.
        g.m_Teams = static_cast<int>(c.Num("teams", 1));
        g.m_Rooms = static_cast<int>(c.Num("rooms", g.m_Teams));
        g.m_Streets = static_cast<int>(c.Num("streets", g.m_Rooms));
        g.m_Houses = static_cast<int>(c.Num("houses", g.m_Streets));
        g.m_Lifts = static_cast<int>(c.Num("lifts", g.m_Houses));
        g.m_Groups = static_cast<int>(c.Num("groups", 1));
        // Without "guids" the generator's own default stays, and an unknown name is refused before
        // anything is generated.
        if (c.Has("guids") && !GenGuidsByName(c.Str("guids"), g.m_Guids))
            return "ERR guids must be ends, random, head, tail or prefix";
        std::string why;
        if (!s.Generate(g, why))
            return "ERR " + why;
        CDispScenario sc = s.ScenarioLight();
        return "OK lifts=" + std::to_string(g.m_Lifts) + " first=" + std::to_string(s_GenFirstLift) +
               " crc=" + std::to_string(sc.m_Crc);
    }
    static std::string Status(CDispServer& s, const Command& c, const std::string&)
    {
        std::string text = c.Str("text");
        if (c.Has("file") && !ReadWhole(c.Str("file"), text))
            return "ERR cannot read " + c.Str("file");
        s.Change([&](CDispScenario& sc) { sc.m_StatusDoc = DBString(text); });
        return "OK";
    }
    static std::string Lift(CDispServer& s, const Command& c, const std::string&)
    {
        // Sets a lift's state silently; consoles see it at their next Refresh.
        int id = static_cast<int>(c.Num("id"));
        std::lock_guard lk(s.m_Mutex);
        auto it = s.m_Lifts.find(id);
        if (it == s.m_Lifts.end())
            return "ERR unknown lift " + std::to_string(id);
        CDispLift& l = it->second;
        l.m_Icon = static_cast<int>(c.Num("icon", l.m_Icon));
        l.m_Quality = static_cast<int>(c.Num("quality", l.m_Quality));
        l.m_Floors = static_cast<int>(c.Num("floors", l.m_Floors));
        l.m_Floor = static_cast<int>(c.Num("floor", l.m_Floor));
        if (l.m_Icon < 0 || l.m_Icon > 12 || l.m_Floor < 1 || l.m_Floors < 1 || l.m_Floor > 63 || l.m_Floors > 63)
            return "ERR value out of range";
        if (c.Has("sost")) {
            std::vector<unsigned char> b = FromHex(c.Str("sost"));
            if (!l.m_Sost.SetData(b.data(), static_cast<int>(b.size())))
                return "ERR bad state bytes";
        }
        return "OK";
    }
    static std::string Icon(CDispServer& s, const Command& c, const std::string&)
    {
        const std::string& w = c.m_Word;
        // One handler for three words: "call" is icon 1, "clear" icon 0, and "alarm" takes icon=,
        // or 2, fire, when none is given.
        int icon = w == "call" ? 1 : w == "clear" ? 0 : static_cast<int>(c.Num("icon", 2));
        if (!s.SetLiftIcon(static_cast<int>(c.Num("lift")), icon, c.Text("text")))
            return "ERR unknown lift or icon";
        return "OK";
    }
    static std::string Move(CDispServer& s, const Command& c, const std::string&)
    {
        if (!s.MoveLift(static_cast<int>(c.Num("lift")), static_cast<int>(c.Num("floor"))))
            return "ERR unknown lift or floor";
        return "OK";
    }
    static std::string Lifts(CDispServer& s, const Command&, const std::string&)
    {
        int calls = 0, faults = 0, n = 0;
        for (const auto& l : s.Lifts()) {
            ++n;
            calls += l.m_Icon == 1;
            faults += l.m_Icon >= 2 && l.m_Icon <= 10;
        }
        return "OK lifts=" + std::to_string(n) + " calls=" + std::to_string(calls) +
               " faults=" + std::to_string(faults);
    }
    static std::string Uploads(CDispServer& s, const Command&, const std::string&)
    {
        int number = 0;
        DBString profile = s.UploadedProfile(number);
        return "OK struct=" + std::to_string(s.UploadedStruct().size()) + " profile=" + std::to_string(number) +
               " profilechars=" + std::to_string(profile.size());
    }
    static std::string Output(CDispServer& s, const Command& c, const std::string&)
    {
        if (!s.SetOutput(static_cast<int>(c.Num("lift")), static_cast<int>(c.Num("out", 1)), c.Num("on", 1) != 0))
            return "ERR unknown lift";
        return "OK";
    }

    // ---- faults of the link and the data channel

    static std::string DataFault(CDispServer& s, const Command& c, const std::string&)
    {
        std::string mode = c.Str("mode", "none");
        // The numbers are those DataConnection acts on: 1 cuts the document short, 2 states a
        // false length, 3 accepts the connection and never answers.
        int m = mode == "none" ? 0 : mode == "short" ? 1 : mode == "length" ? 2 : mode == "silent" ? 3 : -1;
        if (m < 0)
            return "ERR unknown mode " + mode;
        s.Change([&](CDispScenario& sc) {
            sc.m_DataMode = m;
            // "bytes" and "value" set the same number; "bytes" wins when both are given.
            sc.m_DataValue = static_cast<int>(c.Num("bytes", c.Num("value", 0)));
        });
        return "OK";
    }
    static std::string Fault(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) {
            // A key that is left out keeps its present value, so one fault can be changed without
            // repeating the others.
            sc.m_LossOut = static_cast<int>(c.Num("loss", sc.m_LossOut));
            sc.m_DupOut = static_cast<int>(c.Num("dup", sc.m_DupOut));
            sc.m_LossIn = static_cast<int>(c.Num("inloss", sc.m_LossIn));
            sc.m_DupIn = static_cast<int>(c.Num("indup", sc.m_DupIn));
            sc.m_DelayMs = static_cast<int>(c.Num("delay", sc.m_DelayMs));
            sc.m_HoldMs = static_cast<int>(c.Num("hold", sc.m_HoldMs));
            sc.m_Mute = c.Num("mute", sc.m_Mute) != 0;
            if (c.Has("seed")) {
                sc.m_Seed = static_cast<unsigned>(c.Num("seed"));
                // Seeding inside Change keeps m_Random under m_Mutex, where Chance uses it. The
                // same seed then brings the same sequence of losses and duplicates.
                s.m_Random.seed(sc.m_Seed);
            }
        });
        return "OK";
    }
    static std::string Silent(CDispServer& s, const Command& c, const std::string&)
    {
        // Replaces the whole list, so "silent" without types makes the server answer everything
        // again.
        s.Change([&](CDispScenario& sc) { sc.m_Silent = c.List("types"); });
        return "OK";
    }

    // ---- the voice

    static std::string SaveVoice(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) { sc.m_SaveVoiceCount = static_cast<int>(c.Num("count")); });
        s.m_Voice->SetGeneratedTalks(static_cast<int>(c.Num("count")));
        return "OK";
    }
    static std::string Voice(CDispServer& s, const Command& c, const std::string&)
    {
        const std::string mode = c.Str("mode", "tone");
        int m = mode == "tone" ? CDispVoice::modeTone : mode == "echo" ? CDispVoice::modeEcho
                : mode == "silent" ? CDispVoice::modeSilent : mode == "busy" ? CDispVoice::modeBusy : -1;
        if (m < 0)
            return "ERR unknown mode " + mode;
        s.m_Voice->SetMode(m, c.Num("mixed", 0) != 0);
        return "OK";
    }
    static std::string Talks(CDispServer& s, const Command&, const std::string&)
    {
        return "OK talks=" + std::to_string(s.m_Voice->Talks()) + " received=" +
               std::to_string(s.m_Voice->Received().size()) + " sent=" + std::to_string(s.m_Voice->Sent());
    }

    // ---- what the server answers

    static std::string User(CDispServer& s, const Command& c, const std::string&)
    {
        CDispScenario::User u{c.Text("login"), c.Text("password"), c.Text("text")};
        u.m_Prefix = c.Text("prefix");
        u.m_Utf8 = c.Num("utf8", 0) != 0;
        u.m_Rooms = c.List("rooms");
        // A room is one bit of a 32-bit mask, and Masks uses bit k for room k, which leaves room
        // for 31.
        for (int room : u.m_Rooms)
            if (room < 1 || room > 31)
                return "ERR rooms are numbered 1 to 31";
        // flags= wins over admin=. With neither, m_Flags keeps its default.
        if (c.Has("flags"))
            u.m_Flags = static_cast<int>(c.Num("flags"));
        else if (c.Num("admin", 0) != 0)
            u.m_Flags = 1;
        s.Change([&](CDispScenario& sc) { sc.m_Users.push_back(u); });
        return "OK";
    }
    static std::string ParCfg(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) {
            sc.m_Lifts = static_cast<int>(c.Num("lifts", sc.m_Lifts));
            sc.m_Crc = static_cast<unsigned>(c.Num("crc", sc.m_Crc));
            sc.m_Flags = static_cast<int>(c.Num("flags", sc.m_Flags));
            sc.m_Bias = static_cast<int>(c.Num("bias", sc.m_Bias));
            if (c.Has("list"))
                sc.m_List = c.List("list");
        });
        return "OK";
    }
    static std::string ReConnect(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) {
            sc.m_ReNumber = static_cast<int>(c.Num("number"));
            sc.m_ReNumber2 = static_cast<int>(c.Num("number2"));
            sc.m_ReList = c.List("list");
        });
        return "OK";
    }
    static std::string Config(CDispServer& s, const Command& c, const std::string&)
    {
        std::string text = c.Str("text");
        if (c.Has("file") && !ReadWhole(c.Str("file"), text))
            return "ERR cannot read " + c.Str("file");
        s.Change([&](CDispScenario& sc) {
            // Only the keys given are applied: "config order=2,1" changes the order and leaves the
            // document in place.
            if (c.Has("text") || c.Has("file"))
                sc.m_Config = DBString(text);
            if (c.Has("order"))
                sc.m_ConfigOrder = c.List("order");
            if (c.Has("norepeat"))
                sc.m_ConfigNoRepeat = c.List("norepeat");
        });
        return "OK";
    }
    static std::string Profile(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) { sc.m_Profile = c.Text("text"); });
        return "OK";
    }
    static std::string Group(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) {
            sc.m_GroupErr[static_cast<int>(c.Num("id"))] = static_cast<int>(c.Num("state"));
        });
        return "OK";
    }
    static std::string NextState(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) {
            // Adds to the lift's list, so several commands build up the states that a scan then
            // returns in the order given. Once a list exists the lift's live state bits are no
            // longer scanned.
            sc.m_NextStates[static_cast<int>(c.Num("lift"))].push_back(
                {static_cast<int>(c.Num("bit")), static_cast<int>(c.Num("group")), c.Text("name")});
        });
        return "OK";
    }
    static std::string StateCar(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) { sc.m_StateCar[static_cast<int>(c.Num("lift"))] = c.Text("text"); });
        return "OK";
    }
    static std::string TypLU(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) { sc.m_TypLU[static_cast<int>(c.Num("lift"))] = c.Text("text"); });
        return "OK";
    }
    static std::string ParamStat(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) {
            sc.m_StatInterval[static_cast<int>(c.Num("lift"))] = std::stod(c.Str("interval", "60"));
        });
        return "OK";
    }
    static std::string StatLUNode(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) {
            sc.m_StatLUNode[{static_cast<int>(c.Num("node")), static_cast<int>(c.Num("selector"))}] =
                c.List("values");
        });
        return "OK";
    }
    static std::string Journal(CDispServer& s, const Command& c, const std::string&)
    {
        return s.m_Journal->Execute(c.m_Word, c.m_Args);
    }
    static std::string OpenResult(CDispServer& s, const Command& c, const std::string&)
    {
        const std::string& w = c.m_Word;
        s.Change([&](CDispScenario& sc) {
            int& r = w == "openlog" ? sc.m_LogResult : w == "openstatist" ? sc.m_StatResult : sc.m_ErrResult;
            int& n = w == "openlog" ? sc.m_LogCount : w == "openstatist" ? sc.m_StatCount : sc.m_ErrCount;
            // Result and count are both set each time: a key left out means 0 here, not the
            // earlier value.
            r = static_cast<int>(c.Num("result"));
            n = static_cast<int>(c.Num("count"));
        });
        return "OK";
    }
    static std::string Verdict(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) {
            sc.m_StructResult = static_cast<int>(c.Num("struct", sc.m_StructResult));
            sc.m_ProfilResult = static_cast<int>(c.Num("profil", sc.m_ProfilResult));
        });
        return "OK";
    }
    static std::string TCPData(CDispServer& s, const Command& c, const std::string&)
    {
        s.Change([&](CDispScenario& sc) {
            // Without auto=1 the command fixes the answer to every announcement; "tcpdata auto=1"
            // goes back to real transfers.
            sc.m_TCPFixed = c.Num("auto", 0) == 0;
            sc.m_TCPResult = static_cast<int>(c.Num("result"));
            sc.m_TCPNumber = static_cast<int>(c.Num("number"));
        });
        return "OK";
    }

    // ---- pushes to the consoles

    static std::string Push(CDispServer& s, const Command& c, const std::string&)
    {
        static const std::map<std::string, Handler> pushes = {
            {"event", PushEvent},       {"configcheck", PushConfigCheck}, {"refusal", PushRefusal},
            {"openlink", PushOpenLink}, {"msg", PushMsg},                 {"notif", PushNotif},
            {"closelink", PushBare},    {"execution", PushBare},          {"config", PushConfig},
            {"wrongkey", PushWrongKey},
        };
        const std::string what = c.Str("what");
        auto it = pushes.find(what);
        if (it == pushes.end())
            return "ERR unknown push " + what;
        // The kind of push is passed in place of the command line, which is how PushBare tells its
        // two kinds apart.
        return it->second(s, c, what);
    }
    static std::string Pushed(int n) { return "OK " + std::to_string(n); }
    static std::string PushEvent(CDispServer& s, const Command& c, const std::string&)
    {
        unsigned long long cod = static_cast<unsigned long long>(c.Num("cod"));
        // A code of 0, or none, takes the next number of the counter that state events use too.
        // The lock covers only this block, since the push that follows locks m_Mutex itself.
        if (cod == 0) {
            std::lock_guard lk(s.m_Mutex);
            cod = ++s.m_EventCounter;
        }
        return Pushed(s.PushEvent(static_cast<int>(c.Num("lift")), c.Text("name").c_str(), cod));
    }
    static std::string PushConfigCheck(CDispServer& s, const Command& c, const std::string&)
    {
        // Notif 3: the checksum as its code, the lift count and the 23 right masks.
        CDispScenario sc = s.ScenarioLight();
        std::vector<unsigned char> data;
        int lifts = static_cast<int>(c.Num("lifts", sc.m_Lifts));
        // Numbers go low byte first: 300 lifts are 2C 01. With 23 masks of four bytes each the
        // notification has 2 + 92 = 94 bytes.
        data.push_back(static_cast<unsigned char>(lifts & 0xFF));
        data.push_back(static_cast<unsigned char>((lifts >> 8) & 0xFF));
        std::vector<int> list = sc.m_List;
        // A shorter list is filled up with zeros and a longer one cut, so the length on the wire
        // stays the same.
        list.resize(23, 0);
        for (int v : list)
            for (int b = 0; b < 4; ++b)
                data.push_back(static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * b)));
        CMesDisp m;
        m.Create_Notif(3, static_cast<int>(c.Num("crc", sc.m_Crc)), static_cast<int>(data.size()), data.data());
        return Pushed(s.PushMessage(m, c.Text("login")));
    }
    static std::string PushRefusal(CDispServer& s, const Command& c, const std::string&)
    {
        // Notif 14: the server refuses the connection; reason 1 carries a UTF-8 text.
        std::string text = c.Str("text");
        CMesDisp m;
        if (!m.Create_Notif(14, static_cast<int>(c.Num("reason", 1)), static_cast<int>(text.size()),
                            reinterpret_cast<const unsigned char*>(text.data())))
            return "ERR refusal text too long";
        return Pushed(s.PushMessage(m, c.Text("login")));
    }
    static std::string PushOpenLink(CDispServer& s, const Command& c, const std::string&)
    {
        std::vector<int> list = c.List("list");
        if (list.empty())
            list = s.ScenarioLight().m_List;
        // Three leading words, then the table the console keeps.
        std::vector<unsigned> values{0, 1, 2};
        values.insert(values.end(), list.begin(), list.end());
        CMesDisp m;
        if (!m.Create_OpenLinkEx(static_cast<int>(values.size()), values.data(), 0, 0))
            return "ERR too many values";
        return Pushed(s.PushMessage(m, c.Text("login")));
    }
    static std::string PushMsg(CDispServer& s, const Command& c, const std::string&)
    {
        int lift = static_cast<int>(c.Num("lift"));
        std::vector<unsigned char> data = FromHex(c.Str("data"));
        CMesDisp m;
        if (!m.Create_Msg(lift, static_cast<int>(data.size()), data.data()))
            return "ERR msg too long";
        // Only to the consoles that subscribed to the lift.
        std::vector<CServerSession*> targets;
        {
            std::lock_guard lk(s.m_Mutex);
            for (auto& [key, sess] : s.m_Sessions)
                if (!sess->m_Closed && sess->Subscriptions().count(lift) &&
                    (!s.m_Lifts.count(lift) || (s.m_Lifts[lift].m_Access & s.ReachLocked(sess->Login())) != 0))
                    targets.push_back(sess.get());
        }
        for (CServerSession* t : targets)
            t->SendMes(m);
        return Pushed(static_cast<int>(targets.size()));
    }
    static std::string PushNotif(CDispServer& s, const Command& c, const std::string&)
    {
        std::vector<unsigned char> data = FromHex(c.Str("data"));
        CMesDisp m;
        if (!m.Create_Notif(static_cast<int>(c.Num("typ")), static_cast<int>(c.Num("cod")),
                            static_cast<int>(data.size()), data.data()))
            return "ERR notif too long";
        // The code of a lift's notification names the lift.
        return Pushed(s.PushMessage(m, {}, static_cast<int>(c.Num("cod"))));
    }
    static std::string PushBare(CDispServer& s, const Command&, const std::string& what)
    {
        CMesDisp m;
        if (what == "closelink")
            m.Create_CloseLink();
        else
            m.Create_Execution();
        return Pushed(s.PushMessage(m));
    }
    static std::string PushConfig(CDispServer& s, const Command& c, const std::string&)
    {
        CMesDisp m;
        if (!m.Create_Config(static_cast<int>(c.Num("part")), static_cast<int>(c.Num("parts")), c.Text("text").c_str()))
            return "ERR config part too long";
        return Pushed(s.PushMessage(m));
    }
    static std::string PushWrongKey(CDispServer& s, const Command&, const std::string&)
    {
        return Pushed(s.PushWrongKey());
    }

    // ---- questions and the end

    static std::string Stats(CDispServer& s, const Command&, const std::string&)
    {
        return "OK sessions=" + std::to_string(s.Sessions()) + " received=" + std::to_string(s.Received().size());
    }
    static std::string Count(CDispServer& s, const Command& c, const std::string&)
    {
        return "OK " + std::to_string(s.CountReceived(static_cast<int>(c.Num("type"))));
    }
    static std::string Quit(CDispServer& s, const Command&, const std::string&)
    {
        std::lock_guard lk(s.m_QuitMutex);
        // Set under m_QuitMutex so that WaitQuit cannot miss it between its test and its wait.
        s.m_Quit = true;
        s.m_QuitCond.notify_all();
        return "OK";
    }

    // Gives the handler for a command word, or null for an unknown one. Some words share a
    // handler, which tells them apart by the command's m_Word. A new command takes effect once it
    // has a row here.
    static Handler Find(const std::string& word)
    {
        static const std::map<std::string, Handler> table = {
            {"at", At},
            {"repeat", Repeat},
            {"auto", Auto},
            {"gen", Gen},
            {"status", Status},
            {"lift", Lift},
            {"call", Icon},
            {"alarm", Icon},
            {"clear", Icon},
            {"move", Move},
            {"lifts", Lifts},
            {"uploads", Uploads},
            {"output", Output},
            {"datafault", DataFault},
            {"fault", Fault},
            {"silent", Silent},
            {"savevoice", SaveVoice},
            {"voice", Voice},
            {"talks", Talks},
            {"user", User},
            {"parcfg", ParCfg},
            {"reconnect", ReConnect},
            {"config", Config},
            {"profile", Profile},
            {"group", Group},
            {"nextstate", NextState},
            {"statecar", StateCar},
            {"typlu", TypLU},
            {"paramstat", ParamStat},
            {"statlunode", StatLUNode},
            {"record", Journal},
            {"records", Journal},
            {"owner", Journal},
            {"journal", Journal},
            {"stat", Journal},
            {"openlog", OpenResult},
            {"openstatist", OpenResult},
            {"openerr", OpenResult},
            {"verdict", Verdict},
            {"tcpdata", TCPData},
            {"push", Push},
            {"stats", Stats},
            {"count", Count},
            {"quit", Quit},
        };
        auto it = table.find(word);
        return it == table.end() ? nullptr : it->second;
    }
};

// The one way in for scenario files, the timeline and the control channel, so it can run in
// several threads at once and relies on the handlers to lock. Whatever goes wrong comes back as a
// reply starting with "ERR", standard exceptions from number conversion included.
std::string CDispServer::Execute(const std::string& line)
{
    Command c;
    std::string error;
    {
        // "at" takes a whole command after its time, which is not key=value.
        std::istringstream in(line);
        std::string first;
        in >> first;
        if (first == "at")
            c.m_Word = first;
        else if (!ParseCommand(line, c, error))
            return "ERR " + error;
    }
    try {
        const std::string& w = c.m_Word;
        // Words starting with "sql" go to the database half before the table is looked at, so a
        // handler registered under such a name would never be called.
        if (w.rfind("sql", 0) == 0)
            return m_SqlHalf != nullptr ? m_SqlHalf->Command(w, c.m_Args) : "ERR no database half";
        CScriptCommands::Handler handler = CScriptCommands::Find(w);
        if (handler == nullptr)
            return "ERR unknown command " + w;
        return handler(*this, c, line);
    } catch (const std::exception& e) {
        return std::string("ERR bad value: ") + e.what();
    }
}

int CDispServer::StartControl()
{
    int s = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        throw ErrorXML("dispserver: control socket()");
    // The zeroed address leaves the port at 0, so the system picks a free one. It is read back
    // with getsockname and returned for the caller to pass on.
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_addr = in6addr_loopback;
    socklen_t len = sizeof(sa);
    if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        ::close(s);
        throw ErrorXML("dispserver: control bind()");
    }
    // Stored before the thread starts, since ControlProc reads the socket from this member.
    m_ControlSocket = s;
    m_ControlPort = ntohs(sa.sin6_port);
    m_ControlThread = std::thread(&CDispServer::ControlProc, this);
    return m_ControlPort;
}

void CDispServer::ControlProc()
{
    char buf[65536];
    while (!m_Stopping) {
        sockaddr_in6 from{};
        socklen_t len = sizeof(from);
        ssize_t n = ::recvfrom(m_ControlSocket, buf, sizeof(buf) - 1, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // Looked at right after the wait, before the result: when Stop shuts the socket down, the
        // return that follows is neither an error to log nor a command.
        if (m_Stopping)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            Log("control channel: recvfrom() failed: " + std::string(std::strerror(errno)));
            break;
        }
        // An empty datagram is a datagram like any other (Stop wakes the wait with the
        // stopping flag set); it carries no command.
        if (n == 0)
            continue;
        // Commands come only from this machine.
        if (!IN6_IS_ADDR_LOOPBACK(&from.sin6_addr)) {
            Log("control datagram from" + IPv6PortToStr(from.sin6_addr, ntohs(from.sin6_port)) + "ignored");
            continue;
        }
        // One datagram is one command and gets one reply, sent to the address it came from.
        // Commands of this channel run one after another in this thread.
        std::string reply = Execute(std::string(buf, static_cast<size_t>(n)));
        ::sendto(m_ControlSocket, reply.data(), reply.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&from), len);
    }
}

bool CDispServer::WaitQuit(int ms)
{
    std::unique_lock lk(m_QuitMutex);
    // Returns true as soon as "quit" has been given, also when that was before the call, and false
    // after ms milliseconds without it. The condition is tested again at every waking, so a chance
    // wake-up does not end the wait.
    return m_QuitCond.wait_for(lk, std::chrono::milliseconds(ms), [this] { return m_Quit; });
}

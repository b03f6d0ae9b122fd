// Requests to the dispatch server: each sends one message, waits for the message that
// answers it and returns its fields, or throws ErrorXML with the request's fixed text.

#include "base/ErrorXML.h"
#include "bus/EventA.h"
#include "disp/SendDisp.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Pairs messages from the server with the calls that wait for them. A request method keeps an Ask
// on its own stack, keyed by a kind and, where needed, by numbers or a guid; Request lists it,
// sends the message and blocks in WaitExecution. OfferAnswer walks the same list under the list's
// mutex: TakePart deals with the parts of long texts, and Answers decides whether a message is the
// reply an Ask waits for. The stored reply is then parsed a second time, into the caller's
// variables. Whatever Answers reads from an Ask must therefore be set before Request lists it.
void CSendDisp::Fail(const char* text)
{
    throw ErrorXML(text);
}

// Returns true once the ask is marked answered and false when time runs out. The limit covers the
// whole exchange: parts that arrive do not renew it. It is looked at once a turn, so a long event
// loop pass or poll adds to the wait.
bool CSendDisp::WaitExecution(Ask& ask, const std::function<void()>& poll)
{
    // Moved back by the loop if the clock steps back. With start at 1000, a reading of 1010
    // followed by one of 940 sets start to 940, so the 10 seconds already waited are forgotten and
    // the full limit runs from 940.
    time_t start = Clock().Time();
    for (;;) {
        const time_t now = Clock().Time();
        // A wall clock stepped back under the wait would stretch it by the step (minutes with
        // the session's procedures held up): the wait counts on from the step.
        start = std::min(start, now);
        if (now - start > s_WaitSeconds)
            break;
        // Runs before the ask's mutex is taken, so nothing dispatched here runs with that mutex
        // held by the wait.
        DispatchEventLoop();
        std::unique_lock lk(ask.m_Mutex);
        // The answer may have come before the lock was taken, even before the first turn; this
        // look avoids sleeping on it.
        if (ask.m_Answered)
            return true;
        // m_Closed is set by PartCame at the first part and stays set. The short wait tests
        // m_Answered alone, since a test of m_Closed would be true at once and end each wait
        // immediately.
        if (ask.m_Closed) {
            // A text download is under way: look again soon instead of sleeping a whole
            // slice, but without spinning a core.
            Clock().WaitFor(lk, ask.m_Cond, 5, [&ask] { return ask.m_Answered.load(); });
        } else {
            // Here m_Closed ends the wait too, so the first part breaks off a long slice and the
            // next turn goes over to short looks.
            Clock().WaitFor(lk, ask.m_Cond, s_WaitSlice,
                             [&ask] { return ask.m_Answered.load() || ask.m_Closed.load(); });
        }
        if (ask.m_Answered)
            return true;
        // Not reached on the turn that finds the answer, so a caller whose poll collects data must
        // run it once more after Request, as the feed download does with handOn.
        if (poll) {
            // The poll of the feed download takes the list mutex, which OfferAnswer holds while it
            // wakes or answers an ask. Letting go of the ask's mutex first keeps the two from
            // being taken in opposite orders.
            lk.unlock();
            poll();
        }
    }
    return false;
}

void CSendDisp::PartCame(Ask& ask)
{
    // From the first part on the waiter looks every few milliseconds by itself: it is woken
    // to begin that, and again when the text is complete (ReceivePart), not for each of the
    // tens of thousands of parts in between, each of which would cost this thread a wake-up
    // of another.
    if (!ask.m_Closed.exchange(true))
        ask.ExistAnsw();
}

// The ask is listed before the message goes out, because a quick reply would otherwise find nobody
// waiting and be dropped. It is taken off the list before the caller reads it without a lock and
// before it leaves the caller's stack. False means only that the time ran out; a reply that does
// not parse is for the caller to find.
bool CSendDisp::Request(Ask& ask, const CMesDisp& mes, const std::function<void()>& poll)
{
    m_ListAsk.Insert(&ask);
    SendMes(mes);
    bool ok = WaitExecution(ask, poll);
    m_ListAsk.Delete(&ask);
    return ok;
}

namespace {

bool SameGuid(const DBGUID& a, const DBGUID& b)
{
    return std::memcmp(a.Bytes(), b.Bytes(), 16) == 0;
}

}  // namespace

// Tells whether mes is the complete reply to this ask. The kind must fit, and where the reply
// carries the key of the request, that must fit too: an ask for group 3 is not ended by a reply
// about group 4. Kinds without such a key match on the message type alone. Values parsed here
// serve only the comparison and are dropped.
bool CSendDisp::Answers(const Ask& ask, const CMesDisp& mes, int type)
{
    const typAsk kind = ask.m_Kind;
    const int v1 = ask.m_Value1;
    const int v2 = ask.m_Value2;
    // Parsing works on a copy, so the message OfferAnswer shows to the next ask, and stores as the
    // answer, stays as it came.
    CMesDisp t = mes;
    int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, i = 0;
    DBString s;
    DBTime t1, t2;
    switch (type) {
    case CMesDisp::mesParCfg:
        return kind == askGetParCfg;
    case CMesDisp::mesEvent: {
        if (kind != askEventLog)
            return false;
        unsigned long long cod = 0;
        CSostDev sost;
        return t.Parse_Event(a, cod, b, t1, c, d, e, f, g, h, sost, s) && a == v1;
    }
    case CMesDisp::mesGroupErr:
        return kind == askGetGroupErr && t.Parse_GroupErr(a, b) && a == v1;
    case CMesDisp::mesNextState:
        return kind == askNextSost && t.Parse_NextState(a, b, c, d, s) && a == v1;
    case CMesDisp::mesStateCar:
        return kind == askStateCar && t.Parse_StateCar(a, s, t1, t2) && a == v1;
    case CMesDisp::mesStateOpenLog:
        return kind == askOpenLog;
    case CMesDisp::mesTypLU:
        return kind == askTypLU && t.Parse_TypLU(a, s) && a == v1;
    case CMesDisp::mesStateOpenStatist:
        return kind == askOpenStatistic;
    // Only the record number is compared; the lift in the reply is not, though the request sends
    // one.
    case CMesDisp::mesStatist:
        return kind == askGetStatistic && t.Parse_Statist(a, b, c, t1, d, e, f, g) && a == v1;
    case CMesDisp::mesStateOpenErr:
        return kind == askOpenCheckPoint;
    case CMesDisp::mesErr: {
        if (kind != askGetCheckPoint)
            return false;
        // Scratch room that lets the parse go through; GetCheckPoint parses the stored answer
        // again into the caller's buffer.
        u8 data[255];
        return t.Parse_Err(a, b, c, d, t1, e, data, sizeof(data)) && a == v1;
    }
    case CMesDisp::mesParamStatict: {
        double x = 0;
        return kind == askParamStatistic && t.Parse_ParamStatict(a, t1, x) && a == v1;
    }
    // Ends the wait of an ask of any kind, with no key compared. The request method then goes on
    // to its usual checks of the answer.
    case CMesDisp::mesExecution:
        return true;
    case CMesDisp::mesResChangeUser:
        return kind == askChangeUser;
    case CMesDisp::mesStatLUNode:
        // Both numbers must fit: an ask for node 5 with selector 2 keeps waiting when a reply for
        // node 5 with selector 3 comes.
        return kind == askStatLUNode && t.Parse_StatLUNode(a, b, c, d, e, f, g, h, i) && a == v1 && b == v2;
    case CMesDisp::mesParReConnect:
        return kind == askReConnect;
    case CMesDisp::mesConfTCPData: {
        if (kind != askTCPData)
            return false;
        DBGUID guid;
        return t.Parse_ConfTCPData(guid, a, b) && SameGuid(guid, ask.m_Guid);
    }
    case CMesDisp::mesStructAccepted:
        return kind == askSaveStruct && t.Parse_StructAccepted(a);
    case CMesDisp::mesProfilProcessed:
        return kind == askSaveProfile && t.Parse_ProfilProcessed(a);
    default:
        return false;
    }
}

// Returns true when the message was used up as a step of a long transfer, which makes OfferAnswer
// skip Answers for this ask. It runs under the list mutex, which also guards m_Parts against the
// feed download taking parts out meanwhile.
bool CSendDisp::TakePart(Ask& ask, const CMesDisp& mes, int type)
{
    const typAsk kind = ask.m_Kind;
    CMesDisp t = mes;
    int a = 0, b = 0;
    DBString s;
    switch (type) {
    case CMesDisp::mesConfig:
        if (kind != askGetConfig)
            return false;
        if (t.Parse_Config(a, b, s))
            ReceivePart(ask, a, b, std::move(s), true);
        // Called even if the part did not parse, so the waiter starts its short looks in that case
        // too.
        PartCame(ask);
        return true;
    case CMesDisp::mesProfil:
        if (kind != askGetProfile)
            return false;
        // The message carries a part number but no total, so the total is the one GetProfile was
        // given and put in m_Value2.
        if (t.Parse_Profil(a, s))
            ReceivePart(ask, a, ask.m_Value2, std::move(s), false);
        PartCame(ask);
        return true;
    case CMesDisp::mesGetStruct:
        if (kind != askSaveStruct || !t.Parse_GetStruct(a))
            return false;
        // The server fetches an upload by part number, and a number below 1 brings all parts. The
        // ask stays unanswered here; its wait ends with the later message that Answers accepts.
        AnswerPartRequest(ask, a, true);
        return true;
    case CMesDisp::mesGetProfil:
        if (kind != askSaveProfile || !t.Parse_GetProfil(a))
            return false;
        AnswerPartRequest(ask, a, false);
        return true;
    default:
        return false;
    }
}

// The pass does not stop at the first match, so one message can answer several asks, such as two
// calls waiting for the same group. The mutex is held throughout.
void CSendDisp::OfferAnswer(CMesDisp& mes)
{
    const int type = mes.TypMes();
    std::lock_guard lk(m_ListAsk.m_Mutex);
    for (Ask* ask : m_ListAsk)
        if (!TakePart(*ask, mes, type) && Answers(*ask, mes, type))
            ask->SetAnswer(mes);
}

// ------------------------------------------------------------------ requests

void CSendDisp::GetParCfg(int& lifts, unsigned& crc, int& flags, int clientKind, int& bias, int& count, int* list,
                          int capacity)
{
    // Cleared before anything is sent, so these three read 0 if the wait runs out; bias and count
    // are left alone in that case.
    lifts = 0;
    crc = 0;
    flags = 0;
    const char* failure = "Not receive param config";
    Ask ask(askGetParCfg, 0, 0, this);
    CMesDisp mes;
    mes.Create_GetParCfgEx(L"", clientKind);
    if (!Request(ask, mes))
        Fail(failure);
    if (!ask.m_Answer.Parse_ParCfg(lifts, crc, flags, bias, count, list, capacity))
        Fail(failure);
}

void CSendDisp::ReConnect(int& number, int& number2, int& count, int* list, int capacity)
{
    number = 0;
    number2 = 0;
    count = 0;
    const char* failure = "Not receive param reconnect";
    Ask ask(askReConnect, 0, 0, this);
    CMesDisp mes;
    mes.Create_ReConnect();
    if (!Request(ask, mes))
        Fail(failure);
    if (!ask.m_Answer.Parse_ParReConnect(number, number2, count, list, capacity))
        Fail(failure);
}

void CSendDisp::GetGroupErr(int group, int& state)
{
    state = 0;
    const char* failure = "Not receive GroupErr";
    Ask ask(askGetGroupErr, group, 0, this);
    CMesDisp mes;
    mes.Create_GetGroupErr(group);
    if (!Request(ask, mes))
        Fail(failure);
    // Takes the group number, which Answers has already compared with the one asked for.
    int g = 0;
    if (!ask.m_Answer.Parse_GroupErr(g, state))
        Fail(failure);
}

bool CSendDisp::NextSost(int lift, int& group, DBString& name, CSostDev::bitLB& bit)
{
    Ask ask(askNextSost, lift, 0, this);
    CMesDisp mes;
    mes.Create_GetNextState(lift);
    if (!Request(ask, mes))
        Fail("Not receive NextSost");
    int l = 0, end = 0, b = 0;
    if (!ask.m_Answer.Parse_NextState(l, end, b, group, name))
        Fail("Bad format NextState");
    bit = static_cast<CSostDev::bitLB>(b);
    // Only the lowest bit of end decides: 0 and 2 give true, 1 and 3 give false. The group, name
    // and bit are filled in either way.
    return (end & 1) == 0;
}

void CSendDisp::StateCar(int lift, DBString& text, DBTime& first, DBTime& second)
{
    const char* failure = "Not receive StateCar";
    Ask ask(askStateCar, lift, 0, this);
    CMesDisp mes;
    mes.Create_GetStateCar(lift);
    if (!Request(ask, mes))
        Fail(failure);
    int l = 0;
    if (!ask.m_Answer.Parse_StateCar(l, text, first, second))
        Fail(failure);
}

void CSendDisp::OpenLog(int& count, DBTime start, DBTime end, int lift, int selector, int value, int number2,
                        int number, int flags, const wchar_t* text1, const wchar_t* text2, const wchar_t* text3)
{
    const char* failure = "Not receive StateOpenLog";
    Ask ask(askOpenLog, 0, 0, this);
    CMesDisp mes;
    // The order differs from this method's own parameters: number and flags come before selector,
    // value and number2. All are plain ints, so the compiler will not notice a swap. A message
    // that cannot be built fails at once, without a wait.
    if (!mes.Create_OpenLog(start, end, lift, number, flags, selector, value, number2, text1, text2, text3))
        Fail(failure);
    if (!Request(ask, mes))
        Fail(failure);
    int result = 0, n = 0;
    // A nonzero result fails like a missing reply, and count is written only after this check, so
    // the caller's value survives a failure.
    if (!ask.m_Answer.Parse_StateOpenLog(result, n) || result != 0)
        Fail(failure);
    count = n;
}

void CSendDisp::EventLog(long record, TAVRCloud::EventA& event)
{
    const char* failure = "Not receive EventLog";
    // The narrowed number is both sent and used as the key, so the comparison in Answers is made
    // on the same value.
    const int number = static_cast<int>(record);
    Ask ask(askEventLog, number, 0, this);
    CMesDisp mes;
    mes.Create_GetEventLog(number);
    if (!Request(ask, mes))
        Fail(failure);
    int r = 0, codLift = 0, flags = 0, extra = 0, icon = 0, num = 0, tbl = 0, keySrv = 0;
    unsigned long long codEvent = 0;
    DBTime time;
    CSostDev sost;
    DBString name;
    if (!ask.m_Answer.Parse_Event(r, codEvent, codLift, time, flags, extra, icon, num, tbl, keySrv, sost, name))
        Fail(failure);
    // Keeps the bits and changes only the sign reading: a code with all 64 bits set becomes -1.
    // The event is filled only after the whole reply has parsed, so a failure leaves it untouched.
    event.CodEvent = static_cast<int64_t>(codEvent);
    event.CodLift = codLift;
    event.DataEvent = time;
    event.Sost = sost;
    event.Tbl = tbl;
    event.KeySrv = keySrv;
    event.Flags = flags;
    event.Num = num;
    event.Icon = icon;
    event.Name = name;
    event.Extra = extra;
}

void CSendDisp::TypLU(int lift, DBString& type)
{
    const char* failure = "Not receive TypLU";
    Ask ask(askTypLU, lift, 0, this);
    CMesDisp mes;
    mes.Create_GetTypLU(lift);
    if (!Request(ask, mes))
        Fail(failure);
    int l = 0;
    if (!ask.m_Answer.Parse_TypLU(l, type))
        Fail(failure);
}

void CSendDisp::ParamStatistic(int lift, DBTime& first, double& interval)
{
    const char* failure = "Not receive ParamStatist";
    Ask ask(askParamStatistic, lift, 0, this);
    CMesDisp mes;
    mes.Create_GetParamStatict(lift);
    if (!Request(ask, mes))
        Fail(failure);
    int l = 0;
    if (!ask.m_Answer.Parse_ParamStatict(l, first, interval))
        Fail(failure);
}

void CSendDisp::OpenStatistic(int& count, int lift, DBTime start, DBTime end)
{
    const char* failure = "Not receive StateOpenStatist";
    Ask ask(askOpenStatistic, 0, 0, this);
    CMesDisp mes;
    if (!mes.Create_OpenStatist(lift, start, end))
        Fail(failure);
    if (!Request(ask, mes))
        Fail(failure);
    int result = 0, n = 0;
    if (!ask.m_Answer.Parse_StateOpenStatist(result, n) || result != 0)
        Fail(failure);
    count = n;
}

void CSendDisp::GetStatistic(int record, int& lift, int& value, DBTime& time, int& numOnMain, int& timOnMain,
                             int& numOnDoor, int& timOnDoor)
{
    const char* failure = "Not receive Statist";
    Ask ask(askGetStatistic, record, 0, this);
    CMesDisp mes;
    // lift goes both ways: its incoming value is sent with the request, and the parse below puts
    // the reply's value in its place.
    mes.Create_GetStatist(record, lift);
    if (!Request(ask, mes))
        Fail(failure);
    int r = 0;
    if (!ask.m_Answer.Parse_Statist(r, lift, value, time, numOnMain, timOnMain, numOnDoor, timOnDoor))
        Fail(failure);
}

void CSendDisp::OpenCheckPoint(int& count, int lift, DBTime start, DBTime end)
{
    const char* failure = "Not receive StateOpenErr";
    Ask ask(askOpenCheckPoint, 0, 0, this);
    CMesDisp mes;
    if (!mes.Create_OpenErr(lift, start, end))
        Fail(failure);
    if (!Request(ask, mes))
        Fail(failure);
    int result = 0, n = 0;
    if (!ask.m_Answer.Parse_StateOpenErr(result, n) || result != 0)
        Fail(failure);
    count = n;
}

void CSendDisp::GetCheckPoint(int record, int& lift, int& value, int& value2, DBTime& time, int& count, u8* data,
                              int capacity)
{
    const char* failure = "Not receive Err";
    Ask ask(askGetCheckPoint, record, 0, this);
    CMesDisp mes;
    mes.Create_GetErr(record, lift);
    if (!Request(ask, mes))
        Fail(failure);
    int r = 0;
    if (!ask.m_Answer.Parse_Err(r, lift, value, value2, time, count, data, capacity))
        Fail(failure);
}

// Encodes an empty message under a key made from the prefix joined to the login, the text, the
// password's MD5 digest and Mask(). The block must have room for CPackDisp::ImageSize bytes; the
// return value is what ChangeUser passes on as its length.
int CSendDisp::MakeChangeUserProof(const wchar_t* prefix, const wchar_t* login, const wchar_t* text,
                                   const wchar_t* password, u8* block)
{
    CMesDisp empty;
    CPackDisp pack(empty);
    DBString first(prefix);
    first += login;
    DBString digest = DBString(password).Md5Hash();
    CIdeaKey key;
    key.Set2(first.c_str(), text, digest.c_str(), Mask());
    CIdeaCtx ctx;
    ctx.Key(key.m_Key);
    // Must stay after ctx.Key, which reads these bytes; clearing them earlier would key the
    // context with zeros.
    std::memset(key.m_Key, 0, sizeof(key.m_Key));
    return pack.Encoding(block, CPackDisp::ImageSize, &ctx);
}

void CSendDisp::ChangeUser(const wchar_t* prefix, const wchar_t* login, const wchar_t* text,
                           const wchar_t* password, int& result)
{
    const char* failure = "Not receive ChangeUser";
    u8 block[CPackDisp::ImageSize];
    int n = MakeChangeUserProof(prefix, login, text, password, block);
    Ask ask(askChangeUser, 0, 0, this);
    CMesDisp mes;
    if (!mes.Create_ChangeUser(n, block))
        Fail(failure);
    // The block is cleared only once the message has been built from it, and before the wait
    // begins.
    std::memset(block, 0, sizeof(block));
    if (!Request(ask, mes))
        Fail(failure);
    // The result is handed over as it came: unlike in OpenLog, no value of it throws, so the
    // caller must look at it.
    if (!ask.m_Answer.Parse_ResChangeUser(result))
        Fail(failure);
}

void CSendDisp::StatLUNode(int node, int selector, int& v1, int& v2, int& v3, int& v4, int& v5, int& v6, int& v7)
{
    const char* failure = "Not receive StatLUNode";
    Ask ask(askStatLUNode, node, selector, this);
    CMesDisp mes;
    mes.Create_GetStatLUNode(node, selector, 0);
    if (!Request(ask, mes))
        Fail(failure);
    int n = 0, s = 0;
    if (!ask.m_Answer.Parse_StatLUNode(n, s, v1, v2, v3, v4, v5, v6, v7))
        Fail(failure);
}

void CSendDisp::TCPData(DBGUID guid, CMesDisp::typTCPData kind, int size, int& result, int& value)
{
    const char* failure = "Not receive GetData";
    Ask ask(askTCPData, 0, 0, this);
    // Set before Request lists the ask, since Answers compares this guid with the one in the
    // reply; kind and size play no part in the match.
    ask.m_Guid = guid;
    CMesDisp mes;
    // value is sent with the request and then overwritten from the reply, so the caller must set
    // it beforehand.
    mes.Create_TCPData(guid, kind, size, value);
    if (!Request(ask, mes))
        Fail(failure);
    DBGUID g;
    if (!ask.m_Answer.Parse_ConfTCPData(g, result, value))
        Fail(failure);
}

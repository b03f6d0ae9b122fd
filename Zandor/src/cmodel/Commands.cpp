// The commands the console sends to the dispatch server through its session: messages put
// into the send window, blocking requests, and the saving of the structure and profiles.
#include "cmodel/CloudStrPult.h"

#include "base/ErrorXML.h"
#include "disp/MesDisp.h"
#include "disp/SendDisp.h"
#include "text/StringTable.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

using namespace TAVRCloud;

namespace {

// Turns a missing session into an ErrorXML carrying the caller's text, so a request can be chained
// straight onto the result without a null check.
CModelSession& SessionOr(const char* failure)
{
    CModelSession* s = CModelHost::Get().Session();
    if (s == nullptr)
        throw ErrorXML(failure);
    return *s;
}

// The pop-up of a save that failed: its headline, and under it the cause when the cause is
// the user's to act on (a document larger than the protocol's part count carries, which no
// retry mends); any other cause is the error log's.
DBString FailedSaveText(int headline, const ErrorXML& e)
{
    DBString text = _S_(headline);
    // The cause is recognised by comparing whole strings: only an error whose text equals
    // OverLimitText(false) exactly gets the second line, so that text must not be decorated on its
    // way here.
    if (e.m_Text == CSendDisp::OverLimitText(false))
    {
        text += L"\n";
        text += e.m_Text;
    }
    return text;
}

}  // namespace

// The result is true even without a session, in which case the message is dropped. For the
// commands below, true therefore means that the message was built, not that the server has it.
bool CTeam::Send(const CMesDisp& mes)
{
    if (CModelSession* s = CModelHost::Get().Session())
        s->SendMes(mes);
    return true;
}

void CTeam::LogFailure(const ErrorXML& e)
{
    CModelHost::Get().PutErr(e.m_Text, e.m_Code, false);
}

// Runs a request and turns an ErrorXML into a log entry and false; any other exception passes
// through. Output arguments captured by reference may already have been touched when the request
// throws, which is why callers reset them or count into a local.
template <class F>
bool CTeam::Checked(F&& request)
{
    try
    {
        request();
        return true;
    }
    catch (const ErrorXML& e)
    {
        LogFailure(e);
        return false;
    }
}

// ---- messages without an answer --------------------------------------------------------

bool CTeam::SubscripDial(int lift, bool on)
{
    CMesDisp m;
    // The flag is inverted on the wire: on sends 0 and off sends 1. As in the other commands here,
    // && keeps a message that could not be built from being sent.
    return m.Create_SubscDial(lift, on ? 0 : 1) && Send(m);
}

bool CTeam::OpenScan(int lift)
{
    CMesDisp m;
    return m.Create_OpenScanState(lift) && Send(m);
}

bool CTeam::CleanErr(int lift)
{
    CMesDisp m;
    return m.Create_CleanErr(lift) && Send(m);
}

bool CTeam::MngOutput(int lift, bool on, int len, const unsigned char* data)
{
    // An empty block given as null is replaced by the address of this byte, so the builder gets a
    // valid pointer with length 0. Null with a non-zero length is passed on unchanged.
    static const unsigned char zero = 0;
    CMesDisp m;
    return m.Create_MngOutput(lift, on ? 1 : 0, len, len == 0 && data == nullptr ? &zero : data) && Send(m);
}

bool CTeam::GradOff(int lift)
{
    CMesDisp m;
    return m.Create_GradOff(lift) && Send(m);
}

bool CTeam::TestGGS(int lift)
{
    CMesDisp m;
    return m.Create_TestGGS(lift) && Send(m);
}

bool CTeam::Suspend(int lift)
{
    CMesDisp m;
    return m.Create_Suspend(lift) && Send(m);
}

bool CTeam::RefreshLU(int lift)
{
    CMesDisp m;
    return m.Create_RefreshLU(lift) && Send(m);
}

bool CTeam::SendMsg(int lift, unsigned char cmd, int len, const unsigned char* data)
{
    static const unsigned char zero = 0;
    CMesDisp m;
    return m.Create_SendMsg(lift, cmd, len, len == 0 && data == nullptr ? &zero : data) && Send(m);
}

bool CTeam::SubscMsg(int lift, int mode)
{
    CMesDisp m;
    return m.Create_SubscMsg(lift, mode) && Send(m);
}

bool CTeam::SetFlagsCheckPoint(int a, int b, int c)
{
    CMesDisp m;
    return m.Create_StateErr(a, b, c) && Send(m);
}

bool CTeam::CloseStatDriv()
{
    // The counter is shared by the statistics and the check points. Zeroing it on either close
    // makes both GetStatDriv and GetCheckPoint refuse every record number until the next
    // successful open, even if the close message cannot be built.
    m_countRec = 0;
    CMesDisp m;
    return m.Create_CloseStatist() && Send(m);
}

bool CTeam::CloseCheckPoint()
{
    m_countRec = 0;
    CMesDisp m;
    return m.Create_CloseErr() && Send(m);
}

bool CTeam::PutLogMes(const EventA& rec)
{
    // An administrator's console reports success without sending the event.
    if (CModelHost::Get().IsAdmin())
        return true;
    CMesDisp m;
    return m.Create_Event(0, 0, rec.CodLift, rec.DataEvent, rec.Flags, 0, rec.Icon, rec.Num, rec.Tbl, rec.KeySrv,
                          rec.Sost, rec.Name.c_str()) &&
           Send(m);
}

// ---- requests that wait for the server -------------------------------------------------

bool CTeam::GetStatusGroup(int lift, int& state)
{
    state = 0;
    // Not wrapped in Checked: with no session the ErrorXML reaches the caller, unlike the
    // statistics requests, which log it and return false.
    SessionOr("Not receive GroupErr").GetGroupErr(lift, state);
    return true;
}

bool CTeam::NextSost(int lift, int& group, DBString& text, CSostDev::bitLB& bit)
{
    // The group is received in a local, so the caller's value survives an answer of false or an
    // exception; text and bit are handed to the session directly and have no such protection.
    int g = 0;
    bool r = SessionOr("Not receive NextSost").NextSost(lift, g, text, bit);
    if (r)
        group = g;
    return r;
}

bool CTeam::StateCar(int lift, DBString& text, DBTime& begin, DBTime& end)
{
    begin = DBTime();
    end = DBTime();
    SessionOr("Not receive StateCar").StateCar(lift, text, begin, end);
    return true;
}

bool CTeam::ParamStatDriv(int lift, DBTime& first, double& interval)
{
    first = DBTime();
    interval = 0;
    return Checked([&] { SessionOr("Not receive ParamStatist").ParamStatistic(lift, first, interval); });
}

bool CTeam::OpenStatDriv(int& count, int lift, DBTime from, DBTime to)
{
    // Both counts are zero while the request runs, so a failed open leaves no record readable. The
    // answer goes into n and is published only on success: if the server reports 250, records 1 to
    // 250 become valid for GetStatDriv.
    count = m_countRec = 0;
    int n = 0;
    const bool ok = Checked([&] { SessionOr("Not receive StateOpenStatist").OpenStatistic(n, lift, from, to); });
    count = m_countRec = ok ? n : 0;
    return ok;
}

bool CTeam::GetStatDriv(int n, int& lift, int& value, DBTime& time, int& v1, int& v2, int& v3, int& v4)
{
    // Record numbers start at 1. A number outside the opened range is refused without asking the
    // server; with nothing open the count is 0, so even n = 1 fails.
    if (n < 1 || n > m_countRec)
        return false;
    return Checked([&] { SessionOr("Not receive Statist").GetStatistic(n, lift, value, time, v1, v2, v3, v4); });
}

bool CTeam::OpenCheckPoint(int& count, int lift, DBTime from, DBTime to)
{
    // This overwrites the same counter that OpenStatDriv sets, so the two lists cannot be read
    // side by side: the range check follows whichever was opened last.
    count = m_countRec = 0;
    int n = 0;
    const bool ok = Checked([&] { SessionOr("Not receive StateOpenErr").OpenCheckPoint(n, lift, from, to); });
    count = m_countRec = ok ? n : 0;
    return ok;
}

bool CTeam::GetCheckPoint(int n, int& lift, int& value, int& value2, DBTime& time, int& count,
                          unsigned char* data, unsigned long len)
{
    if (n < 1 || n > m_countRec)
        return false;
    // The session takes an int capacity. A null buffer counts as 0 bytes, and a length above
    // INT_MAX is clamped rather than wrapped to a negative number: where long has 64 bits,
    // 3000000000 becomes 2147483647.
    const int capacity = data == nullptr ? 0 : static_cast<int>(std::min<unsigned long>(len, INT_MAX));
    return Checked(
        [&] { SessionOr("Not receive Err").GetCheckPoint(n, lift, value, value2, time, count, data, capacity); });
}

bool CTeam::ChangeUser(const wchar_t* a, const wchar_t* b, const wchar_t* c, int& result)
{
    result = 0;
    return Checked([&] {
        // Held in a local so that the pointer from c_str() stays valid for the whole blocking
        // call. Null arguments are sent as empty strings.
        const DBString login = CModelHost::Get().Login();
        SessionOr("Not receive ChangeUser").ChangeUser(login.c_str(), a ? a : L"", b ? b : L"", c ? c : L"", result);
    });
}

// ---- structure and profiles ------------------------------------------------------------

bool CTeam::SendDocument(const std::string& xml, bool structure, int kind, int& code)
{
    // Tries the bulk channel first when it is configured and falls back to the blocking session
    // request if that does not take the document. The result is true exactly when code ends as 0;
    // a missing session ends in an ErrorXML, which both save methods catch.
    CModelHost& h = CModelHost::Get();
    DBString text(xml);
    code = -1;
    if (h.BulkTCP() > 0)
    {
        // A profile is logged by its length only: its text is the operator's private layout
        // and settings, and no document body goes to a log.
        if (!structure)
            h.Put(DBString().Format(L"CTeam::SaveProfile: %zu characters", text.size()), false);
        // The document travels as UTF-16 with the low byte first, written byte by byte so that the
        // host's byte order does not matter. For example, U+0416 becomes 0x16, 0x04. No terminator
        // is appended.
        std::u16string u16 = text.ToU16();
        std::vector<unsigned char> bytes;
        bytes.reserve(u16.size() * 2);
        for (char16_t c : u16)
        {
            bytes.push_back(static_cast<unsigned char>(c & 0xFF));
            bytes.push_back(static_cast<unsigned char>(c >> 8));
        }
        CModelSession* s = h.Session();
        // The third argument tells the two documents apart, 4 for the structure and 3 for a
        // profile; only a profile carries its kind. A refusal here is not an error yet, as control
        // drops to the request below.
        if (s != nullptr && s->SendData(bytes.data(), bytes.size(), structure ? 4 : 3, structure ? 0 : kind))
        {
            code = 0;
            return true;
        }
    }
    CModelSession& s = SessionOr(structure ? "Not delivered struct" : "Not receive Profil");
    if (structure)
        s.SaveStruct(text.c_str(), code);
    else
        s.SaveProfile(kind, text.c_str(), code);
    return code == 0;
}

bool CTeam::SaveProfile(int kind, const std::string& xml)
{
    CModelHost& h = CModelHost::Get();
    h.Put(_S_(34119), false);
    h.InfoMsg(_S_(34119), false, 2);
    try
    {
        // Starts as a failure value, so code can only read 0 after a transfer that succeeded. A
        // refusal and an exception both end at the final return false; they differ in the pop-up
        // text and in what is logged.
        int code = -1;
        if (SendDocument(xml, false, kind, code))
        {
            h.Put(_S_(34120), false);
            h.InfoMsg(_S_(34120), false, 2);
            return true;
        }
        h.Put(_S_(34121), false);
        h.InfoMsg(_S_(34121), true, 600);
    }
    catch (const ErrorXML& e)
    {
        h.InfoMsg(FailedSaveText(34121, e), true, 600);
        LogFailure(e);
    }
    // The server did not take the profile: the caller must not take it for saved.
    return false;
}

bool CTeam::SaveAll()
{
    // False also means that there was nothing to save, so a caller cannot treat it as a failed
    // transfer without checking IsModify first.
    if (!IsModify())
        return false;
    CModelHost& h = CModelHost::Get();
    std::string xml;
    XMLStr(xml);
    h.Put(DBString(L"CTeam::SaveAll: "), false);
    // The handle is kept so that the progress pop-up can be closed after success, refusal or an
    // ErrorXML alike. The failure pop-ups are separate and are not closed here.
    int pop = h.InfoMsg(_S_(30232), false, 2);
    bool ok = false;
    try
    {
        int code = -1;
        if (SendDocument(xml, true, 0, code))
        {
            h.Put(DBString(L"CTeam::SaveAll - struct saved"), false);
            // Only what the server accepted counts as saved; a failed transfer keeps every
            // modified mark so that the next save sends the edits again.
            ClearModify();
            ok = true;
        }
        else
        {
            h.InfoMsg(_S_(30233), true, 600);
            DBString line;
            line.Format(L"CTeam::SaveAll - struct not saved, cod=%d", code);
            h.Put(line, false);
        }
    }
    catch (const ErrorXML& e)
    {
        h.InfoMsg(FailedSaveText(30233, e), true, 600);
        LogFailure(e);
    }
    h.CloseInfoMsg(pop);
    return ok;
}

// ---- intercom --------------------------------------------------------------------------

// The conversation is set on the window thread and read by the voice engines' threads and
// the session's receive thread.
namespace {
// One lock for the point and the identifier together, shared by every CTeam object; access to
// either field outside it could pair values of two conversations.
std::mutex g_GgsMutex;
}  // namespace

bool CTeam::OnGGS(const CLift*, int point)
{
    std::lock_guard lk(g_GgsMutex);
    m_pointGGS = point;
    // A fresh identifier per call lets readers tell two conversations apart even when they use the
    // same point.
    m_guidGGS.Generate();
    return true;
}

bool CTeam::OffGGS(const CLift*)
{
    std::lock_guard lk(g_GgsMutex);
    // Only the identifier is reset; the point keeps its last value, so the end of a conversation
    // has to be read from the identifier.
    m_guidGGS = DBGUID();
    return true;
}

void CTeam::GetGGS(int& point, DBGUID& guid) const
{
    std::lock_guard lk(g_GgsMutex);
    point = m_pointGGS;
    guid = m_guidGGS;
}

// ---- lift forms ------------------------------------------------------------------------

void CLift::SetOtl()
{
    // The snapshot in m_sostOtl is a copy with bit 10 cleared, while m_Sost itself is untouched.
    // The local state changes even when the lift has no team; only the message to the server
    // depends on one.
    m_sostIcon = sostDeferred;
    m_sostOtl = m_Sost;
    m_sostOtl.clrBit(10);
    if (CTeam* t = TeamZ())
        t->Suspend(m_IdDB);
}

void CLift::OnGgslift(int point)
{
    if (CTeam* t = TeamZ())
        t->OnGGS(this, point);
}

void CLift::OffGgs()
{
    if (CTeam* t = TeamZ())
        t->OffGGS(this);
}

bool CLift::OpenScan()
{
    CTeam* t = TeamZ();
    return t && t->OpenScan(m_IdDB);
}

bool CLift::NextSost(int& group, DBString& text, CSostDev::bitLB& bit)
{
    CTeam* t = TeamZ();
    // A lift outside a team throws the same text as a missing session, so callers handle both in
    // one place. The plain commands return false instead.
    if (t == nullptr)
        throw ErrorXML("Not receive NextSost");
    return t->NextSost(m_IdDB, group, text, bit);
}

bool CLift::StateCar(DBString& text, DBTime& begin, DBTime& end)
{
    CTeam* t = TeamZ();
    if (t == nullptr)
        throw ErrorXML("Not receive StateCar");
    return t->StateCar(m_IdDB, text, begin, end);
}

bool CLift::CleanErr()
{
    // Set before the message goes out and kept even if it cannot be sent.
    m_sostIcon = sostRed;
    CTeam* t = TeamZ();
    return t && t->CleanErr(m_IdDB);
}

bool CLift::MngOutput(bool on, int len, const unsigned char* data)
{
    CTeam* t = TeamZ();
    return t && t->MngOutput(m_IdDB, on, len, data);
}

bool CLift::GradOff()
{
    CModelHost& h = CModelHost::Get();
    // The lift's mask must share at least one bit with any of the three rights. With masks 1, 4
    // and 0 the union is 5, so a lift with access 4 passes and one with 2 is refused; access 0
    // never passes.
    unsigned groups = h.Rights(RootA::AccessModif) | h.Rights(RootA::AccessAdm) | h.Rights(RootA::AccessOff);
    if ((static_cast<unsigned>(m_Access) & groups) == 0)
        return false;
    CTeam* t = TeamZ();
    return t && t->GradOff(m_IdDB);
}

bool CLift::TestGGS()
{
    CTeam* t = TeamZ();
    return t && t->TestGGS(m_IdDB);
}

void CLift::MngSelect()
{
    m_isSelected = !m_isSelected;
    CModelHost::Get().ReSetIcon(this);
}

bool CLift::IsSuppREQ() const
{
    // Type 6 is excluded whatever its m_suppReq flag says.
    return m_Typ != 6 && m_suppReq;
}

bool CLift::Start()
{
    // The flag records the dialog on this side, so it stays set even when the subscription could
    // not be sent and false is returned.
    m_dialogOpen = true;
    CTeam* t = TeamZ();
    return t && t->SubscripDial(m_IdDB, true);
}

bool CLift::Stop()
{
    m_dialogOpen = false;
    CTeam* t = TeamZ();
    return t && t->SubscripDial(m_IdDB, false);
}

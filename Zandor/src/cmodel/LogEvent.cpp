// Journal query records: the record with its lift and position, the cache of fetched
// records and the team's query operations.
#include "cmodel/CloudStrPult.h"

#include "base/ErrorXML.h"
#include "disp/MesDisp.h"
#include "text/StringTable.h"

using namespace TAVRCloud;

// Brings journal records from the server session to the caller, each tied to its lift in the
// model. OpenLog sets the count that EventLog checks numbers against; EventLog asks the session
// only for records the cache lacks. Assigning a record runs Unpack, which finds the lift from
// CodLift for MesRec and LiftID to use. Record numbers hold within one query, so OpenLog and
// CloseLog both empty the cache.
LogEvent& LogEvent::operator=(const EventA& e)
{
    CodEvent = e.CodEvent;
    CodLift = e.CodLift;
    DataEvent = e.DataEvent;
    Sost = e.Sost;
    Tbl = e.Tbl;
    KeySrv = e.KeySrv;
    Flags = e.Flags;
    Num = e.Num;
    Icon = e.Icon;
    Name = e.Name;
    Extra = e.Extra;
    Unpack();
    return *this;
}

LogEvent& LogEvent::operator=(const LogEvent& o)
{
    if (this == &o)
        return *this;
    *this = static_cast<const EventA&>(o);
    m_Lift = o.m_Lift;
    m_NumRec = o.m_NumRec;
    Unpack();
    return *this;
}

void LogEvent::Unpack()
{
    EventA::Unpack();
    // A zero CodLift leaves m_Lift as it was, so EventLog nulls it before reusing a record.
    if (CodLift == 0)
        return;
    m_Lift = nullptr;
    if (CCloud* root = CCloud::s_Main)
        for (size_t i = 0; i < root->m_Child.size() && m_Lift == nullptr; ++i)
            m_Lift = root->Team(i)->FindLift(CodLift);
}

DBString LogEvent::MesRec() const
{
    if (Flags & s_FlagOper)
        return _S_(33122);
    if (m_Lift != nullptr)
        return CLiftB::nameTypDev(m_Lift->m_TypLift);
    return _S_(42000);
}

DBString UnknownLift(int codLift)
{
    if (codLift == 0)
        return DBString();
    return DBString().Format(_S_(36793).c_str(), codLift);
}

DBString LogEvent::LiftID() const
{
    if (m_Lift == nullptr)
        return UnknownLift(CodLift);
    CTeamB* team = m_Lift->Team();
    if (team != nullptr && team->AdrLift != 0)
    {
        if (auto* l = dynamic_cast<CLift*>(m_Lift))
            return l->RAdr();
        return m_Lift->RAdr();
    }
    return m_Lift->m_ID;
}

bool CArrLogEvent::Get(LogEvent& rec) const
{
    auto it = m_Map.find(rec.m_NumRec);
    if (it == m_Map.end())
        return false;
    // The assignment looks a nonzero CodLift up again, so the stored lift pointer is not relied
    // on.
    rec = it->second;
    return true;
}

void CArrLogEvent::Put(const LogEvent& rec)
{
    // A number already held keeps its first record, since emplace does not overwrite.
    m_Map.emplace(rec.m_NumRec, rec);
}

bool CTeam::OpenLog(int& count, const DBTime& from, const DBTime& to, int a1, int a2, int a3, int a4, int a5,
                    int a6, const DBString& t1, const DBString& t2, const DBString& t3)
{
    count = 0;
    m_countRec = 0;
    m_logEvents.Clear();
    try
    {
        CModelSession* s = CModelHost::Get().Session();
        if (s == nullptr)
            throw ErrorXML("Not receive StateOpenLog");
        int n = 0;
        s->OpenLog(n, from, to, a1, a2, a3, a4, a5, a6, t1.c_str(), t2.c_str(), t3.c_str());
        count = n;
        m_countRec = n;
        return true;
    }
    catch (const ErrorXML& e)
    {
        count = 0;
        m_countRec = 0;
        LogFailure(e);
        return false;
    }
}

bool CTeam::EventLog(int n, LogEvent& rec)
{
    rec.Clear();
    rec.m_NumRec = n;
    rec.m_Lift = nullptr;
    // Numbers start at 1: with three records, 0 and 4 are refused without a request.
    if (n < 1 || n > m_countRec)
        return false;
    if (!m_logEvents.Get(rec))
    {
        try
        {
            CModelSession* s = CModelHost::Get().Session();
            if (s == nullptr)
                throw ErrorXML("Not receive EventLog");
            EventA got;
            s->EventLog(n, got);
            rec = got;
            rec.m_NumRec = n;
            m_logEvents.Put(rec);
        }
        catch (const ErrorXML& e)
        {
            LogFailure(e);
            return false;
        }
    }
    // A hidden record also gives false, though it is filled in and cached like the others.
    return (static_cast<uint32_t>(rec.Flags) & LogEvent::s_FlagHidden) == 0;
}

bool CTeam::CloseLog()
{
    // Forgotten before sending, so EventLog refuses every number even if Send fails.
    m_countRec = 0;
    m_logEvents.Clear();
    CMesDisp m;
    m.Create_CloseLog();
    return Send(m);
}

#include "ask/ReDirectDB.h"

#include "sql/SDBApp.h"

#include "disp/MesDisp.h"

namespace TAVRCloud {

ReDirectDB::ReDirectDB(SDBOper* query, ReportHost& host) : m_pQuery(query), m_Host(host) {}

int ReDirectDB::Channel() const
{
    SDBConnect* c = m_pQuery->GetConnect();
    return c ? c->Number() : 0;
}

bool ReDirectDB::RmtFailed() const
{
    return m_bFailed || (!m_Host.IsTransit() && m_pQuery->SelFailed());
}

DBString ReDirectDB::FailCause() const
{
    if (m_Host.IsTransit())
        return m_Host.RemoteError(Channel());
    SDBConnect* c = m_pQuery->GetConnect();
    return c ? c->LastError() : DBString();
}

bool ReDirectDB::InitSelRmt()
{
    m_bFailed = false;
    if (!m_Host.IsTransit())
        return m_pQuery->SDBOper::InitSel();
    unsigned char buf[s_BufSize];
    const int n = m_pQuery->CreateRemoteSel(buf, s_BufSize);
    if (n <= 0) {
        m_bFailed = true;
        return false;
    }
    if (!m_Host.RemoteInitSel(Channel(), n, buf)) {
        m_bFailed = true;
        return false;
    }
    return true;
}

bool ReDirectDB::GetSelRmt()
{
    if (!m_Host.IsTransit())
        return m_pQuery->SDBOper::GetSel();
    unsigned char buf[s_BufSize];
    int len = 0;
    if (!m_Host.RemoteGetSel(Channel(), len, buf, s_BufSize)) {
        m_bFailed = true;
        return false;
    }
    if (len <= 0)
        return false;
    if (!m_pQuery->AcceptRemoteSel(buf, len)) {
        SDBApp::LogErr(L"SDBOper::AcceptRemoteSel - bad arguments: " + m_pQuery->GetSQL(), 0, true);
        m_bFailed = true;
        return false;
    }
    if (!CMesDisp::s_ConvertToUTC)
        return true;
    bool dates = false;
    for (int i = 0;; ++i) {
        SDBField* f = m_pQuery->allField(i);
        if (!f)
            break;
        if (f->Type() != SQL_DATETIME)
            continue;
        dates = true;
        auto* d = static_cast<SDBDate*>(f);
        const DBTime t = *d;
        if (t.IsEmpty())
            continue;
        *d = t + DBTimeSpan(0, 0, CMesDisp::s_Bias, 0);
    }
    if (dates)
        m_pQuery->unLink();
    return true;
}

bool ReDirectDB::CancelRmt()
{
    if (!m_Host.IsTransit())
        return m_pQuery->SDBOper::Cancel();
    return m_Host.RemoteCancelSel(Channel());
}

DBTime ConverFromLocalToServer(const DBTime& t)
{
    return t + DBTimeSpan(0, 0, -CMesDisp::s_Bias, 0);
}

DBTime ToServerTime(const DBTime& t)
{
    return CMesDisp::s_ConvertToUTC && !t.IsEmpty() ? ConverFromLocalToServer(t) : t;
}

}  // namespace TAVRCloud

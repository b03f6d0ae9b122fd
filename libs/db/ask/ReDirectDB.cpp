/*
 * Runs a query's select, fetch and cancel either directly through SDBOper or as requests over the
 * host's link, asking IsTransit at each step. InitSelRmt clears the previous outcome and starts
 * the select, then GetSelRmt is called until it returns false. RmtFailed then tells a failure from
 * the end of the rows.
 */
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
        return m_Cause;
    SDBConnect* c = m_pQuery->GetConnect();
    return c ? c->LastError() : DBString();
}

void ReDirectDB::Failed()
{
    // Taken now: the channel's next request (the cancel that follows a failure, say) is
    // another request with an outcome of its own.
    m_Cause = m_Host.RemoteError(Channel());
    m_bFailed = true;
}

bool ReDirectDB::InitSelRmt()
{
    m_bFailed = false;
    m_Cause.clear();
    // The qualified call bypasses virtual dispatch: AskB overrides InitSel to come back here, so a
    // plain call would recurse without end.
    if (!m_Host.IsTransit())
        return m_pQuery->SDBOper::InitSel();
    unsigned char buf[s_BufSize];
    const int n = m_pQuery->CreateRemoteSel(buf, s_BufSize);
    if (n <= 0) {
        m_Cause = s_TooLong;
        SDBApp::LogErr(m_Cause + L": " + m_pQuery->GetSQL(), 0, true);
        m_bFailed = true;
        return false;
    }
    if (!m_Host.RemoteInitSel(Channel(), n, buf)) {
        Failed();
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
        Failed();
        return false;
    }
    // The end of the rows: m_bFailed stays false, so RmtFailed does not report it.
    if (len <= 0)
        return false;
    if (!m_pQuery->AcceptRemoteSel(buf, len)) {
        m_Cause = s_BadRow;
        SDBApp::LogErr(m_Cause + L": " + m_pQuery->GetSQL(), 0, true);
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
    // Runs after the shift, so that whatever a query's unLink takes from its date fields is in
    // local time.
    if (dates)
        m_pQuery->unLink();
    return true;
}

bool ReDirectDB::CancelRmt()
{
    if (!m_Host.IsTransit())
        return m_pQuery->SDBOper::Cancel();
    // m_bFailed and m_Cause stay untouched, so a select's failure can still be asked about after
    // its cancel.
    return m_Host.RemoteCancelSel(Channel());
}

DBTime ConverFromLocalToServer(const DBTime& t)
{
    // With s_Bias at 180, 12:00 becomes 09:00; GetSelRmt adds the same 180 minutes back to dates
    // it reads.
    return t + DBTimeSpan(0, 0, -CMesDisp::s_Bias.load(), 0);
}

DBTime ToServerTime(const DBTime& t)
{
    return CMesDisp::s_ConvertToUTC && !t.IsEmpty() ? ConverFromLocalToServer(t) : t;
}

}  // namespace TAVRCloud

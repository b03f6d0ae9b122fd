// The status document: fetched by the refresh after a connect or a stale span, and again
// whenever a lift's state could not be put in the server's order. It carries no time of its
// own; where it stands is known from when it was asked for and what had come by then.
#include "session/RemoteDisp.h"

#include "ZandorLogs.h"
#include "disp/BulkTCP.h"

#include "base/ErrorXML.h"

bool CSendRemoteDisp::StatusProc(void* session)
{
    auto* s = static_cast<CSendRemoteDisp*>(session);
    if (!s->FetchStatus())
    {
        // The doubt stays: asked again once the server has had a while.
        s->m_StatusRetryAt = s->Now() + CStalePicture::s_Retry;
        s->m_StatusAsked = true;
    }
    return true;
}

void CSendRemoteDisp::AskStatus()
{
    DoubtState();
    m_StatusAsked = true;
}

bool CSendRemoteDisp::FetchStatus()
{
    // Made by the server after it was asked for, so after every event taken by then; how
    // long after, only the time it took to come tells. A server's clock not learnt yet
    // leaves the keys to tell.
    // Every doubt about a lift's state raised by now is settled by this document once it is
    // loaded; one raised later waits for the next.
    const unsigned long long doubts = m_Stale.BeginState();
    const unsigned run = m_Run;
    const unsigned long long taken = m_Seen.Top();
    std::time_t offset = 0;
    const bool clock = ServerOffset(offset);
    // The server's offset is counted from the session's monotonic clock.
    auto mono = [this] { return static_cast<std::time_t>(Now().time_since_epoch().count()); };
    const std::time_t asked = mono();
    try
    {
        CReceiveData fetch(*this, m_Host->PortData());
        DBString text = fetch.GetData(CMesDisp::tcpStatus);
        // An empty text is a document that did not come whole.
        if (text.empty())
            return false;
        // The server's clock is learnt to the second: a second's margin either side.
        const CLiftOrder order = clock ? CLiftOrder::Status(run, taken, asked + offset - 1, mono() + offset + 1, -1)
                                       : CLiftOrder::Status(run, taken, 0, 0, -1);
        // The status document carries the units' keys: its size goes to the log, not its text.
        if (CBadLog* log = m_Host->BadLog())
            log->Put(DBString().Format(L"Status document: %zu characters", text.size()), false);
        std::string utf8 = text.ToStr();
        DBString().swap(text);
        m_Host->TakeStatus(std::move(utf8), order, [this, doubts, dropped = m_StatusDropped](int doubtful) {
            // Dropped unloaded: nothing is settled, and the session may be gone by now.
            if (doubtful == ISessionHost::s_StatusDropped)
            {
                dropped->store(true);
                return;
            }
            if (doubtful > 0)
                AskStatus();
            m_Stale.StateCame(doubts);
        });
        return true;
    }
    catch (const ErrorXML& e)
    {
        if (e.m_Code > 0)
            if (CBadLog* log = m_Host->BadLog())
                log->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
}

#pragma once
// Every select of a report query runs either on the program's own connection or, in transit
// mode, on the dispatch server: the query's select travels as a select request through the
// program's link to the server and its rows come back as row records. ReDirectDB makes the
// choice at every call; it also shifts times between local and server time when the server
// asks for it.

#include "sql/SDBOper.h"

#include "base/DBTime.h"

#include <cstdint>

namespace TAVRCloud {

// What the report queries need of the program that runs them (the report program's
// application object implements it).
class ReportHost
{
public:
    virtual ~ReportHost() = default;
    // Connection 0, or 1 for a query that runs while a select of connection 0 is read; the
    // same numbers name the two SQL channels of the link to the server.
    virtual SDBConnect* ReportConnect(int number) = 0;
    // Database access through the dispatch server; read at every select.
    virtual bool IsTransit() = 0;
    // The code of the dispatch team the program loaded.
    virtual int32_t TeamCode() = 0;
    // The team code of the logged-in user (events without a lift).
    virtual int32_t UserTeamCode() = 0;
    // The SQL requests of the link to the dispatch server: start a select (a request of at
    // most 4096 bytes), fetch the next row record (length 0: no row), close the select.
    virtual bool RemoteInitSel(int channel, int length, const unsigned char* request) = 0;
    virtual bool RemoteGetSel(int channel, int& length, unsigned char* buffer, int size) = 0;
    virtual bool RemoteCancelSel(int channel) = 0;
    // Why the last failed request of a channel failed (the server's text, or the link's).
    virtual DBString RemoteError(int) { return DBString(); }
};

class ReDirectDB
{
public:
    static constexpr int s_BufSize = 4096;
    // The causes of the failures found here rather than by the database or the server.
    static constexpr const wchar_t* s_TooLong = L"SDBOper::CreateRemoteSel - the select does not fit its request";
    static constexpr const wchar_t* s_BadRow = L"SDBOper::AcceptRemoteSel - bad arguments";

    ReDirectDB(SDBOper* query, ReportHost& host);

    bool InitSelRmt();
    bool GetSelRmt();
    bool CancelRmt();
    // True when the last select ended by a failure (transport, a malformed row, the
    // database) rather than at the end of its rows.
    bool RmtFailed() const;
    // The cause of that failure as the database or the server told it (the driver's state
    // and text, or the server's answer); empty when it is not known.
    DBString FailCause() const;

    ReportHost& Host() const { return m_Host; }

protected:
    SDBOper* m_pQuery;

private:
    int Channel() const;
    // A request of the server link failed: its cause is kept.
    void Failed();
    ReportHost& m_Host;
    bool m_bFailed = false;
    DBString m_Cause;  // transit: why the last select failed
};

// A local time as the server keeps it (minus CMesDisp::s_Bias minutes).
DBTime ConverFromLocalToServer(const DBTime& t);
// A time argument of a report query: converted when the server asks for it.
DBTime ToServerTime(const DBTime& t);

// A report query: its table class on one of the program's connections with an alias, and
// every select routed through ReDirectDB.
template <class Table>
class AskB : public Table, public ReDirectDB
{
public:
    AskB(ReportHost& host, int connect, const wchar_t* alias)
        : Table(host.ReportConnect(connect), alias), ReDirectDB(this, host)
    {}
    bool InitSel() override { return InitSelRmt(); }
    bool GetSel() override { return GetSelRmt(); }
    bool Cancel() override { return CancelRmt(); }
    SDBField* allField(int i) override
    {
        if (m_Sel.empty())
            return Table::allField(i);
        return i >= 0 && static_cast<size_t>(i) < m_Sel.size() ? m_Sel[static_cast<size_t>(i)] : nullptr;
    }

protected:
    // A single-row query: the previous select ended, the new one run and its first row read,
    // then ended again; false when it did not start or found no row.
    bool FirstRow()
    {
        Cancel();
        if (!InitSel() || !GetSel())
            return false;
        Cancel();
        return true;
    }

    // The selected columns, when the query selects fewer than the table has.
    std::vector<SDBField*> m_Sel;
};

}  // namespace TAVRCloud

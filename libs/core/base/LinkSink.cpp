/*
 * Supplies a fallback sink that prints failure lines to standard error, default routes for the
 * optional reports, and a sink that writes to a program's logs. The optional reports fall through
 * to the pure methods, so a sink that overrides only those still gets them. In the log sink every
 * failure line goes to the log; the settings and the latch decide only whether a box is asked for
 * as well.
 */
#include "base/LinkSink.h"

#include "base/BaseLog.h"
#include "base/InputDrops.h"
#include "base/ToolLogs.h"
#include "text/DBString.h"

#include <cstdio>

namespace
{
// A link nobody gave a sink: its texts are not lost, they go where a program without a log
// of its own would see them.
class CStderrLinkSink : public ILinkSink
{
public:
    void BadPut(const wchar_t* text) override
    {
        std::fprintf(stderr, "%s\n", DBString(text != nullptr ? text : L"").ToStr().c_str());
    }
    void BadPutErr(const wchar_t* text, int error) override
    {
        BadPut(CBaseLog::CnvErr(text != nullptr ? text : L"", error).c_str());
    }
    void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override
    {
        BadPut(CBaseLog::CnvMes(text != nullptr ? text : L"", data, length).c_str());
    }
    void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override {}
};
}  // namespace

void ILinkSink::BadPutSend(const wchar_t* text, int error, const in6_addr&, int) { BadPutErr(text, error); }

void ILinkSink::BadPutNotice(const wchar_t* text) { BadPut(text); }

void ILinkSink::LogPutOf(typRec rec, const CIdentV7*, const in6_addr& addr, int port, const unsigned char* data,
                         int length)
{
    LogPut(rec, addr, port, data, length);
}

ILinkSink& ILinkSink::Default()
{
    static CStderrLinkSink sink;
    return sink;
}

void CErrorLogSink::BadPut(const wchar_t* text) { m_Log.Put(DBString(text), false); }

// The setting is tested first, so a report whose box is off never reaches the latch and cannot
// change what counts as news there. Error 0 is passed as -1 and bytes as -2, which keeps both
// apart from the system's positive error numbers.
bool CErrorLogSink::Shown(bool setting, int kind) const
{
    return setting && (m_Boxes.notice == nullptr || m_Boxes.notice->Fault(kind));
}

void CErrorLogSink::BadPutErr(const wchar_t* text, int error)
{
    m_Log.PutErr(text, error, Shown(m_Boxes.err, error == 0 ? -1 : error));
}

void CErrorLogSink::BadPutSend(const wchar_t* text, int error, const in6_addr& to, int port)
{
    // With refused off, Shown is not called, so the latch does not hear of this failure.
    m_Log.PutSendErr(text, error, to, port, m_Boxes.refused && Shown(m_Boxes.err, error == 0 ? -1 : error));
}

void CErrorLogSink::BadPutMes(const wchar_t* text, const unsigned char* data, int length)
{
    m_Log.PutMes(text, data, length, Shown(m_Boxes.mes, -2));
}

void CErrorLogSink::BadPutNotice(const wchar_t* text) { m_Log.Put(DBString(text), m_Boxes.notices); }

void CErrorLogSink::LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length)
{
    if (m_Packets != nullptr)
        m_Packets->Put(rec, addr, port, data, length);
}

#include "base/ToolLogs.h"

#include "base/DBTime.h"
#include "base/SysErrorText.h"

namespace {

constexpr unsigned long kQueue = 1000;

}  // namespace

CToolErrorLog::CToolErrorLog(const std::string& dir, int keep, bool filtered)
    : CBaseLog(kQueue, 5), m_Dir(dir), m_Filtered(filtered)
{
    m_KeepFiles = keep;
}

CToolErrorLog::~CToolErrorLog() { Close(); }

int CToolErrorLog::Put(const DBString& text, bool box)
{
    Write(text);
    if (box)
        ShowBox(text);
    return 1;
}

void CToolErrorLog::Write(const DBString& text)
{
    if (!m_Filtered || Filter().IsNeedToPut(text.ToStr()))
        CBaseLog::Put(text);
}

int CToolErrorLog::PutErr(const wchar_t* text, int code, bool box)
{
    // The log keeps the library's words for the code; the box tells it in the program's
    // language.
    const DBString line = CnvErr(text, code);
    if (line.empty())
        return 1;
    Write(line);
    if (box)
        ShowBox(CnvErrShown(text, code));
    return 1;
}

int CToolErrorLog::PutSendErr(const wchar_t* text, int code, const in6_addr& to, int port, bool box)
{
    // The developer searches the log for the function and the number; the person at the box
    // is told what was refused and what to check.
    Write(CnvErr(text, code));
    if (box)
        ShowBox(SendRefusedShown(to, port, code));
    return 1;
}

int CToolErrorLog::PutMes(const wchar_t* text, const unsigned char* bytes, int count, bool box)
{
    // The bytes are for whoever reads the log afterwards; a person at the box can do
    // nothing with a run of hex pairs, so the box tells the text alone.
    Write(CnvMes(text, bytes, count));
    if (box)
        ShowBox(DBString(text ? text : L""));
    return 1;
}

CToolPacketLog::CToolPacketLog(const std::string& dir, typLine layout, int keep)
    : CBaseLog(kQueue, 0), m_Dir(dir), m_Layout(layout)
{
    m_KeepFiles = keep;
}

CToolPacketLog::~CToolPacketLog() { Close(); }

std::string CToolPacketLog::Line(typLine layout, int rec, const in6_addr& address, int port, const unsigned char* bytes,
                               int length, const std::string& time)
{
    const std::string out = rec == 2 ? ">" : " ";
    const std::string in = rec == 1 ? "<" : " ";
    if (layout == lineTimeFirst)
        return time + out + ToStr(address, port) + in + StrMes(bytes, length);
    return (layout == lineV7 ? "0" : "") + out + ToStr(address, port) + time + in + StrMes(bytes, length);
}

std::string CToolPacketLog::Line(int rec, const in6_addr& address, int port, const unsigned char* bytes,
                               int length) const
{
    return Line(m_Layout, rec, address, port, bytes, length, DBTime::CurDateTime().DatTimForLog());
}

void CToolPacketLog::Put(int rec, const in6_addr& address, int port, const unsigned char* bytes, int length)
{
    if (length <= 0 || bytes == nullptr)
        return;
    PutDirect(Line(rec, address, port, bytes, length));
}

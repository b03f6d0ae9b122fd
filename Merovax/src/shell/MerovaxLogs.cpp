#include "shell/MerovaxLogs.h"

#include "base/DBTime.h"
#include "base/SysErrorText.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"


#include <wx/app.h>
#include <wx/thread.h>

namespace {

constexpr const char* kCaption = "Merovax";

}  // namespace

// ---- CBadLog -----------------------------------------------------------------------------

CBadLog::CBadLog(const std::string& pathLogs) : CErrLog(1000, 5), m_Dir(pathLogs + "bad")
{
    m_KeepFiles = 5;
    // Every line passes the repeat filter, whoever writes it (the pool, the links).
    SetFilterEveryLine(true);
}

CBadLog::~CBadLog()
{
    Close();
}

bool CBadLog::Put(const wchar_t* text, bool show)
{
    // A message already written in the last 5 minutes is not written again; the box is
    // shown every time, it answers what the user just did.
    if (Filter().IsNeedToPut(DBString(text ? text : L"").ToStr()))
        PutPassed(text);
    if (!show)
        return true;
    const wxString box = toWxString(DBString(text));
    if (wxThread::IsMain())
        TavrMessageBox(box, kCaption, wxOK | wxICON_ERROR);
    else if (wxTheApp != nullptr)
        // A worker never waits for a person: the window thread shows the box later.
        wxTheApp->CallAfter([box] { TavrMessageBox(box, kCaption, wxOK | wxICON_ERROR); });
    return true;
}

bool CBadLog::PutErr(const wchar_t* text, int code, bool show)
{
    const DBString line = CnvErr(text, code);
    if (line.empty())
        return true;
    return Put(line.c_str(), show);
}

// ---- packet logs ------------------------------------------------------------------------

CPacketLog::CPacketLog(const std::string& pathLogs, const char* dir) : CBaseLog(1000, 0), m_Dir(pathLogs + dir)
{
    m_KeepFiles = 5;
}

CPacketLog::~CPacketLog()
{
    Close();
}

void CPacketLog::Put(int type, const in6_addr& addr, int port, const unsigned char* bytes, int length)
{
    if (length <= 0)
        return;
    PutDirect(MakeLine(type, addr, port, bytes, length));
}

std::string CPortLog::Line(int type, const in6_addr& addr, int port, const unsigned char* bytes, int length)
{
    const char* mark = type == typRecSend ? ">" : type == typRecReceive ? "<" : " ";
    return DBTime::CurDateTime().DatTimForLog() + " " + ToStr(addr, port) + mark + " " + StrMes(bytes, length);
}

std::string CDispLog::Line(int type, const in6_addr& addr, int port, const unsigned char* bytes, int length)
{
    return std::string(type == typRecSend ? ">" : " ") + ToStr(addr, port) + DBTime::CurDateTime().DatTimForLog() +
           (type == typRecReceive ? "<" : " ") + StrMes(bytes, length);
}


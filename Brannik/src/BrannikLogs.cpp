#include "BrannikLogs.h"

#include "base/AppStart.h"
#include "base/DBTime.h"

std::string BrannikLogDir(const char* kind)
{
    return CAppStart::PathLogs("Brannik") + kind;
}

Logger::Logger() : CToolBadLog(BrannikLogDir("bad"), "Brannik", 5)
{
    // A fault that persists (a silent line, a flood at the relay) stands once per 5
    // minutes, whoever writes it.
    SetFilterEveryLine(true);
}

LoggerCOM::LoggerCOM() : CBaseLog(1000, 0)
{
    m_KeepFiles = 5;
}

DBString LoggerCOM::Dir()
{
    return DBString(BrannikLogDir("com"));
}

std::string LoggerCOM::Line(int rec, const unsigned char* bytes, int length)
{
    const std::string when = DBTime::CurDateTime().DatTimForLog();
    if (rec == 2)
        return "000>" + when + " " + StrMes(bytes, length);
    return "    " + when + "<" + StrMes(bytes, length);
}

void LoggerCOM::Put(int rec, const unsigned char* bytes, int length)
{
    if (length > 0)
        PutDirect(Line(rec, bytes, length));
}

LoggerDisp::LoggerDisp() : CToolPacketLog(BrannikLogDir("disp"), lineAddrFirst, 5) {}

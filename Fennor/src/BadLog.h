// The error log of the client settings configurator: HOME/TAVR/logs/Fennor/bad/,
// files C0000001.log on, the newest 5 kept.
#pragma once

#include "base/BaseLog.h"
#include "text/DBString.h"

#include <string>

class CBadLog : public CBaseLog
{
public:
    // `pathLogs` is the program's log directory with its trailing "/".
    explicit CBadLog(const std::string& pathLogs);
    ~CBadLog() override;

    DBString Dir() override { return m_Dir; }

    using CBaseLog::Put;
    // Writes the text; with `show` it also shows it in an error box captioned with the
    // program's name. Returns 1.
    int Put(const DBString& text, bool show);
    // The text of CnvErr(text, code) through Put(text, show) when it is not empty.
    int PutErr(const wchar_t* text, int code, bool show);
    // The text of CnvMes(text, bytes, count) through Put(text, show).
    int PutMes(const wchar_t* text, const unsigned char* bytes, int count, bool show);

private:
    const DBString m_Dir;
};

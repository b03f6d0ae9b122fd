// The monitor's error log, HOME/TAVR/logs/Kordale/bad/ (the newest 3 files kept): the
// tools' error log with the process tag " PID: <id>" after each line the program writes.
// The packet logs "disp" and "pro" beside it are the lifts' link logs.
#pragma once

#include "ui/ToolWindow.h"

#include <string>

class CKordaleBadLog : public CUnitToolBadLog
{
public:
    CKordaleBadLog(const std::string& pathLogs, std::string pidText, bool boxes = true);

    using CBaseLog::PutUtf8;
    void PutUtf8(const std::string& text);
    // The text with the process tag; with `box` also shown, without the tag: on the
    // window thread in an error box captioned "Kordale", from any other thread in the
    // self-closing message window over the main frame.
    int Put(const DBString& text, bool box);
    // The text joined with the system's text of `code`, through Put.
    int PutErr(const wchar_t* text, int code, bool box);

protected:
    void ShowBox(const DBString& text) override;

private:
    std::string m_PidText;
    const bool m_Boxes;
};

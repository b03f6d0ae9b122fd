// The monitor's error log, HOME/TAVR/logs/Kordale/bad/ (the newest 3 files kept): the
// tools' error log with the process tag " PID: <id>" after each line the program writes.
// The packet logs "disp" and "pro" beside it are the lifts' link logs.
#pragma once

#include "ui/ToolWindow.h"

#include <atomic>
#include <string>

class CKordaleBadLog : public CUnitToolBadLog
{
public:
    CKordaleBadLog(const std::string& pathLogs, std::string pidText, bool boxes = true);

    using CBaseLog::PutUtf8;
    void PutUtf8(const std::string& text);
    // The text with the process tag; with `box` also shown, without the tag: on the
    // window thread in an error box captioned "Kordale" (the answer to what the user just
    // did), from any other thread as a notice in the self-closing message window.
    int Put(const DBString& text, bool box);
    // The text joined with the system's text of `code`, through Put.
    int PutErr(const wchar_t* text, int code, bool box);

    // From now on nothing is shown, only written (the program is ending: its links'
    // last complaints about closed sockets are no news to anyone).
    void Quiet() { m_Quiet = true; }

protected:
    // What the links and the other parts of the system ask to show, from any thread: a
    // notice, never a box that waits for someone.
    void ShowBox(const DBString& text) override;

private:
    void Notify(const DBString& text);

    std::string m_PidText;
    const bool m_Boxes;
    std::atomic<bool> m_Quiet{false};
};

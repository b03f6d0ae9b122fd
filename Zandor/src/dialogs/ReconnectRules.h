// What the lost-connection dialog does, without the dialog: the countdown to the restart,
// when the bell rings and what each button does. The dialog only shows the caption and
// runs the timer; everything it asks of the console goes through IReconnectHost, which the
// running console implements over its application objects and tests implement with a
// recorder.
#pragma once

#include "text/DBString.h"

#include <string>

class IReconnectHost
{
public:
    virtual ~IReconnectHost() = default;

    // Seconds to the automatic restart (the connection list's setting); 0 or less: none.
    virtual int Reconnect() const = 0;
    // The bell-off flag of the application ("-q", or silenced in this dialog).
    virtual bool IsQuiet() const = 0;
    virtual void SetQuiet() = 0;
    virtual void PlaySoundAsync(const std::string& path, bool repeat) = 0;
    virtual void PlaySoundStop() = 0;
    // The folder of the console's read-only data, with its trailing slash.
    virtual std::string PathEtcRoot() const = 0;
    // One line of the console's error log.
    virtual void Log(const DBString& text) = 0;
    // Replaces the running console by a new one; in the running console it does not come
    // back (a test's stand-in does).
    virtual void ReStart() = 0;
    // Ends the console at once, saving nothing; does not come back in the running console.
    virtual void Exit() = 0;
};

class CReconnectRules
{
public:
    static constexpr const char* s_Bell = "ringin.wav";
    static constexpr const wchar_t* s_Retry = L"Retry connect";

    explicit CReconnectRules(IReconnectHost& host) : m_Host(host), m_Count(host.Reconnect()) {}

    // Rings the bell unless it is off; true when the countdown runs (one tick a second).
    bool Start();
    // The Connect caption: the base caption with the count while the countdown runs.
    std::wstring Caption(const std::wstring& base) const;
    int Count() const { return m_Count; }
    bool Counting() const { return m_Counting; }

    // One second of the countdown; true when it restarted the console (the count ran out).
    bool Tick();
    // "Turn off bell": silences it for good; the countdown goes on.
    void DisableBell();
    // "Connect": restarts at once.
    void Reconnect();
    // "Cancel": silences the bell and ends the console.
    void Cancel();
    // A close of the window (its close box, Alt+F4, Escape) is the dispatcher's "quiet":
    // the bell goes off as with "Turn off bell" and the countdown goes on, so the console
    // still comes back by itself. Without a countdown nothing would ever bring it back: it
    // restarts at once. True when it restarted.
    bool Closed();
    // The dialog goes with the application: the bell stops, nothing else happens.
    void Silence();

private:
    void DoReStart();

    IReconnectHost& m_Host;
    int m_Count;
    bool m_Counting = false;
};

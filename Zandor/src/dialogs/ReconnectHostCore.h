// The lost-connection dialog's view of the running console: the connection list's
// countdown, the application's bell-off flag, its sound thread, its error log, the
// restart and the end of the process.
#pragma once

#include "dialogs/ReconnectRules.h"

#include <functional>

class CZandorCore;
class CConsoleCore;
class CSoundThread;
class CDialReconnect;

// Test hooks. A set ReStart or Exit takes the place of replacing or ending the process (and
// then comes back, which ends the dialog); Shown is called once the dialog's modal run has
// begun.
struct ReconnectSeam
{
    static inline std::function<void()> ReStart;
    static inline std::function<void()> Exit;
    static inline std::function<void(CDialReconnect&)> Shown;
};

class CReconnectHostCore : public IReconnectHost
{
public:
    // sound may be null (no bell).
    CReconnectHostCore(CZandorCore& core, CConsoleCore& console, CSoundThread* sound)
        : m_Core(core), m_Console(console), m_Sound(sound)
    {
    }

    int Reconnect() const override;
    bool IsQuiet() const override;
    void SetQuiet() override;
    void PlaySoundAsync(const std::string& path, bool repeat) override;
    void PlaySoundStop() override;
    std::string PathEtcRoot() const override;
    void Log(const DBString& text) override;
    void ReStart() override;
    void Exit() override;

private:
    CZandorCore& m_Core;
    CConsoleCore& m_Console;
    CSoundThread* m_Sound;
};

// The lift control dialog, the player of recorded conversations and the microphone check
// over the running console: the connection core, the start-up objects and the console's
// voice. The application builds one once connected and installs it as the lift dialogs: the
// console opens the control dialog through it (one at a time) and the lift menus the player.
#pragma once

#include "drivlift/AudioPlayer.h"
#include "drivlift/DrivLiftHost.h"
#include "service/StdLiftDialogs.h"
#include "common/AppServices.h"

#include <functional>
#include <memory>

class CConsoleCore;
class CConsoleVoice;
class CVoiceTests;
class CZandorCore;
class DrivLift;
struct _XDisplay;

class CConsoleDrivHost : public IDrivLiftHost, public IAudioPlayerHost, public CStdLiftDialogs
{
public:
    // frame: the main frame of now (the dialogs' parent).
    CConsoleDrivHost(CZandorCore& core, CConsoleCore& console, CConsoleVoice& voice,
                     std::function<wxWindow*()> frame);
    ~CConsoleDrivHost() override;

    // The microphone check, modal.
    void TestMicrofon(wxWindow* parent);
    // How the console's notifications reach an open dialog (its events, queued to it).
    static CConsoleServices::DrivPost PostTo(::DrivLift* dialog);

    // ---- the session's lift dialogs: the lift control dialog (run modally, then ended)
    // and the recorded conversations of a lift
    int DrivLift(wxWindow* parent, CLift& lift) override;
    int AudioPlayer(CLift& lift, wxWindow* parent) override;
    // The journal's dialogs of a lift (frame/JournalOpen.cpp): the journal query, the
    // drive-statistics graph and the operator message.
    int SelEvent(CLift& lift, wxWindow* parent) override;
    int GrafStatictic(CLift& lift, wxWindow* parent) override;
    int OperMsg(wxWindow* parent, int liftId) override;

    // ---- IDrivLiftHost
    PoolThread* Pool() override;
    bool IsStopping() override;
    void PutLogMes(int kind, int lift, int numMes, const DBString& text, const CSostDev& state) override;
    DBString MessageText(int numMes) override;
    void PutErr(const DBString& text, int code, bool show) override;
    void ReSetIcon(CLift* lift) override;
    bool IsCanNewError(CLift* lift) override;
    bool EnableServiceRequest() override;
    CDrivLiftVoice Voice() override;
    void StartTalk(int liftId) override;
    void StopTalk() override;
    void EnableSounds(bool on) override;
    int LeftControl() override;
    bool CheckSwitchOnPassword(const std::string& entered) override;

    // ---- IAudioPlayerHost
    void GetVoiceSelect(const DBTime& from, const DBTime& to, int liftId) override;
    std::map<int, CMesDisp> Selection() override;
    bool SendMes(const CMesDisp& mes) override;
    PlayWav& Player() override;
    SaveWav& Writer() override;
    std::string PlaybackDevice() override;
    std::string CaptureDevice() override;
    void PlayWarning() override;
    std::string ExportFolder() override;

    // The warning sound played without waiting (the application's sound thread).
    std::function<void(const std::string& path)> m_PlayAsync;

private:
    CZandorCore& m_Core;
    CConsoleCore& m_Console;
    CConsoleVoice& m_Voice;
    std::function<wxWindow*()> m_Frame;
    _XDisplay* m_Display = nullptr;
};

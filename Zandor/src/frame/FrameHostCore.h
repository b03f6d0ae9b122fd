// The frame host of the running console: the main frame's view of the start-up objects, the
// connection core (session, model, queue, journal, warning list, the frame that exists and
// its rebuild) and the sound thread. The console's windows (CConsoleWindows) build one
// after a connect and hand it to every frame they create; a lost link goes to the function
// they give.
#pragma once

#include "FrameHost.h"

#include <functional>

class CZandorCore;
class CConsoleCore;
class CSoundThread;
class CConsoleVoice;
class CConsoleDrivHost;
class ZandorFrame;

class CFrameHostCore : public IFrameHost
{
public:
    // `clrConnect` takes a lost link's reason to the window thread.
    CFrameHostCore(CZandorCore& core, CConsoleCore& console, CSoundThread* sound,
                   std::function<void(int)> clrConnect);

    int Mode() const override;
    void SetMode(int mode) override;
    const CZandorArgs& Args() const override;
    int CallsPending() const override;
    bool ServiceRequests() const override;
    bool LiftsChanged() const override { return m_LiftsChanged; }
    void SetLiftsChanged(bool changed) override { m_LiftsChanged = changed; }
    std::string NameFileStruct() const override;
    std::string PathEtcRoot() const override;
    unsigned* RightMasks() override;
    void RightMasksChanged() override;
    PoolThread* Pool() override;

    CCloud* Model() override;
    CInpEventQueue* Queue() override;
    PendingCalls* Pending() override;
    CJourFile* Journal() override;
    CLiftWarn* Warn() override;

    int Unanswered() override;
    DBString StaleMark() override;
    void AskStatus() override;
    std::time_t LastSend() override;
    void SendEmpty() override;
    bool ServerClosed() override;
    DBString User() override;
    void SetClosing() override;

    void LogPut(const DBString& text) override;
    void InfoMsg(const DBString& text, bool error, int seconds) override;

    bool IsCanNewError(CLift* lift) override;
    bool TestOpenLift(CLift* lift) override;
    void SetSostLift() override;
    void UpdatePic() override;
    void UpdateLvl() override;
    void ReDrawLevelGGS(CLift* lift) override;
    void ReSetIcon(CLift* lift) override;
    void AddItem() override;
    CLift* CurLift() override;
    void SetCurLift(CLift* lift) override;
    void SoundPut(int minIcon, int minIconFirst) override;
    void OpenNewErr() override;
    void DialDrivLift(CLift* lift) override;
    void PlaySoundAsync(const std::string& path) override;
    bool PutLogMes(int flags, int icon, int lift, int numMes, const DBString& text, const CSostDev& state) override;

    void PostCreateFrame() override;
    void PostClrConnect(int reason) override;

    // The alert sounds and the microphone check of the intercom (null: none).
    void SetVoice(CConsoleVoice* voice, CConsoleDrivHost* driv)
    {
        m_Voice = voice;
        m_Driv = driv;
    }
    void TestMicrofon(wxWindow* parent) override;

private:
    CConsoleVoice* m_Voice = nullptr;
    CConsoleDrivHost* m_Driv = nullptr;
    CZandorCore& m_Core;
    CConsoleCore& m_Console;
    CSoundThread* m_Sound;
    std::function<void(int)> m_ClrConnect;
    bool m_LiftsChanged = false;
    unsigned m_Masks[s_RightCount] = {};
};

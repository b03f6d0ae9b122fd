// The console's voice: the software intercom, the hardware intercom unit, the player and
// the writer of recorded conversations and the alert sounds, with what they need of the
// running console (the session, the team's conversation, the connection list, the error
// log), the session's voice routing, and what the engines tell the open lift control
// dialog (through the console's notifications, which reach only a dialog that is open).
#pragma once

#include "voice/SessionVoice.h"
#include "voice/ComMultiGGS.h"
#include "voice/MultiGGS.h"
#include "voice/PlayWav.h"
#include "voice/Sound.h"
#include "voice/VoiceHost.h"

#include "text/DBString.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CBadLog;
class CConnectCFG;
class CLift;
class CModelSession;
class CTeam;
class PoolThread;

class CConsoleVoice : public IVoiceHost, public ISessionVoice
{
public:
    // What it reads of the console, each at the moment of use.
    struct Env
    {
        CBadLog* log = nullptr;
        PoolThread* pool = nullptr;
        CConnectCFG* list = nullptr;
        // The session while connected (null otherwise) and the team of the model.
        std::function<CModelSession*()> session;
        std::function<CTeam*()> team;
        // The folder of the alert sounds, ending with '/'.
        std::string soundFolder;
        // Tells the open lift control dialog (CConsoleServices::typDrivNotify, a value).
        std::function<void(int what, int value)> notify;
    };

    explicit CConsoleVoice(Env env);
    ~CConsoleVoice() override;
    CConsoleVoice(const CConsoleVoice&) = delete;
    CConsoleVoice& operator=(const CConsoleVoice&) = delete;

    MultiGGS& Soft() { return *m_Soft; }
    ComMultiGGS& Hard() { return *m_Hard; }
    PlayWav& Player() { return *m_Player; }
    SaveWav& Writer() { return *m_Writer; }
    CSound& Sound() { return *m_Sound; }

    // The talk engine of the connection list's kind, started for a lift; throws ErrorXML
    // with the operator's text (the device missing or busy) and the engine's detail.
    void StartTalk(int liftId);
    // Both talk engines stopped (a talk ended, the link lost, the console leaving).
    void StopTalk();
    // Every engine stopped and the alert sounds too (the console leaving).
    void StopAll();
    // The kind of the running talk: 1 the hardware unit, 0 the sound card, -1 none.
    int TalkKind() const { return m_Kind; }

    // ---- ISessionVoice (the session's receive thread)
    bool VoiceIsPlaying() override;
    bool VoiceIsRecording() override;
    void VoicePlay(int length, const unsigned char* data) override;
    void VoiceStopPlay() override;
    void VoiceRecord(int length, const unsigned char* data) override;
    void VoiceIntercom(int lift, int length, const unsigned char* data) override;
    void BusyGGS() override;
    DBGUID TeamGuid() override;

    // ---- IVoiceHost (the engines' threads)
    bool SendVoice(const CMesDisp& mes) override;
    void IntercomSession(int& point, DBGUID& guid) override;
    bool UseVAD() override { return m_UseVad; }
    void ChngDirectVoice() override;
    void UpdateLvlVoice(int level) override;
    CBaseLog* ErrorLog() override;
    void PutErr(const wchar_t* text, int code, bool show) override;

    // The text shown when a sound device or the unit's port cannot be opened.
    static DBString DeviceText(const DBString& detail);

private:
    Env m_Env;
    std::atomic<bool> m_UseVad{false};
    std::atomic<int> m_Kind{-1};
    std::unique_ptr<MultiGGS> m_Soft;
    std::unique_ptr<ComMultiGGS> m_Hard;
    std::unique_ptr<PlayWav> m_Player;
    std::unique_ptr<SaveWav> m_Writer;
    std::unique_ptr<CSound> m_Sound;
};

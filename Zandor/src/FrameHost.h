// What the main frame and its event pump need of the application: its settings, the model,
// the three event containers, the session's keep-alive figures, the services that reach
// the lift control dialog and the views, and the two events the frame posts. The
// application implements every operation (all are pure, so a host that forgets one does not
// compile); tests give a recording fake. Window thread only, except where an operation says
// otherwise.
#pragma once

#include "ZandorArgs.h"
#include "bus/SostDev.h"
#include "text/DBString.h"

#include <ctime>
#include <string>

class CCloud;
class CTeam;
class CLift;
class CLiftWarn;
class CInpEventQueue;
class PendingCalls;
class CJourFile;
class PoolThread;
class wxWindow;

class IFrameHost
{
public:
    static constexpr int s_RightCount = 23;

    virtual ~IFrameHost() = default;

    // ---- settings of the running console
    virtual int Mode() const = 0;  // 1 settings, 2 work, 3 administrator
    virtual void SetMode(int mode) = 0;
    virtual const CZandorArgs& Args() const = 0;
    virtual int CallsPending() const = 0;       // seconds, of the chosen server entry
    virtual bool ServiceRequests() const = 0;  // the chosen entry allows them
    virtual bool LiftsChanged() const = 0;
    virtual void SetLiftsChanged(bool changed) = 0;
    virtual std::string NameFileStruct() const = 0;
    // The installed data folder (alert sounds), ending in "/".
    virtual std::string PathEtcRoot() const = 0;
    // The 23 access-right masks the server gave this user; RightMasksChanged after the
    // pump has written new ones into them.
    virtual unsigned* RightMasks() = 0;
    virtual void RightMasksChanged() = 0;
    virtual PoolThread* Pool() = 0;

    // ---- model and containers (null while they do not exist)
    virtual CCloud* Model() = 0;
    CTeam* Team();
    virtual CInpEventQueue* Queue() = 0;
    virtual PendingCalls* Pending() = 0;
    virtual CJourFile* Journal() = 0;
    virtual CLiftWarn* Warn() = 0;

    // ---- the session
    // Packets that went unanswered through all their sends.
    virtual int Unanswered() = 0;
    // When the last datagram went out (calendar seconds).
    virtual std::time_t LastSend() = 0;
    // One empty message through the send window.
    virtual void SendEmpty() = 0;
    virtual bool ServerClosed() = 0;
    // While what the console shows of the lifts may be stale: since when and why (empty
    // otherwise). Any thread may change it; read on the window thread.
    virtual DBString StaleMark() = 0;
    // A lift's state came that cannot be put in the server's order: the server is asked for
    // the lifts' states (its status document) again.
    virtual void AskStatus() = 0;
    virtual DBString User() = 0;
    // The model's closing flag.
    virtual void SetClosing() = 0;

    // ---- logs and pop-ups
    virtual void LogPut(const DBString& text) = 0;
    virtual void InfoMsg(const DBString& text, bool error, int seconds) = 0;

    // ---- application services
    virtual bool IsCanNewError(CLift* lift) = 0;
    // A lift control dialog is open and drives the lift.
    virtual bool TestOpenLift(CLift* lift) = 0;
    // Notifications to the open lift control dialog (nothing while none is open).
    virtual void SetSostLift() = 0;
    virtual void UpdatePic() = 0;
    virtual void UpdateLvl() = 0;
    virtual void ReDrawLevelGGS(CLift* lift) = 0;
    virtual void ReSetIcon(CLift* lift) = 0;
    virtual void AddItem() = 0;
    virtual CLift* CurLift() = 0;
    virtual void SetCurLift(CLift* lift) = 0;
    // The alert sound for the warning list's most urgent icons.
    virtual void SoundPut(int minIcon, int minIconFirst) = 0;
    virtual void OpenNewErr() = 0;
    virtual void DialDrivLift(CLift* lift) = 0;
    // The microphone check of the intercom, modal over the frame.
    virtual void TestMicrofon(wxWindow* parent) = 0;
    // Plays a file once on the sound thread.
    virtual void PlaySoundAsync(const std::string& path) = 0;
    // The operator journal record: an event of now with these values, handed to the team.
    virtual bool PutLogMes(int flags, int icon, int lift, int numMes, const DBString& text,
                           const CSostDev& state) = 0;

    // ---- posted to the application
    virtual void PostCreateFrame() = 0;
    virtual void PostClrConnect(int reason) = 0;
};

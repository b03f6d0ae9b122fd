// What the lift control dialog needs of the running console beyond the object model and
// the lift seams (CModelHost, CLiftHost, CLiftDialogs, CLiftTools): the pool for its list
// worker, the journal, the error log, the voice engines and settings, the alert sounds, the
// keyboard state and the main frame's redraw. The application implements it; tests give a
// recording one. Window thread only, except IsStopping.
#pragma once

#include "bus/SostDev.h"
#include "text/DBString.h"

#include <string>
#include <vector>

class CLift;
class PoolThread;

// The voice settings of the connection list.
struct CDrivLiftVoice
{
    int kind = 0;  // 1: the hardware intercom unit, else the sound card
    bool useVad = false;
    bool buttonMode = false;      // the console's "-g"
    bool disableCallOnly = false;
    std::vector<DBString> reasons;
};

class IDrivLiftHost
{
public:
    virtual ~IDrivLiftHost() = default;

    virtual PoolThread* Pool() = 0;
    // The application is stopping (the list worker gives up).
    virtual bool IsStopping() = 0;
    // An operator journal record (kind 3 or 1, icon 0).
    virtual void PutLogMes(int kind, int lift, int numMes, const DBString& text, const CSostDev& state) = 0;
    // The catalogue text of an event message.
    virtual DBString MessageText(int numMes) = 0;
    virtual void PutErr(const DBString& text, int code, bool show) = 0;
    virtual void ReSetIcon(CLift* lift) = 0;
    virtual bool IsCanNewError(CLift* lift) = 0;
    virtual bool EnableServiceRequest() = 0;

    virtual CDrivLiftVoice Voice() = 0;
    // The talk engine of the connection list's kind; throws ErrorXML when it cannot start.
    virtual void StartTalk(int liftId) = 0;
    virtual void StopTalk() = 0;
    virtual void EnableSounds(bool on) = 0;
    // The left Control key: 1 down, 0 up, -1 unknown (no display).
    virtual int LeftControl() = 0;
    // Whether the text is the switch-on password: the one the administrator set, else the
    // console's default password setting.
    virtual bool CheckSwitchOnPassword(const std::string& entered) = 0;
};

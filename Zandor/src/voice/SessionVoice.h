// Where the session hands intercom voice (the receive thread): the player of recorded
// conversations while it plays, else their WAV writer while it writes, else the intercom of
// the connection list's voice kind. The console's voice object implements it.
#pragma once

#include "base/DBGUID.h"

class ISessionVoice
{
public:
    virtual ~ISessionVoice() = default;

    virtual bool VoiceIsPlaying() = 0;
    virtual bool VoiceIsRecording() = 0;
    virtual void VoicePlay(int length, const unsigned char* data) = 0;
    virtual void VoiceStopPlay() = 0;
    // length 0 and no data: the end of the recording.
    virtual void VoiceRecord(int length, const unsigned char* data) = 0;
    virtual void VoiceIntercom(int lift, int length, const unsigned char* data) = 0;
    // The server ended or refused this console's voice channel.
    virtual void BusyGGS() = 0;
    // The team's intercom-session identifier (all zero when none is open).
    virtual DBGUID TeamGuid() = 0;
};

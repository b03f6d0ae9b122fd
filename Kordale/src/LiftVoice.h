// The intercom's voice on a monitored lift's link, both ways.
//
// To the unit: a unit that offers the V7 reports gets each payload as a V7 voice packet
// addressed to the open intercom point; a lift reached through the starter's relay gets
// it as a voice message (56) carrying the subnet, code 0, the 97 bytes, the intercom point
// and the talk's identifier, so the relay opens the point with the voice.
//
// From the relay: a voice message of code 0 is played when it belongs to the lift in the
// talk; code 1 ends the talk, whichever lift's relay sends it; other codes are ignored.
#pragma once

#include "KordaleGGS.h"

#include "base/DBGUID.h"
#include "disp/MesDisp.h"
#include "link/ToolLink.h"
#include "v7/PackV7.h"

#include <functional>

class CLiftLink;

// The talk a payload belongs to, fixed when the talk starts.
struct CVoiceTalk
{
    bool V7 = false;  // a V7 unit that offers the reports (else the relay)
    int SubNet = 0;
    int Node = 0;  // the unit's V7 node
    int Point = 0;
    DBGUID Talk;
};

class CLiftVoice final : public CToolVoiceSink
{
public:
    // `ended` is told (on the relay's thread) after a relay ended the talk, which then
    // neither plays nor sends any more; it hands the news to the window thread, which stops
    // the sound.
    CLiftVoice(unsigned serial, CKordaleGGS& ggs, std::function<void()> ended);

    void RelayVoice(int code, int count, const unsigned char* bytes) override;

    // One payload to the unit over `link`; false when it could not be queued (a relay
    // link or V7 sender that is not running).
    static bool Send(CLiftLink& link, const CVoiceTalk& talk, const unsigned char* payload);
    // The relay's voice message of one payload.
    static bool RelayMessage(CMesDisp& mes, const CVoiceTalk& talk, const unsigned char* payload);
    // The V7 voice packet of one payload from `own` to the talk's point.
    static CPackV7 V7Packet(const CIdentV7& own, const CVoiceTalk& talk, const unsigned char* payload);

    static constexpr int s_CodeVoice = 0;
    static constexpr int s_CodeStop = 1;

private:
    unsigned m_Serial;
    CKordaleGGS& m_Ggs;
    std::function<void()> m_Ended;
};

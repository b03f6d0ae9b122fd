// The rules of the lift control dialog that need no window: the cabin picture from the
// sensor codes, the merge of the state list, the additional-actions menu, the intercom
// buttons and the automatic talk, the journal text at the end of a talk, the output mask,
// the push-to-talk key and the talk/listen picture. The dialog calls them; tests call them
// directly.
#pragma once

#include "common/JournalMessages.h"
#include "text/DBString.h"

#include <map>
#include <string>
#include <vector>

// The journal's message numbers it writes are CJournalMes's, which the session reads too.
class CDrivLiftRules : public CJournalMes
{
public:
    // Dialog results.
    static constexpr int s_IdOk = 5100;
    static constexpr int s_IdCancel = 5101;
    static constexpr int s_IdDeferred = 5106;
    static constexpr int s_IdCleared = 5111;


    // Intercom points.
    static constexpr int s_PointMR = 0;
    static constexpr int s_PointCabin = 1;
    static constexpr int s_PointPit = 253;

    // ---- cabin picture
    // The picture index from the three sensor codes a, b, c, the mark that follows them
    // and the lift's icon (10: no link).
    static int CabinPic(int a, int b, int c, int mark, int icon);

    // ---- state list
    // One entry of the list: the state bit it shows and its text.
    struct Entry
    {
        long long bit = 0;
        DBString text;
        bool operator==(const Entry& o) const { return bit == o.bit && text == o.text; }
    };
    // The list after a scan: entries whose bit is gone are deleted, the others take the
    // scan's text in place, and new bits are appended in ascending order.
    static void MergeList(std::vector<Entry>& list, const std::map<long long, DBString>& scan);
    // Whether a scanned record is shown: not a no-value bit (25, 27, 28), not an empty text.
    static bool TakeRecord(int bit, const DBString& text);

    // ---- additional actions
    struct MenuItem
    {
        int id = 0;    // menu id and string id; 0 a separator
        int text = 0;  // the string id of the text (the call-only item has two)
        bool enabled = true;
    };
    struct MenuState
    {
        bool onlyCall = false;        // the lift's call-only mark
        bool disableCallOnly = false; // the connection list hides that item
        bool serviceRequests = false; // the server entry offers service requests
        bool supportsGradOff = false; // the unit supports service 5
        bool rights[23] = {};         // the user's rights on the lift
    };
    static std::vector<MenuItem> AdditMenu(const MenuState& s);

    // ---- intercom
    // What the first state update enables (once per dialog); see EnableGGS.
    struct GgsEnable
    {
        bool lift = false, mr = false, pit = false;
        bool combo = false;       // the terminal-device list (when there is one)
        bool autoTalk = false;    // post TAVR_ON_GGS
    };
    static GgsEnable EnableGGS(bool rightIntercom, bool isV7, bool call, bool noInfo, bool noLink, bool avtoGGS,
                               bool canNewError);
    // The point an automatic talk calls: the machine room or the cabin.
    static int AutoTalkPoint(bool escal, bool extendedState, bool bit25, bool intercomFlag, bool bit3, bool bit17);

    // The end of a talk: the text after the catalogue text of message 14, or that the
    // reason dialog is to be asked.
    enum typEndSuffix : int
    {
        endNone = 0,
        endTalkTime = 1,  // " " + 34290
        endWorkTime = 2,  // " " + 34291
        endAskReason = 3,
    };
    // The work clock's expiry counts only when it really expired (not when it does not
    // run, or has not counted a second yet).
    static typEndSuffix EndSuffix(bool talkClockReached, bool workClockExpired, bool reasonsEmpty);

    // ---- outputs
    // The four bytes of MngOutput for output 1 (OUT1) or 4 (OUT4).
    static void OutputMask(int output, unsigned char out[4]);
    // The sensor bit of OUT4: 20 on a V7 unit, else 19 (OUT1 is 23).
    static int Out4Bit(bool isV7) { return isV7 ? 20 : 19; }

    // ---- push-to-talk and the talk/listen picture
    // Whether a key code is down in the 32-byte key map of the X server.
    static bool KeyDown(const char keys[32], int keycode);
    // The direction wanted by the key: 95 while it is down, else 80.
    static int WantedDirection(bool down) { return down ? 95 : 80; }
    // The picture of the talk/listen indicator: 0 speaker, 1 microphone, 2 green
    // microphone (voice heard), -1 the grey picture (no talk).
    static int DirectPicture(int direct, int level);

    // ---- switch-on password
    enum typSwitchOn : int
    {
        switchOnNoPassword = 0,  // none set: refused, the administrator is to set one
        switchOnWrong = 1,
        switchOnGranted = 2,
    };
};

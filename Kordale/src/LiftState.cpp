/*
 * Turns the messages of a lift unit into the fields of CLiftState and tells the caller through
 * Changes what to redraw or ask next. ApplyReport walks the parts of a V7 packet and ApplyBus
 * sorts one local-bus message; a relay state found in a V7 packet is rebuilt as a bus message and
 * takes the ApplyBus path too. The handlers compare new values with the stored ones, so the old
 * values have to be saved before they are overwritten. BusCycle plans the next poll from what the
 * replies left behind, mainly LvlExt, NeedPar, SlotAnswered and AskCount. The functions at the end
 * only build texts from these fields.
 */
#include "LiftState.h"

#include "KordaleRes.h"

#include "bus/Dev.h"
#include "bus/Mes.h"
#include "v7/MsgV7.h"
#include "v7/PackV7.h"
#include "text/StringTable.h"

#include <algorithm>
#include <utility>

bool CCallComm::Set(uint64_t upA, uint64_t downA, uint64_t upB, uint64_t downB, uint64_t cmd)
{
    const bool changed = upA != AskUpA || downA != AskDownA || upB != AskUpB || downB != AskDownB || cmd != Cmd;
    AskUpA = upA;
    AskDownA = downA;
    AskUpB = upB;
    AskDownB = downB;
    Cmd = cmd;
    Ask = upA | downA | upB | downB;
    return changed;
}

bool CCallComm::Clear()
{
    // Tested before the reset, which also zeroes the four direction masks.
    const bool changed = Ask != 0 || Cmd != 0;
    *this = CCallComm();
    return changed;
}

int CLiftState::DoorFromCodes(int doorA, int doorB, int current)
{
    // Bit 0x40 is masked out, so 0x41 maps like 1. An unknown code returns false and leaves the
    // door value as it was.
    auto map = [](int code, int& door) {
        switch (code & ~0x40) {
        case 1: door = 1; return true;
        case 2: door = 3; return true;
        case 3: door = 2; return true;
        case 5: door = 3; return true;
        case 4: door = 4; return true;
        default: return false;
        }
    };
    int door = current;
    const int a = doorA & ~0x40;
    // Door A decides when its code is known and is not 4. A closed door A gives way to door B:
    // A=4, B=1 gives 1, while A=4 with an unknown B stays 4. With both codes unknown the current
    // value is kept.
    if (a != 4 && map(a, door))
        return door;
    if (a == 4)
        door = 4;
    map(doorB, door);
    return door;
}

int CLiftState::MoveFromCode(int code, int current)
{
    if (code >= 1 && code <= 4)
        return code;
    // The codes from 128 repeat in threes: at rest, up, down. So 132 gives 2 (up) and 133 gives 3
    // (down); an unlisted code keeps the current motion.
    switch (code) {
    case 128: case 131: case 134: return 4;
    case 129: case 132: case 135: return 2;
    case 130: case 133: case 136: return 3;
    default: return current;
    }
}

int CLiftState::LoadFromValue(int value)
{
    // 255 counts as no load, like 0, 1 and negative values, and must be caught before the range
    // tests, which would make it 3. The steps are 2 to 89, 90 to 109, and 110 upwards.
    if (value == 255 || value <= 1)
        return 0;
    if (value < 90)
        return 1;
    if (value < 110)
        return 2;
    return 3;
}

int CLiftState::LvlBit(int bit)
{
    // The results are ranks for comparison and do not follow the bit order: bit 14 ranks highest
    // with 10, bit 35 lowest with 1.
    switch (bit) {
    case 4: return 2;    // lift is not powered
    case 7: return 4;    // safety chain open
    case 9: return 9;    // safety chain short circuit
    case 11: return 8;   // unauthorized cabin movement
    case 12: return 7;   // main drive fault
    case 13: return 6;   // door drive fault
    case 14: return 10;  // shaft penetration
    case 15: return 3;   // safety device fault
    case 16: return 5;   // out of service
    case 35: return 1;   // USER4 state
    default: return 0;
    }
}

int CLiftState::LvlErr() const
{
    int level = 0;
    // The loop spans the lowest and highest bit that LvlBit ranks. With bits 4 and 12 set the
    // result is max(2, 7) = 7; with no ranked bit set it is 0.
    for (int bit = 4; bit <= 35; ++bit)
        if (Sost.tstBit(bit))
            level = std::max(level, LvlBit(bit));
    return level;
}

bool CLiftState::IsGood() const
{
    if (LinkLost)
        return false;
    // With extended status the severity bits of Sost play no part. An unknown or short status
    // level (-1 or 0) falls through to the severity rule below.
    if (LvlExt == 1 || LvlExt == 2)
        return !Sost.tstBit(42) && PowerOff == 0 && !IsDamage;
    return PowerOff == 0 && LvlErr() == 0;
}

void CLiftState::TakeFloor(int floor, Changes& changes)
{
    if (floor <= 0)
        return;
    // With Levels 9 and MaxLevels 63, floor 12 raises Levels to 12 and asks for a relayout. Floor
    // 70 is beyond the limit, so the cabin is put at floor 9 and the shaft stays as it is.
    if (floor > Levels) {
        if (floor <= MaxLevels) {
            Levels = floor;
            changes.relayout = true;
        } else {
            floor = Levels;
        }
    }
    CurLvl = floor;
}

void CLiftState::ApplyLiftStatus(int floor, int doorA, int doorB, int motion, int mode, int load, int version,
                                 int msgNum, int msgCode1, int msgCode2, Changes& changes)
{
    // The old values are saved first, because the cabin is redrawn only if the floor, door, motion
    // or load differs once all of them have been taken.
    const int cur = CurLvl, door = Door, move = Move, ld = Load;
    TakeFloor(floor, changes);
    Door = DoorFromCodes(doorA, doorB, Door);
    Move = MoveFromCode(motion, Move);
    // Mode starts at 0, so without ModeKnown a first report of mode 0 would not count as a change.
    if (Mode != mode || !ModeKnown) {
        Mode = mode;
        ModeKnown = true;
        changes.mode = true;
    }
    Load = LoadFromValue(load);
    VersDev = version;
    MsgNum = msgNum;
    MsgCode1 = msgCode1;
    MsgCode2 = msgCode2;
    if (cur != CurLvl || door != Door || move != Move || ld != Load)
        changes.cabin = true;
}

void CLiftState::Changes::Merge(const Changes& o)
{
    // Flags are only ever added, never cleared. Requests and events are appended without removing
    // duplicates, so this object's own events stay ahead of the merged ones.
    relayout |= o.relayout;
    cabin |= o.cabin;
    calls |= o.calls;
    mode |= o.mode;
    update |= o.update;
    back |= o.back;
    hold |= o.hold;
    asks.insert(asks.end(), o.asks.begin(), o.asks.end());
    events.insert(events.end(), o.events.begin(), o.events.end());
}

void CLiftState::Changes::DrawEvents()
{
    // A relayout replaces the single redraws, hence the early return. The flags are not reset, so
    // a second call would queue the same events again.
    if (relayout) {
        Event(ID_RESIZE);
        return;
    }
    if (cabin)
        Event(ID_DRAW_LIFT);
    if (calls)
        Event(ID_DRAW_CALLCOMM);
    if (mode)
        Event(ID_DRAW_MODE);
}

bool CCallComm::Set(const CMes& m)
{
    // Six-bit characters, low bits first: `count` characters from body character `from`
    // give floors from `floor` on; the last character of a group of 40 floors gives 4 bits.
    auto take = [&m](uint64_t& mask, int from, int count, int floor, int lastBits) {
        for (int k = 0; k < count; ++k) {
            const int bits = k == count - 1 ? lastBits : 6;
            const int c = m[from + k];
            for (int b = 0; b < bits; ++b)
                if ((c >> b) & 1)
                    mask |= uint64_t(1) << (floor - 1 + 6 * k + b);
        }
    };
    uint64_t ask = 0, cmd = 0;
    take(ask, 14, 4, 1, 6);
    take(cmd, 18, 4, 1, 6);
    // A short status leaves floors 25 to 64 clear, because both masks start at 0 and replace the
    // stored ones whole.
    if (m.m_Len > 27) {
        take(ask, 22, 7, 25, 4);
        take(cmd, 30, 7, 25, 4);
    }
    const bool changed = ask != Ask || cmd != Cmd;
    Ask = ask;
    Cmd = cmd;
    return changed;
}

void CLiftState::ApplyDeviceInfo(const CPackV7& pack)
{
    const unsigned char* b = pack.Data();
    const int n = pack.Len();
    // Byte 15 is the last one always read, so a shorter packet changes nothing.
    if (n < 16)
        return;
    TypDev = b[14];
    VersDev = b[15];
    // The flags are one byte in a packet of 30 bytes and two bytes, low byte first, in a longer
    // one: 0x40 and 0x01 give 0x0140. A shorter packet has none, which makes SupportsSubscription
    // false.
    UnitFlags = n == 30 ? b[29] : n > 30 ? (b[29] | (b[30] << 8)) : 0;
}

namespace {

// The unit's relay state as its bus reply to request 2, so that it is taken as a state
// message: address, type 26, device and request, then the state characters.
CMes StateReply(const CSostDev& sost)
{
    unsigned char chars[CMes::MaxLen] = {};
    chars[5] = CMes::mesDevReply;
    CMes::SetDevAsk(chars + 6, 0, 2);
    unsigned char data[32] = {};
    // The count is held to the room left after the 8 header characters, so the loop below cannot
    // run past chars.
    const int n = std::min(sost.GetData(data, sizeof data), CMes::MaxLen - 8);
    for (int i = 0; i < n; ++i)
        chars[8 + i] = data[i] & 63;
    return CMes(8 + n, chars);
}

} // namespace

CLiftState::Changes CLiftState::ApplyReport(const CPackV7& pack, std::vector<DBString>& bad)
{
    Changes changes;
    std::vector<CMes> states;
    CMsgV7 msg;
    pack.BegGet();
    // Any part counts as a report of the unit, even one of an unknown type or one that cannot be
    // read. TakeReported returns true just once, so the extra cabin redraw happens only for the
    // first.
    while (pack.GetMes(msg)) {
        // The first report replaces the picture of a unit that has not answered yet.
        if (TakeReported())
            changes.cabin = true;
        // Builds one line from the text and all bytes of the message in hexadecimal, so an
        // unreadable part can be examined later.
        auto report = [&](const char* text) {
            DBString line(text);
            for (int i = 0; i < msg.Len(); ++i)
                line.AppendFormat(L"%02X ", msg.Data()[i]);
            bad.push_back(line);
        };
        switch (msg.TypMes()) {
        case CMsgV7::tmStatusLU: {
            int a, b[3], c, d, e, f, g, h, i, j, k;
            // All values have to be unpacked, but only c is kept.
            if (msg.GetStatusLU(a, b, c, d, e, f, g, h, i, j, k))
                StatLU = c;
            else
                report("Bad CMsgV7::tmStatusLU: ");
            break;
        }
        case CMsgV7::tmStatusLift: {
            bool flag;
            int num, b3, b4, b5, b6, b7, b8, b9, b10, b11, w12, b14, b15, b16;
            if (msg.GetStatusLift(flag, num, b3, b4, b5, b6, b7, b8, b9, b10, b11, w12, b14, b15, b16))
                ApplyLiftStatus(b4, b5, b6, b7, b10, b11, w12, b14, b15, b16, changes);
            else
                report("Bad CMsgV7::GetStatusLift: ");
            break;
        }
        case CMsgV7::tmStatusClassic: {
            // Taken as the unit's state message, after the report's own redraws.
            CSostDev sost;
            if (msg.GetStatusRelay(sost))
                states.push_back(StateReply(sost));
            else
                report("Bad CMsgV7::tmStatusClassic: ");
            break;
        }
        case CMsgV7::tmPointClassic: {
            CSostSens sens;
            unsigned char extra = 0;
            if (msg.GetSensorRelay(sens, extra)) {
                Sens = sens;
                OutState = extra;
                changes.update = true;
            } else {
                report("Bad CMsgV7::tmPointClassic: ");
            }
            break;
        }
        case CMsgV7::tmCallCommand: {
            long long cmd, upA, downA, upB, downB;
            if (msg.GetCallCommand(cmd, upA, downA, upB, downB)) {
                if (CallComm.Set(uint64_t(upA), uint64_t(downA), uint64_t(upB), uint64_t(downB), uint64_t(cmd)))
                    changes.calls = true;
            } else {
                report("Bad CMsgV7::tmCallCommand: ");
            }
            break;
        }
        default:
            break;
        }
    }
    // The events for the report's own flags are queued before the states are merged in. ApplyState
    // queues its events itself, so drawing after the merge would queue ID_DRAW_MODE twice when bit
    // 10 changes.
    changes.DrawEvents();
    for (const CMes& m : states)
        changes.Merge(ApplyBus(m));
    return changes;
}

// Levels, CurLvl, CallComm, Sost, Sens and Reported are not touched, so the last shaft and cabin
// position stay until new reports replace them.
void CLiftState::ClearForLost()
{
    OutState = 0;
    Mode = 0;
    ModeKnown = false;
    // Together with LvlExt = -1 and NeedPar = true below, this makes BusCycle start over: it
    // probes the status levels again and asks for the device parameters.
    AskCount = 0;
    UnitFlags = 0;
    CodDamage = 0;
    RetryKey = 0;
    MsgNum = MsgCode1 = MsgCode2 = 0;
    IsDamage = false;
    Door = Move = 4;
    Load = PowerOff = 0;
    TypDev = SubTyp = VersDev = VersSoft = 0;
    LongForm = false;
    LvlExt = -1;
    NeedPar = true;
}

bool CLiftState::LoseLink(Changes& changes)
{
    // A repeated loss queues no second redraw. The reported values are still kept here; Heard
    // drops them when the unit returns.
    if (LinkLost)
        return false;
    LinkLost = true;
    changes.update = true;
    changes.Event(ID_INVALIDATE);
    return true;
}

void CLiftState::Heard(Changes& changes)
{
    if (!LinkLost)
        return;
    LinkLost = false;
    ClearForLost();
    changes.back = true;
    changes.update = true;
    changes.Event(ID_INVALIDATE);
}

// Sets Reported and returns whether it was unset before. A second call for the same message would
// return false, so callers keep the result in a variable.
bool CLiftState::TakeReported() { return !std::exchange(Reported, true); }

bool CLiftState::ShowsNoLink() const { return LinkLost || Sost.tstBit(42); }

// A unit that never reported and is also lost shows as without link, not as without information.
bool CLiftState::ShowsNoInfo() const { return Sost.tstBit(41) || (!Reported && !LinkLost); }

void CLiftState::ApplyState(const CSostDev& sost, Changes& changes)
{
    // The rules below react to bits that have just changed, so the previous state is needed after
    // Sost is overwritten.
    const CSostDev before = Sost;
    TimeSost = std::time(nullptr);
    // While a type 7 to 10 has no controller code yet, NeedPar stays set and BusCycle keeps asking
    // for the parameters.
    if (IsKnovExt())
        NeedPar = false;
    Sost = sost;
    const bool first = TakeReported();
    // The control dialog follows the state bits (a dispatcher call holds its chooser).
    changes.update = true;
    // Maintenance mode began: which service key is in, or the control station's message.
    if (Sost.tstBit(0) && !before.tstBit(0)) {
        changes.asks.push_back({6, 32});
        NumKeyServ = 0;
        RetryKey = 2;
        MsgNum = MsgCode1 = MsgCode2 = 0;
    }
    // The unit restarted its firmware: its value again.
    if (Sost.tstBit(1) && !before.tstBit(1)) {
        changes.asks.push_back({9, 32});
        StatLU = 0;
    }
    const bool lostNow = Sost.tstBit(41) || Sost.tstBit(42);
    const bool lostBefore = before.tstBit(41) || before.tstBit(42);
    // The link counts as back only when both bits are clear. This has to follow the NeedPar step
    // above, since ClearForLost sets NeedPar again and the parameters are then asked anew.
    if (!lostNow && lostBefore) {
        ClearForLost();
        changes.back = true;
    }
    // The event is queued here along with the flag, because ApplyBus returns without calling
    // DrawEvents.
    if (Sost.tstBit(10) != before.tstBit(10)) {
        changes.mode = true;
        changes.Event(ID_DRAW_MODE);
    }
    // IsGood is compared with what was last drawn, not with the previous state, so a difference
    // that has not reached the screen is queued again.
    if (first || IsGood() != DrawnGood || Sost.tstBit(41) != before.tstBit(41) || Sost.tstBit(42) != before.tstBit(42))
        changes.Event(ID_INVALIDATE);
}

CLiftState::Changes CLiftState::ApplyBus(const CMes& m)
{
    Changes changes;
    switch (m.m_Typ & 63) {
    case CMes::mesState:
        ApplyState(m.m_Sost, changes);
        return changes;
    case CMes::mesStateCLB:
        // The slot's reply: it answered, and whether it takes subscriptions.
        SlotAnswered = true;
        // Body characters start at message position 6, so m[3] is position 9 and needs a length of
        // at least 10. A shorter reply counts as an answer without subscriptions.
        CanSubscribe = m.m_Len > 9 && (m[3] & 2) != 0;
        return changes;
    case CMes::mesDevReply:
        break;
    default:
        return changes;
    }
    switch (m.m_Ask) {
    case CMes::askPar:
        ApplyPar(m);
        break;
    case 1: case 2: case 3: case 4: case 7: case 8: {
        // A state in reply to a request: its bits from body character 2 on.
        CSostDev sost;
        sost.SetData(m.m_Len > 8 ? m.m_Mes + 8 : nullptr, m.m_Len - 8);
        sost.m_Info.SetMove();
        ApplyState(sost, changes);
        break;
    }
    case CMes::askFloor:
        ApplyFloor(m, changes);
        break;
    case 6:
        ApplyKey(m, changes);
        break;
    case 9:
        // Six bits come from the first character and two from the next, giving 0 to 255:
        // characters 5 and 2 make 5 + 128 = 133.
        StatLU = (m[2] % 64) + 64 * (m[3] % 4);
        TimeStat = std::time(nullptr);
        break;
    case CMes::askExtSost:
        ApplyStatus(m, changes);
        break;
    default:
        break;
    }
    return changes;
}

void CLiftState::ApplyPar(const CMes& m)
{
    // The device object starts from the stored values, so a field that SetParDev leaves alone
    // comes back unchanged.
    CDev dev(true);
    dev.m_Typ = TypDev;
    dev.m_SubTyp = SubTyp;
    dev.m_Vers = static_cast<unsigned short>(VersSoft);
    dev.m_LongForm = LongForm;
    dev.SetParDev(m);
    TypDev = dev.m_Typ;
    SubTyp = dev.m_SubTyp;
    VersSoft = dev.m_Vers;
    LongForm = dev.m_LongForm;
}

void CLiftState::ApplyKey(const CMes& m, Changes& changes)
{
    // The 16-bit number is spread over characters of 6, 6 and 4 bits, lowest first. Characters 19,
    // 17 and 5 give 19 + 1088 + 20480 = 21587, the value FindKeyRez takes for the service tool.
    NumKeyServ = ((m[2] % 64) + 64 * (m[3] % 64) + 4096 * (m[4] % 16)) & 0xFFFF;
    unsigned char msg[3] = {};
    // A reply that is too short or fails to convert clears the message, so an older one is not
    // shown with the new key number.
    if (m.m_Len > 15 && m.Conv6To8(4, 6, 0, msg, 3)) {
        MsgNum = msg[0];
        MsgCode1 = msg[1];
        MsgCode2 = msg[2];
    } else {
        MsgNum = MsgCode1 = MsgCode2 = 0;
    }
    // Neither a key nor a message came, so the request is repeated while tries are left, with
    // priority 8 instead of the first request's 32. Anything else ends the repeats.
    if (NumKeyServ == 0 && RetryKey > 0 && MsgNum == 0) {
        --RetryKey;
        changes.asks.push_back({6, 8});
    } else {
        RetryKey = 0;
    }
}

void CLiftState::ApplyFloor(const CMes& m, Changes& changes)
{
    int a = 0, b = 0, c = 0, d = 0;
    if (!CDev::GetFloor(m, a, b, c, d))
        return;
    const bool first = TakeReported();
    // Both values are halved: a = 10 and b = 18 give position 5 of 9 floors. A t of 0 means the
    // reply brings no floor count.
    const int t = b / 2, pos = a / 2;
    // With extended status the cabin's floor comes from ApplyStatus, so only the shaft height is
    // taken here.
    if (LvlExt > 0) {
        if (t != 0)
            Levels = t;
        changes.relayout = true;
        changes.Event(ID_RESIZE);
        return;
    }
    // Without a position the floor count is ignored too; only a first report still causes a
    // redraw.
    if (pos <= 0) {
        if (first)
            changes.Event(ID_DRAW_LIFT);
        return;
    }
    const int before = Levels;
    if (t != 0) {
        Levels = t;
        // The position is held to the new shaft height: t = 9 and pos = 12 give floor 9.
        CurLvl = std::min(t, pos);
    } else {
        CurLvl = std::min(pos, Levels);
    }
    changes.cabin = true;
    if (Levels != before) {
        changes.relayout = true;
        changes.Event(ID_RESIZE);
    } else {
        changes.Event(ID_DRAW_LIFT);
    }
}

void CLiftState::ApplyStatus(const CMes& m, Changes& changes)
{
    const bool first = TakeReported();
    const int n = std::max(m.LvlAsk10(), 0);
    Sens = m;
    // The level only rises here and falls back through ClearForLost. BusCycle probes with 2, 1 and
    // no argument, so a late short answer must not undo a better one.
    LvlExt = std::max(LvlExt, n);
    if (!Sens.tstBit(0)) {
        // No power: nothing else of the status is taken.
        if (PowerOff == 0) {
            // When power goes off, the cabin is redrawn once; later reports without power queue an
            // event only if the drawn good state is out of date or this is the first report.
            PowerOff = 1;
            changes.cabin = true;
            changes.Event(IsGood() != DrawnGood ? ID_RESIZE : ID_DRAW_LIFT);
        } else if (IsGood() != DrawnGood) {
            changes.Event(ID_RESIZE);
        } else if (first) {
            changes.Event(ID_DRAW_LIFT);
        }
    } else {
        bool relayout = false;
        if (PowerOff == 1) {
            PowerOff = 0;
            relayout = true;
        }
        const int cur = CurLvl, door = Door, move = Move, load = Load;
        auto ext = [&](int bit) { return m.TestBit(static_cast<CMes::bitExtended>(bit)); };
        // A short status brings no floor, load or mode, so those keep their values. The door is
        // taken only when bit 3 is set, and bit 4 then tells closed from open.
        if (n == 0) {
            Move = Sens.tstBit(8) ? 1 : 4;
            if (Sens.tstBit(3))
                Door = Sens.tstBit(4) ? 4 : 3;
        } else {
            CodDamage = m.CodDmamge();
            IsDamage = ext(6);
            if (m.Mode() != Mode || !ModeKnown) {
                Mode = m.Mode();
                ModeKnown = true;
                changes.mode = true;
            }
            // A separate Changes catches the relayout, because changes.relayout is assigned as a
            // whole further down and a flag set there earlier would be lost.
            Changes floor;
            TakeFloor(m.CurLvl(), floor);
            relayout |= floor.relayout;
            if (Sens.tstBit(8))
                Move = ext(1) && ext(2) ? 1 : ext(1) ? 2 : ext(2) ? 3 : 1;
            else
                Move = 4;
            // The highest load bit wins: with bits 3 and 5 both set the load is 3.
            Load = ext(5) ? 3 : ext(4) ? 2 : ext(3) ? 1 : 0;
            Door = ext(0) ? 3 : 4;
            // Only a level 2 status carries calls. At any other extended level the stored calls
            // are cleared, so old ones do not stay on the picture.
            if (n == 2 ? CallComm.Set(m) : CallComm.Clear())
                changes.calls = true;
        }
        // Opening and closing override the open or closed state found above, so these tests come
        // last; if both bits are set, closing wins.
        if (Sens.tstBit(6))
            Door = 1;
        if (Sens.tstBit(7))
            Door = 2;
        if (first || cur != CurLvl || door != Door || move != Move || load != Load)
            changes.cabin = true;
        changes.relayout = relayout;
        // A changed good state needs the whole picture redrawn. With a relayout pending DrawEvents
        // queues ID_RESIZE itself, so the event is queued once either way.
        if (IsGood() != DrawnGood && !relayout)
            changes.Event(ID_RESIZE);
        else
            changes.DrawEvents();
    }
    changes.update = true;
    changes.hold = !Subscribed;
    if (Sost.tstBit(41) || Sost.tstBit(42))
        NeedPar = true;
}

std::vector<CPollItem> CLiftState::BusCycle(bool v7)
{
    std::vector<CPollItem> r;
    auto ask = [&r](int code, int arg = -1) { r.push_back({CPollItem::request, code, arg, 0}); };
    auto subscribe = [&r, this](int code, int arg = -1) {
        r.push_back({CPollItem::subscribe, code, arg, SubscribeSeconds()});
    };
    const bool allowed = SubscriptionAllowed();
    // The first two polls (AskCount 0 and 1) ask for every status level, even if the first was
    // already answered. From the third on, LvlExt picks the request.
    if (AskCount < 2) {
        ask(CMes::askExtSost, 2);
        ask(CMes::askExtSost, 1);
        ask(CMes::askExtSost);
        ask(CMes::askFloor);
    } else if (LvlExt == 1 || LvlExt == 2) {
        if (allowed) {
            subscribe(CMes::askExtSost, LvlExt);
            Subscribed = true;
        } else {
            ask(CMes::askExtSost, LvlExt);
        }
    } else if (LvlExt == 0) {
        if (allowed) {
            subscribe(CMes::askExtSost);
            subscribe(CMes::askFloor);
            Subscribed = true;
        } else {
            ask(CMes::askExtSost);
            ask(CMes::askFloor);
        }
    } else if (LvlExt == -1) {
        // A unit with no status answer yet is probed three more times (AskCount 2 to 4); after
        // that only its floor is asked.
        if (AskCount <= 4) {
            ask(CMes::askExtSost, 2);
            ask(CMes::askExtSost, 1);
            ask(CMes::askExtSost);
        }
        ask(CMes::askFloor);
    }
    if (NeedPar) {
        ask(CMes::askPar);
        r.push_back({CPollItem::devState, 1, -1, 0});
        if (v7)
            r.push_back({CPollItem::v7Info, 0, -1, 0});
    }
    // Repeated with each poll until the slot answers. IsPro units skip it, since they may
    // subscribe without the slot's consent.
    if (!IsPro() && !SlotAnswered)
        r.push_back({CPollItem::slotRequest, CMes::mesStatePoll, -1, 0});
    ++AskCount;
    return r;
}

std::vector<CPollItem> CLiftState::CancelPlan(bool suppOpen) const
{
    std::vector<CPollItem> r;
    if (suppOpen || !SubscriptionAllowed())
        return r;
    // Mirrors the subscriptions BusCycle places for each status level; a new one there needs its
    // cancel here. At level -1 BusCycle has placed none, so the list stays empty.
    if (LvlExt == 1 || LvlExt == 2) {
        r.push_back({CPollItem::subscribe, CMes::askExtSost, LvlExt, 0});
    } else if (LvlExt == 0) {
        r.push_back({CPollItem::subscribe, CMes::askExtSost, -1, 0});
        r.push_back({CPollItem::subscribe, CMes::askFloor, -1, 0});
    }
    return r;
}

std::chrono::seconds CLiftState::CycleTime(bool v7Subscription) const
{
    using std::chrono::seconds;
    if (v7Subscription)
        return seconds(60);
    if (!Subscribed)
        return seconds(15);
    // Half of SubscribeSeconds (240 or 60), so a subscription is renewed before it runs out; the
    // two have to be changed together.
    return IsPro() ? seconds(120) : seconds(30);
}

DBString CLiftState::FindKeyRez() const
{
    DBString text;
    // The control station's message goes before the service tool. An empty text means neither, and
    // naimSost then falls back to the key number or the waiting text.
    if (MsgNum != 0) {
        text.Format(_S_(41160).c_str(), MsgNum, MsgCode1, MsgCode2);
        text.AppendFormat(L" (%d %d %d %d)", VersDev, MsgNum, MsgCode1, MsgCode2);
    } else if (NumKeyServ == 21587) {
        // "ST": the service tool is plugged in instead of a key.
        text = L"DOVRIN - " + _S_(43088);
    }
    return text;
}

DBString CLiftState::naimSost(int bit) const
{
    if (bit != 0)
        return CSostDev::naimSost(static_cast<CSostDev::bitLB>(bit));
    DBString text = FindKeyRez();
    if (!text.empty())
        return text;
    if (NumKeyServ != 0) {
        // The key number is a 16-bit value: shown as such, never sign-extended.
        text.Format(_S_(IDS_INSERTED_SK).c_str(), static_cast<unsigned>(NumKeyServ & 0xFFFF));
        return text;
    }
    return _S_(IDS_WAIT_SK);
}

DBString CLiftState::Damamge() const
{
    DBString text;
    if (IsDamage)
        text.Format(_S_(IDS_MESSAGE_MCS).c_str(), static_cast<unsigned>(CodDamage));
    return text;
}

DBString CLiftState::TypLBAndVers() const
{
    CDev dev(!g_StringENU);  // the unit's model in the program's language
    dev.m_Typ = TypDev;
    dev.m_SubTyp = SubTyp;
    DBString text = dev.TypLB();
    // The low byte holds two version digits and the high byte the build: 0x0717 has 23 and 7 and
    // is shown as v2.3.7. A version of 0 is left out.
    if (VersSoft != 0)
        text.AppendFormat(L" v%d.%d.%d", (VersSoft & 255) / 10, (VersSoft & 255) % 10, (VersSoft >> 8) & 255);
    return text;
}

DBString NameFloor(const DBString& floors, int bottom, int n)
{
    std::vector<DBString> parts;
    if (!floors.empty()) {
        size_t start = 0;
        // Empty entries are kept so that positions still match floors: in "A;;C" floor 2 has no
        // name and gets its number, while floor 3 is "C".
        for (;;) {
            const size_t semi = floors.find(L';', start);
            parts.emplace_back(floors.substr(start, semi == DBString::npos ? DBString::npos : semi - start));
            if (semi == DBString::npos)
                break;
            start = semi + 1;
        }
    }
    const size_t index = n < 2 ? 0 : static_cast<size_t>(n - 1);
    if (index < parts.size()) {
        DBString name = parts[index];
        name.Trim();
        if (!name.empty())
            return name;
    }
    // There is no floor 0, so numbers at or below it move down by one. With bottom 2, floors 1, 2
    // and 3 are shown as -2, -1 and 1.
    int number = n - bottom;
    if (number <= 0)
        --number;
    DBString text;
    text.Format(L"%d", number);
    return text;
}

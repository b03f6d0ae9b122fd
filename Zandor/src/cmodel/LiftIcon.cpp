// Lift state: icon numbers, state words, pictures, the journal filter, access rights and
// the counts of calls and faults.
#include "cmodel/CloudStrPult.h"
#include "cmodel/AccessRule.h"

#include "bus/Slot.h"
#include "text/StringTable.h"

using namespace TAVRCloud;

namespace {

// Picture names of one set, entry icon * 3 + variant (transparent, red, yellow).
const char* const s_IconLift[CLift::s_TotIcon] = {
    "Good_0",   "Good_0",   "Good_0",                               // 0 normal
    "Ask_e",    "Ask_r",    "icon1",                                // 1 call
    "fire_g_0", "fire_r_0", "fire_y_0",                             // 2 fire
    "MP_g",     "mp_r",     "mp_y",                                 // 3 machine room
    "schaht_g", "schaht_r", "schaht_y",                             // 4 shaft
    "keystp_g", "keystp_r", "keystp_y",                             // 5 stop key
    "open_g",   "open_r",   "open_y",                               // 6 open door
    "off_g",    "off_r",    "off_y",                                // 7 switched off
    "stop_g",   "stop_r",   "stop_y",                               // 8 idle
    "errlb_g",  "errlb_r",  "errlb_y",                              // 9 unit fault
    "nonet_g",  "nonet_r",  "nonet_y",                              // 10 no link
    "otis_g",   "otis_r",   "otis_y",                               // 11 maker's mark
    "power_g",  "power_r",  "power_y",                              // 12 power
};
// Same layout as s_IconLift, and the two must stay aligned because GetIcon uses one index for
// both. The contents differ in entry 1, where the first two variants are exchanged, and in entry
// 8, which has its own pictures.
const char* const s_IconEscal[CLift::s_TotIcon] = {
    "Good_0",   "Good_0",   "Good_0",                               //
    "Ask_r",    "Ask_e",    "icon1",                                //
    "fire_g_0", "fire_r_0", "fire_y_0",                             //
    "MP_g",     "mp_r",     "mp_y",                                 //
    "schaht_g", "schaht_r", "schaht_y",                             //
    "keystp_g", "keystp_r", "keystp_y",                             //
    "open_g",   "open_r",   "open_y",                               //
    "off_g",    "off_r",    "off_y",                                //
    "emerg_g_0", "emerg_r_0", "emerg_y_0",                          //
    "errlb_g",  "errlb_r",  "errlb_y",                              //
    "nonet_g",  "nonet_r",  "nonet_y",                              //
    "otis_g",   "otis_r",   "otis_y",                               //
    "power_g",  "power_r",  "power_y",                              //
};
const char* const s_IconGood[CLift::s_TotIconGood] = {"Grau",      "STOP_0",    "ARW02DN_0", "ARW02LT_0",
                                                      "ARW02RT_0", "ARW02UP_0", "quest"};

// True when the lift's mask and the user's mask for this right have at least one bit in common; a
// lift mask of 0 therefore holds no right.
bool Holds(unsigned liftMask, int right)
{
    return (liftMask & CModelHost::Get().Rights(right)) != 0;
}

}  // namespace

// The position in this table is not the number in the name: index 6 is "Sost10" and index 8 is
// "sost13". Inserting a name shifts every later index.
const char* const CLift::s_NameStatusCabin[CLift::s_TotStatusCabin] = {
    "sost0",  "sost1",  "sost2",  "sost3",  "sost4",  "sost5",  "Sost10", "sost11", "sost13", "sost14", "sost15",
    "sost16", "sost17", "sost18", "sost19", "sost20", "sost21", "sost22", "sost23", "sost24", "sost25", "sost26",
    "sost27", "sost28", "sost29", "sost30", "sost31", "sost32", "sost33", "sost34", "sost35", "sost36", "sost37"};
const char* const CLift::s_NameDirectVoice[3] = {"speaker", "microphone", "microphone_g"};

const char* CLift::GetIcon(int kind, int icon, int variant)
{
    // The limits mirror the tables' 13 entries of 3 variants and must change with them. For kind
    // 0, icon 2, variant 1 the index is 2 * 3 + 1 = 7, "fire_r_0"; anything out of range gets the
    // normal picture.
    if (kind < 0 || kind > 1 || icon < 0 || icon > 12 || variant < 0 || variant > 2)
        return s_IconLift[0];
    return (kind == 0 ? s_IconLift : s_IconEscal)[icon * 3 + variant];
}

const char* CLift::GetIconGood(int index)
{
    // Entry 6, "quest", doubles as the picture for any index outside the table.
    return index >= 0 && index < s_TotIconGood ? s_IconGood[index] : s_IconGood[6];
}

bool CLift::IsSlotLift() const
{
    // The unsigned cast checks both ends of the range at once: a negative subnet such as -1
    // becomes 4294967295 and fails, so only 0 to 65534 pass.
    return m_Addr == 32 && m_Ident.GetNode() <= 0 && m_IDPro <= 0 && static_cast<unsigned>(m_SubNet) <= 65534u;
}

bool CLift::SlotFault() const
{
    // A lift not attached to a slot reports no fault, so Icon shows it as normal.
    if (m_pSlot == nullptr)
        return false;
    // The masks pick bit 3 of byte 0, bits 2 to 4 of byte 2 and bit 0 of byte 4; one set bit is
    // enough.
    const unsigned char* s = m_pSlot->m_SostCLB.m_Byte;
    return (s[0] & 0x08) != 0 || (s[2] & 0x1C) != 0 || (s[4] & 0x01) != 0;
}

int CLift::Icon() const
{
    // For a slot lift the icon is derived from the slot's state on each call, and m_numIcon is
    // ignored.
    if (IsSlotLift())
        return SlotFault() ? 12 : 0;
    return m_numIcon;
}

DBString CLift::Sost() const
{
    if (IsSlotLift())
        return SlotFault() ? DBString(L"????") : _S_(33475);
    // The state words lie in the string table in icon order from 33475, so icon 3 reads string
    // 33478. Icon 12 has no word here and falls to the question marks, as a faulty slot lift does
    // above.
    if (m_numIcon >= 0 && m_numIcon <= 11)
        return _S_(static_cast<unsigned short>(33475 + m_numIcon));
    return DBString(L"????");
}

bool CLift::SetIconFromServer(const unsigned char* bytes, int count)
{
    if (bytes == nullptr || count < 2)
        return false;
    // The comparison must come before the assignments. Only a changed pair turns the state red
    // again; a repeat of the same two bytes leaves m_sostIcon alone, so it does not undo the
    // sostDeferred set by SetOtl.
    if (m_numIcon != bytes[0] || m_iconGood != bytes[1])
        m_sostIcon = sostRed;
    m_numIcon = bytes[0];
    m_iconGood = bytes[1];
    return true;
}

bool CLift::IsNoLog(int bit, const CLift* lift) const
{
    // Answers true for a bit that is to stay out of the journal. Without a lift no companion bit
    // counts as set, so bits 5 and 21 of an escalator are then not filtered.
    auto has = [&](int b) { return lift != nullptr && lift->tstBit(static_cast<CSostDev::bitLB>(b)); };
    if (IsEscal())
    {
        // On an escalator this bit is left out when a related one is already set: with bit 20 on,
        // bit 5 is filtered; with 20, 4 and 21 all clear it is logged.
        if (bit == 5)
            return has(20) || has(4) || has(21);
        if (bit == 21)
            return has(5) || has(20) || has(4);
        if (bit == 22 || bit == 25)
            return true;
    }
    else if (bit == 21 || bit == 22 || bit == 25)
        return true;
    // Of the bits that get this far, 27 to 31 are filtered and lower ones are logged.
    if (bit < 32)
        return bit >= 27;
    if (bit <= 35)
    {
        // Bits 32 to 35 are user-defined states, looked up on the given lift or, without one, on
        // this object. m_Disabl decides only when a definition exists and its m_InsLog is set;
        // otherwise the bit is filtered.
        const CLift* owner = lift ? lift : this;
        CStateB* def = owner->FindUserState(static_cast<CSostDev::bitLB>(bit));
        if (def != nullptr && def->m_InsLog != 0)
            return def->m_Disabl != 0;
        return true;
    }
    return false;
}

bool CLift::EnableAccess(int t) const
{
    // Only the masks of the rights that grant t are asked for.
    const unsigned lift = static_cast<unsigned>(m_Access);
    // Bit r of this mask means that right r grants t. With a mask of binary 101 only rights 0 and
    // 2 are tested, and the first one held ends the search.
    const unsigned by = rights::GrantedBy(t);
    for (int r = 0; r < rights::s_Count; ++r)
        if (((by >> r) & 1u) != 0 && Holds(lift, r))
            return true;
    return false;
}

unsigned CLift::BitAccess() const
{
    // Packs the EnableAccess answers into one word, bit t for right t: holding rights 0 and 3
    // gives 1 + 8 = 9. The word has room for 32 rights.
    unsigned r = 0;
    for (int t = 0; t < RootA::TotAccess; ++t)
        if (EnableAccess(t))
            r |= 1u << t;
    return r;
}

bool CLift::ShowNewError() const
{
    CPunct* room = PunctZ();
    return room != nullptr && room->ShowNewError();
}

bool CLift::IsNetZevr() const
{
    // An address of 32 with no positive node, program or device number can satisfy this and
    // IsSlotLift together, so the two tests are not exclusive.
    return m_IDPro <= 0 && m_Ident.GetNode() <= 0 && m_Ident.GetDev() <= 0 && m_Addr != 0;
}

bool CLift::IsProOrIdent() const
{
    // This can be true while ProOrIdent returns 0, namely when only the subnet or the zero address
    // made it true; do not use one as a substitute for the other.
    return m_Ident.GetNode() > 0 || m_IDPro > 0 || m_SubNet > 65534 || m_Addr == 0;
}

int CLift::ProOrIdent() const
{
    // The node number wins when both are positive.
    if (m_Ident.GetNode() > 0)
        return m_Ident.GetNode();
    return m_IDPro > 0 ? m_IDPro : 0;
}

// ---- places ----------------------------------------------------------------------------

unsigned CPunct::AndLiftAccess() const
{
    // All ones is the neutral start for AND, so a place without lifts returns 0xFFFFFFFF, as if
    // every access bit were common. Callers have to tell that case apart themselves.
    unsigned r = 0xFFFFFFFFu;
    ForLifts([&](CLift* l) {
        r &= static_cast<unsigned>(l->m_Access);
        return false;
    });
    return r;
}

unsigned CPunct::OrLiftAccess() const
{
    // Zero is the neutral start for OR, so an empty place gives 0. For lifts with masks 3 and 6
    // this returns 7, where AndLiftAccess returns 2.
    unsigned r = 0;
    ForLifts([&](CLift* l) {
        r |= static_cast<unsigned>(l->m_Access);
        return false;
    });
    return r;
}

unsigned CStreet::AndLiftAccess() const
{
    unsigned r = 0xFFFFFFFFu;
    // A house without lifts contributes all ones and so does not narrow the street's result.
    for (size_t h = 0; h < m_Child.size(); ++h)
        r &= Home(h)->AndLiftAccess();
    return r;
}

unsigned CStreet::OrLiftAccess() const
{
    unsigned r = 0;
    for (size_t h = 0; h < m_Child.size(); ++h)
        r |= Home(h)->OrLiftAccess();
    return r;
}

unsigned CHome::AndLiftAccess() const
{
    unsigned r = 0xFFFFFFFFu;
    for (size_t l = 0; l < m_Child.size(); ++l)
        r &= static_cast<unsigned>(Lift(l)->m_Access);
    return r;
}

unsigned CHome::OrLiftAccess() const
{
    unsigned r = 0;
    for (size_t l = 0; l < m_Child.size(); ++l)
        r |= static_cast<unsigned>(Lift(l)->m_Access);
    return r;
}

unsigned CHome::LiftAccess() const
{
    // Takes the first non-zero mask in the house and, if there is none, the first one in the whole
    // street. The result is one lift's mask, not a combination, so it depends on the order of the
    // children.
    for (size_t l = 0; l < m_Child.size(); ++l)
        if (Lift(l)->m_Access != 0)
            return static_cast<unsigned>(Lift(l)->m_Access);
    if (CStreet* s = StreetZ())
        for (size_t h = 0; h < s->m_Child.size(); ++h)
            for (size_t l = 0; l < s->Home(h)->m_Child.size(); ++l)
                if (s->Home(h)->Lift(l)->m_Access != 0)
                    return static_cast<unsigned>(s->Home(h)->Lift(l)->m_Access);
    return 0;
}

bool CHome::ExistInGroup() const
{
    // The search runs in the groups of the team's current place, which need not be the place this
    // house belongs to. A break anywhere in the chain of parents counts as not in a group.
    CStreet* s = StreetZ();
    CTeam* team = s && s->PunctZ() ? s->PunctZ()->TeamZ() : nullptr;
    CPunct* cur = team ? team->m_curPunct : nullptr;
    if (cur == nullptr)
        return false;
    for (size_t l = 0; l < m_Child.size(); ++l)
        if (cur->m_RootGroup.SubGroups.FindLift(Lift(l)->m_GUID) != nullptr)
            return true;
    return false;
}

bool CStreet::ExistInGroup() const
{
    for (size_t h = 0; h < m_Child.size(); ++h)
        if (Home(h)->ExistInGroup())
            return true;
    return false;
}

bool CHome::IsExistNetZevr() const
{
    for (size_t l = 0; l < m_Child.size(); ++l)
        if (Lift(l)->IsNetZevr())
            return true;
    return false;
}

int CPunct::TotalLift(int* calls, int* faults, int* controlled) const
{
    int total = 0, c = 0, f = 0, k = 0;
    // The status bar counts every lift at idle moments: the lifts a few places ahead are
    // asked for while one is counted, so the walk does not wait on memory lift by lift.
    constexpr size_t ahead = 4;
    // The walk relies on the tree's fixed depth of place, street, house and lift; the casts below
    // are unchecked, so another node type at the lowest level would be read as a CLift.
    for (TAVRCloud::CNodeTreeB* s : m_Child)
        for (TAVRCloud::CNodeTreeB* h : s->m_Child)
        {
            const auto& lifts = h->m_Child;
            for (size_t i = 0; i < lifts.size(); ++i)
            {
                // Keeps the look-ahead inside the list: with 10 lifts, i = 5 prefetches lift 9 and
                // i = 6 prefetches nothing.
                if (i + ahead < lifts.size())
                {
                    const CLift* next = static_cast<const CLift*>(lifts[i + ahead]);
                    __builtin_prefetch(&next->m_InsContr);
                    __builtin_prefetch(&next->m_numIcon);
                }
                const CLift* l = static_cast<const CLift*>(lifts[i]);
                ++total;
                if (l->m_InsContr != 0)
                    ++k;
                // Slot lifts count in the total and among the controlled ones, but not as calls or
                // faults.
                if (l->IsSlotLift())
                    continue;
                int icon = l->m_numIcon;
                // A lift lands in one count at most, and a call takes precedence over a fault.
                // Icon 9 is a fault only with bit 15 or 23 set; icons 0, 11 and 12 add to neither
                // count unless ShowsCall says so.
                if (l->ShowsCall())
                    ++c;
                else if ((icon >= 2 && icon <= 8) || icon == 10)
                    ++f;
                else if (icon == 9 && (l->tstBit(static_cast<CSostDev::bitLB>(15)) ||
                                       l->tstBit(static_cast<CSostDev::bitLB>(23))))
                    ++f;
            }
        }
    if (calls)
        *calls = c;
    if (faults)
        *faults = f;
    if (controlled)
        *controlled = k;
    return total;
}

int CTeam::TotalLift(int* calls, int* faults, int* controlled) const
{
    int total = 0, c = 0, f = 0, k = 0;
    for (size_t p = 0; p < m_Child.size(); ++p)
    {
        // Locals are always passed down, so the sums are formed the same way whichever output
        // pointers the caller left null.
        int c1 = 0, f1 = 0, k1 = 0;
        total += Punct(p)->TotalLift(&c1, &f1, &k1);
        c += c1;
        f += f1;
        k += k1;
    }
    if (calls)
        *calls = c;
    if (faults)
        *faults = f;
    if (controlled)
        *controlled = k;
    return total;
}

void CPunct::SetShowNewError()
{
    // This object only leads to the team; the flag and the tree change apply to the team's current
    // place, and nothing happens when there is none.
    CTeam* team = TeamZ();
    CPunct* cur = team ? team->m_curPunct : nullptr;
    if (cur == nullptr)
        return;
    cur->SpeakGDP = 1;
    if (CModelHost::Get().OptionN())
        CModelHost::Get().ExpandTree(cur->m_treeItem);
}

void CPunct::ClrShowNewError()
{
    CTeam* team = TeamZ();
    CPunct* cur = team ? team->m_curPunct : nullptr;
    if (cur == nullptr)
        return;
    cur->SpeakGDP = 0;
    // Besides undoing SetShowNewError, clearing also takes the place out of the warning list when
    // the host has one, whatever OptionN says.
    if (CLiftWarn* warn = CModelHost::Get().LiftWarn())
        warn->Remove(cur);
    if (CModelHost::Get().OptionN())
        CModelHost::Get().CollapseTree(cur->m_treeItem);
}

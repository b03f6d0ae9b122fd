#pragma once
// What the slot and external link dialogs offer, without the dialogs: the slot kinds, the
// free slot numbers of a unit, the units that may take a new link, and the far slots that
// may end one.

#include "network/DispCfg.h"

#include <vector>

class CDialRules
{
public:
    // The kind list of the slot dialog: its text ids and slot type codes, in order.
    static constexpr int Kinds = 8;
    static unsigned short KindText(int index);
    static int KindCode(int index);  // 0 for no choice

    // The numbers a new slot of the kind may take in the unit. `refusal` gets the text id
    // when there are none (a second console slot in the subnet, or no free number).
    static std::vector<int> SlotNumbers(CUM& um, int code, bool soft, int& refusal);
    // Units of the subnet, other than `own`, without a console slot and without a linked
    // incoming slot.
    static std::vector<int> FreeUnits(const CUM& own);
    // Slots 0..7 of the far unit that an IMI concentrator line may end in.
    static std::vector<int> LineEnds(const CUM& far);
    // Slots of the far unit that an external link of the owner slot may end in: 0..14 but 8
    // and 9 (only 7 of a monoblock), each missing or free of links and of a fitting kind. A
    // slot that already ends or starts a link is not offered: linking it again would retype
    // it and cut its link.
    static std::vector<int> LinkEnds(const CSlot& owner, const CUM& far);
};

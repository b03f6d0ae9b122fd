/*
 * Turns bus objects into what the device tree displays and offers: labels for a subnet, a unit and
 * a slot, a slot's menu ids and its double-click command. Slot labels go by slot kind, through
 * small helpers that fill a text with the slot number and, where the link is known, the partner's
 * unit number. The menu goes by device-type code instead, so the two numberings must not be mixed.
 * Nothing is stored here, but labelling a subnet can change flags that slot labels read, so the
 * order of those calls affects the pictures.
 */
#include "TreeRules.h"

#include "BrannikRes.h"

#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "ui/WxText.h"

namespace
{
// The unit at the other end of the slot's internal link; -1 when unknown.
int LinkedUnit(const CSlot& slot)
{
    if (slot.m_pPartner && slot.m_pPartner->m_pUM)
        return slot.m_pPartner->m_pUM->m_Number;
    return -1;
}

CBranLabel Plain(const wxString& text, int image)
{
    return {text, image, true};
}

CBranLabel Out(const CSlot& slot, unsigned short kindText, int image)
{
    return Plain(wxString::Format(_W_(IDS_SLOT_OUT), slot.m_Number, _W_(kindText)), image);
}

CBranLabel In(const CSlot& slot, unsigned short kindText, int image)
{
    // Unit 0 is a valid partner, so only a negative result selects the text that has no place for
    // a unit number.
    const int unit = LinkedUnit(slot);
    if (unit < 0)
        return Plain(wxString::Format(_W_(IDS_SLOT_IN_Q), slot.m_Number, _W_(kindText)), image);
    return Plain(wxString::Format(_W_(IDS_SLOT_IN), slot.m_Number, _W_(kindText), unit), image);
}

// Both ids are whole formats, not words put into a shared one: known takes the slot and then the
// unit, unknown takes the slot alone.
CBranLabel ToUnit(const CSlot& slot, unsigned short known, unsigned short unknown, int image)
{
    const int unit = LinkedUnit(slot);
    if (unit < 0)
        return Plain(wxString::Format(_W_(unknown), slot.m_Number), image);
    return Plain(wxString::Format(_W_(known), slot.m_Number, unit), image);
}
}  // namespace

CBranLabel CBranTreeRules::Label(CPult& pult)
{
    int image = pult.m_Default ? 1 : 0;
    // Finding the console slot also tells its unit's slots they are no software devices
    // (slots of kind 12 keep their flag), as the model's search does.
    if (const CSlot* console = pult.m_TabUM.DispSlot())
        if (console->m_Number != 8)
            image = 2;
    return Plain(toWxString(pult.m_Name) + wxString::Format(" (%d)", pult.m_Number), image);
}

CBranLabel CBranTreeRules::Label(const CUM& um, bool mono)
{
    wxString text = wxString::Format(_W_(IDS_NM), um.m_Number);
    if (!um.m_Note.empty())
        text += " " + toWxString(um.m_Note);
    // The mono picture wins: a mono unit whose number equals its console's m_UM gets 8, not 6.
    int image = 4;
    if (mono)
        image = 8;
    else if (um.m_pPult && um.m_Number == um.m_pPult->m_UM)
        image = 6;
    return Plain(text, image);
}

CBranLabel CBranTreeRules::Label(const CSlot& s)
{
    // Read by kinds 1, 12 and 13 only. A kind 1 slot has picture 11 while the flag is set and 10
    // once the subnet's label has cleared it.
    const bool soft = s.m_Program;
    switch (s.m_TypSlot)
    {
    case 1:
        return Plain(wxString::Format(_W_(IDS_SLOT_CLB), s.m_Number), soft ? 11 : 10);
    case 2:
        return ToUnit(s, IDS_SLOT_ZOD, IDS_SLOT_ZOD_Q, 13);
    case 3:
        return In(s, IDS_ZOD, 12);
    case 4:
        return Plain(wxString::Format(_W_(IDS_SLOT_PULT), s.m_Number), 3);
    case 5:
        return Out(s, IDS_CRC, 15);
    case 6:
        return In(s, IDS_CRC, 14);
    case 7:
        return Out(s, IDS_NET, 18);
    case 8:
        return In(s, IDS_NET, 17);
    case 9:
        return Out(s, IDS_GSM, 20);
    case 10:
        return In(s, IDS_GSM, 19);
    case 12:
        return Out(s, IDS_VUV_ETH, soft ? 24 : 23);
    case 13:
        return In(s, IDS_VUV_ETH, soft ? 22 : 21);
    case 14:
        return Out(s, IDS_VUV_TEL, 26);
    case 15:
        return In(s, IDS_VUV_TEL, 25);
    case 16:
        return Out(s, IDS_VUV_RADIO, 28);
    case 17:
        return In(s, IDS_VUV_RADIO, 27);
    case 18:
        return ToUnit(s, IDS_SLOT_IMI, IDS_SLOT_IMI_Q, 13);
    case 19:
        return In(s, IDS_IMI, 12);
    // Callers must test shown before adding an item for this kind.
    case 22:
        return {wxString(), 0, false};
    default:
        return Plain(wxString::Format(_W_(IDS_SLOT_UNKNOWN), s.m_Number), 29);
    }
}

std::vector<int> CBranTreeRules::Menu(int code)
{
    // A code not reported yet counts as greater than every code of the table.
    const int c = code < 0 ? 1 << 30 : code;
    auto in = [c](std::initializer_list<int> codes) {
        for (int x : codes)
            if (x == c)
                return true;
        return false;
    };
    std::vector<int> items{IDS_PAR_SLOT, IDS_TEST_BATTERY};
    // Code 2 is left out on purpose of the range: 0, 1 and 3 to 8 qualify.
    const bool clb = c == 0 || c == 1 || (c >= 3 && c <= 8);
    if (clb)
    {
        items.push_back(IDS_PARAM_CLB);
        items.push_back(IDS_PANEL_CLB);
    }
    if (c == 44)
        items.push_back(IDS_PARAM_CEU);
    if (in({37, 53, 54, 57}))
        items.push_back(IDS_LINK_GSM);
    if (in({39, 50, 56, 59}))
        items.push_back(IDS_LINK_ADR);
    if (in({38, 41, 51, 52, 55, 58}))
        items.push_back(IDS_PAR_MOD);
    // An exclusion, so an unreported code passes it: Menu(-1) gives IDS_PAR_SLOT, IDS_TEST_BATTERY
    // and IDS_LOAD_IAP.
    if (!in({5, 6, 8}))
        items.push_back(IDS_LOAD_IAP);
    // Code 53 ends with both load items after IDS_LINK_GSM; code 44 gets IDS_LOAD_IAP but not this
    // one.
    if (c == 37 || c == 38 || c == 39 || c == 41 || (c >= 50 && c <= 59))
        items.push_back(IDS_LOAD_NVRAM);
    return items;
}

// Takes the slot kind that Label switches on, not the code Menu takes.
int CBranTreeRules::DoubleClick(int kind)
{
    switch (kind)
    {
    case 12:
    case 13:
        return IDS_LINK_ADR;
    case 1:
        return IDS_PARAM_CLB;
    case 14:
    case 15:
    case 16:
    case 17:
        return IDS_PAR_MOD;
    case 22:
        return IDS_PARAM_CEU;
    default:
        return 0;
    }
}

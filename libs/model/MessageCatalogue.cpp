/*
 * Answers questions about journal messages from one constant table indexed by message number. Load
 * copies the texts of the chosen language into the object, and Message returns what the last Load
 * put there, so a change of language shows only after another Load. The yes/no tests are static
 * and read the table alone, so they do not depend on Load. Numbers from outside pass a range check
 * before a row is read.
 */
#include "model/MessageCatalogue.h"

#include "text/StringTable.h"

namespace {

// How IsValid answers for a row: withFlag hands back the caller's flag. A row marked never can
// still have a text, as 20 and 37 do.
enum Valid : char
{
    never,
    always,
    withFlag,
};

// A row's position is its message number, so rows must not be reordered. A new row at the end
// needs TotMes and mesLast raised, and the limits in the tests below checked.
struct Row
{
    unsigned short id;  // 0: no text of the tables
    Valid valid;
    bool lift;
    bool noLift;
    bool oper;
};

// clang-format off
const Row s_Rows[CTabMessageB::TotMes] = {
    {0,     never,    false, false, false},  // 0
    {42015, always,   false, true,  true },  // 1 Start
    {42016, always,   false, true,  true },  // 2 Stop
    {42017, always,   false, true,  true },  // 3 Mode - Operator
    {42018, always,   false, true,  true },  // 4 Mode - Customizing
    {42019, withFlag, false, true,  false},  // 5
    {42020, withFlag, false, true,  false},  // 6
    {0,     never,    false, false, false},  // 7 "- - -"
    {42021, always,   true,  false, true },  // 8
    {42022, withFlag, false, true,  false},  // 9
    {42023, withFlag, false, true,  false},  // 10
    {42024, withFlag, false, true,  false},  // 11
    {42025, always,   true,  false, true },  // 12
    {42026, always,   true,  false, true },  // 13
    {42027, always,   true,  false, true },  // 14
    {42028, always,   true,  false, true },  // 15
    {42029, always,   true,  false, true },  // 16
    {42030, always,   true,  false, true },  // 17
    {42031, always,   true,  false, true },  // 18
    {42032, always,   true,  false, true },  // 19
    {42033, never,    false, true,  false},  // 20
    {42036, never,    false, true,  false},  // 21
    {42039, always,   false, true,  true },  // 22
    {42040, always,   false, true,  true },  // 23
    {42041, withFlag, false, true,  false},  // 24
    {42042, withFlag, false, true,  false},  // 25
    {42043, withFlag, false, true,  false},  // 26
    {42044, withFlag, false, true,  false},  // 27
    {42045, withFlag, false, true,  false},  // 28
    {42046, withFlag, false, true,  false},  // 29
    {42047, always,   true,  false, false},  // 30
    {42048, withFlag, false, true,  false},  // 31
    {42050, withFlag, false, true,  false},  // 32
    {42051, withFlag, false, true,  false},  // 33
    {42053, withFlag, false, true,  false},  // 34
    {42055, withFlag, false, true,  false},  // 35
    {42057, always,   true,  true,  true },  // 36
    {42061, never,    false, false, false},  // 37
    {42062, never,    false, false, false},  // 38
    {42063, always,   true,  false, true },  // 39
    {42064, always,   true,  false, true },  // 40
    {42066, always,   false, false, false},  // 41
    {42067, withFlag, false, true,  false},  // 42
    {42069, withFlag, false, true,  false},  // 43
    {42071, always,   true,  true,  true },  // 44
    {42096, always,   true,  false, false},  // 45
    {42097, withFlag, false, true,  false},  // 46
};
// clang-format on

bool InRange(int n, int max)
{
    // The unsigned cast catches negative numbers with the same comparison: -1 becomes a huge value
    // and fails.
    return static_cast<unsigned>(n) <= static_cast<unsigned>(max);
}

}  // namespace

void CTabMessageB::Load()
{
    for (int n = 0; n < TotMes; ++n)
    {
        // Tested before the id, because the dashes row has id 0 too and would otherwise be left
        // empty.
        if (n == mesDashes)
            m_Text[n] = L"- - -";
        else if (s_Rows[n].id == 0)
            m_Text[n].clear();
        else
            m_Text[n] = _S_(s_Rows[n].id);
    }
}

const wchar_t* CTabMessageB::Message(numMes n) const
{
    // A number out of range gets text 0, which Load leaves empty, so the result is never null. The
    // pointer leads into m_Text: do not keep it across another Load.
    return InRange(n, mesLast) ? m_Text[n].c_str() : m_Text[0].c_str();
}

bool CTabMessageB::IsValid(numMes n, bool flag)
{
    if (!InRange(n, mesLast))
        return false;
    // Message 1 is valid with either flag; message 5 only when flag is true.
    switch (s_Rows[n].valid)
    {
    case always: return true;
    case withFlag: return flag;
    default: return false;
    }
}

bool CTabMessageB::IsLift(numMes n)
{
    // Row 46 has lift false, so stopping at 45 loses nothing. A later row with lift set needs a
    // higher limit.
    return InRange(n, 45) && s_Rows[n].lift;
}

// Not the opposite of IsLift: messages 36 and 44 answer true to both, message 41 to neither.
bool CTabMessageB::IsNoLift(numMes n)
{
    return InRange(n, 46) && s_Rows[n].noLift;
}

bool CTabMessageB::IsOper(numMes n)
{
    // Rows 45 and 46 are not the operator's, so the limit of 44 agrees with the table.
    return InRange(n, 44) && s_Rows[n].oper;
}

#pragma once
// The catalogue of the 47 journal messages that are not state bits: their texts in the
// program's language and which of them are offered, concern a lift, need no lift or are
// the operator's.

#include "text/DBString.h"

class CTabMessageB
{
public:
    enum numMes : int
    {
        mesNone = 0,
        mesStart = 1,
        mesStop = 2,
        mesOper = 3,
        mesCustom = 4,
        mesDashes = 7,
        mesOperMsg = 44,
        mesLast = 46,
        TotMes = 47,
    };

    CTabMessageB() = default;
    // Fills the texts from the string tables in the language chosen now.
    void Load();
    const wchar_t* Message(numMes n) const;
    static bool IsValid(numMes n, bool flag);
    static bool IsLift(numMes n);
    static bool IsNoLift(numMes n);
    static bool IsOper(numMes n);

private:
    DBString m_Text[TotMes];
};

#pragma once
// A device behind a slot of the bus structure: a lift unit, a terminal device or another
// controller with an 8-bit bus address. The network model's lift is at the same time such a
// device. Only what the network model needs of it is here so far.

#include "base/DBTime.h"
#include "bus/SostDev.h"
#include "bus/SostSens.h"
#include "text/StringTable.h"

class CDev
{
public:
    int m_Addr = 0;        // bus address (XML "Addr")
    DBTime m_Time1;        // kept for the programs' drivers
    DBTime m_Time2;
    int m_Typ = 0;         // device type as reported in its parameter reply
    int m_SubTyp = 0;
    int m_TermCode = -1;
    int m_OptField = 0;    // two-bit option field of the parameter reply
    int m_ExtCode = -1;
    CSostDev m_Sost;       // lift state
    CInfoCLB m_Info;
    CSostDev m_Sost2;
    CInfoCLB m_Info2;
    CSostDZ m_SostDZ;      // door and zone state
    CSostSens m_SostSens;  // sensor and relay state
    unsigned char m_Opt[6] = {1, 0, 0, 0, 0, 0};
    bool m_LongForm = false;
    unsigned short m_Vers = 0;
    bool m_OptBit = false;
    bool m_Russian = true;

    // Kept for the network model: when the last state arrived, three further time stamps
    // of the programs, the reset mark and the lift's "InsContr" setting.
    DBTime m_TimeSost;
    DBTime m_TimeA;
    DBTime m_TimeB;
    DBTime m_TimeC;
    bool m_Reset = true;
    int m_InsContr = 0;

    explicit CDev(bool russian) : m_Russian(russian) {}
    CDev(const CDev& o)
        : m_Addr(o.m_Addr), m_Typ(o.m_Typ), m_SubTyp(o.m_SubTyp), m_TermCode(o.m_TermCode),
          m_OptField(o.m_OptField), m_LongForm(o.m_LongForm), m_Vers(o.m_Vers), m_OptBit(o.m_OptBit),
          m_Russian(!g_StringENU)
    {
        for (int i = 1; i < 6; ++i)
            m_Opt[i] = o.m_Opt[i];
    }
    CDev& operator=(const CDev&) = delete;
    virtual ~CDev() = default;

    static bool IsV6(int t) { return t == 11 || t == 12 || t == 14; }
    static bool IsPro(int t) { return t == 12 || t == 14; }
    bool IsV6() const { return IsV6(m_Typ); }
    bool IsPro() const { return IsPro(m_Typ); }
};

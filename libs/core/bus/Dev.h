#pragma once
// A device behind a slot of the bus structure: a lift unit, a terminal device or another
// controller with an 8-bit bus address. The network model's lift is at the same time such a
// device. CParam is the hook through which a program attaches its own data to any node of
// the bus structure and lets it read and write its own XML attributes.

#include <list>
#include <memory>

#include <libxml/tree.h>

#include "base/DBTime.h"
#include "bus/Mes.h"
#include "bus/NvRam.h"
#include "bus/SostDev.h"
#include "bus/SostSens.h"
#include "text/StringTable.h"

class CSlot;

// Program data of one structure node, owned by that node.
class CParam
{
public:
    virtual ~CParam() = default;
    // Called right after the node has written its own attributes.
    virtual void XMLUpdate() {}
    // Called once the whole tree is read (CDisp::XMLPostLoad).
    virtual void XMLLoad() {}
    virtual void XMLRelease() {}
};

class CDev
{
public:
    // Device types as the parameter reply reports them.
    enum typDev : int
    {
        devNone = 0,
        devLB4 = 4,
        devLB6 = 6,
        devLB7 = 7,
        devLB8 = 8,
        devLB9 = 9,
        devLB10 = 10,
        devV6 = 11,
        devPro = 12,
        devTerm7 = 13,
        devV7 = 14,
        devIT16 = 16,
        devIT18 = 18,
        devIT19 = 19,
    };
    // Terminal kind of a type-13 device.
    enum typTerm7 : int
    {
        term7None = -1,
    };

    int m_Addr = 0;        // bus address (XML "Addr")
    DBTime m_Time1;        // kept for the programs' drivers
    DBTime m_Time2;
    int m_Typ = 0;         // device type as reported in its parameter reply
    int m_SubTyp = 0;      // controller code of types 11, 12, 14; a variant otherwise
    int m_TermCode = -1;   // terminal kind of type 13
    int m_OptField = 0;    // two-bit option field of the parameter reply
    int m_ExtCode = -1;
    CSlot* m_pSlot = nullptr;  // owning slot
    CNvRam m_NvRam;
    CSostDev m_Sost;       // lift state
    CInfoCLB m_Info;
    CSostDev m_Sost2;
    CInfoCLB m_Info2;
    CSostDZ m_SostDZ;      // door and zone state
    CSostSens m_SostSens;  // sensor and relay state
    unsigned char m_Opt[6] = {1, 0, 0, 0, 0, 0};
    bool m_LongForm = false;
    unsigned short m_Vers = 0;  // low byte two decimal digits, high byte the build
    bool m_OptBit = false;
    std::unique_ptr<CParam> m_pParam;
    bool m_Russian = true;
    xmlNode* m_pElem = nullptr;  // its "Dev" element
    bool m_bModify = false;

    // Kept for the network model: when the last state arrived, three further time stamps
    // of the programs, the reset mark and the lift's "InsContr" setting.
    DBTime m_TimeSost;
    DBTime m_TimeA;
    DBTime m_TimeB;
    DBTime m_TimeC;
    bool m_Reset = true;
    int m_InsContr = 0;

    CDev(int address, CSlot* slot, typDev type, CParam* block);
    explicit CDev(bool russian);
    CDev(const CDev& o);
    CDev& operator=(const CDev&) = delete;
    virtual ~CDev() = default;

    void Clear();
    void ClearForLost();

    static bool IsV6(int t) { return t == 11 || t == 12 || t == 14; }
    static bool IsV7(int t) { return t == 14; }
    static bool IsPro(int t) { return t == 12 || t == 14; }
    bool IsV6() const { return IsV6(m_Typ); }
    bool IsV7() const { return IsV7(m_Typ); }
    bool IsPro() const { return IsPro(m_Typ); }
    bool IsIT() const { return m_Typ == 16 || m_Typ == 18 || m_Typ == 19; }
    bool IsKnovExt() const { return !(m_Typ >= 7 && m_Typ <= 10 && m_SubTyp == 0); }
    bool IsExtended() const { return m_ExtCode == 1 || m_ExtCode == 2; }

    // Messages to the device go through the owning slot with the device's address.
    bool AddMes(int priority, CMes::typMes t, CMes::askFromMain ask, const unsigned char* chars, int n,
                int extra);
    bool AddMes(int priority, CMes::typService s, int seconds, CMes::askFromMain ask, const unsigned char* data,
                int n);
    bool AddMes(int priority, CMes::typPrefix p);
    bool AddMes(int priority, CMes::typPrefix p, CMes::askFromMain ask, int n, const unsigned char* chars);
    bool AddMes(int priority, CMes::subServ18 s, const unsigned char* data, int n);
    void Put();

    // Takes the parameters of a device-parameter reply; true when type or subtype changed.
    bool SetParDev(const CMes& reply);
    static bool GetFloor(const CMes& reply, int& a, int& b, int& c, int& d);
    bool GetVers(int& major, int& minor, int& sub, int& build) const;
    int HardBoot() const;

    // Naming helpers, in the device's language.
    DBString S(unsigned id) const;
    static DBString DesignLB(int code);
    static DBString TypCodec(int code);
    static DBString TypTerm7(typTerm7 code, bool* known);
    DBString TypLB() const;
    // Name of a lift-controller code (the subtype of types 11, 12 and 14); " (%d)" when unknown.
    DBString NameContr(int code) const;

    // The "Dev" element (bus-structure document).
    void XMLRemove();
    void XMLAdd();
    void XMLUpdate();
    void XMLLoad(xmlNode* element);
    void XMLPostLoad();
};

// The devices of one slot, owned, addresses unique.
class CDevTab : public std::list<std::unique_ptr<CDev>>
{
public:
    CSlot* m_pSlot = nullptr;
    xmlNode* m_pElem = nullptr;  // its "TabDev" element
    bool m_bModify = false;

    explicit CDevTab(CSlot* slot = nullptr) : m_pSlot(slot) {}
    virtual ~CDevTab() = default;

    CDev* FindDev(int address) const;
    // Appends and takes the device unless its address is present (then the caller keeps it).
    bool Insert(std::unique_ptr<CDev>& dev);
    void ReOrder();

    void XMLRemove();
    void XMLAdd();
    void XMLUpdate() {}
    void XMLLoad(xmlNode* element);
};

#pragma once
// A unit (node module, "UM") of a subnet and the units of one console. The unit table also
// owns the link topology of its subnet: partner slots, the root slot through which a unit
// is reached, the orientation of links away from the console, and units no link reaches.
//
// The link walks never recurse and visit each unit at most once, so a structure document
// with a loop or a very long chain cannot hang the program or exhaust its stack.

#include <list>
#include <memory>
#include <mutex>

#include <libxml/tree.h>

#include "bus/Slot.h"
#include "text/DBString.h"

class CPult;

class CUM
{
public:
    bool m_Mark = false;  // scratch mark of the link walks
    int m_Number = 0;
    DBString m_Note;
    CPult* m_pPult = nullptr;
    CSlotTab m_TabSlot;
    std::unique_ptr<CParam> m_pParam;
    xmlNode* m_pElem = nullptr;  // its "Um" element
    bool m_bModify = false;

    CUM(int number, CPult* pult) : m_Number(number), m_pPult(pult) {}
    CUM(CUM& other);
    CUM& operator=(const CUM&) = delete;
    virtual ~CUM() = default;

    void Clear();

    CSlot* FindInpLink() const;
    bool ExistOutLink() const;
    bool IsLocal() const;
    CSlot* DispSlot();
    int TotlDisp() const;
    int TotlVUV() const;
    void SetAddr();
    void SetAdmPult();
    void SetTimeConf();
    // Marks every unit reached from this one along outgoing links.
    void MarkLink();
    // Turns every link reached from this unit so that it points away from it.
    void ReLink();

    void XMLRemove();
    void XMLAdd();
    void XMLUpdate();
    void XMLLoad(xmlNode* element);
    void XMLPostLoad();
};

class CUMTab : public std::list<std::unique_ptr<CUM>>
{
public:
    std::mutex m_Mutex;  // for programs that walk a console's units from several threads
    CPult* m_pPult = nullptr;

    explicit CUMTab(CPult* pult = nullptr) : m_pPult(pult) {}
    virtual ~CUMTab();

    CUM* FindUM(int unit) const;
    CSlot* FindBlok(int unit, int slot) const;
    CDev* FindDev(int unit, int slot, int device) const;
    CSlot* FindBlokIns(int unit, int slot);
    // Appends and takes the unit unless its number is present (then the caller keeps it).
    bool Insert(std::unique_ptr<CUM>& unit);
    void Clear();
    void ReOrder();
    CSlot* DispSlot();
    int TotlDisp() const;
    void GetSost();
    void SetAddr();
    void SetAdmPult();
    bool Ggs(CMes::askFromMain ask, int unit, int slot, int device, unsigned a, unsigned b, int c, int d, int e,
             int f);

    CSlot* RootSlot(int unit) const;
    int FindLostUM();
    bool SetLink();
    void SetOne(CSlot* slot, CSlot::typSlot type);
    void SetLink(CSlot* slot, CSlot::typSlot type);
    void RenameUM(int from, int to);

    // The unit numbered `unit`, created (and appended) when missing.
    CUM* FindUMIns(int unit);
};

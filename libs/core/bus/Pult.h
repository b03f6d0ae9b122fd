#pragma once
// A console and its subnet, and the consoles of one structure.

#include <list>
#include <memory>

#include <libxml/tree.h>

#include "bus/UM.h"
#include "text/DBString.h"

class CDisp;

class CPackMes;

class CPult
{
public:
    int m_UM = 0;    // unit of the console's own slot (type 4)
    int m_Slot = 0;  // number of that slot
    CUMTab m_TabUM;
    bool m_Route = true;  // packets for other units travel through the own unit's root slots
    DBString m_Name;
    int m_Number = 0;     // subnet number
    std::unique_ptr<CParam> m_pParam;
    CDisp* m_pDisp = nullptr;
    bool m_Default = false;
    xmlNode* m_pElem = nullptr;  // its "Pult" element
    bool m_bModify = false;

    explicit CPult(int number) : m_TabUM(this), m_Number(number) {}
    CPult(const CPult&) = delete;
    CPult& operator=(const CPult&) = delete;
    virtual ~CPult() = default;

    void InitEmpty(int unit, int slot);
    void ReLink();
    bool IsModify() const;
    void ClearModify();
    // What the nodes' answers in a packet tell of their slots, kept in the structure: a
    // configuration answer gives the device's type, version and first two parameters, a
    // controller state replaces the slot's state. A slot the structure does not hold is
    // passed over. The panels of a node read their slot from here.
    void TakeNodeAnswers(CPackMes& packet);

    void XMLRemove();
    void XMLAdd();
    void XMLUpdate();
    void XMLLoad(xmlNode* element);
    void XMLPostLoad();
};

class CPultTab : public std::list<std::unique_ptr<CPult>>
{
public:
    CPultTab() = default;
    virtual ~CPultTab() { Clear(); }

    CPult* FindPult(int number) const;
    // Appends and takes the console unless its number is present (then the caller keeps it).
    bool Insert(std::unique_ptr<CPult>& pult);
    void ReOrder();
    void Clear() { clear(); }
};

#pragma once
// The small tables under teams and lifts: additional-input definitions ("TabState" >
// "State"), output definitions ("TabOut" > "Out"), service keys ("TabKey" > "Key") and
// terminal devices ("TabDev" > "Dev"). A table owns its entries.

#include "model/Node.h"

#include <list>
#include <map>
#include <memory>

namespace TAVRCloud {

class CTabStateB;
class CTabOutB;
class CTabKeyB;
class CTabTermDevB;

class CStateB : public CNodeTreeB
{
public:
    static constexpr const char* s_State = "State";
    static constexpr const char* s_Number = "Number";
    static constexpr const char* s_ShortName = "ShortName";
    static constexpr const char* s_MesForLog = "MesForLog";
    static constexpr const char* s_InsLog = "InsLog";
    static constexpr const char* s_Pulsar = "Pulsar";
    static constexpr const char* s_GroupSost = "GroupSost";
    static constexpr const char* s_Disabl = "Disabl";

    bool m_Define = false;
    int m_Number = 0;
    DBString m_ShortName;
    DBString m_MesForLog;
    int m_InsLog = 0;
    int m_Pulsar = 1;
    int m_GroupSost = 11;
    int m_Disabl = 0;

    CStateB(int number, CTabStateB* table);
    CStateB(const CStateB& other);
    CStateB& operator=(const CStateB& other);

    int TypNode() const override { return nodeState; }
    void XMLRemoveG() override;
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    void XMLAddG();
    CTabStateB* Table() const;
};

class CTabStateB : public CNodeTreeB, public std::map<int, CStateB*>
{
public:
    static constexpr const char* s_TabState = "TabState";

    explicit CTabStateB(CNodeB* parent) : CNodeTreeB(parent) {}
    ~CTabStateB() override;

    int TypNode() const override { return nodeTabState; }
    void XMLRemoveG() override;
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override {}
    void XMLUnbind() override;
    bool IsModify() override;
    void ClearModify() override;

    // Takes ownership of the entry under its number; an entry displaced from that number
    // is handed back to the caller.
    std::unique_ptr<CStateB> Insert(CStateB* entry);
    bool IsEmpty() const;
    bool IsExistAndDefine(int number) const;
    CStateB* Find(int number) const;
    void XMLAddG();
    void XMLCreate();
    void ClearEntries();
};

class COutB : public CNodeTreeB
{
public:
    static constexpr const char* s_Out = "Out";
    static constexpr const char* s_Number = "Number";
    static constexpr const char* s_ShortOn = "ShortOn";
    static constexpr const char* s_LongOn = "LongOn";
    static constexpr const char* s_ShortOff = "ShortOff";
    static constexpr const char* s_LongOff = "LongOff";
    static constexpr const char* s_Disabl = "Disabl";
    static constexpr const char* s_InsLog = "InsLog";

    int m_Number = 0;
    bool m_Define = false;
    bool m_Flag1 = false;  // run-time flags of the console, never stored
    bool m_Flag2 = false;
    DBString m_ShortOn;
    DBString m_LongOn;
    DBString m_ShortOff;
    DBString m_LongOff;
    int m_Disabl = 0;
    int m_InsLog = 0;

    COutB(int number, CTabOutB* table);
    COutB(const COutB& other);
    COutB& operator=(const COutB& other);

    int TypNode() const override { return nodeOut; }
    void XMLRemoveG() override;
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    void XMLAddG();
    CTabOutB* Table() const;
};

class CTabOutB : public CNodeTreeB, public std::map<int, COutB*>
{
public:
    static constexpr const char* s_TabOut = "TabOut";

    explicit CTabOutB(CNodeB* parent) : CNodeTreeB(parent) {}
    ~CTabOutB() override;

    int TypNode() const override { return nodeTabOut; }
    void XMLRemoveG() override;
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override {}
    void XMLUnbind() override;
    bool IsModify() override;
    void ClearModify() override;

    std::unique_ptr<COutB> Insert(COutB* entry);
    bool IsEmpty() const;
    bool IsExistAndDefine(int number) const;
    COutB* Find(int number) const;
    void XMLAddG();
    void XMLCreate();
    void ClearEntries();
};

class CKeyB : public CNodeTreeB
{
public:
    static constexpr const char* s_Key = "Key";
    static constexpr const char* s_Level = "Level";
    static constexpr const char* s_Prefix = "Prefix";
    static constexpr const char* s_Number = "Number";
    static constexpr const char* s_Owner = "Owner";
    static constexpr const char* s_Comm = "Comm";

    int m_Level = 0;
    int m_Prefix = 0;
    int m_Number = 0;
    DBString m_Owner;
    DBString m_Comm;

    explicit CKeyB(CTabKeyB* table);
    CKeyB(const CKeyB& other);
    CKeyB& operator=(const CKeyB& other);

    int TypNode() const override { return nodeKey; }
    void XMLRemoveG() override;
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    void XMLAddG();
    CTabKeyB* Table() const;
};

class CTabKeyB : public CNodeTreeB, public std::list<CKeyB*>
{
public:
    static constexpr const char* s_TabKey = "TabKey";

    explicit CTabKeyB(CNodeB* parent) : CNodeTreeB(parent) {}
    ~CTabKeyB() override;

    int TypNode() const override { return nodeTabKey; }
    void XMLRemoveG() override;
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override {}
    void XMLUnbind() override;
    bool IsModify() override;
    void ClearModify() override;

    void Insert(CKeyB* entry);
    CKeyB* Find(int number) const;
    DBString GetOwner(int number) const;
    void XMLAddG();
    void XMLCreate();
    void ClearEntries();
};

class CTermDevB : public CNodeTreeB
{
public:
    static constexpr const char* s_Dev = "Dev";
    static constexpr const char* s_Full = "Full";
    static constexpr const char* s_Short = "Short";
    static constexpr const char* s_Address = "Address";
    static constexpr const char* s_Typ = "Typ";
    static constexpr const char* s_Vers = "Vers";

    // The full name is the node's name.
    DBString m_Short;
    int m_Address = 0;
    int m_Typ = -1;
    int m_Vers = 0;

    explicit CTermDevB(CTabTermDevB* table);
    CTermDevB(CTabTermDevB* table, const CTermDevB& other);
    CTermDevB& operator=(const CTermDevB& other);

    int TypNode() const override { return nodeTermDev; }
    void XMLRemoveG() override;
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    void XMLAddG();
    CTabTermDevB* Table() const;
};

class CTabTermDevB : public CNodeTreeB, public std::map<int, CTermDevB*>
{
public:
    static constexpr const char* s_TabDev = "TabDev";

    explicit CTabTermDevB(CNodeB* parent) : CNodeTreeB(parent) {}
    ~CTabTermDevB() override;

    int TypNode() const override { return nodeTabTermDev; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override {}
    void XMLUnbind() override;
    bool IsModify() override;
    void ClearModify() override;

    std::unique_ptr<CTermDevB> Insert(CTermDevB* entry);
    bool IsEmpty() const { return std::map<int, CTermDevB*>::empty(); }
    CTermDevB* Find(int address) const;
    void XMLAddG();
    void XMLCreate();
    void ClearEntries();
};

}  // namespace TAVRCloud

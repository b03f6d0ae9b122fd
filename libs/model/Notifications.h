/*
 * Declares plain records that hold the data of a rule and of its lift entry, and the tree nodes
 * that add XML loading and saving to them. Each node class inherits its record first and
 * CNodeTreeB second, so children are stored as CNodeTreeB pointers and cast back on access. The
 * parent links are plain pointers, so a table must outlive the use its rules make of it.
 */
#pragma once
// Notification rules of a user ("TabAlertMsg" > "AlertMsg" > "AlertLift"): which event is
// reported to the user, on which channels, for which lifts, and how often.

#include "model/Node.h"
#include "model/Records.h"

namespace TAVRCloud {

class CUserTeam;
class CTabAlertMsg;

class AlertMsgA : public RootA
{
public:
    enum : int32_t
    {
        // Single bits, combined in Flags: SMS with push is 0x1 | 0x4 = 5. The sum is saved to XML
        // as a number, so changing a bit's value changes the meaning of rules already saved.
        flagSMS = 0x1,
        flagEMail = 0x2,
        flagPush = 0x4,
        flagGone = 0x8,
        flagServer = 0x10,
        flagAllLifts = 0x20,
        flagPunctName = 0x40,
        flagNoService = 0x80,
        flagSIP = 0x100,
        flagPOST = 0x200,
        flagTelegram = 0x400,
    };

    int32_t CodAlertMsg;
    int32_t CodUser;
    int32_t NumMsg;
    DBString Comment;
    DBString Filter;
    DBString Annot;
    int32_t Flags;
    uint32_t GroupMask;
    int32_t Test;
    int32_t DelayNext;

    // The fields have no initialisers; a new one must be added to Clear or it starts undefined.
    AlertMsgA() { Clear(); }
    void Clear();
    // On a CAlertMsg this copies the record part only: m_Table, the children and the XML binding
    // stay as they were.
    void Copy(const AlertMsgA& o) { *this = o; }
    bool IsFromLift() const;
    bool IsMustLift() const;
};

class AlertLiftA : public RootA
{
public:
    int32_t CodAlertLift;
    DBString Filter;
    DBString Annot;
    int32_t CodAlertMsg;
    int32_t CodLift;

    AlertLiftA() { Clear(); }
    void Clear();
    void Copy(const AlertLiftA& o) { *this = o; }
};

class CAlertMsg;

class CAlertLift : public AlertLiftA, public CNodeTreeB
{
public:
    // Loading and saving share these names, so renaming one makes entries already saved load
    // without that value.
    static constexpr const char* s_AlertLift = "AlertLift";
    static constexpr const char* s_CodAlertLift = "CodAlertLift";
    static constexpr const char* s_Filter = "Filter";
    static constexpr const char* s_Annot = "Annot";
    static constexpr const char* s_CodLift = "CodLift";

    explicit CAlertLift(CAlertMsg* rule);

    int TypNode() const override { return nodeAlertLift; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    void XMLAddG();
};

class CAlertMsg : public AlertMsgA, public CNodeTreeB
{
public:
    static constexpr const char* s_AlertMsg = "AlertMsg";
    static constexpr const char* s_CodAlertMsg = "CodAlertMsg";
    static constexpr const char* s_NumMsg = "NumMsg";
    static constexpr const char* s_Comment = "Comment";
    static constexpr const char* s_Filter = "Filter";
    static constexpr const char* s_Annot = "Annot";
    static constexpr const char* s_Flags = "Flags";
    static constexpr const char* s_GroupMask = "GroupMask";
    static constexpr const char* s_Test = "Test";
    static constexpr const char* s_DelayNext = "DelayNext";

    CTabAlertMsg* m_Table;  // not owned; also the parent

    explicit CAlertMsg(CTabAlertMsg* table);

    int TypNode() const override { return nodeAlertMsg; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;

    bool IsValid() const;
    // Adds the element of this rule alone; XMLCreate also adds those of its lift entries.
    void XMLAddG();
    void XMLCreate();
    void Remove(CAlertLift* entry);
    size_t Count() const { return m_Child.size(); }
    // The index is not checked: it must be below Count(). static_cast also adjusts the address
    // from the second base back to the whole object.
    CAlertLift* Lift(size_t i) const { return static_cast<CAlertLift*>(m_Child[i]); }
};

class CTabAlertMsg : public CNodeTreeB
{
public:
    static constexpr const char* s_TabAlertMsg = "TabAlertMsg";

    CUserTeam* m_Owner;  // not owned; also the parent

    explicit CTabAlertMsg(CUserTeam* owner);

    int TypNode() const override { return nodeTabAlertMsg; }
    void XMLLoadG(xmlNode* element) override;
    // The table has no attributes of its own to write.
    void XMLUpdateG() override {}

    size_t Count() const { return m_Child.size(); }
    CAlertMsg* Rule(size_t i) const { return static_cast<CAlertMsg*>(m_Child[i]); }
    void XMLAddG();
    void XMLCreate();
    CAlertMsg* Find(int numMsg, const DBString& text) const;
    void Remove(CAlertMsg* rule);
};

}  // namespace TAVRCloud

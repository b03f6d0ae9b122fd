#pragma once
// The link tables of a slot and the small address values they carry.
//
// External links (CLinkNet) name the remote unit:slot pairs an outgoing network link slot
// serves; CUMTab::SetLink turns them into partner slots. Internal links (CLinkVUV) are the
// Ethernet link table of a bus controller: entry 0 and peers 1..16.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <libxml/tree.h>

#include "base/NodeXML.h"
#include "bus/Dev.h"
#include "text/DBString.h"

class CSlot;
class CLinkNetTab;
class CLinkVUVTab;

// IPv4 address, first octet in the lowest byte.
class CIpAddr
{
public:
    std::uint32_t m_Value = 0;

    DBString GetString() const;
    bool SetString(const char* text);
    unsigned GetValue() const { return m_Value; }
    unsigned GetValueW() const;
    bool SetValue(unsigned v)
    {
        m_Value = v;
        return true;
    }
    bool IsValid() const;
    bool IsNul() const { return m_Value == 0 || m_Value == 0xFFFFFFFFu; }
    // True when byte `index` of value, counted from the most significant, differs from octet.
    static bool TestModifyIP(unsigned value, int index, int octet);
};

class CIpPort
{
public:
    std::uint16_t m_Value = 0;

    unsigned GetValue() const { return m_Value; }
    bool SetValue(unsigned v)
    {
        m_Value = static_cast<std::uint16_t>(v & 0xFFFFu);
        return true;
    }
    bool operator==(const CIpPort& o) const { return m_Value == o.m_Value; }
};

class CMacAddr
{
public:
    unsigned char m_Addr[6] = {};

    DBString GetString() const;
    // Exactly 12 hexadecimal digits; anything else leaves the address unchanged.
    bool SetString(const char* text);
};

class CLinkNet
{
public:
    int m_UM = 0;
    int m_Slot = 0;
    CSlot* m_pRemote = nullptr;  // the remote incoming slot, set by SetLink
    CLinkNetTab* m_pTab = nullptr;
    std::unique_ptr<CParam> m_pParam;
    xmlNode* m_pElem = nullptr;  // its "LinkNet" element
    bool m_bModify = false;

    CLinkNet(CLinkNetTab* table, CParam* block) : m_pTab(table), m_pParam(block) {}
    CLinkNet(const CLinkNet& o) : m_UM(o.m_UM), m_Slot(o.m_Slot), m_pTab(o.m_pTab) {}
    CLinkNet& operator=(const CLinkNet&) = delete;
    virtual ~CLinkNet() = default;

    void Clear();

    void XMLRemove();
    void XMLAdd();
    void XMLUpdate();
    void XMLLoad(xmlNode* element);
    void XMLPostLoad();
};

class CLinkNetTab : public std::list<std::unique_ptr<CLinkNet>>
{
public:
    CSlot* m_pSlot = nullptr;
    xmlNode* m_pElem = nullptr;  // its "TabLinkNet" element
    bool m_bModify = false;

    explicit CLinkNetTab(CSlot* slot = nullptr) : m_pSlot(slot) {}
    virtual ~CLinkNetTab() = default;

    bool Insert(int unit, int slot, CSlot* remote, CParam* block);
    CLinkNet* FindLink(int unit, int slot) const;
    CLinkNet* FindLink(const CSlot* remote) const;
    void ReOrder();

    void XMLRemove();
    void XMLAdd();
    void XMLUpdate() {}
    void XMLLoad(xmlNode* element);
};

class CLinkVUV
{
public:
    int m_Number = 0;
    int m_Sost = 255;  // state byte of the controller's record; 255: the record is not in use
    int m_UM = 255;
    int m_Slot = 255;
    CIpAddr m_IP;
    CIpAddr m_IPDop1;
    CIpAddr m_IPDop2;
    CIpAddr m_Mask;
    CIpAddr m_GTW;
    unsigned char m_Ext[4] = {};  // further link settings exchanged by the node panels
    CMacAddr m_MAC;               // the remote controller's, as its record holds it (no attribute)
    std::uint16_t m_DataPort = 0;
    CIpPort m_VoicePort;
    DBString m_Note;
    CLinkVUVTab* m_pTab = nullptr;
    std::unique_ptr<CParam> m_pParam;
    xmlNode* m_pElem = nullptr;  // its "LinkVUV" element
    bool m_bModify = false;
    bool m_Received = false;  // the record was read from the controller's memory
    // Attributes of its element that held no value of their field when it was loaded (told
    // in the log); a save leaves their text as it was while the field holds nothing.
    TAVRCloud::CUnreadAttrs m_Unread;

private:
    void Tell(const DBString& words) const;
    std::string ElementName() const;

public:

    // The controller keeps link n as a 32-byte record at byte 128 + 32n of its memory: byte 0
    // 0 in use (a record of 0xFF bytes is empty), 1 UM, 2 slot, 3..9 0xFF, 10..13 IP, 14..17
    // mask, 18..21 gateway (first octet first), 22..27 MAC, 28..29 data port and 30..31 voice
    // port (most significant byte first). Its two alternative addresses are 8 bytes beside
    // (676 for record 0, 696 + 8n for the links), 0xFF where none is set.
    static constexpr int RecordLen = 32;
    static constexpr int AltLen = 8;

    CLinkVUV(int number, CLinkVUVTab* table) : m_Number(number), m_pTab(table) {}
    CLinkVUV(const CLinkVUV&) = delete;
    CLinkVUV& operator=(const CLinkVUV&) = delete;
    virtual ~CLinkVUV() = default;

    // Takes a record as the controller holds it (RecordLen bytes) and marks it read.
    void SetRecord(const unsigned char* record);
    // The record to write: all 0xFF when the link is not in use.
    void GetRecord(unsigned char* record, bool inUse) const;
    // Byte k (0..7) of the alternative addresses as the controller holds them.
    void SetAltByte(int k, unsigned char value);
    void GetAltRecord(unsigned char* record, bool inUse) const;
    // What a restart of the controller leaves: an empty record, not read since.
    void ResetRecord();
    // The record names a unit and a slot (slot 0..14, UM not 255).
    bool RecordInUse() const { return m_Slot >= 0 && m_Slot <= 14 && m_UM != 255; }

    void XMLRemove();
    void XMLAdd();
    void XMLUpdate();
    void XMLLoad(xmlNode* element);
    // An attribute of the element read within its field (a byte, a port) or as a dotted
    // IPv4 address: absent, 0; present and no value of its field, 0, told in the structure's
    // log with the link named, and kept in m_Unread.
    int LoadNumber(xmlNode* element, const char* attribute, int lo, int hi);
    CIpAddr LoadAddress(xmlNode* element, const char* attribute);
    void XMLPostLoad();
};

class CLinkVUVTab : public std::list<std::unique_ptr<CLinkVUV>>
{
public:
    static constexpr int MaxNumber = 16;

    int m_VolRec = 0;
    int m_VolPlay = 0;
    CSlot* m_pSlot = nullptr;
    xmlNode* m_pElem = nullptr;  // its "TabLinkVUV" element
    bool m_bModify = false;

    explicit CLinkVUVTab(CSlot* slot = nullptr) : m_pSlot(slot) {}
    virtual ~CLinkVUVTab() = default;

    CLinkVUV* Find(int number) const;
    CLinkVUV* Find(int unit, int slot) const;
    CLinkVUV* FindUM(int unit) const;
    CLinkVUV* FindIP(unsigned value) const;
    CLinkVUV* GetItem(int number);
    bool Delete(int number);
    bool Delete(CLinkVUV* link);
    void ReNumber();

    void XMLRemove();
    void XMLAdd();
    void XMLUpdate();
    void XMLLoad(xmlNode* element);
    void XMLPostLoad();
};

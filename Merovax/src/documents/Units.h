#pragma once
// The server's two unit lists, each an XML document with the root "Status" and one "Unit"
// element per unit: the V7 lift units (GetUnit / SetUnit, exported to a file) and the units
// of the bus network "Zevr" (GetUnitZevr, shown only).
//
// Field names of the unit record: the unit's IP is IPAddr, its port UDPPort, its interface
// NumInterface, the time of its last address LastIP is DataSet, of its last data LastInp
// DataLast, its type TypDev, its firmware version VersSoft and its key KeyLU.

#include "model/Node.h"
#include "model/Records.h"

#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <map>
#include <string>
#include <vector>

// One V7 lift unit with its edit state.
class Unit7 : public TAVRCloud::UnitA
{
public:
    // Edit states.
    enum typStatus : int
    {
        stUnchanged = 0,
        stDelete = 1,
        stChanged = 2,
        stNew = 3,
    };

    static constexpr const char* s_Unit = "Unit";
    static constexpr const char* s_Ident = "Ident";
    static constexpr const char* s_Flags = "Flags";
    static constexpr const char* s_Interface = "Interface";
    static constexpr const char* s_IP = "IP";
    static constexpr const char* s_IPv6 = "IPv6";
    static constexpr const char* s_Port = "Port";
    static constexpr const char* s_LastIP = "LastIP";
    static constexpr const char* s_LastInp = "LastInp";
    static constexpr const char* s_Key = "Key";
    static constexpr const char* s_Note = "Note";
    static constexpr const char* s_Typ = "Typ";
    static constexpr const char* s_TypExt = "TypExt";
    static constexpr const char* s_Vers = "Vers";
    static constexpr const char* s_StatusUnit = "Status";
    static constexpr const char* s_InstalPlace = "InstalPlace";

    // Flags bits.
    static constexpr int flCloud = 0x4;         // works through the cloud service
    static constexpr int flOPC = 0x8;           // data exported to the OPC server
    static constexpr int flOtherServer = 0x8000;  // works through another server

    // One terminal device of the unit.
    class CTermDev
    {
    public:
        static constexpr const char* s_Term = "Term";
        static constexpr const char* s_Addr = "Addr";
        static constexpr const char* s_Typ = "Typ";
        static constexpr const char* s_Flags = "Flags";
        static constexpr const char* s_Vers = "Vers";
        static constexpr const char* s_LastInp = "LastInp";

        int Addr = 0;
        int Typ = 0;
        int Flags = 0;
        int Vers = 0;
        DBTime LastInp;

        void XMLLoad(xmlNode* term);
        // One attribute of a "Term" element.
        void SetAttr(const char* name, const char* value);
    };

    DBString InstalPlace;
    std::map<int, CTermDev> m_Terms;  // by terminal address
    int Status = stUnchanged;
    // Written and read by the lift-unit list only: the name of the unit's key among the
    // server's keys, and the row the unit got at the list's last fill.
    DBString m_KeyName;
    int m_Row = 0;

    Unit7() = default;
    void XMLLoad(xmlNode* unit);
    // One attribute of a "Unit" element (unknown names are skipped).
    void SetAttr(const char* name, const char* value);
    // A "Term" child: kept unless its address was read before.
    void AddTerm(const CTermDev& term) { m_Terms.emplace(term.Addr, term); }
    // Writes the attributes that go to the server (never Interface, the times, Typ, TypExt,
    // Vers or the terminals).
    void XMLUpdate(xmlNode* unit) const;
    // The same values in what XMLUpdate writes, the edit state aside.
    bool SameSent(const Unit7& other) const;
};

class Unit7Array : public std::vector<Unit7*>
{
public:
    static constexpr const char* s_Status = "Status";

    Unit7Array() = default;
    Unit7Array(const Unit7Array&) = delete;
    Unit7Array& operator=(const Unit7Array&) = delete;
    ~Unit7Array() { Clear(); }

    void Clear();
    // Replace the list; ErrorXML 41083 when the text or file does not parse. The file's
    // units are marked new, so that the next SetUnit sends them all.
    void XMLLoadUnit(const std::string& text);
    void XMLLoadUnitFromFile(const char* path);
    void XMLLoad(xmlNode* root);
    // The SetUnit body: the units with a pending edit.
    void XMLSaveUnit(std::string& text) const;
    // The export file (mode 0600, it holds the units' keys): the unchanged units.
    void XMLSaveUnitToFile(const char* path) const;
    bool OnlyExisting() const;
    // The identifier of the first unit of that node number / key; empty when none.
    CIdentV7 FindIdent(int node) const;
    CIdentV7 FindKey(const CKeySys& key) const;
    // The first unit of that node number; null when none.
    Unit7* FindUnit(int node) const;
    // Takes the first unit of that node number out of the list and frees it.
    bool Remove(int node);
    // The SetUnit body of these units alone, each with its own edit state.
    static void XMLSaveUnits(const std::vector<const Unit7*>& units, std::string& text);

    // Whether this list, as the server sent it, holds an edit as it was sent: an added or
    // changed unit with the values sent, a deleted one no more.
    bool Holds(const Unit7& sent) const;
    // Whether it holds every edit of a SetUnit body; false when the body does not parse.
    bool HoldsAll(const std::string& setUnitBody) const;
    // Whether it holds the unit's edit as a SetUnit would carry it.
    bool HoldsAsSent(const Unit7& unit) const;
    // This list becomes what the server holds (`server`, left empty), with this list's
    // pending edits that the server does not hold laid over it: so it shows the server's
    // units, and a later send carries only what the server has not taken.
    void TakeServer(Unit7Array& server);
    // The fate of the last send of pending edits is unknown: before they go again they are
    // checked against what the server holds.
    bool m_Unsure = false;
    // The units as the server last sent them, by node number: what an edit changed is what
    // differs from these (a unit added here or read from a file has none).
    std::map<int, Unit7> m_Read;

private:
    // Reads the document as a stream (no tree is built): a list of many thousand units
    // loads in about the time libxml2 takes to parse it alone.
    void LoadStream(xmlTextReaderPtr reader);
    xmlDoc* Build(int filter) const;
    static xmlDoc* Build(const std::vector<const Unit7*>& units);
};

// One unit of the bus network.
class UnitZevr : public TAVRCloud::UnitA, public TAVRCloud::CNodeB
{
public:
    static constexpr const char* s_SubNet = "SubNet";
    static constexpr const char* s_UM = "UM";
    static constexpr const char* s_Slot = "Slot";
    static constexpr const char* s_Address = "Address";
    static constexpr const char* s_Flags = "Flags";
    static constexpr const char* s_TypDev = "TypDev";
    static constexpr const char* s_TypExt = "TypExt";
    static constexpr const char* s_Vers = "Vers";
    static constexpr const char* s_Note = "Note";

    int SubNet = 0;
    int UM = 0;
    int Slot = 0;
    int Address = 0;
    // Written and read by the bus-network unit list only: the unit's row.
    int m_Row = 0;

    UnitZevr() = default;
    int TypNode() const override { return 4; }
    void XMLLoad(xmlNode* unit);
};

class UnitZevrArray : public std::vector<UnitZevr*>
{
public:
    UnitZevrArray() = default;
    UnitZevrArray(const UnitZevrArray&) = delete;
    UnitZevrArray& operator=(const UnitZevrArray&) = delete;
    ~UnitZevrArray() { Clear(); }

    void Clear();
    // Replaces the list; a text that does not parse is reported in the error log and a box
    // and gives false.
    bool XMLLoadUnit(const std::string& text);
    void XMLLoad(xmlNode* root);
};

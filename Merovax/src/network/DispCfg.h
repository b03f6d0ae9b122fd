#pragma once
// The bus-network structure of the server's driver as the configurator edits it: the one
// structure object of the program (a CDisp) with the driver's settings on its "Disp"
// element, the parameter block of every node (its tree item, the editor's marks and the
// attributes the configurator adds to "Disp", "Pult" and "Um"), the lookups of the device
// tree and the dialogs, the check and save of the whole structure, and the bus transport:
// a node dialog's packets go to the server's driver through the driver channel, and the
// driver's answers wait in the subnet's inbox.

#include "base/ErrorXML.h"
#include "base/NodeXML.h"
#include "bus/BusQueue.h"
#include "bus/Dev.h"
#include "bus/Disp.h"

#include <string>

#include <wx/treebase.h>

class CDispCfg;
class CSendDrv;
struct CCfgTarget;

// The structure's own block: the driver settings of the "Disp" element.
class CMParDisp : public CParam
{
public:
    explicit CMParDisp(CDispCfg* disp) : m_pDisp(disp) {}
    void XMLUpdate() override;
    void XMLLoad() override;

    CDispCfg* m_pDisp;
    // Levels past 0...15 refused at the last reading, kept in the document as written.
    TAVRCloud::CUnreadAttrs m_Unread;
};

// A subnet's block: its tree item, the IMI connection, the polling period and the inbox of
// management packets that the driver channel fills.
class CMParPult : public CParam
{
public:
    // The line speed is kept as the rate in bits per second.
    static constexpr int s_Speeds[3] = {9600, 19200, 38400};

    explicit CMParPult(CPult* pult = nullptr) : m_pPult(pult) {}
    void XMLUpdate() override;
    void XMLLoad() override;
    // The subnet's console slot exists and is not slot 8 (the tree's icon).
    bool IsGDP() const;

    CPult* m_pPult;
    wxTreeItemId m_Item;
    DBString CommN = L"COM1";
    int Speed = 9600;
    bool IMI = false;
    int IntervTstR = 30;
    bool OnSaveGGS = false;
    InpMesQueue m_Inp;
};

class CMParUM : public CParam
{
public:
    explicit CMParUM(CUM* um = nullptr) : m_pUM(um) {}
    void XMLUpdate() override;
    void XMLLoad() override;

    CUM* m_pUM;
    bool Mono = false;
    wxTreeItemId m_Item;
};

class CMParSlot : public CParam
{
public:
    CMParSlot(CSlot* slot, bool newSlot) : m_NewSlot(newSlot), m_pSlot(slot) {}

    wxTreeItemId m_Item;
    // Added, or its SOFTWARE mark changed, in the editor and not saved through Apply since.
    bool m_NewSlot;
    CSlot* m_pSlot;
};

class CMParDev : public CParam
{
public:
    explicit CMParDev(CDev* dev) : m_pDev(dev) {}
    wxTreeItemId m_Item;
    CDev* m_pDev;
};

class CMParLink : public CParam
{
public:
    wxTreeItemId m_Item;
};

class CMParVUV : public CParam
{
public:
    wxTreeItemId m_Item;
};

class CDispCfg : public CDisp
{
public:
    // Node kinds of tree items.
    enum typNode : int
    {
        nodeNone = 0,
        nodePult = 1,
        nodeUM = 2,
        nodeSlot = 3,
        nodeLink = 5,
    };

    explicit CDispCfg(CSendDrv* channel = nullptr) : m_Channel(channel) {}

    // Driver settings of the "Disp" element.
    DBString DevSerial;       // read only: the server's serial devices, separated by ";"
    DBString Port = L"COM1";  // the voice converter's port
    int VolumIn = 7;
    int VolumOut = 7;

    // Bus transport: a Disp message 44 (the subnet's number, kind 8, the packet's bytes)
    // queued on the driver channel; the packet is dropped while the channel is stopped.
    bool Send(CPult* subnet, const CPackMes& packet);
    void Put(CPult* subnet, CPackMes& packet) override { Send(subnet, packet); }
    void PutNoIdent(CPult* subnet, CPackMes& packet) override { Send(subnet, packet); }
    void PutDirect(CPult* subnet, CPackMes& packet) override { Send(subnet, packet); }
    void PutDirectNoIdent(CPult* subnet, CPackMes& packet) override { Send(subnet, packet); }
    // The oldest packet of the subnet's inbox; false when it is empty.
    bool Get(CPult* subnet, CPackMes& packet) override;
    // Takes the slot parameters (type 8) and bus-controller states (type 24) out of a
    // received packet; always true.
    bool Mng(CPult* subnet, CPackMes& packet) override;
    // The subnet's inbox; null when the subnet has no block of its own.
    static InpMesQueue* Inbox(CPult* subnet);

    // Gives every node without one its block (slot blocks with the new-slot mark given),
    // then the structure its own.
    void AddParam(bool newSlot);
    // The kind of node whose tree item is `item` (typNode).
    int FindHT(const wxTreeItemId& item) const;
    // The tree item of a subnet, unit, slot, device or external link of the structure.
    wxTreeItemId FindItem(const void* node) const;
    void ClearNewSlot();
    bool ExistIMI() const;
    CPult* FindName(const DBString& name) const;
    CPult* FindDefault() const;

    // The structure's checks; the first failure as ErrorXML.
    void Check();
    // Checks, writes the "Disp" element when the structure itself changed, and sends the
    // document with SetConfigDrv, laid over what the server holds then. A failure is logged
    // and shown; false. `held` (may be null) gets what the page shows after a save laid over
    // the server's, whatever became of it (COutcome::serverCopy; empty when nothing tells it),
    // and `base` (may be null) what the next save counts its changes from (empty: `held`).
    bool Save(const CCfgTarget& target, std::string* held = nullptr, std::string* base = nullptr);
    // The structure's document in the form Save writes it.
    static std::string AsWritten(const std::string& text);
    // Reads the structure's document as the server sends it; ErrorXML when it does not parse
    // (the structure held so far then stays).
    void LoadServers(const std::string& text);

    // The blocks of a node (null when it has none of that kind).
    static CMParPult* Par(const CPult* p);
    static CMParUM* Par(const CUM* u);
    static CMParSlot* Par(const CSlot* s);
    static CMParLink* Par(const CLinkNet* l);

private:
    CSendDrv* m_Channel;
};

// An ErrorXML carrying a ready text.
ErrorXML ErrorText(const DBString& text);

#pragma once
// The node tool's bus driver and the blocks it hangs on the structure's nodes.
//
// The structure holds one console node, the tool's subnet (number 0, own unit 0, own slot 8,
// no routing); units and slots are added as the node reports them. Every request built on a
// slot leaves through CDispTool: Put through the sender of the destination slot with
// acknowledgement, PutNoIdent written at once without.

#include "bus/BusQueue.h"
#include "bus/Disp.h"

#include <atomic>

class CBrannikCore;

class CDispTool : public CDisp
{
public:
    explicit CDispTool(CBrannikCore& core) : m_Core(core) {}

    void Put(CPult* pult, CPackMes& packet) override;
    void PutNoIdent(CPult* pult, CPackMes& packet) override;
    bool Get(CPult* pult, CPackMes& packet) override;
    bool Mng(CPult* pult, CPackMes& packet) override;

    // The level of the node that owns the tree item: 1 subnet, 2 unit, 3 slot, 4 device,
    // 5 external link, 0 none. `node` gets the node.
    int FindHT(void* item, void** node = nullptr) const;
    // The item remembered for a node; null when none.
    void* FindItem(const void* node) const;
    // Forgets the item of every node (before a rebuild of the tree).
    void ForgetItems();

    // Sent packets: Put true, PutNoIdent false (a false result is the sender's). The scan
    // writes it on the window thread, the slots' requests on any thread.
    std::atomic<bool> m_LastResult{true};

private:
    CBrannikCore& m_Core;
};

class CMParPult : public CParam
{
public:
    explicit CMParPult(CPult* pult) : m_pPult(pult) {}
    // Empties the units, switches routing off, own slot 8, orders and links, gives blocks.
    void MakeDevTree();
    // Gives every unit, slot and internal link without a block its block.
    void InsertParam();

    CPult* m_pPult;
    void* m_Item = nullptr;
    InpMesQueue m_Queue;  // packets for the open node panel
};

class CMParUM : public CParam
{
public:
    explicit CMParUM(CUM* um) : m_pUM(um) {}
    CUM* m_pUM;
    bool m_Mono = false;
    void* m_Item = nullptr;
};

class CMParSlot : public CParam
{
public:
    explicit CMParSlot(CSlot* slot) : m_pSlot(slot) {}
    // The slot's kind from its device-type code; other codes leave it.
    void SetTypeSlot();
    static int KindOf(int typDev, int current);

    CSlot* m_pSlot;
    void* m_Item = nullptr;
};

class CMParVUV : public CParam
{
public:
    void* m_Item = nullptr;
};

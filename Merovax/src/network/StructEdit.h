#pragma once
// The structure changes behind the device tree's editing commands, without the tree and the
// dialogs: making a new node for its dialog, putting a confirmed node into the structure and
// its document, renumbering, deleting with the links kept consistent, and the SOFTWARE mark.
// Every node that leaves the structure also leaves the document, and no slot keeps pointing
// at a slot that is gone.

#include "network/DispCfg.h"

#include <memory>
#include <vector>

class CStructEdit
{
public:
    // A software slot's configuration to copy on the server (CloneConfigSlot).
    struct Clone
    {
        int netOrig, umOrig, slotOrig, netDest, umDest, slotDest;
        std::string Query() const;
    };

    explicit CStructEdit(CDispCfg& disp) : m_Disp(disp) {}

    // Subnets.
    std::unique_ptr<CPult> NewPult();
    CPult* AddPult(std::unique_ptr<CPult> pult, CPult* oldDefault);
    std::vector<Clone> EditedPult(CPult* pult, int oldNumber, CPult* oldDefault);
    void DeletePult(CPult* pult);

    // Units. A new monoblock (kind 0 Ethernet, 1 PSTN or GSM, 2 radio) gets slot 6, a bus
    // controller, and slot 7, the incoming side of its link.
    std::unique_ptr<CUM> NewUM(CPult* pult);
    CUM* AddUM(std::unique_ptr<CUM> um, bool mono, int kind);
    std::vector<Clone> EditedUM(CUM* um, int oldNumber);
    // 0 when the unit may go, else the text id of the refusal.
    static int CanDeleteUM(const CUM* um);
    // Takes the unit out of the structure and its document; the caller destroys it once the
    // tree shows it no more.
    std::unique_ptr<CUM> DeleteUM(CUM* um);

    // Slots.
    std::unique_ptr<CSlot> NewSlot(CUM* um);
    // 0 and the slot in the structure, or the refusal (a second console slot) and nothing.
    int AddSlot(std::unique_ptr<CSlot>& slot, CSlot*& added);
    static int CanDeleteSlot(const CSlot* slot);
    // The slot and, for a line slot, its partner leave the structure and are destroyed.
    void DeleteSlot(CSlot* slot);

    // External links.
    std::unique_ptr<CLinkNet> NewLink(CSlot* owner);
    CLinkNet* AddLink(std::unique_ptr<CLinkNet> link);
    // The link and the incoming slot it fed leave the structure and are destroyed.
    void DeleteLink(CLinkNet* link);

    void SetSoft(CSlot* slot, bool soft);

    // Slots that other nodes may still point at are forgotten there.
    static void Forget(CPult* pult, const CSlot* gone);

private:
    void EnsureElem(CUM* um);
    // The far end of a new link: its type, the end it comes from, its element written.
    void Retarget(CSlot* target, CSlot* from, int type);
    CDispCfg& m_Disp;
};

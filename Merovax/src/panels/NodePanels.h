#pragma once
// The node parameter panels as the bus-network editor opens them: registered with the driver
// channel while shown, service programs started through the server's bus-network port.

#include "NodeHost.h"

#include <string>

class CSlot;
class wxWindow;

class CMerovaxNodeHost : public CNodeHost
{
public:
    bool SetMngPack(wxDialog* dialog) override;
    void StartTool(const CToolCmd& cmd) override;
    // Only the window thread reads or changes the editor's slots (the driver channel's
    // thread hands the answers over through the subnet's inbox), so nothing else takes it.
    std::recursive_mutex& SlotLock() override { return m_SlotLock; }

private:
    std::recursive_mutex m_SlotLock;
};

// Builds the panel of the title's kind (IDD_PANEL_ETH, _SLOT, _CLB, _CLB_FRONT, _CEU) for the
// slot and shows it registered; null for a title of no panel. For IDD_PANEL_ETH a file name
// shows a saved memory image, answered by the slot's own structure, and is not registered.
int OpenNodePanel(wxWindow* parent, unsigned short titleId, CSlot* slot, const std::string& file = {});
// The panel itself, not shown (the screenshots build them this way).
wxDialog* MakeNodePanel(wxWindow* parent, unsigned short titleId, CSlot* slot, const std::string& file = {});

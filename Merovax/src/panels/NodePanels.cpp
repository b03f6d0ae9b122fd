/*
 * Builds the parameter dialog that matches a title id and runs it for one slot. MakeNodePanel
 * picks the class and returns a raw pointer, which OpenNodePanel owns while the dialog is shown.
 * The panels share one host object, through which registration and tool starts reach AppHost and
 * StartToolCmd.
 */
#include "panels/NodePanels.h"

#include "strings/DrvRes.h"
#include "host/StartTool.h"
#include "host/AppHost.h"
#include "documents/ConfigDomain.h"

#include "PanelCLB.h"
#include "ParSlot.h"
#include "ParamCEU.h"
#include "ParamCLB.h"
#include "ParamETH.h"

#include <memory>

namespace {

CMerovaxNodeHost& Host()
{
    static CMerovaxNodeHost host;
    return host;
}

}  // namespace

bool CMerovaxNodeHost::SetMngPack(wxDialog* dialog)
{
    return AppHost().SetMngPack(dialog);
}

void CMerovaxNodeHost::StartTool(const CToolCmd& cmd)
{
    StartToolCmd(cmd);
}

// Each call builds a new dialog, and the caller owns it.
wxDialog* MakeNodePanel(wxWindow* parent, unsigned short titleId, CSlot* slot, const std::string& file)
{
    CAppHost& app = AppHost();
    switch (titleId)
    {
    case IDD_PANEL_ETH:
        return new CParamETH(parent, slot, file, Host());
    case IDD_PANEL_SLOT:
        return new CParSlot(parent, slot, Host());
    case IDD_PANEL_CLB:
        return new CParamCLB(slot, parent, Host());
    case IDD_PANEL_CLB_FRONT:
        // The started programs talk to the server's bus-network port directly.
        return new CPanelCLB(slot, parent, app.Domain()->UDPDrv, app.Server().m_StrAddrServer, Host());
    case IDD_PANEL_CEU:
        return new CParamCEU(slot, parent, Host());
    default:
        return nullptr;
    }
}

int OpenNodePanel(wxWindow* parent, unsigned short titleId, CSlot* slot, const std::string& file)
{
    std::unique_ptr<wxDialog> panel(MakeNodePanel(parent, titleId, slot, file));
    if (panel == nullptr)
        return wxID_CANCEL;
    // The name alone decides here, whatever the kind: with one, the dialog is shown without going
    // through the host.
    if (!file.empty())
        return panel->ShowModal();
    return ShowNodePanel(Host(), *panel);
}

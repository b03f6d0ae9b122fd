/*
 * Starts external programs for the bus-network editor and guards the port they need.
 */
#include "network/DrvTools.h"
#include "ui/MenuKeys.h"

#include "strings/DrvRes.h"
#include "host/AppHost.h"
#include "host/StartTool.h"
#include "documents/ConfigDomain.h"
#include "network/TreeRules.h"
#include "layout/PageLayout.h"

#include "base/ToolStart.h"
#include "text/StringTable.h"
#include "ui/WxText.h"


#include <wx/menu.h>
#include <wx/window.h>

void PopupItems(wxWindow* window, const std::vector<int>& items, const wxPoint& at)
{
    // The pages' own menu of command ids, 0 a separator.
    MerovaxPage::PopupIds(window, items, at);
}

bool DrvPortOrReport()
{
    CAppHost& app = AppHost();
    // StartDrvTool passes the port on without testing it, so this check belongs before it.
    if (app.Domain()->UDPDrv != 0)
        return true;
    app.BadLog()->Put(_S_(IDD_NO_DRV_PORT), true);
    return false;
}

void StartDrvTool(const char* program, int subnet, int unit, int slot)
{
    CAppHost& app = AppHost();
    StartToolCmd(CTreeRules::Tool(program, subnet, unit, slot, app.Domain()->UDPDrv, app.Server().m_StrAddrServer, g_StringENU));
}

void StartPing(const std::string& address)
{
    CToolCmd cmd;
    cmd.program = "xterm";
    // The hold option keeps the terminal open after ping ends, so its output stays readable.
    cmd.args = {"-hold", "-e", "ping", address};
    StartToolCmd(cmd);
}

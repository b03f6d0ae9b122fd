#include "network/DrvTools.h"
#include "ui/MenuKeys.h"

#include "strings/DrvRes.h"
#include "shell/MerovaxApp.h"
#include "network/TreeRules.h"

#include "base/ToolStart.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <cstring>

#include <wx/menu.h>
#include <wx/window.h>

void StartToolCmd(const CToolCmd& cmd)
{
    CBadLog* log = wxGetApp().BadLog();
    const int error = CToolStart::Spawn(cmd, [log](const std::string& line) {
        if (log != nullptr)
            log->PutUtf8(line);
    });
    if (error != 0 && log != nullptr)
    {
        const wxString text = wxString::Format(_W_(IDD_TOOL_FAILED), wxString::FromUTF8(cmd.program),
                                               wxString::FromUTF8(std::strerror(error)));
        log->Put(toDBString(text), true);
    }
}

void PopupItems(wxWindow* window, const std::vector<int>& items, const wxPoint& at)
{
    wxMenu menu;
    for (int id : items)
        if (id == 0)
            menu.AppendSeparator();
        else
            menu.Append(id, _W_(static_cast<unsigned short>(id)));
    AssignMnemonics(&menu);
    window->PopupMenu(&menu, at);
}

bool DrvPortOrReport()
{
    MerovaxApp& app = wxGetApp();
    if (app.m_Domain->UDPDrv != 0)
        return true;
    app.m_BadLog->Put(_S_(IDD_NO_DRV_PORT), true);
    return false;
}

void StartDrvTool(const char* program, int subnet, int unit, int slot)
{
    MerovaxApp& app = wxGetApp();
    StartToolCmd(CTreeRules::Tool(program, subnet, unit, slot, app.m_Domain->UDPDrv, app.m_StrAddrServer, g_StringENU));
}

void StartPing(const std::string& address)
{
    CToolCmd cmd;
    cmd.program = "xterm";
    cmd.args = {"-hold", "-e", "ping", address};
    StartToolCmd(cmd);
}

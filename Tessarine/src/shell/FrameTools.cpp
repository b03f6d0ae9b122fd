// Starting the service tools on the connected unit from the additional-functions menu.
#include "shell/TessarineApp.h"
#include "ui/MenuKeys.h"
#include "shell/TessarineFrame.h"
#include "strings/TessarineRes.h"
#include "link/ToolLaunch.h"

#include "base/SysErrorText.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <cerrno>
#include <cstring>

#include <wx/menu.h>

const int TessarineFrame::s_ToolItems[6] = {IDS_TOOL_PELLICK, IDS_TOOL_WRENLO, IDS_TOOL_SORVANE,
                                            IDS_TOOL_VASSEN,  IDS_TOOL_AMBREL, IDS_TOOL_KORDALE};

void TessarineFrame::OnMoreUtil(wxCommandEvent&)
{
    wxMenu menu;
    for (int id : s_ToolItems)
        menu.Append(id, _W_(static_cast<unsigned short>(id)));
    AssignMnemonics(&menu);
    PopupMenu(&menu);
}

void TessarineFrame::StartTool(int tool)
{
    TessarineApp& app = wxGetApp();
    CToolRelays r;
    r.english = g_StringENU;
    r.dispPort = app.m_RelayDisp.BoundPort();
    r.v7Port = app.m_RelayV7.BoundPort();
    r.unitNode = app.m_Net.m_Ident.GetNode();
    r.key = app.m_RelayV7.m_Key.GetString().ToStr();
    const CToolCmd cmd = CToolLaunch::Command(static_cast<CToolLaunch::typTool>(tool), r);
    std::fill(r.key.begin(), r.key.end(), '\0');
    const int rc = CToolStart::Spawn(cmd, [&app](const std::string& line) { app.m_BadLog.PutUtf8(line); });
    if (rc == 0)
        return;
    // A tool that cannot be started is said so, not left to the person to wonder.
    const wxString why = rc == ENOENT ? _W_(IDS_NOT_ON_PATH) : wxString::FromUTF8(SysErrorText(rc, g_StringENU).c_str());
    const wxString text = wxString::Format(_W_(IDS_CANNOT_START), wxString::FromUTF8(cmd.program.c_str()), why);
    app.m_BadLog.Put(toDBString(text), false);
    TavrMessageBox(text, wxString::FromUTF8(CTessarineCore::App), wxOK | wxICON_ERROR);
}

void TessarineFrame::OnTool(wxCommandEvent&)
{
    StartTool(CToolLaunch::toolPellick);
}

void TessarineFrame::OnWrenlo(wxCommandEvent&)
{
    StartTool(CToolLaunch::toolWrenlo);
}

void TessarineFrame::OnNVRAM(wxCommandEvent&)
{
    StartTool(CToolLaunch::toolSorvane);
}

void TessarineFrame::OnDovrin(wxCommandEvent&)
{
    StartTool(CToolLaunch::toolVassen);
}

void TessarineFrame::OnBattery(wxCommandEvent&)
{
    StartTool(CToolLaunch::toolAmbrel);
}

void TessarineFrame::OnDisp(wxCommandEvent&)
{
    StartTool(CToolLaunch::toolKordale);
}

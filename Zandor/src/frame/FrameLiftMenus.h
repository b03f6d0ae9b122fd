// The lift context menu and the lift commands of the main frame's views: the menu of the
// view's mode pops up over the view, and a command the view hands on runs the lift
// operation behind it; after the lift editor answered OK (5100) the lift's text in the
// structure tree is written again. The frame's view host derives from it; the popup and
// the run are virtual so the routing can be checked without a window.
#pragma once

#include "views/ViewHost.h"

class CFrameLiftMenuHost : public CViewHost
{
public:
    // The menus of the modes.
    enum typMenu : int
    {
        menuWork = 'O',      // dispatcher
        menuAdmin = 'M',     // administrator
        menuSettings = 'N',  // settings
    };

    // 1 settings, 3 administrator, any other the work menu.
    static int MenuOfMode(int mode);

    void PopupLiftMenu(wxWindow* parent, CLift* lift, wxPoint p, int mode) override;
    void LiftCommand(wxWindow* parent, CLift* lift, int id) override;
    // A house's point on the web map, through the console's map opener.
    void ShowOnMap(double lat, double lon) override;

protected:
    // Pops the menu up in the window at the mouse pointer (CLiftMenu::MenuRButtonO/M/N).
    virtual void Popup(int menu, CLift& lift, wxWindow* parent);
    // CLiftMenu::DoCommand; false for an id that is no lift command.
    virtual bool Run(CLift& lift, int id, wxWindow* parent, int* result);
};

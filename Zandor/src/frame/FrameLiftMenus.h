// The main frame's view host without the frame itself: the lift context menu and the lift
// commands of the views (the menu of the view's mode pops up over the view, and a command
// the view hands on runs the lift operation behind it; after the lift editor answered OK
// (5100) the lift's text in the structure tree is written again), and the dialogs of other
// parts the views open (through the installed CLiftDialogs). The frame's own view host
// derives from it and answers for the structure tree; the popup and the run are virtual
// so the routing can be checked without a window.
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

    int EditLift(wxWindow* parent, int mode, CLift* lift) override;
    int EditGroup(wxWindow* parent, CGroup* group, bool existing) override;
    int SizeLift(wxWindow* parent, int& w, int& h) override;
    void SelEvent(wxWindow* parent, CLift* lift) override;

protected:
    // Pops the menu up in the window at the mouse pointer (CLiftMenu::MenuRButtonO/M/N).
    virtual void Popup(int menu, CLift& lift, wxWindow* parent);
    // CLiftMenu::DoCommand; false for an id that is no lift command.
    virtual bool Run(CLift& lift, int id, wxWindow* parent, int* result);
};

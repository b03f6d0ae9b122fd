// The context menus of a lift: the work-mode menu of the dispatcher, the administrator's
// menu and the short menu of the settings mode. Each is built anew at every right click
// from the lift's state, the user's rights on the lift and the connection.
//
// The rules that choose the entries are plain functions over the lift and a small record
// of the console's settings (CLiftMenuEnv), so they can be checked without a window. The
// wx part makes a wxMenu of plain items whose ids are the command numbers and pops it up in
// the clicked window; the window's event table maps the ids back through DoCommand.
//
// The status window and the group view call, from their right-click handler, the menu of
// the console's mode (through the frame's lift-menu host):
//     CLiftMenu::MenuRButtonO(*lift, this);         // or MenuRButtonM / MenuRButtonN
// remember the lift, and in their menu handler for the ids of IsLiftCommand:
//     int result = 0;
//     CLiftMenu::DoCommand(*lift, event.GetId(), this, &result);
// where result is the lift editor's result for 30145 and 30188 (5100: refresh the tree
// item's text).
#pragma once

#include <memory>
#include <vector>

class CLift;
class wxMenu;
class wxWindow;

// One entry: the command id it posts and the string-table id of its label. A command of 0
// is a separator.
struct CLiftMenuItem
{
    int command = 0;
    int label = 0;

    bool IsSeparator() const { return command == 0; }
    bool operator==(const CLiftMenuItem& o) const { return command == o.command && label == o.label; }
};

// The console's settings that choose entries.
struct CLiftMenuEnv
{
    bool serviceRequest = false;  // the connection offers service requests
    int typServer = 0;            // kind of the connection entry (2, 3, 4 reach units directly)
    bool custom = false;          // the server lets this user change settings

    static CLiftMenuEnv FromHost();
};

class CLiftMenu
{
public:
    // Command ids of the lift menus.
    enum typCmd : int
    {
        cmdOperMsg = 30013,
        cmdServiceRequest = 30024,
        cmdEditLift = 30145,
        cmdCustomSost = 30148,
        cmdCustomOut = 30149,
        cmdAccessLift = 30150,
        cmdDiscrIntercom = 30151,
        cmdTermDevises = 30152,
        cmdTessaral = 30153,
        cmdIdrexan = 30154,
        cmdProgIAP = 30155,
        cmdNVRAM = 30156,
        cmdTerm = 30157,
        cmdStatGraf = 30161,
        cmdWavPlay = 30162,
        cmdMap = 30182,
        cmdBattery = 30183,
        cmdSelEvent = 30184,
        cmdDeselect = 30185,
        cmdSelect = 30186,
        cmdDinamic = 30187,
        cmdInfoLift = 30188,
    };

    // Work mode (dispatcher).
    static std::vector<CLiftMenuItem> ItemsO(const CLift& lift, const CLiftMenuEnv& env);
    // Administrator mode.
    static std::vector<CLiftMenuItem> ItemsM(const CLift& lift, const CLiftMenuEnv& env);
    // Settings mode.
    static std::vector<CLiftMenuItem> ItemsN(const CLift& lift, const CLiftMenuEnv& env);
    // The menu of a console mode: 1 settings, 3 administrator, any other the work menu.
    static std::vector<CLiftMenuItem> Items(int mode, const CLift& lift, const CLiftMenuEnv& env);

    // Some coordinate of the lift, its house or a lift of its house is greater than 0.
    static bool PositionKnown(const CLift& lift);

    // A pop-up menu of plain items (labels from the string tables).
    static std::unique_ptr<wxMenu> Build(const std::vector<CLiftMenuItem>& items);

    // Build and pop up in the window at the mouse pointer; the chosen id is posted to the
    // window as a menu command.
    static void MenuRButtonO(CLift& lift, wxWindow* window);
    static void MenuRButtonM(CLift& lift, wxWindow* window);
    static void MenuRButtonN(CLift& lift, wxWindow* window);

    // One of the commands the lift menus post.
    static bool IsLiftCommand(int command);
    // Runs the lift operation behind a command; false for an id that is no lift command.
    // `result` (optional) gets the lift editor's result for 30145 and 30188, else 0.
    static bool DoCommand(CLift& lift, int command, wxWindow* window, int* result = nullptr);

private:
    static void Popup(const std::vector<CLiftMenuItem>& items, wxWindow* window);
};

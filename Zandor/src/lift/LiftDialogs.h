// The modal dialogs the views, the lift menus and the main frame open that belong to other
// parts of the console: the lift control dialog, the lift editor, the event selection, the
// drive-statistics graph, the saved-talks player, the operator message, the service
// request, the tables of additional inputs and outputs, the intercom device list, the
// unit's terminal devices, the group membership, the display-group editor, the icon size
// of the group view and the lift search.
//
// CLiftDialogs is the pure interface the callers reach through Get(). CStdLiftDialogs
// (service/StdLiftDialogs.h, above every dialog it opens) opens the dialogs that need
// nothing but the model, and Get() stands on it while no session has installed its own;
// the console's session host completes it with the ones that need the running session (the
// lift control dialog, the journal's dialogs and the saved-talks player). Tests install
// doubles with scripted results.
#pragma once

#include "text/DBString.h"

#include <optional>
#include <set>

class CGroup;
class CLift;
class wxWindow;

// What the lift search asks for: the kind of address and its values.
struct CFindLUQuery
{
    enum typFind : int
    {
        findBus = 1,    // bus address: subnet, routing node, slot and address on the bus
        findPro = 2,    // identity of the extended line
        findIdent = 3,  // V7 identity of the unit
    };
    int Kind = findBus;
    int SubNet = 0, NumUM = 0, NumSLOT = 0, AdrBus = 0;
    int IDPro = 0;
    int Ident = 0;
};

namespace TAVRCloud {
class CTabStateB;
class CTabOutB;
class CTabTermDevB;
}  // namespace TAVRCloud

class CLiftDialogs
{
public:
    // Results of modal dialogs.
    static constexpr int s_IdOk = 5100;
    static constexpr int s_IdCancel = 5101;

    virtual ~CLiftDialogs() = default;

    // The installed dialogs. Without a console session none of the session's dialogs opens
    // (they end with 5101 at once); the others open as ever.
    static CLiftDialogs& Get();
    // Installs dialogs (null: none). Not owned.
    static void Set(CLiftDialogs* dialogs);

    // The lift control dialog of one lift: 5100, 5101, 5106 (the dispatcher deferred the
    // lift) or 5111 (its faults were cleared).
    virtual int DrivLift(wxWindow* parent, CLift& lift) = 0;
    // The lift editor (tree/EditLift.cpp); mode 1 edits an existing lift. 5100 when it ended
    // with OK.
    virtual int EditLift(wxWindow* parent, int mode, CLift& lift) = 0;
    // The event selection of one lift.
    virtual int SelEvent(CLift& lift, wxWindow* parent) = 0;
    // The drive-statistics graph of one lift.
    virtual int GrafStatictic(CLift& lift, wxWindow* parent) = 0;
    // The saved-conversation player of one lift.
    virtual int AudioPlayer(CLift& lift, wxWindow* parent) = 0;
    // The operator-message dialog for the lift with that database id.
    virtual int OperMsg(wxWindow* parent, int liftId) = 0;
    // The service-request dialog of one lift.
    virtual int ServiceRequest(wxWindow* parent, CLift& lift) = 0;
    // The table of a lift's additional inputs, titled.
    virtual int ListCustomSost(TAVRCloud::CTabStateB& table, const DBString& title, wxWindow* parent) = 0;
    // The table of a lift's outputs, titled.
    virtual int DialOut(TAVRCloud::CTabOutB& table, const DBString& title, wxWindow* parent) = 0;
    // The intercom device list editor of a lift's terminal devices.
    virtual int DialListIntercom(TAVRCloud::CTabTermDevB& table, wxWindow* parent) = 0;
    // The terminal devices the lift's unit reports.
    virtual int DialListTerm(CLift& lift, wxWindow* parent) = 0;
    // The same dialog for the intercom editor's check: the numbers of the devices that
    // answered once it has closed; none when no link to the unit came up.
    virtual std::optional<std::set<int>> AskTermDevices(CLift& lift, wxWindow* parent) = 0;
    // The group-membership editor; on 5100 `mask` holds the edited set of groups.
    virtual int DialMemberGroup(unsigned& mask, wxWindow* parent) = 0;
    // The choice of user groups (1 to 32) that exist and are not in `leaveOut`, titled; on
    // 5100 `mask` holds the groups ticked.
    virtual int DialAddGroup(unsigned leaveOut, const DBString& title, wxWindow* parent, unsigned& mask) = 0;
    // The display-group editor; on OK it has written the group (and, for a new group,
    // added it to its parent and the document).
    virtual int EditGroup(wxWindow* parent, CGroup& group, bool existing) = 0;
    // The icon size of the group view; on OK w and h hold the new size.
    virtual int SizeLift(wxWindow* parent, int& w, int& h) = 0;
    // The lift search dialog; on OK `query` holds what to look for.
    virtual int FindLU(wxWindow* parent, CFindLUQuery& query) = 0;
};

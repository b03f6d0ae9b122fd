// The lift dialogs that need only the model: the lift editor, the service windows, the
// intercom list, the group pickers and editors and the lift search. It stands above every
// folder whose dialog it opens, so that the views and menus below reach them only through
// CLiftDialogs; the console's session host completes it with the session's own dialogs.
#pragma once

#include "lift/LiftDialogs.h"

// The dialogs that need only the model; the session's dialogs stay to be given.
class CStdLiftDialogs : public CLiftDialogs
{
public:
    int EditLift(wxWindow* parent, int mode, CLift& lift) override;
    int ServiceRequest(wxWindow* parent, CLift& lift) override;
    int ListCustomSost(TAVRCloud::CTabStateB& table, const DBString& title, wxWindow* parent) override;
    int DialOut(TAVRCloud::CTabOutB& table, const DBString& title, wxWindow* parent) override;
    int DialListIntercom(TAVRCloud::CTabTermDevB& table, wxWindow* parent) override;
    int DialListTerm(CLift& lift, wxWindow* parent) override;
    std::optional<std::set<int>> AskTermDevices(CLift& lift, wxWindow* parent) override;
    int DialMemberGroup(unsigned& mask, wxWindow* parent) override;
    int DialAddGroup(unsigned leaveOut, const DBString& title, wxWindow* parent, unsigned& mask) override;
    int EditGroup(wxWindow* parent, CGroup& group, bool existing) override;
    int SizeLift(wxWindow* parent, int& w, int& h) override;
    int FindLU(wxWindow* parent, CFindLUQuery& query) override;
};

// Sending the lifts changed in settings mode to the server, and the administrator's save
// question at exit. Plain rules over the model; the main frame calls them.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CCloud;
class CLift;
class CTeam;

class CChangedLifts
{
public:
    // The structure reduced to the lifts modified since the last send (without the team's
    // key, output and input tables, the lifts' own tables and the display groups of the
    // rooms that keep lifts). The live lifts taken have their modified marks cleared and
    // are listed in `taken`.
    static std::string BuildCopy(CCloud& live, std::vector<CLift*>& taken);

    // Builds the copy and sends it as profile data of kind 8 (through `send` when given,
    // else the team's SaveProfile). On success "Change structure started" is logged and
    // shown and liftsChanged cleared; on failure the taken lifts get their marks back, so
    // that the next send includes them again.
    static bool Send(CCloud& live, bool& liftsChanged, const std::function<bool(const std::string&)>& send = {});
};

class CQuitRules
{
public:
    // The answer of a question box (wx answer codes) for a text id and a style.
    using Ask = std::function<int(int textId, long style)>;

    // The administrator's exit with unsaved changes of the team or its users: "Save
    // changes ?" with Yes, No and Cancel; Yes saves (saveAll) and confirms with "Saved".
    // When the save fails the question comes again, so the edits are not dropped
    // unasked: Yes tries again, No quits without saving, Cancel stays. True: go on
    // quitting.
    static bool AdminQuit(CTeam& team, const Ask& ask, const std::function<bool()>& saveAll);
};

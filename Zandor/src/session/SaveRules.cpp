/*
 * Cuts a serialised copy of the live model down to its modified lifts and sends it, and runs the
 * save question at an administrator's exit. Send relies on BuildCopy to clear the live marks and
 * list the lifts it took, so a failed send can mark exactly those again. AdminQuit shares no state
 * with them and works on the team's own marks.
 */
#include "session/SaveRules.h"

#include "cmodel/CloudStrPult.h"
#include "text/StringTable.h"

#include <wx/defs.h>

std::string CChangedLifts::BuildCopy(CCloud& live, std::vector<CLift*>& taken)
{
    taken.clear();
    std::string text;
    live.XMLSaveDispStructStr(text);
    CCloud copy;
    copy.XMLLoadDispStructStr(text);
    CTeam* team = copy.m_team;
    CTeam* liveTeam = live.m_team;
    // Returning here leaves taken empty and every live mark as it was.
    if (team == nullptr || liveTeam == nullptr)
        return std::string();
    team->m_TabKey.XMLRemoveG();
    team->m_TabOut.XMLRemoveG();
    team->m_TabState.XMLRemoveG();
    // Only the elements go: the copy is serialised from its document and then dropped.
    for (TAVRCloud::CNodeTreeB* p : team->m_Child)
    {
        // The counters decide bottom-up what stays. With one street of two houses and a single
        // modified lift in the first, that house counts lifts 1, the second counts 0 and is
        // removed, and houses and streets both end at 1, so p keeps its element.
        int streets = 0;
        for (TAVRCloud::CNodeTreeB* s : p->m_Child)
        {
            int houses = 0;
            for (TAVRCloud::CNodeTreeB* h : s->m_Child)
            {
                int lifts = 0;
                for (TAVRCloud::CNodeTreeB* l : h->m_Child)
                {
                    auto* lift = static_cast<CLift*>(l);
                    // The copy's lifts are separate objects, so the mark is read and cleared on
                    // the live lift with the same m_IdDB. A lift without a live twin is dropped
                    // like an unmodified one.
                    auto* twin = static_cast<CLift*>(liveTeam->FindLift(lift->m_IdDB));
                    const bool modified = twin != nullptr && twin->IsModify();
                    if (modified)
                    {
                        twin->ClearModify();
                        taken.push_back(twin);
                        if (auto* t = lift->FindTabState())
                            t->XMLRemoveG();
                        if (auto* t = lift->FindTabOut())
                            t->XMLRemoveG();
                        if (auto* t = lift->FindTabDev())
                            t->XMLRemoveG();
                        ++lifts;
                    }
                    else
                        lift->XMLRemoveG();
                }
                if (lifts == 0)
                    h->XMLRemoveG();
                else
                    ++houses;
            }
            if (houses == 0)
                s->XMLRemoveG();
            else
                ++streets;
        }
        if (streets == 0)
            p->XMLRemoveG();
        else
            for (TAVRCloud::CGroupB* g : static_cast<CPunct*>(p)->m_RootGroup.SubGroups)
                g->XMLRemoveG();
    }
    std::string out;
    copy.XMLSaveDispStructStr(out);
    return out;
}

bool CChangedLifts::Send(CCloud& live, bool& liftsChanged, const std::function<bool(const std::string&)>& send)
{
    std::vector<CLift*> taken;
    const std::string text = BuildCopy(live, taken);
    // Without a callback, a null team counts as a failed send.
    const bool ok = send ? send(text) : (live.m_team != nullptr && live.m_team->SaveProfile(8, text));
    if (!ok)
    {
        // The server has not got them: they stay marked for the next send.
        for (CLift* lift : taken)
            lift->m_Modify = true;
        return false;
    }
    CModelHost::Get().Put(_S_(30231), false);
    CModelHost::Get().InfoMsg(_S_(30231), false, 2);
    liftsChanged = false;
    return true;
}

bool CQuitRules::AdminQuit(CTeam& team, const Ask& ask, const std::function<bool()>& saveAll)
{
    if (!team.IsModify() && !team.m_TabUser.IsModify())
        return true;
    team.SetStruct();
    // Only a failed saveAll comes round again; every other path returns.
    for (;;)
    {
        const int answer = ask(30234, wxYES_NO | wxCANCEL | wxICON_QUESTION);
        if (answer == wxCANCEL)
            return false;
        // Any answer but Yes or Cancel quits here with the marks still set.
        if (answer != wxYES)
            return true;
        if (saveAll())
        {
            ask(30235, wxOK | wxICON_INFORMATION);
            team.ClearModify();
            team.m_TabUser.ClearModify();
            return true;
        }
    }
}

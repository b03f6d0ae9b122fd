/*
 * Loads the pictures groups are drawn on and merges a cached group tree into a fresh one. The two
 * MoveSettings overloads walk both trees in step and pair groups by m_IdDB. Cached groups with
 * m_IdDB 0 go to AddCopyOf, which calls Copy for the content, and Copy calls it back for the
 * sub-groups. Changed or added groups and icons are followed by XMLUpdateG or XMLAddG, so a new
 * kind of change needs the same call.
 */
#include "layout/Group.h"

#include "model/Lift.h"

#include <memory>

using namespace TAVRCloud;

namespace {

bool LoadBmp(const DBString& path, wxBitmap& bitmap)
{
    // Loaded into a local first, so the caller's bitmap stays as it was when the file fails.
    wxBitmap b;
    if (!b.LoadFile(wxString(path.c_str()), wxBITMAP_TYPE_BMP) || !b.IsOk())
        return false;
    bitmap = b;
    return true;
}

int NoBookMark()
{
    return 0;
}

}  // namespace

CGroup::LoadPicture CGroup::s_LoadPicture = &LoadBmp;
CGroup::HighBookMark CGroup::s_HighBookMark = &NoBookMark;

CGroupB* CGroup::CreateGroup()
{
    // The override makes sub-groups created through the base class CGroup objects too, which the
    // casts in PrepareMap look for.
    return new CGroup(this, m_Punct);
}

int CGroup::BeginHigh()
{
    return s_HighBookMark ? s_HighBookMark() : 0;
}

void CGroup::PrepareMap()
{
    // Reset first, so a group whose FileMap was emptied or fails to load does not keep its old
    // picture.
    m_bMap = false;
    m_bmpMap = wxBitmap();
    m_bmpDraw = wxBitmap();
    if (!FileMap.empty())
    {
        if (s_LoadPicture != nullptr && s_LoadPicture(FileMap, m_bmpMap))
        {
            m_bmpDraw = m_bmpMap;
            m_bMap = true;
        }
        else
            PutRootLog(DBString(L"Error load BMP file ") + FileMap);
    }
    for (CGroupB* g : SubGroups)
        if (auto* cg = dynamic_cast<CGroup*>(g))
            cg->PrepareMap();
}

void CGroup::PrepareMap(CPunctB* punct)
{
    if (punct == nullptr)
        return;
    for (CGroupB* g : punct->m_RootGroup.SubGroups)
        if (auto* cg = dynamic_cast<CGroup*>(g))
            cg->PrepareMap();
}

// Number and m_IdDB are not taken over, and the caller has to write the element afterwards.
void CGroup::TakeSettings(CGroupB* to, const CGroupB* from)
{
    to->m_Name = from->m_Name;
    to->NoNewError = from->NoNewError;
    to->Trasparent = from->Trasparent;
    to->NoBorder = from->NoBorder;
    to->Decor = from->Decor;
    to->Rect = from->Rect;
    to->Color = from->Color;
    to->FileMap = from->FileMap;
}

void CGroup::AddCopyOf(CGroupB* parent, CGroupB* created, const CGroupB* cached)
{
    std::unique_ptr<CGroupB> g(created);
    g->Number = cached->Number;
    TakeSettings(g.get(), cached);
    CGroupB* raw = g.get();
    // The group must hang in the tree before Copy runs: Copy searches the whole room for each lift
    // and so also finds icons it has just added in this branch.
    parent->SubGroups.push_back(g.release());
    raw->XMLAddG();
    Copy(raw, cached);
}

void CGroup::Copy(CGroupB* target, const CGroupB* source)
{
    CPunctB* punct = target->m_Punct;
    if (punct == nullptr)
        return;
    for (const CLiftInGroup* src : source->Icons)
    {
        CLiftB* lift = punct->FindLift(src->GUID);
        // A lift stands in at most one group of its control room.
        if (lift == nullptr || punct->m_RootGroup.SubGroups.FindLift(src->GUID) != nullptr)
            continue;
        std::unique_ptr<CLiftInGroup> icon(target->CreateLiftInGroup());
        icon->GUID = src->GUID;
        icon->Point = src->Point;
        // The lift found in the target's room, not the one the source icon points to.
        icon->Lift = lift;
        CLiftInGroup* raw = icon.get();
        target->Icons.push_back(icon.release());
        raw->XMLAddG();
    }
    for (const CGroupB* sub : source->SubGroups)
        AddCopyOf(target, target->CreateGroup(), sub);
}

void CGroup::MoveSettings(CPunctB* fresh, const CPunctB* cached)
{
    if (fresh == nullptr || cached == nullptr)
        return;
    fresh->SizeLiftGrpX = cached->SizeLiftGrpX;
    fresh->SizeLiftGrpY = cached->SizeLiftGrpY;
    fresh->FonGrp = cached->FonGrp;
    fresh->SetTypViewLift(cached->GetTypViewLift());
    fresh->SpeakGDP = cached->SpeakGDP;
    fresh->AvtoGGS = cached->AvtoGGS;
    fresh->XMLUpdateG();
    // Only the groups present before the new ones are added are paired by "IdDB".
    const size_t n = fresh->m_RootGroup.SubGroups.size();
    // Paired groups go first, so they win a lift that a local group also holds. With cached ids 7,
    // 9 and 0 and a single fresh group 7, group 7 gets its settings, the one with 0 is copied and
    // 9 is dropped.
    for (size_t i = 0; i < n; ++i)
    {
        CGroupB* g = fresh->m_RootGroup.SubGroups[i];
        if (const CGroupB* c = cached->m_RootGroup.FindSubGroup(g->m_IdDB))
            MoveSettings(g, c);
    }
    for (const CGroupB* c : cached->m_RootGroup.SubGroups)
        if (c->m_IdDB == 0)
            AddCopyOf(&fresh->m_RootGroup, fresh->CreateGroup(), c);
}

void CGroup::MoveSettings(CGroupB* fresh, const CGroupB* cached)
{
    TakeSettings(fresh, cached);
    fresh->XMLUpdateG();
    for (CLiftInGroup* icon : fresh->Icons)
        if (const CLiftInGroup* c = cached->Icons.FindLift(icon->GUID))
        {
            icon->Point = c->Point;
            icon->XMLUpdateG();
        }
    CPunctB* punct = fresh->m_Punct;
    bool added = false;
    if (punct != nullptr)
        for (const CLiftInGroup* c : cached->Icons)
        {
            // A lift that already has an icon somewhere in the fresh room stays there, so a move
            // to another group in the fresh structure wins over the cached place.
            if (punct->m_RootGroup.SubGroups.FindLift(c->GUID) != nullptr)
                continue;
            CLiftB* lift = punct->FindLift(c->GUID);
            if (lift == nullptr)
                continue;
            std::unique_ptr<CLiftInGroup> icon(fresh->CreateLiftInGroup());
            icon->GUID = c->GUID;
            icon->Point = c->Point;
            icon->Lift = lift;
            CLiftInGroup* raw = icon.get();
            fresh->Icons.push_back(icon.release());
            raw->XMLAddG();
            added = true;
        }
    if (added)
        fresh->Icons.Sort();
    const size_t n = fresh->SubGroups.size();
    for (size_t i = 0; i < n; ++i)
    {
        CGroupB* g = fresh->SubGroups[i];
        if (const CGroupB* c = cached->FindSubGroup(g->m_IdDB))
            MoveSettings(g, c);
    }
    for (const CGroupB* c : cached->SubGroups)
        if (c->m_IdDB == 0)
            AddCopyOf(fresh, fresh->CreateGroup(), c);
}

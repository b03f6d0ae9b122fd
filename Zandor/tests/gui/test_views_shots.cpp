// Pictures of the status window and the group view in Russian and English, with the
// window title and the texts of their context menus, for a person to look at. Runs only
// when VIEWS_SHOT_DIR names a folder to write them to.
#include "test_views_gui.h"

#include "text/StringTable.h"
#include "ui/WxText.h"
#include "views/LiftArt.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

using namespace viewtest;

namespace {

class ViewShots : public ViewFixture
{
protected:
    TAVRCloud::CGroupB* GroupNamedForShot(const wchar_t* name)
    {
        for (TAVRCloud::CGroupB* g : m_root->m_team->Punct(1)->m_RootGroup.SubGroups)
            if (g->m_Name == name)
                return g;
        return nullptr;
    }

    wxString MenuText(const views::MenuSpec& spec)
    {
        wxString s;
        for (const views::MenuEntry& e : spec)
        {
            if (e.id == views::MenuEntry::s_Separator)
                continue;
            if (!s.empty())
                s += wxS("  |  ");
            s += _W_(static_cast<unsigned short>(e.text));
            if (e.id == views::MenuEntry::s_SubMenu)
                s += wxS(" > ") + MenuText(e.sub);
        }
        return s;
    }

    void Shot(const wxString& file, const std::vector<views::MenuSpec>& menus)
    {
        const wxImage view = Render();
        const int band = 28 + 22 * static_cast<int>(menus.size());
        wxBitmap out(s_W, s_H + band, 24);
        {
            wxMemoryDC dc(out);
            dc.SetBackground(wxBrush(wxColour(50, 50, 60)));
            dc.Clear();
            dc.SetTextForeground(*wxWHITE);
            dc.SetFont(wxFont(wxFontInfo(10).Bold()));
            dc.DrawText(m_vhost.title, 6, 6);
            dc.SetFont(wxFont(wxFontInfo(9)));
            int y = 28;
            for (const views::MenuSpec& m : menus)
            {
                dc.DrawText(MenuText(m), 6, y);
                y += 22;
            }
            dc.DrawBitmap(wxBitmap(view), 0, band);
        }
        out.ConvertToImage().SaveFile(file, wxBITMAP_TYPE_PNG);
    }
};

TEST_F(ViewShots, BothLanguages)
{
    const char* dir = std::getenv("VIEWS_SHOT_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "set VIEWS_SHOT_DIR to write the pictures";
    const wxString base = wxString::FromUTF8(dir) + wxS("/");
    for (bool english : {false, true})
    {
        g_StringENU = english;
        const wxString lang = english ? wxS("en") : wxS("ru");
        m_root = LoadRooms();
        m_warn.m_Map.clear();
        Lift(1001)->m_iconGood = 5;
        Lift(1002)->m_numIcon = 2;
        m_warn.Insert(Lift(1002));
        Lift(1003)->m_numIcon = 9;
        Lift(1003)->m_sostIcon = CLift::sostDeferred;
        Lift(1004)->m_numIcon = 8;
        Lift(1004)->m_sostIcon = CLift::sostRed;
        Lift(1006)->m_onlyCall = true;
        Lift(1006)->m_iconGood = 1;
        Lift(1007)->m_isSelected = true;
        Lift(1007)->m_iconGood = 3;
        Lift(2001)->m_iconGood = 4;
        Lift(2002)->m_numIcon = 12;
        Lift(2002)->m_sostIcon = CLift::sostRed;
        Lift(2003)->m_numIcon = 6;
        Lift(2003)->m_sostIcon = CLift::sostRed;
        m_warn.Insert(Lift(2003));

        StatusWnd* v = Host<StatusWnd>();
        v->SetCurLift(Lift(1001));
        Render();
        v->RefreshLift(Lift(1001));
        // What the screen shows after the real paint.
        v->Refresh();
        v->Update();
        Pump();
        {
            wxScreenDC screen;
            wxBitmap grab(s_W, s_H, 24);
            wxMemoryDC mem(grab);
            const wxPoint org = v->ClientToScreen(wxPoint(0, 0));
            mem.Blit(0, 0, s_W, s_H, &screen, org.x, org.y);
            mem.SelectObject(wxNullBitmap);
            grab.ConvertToImage().SaveFile(base + wxS("screen_status_") + lang + wxS(".png"), wxBITMAP_TYPE_PNG);
        }
        Shot(base + wxS("status_") + lang + wxS(".png"),
             {views::ViewMenu(6, false, true, true, false), views::PanelMenu(true), views::HouseMenu(true)});
        m_frame->Destroy();
        m_frame = nullptr;
        Pump();

        m_root->m_team->SetCurPult(m_root->m_team->Punct(1));
        m_vhost.mode = 1;
        CGrpView* g = Host<CGrpView>();
        g->SetCurGroup(GroupNamedForShot(L"Подъезд 1"));
        g->SetTitle();
        Shot(base + wxS("groups_") + lang + wxS(".png"),
             {views::GrpGroupMenu(false, true, 1), views::GrpBackgroundMenu(true, 1), views::GrpSelectionMenu(3),
              views::GrpSettingsIconMenu([](int) { return true; })});
        m_frame->Destroy();
        m_frame = nullptr;
        Pump();
        m_vhost.mode = 2;
    }
    g_StringENU = false;

    // Every picture at three of the sizes the cells give, on the light grey of a cell.
    const int sizes[] = {16, 28, 56};
    wxBitmap sheet(30 * 60 + 10, 3 * 3 * 62 + 10, 24);
    {
        wxMemoryDC dc(sheet);
        dc.SetBackground(wxBrush(wxColour(192, 192, 192)));
        dc.Clear();
        int row = 0;
        for (int size : sizes)
        {
            for (int id = 0; id < views::s_TotPic; ++id)
                dc.DrawBitmap(LiftArt::Make(id, size, size), 4 + (id % 30) * 60, 4 + (row + id / 30) * 62, true);
            row += 3;
        }
    }
    sheet.ConvertToImage().SaveFile(base + wxS("pictures.png"), wxBITMAP_TYPE_PNG);
}

}  // namespace

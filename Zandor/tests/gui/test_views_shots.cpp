// The status window and the group view in Russian and English as a person sees them: the
// street titles and house numbers stand out from their blocks, every lift picture shows
// something at every cell size, and the menus speak the chosen language only. With
// VIEWS_SHOT_DIR naming a folder the pictures, with the window title and the menus' texts,
// are also written there to be looked at.
#include "test_views_gui.h"

#include "text/StringTable.h"
#include "ui/WxText.h"
#include "views/LiftArt.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <wx/dcscreen.h>

#include <gdk/gdk.h>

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

// Dark pixels (text, outlines) and light ones (the block's fill) in a rectangle.
struct Ink
{
    int dark = 0, light = 0;
};

Ink InkIn(const wxImage& img, const CRect& r)
{
    Ink ink;
    for (int y = std::max(0, r.top); y < std::min(img.GetHeight(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(img.GetWidth(), r.right); ++x)
        {
            const int luma = (img.GetRed(x, y) * 30 + img.GetGreen(x, y) * 59 + img.GetBlue(x, y) * 11) / 100;
            ink.dark += luma < 90;
            ink.light += luma > 170;
        }
    return ink;
}

// An English word in a text: Latin letters with a small one among them (the technical
// abbreviations the Russian texts use, such as NVRAM or SIP, are all capitals).
bool HasLatin(const wxString& t)
{
    bool small = false;
    for (wxUniChar c : t)
    {
        const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
        if (lower)
            small = true;
        if (!upper && !lower)
        {
            if (small)
                return true;
            small = false;
        }
    }
    return small;
}

// A Cyrillic letter in a text.
bool HasCyrillic(const wxString& t)
{
    for (wxUniChar c : t)
        if (c.GetValue() >= 0x400 && c.GetValue() <= 0x4FF)
            return true;
    return false;
}

TEST_F(ViewShots, BothLanguagesAreReadable)
{
    const char* dir = std::getenv("VIEWS_SHOT_DIR");
    const wxString base = dir != nullptr ? wxString::FromUTF8(dir) + wxS("/") : wxString();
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
        const wxImage picture = Render();
        // Street titles and house labels: dark text on a light block.
        int streets = 0, houses = 0;
        for (const auto& st : v->Streets().Streets())
        {
            if (st.homes.empty())
                continue;
            ++streets;
            const Ink title = InkIn(picture, st.rectTitle);
            EXPECT_GT(title.dark, 30) << "street title " << streets << (english ? " en" : " ru");
            EXPECT_GT(title.light, title.dark) << "street title " << streets;
            for (const auto& hc : st.homes)
            {
                ++houses;
                const Ink label = InkIn(picture, hc.rect);
                EXPECT_GT(label.dark, 10) << "house " << houses;
                EXPECT_GT(label.light, label.dark) << "house " << houses;
            }
        }
        EXPECT_GT(streets, 0);
        EXPECT_GT(houses, 0);
        // The menus speak the chosen language only.
        const std::vector<views::MenuSpec> menus = {
            views::ViewMenu(6, false, true, true, false), views::PanelMenu(true), views::HouseMenu(true),
            views::GrpGroupMenu(true, true, 1), views::GrpBackgroundMenu(true, 1), views::GrpSelectionMenu(3),
            views::GrpSettingsIconMenu([](int) { return true; })};
        for (const views::MenuSpec& m : menus)
        {
            const wxString text = MenuText(m);
            EXPECT_FALSE(text.empty());
            if (english)
                EXPECT_FALSE(HasCyrillic(text)) << text.utf8_string();
            else
                EXPECT_FALSE(HasLatin(text)) << text.utf8_string();
        }
        if (base.empty())
        {
            m_frame->Destroy();
            m_frame = nullptr;
            Pump();
            continue;
        }
        v->RefreshLift(Lift(1001));
        // What the screen shows after the real paint.
        auto grabScreen = [&](const wxString& name) {
            v->Refresh();
            v->Update();
            Pump();
            // Read back from the X server itself (a screen context may answer from a copy).
            gdk_display_sync(gdk_display_get_default());
            const wxPoint org = v->ClientToScreen(wxPoint(0, 0));
            GdkPixbuf* pb = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), org.x, org.y, s_W, s_H);
            ASSERT_NE(pb, nullptr);
            gdk_pixbuf_save(pb, (base + name + lang + wxS(".png")).utf8_str().data(), "png", nullptr, nullptr);
            g_object_unref(pb);
        };
        grabScreen(wxS("screen_status_"));
        Shot(base + wxS("status_") + lang + wxS(".png"),
             {views::ViewMenu(6, false, true, true, false), views::PanelMenu(true), views::HouseMenu(true)});
        // A control room with its own background colour, a lift changed and a part exposed.
        TAVRCloud::CPunctB* room = m_root->m_team->CurPult();
        const unsigned fon = room->FonGrp;
        room->FonGrp = 0xE8D8C8;
        grabScreen(wxS("screen_coloured_"));
        Lift(1003)->m_numIcon = 4;
        v->ReSetIcon(Lift(1003), true);
        v->RefreshRect(wxRect(100, 0, 300, 200), true);
        v->Update();
        Pump();
        grabScreen(wxS("screen_changed_"));
        room->FonGrp = fon;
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

    // Every picture at the sizes the cells give shows something on the grey of a cell.
    const int sizes[] = {16, 28, 56};
    for (int size : sizes)
        for (int id = 0; id < views::s_TotPic; ++id)
        {
            wxBitmap cell(size, size, 24);
            {
                wxMemoryDC dc(cell);
                dc.SetBackground(wxBrush(wxColour(192, 192, 192)));
                dc.Clear();
                dc.DrawBitmap(LiftArt::Make(id, size, size), 0, 0, true);
            }
            const wxImage img = cell.ConvertToImage();
            int drawn = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    drawn += Pixel(img, x, y) != wxColour(192, 192, 192);
            EXPECT_GT(drawn, size * size / 20) << views::PicName(id) << " at " << size;
        }
    if (base.empty())
        return;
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

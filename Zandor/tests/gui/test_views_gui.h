// Shared pieces of the status-view window tests (the toolkit is started for the whole
// program by ZandorGuiToolkit.cpp): a test frame that hosts a view of the two-room
// fixture, event helpers and pixel reads of an off-screen rendering.
#pragma once

#include "ZandorGuiToolkit.h"
#include "test_views_support.h"
#include "views/GrpView.h"
#include "views/StatusWnd.h"

#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/init.h>
#include <wx/log.h>

namespace viewtest {

using zandorgui::Pump;

// A frame with one view of the fixture's current control room filling its client area.
class ViewFixture : public ::testing::Test
{
protected:
    static constexpr int s_W = 1000;
    static constexpr int s_H = 700;

    void SetUp() override
    {
        modeltest::LoadTables();
        g_StringENU = false;
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
            wxImage::AddHandler(new wxPNGHandler);
        m_host.warn = &m_warn;
        m_root = LoadRooms();
        StatusWnd::s_PopupHook = [this](wxWindow*, const views::MenuSpec& spec, wxPoint) {
            m_menus.push_back(views::MenuIds(spec));
        };
    }

    void TearDown() override
    {
        if (m_frame != nullptr)
            m_frame->Destroy();
        m_frame = nullptr;
        Pump();
        StatusWnd::s_PopupHook = nullptr;
        StatusWnd::s_Clock = nullptr;
        m_warn.m_Map.clear();
    }

    // Hosts the view of the kind the current control room asks for, w x h large.
    template <class View>
    View* Host(int w = s_W, int h = s_H)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("views"), wxPoint(0, 0), wxSize(w + 40, h + 80));
        m_frame->SetClientSize(w, h);
        auto* v = new View(m_frame);
        v->SetSize(0, 0, w, h);
        m_frame->Show();
        Pump();
        v->ReInsertDoc(true);
        m_view = v;
        return v;
    }

    CLift* Lift(int id) { return LiftById(*m_root, id); }

    // The whole view painted off screen.
    wxImage Render()
    {
        wxBitmap bmp(s_W, s_H, 24);
        {
            wxMemoryDC dc(bmp);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            m_view->RenderTo(dc);
        }
        return bmp.ConvertToImage();
    }

    static wxColour Pixel(const wxImage& img, int x, int y)
    {
        return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
    }

    void Mouse(wxEventType type, int x, int y, bool ctrl = false)
    {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, y));
        e.SetControlDown(ctrl);
        e.SetEventObject(m_view);
        e.SetId(m_view->GetId());
        m_view->GetEventHandler()->ProcessEvent(e);
    }

    void Key(wxEventType type, int code, bool shift = false)
    {
        wxKeyEvent e(type);
        e.m_keyCode = code;
        e.SetShiftDown(shift);
        e.SetEventObject(m_view);
        m_view->GetEventHandler()->ProcessEvent(e);
    }

    void Command(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(m_view);
        m_view->GetEventHandler()->ProcessEvent(e);
    }

    static wxPoint Centre(const CRect& r) { return wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    zandortest::TempHome m_home;
    modeltest::RecordingHost m_host;
    RecordingViewHost m_vhost;
    CLiftWarn m_warn;
    std::unique_ptr<VCloud> m_root;
    wxFrame* m_frame = nullptr;
    StatusWnd* m_view = nullptr;
    std::vector<std::vector<int>> m_menus;
};

}  // namespace viewtest

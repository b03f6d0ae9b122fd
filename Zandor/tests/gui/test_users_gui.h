// Shared pieces of the users window's tests: the small team of tests/data/users, a users
// host over it, the window shown, items found by their labels, scripted dialogs and
// pictures of windows written when USERS_SHOT_DIR names a folder.
#pragma once

#include "ZandorGuiToolkit.h"
#include "test_model_support.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "users/ModalRun.h"
#include "users/TreeUsers.h"
#include "users/UsersHost.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/imagpng.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace userstest {

using zandorgui::Pump;

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TestUsersHost : public users::CUsersHost
{
public:
    CTeam* team = nullptr;
    int mode = 3;
    int typServer = 1;
    bool admin = true;

    CTeam* Team() override { return team; }
    int Mode() override { return mode; }
    int TypServer() override { return typServer; }
    bool IsAdmin() override { return admin; }
};

// The attribute of a node's element, "<absent>" when it has none.
inline std::string Attr(const TAVRCloud::CNodeB& node, const char* name)
{
    if (node.XMLNodeG() == nullptr)
        return "<no element>";
    xmlChar* v = xmlGetProp(node.XMLNodeG(), BAD_CAST name);
    std::string s = v ? reinterpret_cast<const char*>(v) : "<absent>";
    xmlFree(v);
    return s;
}

// Writes a picture of the window as the toolkit draws it into USERS_SHOT_DIR.
inline void Snap(wxWindow* w, const std::string& name)
{
    const char* dir = std::getenv("USERS_SHOT_DIR");
    if (dir == nullptr || w == nullptr)
        return;
    for (int i = 0; i < 10; ++i)
        Pump();
    auto* widget = static_cast<GtkWidget*>(w->GetHandle());
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    const std::string path = std::string(dir) + "/" + name + (g_StringENU ? "-en" : "-ru") + ".png";
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// Waits for the window to be on the screen and painted, then takes its picture.
inline void Shoot(wxWindow* w, const std::string& name)
{
    if (std::getenv("USERS_SHOT_DIR") == nullptr)
        return;
    // The toolkit paints on its own clock: let it run, inside a modal loop too.
    for (int i = 0; i < 25; ++i)
    {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        else
            wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Snap(w, name);
}

// The texts of a window and every child that shows one (list headers and rows too).
inline void Texts(wxWindow* w, std::vector<wxString>& out)
{
    if (auto* t = dynamic_cast<wxStaticText*>(w))
        out.push_back(t->GetLabel());
    else if (auto* l = dynamic_cast<wxListCtrl*>(w))
    {
        for (int c = 0; c < l->GetColumnCount(); ++c)
        {
            wxListItem head;
            head.SetMask(wxLIST_MASK_TEXT);
            l->GetColumn(c, head);
            out.push_back(head.GetText());
        }
    }
    else if (dynamic_cast<wxTextCtrl*>(w) == nullptr && dynamic_cast<wxComboBox*>(w) == nullptr &&
             !w->GetLabel().empty())
        out.push_back(w->GetLabel());
    for (wxWindow* c : w->GetChildren())
        Texts(c, out);
}

// Whether a text has a Latin word beyond the names allowed (fixture names, protocol words).
inline bool SpeaksEnglish(const wxString& s, const std::set<wxString>& allowed)
{
    wxString word;
    for (size_t i = 0; i <= s.size(); ++i)
    {
        const wxUniChar c = i < s.size() ? s[i] : wxUniChar(' ');
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        {
            word += c;
            continue;
        }
        if (!word.empty() && allowed.count(word) == 0)
            return true;
        word.clear();
    }
    return false;
}

// The step of a modal loop that takes the dialog's picture, checks that a Russian one
// speaks no English beyond the words allowed, and ends it with cancel.
inline users::CModalScript::Step PictureStep(const std::string& name, const std::set<wxString>& allowed)
{
    return [name, allowed](wxDialog& dlg) {
        Shoot(&dlg, name);
        std::vector<wxString> texts;
        Texts(&dlg, texts);
        texts.push_back(dlg.GetTitle());
        for (const wxString& t : texts)
            EXPECT_TRUE(g_StringENU || !SpeaksEnglish(t, allowed)) << name << ": " << t.utf8_string();
        dlg.EndModal(5101);
    };
}

// Closes a dialog through its close box, as the window manager would.
inline void CloseBox(wxDialog& d)
{
    wxCloseEvent e(wxEVT_CLOSE_WINDOW, d.GetId());
    e.SetEventObject(&d);
    e.SetCanVeto(true);
    d.GetEventHandler()->ProcessEvent(e);
}

class UsersWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modeltest::LoadTables();
        g_StringENU = false;
        m_root = modeltest::Load(ReadFile(std::string(TAVR_TEST_DATA) + "/users/team.xml"));
        m_team = m_root->m_team;
        ASSERT_NE(m_team, nullptr);
        m_team->SetStruct();
        m_host.team = m_team;
    }

    void TearDown() override
    {
        if (m_window != nullptr)
            m_window->Destroy();
        m_window = nullptr;
        Pump();
        g_StringENU = false;
    }

    users::CTreeUsers& Open()
    {
        m_window = new users::DialTreeUsers(nullptr, m_host);
        m_window->Show();
        Pump();
        return *m_window->Tree();
    }

    TAVRCloud::CUserTeam* U(const wchar_t* name) { return m_team->m_TabUser.Find(name); }

    // The child of `parent` whose label is `text` (or starts with it when `prefix`).
    wxTreeItemId Item(const wxTreeItemId& parent, const wxString& text, bool prefix = false)
    {
        users::CTreeUsers& t = *m_window->Tree();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = t.GetFirstChild(parent, cookie); c.IsOk(); c = t.GetNextChild(parent, cookie))
        {
            const wxString label = t.GetItemText(c).Strip(wxString::both);
            if (label == text || (prefix && label.StartsWith(text)))
                return c;
        }
        return wxTreeItemId();
    }

    std::vector<wxString> Labels(const wxTreeItemId& parent)
    {
        users::CTreeUsers& t = *m_window->Tree();
        std::vector<wxString> v;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = t.GetFirstChild(parent, cookie); c.IsOk(); c = t.GetNextChild(parent, cookie))
            v.push_back(t.GetItemText(c));
        return v;
    }

    // Right-clicks the item and chooses the command.
    void Run(const wxTreeItemId& item, int id)
    {
        users::CTreeUsers& t = *m_window->Tree();
        bool offered = false;
        for (const auto& e : t.ContextMenu(item))
            offered = offered || e.id == id;
        ASSERT_TRUE(offered) << "command " << id << " is not in the item's menu";
        t.Command(id);
        Pump();
    }

    modeltest::RecordingHost m_model;
    TestUsersHost m_host;
    std::unique_ptr<CCloud> m_root;
    CTeam* m_team = nullptr;
    users::DialTreeUsers* m_window = nullptr;
};

}  // namespace userstest

// The viewer under a display: start-up renders a report with the real form
// generator and opens it in the frame; styling, saving as .tbl and reading it
// back; the top and bottom runs after a load. Needs DISPLAY (Xvfb).
#include <gtest/gtest.h>

#include <wx/dcscreen.h>
#include <wx/log.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/wx.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Tabview.h"
#include "TabviewDoc.h"
#include "TabviewFrame.h"
#include "TabviewView.h"
#include "ViewerTestHome.h"

wxIMPLEMENT_APP_NO_MAIN(TabviewApp);

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

using tabviewtest::CollectLog;

void Pump()
{
    for (int k = 0; k < 20; ++k)
        wxTheApp->Yield(true);
}

TEST(TabviewGui, OpensReportStylesAndSaves)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string& dir = home.dir;
    const std::string& data = home.data;
    const std::string& out = home.out;
    // -d removes the data file at exit: give a copy.
    std::filesystem::copy_file(data + "/report.lbt", dir + "/report.lbt");

    std::vector<std::string> args = {"Tabview", "-o" + out, "-i" + dir + "/report.lbt", "-p" + data + "/",
                                     "-breport", "-d"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());

    auto* log = new CollectLog;
    wxApp::SetInstance(new TabviewApp);
    ASSERT_TRUE(wxEntryStart(argc, argv.data()));
    delete wxLog::SetActiveTarget(log);
    ASSERT_TRUE(wxTheApp->CallOnInit());
    TabviewApp& app = wxGetApp();
    Pump();

    // The report was rendered and opened.
    ASSERT_NE(app.m_Frame, nullptr);
    wxRichTextCtrl* ctrl = app.m_Frame->GetRCtrl();
    ASSERT_NE(ctrl, nullptr);
    const std::string golden = ReadAll(data + "/report.golden");
    EXPECT_EQ(std::string(ctrl->GetValue().utf8_str()), golden);
    EXPECT_EQ(app.m_Frame->GetTitle(), wxString::FromUTF8(out) + " - Tabview");
    EXPECT_EQ(ctrl->GetInsertionPoint(), 0);
    EXPECT_TRUE(log->messages.empty());

    // The control fills the frame less a 5-pixel margin.
    const wxSize client = app.m_Frame->GetClientSize();
    EXPECT_EQ(ctrl->GetPosition(), wxPoint(5, 5));
    EXPECT_EQ(ctrl->GetSize(), wxSize(client.x - 10, client.y - 10));

    // Bold on a selection, twice: on, then off again.
    ctrl->SetSelection(0, 7);
    wxCommandEvent cmd(wxEVT_MENU, ID_BOLD);
    app.m_Frame->OnBold(cmd);
    wxRichTextAttr attr;
    ctrl->GetStyle(2, attr);
    EXPECT_EQ(attr.GetFontWeight(), wxFONTWEIGHT_BOLD);
    Pump();

    // Screenshot of the window for a look.
    {
        wxScreenDC screen;
        const wxRect r = app.m_Frame->GetScreenRect();
        wxBitmap shot(r.width, r.height);
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
        mem.SelectObject(wxNullBitmap);
        shot.SaveFile(wxString(TAVR_BINARY_DIR) + "/Tabview/tabview-gui.png", wxBITMAP_TYPE_PNG);
    }

    // Save as .tbl and read it back: the text and the bold word come back.
    auto* doc = dynamic_cast<TabviewDoc*>(app.m_DocManager->GetCurrentDocument());
    ASSERT_NE(doc, nullptr);
    const std::string saved = dir + "/saved.tbl";
    ASSERT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(saved)));
    const std::string bytes = ReadAll(saved);
    EXPECT_EQ(bytes.rfind("{{*1;0;0}}{{", 0), 0u) << bytes.substr(0, 80);
    EXPECT_NE(bytes.find("Company{{;;0}}: Acme"), std::string::npos);
    EXPECT_NE(bytes.find("Title:   Monthly report   \n"), std::string::npos);

    app.m_DocManager->CreateDocument(wxString::FromUTF8(saved), wxDOC_SILENT);
    Pump();
    ctrl = app.m_Frame->GetRCtrl();
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(std::string(ctrl->GetValue().utf8_str()), golden);
    wxRichTextAttr boldAttr, plainAttr;
    ctrl->GetStyle(2, boldAttr);
    EXPECT_EQ(boldAttr.GetFontWeight(), wxFONTWEIGHT_BOLD);
    ctrl->GetStyle(9, plainAttr);
    EXPECT_EQ(plainAttr.GetFontWeight(), wxFONTWEIGHT_NORMAL);

    // A header with a top size makes the load run the top and bottom parts;
    // their blanks do not exist, so both runs are reported as failures.
    const std::string withHeader = dir + "/header.tbl";
    std::ofstream(withHeader) << "{{*1;;;;;2;0}}text\n";
    app.m_DocManager->CreateDocument(wxString::FromUTF8(withHeader), wxDOC_SILENT);
    Pump();
    EXPECT_EQ(app.m_HdrSize[0], 200);
    ASSERT_EQ(log->messages.size(), 2u);
    EXPECT_TRUE(log->messages[0].StartsWith(wxString::FromUTF8("Ошибка при формировании печатной формы Blankgen -o" +
                                                               app.FileTop())));
    EXPECT_TRUE(log->messages[1].Contains("-breport_bottom"));

    wxTheApp->OnExit();
    wxEntryCleanup();
    // -d: the output and the data file are gone.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(dir + "/report.lbt"));
}

} // namespace

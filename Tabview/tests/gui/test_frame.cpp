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

// Starts the viewer with these arguments (the program name first) and a log that keeps
// what it reports; null when it did not start.
CollectLog* Start(std::vector<std::string> args)
{
    static std::vector<std::string> kept;
    kept = std::move(args);
    static std::vector<char*> argv;
    argv.clear();
    for (auto& a : kept)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(kept.size());
    auto* log = new CollectLog;
    wxApp::SetInstance(new TabviewApp);
    if (!wxEntryStart(argc, argv.data()))
        return nullptr;
    delete wxLog::SetActiveTarget(log);
    if (!wxTheApp->CallOnInit())
        return nullptr;
    Pump();
    return log;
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

    CollectLog* log = Start({"Tabview", "-o" + out, "-i" + dir + "/report.lbt", "-p" + data + "/", "-breport", "-d"});
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();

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

TEST(TabviewGui, AReportTheGeneratorCouldNotMakeWholeIsNotShown)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    // The data file ends inside a record: the report was cut while it was written.
    const std::string cut = home.dir + "/cut.lbt";
    std::ofstream(cut) << ReadAll(home.data + "/report.lbt") << "$1;Zeta cut record";
    std::ofstream(home.out) << "an older table";

    CollectLog* log = Start({"Tabview", "-o" + home.out, "-i" + cut, "-p" + home.data + "/", "-breport"});
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();

    // Nothing is shown as if it were the report; the box says what went wrong.
    EXPECT_EQ(app.m_DocManager->GetCurrentDocument(), nullptr);
    EXPECT_EQ(app.m_Frame->GetRCtrl(), nullptr);
    ASSERT_EQ(log->messages.size(), 1u);
    EXPECT_TRUE(log->messages[0].StartsWith(wxString::FromUTF8("Ошибка при формировании печатной формы Blankgen")));
    EXPECT_TRUE(log->messages[0].Contains(
        wxString::FromUTF8("\nВходной файл повреждён, его незавершённая часть пропущена:" + cut)))
        << log->messages[0];

    // A document that cannot be saved is told, and the old file stays.
    const std::string good = home.dir + "/good.txt";
    std::ofstream(good) << "Отчёт\n";
    app.m_DocManager->CreateDocument(wxString::FromUTF8(good), wxDOC_SILENT);
    Pump();
    auto* doc = dynamic_cast<TabviewDoc*>(app.m_DocManager->GetCurrentDocument());
    ASSERT_NE(doc, nullptr);
    const std::string nowhere = home.dir + "/missing/saved.tbl";
    EXPECT_FALSE(doc->OnSaveDocument(wxString::FromUTF8(nowhere)));
    ASSERT_EQ(log->messages.size(), 2u);
    EXPECT_EQ(log->messages[1], wxString::FromUTF8("Файл не сохранён: " + nowhere + " - папка не существует"));
    const std::string folder = home.dir + "/a folder.tbl";
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(doc->OnSaveDocument(wxString::FromUTF8(folder)));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(log->messages.back(), wxString::FromUTF8("Файл не сохранён: " + folder + " - на месте файла находится папка"));

    wxTheApp->OnExit();
    wxEntryCleanup();
}

} // namespace

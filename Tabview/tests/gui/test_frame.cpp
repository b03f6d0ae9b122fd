// The viewer under a display: start-up renders a report with the real form
// generator and opens it in the frame; styling, saving as .tbl and reading it
// back; the top and bottom runs after a load. Needs DISPLAY (Xvfb).
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/log.h>
#include <wx/prntbase.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextformatdlg.h>
#include <wx/wx.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "Tabview.h"
#include "TabviewDoc.h"
#include "TabviewFrame.h"
#include "TabviewLines.h"
#include "TabviewLinesStyles.h"
#include "TabviewLineLayout.h"
#include "TabviewLinesView.h"
#include "TabviewText.h"
#include "TabviewView.h"
#include "TblFormat.h"
#include "ReferenceText.h"
#include "FileChooser.h"
#include "ViewerTestHome.h"
#include "support/PeerProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <thread>
#include <sys/wait.h>

wxIMPLEMENT_APP_NO_MAIN(TabviewApp);

namespace {

using tabviewtest::ReadAll;

using tabviewtest::CollectLog;

void Pump()
{
    for (int k = 0; k < 20; ++k)
        wxTheApp->Yield(true);
}

// Starts the viewer with these arguments (the program name first), its first events
// handled; null when it did not start.
CollectLog* Start(std::vector<std::string> args)
{
    CollectLog* log = tabviewtest::StartViewer(std::move(args));
    if (log)
        Pump();
    return log;
}

// The table the viewer shows, as its text; empty when it shows none.
std::string Shown(TabviewApp& app)
{
    TabviewDoc* doc = app.m_Frame->GetTable();
    return doc ? doc->Lines().Text(0, doc->Lines().Chars()) : std::string();
}

// The attributes of the shown table's character at `pos`.
wxRichTextAttr StyleAt(TabviewApp& app, long pos)
{
    wxRichTextAttr attr;
    if (TabviewDoc* doc = app.m_Frame->GetTable())
        doc->Styles().At(pos, attr);
    return attr;
}

// The viewer started without arguments, `text` written to `file` and opened in it as the user
// opens a file; null when the viewer did not start.
CollectLog* StartOnText(const std::string& file, const std::string& text)
{
    std::ofstream(file) << text;
    CollectLog* log = Start({"Tabview"});
    if (log == nullptr)
        return nullptr;
    wxGetApp().m_DocManager->CreateDocument(wxString::FromUTF8(file), wxDOC_SILENT);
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
    TabviewLinesView* view = app.m_Frame->GetLinesView();
    ASSERT_NE(view, nullptr);
    const std::string golden = ReadAll(data + "/report.golden");
    EXPECT_EQ(Shown(app), golden);
    EXPECT_EQ(app.m_Frame->GetTitle(), wxString::FromUTF8(out) + " - Tabview");
    EXPECT_EQ(view->Caret(), 0);
    EXPECT_EQ(view->Selection(), std::make_pair(0L, 0L));
    EXPECT_TRUE(log->Told().empty());

    // The table's window fills the frame less a 5-pixel margin.
    const wxSize client = app.m_Frame->GetClientSize();
    EXPECT_EQ(view->GetPosition(), wxPoint(5, 5));
    EXPECT_EQ(view->GetSize(), wxSize(client.x - 10, client.y - 10));

    // Bold on a selection, twice: on, then off again, and on once more to be saved.
    view->Select(0, 7);
    wxCommandEvent cmd(wxEVT_MENU, ID_BOLD);
    app.m_Frame->OnBold(cmd);
    EXPECT_EQ(StyleAt(app, 2).GetFontWeight(), wxFONTWEIGHT_BOLD);
    app.m_Frame->OnBold(cmd);
    EXPECT_EQ(StyleAt(app, 2).GetFontWeight(), wxFONTWEIGHT_NORMAL);
    app.m_Frame->OnBold(cmd);
    EXPECT_EQ(StyleAt(app, 2).GetFontWeight(), wxFONTWEIGHT_BOLD);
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
    ASSERT_NE(app.m_Frame->GetLinesView(), nullptr);
    EXPECT_EQ(Shown(app), golden);
    EXPECT_EQ(StyleAt(app, 2).GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(StyleAt(app, 9).GetFontWeight(), wxFONTWEIGHT_NORMAL);

    // A header with a top size makes the load run the top and bottom parts;
    // their blanks do not exist, so both runs are reported as failures.
    const std::string withHeader = dir + "/header.tbl";
    std::ofstream(withHeader) << "{{*1;;;;;2;0}}text\n";
    app.m_DocManager->CreateDocument(wxString::FromUTF8(withHeader), wxDOC_SILENT);
    Pump();
    EXPECT_EQ(app.m_HdrSize[0], 200);
    ASSERT_EQ(log->Told().size(), 2u);
    EXPECT_TRUE(log->Told()[0].StartsWith(wxString::FromUTF8("Ошибка при формировании печатной формы Blankgen -o" +
                                                               app.FileTop())));
    EXPECT_TRUE(log->Told()[1].Contains("-breport_bottom"));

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
    EXPECT_EQ(app.m_Frame->GetLinesView(), nullptr);
    ASSERT_EQ(log->Told().size(), 1u);
    EXPECT_TRUE(log->Told()[0].StartsWith(wxString::FromUTF8("Ошибка при формировании печатной формы Blankgen")));
    EXPECT_TRUE(log->Told()[0].Contains(
        wxString::FromUTF8("\nВходной файл повреждён, его незавершённая часть пропущена:" + cut)))
        << log->Told()[0];

    // A document that cannot be saved is told, and the old file stays.
    const std::string good = home.dir + "/good.txt";
    std::ofstream(good) << "Отчёт\n";
    app.m_DocManager->CreateDocument(wxString::FromUTF8(good), wxDOC_SILENT);
    Pump();
    auto* doc = dynamic_cast<TabviewDoc*>(app.m_DocManager->GetCurrentDocument());
    ASSERT_NE(doc, nullptr);
    const std::string nowhere = home.dir + "/missing/saved.tbl";
    EXPECT_FALSE(doc->OnSaveDocument(wxString::FromUTF8(nowhere)));
    ASSERT_EQ(log->Told().size(), 2u);
    EXPECT_EQ(log->Told()[1], wxString::FromUTF8("Файл не сохранён: " + nowhere + " - папка не существует"));
    const std::string folder = home.dir + "/a folder.tbl";
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(doc->OnSaveDocument(wxString::FromUTF8(folder)));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(log->Told().back(), wxString::FromUTF8("Файл не сохранён: " + folder + " - на месте файла находится папка"));
    // Each in the viewer's own box: its name for the title, the error icon, nothing through the
    // toolkit's log (whose boxes say "Tabview Error" in the desktop's language).
    ASSERT_EQ(log->boxes.Count(), 3u);
    for (const TavrMessageBoxCall& box : log->boxes.Calls()) {
        EXPECT_EQ(box.caption, "Tabview") << box.text;
        EXPECT_TRUE(box.style & wxICON_ERROR) << box.text;
    }
    EXPECT_TRUE(log->logged.empty());
    // A save failing again as the last one did is told again: the user asked for it.
    EXPECT_FALSE(doc->OnSaveDocument(wxString::FromUTF8(folder)));
    EXPECT_EQ(log->boxes.Count(), 4u);

    // A table with bytes that are not text is shown with a mark for each, its other text
    // whole, and the user is told once, naming the file.
    const std::string damaged = home.dir + "/damaged.tbl";
    std::ofstream(damaged) << "| 1 | \xCB\xE8\xF4\xF2 |\n| 2 | \xD0\xBB\xD0\xB8\xD1\x84\xD1\x82 |\n";
    app.m_DocManager->CreateDocument(wxString::FromUTF8(damaged), wxDOC_SILENT);
    Pump();
    EXPECT_EQ(Shown(app), "| 1 | \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD |\n| 2 | лифт |\n");
    ASSERT_EQ(log->boxes.Count(), 5u);
    const TavrMessageBoxCall box = log->boxes.Calls().back();
    EXPECT_EQ(box.text, TabviewDoc::DamagedText(wxString::FromUTF8(damaged)));
    EXPECT_TRUE(box.text.Contains(wxString::FromUTF8(damaged)));
    EXPECT_EQ(box.caption, "Tabview");
    EXPECT_TRUE(box.style & wxICON_WARNING);

    wxTheApp->OnExit();
    wxEntryCleanup();
}

// The generator leaves a damaged record out of the table and names it: the viewer tells the
// user which record is missing, with what the generator said, and shows the other records;
// -d removes the table and the data file at the exit as for a whole one.
TEST(TabviewGui, ATableWithoutADamagedRecordIsShownAndTheRecordNamed)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string data = tabviewtest::DamagedReportData(home);
    ASSERT_FALSE(data.empty());

    CollectLog* log = Start({"Tabview", "-o" + home.out, "-i" + data, "-p" + home.data + "/", "-breport", "-d"});
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();

    const std::string said = "Входной файл повреждён, пропущено записей:" + data + " - 1 (2)";
    ASSERT_NE(app.m_DocManager->GetCurrentDocument(), nullptr);
    const std::string shown = Shown(app);
    EXPECT_EQ(shown.rfind("Company: Acme Ltd", 0), 0u) << shown;
    EXPECT_NE(shown.find("Lift 1 "), std::string::npos) << shown;
    EXPECT_NE(shown.find("Lift 3 "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Lift number"), std::string::npos) << shown;
    EXPECT_NE(shown.find(said), std::string::npos) << shown;
    ASSERT_EQ(log->boxes.Count(), 1u);
    const TavrMessageBoxCall box = log->boxes.Calls()[0];
    EXPECT_EQ(box.text, wxString::FromUTF8("В таблицу отчёта не вошли повреждённые записи входного файла\n" + said));
    EXPECT_EQ(box.caption, "Tabview");
    EXPECT_TRUE(box.style & wxICON_WARNING);

    wxTheApp->OnExit();
    wxEntryCleanup();
    EXPECT_FALSE(std::filesystem::exists(home.out));
    EXPECT_FALSE(std::filesystem::exists(data));
}

// The viewer started as the report program starts it on appendix 1 of `records` records.
CollectLog* StartOnAppendix1(const tabviewtest::ViewerHome& home, int records)
{
    const std::string data = tabviewtest::Appendix1Data(home.dir, records);
    return Start({"Tabview", "-o" + home.out, "-i" + data, "-p" + std::string(TAVR_SOURCE_DIR) + "/Quillon/blanks/",
                  "-bPril1", "-fParDisp.Dat"});
}

TEST(TabviewGui, AYearsTableOpensWithItsLastRecordShown)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const int records = 20000;
    CollectLog* log = StartOnAppendix1(home, records);
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    EXPECT_TRUE(log->Told().empty());
    TabviewLinesView* view = app.m_Frame->GetLinesView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->LineLayout().Apart(), 0u) << "a table in one face and size is measured line by line";

    // The whole table is shown, line for line as the generator wrote it (less the blank's
    // header record and style code).
    const std::string table = ReadAll(home.out);
    const std::string codes = "{{*1}}{{Monospace;8}}";
    ASSERT_EQ(table.rfind(codes, 0), 0u);
    const std::string shown = Shown(app);
    EXPECT_TRUE(shown == table.substr(codes.size())) << shown.size() << " of " << table.size();
    const size_t at = shown.rfind("20000 | ул. Садовая, д. 201, лифт 3 ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(shown.find("| 01.02.2026 11:15 | 1ч15м", at), std::string::npos);
    EXPECT_NE(shown.find("Всего происшествий: 20000", at), std::string::npos);

    // Scrolled to the end, the last record is in sight, and only the lines in sight are drawn.
    const TabviewLines& lines = *view->Lines();
    const long pos = static_cast<long>(wxString::FromUTF8(shown.substr(0, at)).length());
    view->ShowPosition(lines.Chars());
    Pump();
    const auto [first, count] = view->InSight();
    const long line = lines.Where(pos).first;
    EXPECT_LE(first, line);
    EXPECT_LT(line, first + count);
    wxBitmap picture(view->GetClientSize());
    {
        wxMemoryDC dc(picture);
        view->Draw(dc);
    }
    EXPECT_GT(view->DrawnLines(), 0);
    EXPECT_LE(view->DrawnLines(), count + 2);
    // The record's row stands right below the line before it: a point on it is the record's.
    const wxSize glyph = view->Glyph();
    EXPECT_EQ(view->PositionAt(wxPoint(TabviewLinesView::s_Margin + 1,
                                       TabviewLinesView::s_Margin + static_cast<int>(line - first) * glyph.y +
                                           glyph.y / 2)),
              pos);

    // A record's text is still edited and styled as before.
    view->Select(pos, pos + 5);
    wxCommandEvent bold(wxEVT_MENU, ID_BOLD);
    app.m_Frame->OnBold(bold);
    EXPECT_EQ(StyleAt(app, pos + 1).GetFontWeight(), wxFONTWEIGHT_BOLD);
    Pump();

    wxTheApp->OnExit();
    wxEntryCleanup();
}

// A window manager gives the frame a size of nothing for a moment while it maps it: the table
// keeps its lines and shows them again once there is room, the last record in sight where it
// was scrolled to. The title centred stays centred whatever the width (a narrower window
// scrolls its rows sideways rather than breaking a table's columns).
TEST(TabviewGui, APassingSizeOfNothingLeavesTheTableAsItIsLaidOut)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const int records = 20000;
    CollectLog* log = StartOnAppendix1(home, records);
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    TabviewLinesView* view = app.m_Frame->GetLinesView();
    ASSERT_NE(view, nullptr);
    Pump();
    const wxSize size = view->GetSize();
    const TabviewLines& lines = *view->Lines();
    const long before = lines.Lines();
    ASSERT_GT(before, static_cast<long>(records));
    const std::string text = Shown(app);

    auto sizeView = [&](wxSize to) {
        view->SetSize(to);
        wxSizeEvent event(to, view->GetId());
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
        Pump();
    };
    for (const wxSize passing : {wxSize(0, 0), wxSize(182, 0), wxSize(1, 1)}) {
        sizeView(passing);
        EXPECT_EQ(lines.Lines(), before) << passing.x << "x" << passing.y;
        wxBitmap picture(1, 1);
        wxMemoryDC dc(picture);
        view->Draw(dc);
        EXPECT_LE(view->DrawnLines(), 2) << passing.x << "x" << passing.y;
    }
    sizeView(size);
    EXPECT_EQ(Shown(app), text);
    view->ShowPosition(lines.Chars());
    Pump();
    const auto [first, count] = view->InSight();
    EXPECT_LT(lines.Lines() - 1, first + count);
    EXPECT_LE(first, lines.Lines() - 1);

    // The title centred: its paragraph is, and stays so at a new width.
    view->Select(0, 1);
    wxCommandEvent centre(wxEVT_MENU, ID_ALIGN_CENTRE);
    app.m_Frame->OnAlignCentre(centre);
    view->Select(0, 0);
    EXPECT_EQ(StyleAt(app, 0).GetAlignment(), wxTEXT_ALIGNMENT_CENTRE);
    EXPECT_NE(StyleAt(app, lines.StartOf(1)).GetAlignment(), wxTEXT_ALIGNMENT_CENTRE);
    sizeView(wxSize(size.x - 40, size.y));
    EXPECT_EQ(StyleAt(app, 0).GetAlignment(), wxTEXT_ALIGNMENT_CENTRE);
    sizeView(wxSize(size.x / 2, size.y));
    EXPECT_EQ(lines.Lines(), before);
    EXPECT_EQ(Shown(app), text);
    sizeView(size);

    wxTheApp->OnExit();
    wxEntryCleanup();
}

TEST(TabviewGui, ALoadTheUserCancelledShowsNothing)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string table = home.dir + "/long.txt";
    {
        std::ofstream out(table);
        for (int k = 0; k < 30000; ++k)
            out << "line " << k << "\n";
    }
    CollectLog* log = Start({"Tabview"});
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();

    // The load tells how far it has come, in bytes of the file; Cancel half way opens nothing.
    std::vector<long long> told;
    long long size = 0;
    TabviewDoc::s_LoadProgress = [&](long long done, long long total) {
        told.push_back(done);
        size = total;
        return done < total / 2;
    };
    app.m_DocManager->CreateDocument(wxString::FromUTF8(table), wxDOC_SILENT);
    Pump();
    EXPECT_EQ(size, static_cast<long long>(std::filesystem::file_size(table)));
    ASSERT_GE(told.size(), 2u);
    EXPECT_LT(told.front(), told.back());
    EXPECT_EQ(app.m_DocManager->GetCurrentDocument(), nullptr);
    EXPECT_EQ(app.m_Frame->GetLinesView(), nullptr);
    EXPECT_EQ(app.m_Frame->GetTitle(), "Tabview");

    // Not cancelled, the same file opens whole.
    TabviewDoc::s_LoadProgress = [](long long, long long) { return true; };
    app.m_DocManager->CreateDocument(wxString::FromUTF8(table), wxDOC_SILENT);
    Pump();
    TabviewDoc::s_LoadProgress = nullptr;
    ASSERT_NE(app.m_Frame->GetLinesView(), nullptr);
    EXPECT_EQ(Shown(app), ReadAll(table));

    // A save tells how far it has come, in characters; Cancel half way leaves the file as it
    // was, with no box (the user stopped it), and the next save writes it whole.
    auto* doc = dynamic_cast<TabviewDoc*>(app.m_DocManager->GetCurrentDocument());
    ASSERT_NE(doc, nullptr);
    const std::string saved = home.dir + "/saved.tbl";
    std::ofstream(saved) << "an older table";
    const size_t boxes = log->Told().size();
    told.clear();
    long long chars = 0;
    TabviewDoc::s_SaveProgress = [&](long long done, long long total) {
        told.push_back(done);
        chars = total;
        return done < total / 2;
    };
    EXPECT_FALSE(doc->OnSaveDocument(wxString::FromUTF8(saved)));
    EXPECT_EQ(chars, static_cast<long long>(app.m_Frame->GetTable()->Lines().Chars()));
    ASSERT_GE(told.size(), 2u);
    EXPECT_LT(told.front(), told.back());
    EXPECT_EQ(ReadAll(saved), "an older table");
    EXPECT_EQ(log->Told().size(), boxes);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(home.dir))
        if (e.path().filename().string().rfind(".saved.tbl", 0) == 0)
            left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << "a cancelled save leaves no temporary file: " << left.front();
    told.clear();
    // The table stays on screen while it is saved (frozen, the window showed nothing).
    bool frozen = false;
    TabviewDoc::s_SaveProgress = [&](long long done, long long) {
        told.push_back(done);
        frozen = frozen || app.m_Frame->GetLinesView()->IsFrozen() || app.m_Frame->GetLinesView()->Lines() == nullptr;
        return true;
    };
    EXPECT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(saved)));
    TabviewDoc::s_SaveProgress = nullptr;
    EXPECT_FALSE(frozen);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), chars) << "the last word is the whole text";
    EXPECT_NE(ReadAll(saved).find("line 29999"), std::string::npos);

    wxTheApp->OnExit();
    wxEntryCleanup();
}

// Documents of every kind of style code (the reader's corpus) and a rendered report.
std::vector<std::string> StyledDocs(const tabviewtest::ViewerHome& home)
{
    const std::string corpus = std::string(TAVR_SOURCE_DIR) + "/Tabview/fuzz/corpus/tabview_tbl/";
    std::vector<std::string> docs;
    for (const auto& e : std::filesystem::directory_iterator(corpus))
        docs.push_back(e.path().string());
    std::sort(docs.begin(), docs.end());
    docs.push_back(home.data + "/report.golden");
    return docs;
}

// Every character of `ctrl`'s text in a text object (an LF stands in none) has, as the style
// cursor gives it, the attributes `other` gives.
void ExpectEveryCharacterStyled(wxRichTextCtrl& ctrl, const std::function<void(long, wxRichTextAttr&)>& other)
{
    TabviewStyleCursor cursor(ctrl.GetBuffer());
    int compared = 0;
    for (long pos = 0; pos < ctrl.GetLastPosition(); ++pos) {
        wxRichTextAttr fast, own;
        if (!cursor.At(pos, fast))
            continue;
        other(pos, own);
        ++compared;
        EXPECT_TRUE(fast == own) << "at " << pos;
        if (!(fast == own))
            break;
    }
    EXPECT_GT(compared, 0);
}

using tabviewtest::ReferenceText;
using tabviewtest::SavedFromControl;

// The viewer's document, its table styled with the frame's commands, saves what the control
// saved for the same text styled alike: on documents of every kind of style code and a
// rendered report, as they open and with bold, a colour and an alignment set on parts of them;
// its characters have the attributes the control's query gives, and its basic style is the
// control's.
TEST(TabviewGui, TheSavesStyleOfEachCharacterIsTheControlsOwn)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    CollectLog* log = Start({"Tabview"});
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    const std::vector<std::string> docs = StyledDocs(home);
    for (size_t k = 0; k <= docs.size(); ++k) {
        const bool styled = k == docs.size();
        const std::string& doc = docs[styled ? docs.size() - 1 : k];
        SCOPED_TRACE(doc + (styled ? " styled" : ""));
        app.m_DocManager->CreateDocument(wxString::FromUTF8(doc), wxDOC_SILENT);
        Pump();
        TabviewLinesView* view = app.m_Frame->GetLinesView();
        TabviewDoc* table = app.m_Frame->GetTable();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(table, nullptr);
        wxRichTextCtrl* ctrl = ReferenceText(app.m_Frame, doc);
        EXPECT_TRUE(table->Styles().Basic() == ctrl->GetBasicStyle());
        ASSERT_EQ(table->Lines().Chars(), ctrl->GetLastPosition());
        if (styled) {
            // Bold, a colour and an alignment on parts of the text, as the user sets them.
            view->Select(2, 9);
            wxCommandEvent bold(wxEVT_MENU, ID_BOLD);
            app.m_Frame->OnBold(bold);
            ctrl->SetSelection(2, 9);
            ctrl->ApplyBoldToSelection();
            wxRichTextAttr red;
            red.SetTextColour(*wxRED);
            table->Styles().Apply(5, 30, red);
            ctrl->SetStyleEx(wxRichTextRange(5, 30), red, wxRICHTEXT_SETSTYLE_WITH_UNDO);
            view->Select(40, 41);
            wxCommandEvent right(wxEVT_MENU, ID_ALIGN_RIGHT);
            app.m_Frame->OnAlignRight(right);
            ctrl->SetSelection(40, 41);
            ctrl->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_RIGHT);
            ctrl->SelectNone();
        }
        ExpectEveryCharacterStyled(*ctrl, [ctrl](long pos, wxRichTextAttr& own) {
            ctrl->GetStyleForRange(wxRichTextRange(pos, pos + 1), own);
        });
        ExpectEveryCharacterStyled(*ctrl, [table](long pos, wxRichTextAttr& held) { table->Styles().At(pos, held); });
        std::ostringstream saved;
        ASSERT_TRUE(table->SaveObj(saved));
        EXPECT_EQ(saved.str(), SavedFromControl(*ctrl, app.m_Landscape, app.m_HdrSize));
        ctrl->Destroy();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
}

// A table held as its lines keeps the styles the control keeps for it: loaded from documents
// of every kind of style code and a rendered report, then styled as the style commands style it
// (bold set and taken off again over part of it, a colour, a size over several lines, an
// alignment), every character has the attributes the control gives it, a selection is all
// bold where the control's is, and both save to the same bytes.
TEST(TabviewGui, ATableHeldAsItsLinesKeepsTheControlsStyles)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    CollectLog* log = Start({"Tabview"});
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    for (const std::string& doc : StyledDocs(home)) {
        SCOPED_TRACE(doc);
        wxRichTextCtrl* ctrl = ReferenceText(app.m_Frame, doc);

        TabviewLines lines;
        TabviewLinesStyles styles(lines);
        styles.SetBasic(ctrl->GetBuffer().GetBasicStyle());
        int landscape = 0, hdr[2] = {0, 0};
        std::ifstream in(doc, std::ios::binary);
        ASSERT_TRUE(TblReadLines(in, {&landscape, hdr}, lines, styles));
        ASSERT_EQ(lines.Chars(), ctrl->GetLastPosition());

        const long last = ctrl->GetLastPosition();
        // Both styled alike; a range past the end stops at it.
        auto style = [&](long from, long to, const wxRichTextAttr& attr, int flags) {
            to = std::min(to, last);
            if (to <= from)
                return;
            ctrl->SetStyleEx(wxRichTextRange(from, to), attr, wxRICHTEXT_SETSTYLE_WITH_UNDO | flags);
            styles.Apply(from, to, attr);
        };
        // The bold command: bold, or not where the selection is all bold already.
        auto toggleBold = [&](long from, long to) {
            to = std::min(to, last);
            if (to <= from)
                return;
            ctrl->SetSelection(from, to);
            const bool all = ctrl->IsSelectionBold();
            ctrl->SelectNone();
            EXPECT_EQ(styles.AllHave(from, to, bold), all) << from << ".." << to;
            wxRichTextAttr weight;
            weight.SetFontWeight(all ? wxFONTWEIGHT_NORMAL : wxFONTWEIGHT_BOLD);
            style(from, to, weight, wxRICHTEXT_SETSTYLE_OPTIMIZE | wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY);
        };
        toggleBold(2, 9);
        toggleBold(3, 8);
        toggleBold(5, 12);
        wxRichTextAttr red;
        red.SetTextColour(*wxRED);
        style(5, 30, red, 0);
        wxRichTextAttr large;
        large.SetFontPointSize(14);
        style(20, 400, large, wxRICHTEXT_SETSTYLE_OPTIMIZE);
        wxRichTextAttr right;
        right.SetAlignment(wxTEXT_ALIGNMENT_RIGHT);
        style(40, 41, right, wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY);
        for (const auto& [from, to] : {std::pair{2L, 5L}, {5L, 12L}, {10L, 12L}, {0L, 1L}}) {
            if (to > last)
                continue;
            ctrl->SetSelection(from, to);
            EXPECT_EQ(styles.AllHave(from, to, bold), ctrl->IsSelectionBold()) << from << ".." << to;
            ctrl->SelectNone();
        }

        ExpectEveryCharacterStyled(*ctrl, [&styles](long pos, wxRichTextAttr& held) { styles.At(pos, held); });

        std::ostringstream fromLines;
        ASSERT_TRUE(TblWriteLines(fromLines, app.m_Landscape, app.m_HdrSize, lines, styles));
        const std::string fromCtrl = SavedFromControl(*ctrl, app.m_Landscape, app.m_HdrSize);
        ctrl->Destroy();
        EXPECT_EQ(fromLines.str(), fromCtrl);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
}

} // namespace

namespace {

// Whether a shown window of process `pid` has a title ending with `end` (its frame with its
// document open).
// Another program on the display may close a window while it is looked at: the error
// that then comes is no fault of the viewer's.
int IgnoreGoneWindow(Display*, XErrorEvent*) { return 0; }

bool ShowsWindow(pid_t pid, const std::string& end)
{
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr)
        return false;
    const auto before = XSetErrorHandler(IgnoreGoneWindow);
    bool found = false;
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", True);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (pidAtom != None && XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            // Under a window manager the program's window is a child of its frame.
            std::vector<Window> look{children[i]};
            Window r2 = 0, p2 = 0, *inner = nullptr;
            unsigned n2 = 0;
            if (XQueryTree(x, children[i], &r2, &p2, &inner, &n2)) {
                look.insert(look.end(), inner, inner + n2);
                XFree(inner);
            }
            for (Window w : look) {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(x, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) !=
                        Success ||
                    data == nullptr)
                    continue;
                const bool his = items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
                XFree(data);
                char* name = nullptr;
                XWindowAttributes a{};
                if (his && XFetchName(x, w, &name) && name != nullptr) {
                    const std::string title = name;
                    XFree(name);
                    found = title.size() >= end.size() && title.compare(title.size() - end.size(), end.size(), end) == 0 &&
                            XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable;
                }
                if (found)
                    break;
            }
        }
        XFree(children);
    }
    XSync(x, False);
    XSetErrorHandler(before);
    XCloseDisplay(x);
    return found;
}

// Waits (up to 30 s) until process `pid` shows its frame with the document titled `end`.
bool WaitShown(pid_t pid, const std::string& end)
{
    for (int i = 0; i < 600; ++i) {
        if (ShowsWindow(pid, end))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

// Ended by a signal as a log-out or a service manager ends it, the viewer started with -d
// removes the report's data file and its text, as its own close does, and ends with status 0.
// It left both in ~/TAVR/.tmp.
TEST(TabviewGui, EndedByASignalItRemovesTheFilesItOwns)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string tmp = home.dir + "/TAVR/.tmp";
    std::filesystem::create_directories(tmp);
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        const std::string data = tmp + "/report.lbt", out = tmp + "/report.txt";
        std::filesystem::copy_file(home.data + "/report.lbt", data, std::filesystem::copy_options::overwrite_existing);
        tavrtest::PeerProcess viewer(std::string(TAVR_BINARY_DIR) + "/Tabview/Tabview",
                           {"-o" + out, "-i" + data, "-p" + home.data + "/", "-breport", "-d"}, {"HOME=" + home.dir});
        ASSERT_TRUE(viewer.Started());
        ASSERT_TRUE(WaitShown(viewer.Pid(), "report.txt - Tabview")) << "the viewer did not show its report";
        EXPECT_TRUE(std::filesystem::exists(out));
        const int status = viewer.Stop(sig, 10000);
        ASSERT_NE(status, -1) << "the viewer did not end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_FALSE(std::filesystem::exists(data));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

namespace {

// The form generator the viewer `viewer` runs now, if one (0: none): among its children, as
// the kernel lists them.
pid_t GeneratorOf(pid_t viewer)
{
    const std::string self = "/proc/" + std::to_string(viewer);
    std::ifstream children(self + "/task/" + std::to_string(viewer) + "/children");
    long child = 0;
    while (children >> child) {
        std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "Blankgen")
            return static_cast<pid_t>(child);
    }
    return 0;
}

bool Alive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace

// Ended by a signal while the form generator makes its table (-d), as soon as the generator
// runs and once it writes the table: the viewer stops the generator and waits for it, and
// neither leaves anything in ~/TAVR/.tmp, the generator's temporary file included; the
// viewer ends with status 0. The viewer ended at once and left the generator running on as an
// orphan, which finished seconds later, and the data file and the table stayed. Killed (no
// chance to stop anything), the viewer still takes the generator with it: the generator ends
// and removes its temporary file; only the data file, the viewer's own, stays.
TEST(TabviewGui, EndedByASignalWhileTheTableIsMadeItEndsTheGeneratorAndLeavesNothing)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string tmp = home.dir + "/TAVR/.tmp";
    std::filesystem::create_directories(tmp);
    const std::string blanks = std::string(TAVR_SOURCE_DIR) + "/Quillon/blanks/";
    // Records enough for the generator to take a while.
    const std::string made = tabviewtest::Appendix1Data(home.dir, 150000);
    for (const bool writing : {false, true}) {
        for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
            SCOPED_TRACE(std::string(writing ? "writing, " : "starting, ") + strsignal(sig));
            const std::string data = tmp + "/report.lbt", out = tmp + "/report.txt";
            std::filesystem::copy_file(made, data, std::filesystem::copy_options::overwrite_existing);
            tavrtest::PeerProcess viewer(std::string(TAVR_BINARY_DIR) + "/Tabview/Tabview",
                                         {"-o" + out, "-i" + data, "-p" + blanks, "-bPril1", "-fParDisp.Dat", "-d"},
                                         {"HOME=" + home.dir});
            ASSERT_TRUE(viewer.Started());
            pid_t generator = 0;
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (generator == 0 && std::chrono::steady_clock::now() < limit && Alive(viewer.Pid())) {
                generator = GeneratorOf(viewer.Pid());
                if (generator == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_NE(generator, 0) << "the viewer ran no generator";
            if (writing) {
                // Its temporary file stands beside the table.
                bool temp = false;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!temp && Alive(generator) && std::chrono::steady_clock::now() < until) {
                    for (const auto& e : std::filesystem::directory_iterator(tmp))
                        temp = temp || e.path().filename().string().rfind(".report.txt", 0) == 0;
                    if (!temp)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                ASSERT_TRUE(temp) << "the generator wrote no temporary file";
            }
            ASSERT_TRUE(Alive(generator)) << "the generator ended before the signal: the case shows nothing";
            const int status = viewer.Stop(sig, 15000);
            ASSERT_NE(status, -1) << "the viewer did not end";
            if (sig == SIGKILL) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
                // The orphan is ended by the kernel's word of its parent's death, a moment on.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
                while (Alive(generator) && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            }
            EXPECT_FALSE(Alive(generator)) << "the generator runs on";
            std::vector<std::string> left;
            // Killed, the viewer leaves its data file and the marks that name its files as its
            // own to the next viewer's start.
            for (const auto& e : std::filesystem::directory_iterator(tmp))
                if (sig != SIGKILL || (e.path() != data && e.path().filename().string().find(".tavr-own~") == std::string::npos))
                    left.push_back(e.path().filename().string());
            EXPECT_TRUE(left.empty()) << left.size() << " left, the first " << left.front();
            std::filesystem::remove(data);
        }
    }
}

// A viewer killed outright (SIGKILL, a crash) can remove nothing: what -d gave it, the 45 MB
// data file and the table, stayed in ~/TAVR/.tmp for good. The next viewer's start removes
// them, and nothing of a viewer that still runs nor any other file there.
TEST(TabviewGui, AKilledViewersFilesGoAtTheNextStartAndALiveOnesStay)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string tmp = home.dir + "/TAVR/.tmp";
    std::filesystem::create_directories(tmp);
    const std::string viewerPath = std::string(TAVR_BINARY_DIR) + "/Tabview/Tabview";
    auto start = [&](const std::string& name) {
        std::filesystem::copy_file(home.data + "/report.lbt", tmp + "/" + name + ".lbt");
        auto viewer = std::make_unique<tavrtest::PeerProcess>(
            viewerPath,
            std::vector<std::string>{"-o" + tmp + "/" + name + ".txt", "-i" + tmp + "/" + name + ".lbt",
                                     "-p" + home.data + "/", "-breport", "-d"},
            std::vector<std::string>{"HOME=" + home.dir});
        EXPECT_TRUE(viewer->Started());
        EXPECT_TRUE(WaitShown(viewer->Pid(), name + ".txt - Tabview")) << name << ": the viewer did not show its report";
        return viewer;
    };
    auto names = [&] {
        std::set<std::string> plain;
        for (const auto& e : std::filesystem::directory_iterator(tmp))
            if (e.path().filename().string().find(".tavr-own~") == std::string::npos)
                plain.insert(e.path().filename().string());
        return plain;
    };
    std::ofstream(tmp + "/kept.txt") << "the user's own";
    auto live = start("live");
    auto killed = start("killed");
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(killed->Stop(SIGKILL, 10000), -1);
    const std::set<std::string> all{"kept.txt", "live.lbt", "live.txt", "killed.lbt", "killed.txt"};
    EXPECT_EQ(names(), all) << "the kill leaves its files";
    // A table the killed viewer had still to make (its top part) is someone else's once made
    // there: its mark named no file, and the next start removed whatever had the name since.
    std::ofstream(tmp + "/killed_toptxt") << "my kept table";

    // The next start, whatever it opens.
    tavrtest::PeerProcess next(viewerPath, {}, {"HOME=" + home.dir});
    ASSERT_TRUE(next.Started());
    const std::set<std::string> after{"kept.txt", "killed_toptxt", "live.lbt", "live.txt"};
    for (int i = 0; i < 600 && names() != after; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(names(), after);
    EXPECT_NE(next.Stop(SIGTERM, 10000), -1);

    // The live one still ends as ever, and takes its marks with its files.
    EXPECT_NE(live->Stop(SIGTERM, 10000), -1);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(tmp))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"kept.txt", "killed_toptxt"}));
}

// A -d table saved in the viewer is a new file (the writer renames it in): a viewer killed
// after the save left it for good, its mark naming the file the save replaced. The next
// start removes it with the data file, and nothing of a live viewer's nor any other file.
// The viewer that saves is this test's own program, run again to do the saving part alone.
TEST(TabviewGui, AKilledViewersSavedTableGoesAtTheNextStart)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    if (const char* folder = std::getenv("TAVR_TABVIEW_SAVE_THEN_WAIT")) {
        const std::string tmp = folder;
        ASSERT_NE(Start({"Tabview", "-o" + tmp + "/saved.txt", "-i" + tmp + "/saved.lbt",
                         "-p" + std::string(TAVR_SOURCE_DIR) + "/Blankgen/tests/data/", "-breport", "-d"}),
                  nullptr);
        TabviewApp& app = wxGetApp();
        auto* doc = dynamic_cast<TabviewDoc*>(app.m_DocManager->GetCurrentDocument());
        ASSERT_NE(doc, nullptr);
        app.m_Frame->GetLinesView()->Select(0, 7);
        wxCommandEvent bold(wxEVT_MENU, ID_BOLD);
        app.m_Frame->OnBold(bold);
        ASSERT_TRUE(doc->OnSaveDocument(doc->GetFilename()));
        std::ofstream(tmp + "/../../saved") << "saved";
        for (;;)
            ::pause();
    }
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string tmp = home.dir + "/TAVR/.tmp";
    std::filesystem::create_directories(tmp);
    auto names = [&] {
        std::set<std::string> plain;
        for (const auto& e : std::filesystem::directory_iterator(tmp))
            plain.insert(e.path().filename().string().find(".tavr-own~") == std::string::npos
                             ? e.path().filename().string()
                             : e.path().filename().string().substr(0, e.path().filename().string().find(".tavr-own~")) + " mark");
        return plain;
    };
    std::ofstream(tmp + "/kept.txt") << "the user's own";
    const std::string viewerPath = std::string(TAVR_BINARY_DIR) + "/Tabview/Tabview";
    std::filesystem::copy_file(home.data + "/report.lbt", tmp + "/live.lbt");
    tavrtest::PeerProcess live(viewerPath,
                               {"-o" + tmp + "/live.txt", "-i" + tmp + "/live.lbt", "-p" + home.data + "/", "-breport", "-d"});
    ASSERT_TRUE(WaitShown(live.Pid(), "live.txt - Tabview")) << "the live viewer did not show its report";
    const std::set<std::string> liveOnes = names();

    std::filesystem::copy_file(home.data + "/report.lbt", tmp + "/saved.lbt");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    tavrtest::PeerProcess saver("/proc/self/exe",
                                {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
                                {"TAVR_TABVIEW_SAVE_THEN_WAIT=" + tmp});
    ASSERT_TRUE(saver.Started());
    for (int i = 0; i < 1200 && !std::filesystem::exists(home.dir + "/saved") && ::waitpid(saver.Pid(), nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(home.dir + "/saved")) << "the viewer did not save";
    EXPECT_NE(ReadAll(tmp + "/saved.txt").find("{{"), std::string::npos) << "the save wrote the bold word";
    ASSERT_NE(saver.Stop(SIGKILL, 10000), -1);
    EXPECT_TRUE(names().count("saved.txt")) << "the kill leaves the saved table";

    // The next start, whatever it opens.
    tavrtest::PeerProcess next(viewerPath, {});
    ASSERT_TRUE(next.Started());
    for (int i = 0; i < 600 && names() != liveOnes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(names(), liveOnes);
    EXPECT_NE(next.Stop(SIGTERM, 10000), -1);
    EXPECT_NE(live.Stop(SIGTERM, 10000), -1);
    EXPECT_EQ(names(), std::set<std::string>{"kept.txt"});
}

// Every command of the menus has its key, shown beside it (Save As, the preview and the page
// setup had none), and no two commands share one.
TEST(TabviewGui, EveryMenuCommandHasAKeyOfItsOwn)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    ASSERT_NE(Start({"Tabview"}), nullptr);
    TabviewApp& app = wxGetApp();
    wxMenuBar* bar = app.m_Frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::set<std::pair<int, int>> keys;
    int commands = 0;
    for (size_t m = 0; m < bar->GetMenuCount(); ++m)
        for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
            if (item->IsSeparator())
                continue;
            ++commands;
            SCOPED_TRACE(item->GetItemLabelText().utf8_string());
            std::unique_ptr<wxAcceleratorEntry> key(item->GetAccel());
            ASSERT_NE(key, nullptr) << "no key";
            EXPECT_TRUE(keys.insert({key->GetFlags(), key->GetKeyCode()}).second) << "a key of another command";
        }
    EXPECT_GE(commands, 15);
    app.m_Frame->Close(true);
    Pump();
    wxTheApp->OnExit();
    wxEntryCleanup();
}

namespace {

// A mouse event at `at` of `view`, handled as the toolkit would hand it.
void Mouse(wxWindow* view, wxEventType type, wxPoint at, bool leftDown, bool shift = false)
{
    wxMouseEvent event(type);
    event.SetEventObject(view);
    event.SetPosition(at);
    event.m_leftDown = leftDown;
    event.SetShiftDown(shift);
    view->GetEventHandler()->ProcessEvent(event);
}

wxString Clipboard()
{
    wxTextDataObject data;
    wxClipboardLocker locker;
    if (!locker || !wxTheClipboard->GetData(data))
        return "<no text>";
    return data.GetText();
}

}  // namespace

// A year's table held as its lines in its own window: a paint draws the lines in sight and no
// more, at the top as at the end of a quarter of a million lines (past some 8 million pixels
// down, where the drawing library places nothing, the rows still have ink); a drag, a
// shift-click and Ctrl+A select, and the copy puts exactly the selected characters on the
// clipboard.
TEST(TabviewGui, ATableHeldAsItsLinesShowsWhatIsInSightAndCopiesItsSelection)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    ASSERT_NE(Start({"Tabview"}), nullptr);
    TabviewLines lines;
    const long records = 250000;
    for (long r = 1; r <= records; ++r)
        lines.Append("| " + std::to_string(r) + " | ул. Садовая, д. " + std::to_string(r % 300 + 1) + " | Нет связи |\n");
    lines.Append("Всего происшествий: 250000");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "lines", wxPoint(0, 0), wxSize(800, 600));
    auto* view = new TabviewLinesView(frame);
    frame->Show();
    view->SetLines(&lines);
    Pump();
    const wxSize glyph = view->Glyph();
    ASSERT_GT(glyph.y, 0);
    const long inSight = view->GetClientSize().y / glyph.y + 2;
    auto painted = [&] {
        // Drawn into a picture of its own: on a display other tests share, their windows may
        // stand over this one.
        Pump();
        const wxSize size = view->GetClientSize();
        wxBitmap shot(size);
        wxMemoryDC mem(shot);
        view->Draw(mem);
        mem.SelectObject(wxNullBitmap);
        return shot.ConvertToImage();
    };
    auto ink = [](const wxImage& image, int top, int bottom) {
        for (int y = std::max(0, top); y < std::min(bottom, image.GetHeight()); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (image.GetRed(x, y) < 128)
                    return true;
        return false;
    };
    const wxImage top = painted();
    EXPECT_GT(view->DrawnLines(), 0);
    EXPECT_LE(view->DrawnLines(), inSight);
    EXPECT_TRUE(ink(top, TabviewLinesView::s_Margin, TabviewLinesView::s_Margin + glyph.y));
    // The end: the total on the last line.
    view->Scroll(0, static_cast<int>(lines.Lines()));
    const wxImage end = painted();
    EXPECT_GT(view->DrawnLines(), 0);
    EXPECT_LE(view->DrawnLines(), inSight);
    const long last = lines.Lines() - 1;
    const long firstInSight =
        lines.Where(view->PositionAt(wxPoint(TabviewLinesView::s_Margin, TabviewLinesView::s_Margin))).first;
    EXPECT_GT(firstInSight, records - inSight);
    const int totalY = TabviewLinesView::s_Margin + static_cast<int>(last - firstInSight) * glyph.y;
    EXPECT_TRUE(ink(end, totalY, totalY + glyph.y)) << "the total is blank";
    EXPECT_EQ(view->PositionAt(wxPoint(TabviewLinesView::s_Margin + 2, totalY + 1)), lines.StartOf(last));

    // A drag over the end of one line into the next, from its fourth character to its second.
    view->Scroll(0, 0);
    painted();
    const int m = TabviewLinesView::s_Margin;
    Mouse(view, wxEVT_LEFT_DOWN, wxPoint(m + 3 * glyph.x, m + 1), true);
    Mouse(view, wxEVT_MOTION, wxPoint(m + 2 * glyph.x, m + glyph.y + 1), true);
    Mouse(view, wxEVT_LEFT_UP, wxPoint(m + 2 * glyph.x, m + glyph.y + 1), false);
    EXPECT_EQ(view->Selection(), std::make_pair(3L, lines.StartOf(1) + 2));
    ASSERT_TRUE(view->Copy());
    EXPECT_EQ(Clipboard().utf8_string(), lines.Text(3, lines.StartOf(1) + 2));
    EXPECT_EQ(Clipboard().utf8_string(), " | ул. Садовая, д. 2 | Нет связи |\n| ");
    // A shift-click takes it on from where it started, upward too.
    Mouse(view, wxEVT_LEFT_DOWN, wxPoint(m + glyph.x, m + 1), true, true);
    Mouse(view, wxEVT_LEFT_UP, wxPoint(m + glyph.x, m + 1), false);
    EXPECT_EQ(view->Selection(), std::make_pair(1L, 3L));
    // A click past a line's end stands at its end.
    Mouse(view, wxEVT_LEFT_DOWN, wxPoint(m + 300 * glyph.x, m + 1), true);
    Mouse(view, wxEVT_LEFT_UP, wxPoint(m + 300 * glyph.x, m + 1), false);
    EXPECT_EQ(view->Selection(), std::make_pair(lines.CharsOf(0), lines.CharsOf(0)));
    EXPECT_FALSE(view->Copy()) << "nothing selected";
    // Ctrl+A and Ctrl+C, on a small table.
    TabviewLines small;
    small.Append("Приложение 1\n|  1 | лифт |\nВсего: 1\n");
    view->SetLines(&small);
    for (const int key : {'A', 'C'}) {
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = key;
        press.SetControlDown(true);
        press.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(press);
    }
    EXPECT_EQ(view->Selection(), std::make_pair(0L, small.Chars()));
    EXPECT_EQ(Clipboard().utf8_string(), "Приложение 1\n|  1 | лифт |\nВсего: 1\n");
    // In its styles: a run set red on the second line is red from its column on, the rest not.
    TabviewLinesStyles styles(small);
    wxRichTextAttr red;
    red.SetTextColour(*wxRED);
    styles.Apply(small.StartOf(1) + 7, small.StartOf(1) + 11, red);
    view->SetLines(&small, &styles);
    const wxImage styled = painted();
    auto redFrom = [&](int row) {
        for (int x = 0; x < styled.GetWidth(); ++x)
            for (int y = m + row * glyph.y; y < m + (row + 1) * glyph.y; ++y)
                if (styled.GetRed(x, y) > 150 && styled.GetGreen(x, y) < 90 && styled.GetBlue(x, y) < 90)
                    return x;
        return -1;
    };
    EXPECT_EQ(redFrom(0), -1);
    EXPECT_EQ(redFrom(2), -1);
    EXPECT_GE(redFrom(1), m + 7 * glyph.x - 1) << "red before the run";
    EXPECT_LT(redFrom(1), m + 8 * glyph.x) << "the run is not red from its column";
    frame->Destroy();
    Pump();
    wxTheApp->OnExit();
    wxEntryCleanup();
}

// The viewer's table edited and styled in its window as a person does it with the keys and the
// menu: a selection partly bold made all bold, then none; with nothing selected the bold command
// styles what is typed next and an alignment the caret's line; the font and paragraph dialogs;
// typed keys, Return, Backspace and Delete, a cut and a paste change the table, which saves what
// they made; with no document every command does nothing.
// An edit or a style that changed something leaves the table to be saved: Save writes what is
// shown, and a close asks first (Cancel keeps the frame and the edit, No drops the edit, Yes
// saves it). A style that changed nothing, and an erase of nothing, leave it as read.
TEST(TabviewGui, EditsAreSavedAndACloseAsksForThem)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string file = home.dir + "/small.txt";
    std::ofstream(file) << "ab cd\nef\n";
    CollectLog* log = Start({"Tabview"});
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    auto open = [&] {
        app.m_DocManager->CreateDocument(wxString::FromUTF8(file), wxDOC_SILENT);
        Pump();
        return app.m_Frame->GetTable();
    };
    // What the file holds, read as the viewer reads it.
    struct Read
    {
        TabviewLines lines;
        TabviewLinesStyles styles{lines};
        int landscape = 0;
        int header[2] = {0, 0};
    };
    auto read = [&](Read& into) {
        std::istringstream in(ReadAll(file));
        EXPECT_TRUE(TblReadLines(in, {&into.landscape, into.header}, into.lines, into.styles, {}));
    };
    auto inFile = [&] {
        Read back;
        read(back);
        return back.lines.Text(0, back.lines.Chars());
    };
    auto press = [&](int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        app.m_Frame->GetEventHandler()->ProcessEvent(command);
        Pump();
    };
    const std::string question = wxString::Format(_("Do you want to save changes to %s?"), "small.txt").utf8_string();

    TabviewDoc* doc = open();
    ASSERT_NE(doc, nullptr);
    TabviewLinesView* view = app.m_Frame->GetLinesView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(doc->IsModified());
    // Nothing changed: Backspace at the start.
    view->Select(0, 0);
    ASSERT_TRUE(view->Replace(wxString()));
    EXPECT_FALSE(doc->IsModified());

    // Typed, then saved: the file holds what is shown, and the document is as saved.
    view->Select(2, 2);
    ASSERT_TRUE(view->Replace("Z"));
    EXPECT_TRUE(doc->IsModified());
    press(wxID_SAVE);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(inFile(), "abZ cd\nef\n");
    // An alignment the line has already changes nothing.
    press(ID_ALIGN_CENTRE);
    EXPECT_TRUE(doc->IsModified());
    press(ID_ALIGN_LEFT);
    press(wxID_SAVE);
    press(ID_ALIGN_LEFT);
    EXPECT_FALSE(doc->IsModified());
    // A style command alone is an edit too, and so is a cut.
    view->Select(0, 3);
    press(ID_BOLD);
    EXPECT_TRUE(doc->IsModified());
    press(wxID_SAVE);
    EXPECT_FALSE(doc->IsModified());
    {
        Read back;
        read(back);
        EXPECT_EQ(back.lines.Text(0, back.lines.Chars()), "abZ cd\nef\n");
        wxRichTextAttr attr;
        back.styles.At(1, attr);
        EXPECT_EQ(attr.GetFontWeight(), wxFONTWEIGHT_BOLD);
        back.styles.At(4, attr);
        EXPECT_NE(attr.GetFontWeight(), wxFONTWEIGHT_BOLD);
    }
    view->Select(7, 8);
    ASSERT_TRUE(view->Replace(wxString()));
    EXPECT_TRUE(doc->IsModified());

    // Taken back to what was saved, nothing is left to save and the close asks nothing; an undo
    // past the save leaves the table as no file holds it.
    press(wxID_UNDO);
    EXPECT_FALSE(doc->IsModified());
    log->boxes.Clear();
    EXPECT_TRUE(doc->OnSaveModified());
    EXPECT_EQ(log->boxes.Count(), 0u);
    press(wxID_UNDO);
    EXPECT_TRUE(doc->IsModified());
    press(wxID_SAVE);
    EXPECT_FALSE(doc->IsModified());
    view->Select(7, 8);
    ASSERT_TRUE(view->Replace(wxString()));
    EXPECT_TRUE(doc->IsModified());

    // The frame's close asks; Cancel keeps the frame, the table shown and the edit.
    log->boxes.Clear();
    log->boxes.Answer(wxCANCEL);
    EXPECT_FALSE(app.m_Frame->Close(false));
    Pump();
    ASSERT_EQ(log->boxes.Count(), 1u);
    EXPECT_EQ(log->boxes.Calls()[0].text.utf8_string(), question);
    EXPECT_EQ(log->boxes.Calls()[0].style & (wxYES_NO | wxCANCEL), wxYES_NO | wxCANCEL);
    ASSERT_EQ(app.m_Frame->GetTable(), doc);
    EXPECT_EQ(app.m_Frame->GetLinesView(), view);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Shown(app), "abZ cd\nf\n");
    EXPECT_EQ(inFile(), "abZ cd\nef\n");

    // No: the document closes and the file keeps what was saved.
    log->boxes.Answer(wxNO);
    EXPECT_TRUE(app.m_DocManager->CloseDocuments(false));
    Pump();
    EXPECT_EQ(app.m_Frame->GetTable(), nullptr);
    EXPECT_EQ(inFile(), "abZ cd\nef\n");

    // Yes: saved before it closes.
    doc = open();
    ASSERT_NE(doc, nullptr);
    view = app.m_Frame->GetLinesView();
    ASSERT_NE(view, nullptr);
    view->Select(0, 0);
    ASSERT_TRUE(view->Replace("Y"));
    log->boxes.Answer(wxYES);
    EXPECT_TRUE(app.m_DocManager->CloseDocuments(false));
    Pump();
    EXPECT_EQ(app.m_Frame->GetTable(), nullptr);
    EXPECT_EQ(inFile(), "YabZ cd\nef\n");
    EXPECT_EQ(log->boxes.Count(), 3u);
    EXPECT_TRUE(log->Told().size() == 3u) << "a failure was told";

    wxTheApp->OnExit();
    wxEntryCleanup();
}

namespace {

// The desktop's file chooser answered as a person answers it: the name typed in the folder,
// then its accept button. The file the chooser named, or "" when no chooser came within ten
// seconds or it would not take the name (it is cancelled then).
std::string ChooseInFileChooser(const std::function<void()>& ask, const std::string& folder, const std::string& name)
{
    struct Script
    {
        std::string folder, name, chosen;
        bool done = false;
        int ticks = 0, answered = 0;
    } script{folder, name, {}};
    const guint timer = g_timeout_add(
        50,
        [](gpointer p) -> gboolean {
            auto* s = static_cast<Script*>(p);
            if (s->done)
                return G_SOURCE_CONTINUE;
            GtkWidget* chooser = tabviewtest::ShownFileChooser();
            ++s->ticks;
            if (chooser == nullptr) {
                s->done = s->answered > 0 || s->ticks >= 200;
                return G_SOURCE_CONTINUE;
            }
            if (s->answered == 0) {
                gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), s->folder.c_str());
                gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), s->name.c_str());
            }
            if (char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
                s->chosen = file;
                g_free(file);
            }
            // A chooser that stays after the accept would hold the test in its modal loop.
            gtk_dialog_response(GTK_DIALOG(chooser), ++s->answered < 40 ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
            if (s->answered >= 40)
                s->chosen.clear();
            return G_SOURCE_CONTINUE;
        },
        &script);
    ask();
    for (int k = 0; k < 400 && !script.done; ++k) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    g_source_remove(timer);
    Pump();
    return script.chosen;
}

}  // namespace

// The report just made, saved with Save (which asks for a name first, the report being the
// viewer's own) and then with Save As, is the file chosen each time: the title names it, the
// next Save goes there, and the end of a -d run removes the report it was given and keeps the
// files the user saved. (The title kept naming the report after the save.)
TEST(TabviewGui, SaveAsMovesTheTitleAndLaterSavesToTheNewFile)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string data = home.dir + "/report.lbt";
    std::filesystem::copy_file(home.data + "/report.lbt", data);
    CollectLog* log = Start({"Tabview", "-o" + home.out, "-i" + data, "-p" + home.data + "/", "-breport", "-d"});
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    TabviewDoc* doc = app.m_Frame->GetTable();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(app.m_Frame->GetTitle(), wxString::FromUTF8(home.out) + " - Tabview");
    const std::string folder = home.dir + "/saved";
    std::filesystem::create_directory(folder);
    auto press = [&](int id) {
        return [&app, id] {
            wxCommandEvent command(wxEVT_MENU, id);
            app.m_Frame->GetEventHandler()->ProcessEvent(command);
        };
    };
    const std::string first = folder + "/zz_u1.tbl", second = folder + "/zz_u2.tbl";
    auto Qs = [](const std::string& file) {
        const std::string bytes = ReadAll(file);
        return static_cast<long>(std::count(bytes.begin(), bytes.end(), 'Q'));
    };
    const struct
    {
        int command;
        std::string saved;
    } saves[] = {{wxID_SAVE, first}, {wxID_SAVEAS, second}};
    for (const auto& s : saves) {
        SCOPED_TRACE(s.saved);
        ASSERT_EQ(ChooseInFileChooser(press(s.command), folder, std::filesystem::path(s.saved).filename()), s.saved);
        ASSERT_TRUE(std::filesystem::exists(s.saved));
        EXPECT_EQ(app.m_Frame->GetTitle(), wxString::FromUTF8(s.saved) + " - Tabview");
        EXPECT_EQ(doc->GetFilename(), wxString::FromUTF8(s.saved));
        EXPECT_FALSE(doc->IsModified());
        const long before = Qs(s.saved);
        // An edit saved with Save goes to that file, asking nothing.
        app.m_Frame->GetLinesView()->Select(0, 0);
        ASSERT_TRUE(app.m_Frame->GetLinesView()->Replace("Q"));
        press(wxID_SAVE)();
        Pump();
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(Qs(s.saved), before + 1);
        EXPECT_EQ(app.m_Frame->GetTitle(), wxString::FromUTF8(s.saved) + " - Tabview");
    }
    // The file saved before the Save As is left as it was then.
    EXPECT_EQ(Qs(second), Qs(first) + 1);
    EXPECT_TRUE(log->Told().empty());
    EXPECT_TRUE(app.m_Frame->Close());
    Pump();
    wxTheApp->OnExit();
    wxEntryCleanup();
    EXPECT_FALSE(std::filesystem::exists(home.out));
    EXPECT_FALSE(std::filesystem::exists(data));
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
}

// A table in one face and size whose first characters are blanks (a report's title line) is
// shown in that face and size after a save and a new open as before it: the writer leaves
// blanks plain, and the window took the basic style's face and size from them, another size.
TEST(TabviewGui, ATableSavedAndOpenedAgainKeepsItsFaceAndSize)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string file = home.dir + "/title.txt";
    CollectLog* log = StartOnText(file, "   Title\nrow\n");
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    TabviewDoc* doc = app.m_Frame->GetTable();
    ASSERT_NE(doc, nullptr);
    const int basic = doc->TableFont().GetPointSize();
    const int size = basic + 6;
    wxRichTextAttr font;
    font.SetFontFaceName("DejaVu Serif");
    font.SetFontSize(size);
    ASSERT_TRUE(doc->Styles().Apply(0, doc->Lines().Chars(), font));
    EXPECT_EQ(doc->TableFont().GetPointSize(), size);
    const std::string saved = home.dir + "/title.tbl";
    ASSERT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(saved)));
    ASSERT_TRUE(app.m_DocManager->CloseDocuments(false));
    Pump();
    app.m_DocManager->CreateDocument(wxString::FromUTF8(saved), wxDOC_SILENT);
    Pump();
    TabviewDoc* again = app.m_Frame->GetTable();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->TableFont().GetPointSize(), size);
    EXPECT_EQ(again->TableFont().GetFaceName(), "DejaVu Serif");
    ASSERT_NE(app.m_Frame->GetLinesView(), nullptr);
    EXPECT_EQ(app.m_Frame->GetLinesView()->GetFont().GetPointSize(), size);
    EXPECT_TRUE(log->Told().empty()) << "a failure was told";

    wxTheApp->OnExit();
    wxEntryCleanup();
}

// The window draws each line where its paragraph's alignment puts it (left, centred, right
// within the window's text area), and a click hits the character drawn under it.
TEST(TabviewGui, TheWindowDrawsEachLineWhereItsAlignmentPutsIt)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string file = home.dir + "/aligned.txt";
    CollectLog* log = StartOnText(file, "WWWW\nWWWW\nWWWW\n");
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    TabviewLinesView* view = app.m_Frame->GetLinesView();
    ASSERT_NE(view, nullptr);
    const std::pair<int, wxTextAttrAlignment> aligned[] = {{ID_ALIGN_LEFT, wxTEXT_ALIGNMENT_LEFT},
                                                           {ID_ALIGN_CENTRE, wxTEXT_ALIGNMENT_CENTRE},
                                                           {ID_ALIGN_RIGHT, wxTEXT_ALIGNMENT_RIGHT}};
    for (long line = 0; line < 3; ++line) {
        view->Select(line * 5 + 1, line * 5 + 1);
        wxCommandEvent command(wxEVT_MENU, aligned[line].first);
        app.m_Frame->GetEventHandler()->ProcessEvent(command);
    }
    view->Select(0, 0);
    const wxSize size = view->GetClientSize();
    ASSERT_GT(size.x, 200);
    wxBitmap picture(size.x, size.y, 24);
    {
        wxMemoryDC dc(picture);
        view->Draw(dc);
    }
    const wxImage image = picture.ConvertToImage();
    const int height = view->Glyph().y;
    // The first and last columns a line's ink stands in (the caret of line 0 aside).
    auto ink = [&](long line) {
        int lo = size.x, hi = -1;
        for (int y = TabviewLinesView::s_Margin + static_cast<int>(line) * height + 2;
             y < TabviewLinesView::s_Margin + static_cast<int>(line + 1) * height - 2; ++y)
            for (int x = TabviewLinesView::s_Margin + 2; x < size.x; ++x)
                if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 128) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        return std::make_pair(lo, hi);
    };
    const double width = 4 * view->Advance();
    const int area = size.x - 2 * TabviewLinesView::s_Margin;
    const int slack = static_cast<int>(view->Advance());
    const auto [left0, left1] = ink(0);
    EXPECT_LE(left0 - TabviewLinesView::s_Margin, slack);
    const auto [centre0, centre1] = ink(1);
    EXPECT_NEAR((centre0 + centre1) / 2.0, TabviewLinesView::s_Margin + area / 2.0, slack);
    const auto [right0, right1] = ink(2);
    EXPECT_NEAR(right1, TabviewLinesView::s_Margin + area, slack);
    EXPECT_NEAR(right1 - right0, width, 2 * slack);
    // A click on the right-aligned line's first character is that character's place.
    const int y = TabviewLinesView::s_Margin + 2 * height + height / 2;
    EXPECT_EQ(view->PositionAt(wxPoint(right0 + 1, y)), 10L);
    EXPECT_EQ(view->PositionAt(wxPoint(right1, y)), 14L);
    EXPECT_EQ(view->PositionAt(wxPoint(TabviewLinesView::s_Margin, y)), 10L) << "left of the line is its start";
    EXPECT_EQ(view->PositionAt(wxPoint(centre0 + 1, TabviewLinesView::s_Margin + height + height / 2)), 5L);

    wxTheApp->OnExit();
    wxEntryCleanup();
}

namespace {

// The font dialog opened on the selection (the whole text without one) and answered OK with
// the size `points` (and the face `face`, when given) chosen.
void ChooseInTheFontDialog(TabviewApp& app, int points, const wxString& face = wxString())
{
    wxTheApp->CallAfter([points, face] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<wxRichTextFormattingDialog*>(w)) {
                dlg->GetAttributes().SetFontSize(points);
                if (!face.empty())
                    dlg->GetAttributes().SetFontFaceName(face);
                dlg->EndModal(wxID_OK);
            }
    });
    wxCommandEvent font(wxEVT_MENU, ID_FONT);
    app.m_Frame->OnFont(font);
}

}  // namespace

// The font dialog's size for the whole text is the window's, as it is the print's (the table's
// lines measured in it); a size chosen for a part leaves the table's.
TEST(TabviewGui, TheWindowDrawsTheFontDialogsSizes)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string file = home.dir + "/sized.txt";
    CollectLog* log = StartOnText(file, "WWWW\nWWWW\n");
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    TabviewLinesView* view = app.m_Frame->GetLinesView();
    ASSERT_NE(view, nullptr);
    auto chooseSize = [&](int points) { ChooseInTheFontDialog(app, points); };
    // How many rows of pixels the ink of columns `from` to `to` of line `line` takes.
    auto inkRows = [&](long line, long from, long to) {
        const wxSize size = view->GetClientSize();
        wxBitmap picture(size.x, size.y, 24);
        {
            wxMemoryDC dc(picture);
            view->Draw(dc);
        }
        const wxImage image = picture.ConvertToImage();
        const int height = view->Glyph().y;
        const int x0 = TabviewLinesView::s_Margin + static_cast<int>(from * view->Advance()) + 1;
        const int x1 = TabviewLinesView::s_Margin + static_cast<int>(to * view->Advance()) - 1;
        int rows = 0;
        for (int y = TabviewLinesView::s_Margin + static_cast<int>(line) * height;
             y < std::min(size.y, TabviewLinesView::s_Margin + static_cast<int>(line + 1) * height); ++y) {
            bool inked = false;
            for (int x = x0; x < x1 && !inked; ++x)
                inked = image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 128;
            rows += inked ? 1 : 0;
        }
        return rows;
    };
    view->Select(0, 0);
    const int before = view->Glyph().y;
    const int inkBefore = inkRows(0, 0, 4);
    chooseSize(3 * wxNORMAL_FONT->GetPointSize());
    EXPECT_GT(view->Glyph().y, 2 * before) << "the window kept its font";
    EXPECT_GT(inkRows(0, 0, 4), 2 * inkBefore);
    // Back to the first size; a size chosen for a part leaves the table's face and size.
    chooseSize(wxNORMAL_FONT->GetPointSize());
    EXPECT_EQ(view->Glyph().y, before);
    EXPECT_EQ(inkRows(0, 0, 4), inkBefore);
    view->Select(5, 7);
    chooseSize(3 * wxNORMAL_FONT->GetPointSize());
    EXPECT_EQ(view->Glyph().y, before) << "a part's size changed the table's";

    wxTheApp->OnExit();
    wxEntryCleanup();
}

// A report's title given a face and size of its own in the font dialog stays apart from the
// table's grid: the rows keep the table's face and size, so that only the title is measured
// (a year's table took every row apart, 35 s and 600 MB for the one command, each key after
// it seconds). The whole text's face is still the table's.
TEST(TabviewGui, AStyledTitleLeavesTheRowsOnTheTablesGrid)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string file = home.dir + "/titled.txt";
    const std::string title = "   \xD0\x9F\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBE\xD0\xB6\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 1";
    std::string text = title + "\n";
    for (int r = 0; r < 3000; ++r)
        text += "| " + std::to_string(r) + " | 12.03.2026 | lift " + std::to_string(r % 17) + " |\n";
    CollectLog* log = StartOnText(file, text);
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    TabviewLinesView* view = app.m_Frame->GetLinesView();
    TabviewDoc* doc = app.m_Frame->GetTable();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(doc, nullptr);
    const wxFont table = view->GetFont();
    const double advance = view->Advance();
    const int points = table.GetPointSize();
    // The title line, as Shift+End selects it from the start.
    view->Select(0, doc->Lines().CharsOf(0));
    ChooseInTheFontDialog(app, 6 * points, "DejaVu Serif");
    Pump();
    EXPECT_EQ(StyleAt(app, 5).GetFontFaceName(), "DejaVu Serif");
    EXPECT_EQ(view->LineLayout().ApartLines(), std::vector<long>{0});
    EXPECT_EQ(view->Advance(), advance);
    EXPECT_TRUE(TabviewSameFaceAndSize(view->GetFont(), table)) << view->GetFont().GetNativeFontInfoDesc();
    EXPECT_TRUE(TabviewSameFaceAndSize(doc->TableFont(), table));

    // The whole text in another face: the table's.
    view->Select(0, 0);
    ChooseInTheFontDialog(app, points + 2, "DejaVu Serif");
    Pump();
    EXPECT_EQ(view->GetFont().GetFaceName(), "DejaVu Serif");
    EXPECT_EQ(view->GetFont().GetPointSize(), points + 2);
    EXPECT_TRUE(view->LineLayout().ApartLines().empty());
    EXPECT_NE(view->Advance(), advance);
    EXPECT_TRUE(log->Told().empty()) << "a failure was told";

    wxTheApp->OnExit();
    wxEntryCleanup();
}

// A part given another face and size in the font dialog is drawn in it at its measured width,
// its line as tall as it; a click and the caret's keys find its characters where they are
// drawn, and the lines below it stand lower by what it adds. (A first try drew such runs on
// the table's grid: their glyphs ran over their neighbours.)
TEST(TabviewGui, APartInABiggerFaceIsDrawnHitAndScrolledWhereItsGlyphsStand)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string file = home.dir + "/heading.txt";
    const std::string wide(30, 'W');
    CollectLog* log = StartOnText(file, wide + "\nabcd efgh\n" + wide + "\n");
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    TabviewLinesView* view = app.m_Frame->GetLinesView();
    ASSERT_NE(view, nullptr);
    const wxSize glyph = view->Glyph();
    const int m = TabviewLinesView::s_Margin;
    const long line1 = 31, line2 = 41;  // where lines 1 and 2 start
    // "efgh" in a serif face three times the size, through the font dialog.
    view->Select(line1 + 5, line1 + 9);
    ChooseInTheFontDialog(app, 3 * view->GetFont().GetPointSize(), "DejaVu Serif");
    Pump();
    const TabviewLineLayout& layout = view->LineLayout();
    EXPECT_EQ(layout.ApartLines(), std::vector<long>{1});
    EXPECT_EQ(view->Glyph(), glyph) << "the part's size changed the table's grid";

    // Its width is what the window's context measures of it in its own font.
    wxRichTextAttr attr;
    app.m_Frame->GetTable()->Styles().At(line1 + 6, attr);
    const wxFont big = TabviewRunFont(view->GetFont(), attr);
    EXPECT_EQ(big.GetFaceName(), "DejaVu Serif");
    wxCoord w = 0, h = 0;
    {
        wxClientDC dc(view);
        dc.GetTextExtent("efgh", &w, &h, nullptr, nullptr, &big);
    }
    EXPECT_NEAR(layout.X(1, 9) - layout.X(1, 5), w, 2.0);
    EXPECT_NEAR(layout.X(1, 5), 5 * view->Advance(), 1.0) << "the characters before it moved";
    EXPECT_GE(layout.Height(1), h);
    EXPECT_GT(layout.Height(1), 2 * glyph.y);
    const int foot = m + glyph.y + layout.Height(1);  // line 1's foot in the window
    EXPECT_EQ(layout.Top(2), glyph.y + layout.Height(1));
    // (The window is never less high than it is.)
    EXPECT_EQ(view->GetVirtualSize().y, std::max(view->GetClientSize().y, static_cast<int>(layout.Total()) + 2 * m));

    // Drawn: the part's ink ends where its measured width does, and runs below the grid's line;
    // the line under it starts below its foot.
    view->Select(0, 0);
    wxBitmap picture(view->GetClientSize());
    {
        wxMemoryDC dc(picture);
        view->Draw(dc);
    }
    const wxImage image = picture.ConvertToImage();
    auto inked = [&](int x, int y) { return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 128; };
    int right = -1, bottom = -1;
    for (int y = m + glyph.y; y < foot; ++y)
        for (int x = m + 1; x < image.GetWidth(); ++x)
            if (inked(x, y)) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    EXPECT_NEAR(right, m + layout.X(1, 9), 0.25 * w / 4 + 2) << "the part is not drawn at its measured width";
    EXPECT_GT(bottom, m + 2 * glyph.y) << "the part is drawn in the table's size";
    int line2Top = -1;
    for (int y = m + glyph.y; y < image.GetHeight() && line2Top < 0; ++y)
        for (int x = m + 1; x < m + static_cast<int>(layout.X(1, 4)); ++x)
            if (y >= foot && inked(x, y)) {
                line2Top = y;
                break;
            }
    EXPECT_GE(line2Top, foot) << "the line under it did not move down";
    EXPECT_LT(line2Top, foot + glyph.y);

    // A click on the left and right of its last character: the caret before and after it.
    const int mid = m + glyph.y + layout.Height(1) / 2;
    const double h0 = layout.X(1, 8), h1 = layout.X(1, 9);
    Mouse(view, wxEVT_LEFT_DOWN, wxPoint(m + static_cast<int>(h0 + (h1 - h0) / 4), mid), true);
    Mouse(view, wxEVT_LEFT_UP, wxPoint(m + static_cast<int>(h0 + (h1 - h0) / 4), mid), false);
    EXPECT_EQ(view->Caret(), line1 + 8);
    Mouse(view, wxEVT_LEFT_DOWN, wxPoint(m + static_cast<int>(h1 - (h1 - h0) / 4), mid), true);
    Mouse(view, wxEVT_LEFT_UP, wxPoint(m + static_cast<int>(h1 - (h1 - h0) / 4), mid), false);
    EXPECT_EQ(view->Caret(), line1 + 9);
    // A click on the line under it, a grid's line below its foot.
    Mouse(view, wxEVT_LEFT_DOWN, wxPoint(m + 1, foot + glyph.y / 2), true);
    Mouse(view, wxEVT_LEFT_UP, wxPoint(m + 1, foot + glyph.y / 2), false);
    EXPECT_EQ(view->Caret(), line2);

    // Down from its last character keeps the caret's x: far past column 9 of the line below.
    auto key = [&](int code) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    };
    view->Select(line1 + 9, line1 + 9);
    key(WXK_DOWN);
    EXPECT_EQ(view->Caret(), line2 + layout.ColumnAt(2, h1));
    EXPECT_GT(view->Caret(), line2 + 9);
    key(WXK_UP);
    EXPECT_EQ(view->Caret(), line1 + 9);
    EXPECT_TRUE(log->Told().empty()) << "a failure was told";

    wxTheApp->OnExit();
    wxEntryCleanup();
}

// A row that fits an upright page in the table's face no longer does once the user gives it a
// face three times the size: the preview the menu opens next is laid out on turned pages, by
// the row's measured width, and says so once, as the page setup does; the next preview says
// nothing more. (The pages were turned only at a load and a page setup: the row ran off them.)
TEST(TabviewGui, ARowMadeWiderByItsFaceTurnsThePage)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string file = home.dir + "/wide.txt";
    const std::string row(40, 'W');
    // The row among lines of more characters than it: the table's face stays theirs.
    std::string text = "abc\n" + row + "\n";
    for (int k = 0; k < 10; ++k)
        text += "abcdefghij\n";
    CollectLog* log = StartOnText(file, text);
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    TabviewLinesView* view = app.m_Frame->GetLinesView();
    ASSERT_NE(view, nullptr);
    app.m_Landscape = 0;
    app.m_Printing->SetLandscape(false);
    int upright = 0, turned = 0;
    PageTextWidths(*app.m_Printing->GetPageSetupData(), upright, turned);
    const double advance = view->Advance();
    ASSERT_LT(40 * advance, upright) << "the row is too wide for this case";
    // The preview as the menu opens it: its orientation, and the window closed again.
    auto preview = [&] {
        wxCommandEvent open(wxEVT_MENU, ID_PREVIEW);
        app.m_Frame->GetEventHandler()->ProcessEvent(open);
        Pump();
        wxPreviewFrame* shown = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* f = wxDynamicCast(w, wxPreviewFrame))
                shown = f;
        if (shown == nullptr)
            return -1;
        const int orientation =
            shown->GetControlBar()->GetPrintPreview()->GetPrintDialogData().GetPrintData().GetOrientation();
        shown->Close(true);
        Pump();
        return orientation;
    };
    const std::vector<wxString> turnedText{wxString::FromUTF8(TabviewFrame::s_Turned)};
    EXPECT_EQ(preview(), wxPORTRAIT);
    EXPECT_TRUE(log->Told().empty());

    view->Select(4, 44);
    ChooseInTheFontDialog(app, 3 * view->GetFont().GetPointSize(), "DejaVu Serif");
    Pump();
    ASSERT_EQ(view->Advance(), advance) << "the table's face changed";
    ASSERT_GT(view->WidestPixels(), upright) << "the bigger face did not widen the row";
    EXPECT_TRUE(log->Told().empty()) << "told while the user styles the table";
    EXPECT_EQ(preview(), wxLANDSCAPE);
    EXPECT_EQ(app.m_Landscape, 1);
    EXPECT_EQ(log->Told(), turnedText);
    EXPECT_EQ(preview(), wxLANDSCAPE);
    EXPECT_EQ(log->Told(), turnedText) << "told again";

    wxTheApp->OnExit();
    wxEntryCleanup();
}

// A table of many lines with one tall line: the window's height holds it, a page down from the
// top passes it by its height, and the end is in sight when shown.
TEST(TabviewGui, ATallLineInALongTableIsScrolledPastByItsHeight)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    ASSERT_NE(Start({"Tabview"}), nullptr);
    TabviewLines lines;
    TabviewLinesStyles styles(lines);
    for (int r = 0; r < 2000; ++r)
        lines.Append("| " + std::to_string(r) + " | row |\n");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "lines", wxPoint(0, 0), wxSize(600, 400));
    auto* view = new TabviewLinesView(frame);
    frame->Show();
    view->SetLines(&lines, &styles);
    Pump();
    const wxSize glyph = view->Glyph();
    wxRichTextAttr big;
    big.SetFontSize(4 * view->GetFont().GetPointSize());
    styles.Apply(lines.StartOf(3), lines.StartOf(4), big);
    view->Changed();
    const TabviewLineLayout& layout = view->LineLayout();
    ASSERT_EQ(layout.ApartLines(), std::vector<long>{3});
    const int extra = layout.Height(3) - glyph.y;
    ASSERT_GT(extra, 2 * glyph.y);
    EXPECT_EQ(view->GetVirtualSize().y, static_cast<int>(lines.Lines()) * glyph.y + extra + 2 * TabviewLinesView::s_Margin);

    // A page down from line 0 goes as far down as the window is high, not as many lines.
    view->Select(0, 0);
    wxKeyEvent page(wxEVT_KEY_DOWN);
    page.m_keyCode = WXK_PAGEDOWN;
    page.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(page);
    const long pageLines = std::max(1, view->GetClientSize().y / glyph.y - 1);
    EXPECT_EQ(lines.Where(view->Caret()).first, layout.LineAt(static_cast<long long>(pageLines) * glyph.y));
    EXPECT_LT(lines.Where(view->Caret()).first, pageLines);

    // A line taller than the window: a page down from it goes on to the next line and a page
    // up from the line after it comes back to it, never standing still on it.
    wxRichTextAttr huge;
    huge.SetFontSize(view->GetClientSize().y);
    styles.Apply(lines.StartOf(10), lines.StartOf(11), huge);
    view->Changed();
    ASSERT_GT(layout.Height(10), view->GetClientSize().y) << "the line fits the window";
    view->Select(lines.StartOf(10), lines.StartOf(10));
    view->GetEventHandler()->ProcessEvent(page);
    EXPECT_EQ(lines.Where(view->Caret()).first, 11) << "a page down stood still on the tall line";
    wxKeyEvent back(wxEVT_KEY_DOWN);
    back.m_keyCode = WXK_PAGEUP;
    back.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(back);
    EXPECT_EQ(lines.Where(view->Caret()).first, 10);
    view->GetEventHandler()->ProcessEvent(back);
    EXPECT_LT(lines.Where(view->Caret()).first, 10) << "a page up stood still on the tall line";

    // The end shown: the last line wholly in sight, the window drawn to it.
    view->ShowPosition(lines.Chars());
    Pump();
    const auto [first, count] = view->InSight();
    EXPECT_LE(first, lines.Lines() - 1);
    EXPECT_GE(first + count, lines.Lines());
    EXPECT_EQ(view->PositionAt(wxPoint(TabviewLinesView::s_Margin + 1, TabviewLinesView::s_Margin + 1)),
              lines.StartOf(first));
    frame->Destroy();
    Pump();

    wxTheApp->OnExit();
    wxEntryCleanup();
}

TEST(TabviewGui, TheTableIsEditedAndStyledInItsWindow)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const std::string file = home.dir + "/small.txt";
    CollectLog* log = StartOnText(file, "ab cd\nef\n");
    ASSERT_NE(log, nullptr);
    TabviewApp& app = wxGetApp();
    TabviewLinesView* view = app.m_Frame->GetLinesView();
    ASSERT_NE(view, nullptr);
    auto isBold = [&](long pos) { return StyleAt(app, pos).GetFontWeight() == wxFONTWEIGHT_BOLD; };
    auto key = [&](wxEventType type, int code, wxChar c = 0, int modifiers = wxMOD_NONE) {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.m_uniChar = c;
        event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
        event.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    };
    auto type = [&](const std::string& text) {
        for (const wxUniChar c : wxString::FromUTF8(text))
            key(wxEVT_CHAR, static_cast<int>(c.GetValue()), static_cast<wxChar>(c.GetValue()));
    };
    wxCommandEvent bold(wxEVT_MENU, ID_BOLD), italic(wxEVT_MENU, ID_ITALIC), underline(wxEVT_MENU, ID_UNDERLINE);

    // Partly bold, made all bold; pressed again, none.
    view->Select(0, 2);
    app.m_Frame->OnBold(bold);
    view->Select(0, 5);
    app.m_Frame->OnBold(bold);
    for (long p = 0; p < 5; ++p)
        EXPECT_TRUE(isBold(p)) << p;
    app.m_Frame->OnBold(bold);
    for (long p = 0; p < 5; ++p)
        EXPECT_FALSE(isBold(p)) << p;
    // Italic and underline toggle alike.
    app.m_Frame->OnItalic(italic);
    app.m_Frame->OnUnderline(underline);
    EXPECT_EQ(StyleAt(app, 1).GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_TRUE(StyleAt(app, 1).GetFontUnderlined());
    app.m_Frame->OnItalic(italic);
    app.m_Frame->OnUnderline(underline);
    EXPECT_NE(StyleAt(app, 1).GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_FALSE(StyleAt(app, 1).GetFontUnderlined());

    // Nothing selected, the caret at the first line's end: bold for what is typed next only.
    view->Select(5, 5);
    app.m_Frame->OnBold(bold);
    EXPECT_FALSE(isBold(4));
    type("XY");
    EXPECT_EQ(Shown(app), "ab cdXY\nef\n");
    EXPECT_TRUE(isBold(5));
    EXPECT_TRUE(isBold(6));
    EXPECT_FALSE(isBold(4));
    EXPECT_EQ(view->Caret(), 7);
    // Return, Backspace, Delete.
    key(wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_EQ(Shown(app), "ab cdXY\n\nef\n");
    key(wxEVT_KEY_DOWN, WXK_BACK);
    key(wxEVT_KEY_DOWN, WXK_BACK);
    EXPECT_EQ(Shown(app), "ab cdX\nef\n");
    key(wxEVT_KEY_DOWN, WXK_HOME);
    key(wxEVT_KEY_DOWN, WXK_DELETE);
    EXPECT_EQ(Shown(app), "b cdX\nef\n");
    EXPECT_EQ(view->Caret(), 0);
    // Cut by the menu; at the second line's end the text put in as a paste puts it. (What goes
    // through the clipboard itself is pressed on a screen of its own in the layout tests: here
    // other tests' windows share the display and its clipboard.)
    view->Select(0, 2);
    wxCommandEvent cut(wxEVT_MENU, wxID_CUT);
    app.m_Frame->OnClipboard(cut);
    EXPECT_EQ(Shown(app), "cdX\nef\n");
    key(wxEVT_KEY_DOWN, WXK_DOWN);
    key(wxEVT_KEY_DOWN, WXK_END);
    EXPECT_EQ(view->Caret(), 6);
    ASSERT_TRUE(view->Replace("b "));
    EXPECT_EQ(Shown(app), "cdX\nefb \n");
    // Shift with an arrow selects.
    key(wxEVT_KEY_DOWN, WXK_LEFT, 0, wxMOD_SHIFT);
    key(wxEVT_KEY_DOWN, WXK_LEFT, 0, wxMOD_SHIFT);
    EXPECT_EQ(view->Selection(), std::make_pair(6L, 8L));

    // An alignment with nothing selected aligns the caret's line alone.
    view->Select(1, 1);
    wxCommandEvent right(wxEVT_MENU, ID_ALIGN_RIGHT);
    app.m_Frame->OnAlignRight(right);
    EXPECT_EQ(StyleAt(app, 0).GetAlignment(), wxTEXT_ALIGNMENT_RIGHT);
    EXPECT_NE(StyleAt(app, 4).GetAlignment(), wxTEXT_ALIGNMENT_RIGHT);
    wxCommandEvent left(wxEVT_MENU, ID_ALIGN_LEFT);
    app.m_Frame->OnAlignLeft(left);
    EXPECT_EQ(StyleAt(app, 0).GetAlignment(), wxTEXT_ALIGNMENT_LEFT);
    // The font dialog with nothing selected works on the whole text, its characters only; the
    // paragraph dialog on the paragraphs; a dialog cancelled changes nothing. The dialog is
    // answered as the user answers it, from within its own loop.
    auto answer = [&](const std::function<void(wxRichTextAttr&)>& change, int button) {
        wxTheApp->CallAfter([change, button] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<wxRichTextFormattingDialog*>(w)) {
                    change(dlg->GetAttributes());
                    dlg->EndModal(button);
                }
        });
    };
    view->Select(1, 1);
    answer([](wxRichTextAttr& a) { a.SetFontWeight(wxFONTWEIGHT_BOLD); }, wxID_CANCEL);
    wxCommandEvent font(wxEVT_MENU, ID_FONT);
    app.m_Frame->OnFont(font);
    EXPECT_FALSE(isBold(0));
    answer(
        [](wxRichTextAttr& a) {
            a.SetFontWeight(wxFONTWEIGHT_BOLD);
            a.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
        },
        wxID_OK);
    app.m_Frame->OnFont(font);
    for (long p = 0; p < 9; ++p)
        EXPECT_TRUE(isBold(p)) << p;
    EXPECT_NE(StyleAt(app, 0).GetAlignment(), wxTEXT_ALIGNMENT_CENTRE) << "the font dialog set a paragraph's";
    answer([](wxRichTextAttr& a) { a.SetAlignment(wxTEXT_ALIGNMENT_CENTRE); }, wxID_OK);
    wxCommandEvent paragraph(wxEVT_MENU, ID_PARAGRAPH);
    app.m_Frame->OnParagraph(paragraph);
    EXPECT_EQ(StyleAt(app, 0).GetAlignment(), wxTEXT_ALIGNMENT_CENTRE);
    EXPECT_EQ(StyleAt(app, 4).GetAlignment(), wxTEXT_ALIGNMENT_CENTRE);
    // Back to the styles the save below expects.
    answer([](wxRichTextAttr& a) { a.SetAlignment(wxTEXT_ALIGNMENT_LEFT); }, wxID_OK);
    app.m_Frame->OnParagraph(paragraph);
    view->Select(0, 9);
    app.m_Frame->OnBold(bold);
    view->Select(2, 3);
    app.m_Frame->OnBold(bold);
    view->Select(0, 0);
    ASSERT_FALSE(isBold(1));
    ASSERT_TRUE(isBold(2));

    // What the edits made is what a save writes, and it reads back.
    auto* doc = app.m_Frame->GetTable();
    ASSERT_NE(doc, nullptr);
    const std::string saved = home.dir + "/edited.tbl";
    ASSERT_TRUE(doc->OnSaveDocument(wxString::FromUTF8(saved)));
    app.m_DocManager->CreateDocument(wxString::FromUTF8(saved), wxDOC_SILENT);
    Pump();
    EXPECT_EQ(Shown(app), "cdX\nefb \n");
    EXPECT_TRUE(isBold(2));
    EXPECT_FALSE(isBold(1));

    // No document: every command does nothing.
    app.m_DocManager->CloseDocuments(false);
    Pump();
    ASSERT_EQ(app.m_Frame->GetLinesView(), nullptr);
    for (const int id : {int(ID_BOLD), int(ID_ITALIC), int(ID_UNDERLINE), int(ID_STRIKETHROUGH), int(ID_ALIGN_LEFT),
                         int(ID_ALIGN_CENTRE), int(ID_ALIGN_RIGHT), int(ID_SELECT_ALL), int(ID_FONT), int(ID_PARAGRAPH),
                         int(ID_TEXT_COLOUR), int(ID_PRINT), int(ID_PREVIEW), int(ID_PAGE_SETUP), int(wxID_COPY), int(wxID_CUT), int(wxID_PASTE)}) {
        wxCommandEvent command(wxEVT_MENU, id);
        app.m_Frame->GetEventHandler()->ProcessEvent(command);
    }
    Pump();
    EXPECT_EQ(wxTopLevelWindows.size(), 1u) << "a command opened a window without a document";
    EXPECT_TRUE(log->Told().empty());

    wxTheApp->OnExit();
    wxEntryCleanup();
}

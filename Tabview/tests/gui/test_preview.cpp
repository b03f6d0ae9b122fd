// The print preview of every report of the report program in both sets of its blanks, each
// made of the report's sample data by the form generator and opened as the viewer opens a
// report: the page turned as the blank says, the text in the blank's fixed-pitch font, and
// no row of the report broken onto a second line, at the preview's own zoom and at others;
// a report too long for a page takes as many pages at every zoom. The same text without the
// blank's style codes, in the viewer's own fixed-pitch font, shows that a row too wide for
// its page is seen broken. Needs DISPLAY (Xvfb); with TABVIEW_PREVIEW_SHOTS naming a folder
// the first page of each preview is saved there as a picture.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/progdlg.h>
#include <wx/gtk/print.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/wx.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <cairo.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>

#include "Tabview.h"
#include "TabviewDoc.h"
#include "TabviewFrame.h"
#include "TabviewLines.h"
#include "TabviewLinesStyles.h"
#include "TabviewLinesView.h"
#include "TabviewPrint.h"
#include "TabviewProgress.h"
#include "TabviewText.h"
#include "TabviewTextPrintout.h"
#include "PrintToFile.h"
#include "ReferenceText.h"
#include "ViewerTestHome.h"
#include "ui/MessageBox.h"

namespace {

using tabviewtest::CollectLog;

void Pump()
{
    for (int k = 0; k < 30; ++k)
        wxTheApp->Yield(true);
}

struct Report
{
    const char* blank;
    bool landscape;
};
const Report kReports[] = {
    {"Pril1", true},    {"Pril1NoErr", false}, {"Pril2", true},     {"Pril3", true},     {"Pril4", true},
    {"Pril5", true},    {"Pril6", true},       {"IdleLift", true},  {"IdleLift2", true}, {"IdleLift3", true},
    {"DownTime", true}, {"StatLift", true},    {"SavedVoice", true},
};

const std::string kQuillon = std::string(TAVR_SOURCE_DIR) + "/Quillon";

// The report program's two sets of blanks, by language.
const std::vector<std::pair<std::string, std::string>>& BlankSets()
{
    static const std::vector<std::pair<std::string, std::string>> sets = {{"ru", kQuillon + "/blanks"},
                                                                          {"en", kQuillon + "/blanks/enu"}};
    return sets;
}

// What the preview made of the document at one zoom.
struct Laid
{
    int pages = 0;
    int paragraphs = 0;
    int broken = 0;  // paragraphs laid out on more than one line
    int unlaid = 0;  // paragraphs the preview did not lay out
    bool landscape = false;
    std::vector<std::array<int, 3>> rows;  // each paragraph's place, height and lines
    std::vector<long> starts;               // each page's first position
};

std::vector<std::array<int, 3>> Rows(const wxRichTextBuffer& buffer)
{
    std::vector<std::array<int, 3>> rows;
    for (auto node = buffer.GetChildren().GetFirst(); node; node = node->GetNext())
        if (auto* p = wxDynamicCast(node->GetData(), wxRichTextParagraph))
            rows.push_back({p->GetPosition().y, p->GetCachedSize().y, static_cast<int>(p->GetLines().size())});
    return rows;
}

// The page as the preview's canvas shows it, saved as a picture.
void SaveShownPage(wxPrintPreviewBase* preview, const std::string& shot)
{
    wxPreviewCanvas* canvas = preview->GetCanvas();
    wxBitmap picture(canvas->GetClientSize());
    wxMemoryDC mem(picture);
    mem.SetBackground(*wxLIGHT_GREY_BRUSH);
    mem.Clear();
    preview->PaintPage(canvas, mem);
    mem.SelectObject(wxNullBitmap);
    picture.SaveFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG);
}

Laid Preview(TabviewApp& app, wxRichTextCtrl* ctrl, int zoom, const std::string& shot)
{
    auto buffer = std::make_unique<wxRichTextBuffer>(ctrl->GetBuffer());
    wxRichTextPrintout* printout = tabviewtest::TextPrintout(*app.m_Printing);
    printout->SetRichTextBuffer(buffer.get());
    wxPrintDialogData data(*app.m_Printing->GetPrintData());
    auto* preview = new wxPrintPreview(printout, nullptr, &data);
    Laid laid;
    if (!preview->IsOk()) {
        delete preview;
        return laid;
    }
    preview->SetZoom(zoom);
    auto* frame = new wxPreviewFrame(preview, app.m_Frame, "preview", wxPoint(0, 0), wxSize(1200, 900));
    frame->InitializeWithModality(wxPreviewFrame_NonModal);
    frame->Show();
    // The first page's rendering lays the whole document out.
    preview->RenderPage(1);
    laid.pages = preview->GetMaxPage();
    int w = 0, h = 0;
    printout->GetPageSizeMM(&w, &h);
    laid.landscape = w > h;
    for (auto node = buffer->GetChildren().GetFirst(); node; node = node->GetNext()) {
        auto* paragraph = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (paragraph == nullptr)
            continue;
        ++laid.paragraphs;
        if (paragraph->GetLines().empty())
            ++laid.unlaid;
        if (paragraph->GetLines().size() > 1)
            ++laid.broken;
    }
    laid.rows = Rows(*buffer);
    if (auto* own = dynamic_cast<TabviewPrintout*>(printout))
        for (const auto& page : own->Pages())
            laid.starts.push_back(page.start);
    if (!shot.empty())
        SaveShownPage(preview, shot);
    frame->Destroy();
    Pump();
    return laid;
}

// The viewer of a test: started without a report, the form generator of this build first on
// the search path.
class Viewer
{
public:
    Viewer()
    {
        args = {"Tabview"};
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = 1;
        wxApp::SetInstance(new TabviewApp);
        ok = wxEntryStart(argc, argv.data());
        if (!ok)
            return;
        log = new CollectLog;
        delete wxLog::SetActiveTarget(log);
        ok = wxTheApp->CallOnInit();
        Pump();
    }
    ~Viewer()
    {
        if (!ok)
            return;
        if (reference)
            reference->Destroy();
        wxGetApp().m_Frame->Close(true);
        Pump();
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    // Renders a data file with a blank as the viewer does at its start and opens the text.
    wxRichTextCtrl* Open(const std::string& data, const std::string& blankDir, const std::string& blank,
                         const std::string& out)
    {
        TabviewApp& app = wxGetApp();
        app.m_InpFile = data;
        app.m_PathBlank = blankDir + "/";
        app.m_BegParam = "ParDisp.Dat";
        app.Convert(out, blank);
        return OpenText(out);
    }
    // Opens the text in the viewer; what it gives is the text in the rich-text control the
    // viewer once showed it in, whose pages the viewer's own are held to (null when the viewer
    // opened nothing).
    wxRichTextCtrl* OpenText(const std::string& file)
    {
        wxGetApp().m_DocManager->CreateDocument(wxString::FromUTF8(file), wxDOC_SILENT);
        Pump();
        if (reference)
            reference->Destroy();
        reference = nullptr;
        if (wxGetApp().m_Frame->GetTable() == nullptr)
            return nullptr;
        reference = tabviewtest::ReferenceText(wxGetApp().m_Frame, file);
        return reference;
    }
    // The viewer's own table, as it shows it.
    static TabviewDoc& Table() { return *wxGetApp().m_Frame->GetTable(); }

    bool ok = false;
    CollectLog* log = nullptr;
    TabviewText* reference = nullptr;

private:
    std::vector<std::string> args;
    std::vector<char*> argv;
};

// A test of the viewer started without a report in a home of its own.
class ViewerPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        ASSERT_FALSE(home.dir.empty());
        viewer = std::make_unique<Viewer>();
        ASSERT_TRUE(viewer->ok);
    }
    void TearDown() override { viewer.reset(); }

    tabviewtest::ViewerHome home;
    std::unique_ptr<Viewer> viewer;
};

using tabviewtest::ReadAll;

// The appendix 1 data file with `rows` more records, in `dir`: a report of several pages.
std::string LongReport(const std::string& dir, int rows)
{
    std::string data = ReadAll(kQuillon + "/tests/data/reports/Pril1.lbt");
    const size_t close = data.rfind(">\n");
    std::string records;
    for (int n = 1; n <= rows; ++n)
        records += "$1;" + std::to_string(n) + "$2;Tverskaya st., h. " + std::to_string(n) +
                   " - Lift 1$3;01.03.2024 10:00$4;01.03.2024 11:00$5;1 hour 0 min.\n$6;Break of the safety circuit\n@\n";
    data.insert(close, records);
    const std::string file = dir + "/long.lbt";
    std::ofstream(file, std::ios::binary) << data;
    return file;
}

// The bounding box of what a printer is given for a report's first page, in points of the sheet
// from its top left corner. The printer's context is a cairo context, as the desktop's printing
// hands it over, whose origin stands `origin` points from the sheet's corner; its unit is the
// point (72 to the inch, the screen's as well, so that the page is laid out as on the screen).
struct Ink
{
    int left = 0, top = 0, right = 0, bottom = 0;
};
Ink PrintFirstPage(TabviewApp& app, wxRichTextCtrl* ctrl, bool landscape, wxPoint origin)
{
    const int width = landscape ? 842 : 595, height = landscape ? 595 : 842;
    wxImage sheet(width, height);
    sheet.SetRGB(wxRect(0, 0, width, height), 255, 255, 255);
    {
        wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromImage(sheet);
        cairo_translate(static_cast<cairo_t*>(gc->GetNativeContext()), origin.x, origin.y);
        wxGCDC dc(gc);
        wxRichTextBuffer copy(ctrl->GetBuffer());
        std::unique_ptr<wxRichTextPrintout> printout(tabviewtest::TextPrintout(*app.m_Printing));
        printout->SetRichTextBuffer(&copy);
        printout->SetDC(&dc);
        printout->SetPPIScreen(72, 72);
        printout->SetPPIPrinter(72, 72);
        printout->SetPageSizePixels(width, height);
        printout->SetPageSizeMM(landscape ? 297 : 210, landscape ? 210 : 297);
        printout->SetPaperRectPixels(wxRect(0, 0, width, height));
        printout->OnPreparePrinting();
        printout->OnBeginDocument(1, 1);
        printout->OnPrintPage(1);
        printout->OnEndDocument();
    }
    Ink ink{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (sheet.GetRed(x, y) < 200 || sheet.GetGreen(x, y) < 200 || sheet.GetBlue(x, y) < 200) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

// Every form as the printer gets it: everything printed (the rows and the page number) lies
// within the page margins of 10 mm of the sheet, wherever the desktop's printing puts the
// origin of the printer's context (at the sheet's corner; at the corner of the area the
// printer prints, as printing to a file does, 22 points in, or a quarter of an inch each
// way): the page number ends at the right margin and above the bottom one. The printout laid the
// page out from the moved origin over a whole sheet, and put the page number below its text:
// the number stood 7 points from the sheet's right edge and 13 from its bottom.
TEST_F(ViewerPrint, EveryFormPrintsWithinTheMarginsOfItsSheet)
{
    TabviewApp& app = wxGetApp();
    const double margin = 10 / 25.4 * 72;  // the viewer's page margins, in points
    for (const Report& r : kReports) {
        SCOPED_TRACE(r.blank);
        wxRichTextCtrl* ctrl = viewer->Open(kQuillon + "/tests/data/reports/" + r.blank + ".lbt", kQuillon + "/blanks",
                                           r.blank, home.dir + "/" + r.blank + ".txt");
        ASSERT_NE(ctrl, nullptr);
        const double width = r.landscape ? 842 : 595, height = r.landscape ? 595 : 842;
        for (const wxPoint origin : {wxPoint(0, 0), wxPoint(22, 0), wxPoint(18, 18)}) {
            SCOPED_TRACE(std::to_string(origin.x) + "," + std::to_string(origin.y));
            const Ink ink = PrintFirstPage(app, ctrl, r.landscape, origin);
            EXPECT_GE(ink.left, margin - 1);
            EXPECT_GE(ink.top, margin - 1);
            EXPECT_LE(ink.right, width - margin + 1);
            EXPECT_LE(ink.bottom, height - margin + 1);
            // The page number, right-aligned in the footer at the foot of the page.
            EXPECT_GE(ink.right, width - margin - 3);
            EXPECT_GE(ink.bottom, height - margin - 6);
        }
    }
}

TEST(TabviewPreview, EveryReportFitsItsPageInBothLanguages)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    const char* shots = std::getenv("TABVIEW_PREVIEW_SHOTS");
    Viewer viewer;
    ASSERT_TRUE(viewer.ok);
    TabviewApp& app = wxGetApp();
    for (const auto& [set, dir] : BlankSets()) {
        for (const Report& r : kReports) {
            SCOPED_TRACE(std::string(r.blank) + " " + set);
            const std::string out = home.dir + "/" + r.blank + "_" + set + ".txt";
            wxRichTextCtrl* ctrl =
                viewer.Open(kQuillon + "/tests/data/reports/" + r.blank + ".lbt", dir, r.blank, out);
            ASSERT_NE(ctrl, nullptr);
            EXPECT_TRUE(viewer.log->Told().empty()) << viewer.log->Told().front();
            // Turned as the blank says, for printing as for the preview.
            EXPECT_EQ(app.m_Landscape, r.landscape ? 1 : 0);
            EXPECT_EQ(app.m_Printing->GetPrintData()->GetOrientation(), r.landscape ? wxLANDSCAPE : wxPORTRAIT);
            // The columns in the blank's fixed-pitch face.
            const long bar = ctrl->GetValue().Find('|');
            ASSERT_NE(bar, wxNOT_FOUND);
            wxRichTextAttr attr;
            ASSERT_TRUE(ctrl->GetStyle(bar, attr));
            EXPECT_EQ(attr.GetFontFaceName(), "Monospace");
            EXPECT_TRUE(wxFont(attr.GetFont()).IsFixedWidth());

            for (int zoom : {70, 40, 55, 100, 150, 200}) {
                SCOPED_TRACE(zoom);
                const std::string shot = shots != nullptr && zoom == 70
                                             ? std::string(shots) + "/preview_" + r.blank + "_" + set + ".png"
                                             : std::string();
                const Laid laid = Preview(app, ctrl, zoom, shot);
                EXPECT_EQ(laid.pages, 1);
                EXPECT_EQ(laid.landscape, r.landscape);
                EXPECT_GT(laid.paragraphs, 15);
                EXPECT_EQ(laid.unlaid, 0);
                EXPECT_EQ(laid.broken, 0);
            }
        }
    }

    // A long report: its pages, none of its rows broken, alike at every zoom.
    {
        const std::string file = LongReport(home.dir, 300);
        wxRichTextCtrl* ctrl = viewer.Open(file, kQuillon + "/blanks", "Pril1", home.dir + "/long.txt");
        ASSERT_NE(ctrl, nullptr);
        const Laid first = Preview(app, ctrl, 70, "");
        EXPECT_GT(first.pages, 3);
        EXPECT_EQ(first.unlaid, 0);
        EXPECT_EQ(first.broken, 0);
        for (int zoom : {35, 100}) {
            const Laid other = Preview(app, ctrl, zoom, "");
            EXPECT_EQ(other.pages, first.pages) << zoom;
            EXPECT_EQ(other.broken, 0) << zoom;
        }
    }

    // The form without its codes, each row twice over: the viewer's own fixed-pitch font at the
    // size of its window's texts, too wide for an upright page as for a turned one: the
    // viewer turns the page the last form left upright, and the widest rows are broken.
    {
        const std::string text = std::regex_replace(
            std::regex_replace(ReadAll(home.dir + "/Pril1_ru.txt"), std::regex("\\{\\{[^}]*\\}\\}"), ""),
            std::regex("([^\n]+)\n"), "$1$1\n");
        const std::string plain = home.dir + "/plain.txt";
        std::ofstream(plain, std::ios::binary) << text;
        app.m_Landscape = 0;
        wxRichTextCtrl* ctrl = viewer.OpenText(plain);
        ASSERT_NE(ctrl, nullptr);
        wxRichTextAttr attr;
        ASSERT_TRUE(ctrl->GetStyle(ctrl->GetValue().Find('|'), attr));
        EXPECT_TRUE(wxFont(attr.GetFont()).IsFixedWidth());
        const Laid laid = Preview(app, ctrl, 70, shots != nullptr ? std::string(shots) + "/preview_plain.png" : "");
        EXPECT_TRUE(laid.landscape);
        EXPECT_GT(laid.broken, 5);
    }
}


// Record numbers from 100,000 on widen each report's number column by a character (a large
// site's year reaches 250,000): every row of every report still stands whole on its page, in
// both languages, as the viewer's own fixed-pitch font lays it out on the preview. The widest,
// the drive statistics, comes to 128 characters at 9 points on A4 turned.
TEST(TabviewPreview, RecordNumbersPastAHundredThousandKeepEveryRowWhole)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    tabviewtest::ViewerHome home;
    ASSERT_FALSE(home.dir.empty());
    Viewer viewer;
    ASSERT_TRUE(viewer.ok);
    TabviewApp& app = wxGetApp();
    for (const auto& [set, dir] : BlankSets()) {
        for (const Report& r : kReports) {
            SCOPED_TRACE(std::string(r.blank) + " " + set);
            // The sample's largest record number, 99,999, past a hundred thousand.
            const std::string sample = ReadAll(kQuillon + "/tests/data/reports/" + r.blank + ".lbt");
            const std::string data = std::regex_replace(sample, std::regex("\\$1;99999"), "$$1;250000");
            ASSERT_NE(data, sample);
            const std::string file = home.dir + "/" + r.blank + "_wide.lbt";
            std::ofstream(file, std::ios::binary) << data;
            wxRichTextCtrl* ctrl = viewer.Open(file, dir, r.blank, home.dir + "/" + r.blank + "_wide_" + set + ".txt");
            ASSERT_NE(ctrl, nullptr);
            ASSERT_NE(ctrl->GetValue().Find("250000"), wxNOT_FOUND);
            const Laid laid = Preview(app, ctrl, 70, "");
            EXPECT_EQ(laid.pages, 1);
            EXPECT_EQ(laid.landscape, r.landscape);
            EXPECT_EQ(laid.unlaid, 0);
            EXPECT_EQ(laid.broken, 0);
        }
    }
}

// The edges of what a PostScript file's first page prints, in points from the edges of the
// page as it is read (turned for landscape): from the page's clip, which the file gives as
// its bounding box, in points of the upright sheet from its bottom left corner.
struct Edges
{
    double left = -1, top = -1, right = -1, bottom = -1;
    bool landscape = false;
};
Edges FirstPageEdges(const std::string& ps)
{
    Edges e;
    const size_t page = ps.find("%%Page: 1 1");
    if (page == std::string::npos)
        return e;
    const size_t turn = ps.find("%%PageOrientation: ", page);
    e.landscape = turn != std::string::npos && ps.compare(turn + 19, 9, "Landscape") == 0;
    const size_t box = ps.find("%%PageBoundingBox: ", page);
    if (box == std::string::npos)
        return e;
    double llx = 0, lly = 0, urx = 0, ury = 0;
    if (std::sscanf(ps.c_str() + box + 19, "%lf %lf %lf %lf", &llx, &lly, &urx, &ury) != 4)
        return e;
    const double width = 595, height = 842;  // A4, upright
    if (!e.landscape) {
        e.left = llx, e.right = width - urx, e.bottom = lly, e.top = height - ury;
    } else {
        // Turned a quarter: the page's left edge is the sheet's bottom, its top the sheet's
        // left.
        e.left = lly, e.right = height - ury, e.top = llx, e.bottom = width - urx;
    }
    return e;
}

// Presses Print in the desktop's print dialog once it has chosen its printer, as a person
// would, and answers what the dialog asks then. (Each answer from a source of its own: the
// dialog's answer runs a loop of its own, in which this one is not called again.)
// The pages the person types into the print dialog before she presses Print (0-based, as the
// dialog keeps them); none: all pages.
std::vector<GtkPageRange> g_TypedRanges;

gboolean PressPrint(gpointer ticks)
{
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w != nullptr; w = w->next) {
        if (!GTK_IS_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data)))
            continue;
        const bool ready = !GTK_IS_PRINT_UNIX_DIALOG(w->data) ||
                           gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(w->data)) != nullptr;
        if (ready && ++*static_cast<int*>(ticks) > 2) {
            *static_cast<int*>(ticks) = 0;
            if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && !g_TypedRanges.empty()) {
                auto* dialog = GTK_PRINT_UNIX_DIALOG(w->data);
                GtkPrintSettings* typed = gtk_print_unix_dialog_get_settings(dialog);
                gtk_print_settings_set_print_pages(typed, GTK_PRINT_PAGES_RANGES);
                gtk_print_settings_set_page_ranges(typed, g_TypedRanges.data(), static_cast<int>(g_TypedRanges.size()));
                gtk_print_unix_dialog_set_settings(dialog, typed);
                g_object_unref(typed);
            }
            g_idle_add(
                [](gpointer dialog) -> gboolean {
                    // Print; anything else it asks (to replace a file elsewhere) is refused.
                    gtk_dialog_response(GTK_DIALOG(dialog),
                                        GTK_IS_PRINT_UNIX_DIALOG(dialog) ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
                    return FALSE;
                },
                w->data);
            break;
        }
    }
    g_list_free(all);
    return TRUE;
}

// The menu's print into `file` through the print dialog, pressed as a person presses it; with
// `lines`, the print of that table held as its lines instead (in `font`, or the viewer's
// fixed-pitch 8 points), as PostScript or as `format` says.
void PrintThroughTheDialog(TabviewApp& app, const std::string& printer, const std::string& file,
                           const TabviewLines* lines = nullptr, const TabviewLinesStyles* styles = nullptr,
                           const wxFont* font = nullptr, const char* format = "ps")
{
    tabviewtest::PrintToFile(*app.m_Printing->GetPrintData(), printer, file, format);
    int ticks = 0;
    const guint press = g_timeout_add(100, PressPrint, &ticks);
    if (lines != nullptr) {
        app.m_Printing->PrintLines(*lines, font != nullptr ? *font : wxFont(wxFontInfo(8).FaceName("Monospace")), true,
                                   styles);
    } else {
        wxCommandEvent print(wxEVT_MENU, ID_PRINT);
        app.m_Frame->OnPrint(print);
    }
    g_source_remove(press);
    Pump();
}

// The text of the viewer's control held as its lines.
TabviewLines HeldAsLines(wxRichTextCtrl& ctrl)
{
    TabviewLines lines;
    // The text lives while its UTF-8 is read.
    const wxString text = ctrl.GetValue();
    const wxScopedCharBuffer utf8 = text.utf8_str();
    lines.Append(std::string_view(utf8.data(), utf8.length()));
    lines.Shrink();
    return lines;
}

// Every form printed by the desktop's printing to a PostScript file, upright and turned: what
// the page prints (its rows and the page number) keeps the band the upright page keeps, the
// margins of 10 mm, on every edge; the page number ends at the right and bottom margins. A
// turned page was printed 22 points along its long side: its text 53 points from one edge and
// the number 7 from the other, where a printer's own margin cuts it off.
TEST_F(ViewerPrint, PrintedToAFileEveryEdgeKeepsTheMarginInBothOrientations)
{
    TabviewApp& app = wxGetApp();
    const std::string printer = tabviewtest::FilePrinter();
    ASSERT_FALSE(printer.empty()) << "the desktop has no printer that prints to a file";
    const double margin = 10 / 25.4 * 72;
    const struct
    {
        const char* blank;
        bool landscape;
    } forms[] = {{"Pril1NoErr", false}, {"Pril1", true}, {"Pril3", true}, {"StatLift", true}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.blank);
        wxRichTextCtrl* ctrl = viewer->Open(kQuillon + "/tests/data/reports/" + f.blank + ".lbt", kQuillon + "/blanks",
                                           f.blank, home.dir + "/" + f.blank + ".txt");
        ASSERT_NE(ctrl, nullptr);
        const std::string file = home.dir + "/" + f.blank + ".ps";
        PrintThroughTheDialog(app, printer, file);
        const Edges e = FirstPageEdges(ReadAll(file));
        ASSERT_GE(e.left, 0) << "no page in " << file << " (" << printer << "): " << ReadAll(file).substr(0, 300);
        EXPECT_EQ(e.landscape, f.landscape);
        SCOPED_TRACE(wxString::Format("left %.1f top %.1f right %.1f bottom %.1f", e.left, e.top, e.right, e.bottom)
                         .utf8_string());
        for (const double edge : {e.left, e.top, e.right, e.bottom})
            EXPECT_GE(edge, margin - 1);
        // The first row's letters stand a little below the line's top.
        EXPECT_LE(e.left, margin + 3);
        EXPECT_LE(e.top, margin + 6);
        // The page number, right-aligned in the footer at the foot of the page.
        EXPECT_LE(e.right, margin + 3);
        EXPECT_LE(e.bottom, margin + 6);
    }
}


// The preview window open, or null.
wxPreviewFrame* ShownPreview()
{
    wxPreviewFrame* frame = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = wxDynamicCast(w, wxPreviewFrame))
            frame = f;
    return frame;
}

// The preview of a table held as its lines, open: its window, its preview and the printout it
// shows (null where there is none).
struct LinesPreview
{
    wxPreviewFrame* frame = nullptr;
    wxPrintPreviewBase* shown = nullptr;
    TabviewLinesPrintout* printout = nullptr;
};
LinesPreview PreviewOfLines(TabviewApp& app, const TabviewLines& lines, const wxFont& font,
                            const TabviewLinesStyles* styles = nullptr)
{
    LinesPreview p;
    if (!app.m_Printing->PreviewLines(lines, font, styles))
        return p;
    Pump();
    p.frame = ShownPreview();
    p.shown = p.frame != nullptr ? p.frame->GetControlBar()->GetPrintPreview() : nullptr;
    p.printout = p.shown != nullptr ? dynamic_cast<TabviewLinesPrintout*>(p.shown->GetPrintout()) : nullptr;
    return p;
}

// The preview as its menu entry opens it, or null.
wxPreviewFrame* MenuPreview(TabviewApp& app)
{
    wxCommandEvent open(wxEVT_MENU, ID_PREVIEW);
    app.m_Frame->OnPrintPreview(open);
    Pump();
    return ShownPreview();
}

// The preview the menu opens lays the viewer's own table out on its pages, not a copy of it (a
// year's table took as much memory again as the viewer held, twice: the preview's copy and its
// print's): the pages are those the rich-text printout gives a copy of the text, every row on
// them, and once the preview has closed the table and its window are as they were.
TEST_F(ViewerPrint, ThePreviewLaysTheViewersOwnTextOutAndGivesItBack)
{
    TabviewApp& app = wxGetApp();
    const std::string file = LongReport(home.dir, 400);
    wxRichTextCtrl* ctrl = viewer->Open(file, kQuillon + "/blanks", "Pril1", home.dir + "/long.txt");
    ASSERT_NE(ctrl, nullptr);
    const Laid copy = Preview(app, ctrl, 70, "");
    ASSERT_GT(copy.pages, 3);
    TabviewDoc& table = Viewer::Table();
    TabviewLinesView* view = app.m_Frame->GetLinesView();
    ASSERT_NE(view, nullptr);
    const std::string text = table.Lines().Text(0, table.Lines().Chars());
    const auto sight = view->InSight();

    wxPreviewFrame* frame = MenuPreview(app);
    ASSERT_NE(frame, nullptr);
    wxPrintPreviewBase* shown = frame->GetControlBar()->GetPrintPreview();
    auto* printout = dynamic_cast<TabviewLinesPrintout*>(shown->GetPrintout());
    ASSERT_NE(printout, nullptr);
    EXPECT_EQ(&printout->Lines(), &table.Lines()) << "the preview made a copy";
    auto* print = dynamic_cast<TabviewLinesPrintout*>(shown->GetPrintoutForPrinting());
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(&print->Lines(), &table.Lines()) << "its print made a copy";
    EXPECT_EQ(shown->GetMaxPage(), copy.pages);
    // Every line of the table on a page, the pages one after another.
    ASSERT_FALSE(printout->Pages().empty());
    EXPECT_EQ(printout->Pages().front().start, 0);
    EXPECT_EQ(printout->Pages().back().end, table.Lines().Chars());
    for (size_t k = 1; k < printout->Pages().size(); ++k)
        EXPECT_GT(printout->Pages()[k].start, printout->Pages()[k - 1].start) << "page " << k + 1;

    frame->Close(true);
    Pump();
    EXPECT_EQ(table.Lines().Text(0, table.Lines().Chars()), text);
    EXPECT_EQ(view->InSight(), sight) << "the window did not come back as it was";
}

// The pages of the viewer's own text are laid out from the measures of each style and paragraph
// spacing where a row surely fits its line, and measured where it might not (a year's table
// took a minute to measure row by row): every paragraph stands where, as high and in as many
// lines as a copy measured whole puts it, so the pages break alike; for a report in its blank
// (centred titles, rows of several styles) and for the same text whose widest rows break.
TEST_F(ViewerPrint, PagesLaidFromTheStylesMeasuresAreThoseOfEveryRowMeasured)
{
    TabviewApp& app = wxGetApp();
    const std::string file = LongReport(home.dir, 400);
    wxRichTextCtrl* ctrl = viewer->Open(file, kQuillon + "/blanks", "Pril1", home.dir + "/long.txt");
    ASSERT_NE(ctrl, nullptr);
    const std::string text =
        std::regex_replace(ReadAll(home.dir + "/long.txt"), std::regex("\\{\\{[^}]*\\}\\}"), "");
    const std::string plain = home.dir + "/plain.txt";
    std::ofstream(plain, std::ios::binary) << text;
    for (const bool styled : {true, false}) {
        SCOPED_TRACE(styled ? "in its blank" : "plain, upright");
        if (!styled) {
            app.m_Landscape = 0;
            ctrl = viewer->OpenText(plain);
            ASSERT_NE(ctrl, nullptr);
        }
        wxPreviewFrame* frame = MenuPreview(app);
        ASSERT_NE(frame, nullptr);
        wxPrintPreviewBase* shown = frame->GetControlBar()->GetPrintPreview();
        const int zoom = shown->GetZoom();
        const int pages = shown->GetMaxPage();
        auto* printout = dynamic_cast<TabviewLinesPrintout*>(shown->GetPrintout());
        ASSERT_NE(printout, nullptr);
        std::vector<long> own;
        for (const auto& page : printout->Pages())
            own.push_back(page.start);
        if (const char* shots = std::getenv("TABVIEW_PREVIEW_SHOTS")) {
            SaveShownPage(shown, std::string(shots) + "/preview_own_" + (styled ? "styled" : "plain") + "_1.png");
            shown->SetCurrentPage(2);
            shown->RenderPage(2);
            SaveShownPage(shown, std::string(shots) + "/preview_own_" + (styled ? "styled" : "plain") + "_2.png");
        }
        frame->Close(true);
        Pump();
        const char* shots = std::getenv("TABVIEW_PREVIEW_SHOTS");
        const Laid copy = Preview(app, ctrl, zoom,
                                  shots != nullptr ? std::string(shots) + "/preview_copy_" + (styled ? "styled" : "plain") + "_1.png" : "");
        EXPECT_GT(copy.pages, 3);
        EXPECT_EQ(pages, copy.pages);
        // Each page starts at the row the copy's starts at.
        ASSERT_EQ(own.size(), copy.starts.size());
        int differ = 0;
        for (size_t k = 0; k < own.size(); ++k)
            if (own[k] != copy.starts[k] && differ++ < 5)
                ADD_FAILURE() << "page " << k + 1 << " of " << own.size() << " starts at " << own[k]
                              << "; measured whole at " << copy.starts[k];
        EXPECT_EQ(differ, 0);
        if (!styled) {
            EXPECT_GT(copy.broken, 5) << "no row of the plain text breaks: the case shows nothing";
        }
    }
}


// A year's report of appendix 1 as the report program makes it, opened in the viewer. The two
// largest run only with TABVIEW_LARGE_REPORTS set (each takes a minute and gigabytes).
struct Size
{
    int records;
    bool large;
};
const Size kSizes[] = {{40000, false}, {167000, true}, {250000, true}};
// Only the size TABVIEW_REPORT_SIZE names, when it is set.
bool SkipSize(const Size& size)
{
    const char* only = std::getenv("TABVIEW_REPORT_SIZE");
    return only != nullptr && std::atoi(only) != size.records;
}

bool SkipLarge(const Size& size)
{
    return (size.large && std::getenv("TABVIEW_LARGE_REPORTS") == nullptr) || SkipSize(size);
}

// A year's appendix 1 of `records` records opened in the viewer, printed on a turned page as
// its blank lays it out.
wxRichTextCtrl* OpenYear(Viewer& viewer, const std::string& dir, int records)
{
    wxGetApp().m_Printing->SetLandscape(true);
    // Each its own output: the viewer takes a file already open for the document it has.
    return viewer.Open(tabviewtest::Appendix1Data(dir, records), kQuillon + "/blanks", "Pril1",
                       dir + "/year" + std::to_string(records) + ".txt");
}

// The printout of a print to sheets of A4 turned, at 72 units to the inch as the screen's, and
// its pages; `images` has a sheet for each page (1-based) of `draw`, drawn as it prints.
struct Sheet
{
    std::vector<TabviewPageBreaks::Page> pages;
    std::vector<wxImage> images;
    wxRect text;  // the text area of a page
};
// `printout` laid out on sheets of A4 turned, at 72 units to the inch as the screen's, and pages
// `draw` drawn, each on a sheet of its own; `text` the text area of a page.
void OnSheets(wxRichTextPrintout& printout, const std::vector<int>& draw, std::vector<wxImage>& images, wxRect& text)
{
    const int width = 842, height = 595;
    printout.SetPPIScreen(72, 72);
    printout.SetPPIPrinter(72, 72);
    printout.SetPageSizePixels(width, height);
    printout.SetPageSizeMM(297, 210);
    printout.SetPaperRectPixels(wxRect(0, 0, width, height));
    auto onSheet = [&](wxImage& image, const std::function<void()>& then) {
        image = wxImage(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 255, 255, 255);
        wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromImage(image));
        printout.SetDC(&dc);
        then();
        printout.SetDC(nullptr);
    };
    wxImage laid;
    onSheet(laid, [&] {
        printout.OnPreparePrinting();
        wxRect header, footer;
        printout.CalculateScaling(printout.GetDC(), text, header, footer);
    });
    for (const int page : draw) {
        images.emplace_back();
        onSheet(images.back(), [&] {
            printout.OnBeginDocument(page, page);
            printout.OnPrintPage(page);
            printout.OnEndDocument();
        });
    }
}

Sheet PrintSheets(TabviewApp& app, wxRichTextCtrl* ctrl, const std::vector<int>& draw)
{
    Sheet sheet;
    std::unique_ptr<wxRichTextPrintout> printout(tabviewtest::TextPrintout(*app.m_Printing));
    auto* own = dynamic_cast<TabviewPrintout*>(printout.get());
    if (own == nullptr)
        return sheet;
    printout->SetRichTextBuffer(&ctrl->GetBuffer());
    OnSheets(*printout, draw, sheet.images, sheet.text);
    sheet.pages = own->Pages();
    return sheet;
}

// The rows of the sheet with ink on them, between `top` and `bottom`.
int InkRows(const wxImage& image, int top, int bottom)
{
    int rows = 0;
    for (int y = std::max(0, top); y < std::min(image.GetHeight(), bottom); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) < 200) {
                ++rows;
                break;
            }
    return rows;
}

// Every record and the total reach the pages of a year's report: the pages follow each other
// without a gap or an overlap to the text's end, each record's row is on exactly one page, and
// one of the last two pages holds the total. A page is drawn where it stands on the sheet
// however far down the text it is: its first and last rows have ink. (Past some 8 million
// units down the text, page 12,652 of 250,000 records, the drawing lost the rows: the last
// 3,292 records and the total were blank pages.)
TEST_F(ViewerPrint, EveryRecordAndTheTotalReachThePagesOfAYearsReport)
{
    TabviewApp& app = wxGetApp();
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.records);
        if (SkipLarge(size))
            continue;
        wxRichTextCtrl* ctrl = OpenYear(*viewer, home.dir, size.records);
        ASSERT_NE(ctrl, nullptr);
        const Sheet laid = PrintSheets(app, ctrl, {});
        const auto& pages = laid.pages;
        ASSERT_GT(pages.size(), 1u);
        long at = 0;
        for (size_t k = 0; k < pages.size(); ++k) {
            ASSERT_EQ(pages[k].start, at) << "page " << k + 1;
            ASSERT_GE(pages[k].end, pages[k].start) << "page " << k + 1;
            at = pages[k].end + 1;
        }
        EXPECT_GE(at, ctrl->GetLastPosition());
        // Each paragraph on the page its start falls on, in one walk.
        const wxString row = wxString::FromUTF8("ул. Садовая");
        const wxString total = wxString::FromUTF8("Всего происшествий: ") + std::to_string(size.records);
        size_t page = 0;
        int rows = 0;
        size_t totalPage = 0;
        for (auto node = ctrl->GetBuffer().GetChildren().GetFirst(); node; node = node->GetNext()) {
            auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
            if (para == nullptr)
                continue;
            while (page + 1 < pages.size() && pages[page].end < para->GetRange().GetStart())
                ++page;
            const wxString text = para->GetTextForRange(para->GetRange());
            rows += text.Contains(row) ? 1 : 0;
            if (text.Contains(total))
                totalPage = page + 1;
        }
        EXPECT_EQ(rows, size.records);
        EXPECT_GE(totalPage + 1, pages.size()) << "the total is on page " << totalPage << " of " << pages.size();
        const std::vector<int> drawn = {1, static_cast<int>(pages.size()) / 2, static_cast<int>(pages.size())};
        const Sheet sheets = PrintSheets(app, ctrl, drawn);
        ASSERT_EQ(sheets.images.size(), drawn.size());
        for (size_t k = 0; k < drawn.size(); ++k) {
            SCOPED_TRACE(drawn[k]);
            const TabviewPageBreaks::Page& p = sheets.pages[static_cast<size_t>(drawn[k] - 1)];
            // The page's first and last rows that print something (the text ends with an empty
            // line), where they stand on the sheet: a row that began on the page before goes on
            // at the top of this one.
            wxRichTextParagraph* first = nullptr;
            wxRichTextParagraph* last = nullptr;
            for (auto node = p.first; node; node = node->GetNext())
                if (auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph)) {
                    if (para->GetRange().GetStart() > p.end)
                        break;
                    // What of it is on the page (a row broken over two pages goes on at the top).
                    wxRichTextRange on = para->GetRange();
                    on.LimitTo(wxRichTextRange(p.start, p.end));
                    if (para->GetTextForRange(on).Strip(wxString::both).empty())
                        continue;
                    first = first != nullptr ? first : para;
                    last = para;
                }
            ASSERT_NE(first, nullptr) << "a page of nothing";
            const wxImage& image = sheets.images[k];
            auto band = [&](wxRichTextParagraph* para) {
                const int top = para->GetPosition().y - p.offset;
                return InkRows(image, std::max(top, 0), top + para->GetCachedSize().y);
            };
            EXPECT_GT(band(first), 0) << "the first row is blank";
            if (std::getenv("TABVIEW_PAGE_SHOTS"))
                image.SaveFile(wxString::Format("%s/page%d.png", std::getenv("TABVIEW_PAGE_SHOTS"), drawn[k]),
                               wxBITMAP_TYPE_PNG);
            EXPECT_GT(band(last), 0) << "the last row is blank";
        }
    }
}

// A table of one style held as its bytes and lines breaks into the pages the printouts break
// the laid-out text into, page for page, from the measures of that style on the same paper: a
// year's table of appendix 1 as plain text, whose rows wrap on the sheet, and the same with its
// rows cut short enough to fit.
TEST_F(ViewerPrint, ATableHeldAsItsLinesBreaksIntoThePagesOfItsLaidOutText)
{
    TabviewApp& app = wxGetApp();
    wxRichTextCtrl* year = OpenYear(*viewer, home.dir, 4000);
    ASSERT_NE(year, nullptr);
    const std::string whole(year->GetValue().utf8_str());
    std::string narrow;
    {
        std::istringstream in(whole);
        for (std::string row; std::getline(in, row);)
            narrow += std::string(wxString::FromUTF8(row).Left(90).utf8_str()) + "\n";
    }
    for (const bool wraps : {true, false}) {
        SCOPED_TRACE(wraps ? "rows that wrap" : "rows that fit");
        const std::string plain = home.dir + (wraps ? "/year-whole.txt" : "/year-narrow.txt");
        std::ofstream(plain, std::ios::binary) << (wraps ? whole : narrow);
        wxRichTextCtrl* ctrl = viewer->OpenText(plain);
        ASSERT_NE(ctrl, nullptr);
        TabviewLines lines;
        lines.Append(std::string(ctrl->GetValue().utf8_str()));
        ASSERT_EQ(lines.Chars(), ctrl->GetLastPosition());
        ASSERT_EQ(lines.Lines(), static_cast<long>(ctrl->GetBuffer().GetChildCount()));
        const Sheet laid = PrintSheets(app, ctrl, {});
        ASSERT_GT(laid.pages.size(), 10u);
        // The style's measures on this paper, from the paragraphs laid out in one row, and the
        // characters of a row from those cut where they were full.
        TabviewRowMeasures m;
        const wxRichTextObjectList& paras = ctrl->GetBuffer().GetChildren();
        m.top = paras.GetFirst()->GetData()->GetPosition().y;
        for (auto node = paras.GetFirst(); node; node = node->GetNext()) {
            auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
            ASSERT_NE(para, nullptr);
            const wxRichTextLineVector& rows = para->GetLines();
            if (rows.size() == 1 && para->GetRange().GetLength() > 1) {
                m.lineHeight = rows[0]->GetSize().y;
                m.firstY = rows[0]->GetPosition().y;
                m.extra = para->GetCachedSize().y - m.lineHeight;
            } else if (rows.size() > 1) {
                m.perRow = std::max(m.perRow, rows[0]->GetAbsoluteRange().GetLength());
            }
        }
        ASSERT_GT(m.lineHeight, 0);
        EXPECT_EQ(m.perRow > 0, wraps);
        const std::vector<TabviewLines::Page> own = lines.Pages(m, laid.text.y, laid.text.height);
        ASSERT_EQ(own.size(), laid.pages.size());
        int differ = 0;
        for (size_t k = 0; k < own.size(); ++k) {
            const auto& p = laid.pages[k];
            const long first = static_cast<long>(paras.IndexOf(p.first->GetData()));
            // A paragraph the library measured ends its last row before its LF.
            const auto [line, column] = lines.Where(own[k].end);
            const bool end = own[k].end == p.end || (own[k].end == p.end + 1 && column == lines.CharsOf(line));
            if ((own[k].start != p.start || !end || own[k].offset != p.offset || own[k].first != first) &&
                differ++ < 5)
                ADD_FAILURE() << "page " << k + 1 << ": " << own[k].start << ".." << own[k].end << " at "
                              << own[k].offset << " from line " << own[k].first << "; laid out " << p.start << ".."
                              << p.end << " at " << p.offset << " from paragraph " << first;
        }
        EXPECT_EQ(differ, 0);
    }
}

// Page `page` of a table held as its lines, drawn on `image` by `printout` with the page's text
// in `text`: every row of the page that holds more than blanks has ink, nothing is below the last
// row, and the page number is below the text.
void ExpectEveryRowInked(const TabviewLinesPrintout& printout, const TabviewLines& lines, int page, const wxImage& image,
                         const wxRect& text)
{
    const TabviewLines::Page& p = printout.Pages()[static_cast<size_t>(page - 1)];
    const int height = printout.Measures().lineHeight;
    // The rows of the page (those whose start is on it), and whether each holds a character.
    std::vector<bool> rows;
    for (long line = p.first; line < lines.Lines() && lines.StartOf(line) <= p.end; ++line) {
        const std::vector<long> starts = lines.Rows(line, printout.Measures().perRow);
        const wxString row = wxString::FromUTF8(std::string(lines.Line(line)));
        for (size_t k = 0; k < starts.size(); ++k) {
            if (lines.StartOf(line) + starts[k] < p.start || lines.StartOf(line) + starts[k] > p.end)
                continue;
            const long to = k + 1 < starts.size() ? starts[k + 1] : static_cast<long>(row.length());
            rows.push_back(!row.Mid(static_cast<size_t>(starts[k]), static_cast<size_t>(to - starts[k]))
                                .Strip(wxString::both)
                                .empty());
        }
    }
    ASSERT_FALSE(rows.empty());
    int blank = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        const int y = text.y + static_cast<int>(r) * height;
        blank += rows[r] && InkRows(image, y, y + height) == 0 ? 1 : 0;
    }
    EXPECT_EQ(blank, 0) << "rows of the page left blank, of " << rows.size();
    const int below = text.y + static_cast<int>(rows.size()) * height + 1;
    EXPECT_EQ(InkRows(image, below, text.GetBottom() + 1), 0) << "ink below the last row";
    EXPECT_GT(InkRows(image, text.GetBottom() + 1, image.GetHeight()), 0) << "no page number";
}

// A table held as its lines prints from them: a quarter of a million records and their total
// on pages that follow each other to the text's end, each page drawn at the page's own place
// however far down the table it stands (its first and last rows have ink, the total too, and
// the page number below), and a table whose rows are wider than the page with every row of a
// page drawn, none lost where it wraps.
TEST_F(ViewerPrint, ATableHeldAsItsLinesPrintsEveryRowOfEachPage)
{
    TabviewApp& app = wxGetApp();
    const wxFont font(wxFontInfo(8).FaceName("Monospace"));
    struct Case
    {
        long records;
        int width;  // characters of a record's row
    };
    for (const Case c : {Case{250000, 60}, Case{300, 200}}) {
        SCOPED_TRACE(c.records);
        TabviewLines lines;
        for (long r = 1; r <= c.records; ++r) {
            std::string row = "| " + std::to_string(r) + " | ул. Садовая, д. " + std::to_string(r % 300 + 1) + " |";
            while (static_cast<int>(wxString::FromUTF8(row).length()) < c.width)
                row += " Нет связи |";
            lines.Append(row + "\n");
        }
        lines.Append("Всего происшествий: " + std::to_string(c.records));
        std::unique_ptr<wxPrintout> made(app.m_Printing->CreateLinesPrintout(lines, font));
        auto* printout = dynamic_cast<TabviewLinesPrintout*>(made.get());
        ASSERT_NE(printout, nullptr);
        std::vector<wxImage> none;
        wxRect text;
        OnSheets(*printout, {}, none, text);
        const std::vector<TabviewLines::Page> pages = printout->Pages();
        ASSERT_GT(pages.size(), 3u);
        long at = 0;
        for (size_t k = 0; k < pages.size(); ++k) {
            ASSERT_EQ(pages[k].start, at) << "page " << k + 1;
            at = pages[k].end + 1;
        }
        EXPECT_EQ(pages.back().end, lines.Chars());
        EXPECT_EQ(printout->Measures().perRow > 0, c.width > 150) << "rows wrap only where they are wider than the page";
        const std::vector<int> drawn = {1, static_cast<int>(pages.size()) / 2, static_cast<int>(pages.size())};
        std::vector<wxImage> images;
        OnSheets(*printout, drawn, images, text);
        ASSERT_EQ(images.size(), drawn.size());
        for (size_t k = 0; k < drawn.size(); ++k) {
            SCOPED_TRACE(drawn[k]);
            ExpectEveryRowInked(*printout, lines, drawn[k], images[k], text);
        }
        EXPECT_EQ(lines.Where(pages.back().end).first, lines.Lines() - 1) << "the total is not on the last page";
    }
}

// A table held as its lines prints in its styles: a run set red on a row is drawn red from its
// first column on, the characters before it and the other rows black.
TEST_F(ViewerPrint, ATableHeldAsItsLinesPrintsInItsStyles)
{
    TabviewApp& app = wxGetApp();
    const wxFont font(wxFontInfo(8).FaceName("Monospace"));
    TabviewLines lines;
    TabviewLinesStyles styles(lines);
    lines.Append("| 1 | ул. Садовая, д. 1 | Нет связи |\n| 2 | ул. Садовая, д. 2 | Нет связи |\nВсего: 2");
    wxRichTextAttr red;
    red.SetTextColour(*wxRED);
    red.SetFontWeight(wxFONTWEIGHT_BOLD);
    const long from = lines.StartOf(1) + 6;
    styles.Apply(from, lines.StartOf(1) + lines.CharsOf(1), red);
    std::unique_ptr<TabviewLinesPrintout> printout(app.m_Printing->CreateLinesPrintout(lines, font, &styles));
    std::vector<wxImage> images;
    wxRect text;
    OnSheets(*printout, {1}, images, text);
    ASSERT_EQ(images.size(), 1u);
    const wxImage& image = images[0];
    const int height = printout->Measures().lineHeight;
    // The leftmost column of ink, and of red ink, in row `row`; -1 for none.
    auto leftmost = [&](int row, bool onlyRed) {
        for (int x = 0; x < image.GetWidth(); ++x)
            for (int y = text.y + row * height; y < text.y + (row + 1) * height; ++y) {
                const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                const bool ink = r < 160 || g < 160 || b < 160;
                if (onlyRed ? r > 150 && g < 90 && b < 90 : ink)
                    return x;
            }
        return -1;
    };
    EXPECT_EQ(leftmost(0, true), -1) << "red on a row left black";
    EXPECT_EQ(leftmost(2, true), -1) << "red on the total";
    ASSERT_GE(leftmost(1, false), 0);
    const int redFrom = leftmost(1, true);
    ASSERT_GE(redFrom, 0) << "the run is not red";
    // The run starts at its seventh column: "| 2 | " before it is black.
    EXPECT_GT(redFrom, leftmost(1, false) + 3 * (text.width / 200));
    EXPECT_GT(leftmost(0, false), -1);
}

// A line given a serif face three times the table's size is printed in that face, as tall as
// it: the first page holds fewer lines by the height it adds, the lines after it go on the next
// pages whole, and what was printed to a file names the face. A table in one face and size is
// laid out on its fixed rows, no line of it measured.
TEST_F(ViewerPrint, ALineInABiggerFacePrintsInItAndTakesItsHeightOfThePage)
{
    TabviewApp& app = wxGetApp();
    const wxFont font(wxFontInfo(8).FaceName("Monospace"));
    TabviewLines lines;
    TabviewLinesStyles styles(lines);
    for (int r = 1; r <= 200; ++r)
        lines.Append("| " + std::to_string(r) + " | ул. Садовая, д. " + std::to_string(r) + " | Нет связи |\n");
    lines.Append("Всего происшествий: 200");
    // The lines each page of a printout starts with.
    struct Laid
    {
        std::vector<long> firsts;
        std::vector<TabviewRowsApart> apart;
        int lineHeight = 0;
    };
    auto laid = [&] {
        std::unique_ptr<TabviewLinesPrintout> printout(app.m_Printing->CreateLinesPrintout(lines, font, &styles));
        std::vector<wxImage> none;
        wxRect text;
        OnSheets(*printout, {}, none, text);
        Laid l;
        long at = 0;
        for (const auto& page : printout->Pages()) {
            EXPECT_EQ(page.start, at);
            at = page.end + 1;
            l.firsts.push_back(lines.Where(page.start).first);
        }
        EXPECT_EQ(printout->Pages().back().end, lines.Chars()) << "the total is not on a page";
        l.apart = printout->Apart();
        l.lineHeight = printout->Measures().lineHeight;
        return l;
    };
    const Laid plain = laid();
    ASSERT_GT(plain.firsts.size(), 2u);
    EXPECT_TRUE(plain.apart.empty()) << "a table in one face and size was measured";

    wxRichTextAttr big;
    big.SetFontFaceName("DejaVu Serif");
    big.SetFontSize(3 * font.GetPointSize());
    styles.Apply(lines.StartOf(2), lines.StartOf(2) + lines.CharsOf(2), big);
    const Laid heading = laid();
    ASSERT_EQ(heading.apart.size(), 1u);
    EXPECT_EQ(heading.apart[0].line, 2);
    const int extra = heading.apart[0].height - heading.lineHeight;
    // Three times the size, with the spacing of every row: at least a row more.
    EXPECT_GE(extra, heading.lineHeight) << "the line is printed in the table's size";
    const long fewer = plain.firsts[1] - heading.firsts[1];
    EXPECT_GE(fewer, extra / heading.lineHeight) << "the first page holds as many lines";
    EXPECT_LE(fewer, extra / heading.lineHeight + 1);

    // Printed to a file: the serif face is in it, and only when a line is in it.
    const std::string printer = tabviewtest::FilePrinter();
    ASSERT_FALSE(printer.empty()) << "the desktop has no printer that prints to a file";
    const std::string file = home.dir + "/faces.ps";
    auto printed = [&] {
        std::filesystem::remove(file);
        PrintThroughTheDialog(app, printer, file, &lines, &styles);
        return ReadAll(file);
    };
    const std::string withHeading = printed();
    ASSERT_NE(withHeading.find("%%Page: "), std::string::npos);
    EXPECT_NE(withHeading.find("DejaVuSerif"), std::string::npos) << "the line is not printed in its face";
    styles.Apply(lines.StartOf(2), lines.StartOf(2) + lines.CharsOf(2), [&] {
        wxRichTextAttr back;
        back.SetFontFaceName(font.GetFaceName());
        back.SetFontSize(font.GetPointSize());
        return back;
    }());
    EXPECT_EQ(printed().find("DejaVuSerif"), std::string::npos);
}

// The preview of a table held as its lines opens on as many pages as its print lays out, and
// the page with the total and the last page, thousands of pages down a year's table, show every
// row as the preview draws them. (The text control's preview of 250,000 records lost the last
// 3,292 records and the total.)
TEST_F(ViewerPrint, ThePreviewOfATableHeldAsItsLinesShowsItsLastRecordsAndTheTotal)
{
    TabviewApp& app = wxGetApp();
    const wxFont font(wxFontInfo(8).FaceName("Monospace"));
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.records);
        if (SkipLarge(size))
            continue;
        wxRichTextCtrl* ctrl = OpenYear(*viewer, home.dir, size.records);
        ASSERT_NE(ctrl, nullptr);
        const TabviewLines lines = HeldAsLines(*ctrl);
        const LinesPreview open = PreviewOfLines(app, lines, font);
        ASSERT_NE(open.printout, nullptr);
        wxPreviewFrame* frame = open.frame;
        wxPrintPreviewBase* shown = open.shown;
        TabviewLinesPrintout* previewed = open.printout;
        EXPECT_NE(dynamic_cast<TabviewLinesPrintout*>(shown->GetPrintoutForPrinting()), nullptr);
        const int count = static_cast<int>(previewed->Pages().size());
        ASSERT_GT(count, 10);
        EXPECT_EQ(shown->GetMaxPage(), count);
        EXPECT_EQ(previewed->Pages().back().end, lines.Chars());

        // The preview's own printout, on sheets of the size the other printouts are checked on.
        const long total = lines.Find("Всего происшествий: " + std::to_string(size.records));
        ASSERT_GE(total, 0);
        TabviewLinesPrintout* printout = previewed;
        std::vector<wxImage> none;
        wxRect text;
        OnSheets(*printout, {}, none, text);
        const int sheets = static_cast<int>(printout->Pages().size());
        int totalPage = 0;
        for (int page = 1; page <= sheets; ++page)
            if (printout->Pages()[static_cast<size_t>(page - 1)].start <= total &&
                total <= printout->Pages()[static_cast<size_t>(page - 1)].end)
                totalPage = page;
        EXPECT_GE(totalPage + 1, sheets) << "the total is on page " << totalPage << " of " << sheets;
        const std::vector<int> drawn = {totalPage, sheets};
        std::vector<wxImage> images;
        OnSheets(*printout, drawn, images, text);
        ASSERT_EQ(images.size(), drawn.size());
        for (size_t k = 0; k < drawn.size(); ++k) {
            SCOPED_TRACE(drawn[k]);
            ExpectEveryRowInked(*printout, lines, drawn[k], images[k], text);
        }
        frame->Close(true);
        Pump();
    }
}

// A print to a file of the pages asked: every page of every range, each once, in the order
// asked, and nothing else (the count of the file's pages and the pages the viewer drew); a
// range past the end prints nothing, says why and leaves no file. "2-3" printed page 2 alone,
// "1,12651-12655" page 1 alone, a range far into the document nothing and no word. The same for
// the text control's printout and for the table held as its lines.
TEST_F(ViewerPrint, APrintToAFileHoldsExactlyThePagesAsked)
{
    TabviewApp& app = wxGetApp();
    const std::string printer = tabviewtest::FilePrinter();
    ASSERT_FALSE(printer.empty()) << "the desktop has no printer that prints to a file";
    for (const Size& size : kSizes) {
        for (const bool asLines : {false, true}) {
            SCOPED_TRACE(std::to_string(size.records) + (asLines ? " held as its lines" : ""));
            if (SkipLarge(size))
                continue;
            wxRichTextCtrl* ctrl = OpenYear(*viewer, home.dir, size.records);
            ASSERT_NE(ctrl, nullptr);
            const TabviewLines lines = asLines ? HeldAsLines(*ctrl) : TabviewLines();
            const std::string file = home.dir + "/pages.ps";
            // A print of every page prints them all, each once (how many the printer's pages are
            // is the printer's layout).
            auto printPages = [&] {
                std::filesystem::remove(file);
                PrintThroughTheDialog(app, printer, file, asLines ? &lines : nullptr);
                const std::string ps = ReadAll(file);
                size_t printed = 0;
                for (size_t at = ps.find("%%Page: "); at != std::string::npos; at = ps.find("%%Page: ", at + 1))
                    ++printed;
                return printed;
            };
            g_TypedRanges.clear();
            const size_t all = printPages();
            const int pages = static_cast<int>(app.m_Printing->LastPrinted().size());
            ASSERT_GT(pages, 10);
            EXPECT_EQ(all, static_cast<size_t>(pages));
            for (int k = 0; k < pages; ++k)
                ASSERT_EQ(app.m_Printing->LastPrinted()[static_cast<size_t>(k)], k + 1);
            const struct
            {
                const char* what;
                std::vector<std::pair<int, int>> ranges;  // 1-based, inclusive
            } cases[] = {
                {"the first", {{1, 1}}},
                {"2-3", {{2, 3}}},
                {"5-7", {{5, 7}}},
                {"the last", {{pages, pages}}},
                {"the middle", {{pages / 2, pages / 2 + 2}}},
                {"several", {{1, 1}, {pages - 4, pages}}},
                {"past the end", {{pages - 1, pages + 3}}},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.what);
                std::vector<GtkPageRange>& ranges = g_TypedRanges;
                ranges.clear();
                std::vector<int> asked;
                bool beyond = false;
                for (const auto& [from, to] : c.ranges) {
                    ranges.push_back({from - 1, to - 1});
                    for (int page = from; page <= to; ++page) {
                        beyond = beyond || page > pages;
                        asked.push_back(page);
                    }
                }
                TavrMessageBoxScript boxes;
                const size_t printed = printPages();
                ranges.clear();
                if (beyond) {
                    EXPECT_TRUE(app.m_Printing->LastPrinted().empty());
                    EXPECT_FALSE(std::filesystem::exists(file)) << "a print of no page left a file";
                    ASSERT_EQ(boxes.Count(), 1u);
                    EXPECT_EQ(boxes.LastText(), PagesBeyondText(pages + 1, pages));
                    continue;
                }
                EXPECT_EQ(boxes.Count(), 0u) << boxes.LastText();
                EXPECT_EQ(app.m_Printing->LastPrinted(), asked);
                EXPECT_EQ(printed, asked.size());
            }
        }
    }
}

// A long print tells how far it has come in a box over the window, with Cancel, and the window
// goes on painting meanwhile; Cancel stops it and leaves no part of the file. (All 12,821 pages
// took 12.7 minutes without a word, the frame a grey rectangle where the print dialog stood.)
// The same for the text control's printout and for the table held as its lines.
TEST_F(ViewerPrint, ALongPrintShowsItsProgressAndItsCancelLeavesNoFile)
{
    TabviewApp& app = wxGetApp();
    const std::string printer = tabviewtest::FilePrinter();
    ASSERT_FALSE(printer.empty()) << "the desktop has no printer that prints to a file";
    wxRichTextCtrl* ctrl = OpenYear(*viewer, home.dir, 40000);
    ASSERT_NE(ctrl, nullptr);
    TabviewLinesView* view = app.m_Frame->GetLinesView();
    ASSERT_NE(view, nullptr);
    const TabviewLines lines = HeldAsLines(*ctrl);
    for (const bool asLines : {false, true}) {
        SCOPED_TRACE(asLines ? "a table held as its lines" : "the viewer's own table");
        const int paintsBefore = view->Paints();
        std::vector<wxString> told;
        const auto after = TabviewProgress::s_BoxAfter;
        TabviewProgress::s_BoxAfter = std::chrono::milliseconds(0);
        TabviewProgress::s_OnBox = [&](wxProgressDialog& box) {
            told.push_back(box.GetMessage());
            view->Refresh();
            if (told.size() == 40)
                if (wxWindow* cancel = box.FindWindow(wxID_CANCEL)) {
                    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                    click.SetEventObject(cancel);
                    cancel->GetEventHandler()->ProcessEvent(click);
                }
        };
        const std::string file = home.dir + "/year.ps";
        PrintThroughTheDialog(app, printer, file, asLines ? &lines : nullptr);
        TabviewProgress::s_OnBox = nullptr;
        TabviewProgress::s_BoxAfter = after;
        ASSERT_GE(told.size(), 40u);
        const wxString first = told.front();
        EXPECT_TRUE(first.StartsWith(wxString::FromUTF8("Печать: страница 1 из "))) << first;
        EXPECT_TRUE(app.m_Printing->LastCancelled());
        EXPECT_EQ(app.m_Printing->LastPrinted().size(), 40u);
        EXPECT_FALSE(std::filesystem::exists(file)) << "a cancelled print left its file";
        // The window went on painting its table while it printed.
        if (!asLines) {
            EXPECT_GE(view->Paints() - paintsBefore, 10) << "the window stopped painting";
        }
    }
}

// The boxes of the desktop's printing that tell of an error, closed; their count.
int CloseDesktopErrorBoxes()
{
    int closed = 0;
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w != nullptr; w = w->next)
        if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
            gtk_widget_destroy(GTK_WIDGET(w->data));
            ++closed;
        }
    g_list_free(all);
    return closed;
}

// A print to a file whose writing fails part of the way (a full disk: here the process may
// write no file past a few kilobytes, and a write past that fails with EFBIG as one on a full
// disk fails with ENOSPC) is told once and leaves no part of the file, as a cancelled print
// leaves none. The desktop first writes its pages into a spool file, then copies that into the
// file: a failed spool it takes for a print that went well (it left a file of no page), a
// failed copy it tells of itself. The same for the table held as its lines.
TEST_F(ViewerPrint, APrintWhoseWritingFailsLeavesNoFile)
{
    TabviewApp& app = wxGetApp();
    const std::string printer = tabviewtest::FilePrinter();
    ASSERT_FALSE(printer.empty()) << "the desktop has no printer that prints to a file";
    wxRichTextCtrl* ctrl = OpenYear(*viewer, home.dir, 4000);
    ASSERT_NE(ctrl, nullptr);
    const TabviewLines lines = HeldAsLines(*ctrl);
    struct rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    static struct rlimit s_Small;
    s_Small = was;
    s_Small.rlim_cur = 64 * 1024;
    const auto xfsz = std::signal(SIGXFSZ, SIG_IGN);
    // From the moment the desktop sends the spool whole, for the copy.
    g_type_class_unref(g_type_class_ref(GTK_TYPE_PRINT_OPERATION));
    const guint statusChanged = g_signal_lookup("status-changed", GTK_TYPE_PRINT_OPERATION);
    ASSERT_NE(statusChanged, 0u);
    for (const bool spool : {true, false})
        for (const bool asLines : {false, true}) {
            SCOPED_TRACE(std::string(spool ? "the spool fails" : "the copy into the file fails") +
                         (asLines ? ", a table held as its lines" : ", the viewer's own table"));
            const std::string file = home.dir + "/full-" + std::to_string(spool) + std::to_string(asLines) + ".ps";
            viewer->log->boxes.Clear();
            viewer->log->logged.clear();
            gulong hook = 0;
            if (spool)
                ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &s_Small), 0);
            else
                hook = g_signal_add_emission_hook(
                    statusChanged, 0,
                    [](GSignalInvocationHint*, guint, const GValue* params, gpointer) -> gboolean {
                        auto* op = GTK_PRINT_OPERATION(g_value_get_object(&params[0]));
                        if (gtk_print_operation_get_status(op) == GTK_PRINT_STATUS_SENDING_DATA)
                            ::setrlimit(RLIMIT_FSIZE, &s_Small);
                        return TRUE;
                    },
                    nullptr, nullptr);
            PrintThroughTheDialog(app, printer, file, asLines ? &lines : nullptr);
            ::setrlimit(RLIMIT_FSIZE, &was);
            if (hook != 0)
                g_signal_remove_emission_hook(statusChanged, hook);
            const int desktopBoxes = CloseDesktopErrorBoxes();
            EXPECT_FALSE(std::filesystem::exists(file)) << "a failed print left its file";
            // By the viewer's box, or by the toolkit's log (which shows a box) of the desktop's error.
            EXPECT_EQ(viewer->log->Told().size() + static_cast<size_t>(desktopBoxes), 1u)
                << "the failure is told once (the desktop's own boxes: " << desktopBoxes << ")";
        }
    std::signal(SIGXFSZ, xfsz);
}

// A table whose rows do not fit an upright page is printed on a turned one, whatever the
// document or the page setup asked, and the page setup says so; one that fits stays upright.
// (A portrait print of appendix 1 wrapped every row, its fault column under the number
// column.)
TEST_F(ViewerPrint, ATableTooWideForAnUprightPageIsPrintedTurned)
{
    TabviewApp& app = wxGetApp();
    for (const Report& r : {Report{"Pril1", true}, Report{"Pril1NoErr", false}, Report{"Pril3", true}}) {
        SCOPED_TRACE(r.blank);
        wxRichTextCtrl* ctrl = viewer->Open(kQuillon + "/tests/data/reports/" + r.blank + ".lbt", kQuillon + "/blanks",
                                           r.blank, home.dir + "/" + r.blank + "-turn.txt");
        ASSERT_NE(ctrl, nullptr);
        // Upright, as a page setup or a document's header may ask.
        app.m_Landscape = 0;
        app.m_Printing->SetLandscape(false);
        EXPECT_EQ(app.FitOrientation(), r.landscape);
        EXPECT_EQ(app.m_Printing->GetPrintData()->GetOrientation() == wxLANDSCAPE, r.landscape);
        EXPECT_EQ(app.m_Landscape, r.landscape ? 1 : 0);
        if (r.landscape) {
            // Turned, none of its rows breaks.
            const Laid laid = Preview(app, ctrl, 70, "");
            EXPECT_TRUE(laid.landscape);
            EXPECT_EQ(laid.broken, 0);
        }
    }
}

// A sheet's size as a context rounds it to millimetres is that of its paper, whichever way the
// context rounded it and turned as the page is; a size of no paper stays as it is.
TEST_F(ViewerPrint, ASheetRoundedToMillimetresIsItsPapersSize)
{
    const struct
    {
        wxSize mm, tenths;
    } cases[] = {
        {{215, 279}, {2159, 2794}}, {{216, 279}, {2159, 2794}}, {{279, 216}, {2794, 2159}},
        {{210, 297}, {2100, 2970}}, {{297, 210}, {2970, 2100}}, {{123, 77}, {1230, 770}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mm.x) + "x" + std::to_string(c.mm.y));
        EXPECT_EQ(PaperTenths(c.mm), c.tenths);
    }
}

// The text of each page of the PDF `file`, as pdftotext reads it (its layout kept).
std::vector<std::string> PdfPages(const std::string& file)
{
    const std::string text = file + ".txt";
    std::filesystem::remove(text);
    const std::string command = "pdftotext -layout -enc UTF-8 '" + file + "' '" + text + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    std::vector<std::string> pages;
    std::istringstream in(ReadAll(text));
    for (std::string page; std::getline(in, page, '\f');)
        pages.push_back(page);
    return pages;
}

// The first line of `text` that holds more than blanks, its blanks squeezed to one.
std::string FirstWords(std::string_view text)
{
    std::istringstream in{std::string(text)};
    for (std::string row; std::getline(in, row);) {
        std::istringstream words(row);
        std::string squeezed;
        for (std::string word; words >> word;)
            squeezed += (squeezed.empty() ? "" : " ") + word;
        if (!squeezed.empty())
            return squeezed;
    }
    return {};
}

// The preview and every print of a table lay its pages out alike: on A4 upright and turned and
// on letter, for appendix 1 of 60 and of 2,000 records and for one with a line in a face three
// times the table's size, the print to a PDF file has the pages the preview counts, each
// starting with the row the preview's page starts with, the total on the last page and no page
// holding only its number. (The 60 records printed turned on A4 made 6 pages, their rows some
// 1.46 times further apart than the preview's 4 showed, the sixth nothing but "Страница 6";
// a range 3-9 was refused for a document "of 6 pages" while the preview said 4.)
TEST_F(ViewerPrint, ThePrintHasThePagesOfItsPreview)
{
    TabviewApp& app = wxGetApp();
    const std::string printer = tabviewtest::FilePrinter();
    ASSERT_FALSE(printer.empty()) << "the desktop has no printer that prints to a file";
    const struct
    {
        const char* paper;
        wxPaperSize id;
        bool landscape;
        int dpi;  // the resolution asked: the preview scales from it, the file's printer keeps 300
    } papers[] = {{"A4 upright", wxPAPER_A4, false, 300},
                  {"A4 turned", wxPAPER_A4, true, 300},
                  {"A4 turned, previewed at 1200 dpi", wxPAPER_A4, true, 1200},
                  {"letter", wxPAPER_LETTER, true, 300}};
    const struct
    {
        int records;
        bool taller;
    } tables[] = {{60, false}, {2000, false}, {60, true}};
    for (const auto& t : tables) {
        wxGetApp().m_Printing->SetLandscape(true);
        ASSERT_NE(OpenYear(*viewer, home.dir, t.records), nullptr);
        TabviewDoc& doc = Viewer::Table();
        const TabviewLines& lines = doc.Lines();
        if (t.taller) {
            wxRichTextAttr big;
            big.SetFontSize(3 * doc.TableFont().GetPointSize());
            ASSERT_TRUE(doc.Styles().Apply(lines.StartOf(12), lines.StartOf(12) + lines.CharsOf(12), big));
        }
        const std::string total = "Всего происшествий: " + std::to_string(t.records);
        for (const auto& paper : papers) {
            SCOPED_TRACE(std::to_string(t.records) + (t.taller ? " with a taller line, " : ", ") + paper.paper);
            for (wxPrintData* data : {app.m_Printing->GetPrintData(), &app.m_Printing->GetPageSetupData()->GetPrintData()}) {
                data->SetPaperId(paper.id);
                data->SetQuality(paper.dpi);
            }
            app.m_Printing->GetPageSetupData()->SetPaperId(paper.id);
            app.m_Printing->SetLandscape(paper.landscape);

            const LinesPreview open = PreviewOfLines(app, lines, doc.TableFont(), &doc.Styles());
            ASSERT_NE(open.printout, nullptr);
            const std::vector<TabviewLines::Page> pages = open.printout->Pages();
            EXPECT_EQ(open.shown->GetMaxPage(), static_cast<int>(pages.size()));
            open.frame->Close(true);
            Pump();

            const std::string file = home.dir + "/pages.pdf";
            std::filesystem::remove(file);
            g_TypedRanges.clear();
            const wxFont font = doc.TableFont();
            PrintThroughTheDialog(app, printer, file, &lines, &doc.Styles(), &font, "pdf");
            const std::vector<std::string> printed = PdfPages(file);
            ASSERT_FALSE(printed.empty()) << "no pages in " << file;
            EXPECT_EQ(printed.size(), pages.size()) << "the preview counted " << pages.size();
            // A page's first row: on an upright page the start of a record wrapped.
            for (size_t k = 0; k < std::min(printed.size(), pages.size()); ++k) {
                const std::string first = FirstWords(printed[k]);
                EXPECT_FALSE(first.empty()) << "page " << k + 1 << " is blank";
                EXPECT_EQ(FirstWords(lines.Text(pages[k].start, pages[k].end)).rfind(first, 0), 0u)
                    << "page " << k + 1 << " starts with " << first;
            }
            EXPECT_NE(printed.back().find(total), std::string::npos) << "the total is not on the last page";
            EXPECT_NE(FirstWords(printed.back()), "Страница " + std::to_string(printed.size()))
                << "a page of only its number";
            // A range past the end is refused for the count the preview shows.
            const int count = static_cast<int>(pages.size());
            g_TypedRanges = {{count - 1, count + 1}};
            TavrMessageBoxScript boxes;
            std::filesystem::remove(file);
            PrintThroughTheDialog(app, printer, file, &lines, &doc.Styles(), &font, "pdf");
            g_TypedRanges.clear();
            EXPECT_FALSE(std::filesystem::exists(file));
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.LastText(), PagesBeyondText(count + 1, count));
        }
    }
}

}  // namespace

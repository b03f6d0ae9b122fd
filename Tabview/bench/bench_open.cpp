// A year's table of appendix 1 in the viewer: the form generator renders N records (5,000,
// 50,000 and 100,000) from a data file as the report program writes it, into the blank the
// report program installs; the viewer then opens the generated table, from the file to the
// window painted with its last record in view. Prints the viewer's time beside the
// generator's own time for the same table, their ratio, and the growth of the viewer's
// resident memory per record; then the print preview's layout of the same table (its
// pages counted) beside the viewer's open, a page drawn at the start and at the end, and the
// save of the table as a .tbl document. Needs an X display (Xvfb).
#include <benchmark/benchmark.h>

#include <wx/richtext/richtextctrl.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Tabview.h"
#include "TabviewFrame.h"
#include "TabviewPrint.h"

wxIMPLEMENT_APP_NO_MAIN(TabviewApp);

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

long RssKb()
{
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word)
        if (word == "VmRSS:") {
            long kb = 0;
            in >> kb;
            return kb;
        }
    return 0;
}

std::string Folder()
{
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/tabview-bench-XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    }
    return dir;
}

// Appendix 1's data file: header, N records of a lift's address, start, end, duration and
// one fault, the closing totals.
std::string DataFile(int records)
{
    const std::string path = Folder() + "/pril1-" + std::to_string(records) + ".lbt";
    std::ofstream out(path, std::ios::binary);
    out << "&1;01.01.2026\n&2;31.12.2026\n&3;Управляющая компания\n";
    static const char* const faults[] = {"Нет связи с лифтом", "Неисправность цепи безопасности",
                                         "Открыта дверь шахты", "Остановка кабины между этажами"};
    char buf[512];
    for (int r = 0; r < records; ++r) {
        std::snprintf(buf, sizeof buf,
                      "$1;%d$2;г. Москва, ул. Садовая, д. %d, под. %d, лифт %d$3;%02d.%02d.2026 10:%02d"
                      "$4;%02d.%02d.2026 11:%02d$5;1ч%dм\n$6;%s\n@\n",
                      r + 1, r % 300 + 1, r % 5 + 1, r % 3 + 1, r % 28 + 1, r % 12 + 1, r % 60, r % 28 + 1,
                      r % 12 + 1, r % 60, r % 60, faults[r % 4]);
        out << buf;
    }
    out << ">\n$10;" << records << "$50;100ч@\n";
    return path;
}

// One run of the form generator of this build, as the viewer starts it; its wall time.
double Blankgen(const std::string& data, const std::string& output)
{
    std::vector<std::string> args = {std::string(TAVR_BINARY_DIR) + "/Blankgen/Blankgen", "-o" + output,
                                     "-i" + data, "-p" + std::string(TAVR_SOURCE_DIR) + "/Quillon/blanks/",
                                     "-bPril1", "-fParDisp.Dat"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = Seconds(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

void Pump()
{
    for (int k = 0; k < 5; ++k)
        wxTheApp->Yield(true);
}

long g_BaseKb = 0;  // the viewer's resident memory with no table open

bool StartViewer()
{
    static bool started = false;
    if (started)
        return true;
    static int argc = 1;
    static char name[] = "Tabview";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new TabviewApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return false;
    Pump();
    g_BaseKb = RssKb();
    started = true;
    return true;
}

void BM_OpenAppendix1(benchmark::State& state)
{
    if (!std::getenv("DISPLAY") || !StartViewer()) {
        state.SkipWithError("needs an X display");
        return;
    }
    const int records = static_cast<int>(state.range(0));
    const std::string data = DataFile(records);
    const std::string table = Folder() + "/pril1-" + std::to_string(records) + ".tbl";
    const double blankgen = Blankgen(data, table);
    if (blankgen < 0) {
        state.SkipWithError("the form generator failed");
        return;
    }
    TabviewApp& app = wxGetApp();
    double viewer = 0, preview = 0, firstPage = 0, lastPage = 0, save = 0;
    long rss = 0;
    int pages = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        app.m_DocManager->CreateDocument(wxString::FromUTF8(table), wxDOC_SILENT);
        wxRichTextCtrl* ctrl = app.m_Frame->GetRCtrl();
        if (ctrl == nullptr) {
            state.SkipWithError("the table was not opened");
            return;
        }
        ctrl->ShowPosition(ctrl->GetLastPosition());
        ctrl->Update();
        Pump();
        viewer = Seconds(start);
        state.SetIterationTime(viewer);
        rss = RssKb() - g_BaseKb;

        // Saved as a .tbl document: every character's attributes read once, in order.
        const auto saving = Clock::now();
        if (wxDocument* doc = app.m_DocManager->GetCurrentDocument())
            doc->OnSaveDocument(wxString::FromUTF8(Folder() + "/saved.tbl"));
        save = Seconds(saving);

        // The print preview lays a copy of the whole table out on pages, as the printing
        // object makes it.
        const auto layout = Clock::now();
        wxRichTextBuffer copy(ctrl->GetBuffer());
        TabviewPrintout printout("Tabview");
        printout.SetRichTextBuffer(&copy);
        wxBitmap page(800, 1130);
        wxMemoryDC dc(page);
        printout.SetDC(&dc);
        printout.SetPageSizePixels(800, 1130);
        printout.SetPPIScreen(96, 96);
        printout.SetPPIPrinter(96, 96);
        printout.SetPaperRectPixels(wxRect(0, 0, 800, 1130));
        printout.OnPreparePrinting();
        int minPage = 0, maxPage = 0, from = 0, to = 0;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        pages = maxPage;
        preview = Seconds(layout);
        // A page drawn, the first and the last: printing all of them is linear when the last
        // costs what the first does.
        auto drawn = Clock::now();
        printout.OnPrintPage(1);
        firstPage = Seconds(drawn);
        drawn = Clock::now();
        printout.OnPrintPage(maxPage);
        lastPage = Seconds(drawn);
        app.m_DocManager->CloseDocuments(false);
        Pump();
    }
    state.counters["records"] = records;
    state.counters["blankgen_s"] = blankgen;
    state.counters["viewer_s"] = viewer;
    state.counters["viewer_to_blankgen"] = viewer / blankgen;
    state.counters["rss_kb_per_record"] = static_cast<double>(rss) / records;
    state.counters["pages"] = pages;
    state.counters["page_layout_s"] = preview;
    state.counters["first_page_s"] = firstPage;
    state.counters["save_s"] = save;
    state.counters["last_page_s"] = lastPage;
    std::printf("%6d records: viewer %.2f s, Blankgen %.2f s (ratio %.2f, target <= 3); memory %.1f KB a record; "
                "%d pages laid out in %.2f s (%.1f ms a page), page 1 drawn in %.1f ms, the last in %.1f ms; "
                "saved in %.2f s (%.2f us a record)\n",
                records, viewer, blankgen, viewer / blankgen, static_cast<double>(rss) / records, pages, preview,
                1000 * preview / std::max(1, pages), 1000 * firstPage, 1000 * lastPage, save, 1e6 * save / records);
    std::fflush(stdout);
}

BENCHMARK(BM_OpenAppendix1)->Arg(5000)->Arg(50000)->Arg(100000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

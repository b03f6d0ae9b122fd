// A year's table of appendix 1 in the viewer, beside the form generator's own time for the same
// table.
//
// BM_ViewerBesideBlankgen: the viewer is started as a process, as the report program starts it
// (data file, blank folder, blank, start field): it runs the form generator itself, opens what
// it made and shows it. Its time runs from its start to the moment it has nothing left to do
// with the table (its title names the table and it stays idle afterwards: the layouts and
// paints that the window's sizes bring are done). Beside it the form generator is run alone on
// the same data, each run of the one paired with a run of the other, in turns, on the same
// screen; the medians of the runs are printed with their ratio, the viewer's peak memory and
// its growth per record. Each size runs on an X screen of the benchmark's own, bare and under
// a window manager (openbox), since users have one: it places the frame and gives it passing
// sizes while it maps it.
//
// BM_WhereTheTableIsHeld: inside this process (needs DISPLAY), the heap a table opened in the
// viewer takes against its file, per line, and the share of it that the rich-text control's
// objects of a line take by their size alone.
//
// BM_PrintLayoutAndSave: inside this process (needs DISPLAY), the table opened in the
// viewer's window, saved as a .tbl document (its time beside the form generator's for the same
// table), then its print preview opened as the menu opens it (the pages laid out), its second
// and last page drawn; the process's peak memory with the preview open beside what it held
// before, and what it holds once the preview has closed.
//
// BM_UndoOfAWholeTable: inside this process (needs DISPLAY), the table opened in the viewer's
// window, all of it selected and a key typed over it, then the edit taken back: the process's
// peak while the undo puts the table back, above what it held before the table was opened,
// against the table's file.
//
// BM_TableHeldAsLines: the same table read through the .tbl reader into the viewer's table of
// lines and their styles (its bytes once, a line index and runs of styles, no window), the heap
// it takes against its file (the figure a view drawn from those lines holds for its table).
//
// TABVIEW_BENCH_RUNS sets the number of paired runs (5).
#include <benchmark/benchmark.h>

#include <wx/prntbase.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <malloc.h>

#include <cstring>

#include "Tabview.h"
#include "TabviewDoc.h"
#include "TabviewFrame.h"
#include "TabviewLines.h"
#include "TabviewLinesView.h"
#include "TabviewLinesStyles.h"
#include "TabviewProgress.h"
#include "TblFormat.h"

#include <wx/progdlg.h>

wxIMPLEMENT_APP_NO_MAIN(TabviewApp);

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

constexpr double kTargetRatio = 3.0;   // the viewer's time against the generator's, from
constexpr int kTargetFrom = 83500;     // this many records on (a smaller table's time is
                                       // mostly the toolkit's start)
constexpr double kTargetMemory = 1.3;  // the viewer's peak under a window manager against bare
constexpr double kTargetHeld = 3.0;    // what the viewer holds for a table against its file's size

std::string Folder()
{
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/tabview-bench-XXXXXX";
        if (mkdtemp(tmpl) == nullptr)
            return "/tmp";
        dir = tmpl;
        // Its tables take hundreds of megabytes: gone when the benchmark ends.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
    }
    return dir;
}

int Runs()
{
    const char* runs = std::getenv("TABVIEW_BENCH_RUNS");
    const int n = runs ? std::atoi(runs) : 5;
    return std::max(1, n);
}

// Appendix 1's data file: header, N records of a lift's address, start, end, duration and
// one fault, the closing totals.
std::string DataFile(int records)
{
    const std::string path = Folder() + "/pril1-" + std::to_string(records) + ".lbt";
    if (std::filesystem::exists(path))
        return path;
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

const std::string kBlankgen = std::string(TAVR_BINARY_DIR) + "/Blankgen/Blankgen";
const std::string kViewer = std::string(TAVR_BINARY_DIR) + "/Tabview/Tabview";
const std::string kBlanks = std::string(TAVR_SOURCE_DIR) + "/Quillon/blanks/";

// The arguments of the report program's start of the viewer, which it hands to the generator.
std::vector<std::string> ReportArgs(const std::string& data, const std::string& output)
{
    return {"-o" + output, "-i" + data, "-p" + kBlanks, "-bPril1", "-fParDisp.Dat"};
}

// The environment of this process with the given variables replaced.
class Env
{
public:
    explicit Env(const std::map<std::string, std::string>& set)
    {
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (set.count(name) == 0)
                m_Strings.push_back(entry);
        }
        for (const auto& [name, value] : set)
            m_Strings.push_back(name + "=" + value);
        for (auto& s : m_Strings)
            m_Ptrs.push_back(s.data());
        m_Ptrs.push_back(nullptr);
    }
    char** get() { return m_Ptrs.data(); }

private:
    std::vector<std::string> m_Strings;
    std::vector<char*> m_Ptrs;
};

// Starts a program; what it says on its standard error goes to the benchmark's log file (the
// toolkit's warnings, the screen script's), not between the figures.
pid_t Spawn(std::vector<std::string> args, Env& env)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string log = Folder() + "/stderr.log";
    posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), env.get());
    posix_spawn_file_actions_destroy(&files);
    return error == 0 ? pid : -1;
}

// Waits for a child; false when it did not exit with status 0. `peakKb` its peak resident memory.
bool Reap(pid_t pid, long* peakKb = nullptr)
{
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    if (peakKb)
        *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An X screen of the benchmark's own (the suite's screen script), with or without a window
// manager; stopped when the object goes.
class Screen
{
public:
    explicit Screen(bool wm)
    {
        m_Dir = Folder() + (wm ? "/screen-wm" : "/screen");
        std::filesystem::create_directories(m_Dir);
        const std::string file = m_Dir + "/display";
        std::filesystem::remove(file);
        std::vector<std::string> args = {std::string(TAVR_SOURCE_DIR) + "/scripts/xvfb-screen"};
        if (wm)
            args.push_back("--wm");
        args.insert(args.end(), {"1366x768", "sh", "-c", "echo \"$DISPLAY $$\" > '" + file + ".part' && mv '" +
                                                              file + ".part' '" + file + "' && exec sleep 100000"});
        Env env({});
        m_Pid = Spawn(args, env);
        for (int k = 0; k < 300 && m_Pid > 0; ++k) {
            std::ifstream in(file);
            if (in >> m_Display >> m_Holder)
                return;
            m_Display.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~Screen()
    {
        // The screen script stops its server (and window manager) once its command has ended.
        if (m_Holder > 0)
            kill(m_Holder, SIGTERM);
        if (m_Pid > 0)
            Reap(m_Pid);
    }
    const std::string& Display() const { return m_Display; }

private:
    std::string m_Dir;
    std::string m_Display;
    pid_t m_Pid = -1;
    pid_t m_Holder = -1;
};

// CPU time a process has used, in seconds (its scheduler's count, finer than the tick).
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e9;
}

// Whether a window whose title holds `title` is on the screen.
bool TitleShown(const std::string& display, const std::string& title)
{
    Env env({{"DISPLAY", display}});
    const pid_t pid = Spawn({"sh", "-c", "xdotool search --name '" + title + "' >/dev/null 2>&1"}, env);
    return pid > 0 && Reap(pid);
}

struct Timed
{
    double seconds = -1;  // below 0: the run failed
    long peakKb = 0;
};

Timed BlankgenRun(const std::string& data, const std::string& output)
{
    std::vector<std::string> args = {kBlankgen};
    for (auto& a : ReportArgs(data, output))
        args.push_back(a);
    Env env({});
    const auto start = Clock::now();
    const pid_t pid = Spawn(args, env);
    Timed t;
    if (pid > 0 && Reap(pid, &t.peakKb))
        t.seconds = Seconds(start);
    return t;
}

// The viewer from its start to the moment it is done with the table: its title names the table
// and then it stays idle for a while (a layout or paint keeps it busy; a blinking caret does not).
Timed ViewerRun(const std::string& display, const std::string& data, const std::string& output, bool report = true)
{
    const std::string home = Folder() + "/home";
    std::filesystem::create_directories(home);
    Env env({{"DISPLAY", display},
             {"HOME", home},
             {"PATH", std::string(TAVR_BINARY_DIR) + "/Blankgen:" + std::getenv("PATH")}});
    std::vector<std::string> args = {kViewer};
    if (report)
        for (auto& a : ReportArgs(data, output))
            args.push_back(a);
    const auto start = Clock::now();
    const pid_t pid = Spawn(args, env);
    Timed t;
    if (pid <= 0)
        return t;
    const std::string title = report ? " - Tabview" : "Tabview";
    bool shown = false;
    for (int k = 0; k < 4000 && !shown; ++k) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return t;
        shown = TitleShown(display, title);
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (shown) {
        double ready = Seconds(start);
        constexpr auto kStep = std::chrono::milliseconds(10);
        constexpr double kQuiet = 1.5;  // seconds without work that end the run
        double cpu = CpuSeconds(pid);
        auto at = Clock::now();
        for (;;) {
            std::this_thread::sleep_for(kStep);
            const double now = CpuSeconds(pid);
            const double wall = Seconds(at);
            at = Clock::now();
            // Busy for a third of the step at least: work, not a caret's blink.
            if (now - cpu >= wall / 3)
                ready = Seconds(start);
            cpu = now;
            if (Seconds(start) - ready > kQuiet || Seconds(start) > 300)
                break;
        }
        t.seconds = ready;
    }
    kill(pid, SIGTERM);
    long peak = 0;
    Reap(pid, &peak);
    t.peakKb = peak;
    if (!shown)
        t.seconds = -1;
    return t;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return 0;
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The bare screen's figures of each size, for the window manager's runs.
struct Figures
{
    double ratio = 0;
    long peakKb = 0;
};
std::map<int, Figures>& BareFigures()
{
    static std::map<int, Figures> f;
    return f;
}

void BM_ViewerBesideBlankgen(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    const bool wm = state.range(1) != 0;
    const char* where = wm ? "openbox" : "bare";
    const Screen screen(wm);
    if (screen.Display().empty()) {
        state.SkipWithError("no X screen of its own (Xvfb, openbox)");
        return;
    }
    const std::string data = DataFile(records);
    const std::string byViewer = Folder() + "/viewer-" + std::to_string(records) + ".tbl";
    const std::string byBlankgen = Folder() + "/blankgen-" + std::to_string(records) + ".tbl";
    // The viewer without a table: what every table's memory is counted above.
    const Timed empty = ViewerRun(screen.Display(), data, byViewer, false);
    std::vector<double> viewer, blankgen, ratios;
    std::vector<double> peaks, blankgenPeaks;
    for (auto _ : state) {
        for (int run = 0; run < Runs(); ++run) {
            Timed v, b;
            // In turns, so that a slower spell of the machine falls on both alike.
            if (run % 2 == 0) {
                b = BlankgenRun(data, byBlankgen);
                v = ViewerRun(screen.Display(), data, byViewer);
            } else {
                v = ViewerRun(screen.Display(), data, byViewer);
                b = BlankgenRun(data, byBlankgen);
            }
            if (v.seconds < 0 || b.seconds < 0) {
                state.SkipWithError("a run failed (the viewer showed no table, or the form generator failed)");
                return;
            }
            viewer.push_back(v.seconds);
            blankgen.push_back(b.seconds);
            ratios.push_back(v.seconds / b.seconds);
            peaks.push_back(static_cast<double>(v.peakKb));
            blankgenPeaks.push_back(static_cast<double>(b.peakKb));
        }
        state.SetIterationTime(Median(viewer));
    }
    const double v = Median(viewer), b = Median(blankgen), r = Median(ratios);
    const long peak = static_cast<long>(Median(peaks));
    const double perRecord = static_cast<double>(peak - empty.peakKb) / records;
    state.counters["records"] = records;
    state.counters["viewer_s"] = v;
    state.counters["blankgen_s"] = b;
    state.counters["viewer_to_blankgen"] = r;
    state.counters["peak_mb"] = peak / 1024.0;
    state.counters["kb_per_record"] = perRecord;
    // What the viewer holds for the table (above the empty viewer) against the table's file,
    // beside the form generator's whole peak for the same table.
    std::error_code ec;
    const double fileKb = static_cast<double>(std::filesystem::file_size(byViewer, ec)) / 1024.0;
    const double held = fileKb > 0 ? static_cast<double>(peak - empty.peakKb) / fileKb : 0.0;
    const double blankgenPeak = Median(blankgenPeaks);
    state.counters["table_mb"] = fileKb / 1024.0;
    state.counters["held_to_table"] = held;
    state.counters["blankgen_peak_mb"] = blankgenPeak / 1024.0;
    std::printf("%7d records, %-7s: the table's file %.0f MB; the viewer holds %.1fx it (target <= %.1fx) [%s]; "
                "the form generator's peak %.0f MB\n",
                records, where, fileKb / 1024.0, held, kTargetHeld, held <= kTargetHeld ? "met" : "MISSED",
                blankgenPeak / 1024.0);
    std::printf("%7d records, %-7s: viewer %.2f s, Blankgen %.2f s (reference): %.2fx (min %.2f, max %.2f; ",
                records, where, v, b, r, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    if (records >= kTargetFrom)
        std::printf("target <= %.1fx) [%s]\n", kTargetRatio, r <= kTargetRatio ? "met" : "MISSED");
    else
        std::printf("the target of <= %.1fx holds from %d records)\n", kTargetRatio, kTargetFrom);
    std::printf("%7d records, %-7s: viewer's peak memory %.0f MB, %.2f KB a record above the empty viewer's %.0f MB",
                records, where, peak / 1024.0, perRecord, empty.peakKb / 1024.0);
    if (!wm) {
        BareFigures()[records] = {r, peak};
        std::printf(" (reference for openbox)\n");
    } else if (BareFigures().count(records)) {
        const Figures& bare = BareFigures()[records];
        const double m = static_cast<double>(peak) / static_cast<double>(bare.peakKb);
        std::printf("; %.2fx the bare figure %.0f MB (target <= %.1fx) [%s]\n", m, bare.peakKb / 1024.0, kTargetMemory,
                    m <= kTargetMemory ? "met" : "MISSED");
        state.counters["peak_to_bare"] = m;
    } else {
        std::printf("\n");
    }
    std::fflush(stdout);
}

// Bare before openbox for each size: the window manager's memory is told against the bare one.
BENCHMARK(BM_ViewerBesideBlankgen)
    ->Args({20000, 0})->Args({20000, 1})
    ->Args({83500, 0})->Args({83500, 1})
    ->Args({167000, 0})->Args({167000, 1})
    ->Args({250000, 0})->Args({250000, 1})
    ->ArgNames({"records", "wm"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ inside this process

void Pump()
{
    for (int k = 0; k < 5; ++k)
        wxTheApp->Yield(true);
}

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
    started = true;
    return true;
}

// A figure of this process's memory from /proc (VmRSS: resident now; VmHWM: its peak), in KB.
long Resident(const char* field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(std::string(field) + ":", 0) == 0)
            return std::atol(line.c_str() + std::strlen(field) + 1);
    return 0;
}

// The peak from here on (the kernel starts it again at what is resident now).
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A table opened in the viewer as the menu opens it, its window's work done: its document, or
// none when it was not opened.
TabviewDoc* OpenTable(const std::string& table)
{
    TabviewApp& app = wxGetApp();
    app.m_DocManager->CreateDocument(wxString::FromUTF8(table), wxDOC_SILENT);
    TabviewDoc* doc = app.m_Frame->GetTable();
    if (doc != nullptr)
        Pump();
    return doc;
}

constexpr double kTargetPreviewMemory = 4.0 / 3.0;  // a preview's peak against what the viewer holds

void BM_PrintLayoutAndSave(benchmark::State& state)
{
    if (!std::getenv("DISPLAY") || !StartViewer()) {
        state.SkipWithError("needs an X display");
        return;
    }
    const int records = static_cast<int>(state.range(0));
    const std::string data = DataFile(records);
    const std::string table = Folder() + "/inproc-" + std::to_string(records) + ".tbl";
    if (BlankgenRun(data, table).seconds < 0) {
        state.SkipWithError("the form generator failed");
        return;
    }
    const double generator = BlankgenRun(data, table).seconds;
    if (generator < 0) {
        state.SkipWithError("the form generator failed");
        return;
    }
    TabviewApp& app = wxGetApp();
    double preview = 0, firstPage = 0, lastPage = 0, save = 0;
    long holdsKb = 0, previewPeakKb = 0, afterKb = 0;
    double boxShown = -1;
    int pages = 0;
    for (auto _ : state) {
        if (OpenTable(table) == nullptr) {
            state.SkipWithError("the table was not opened");
            return;
        }

        // Saved as a .tbl document: every character's attributes read once, in order.
        const auto saving = Clock::now();
        if (wxDocument* doc = app.m_DocManager->GetCurrentDocument())
            doc->OnSaveDocument(wxString::FromUTF8(Folder() + "/saved.tbl"));
        save = Seconds(saving);

        // The print preview as the menu opens it: the whole table laid out on pages (a box
        // tells how far once it takes a second), the window opened on page 1. What the viewer
        // holds before, its peak while the preview is open, and what it holds once it has closed.
        Pump();
        holdsKb = Resident("VmRSS");
        ResetPeak();
        const auto layout = Clock::now();
        double boxAfter = -1;
        TabviewProgress::s_OnBox = [&](wxProgressDialog&) {
            if (boxAfter < 0)
                boxAfter = Seconds(layout);
        };
        wxPreviewFrame* frame = nullptr;
        wxCommandEvent open(wxEVT_MENU, ID_PREVIEW);
        app.m_Frame->OnPrintPreview(open);
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* f = wxDynamicCast(w, wxPreviewFrame))
                frame = f;
        preview = Seconds(layout);
        TabviewProgress::s_OnBox = nullptr;
        boxShown = boxAfter;
        state.SetIterationTime(preview);
        if (frame == nullptr) {
            state.SkipWithError("the preview did not open");
            return;
        }
        wxPrintPreviewBase* shown = frame->GetControlBar()->GetPrintPreview();
        pages = shown->GetMaxPage();
        // A page drawn, the second and the last: printing all of them is linear when the last
        // costs what the second does.
        auto drawn = Clock::now();
        shown->RenderPage(std::min(2, pages));
        firstPage = Seconds(drawn);
        drawn = Clock::now();
        shown->RenderPage(pages);
        lastPage = Seconds(drawn);
        previewPeakKb = Resident("VmHWM");
        frame->Close(true);
        Pump();
        malloc_trim(0);
        afterKb = Resident("VmRSS");
        app.m_DocManager->CloseDocuments(false);
        Pump();
    }
    state.counters["pages"] = pages;
    state.counters["page_layout_s"] = preview;
    state.counters["save_s"] = save;
    state.counters["save_to_generator"] = save / generator;
    state.counters["preview_peak_to_held"] = static_cast<double>(previewPeakKb) / static_cast<double>(holdsKb);
    std::printf("%7d records: the preview's box came %.2f s after the click\n", records, boxShown);
    std::printf("%7d records: the viewer holds %.0f MB, %.0f MB at most with its preview (%.2fx, target <= %.2fx), "
                "%.0f MB after it closed; saved in %.2f s, %.2fx the form generator's %.2f s (target <= %.1fx)\n",
                records, holdsKb / 1024.0, previewPeakKb / 1024.0, static_cast<double>(previewPeakKb) / holdsKb,
                kTargetPreviewMemory, afterKb / 1024.0, save, save / generator, generator, kTargetRatio);
    std::printf("%7d records: preview of %d pages open in %.2f s (%.1f ms a page), page 2 drawn in %.1f ms, the last in "
                "%.1f ms; saved in %.2f s (%.2f us a record)\n",
                records, pages, preview, 1000 * preview / std::max(1, pages), 1000 * firstPage, 1000 * lastPage, save,
                1e6 * save / records);
    std::fflush(stdout);
}

BENCHMARK(BM_PrintLayoutAndSave)->Arg(20000)->Arg(83500)->Arg(167000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What a table of `lines` lines held in `heldBytes` of the heap (`counted` of them the text, its
// index and its styles by their size) takes against its file, told and counted.
void TellHeld(benchmark::State& state, int records, const std::string& table, const char* what, double heldBytes,
              double lines, double counted)
{
    std::error_code ec;
    const double file = static_cast<double>(std::filesystem::file_size(table, ec));
    state.counters["held_to_table"] = file > 0 ? heldBytes / file : 0;
    std::printf("%7d records: the table's file %.0f MB, %.0f lines; %s %.1f MB, %.2fx the file "
                "(target <= %.1fx: %s), %.0f bytes a line (the text, its index and its styles by their size %.1f MB)\n",
                records, file / 1048576.0, lines, what, heldBytes / 1048576.0, file > 0 ? heldBytes / file : 0,
                kTargetHeld, file > 0 && heldBytes / file <= kTargetHeld ? "met" : "MISSED",
                lines > 0 ? heldBytes / lines : 0, counted / 1048576.0);
    std::fflush(stdout);
}

// Where the bytes of a table held in the viewer go: the heap the opened table takes (in this
// process, the allocator's own count, so that pages the kernel has not given back do not
// count), per line of the table and against its file, and how much of it the table's text, its
// line index and its styles take by their size.
void BM_WhereTheTableIsHeld(benchmark::State& state)
{
    if (!std::getenv("DISPLAY") || !StartViewer()) {
        state.SkipWithError("needs an X display");
        return;
    }
    const int records = static_cast<int>(state.range(0));
    const std::string table = Folder() + "/held-" + std::to_string(records) + ".tbl";
    if (BlankgenRun(DataFile(records), table).seconds < 0) {
        state.SkipWithError("the form generator failed");
        return;
    }
    TabviewApp& app = wxGetApp();
    double heldBytes = 0, lines = 0, counted = 0;
    for (auto _ : state) {
        malloc_trim(0);
        // Blocks this large are mapped apart from the heap's arena: both count.
        auto heap = [] { const struct mallinfo2 m = mallinfo2(); return m.uordblks + m.hblkhd; };
        const size_t before = heap();
        const auto opening = Clock::now();
        TabviewDoc* doc = OpenTable(table);
        if (doc == nullptr) {
            state.SkipWithError("the table was not opened");
            return;
        }
        state.SetIterationTime(Seconds(opening));
        heldBytes = static_cast<double>(heap()) - static_cast<double>(before);
        lines = static_cast<double>(doc->Lines().Lines());
        counted = static_cast<double>(doc->Lines().Held() + doc->Styles().Held());
        app.m_DocManager->CloseDocuments(false);
        Pump();
    }
    state.counters["bytes_per_line"] = lines > 0 ? heldBytes / lines : 0;
    TellHeld(state, records, table, "the viewer's heap for it", heldBytes, lines, counted);
}

BENCHMARK(BM_WhereTheTableIsHeld)->Arg(167000)->Arg(250000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_UndoOfAWholeTable(benchmark::State& state)
{
    if (!std::getenv("DISPLAY") || !StartViewer()) {
        state.SkipWithError("needs an X display");
        return;
    }
    const int records = static_cast<int>(state.range(0));
    const std::string table = Folder() + "/held-" + std::to_string(records) + ".tbl";
    if (!std::filesystem::exists(table) && BlankgenRun(DataFile(records), table).seconds < 0) {
        state.SkipWithError("the form generator failed");
        return;
    }
    TabviewApp& app = wxGetApp();
    long beforeKb = 0, peakKb = 0;
    for (auto _ : state) {
        malloc_trim(0);
        beforeKb = Resident("VmRSS");
        TabviewDoc* doc = OpenTable(table);
        TabviewLinesView* view = doc != nullptr ? app.m_Frame->GetLinesView() : nullptr;
        if (view == nullptr) {
            state.SkipWithError("the table was not opened");
            return;
        }
        const long chars = doc->Lines().Chars();
        view->SelectAll();
        view->Replace("x");
        Pump();
        malloc_trim(0);
        ResetPeak();
        const auto undoing = Clock::now();
        view->Undo();
        state.SetIterationTime(Seconds(undoing));
        peakKb = Resident("VmHWM");
        if (doc->Lines().Chars() != chars) {
            state.SkipWithError("the undo did not put the table back");
            return;
        }
        doc->Modify(false);
        app.m_DocManager->CloseDocuments(false);
        Pump();
    }
    std::error_code ec;
    const double file = static_cast<double>(std::filesystem::file_size(table, ec));
    const double peak = 1024.0 * static_cast<double>(peakKb - beforeKb);
    state.counters["undo_peak_to_table"] = file > 0 ? peak / file : 0;
    std::printf("%7d records: the table's file %.0f MB; an undo of all of it replaced peaks at %.0f MB above the "
                "viewer without it, %.2fx the file (target <= %.1fx: %s)\n",
                records, file / 1048576.0, peak / 1048576.0, file > 0 ? peak / file : 0, kTargetHeld,
                file > 0 && peak / file <= kTargetHeld ? "met" : "MISSED");
    std::fflush(stdout);
}

BENCHMARK(BM_UndoOfAWholeTable)->Arg(167000)->Arg(250000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What the table of lines holds for a year's table: the file read as the viewer reads it, each
// piece of text the reader hands out appended as UTF-8 and its attributes kept in runs.
void BM_TableHeldAsLines(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    const std::string table = Folder() + "/held-" + std::to_string(records) + ".tbl";
    if (!std::filesystem::exists(table) && BlankgenRun(DataFile(records), table).seconds < 0) {
        state.SkipWithError("the form generator failed");
        return;
    }
    double heldBytes = 0, lines = 0, counted = 0;
    for (auto _ : state) {
        malloc_trim(0);
        // Blocks this large are mapped apart from the heap's arena: both count.
        auto heap = [] { const struct mallinfo2 m = mallinfo2(); return m.uordblks + m.hblkhd; };
        const size_t before = heap();
        const auto opening = Clock::now();
        {
            TabviewLines held;
            TabviewLinesStyles styles(held);
            int landscape = 0;
            int hdrSize[2] = {0, 0};
            std::ifstream in(table, std::ios::binary);
            TblReadLines(in, {&landscape, hdrSize}, held, styles);
            state.SetIterationTime(Seconds(opening));
            heldBytes = static_cast<double>(heap()) - static_cast<double>(before);
            lines = static_cast<double>(held.Lines());
            counted = static_cast<double>(held.Held() + styles.Held());
        }
    }
    TellHeld(state, records, table, "held as its lines", heldBytes, lines, counted);
}

BENCHMARK(BM_TableHeldAsLines)->Arg(167000)->Arg(250000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

#include "Tabview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <glib.h>

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

#include "TabviewDoc.h"
#include "TabviewFrame.h"
#include "TabviewProgress.h"
#include "TabviewLinesView.h"
#include "TabviewView.h"
#include "file/OwnedFiles.h"
#include "text/ProcessLocale.h"
#include "ui/ModalWindows.h"
#include "ui/WindowFit.h"

#include <csignal>

namespace {

// The report files -d gives the viewer, marked as this run's: a viewer killed before its end
// leaves them to the next one's start.
COwnedFiles& ReportFiles()
{
    static COwnedFiles s_Files;
    return s_Files;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

} // namespace

void TabviewApp::TakeReportFiles()
{
    // What a killed earlier viewer was given to remove goes first: in the report programs'
    // folder of temporary files and in the folders of this run's own files.
    std::vector<std::string> folders;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0)
        folders.push_back(std::string(home) + "/TAVR/.tmp");
    if (!m_InpFile.empty())
        folders.push_back(FolderOf(m_InpFile));
    if (!m_OutFile.empty())
        folders.push_back(FolderOf(m_OutFile));
    for (size_t k = 0; k < folders.size(); ++k)
        if (std::find(folders.begin(), folders.begin() + k, folders[k]) == folders.begin() + k)
            COwnedFiles::RemoveLeft(folders[k]);
    for (const std::string& f : DeletedFiles())
        ReportFiles().Own(f);
}

void TabviewApp::DropReportFiles()
{
    // By the rule of the clean-up after a killed viewer: a file another writer has put at one
    // of these names since the viewer last recorded it is not the viewer's to remove.
    ReportFiles().Remove();
}

void TabviewApp::ReportFileSaved(const std::string& path)
{
    // A save renames a new file in: the mark names it, or a killed viewer's table would stay.
    ReportFiles().Update(path);
}

TabviewApp::~TabviewApp()
{
    delete m_DocManager;
    m_DocManager = nullptr;
    delete m_Printing;
    m_Printing = nullptr;
    DropReportFiles();
}

bool TabviewApp::Convert(std::string output, std::string blank)
{
    // A year's table takes the generator seconds: the viewer says at once that it is being
    // made, goes on answering (and painting) meanwhile, and a Cancel or the viewer's end
    // stops the generator, which cleans up after itself, before the viewer goes on.
    TabviewProgress progress(m_Frame, wxString::FromUTF8(s_Making), true);
    std::string report;
    const Made made = RunBlankgen(output, blank, report, [&] { return progress.Update(0, 0); });
    // The mark follows the table the generator put in place of what it named: until then a
    // mark of a table still to be made names no file.
    ReportFiles().Update(output);
    // A table without the data file's damaged records is the rest of the report: the user
    // learns which records are missing before it is shown.
    if (!report.empty())
        m_Boxes.Show(wxString::FromUTF8(report), made == Made::Not ? wxICON_ERROR : wxICON_WARNING, "Tabview");
    return made != Made::Not;
}

const char* const TabviewApp::s_Making = "Формирование таблицы отчёта...";

void TabviewApp::ConvertTopBottom()
{
    // Each document's runs are news; the top and the bottom failing alike are one box.
    m_Boxes.Good();
    if (m_HdrSize[0] > 0 && m_Convert)
        Convert(FileTop(), BlankTop());
    if (m_HdrSize[0] > 0 && m_Convert)
        Convert(FileBottom(), BlankBottom());
}

void TabviewApp::ApplyLandscape()
{
    if (m_Printing)
        m_Printing->SetLandscape(m_Landscape != 0);
    FitOrientation();
}

bool TabviewApp::FitOrientation()
{
    TabviewLinesView* view = m_Frame != nullptr ? m_Frame->GetLinesView() : nullptr;
    if (m_Printing == nullptr || view == nullptr || view->Lines() == nullptr ||
        m_Printing->GetPrintData()->GetOrientation() == wxLANDSCAPE)
        return false;
    int upright = 0, turned = 0;
    PageTextWidths(*m_Printing->GetPageSetupData(), upright, turned);
    // The widest row as the window shows it, unbroken, a heading in a bigger face at its
    // measured width: the pages lay it out in the same unit.
    const int widest = static_cast<int>(std::ceil(view->WidestPixels()));
    if (!NeedsLandscape(widest, upright, turned))
        return false;
    m_Landscape = 1;
    m_Printing->SetLandscape(true);
    return true;
}

bool TabviewApp::OnInit()
{
    {
        wxLogNull quiet;  // a system without the language's catalogues is no error here
        m_Locale = std::make_unique<wxLocale>();
        m_Locale->Init(wxLANGUAGE_DEFAULT);
        // The viewer speaks Russian whatever the system's language, and so do the toolkit's
        // own windows and texts (the print preview, the formatting and the standard dialogs):
        // the toolkit's Russian catalogue, and the desktop toolkit's, which gettext finds
        // through LANGUAGE before the process locale.
        setenv("LANGUAGE", "ru", 1);
        auto* russian = new wxTranslations();
        russian->SetLanguage(wxLANGUAGE_RUSSIAN);
        russian->AddStdCatalog();
        // The viewer's own catalogue, searched first: the toolkit's texts its catalogue leaves
        // in English (the formatting dialog's). It stands beside the program in the build
        // tree, in the locale folder of the installation otherwise.
        const wxString bin = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(bin + "/locale");
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(bin + "/" + TAVR_LOCALE_FROM_BIN);
        russian->AddCatalog("tavr-tabview");
        wxTranslations::Set(russian);
    }
    // The process locale comes from LANG, C.UTF-8 for one the system lacks or for the plain
    // "C" that the toolkit's system default leaves without LANG (gettext would ignore
    // LANGUAGE there); numbers keep the point.
    TavrSetLangLocale();
    TavrSetNumericLocale();

    SetVendorName("TAVR");
    SetAppName("Tabview");
    SetAppDisplayName("Tabview");
    // A task bar links a running viewer to its menu entry by its windows' class: the
    // toolkit gives them the display name as their class (the entry's StartupWMClass) and
    // GLib's program name, the entry's name, as their instance.
    g_set_prgname("tavr-tabview");
    // Every window the viewer shows, the print preview's included, fits the screen's work
    // area, and its progress box stands above the frame.
    InstallWindowFit();

    // Ended by a log-out or a service manager, the viewer ends as its frame's close ends it:
    // what -d made its own is removed, and a generator at work is stopped first.
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        SetSignalHandler(sig, [](int) { wxGetApp().EndOnSignal(); });
    m_EndTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CloseWhenNoJob(); });

    std::vector<std::string> args;
    for (int k = 1; k < argc; ++k)
        args.push_back(std::string(argv[k].utf8_str()));
    ParseArgs(args);
    TakeReportFiles();

    m_Printing = new TabviewPrinting("Tabview", nullptr);
    m_Printing->SetFooterText(wxString::FromUTF8("Страница @PAGENUM@"), wxRICHTEXT_PAGE_ALL, wxRICHTEXT_PAGE_RIGHT);
    m_Printing->GetPageSetupData()->SetMarginTopLeft(m_MarginTopLeft);
    m_Printing->GetPageSetupData()->SetMarginBottomRight(m_MarginBottomRight);

    m_DocManager = new wxDocManager;
    m_DocManager->SetMaxDocsOpen(1);
    // The description names the type in the open and save dialogs, which speak Russian.
    new wxDocTemplate(m_DocManager, wxString::FromUTF8("Текст"), "*.*", "", "txt;text", "Text Doc", "Text View",
                      CLASSINFO(TabviewDoc), CLASSINFO(TabviewView));
    new wxDocTemplate(m_DocManager, "", "*.tbl", "", "tbl", "Tabview Doc", "Tabview View",
                      CLASSINFO(TabviewDoc), CLASSINFO(TabviewView));

    const wxRect area = wxDisplay().GetGeometry();
    const wxSize size(static_cast<int>(area.width * 0.75 + 0.5), static_cast<int>(area.height * 0.75 + 0.5));
    m_Frame = new TabviewFrame(m_DocManager, nullptr, GetAppDisplayName(), wxID_ANY, wxDefaultPosition, size,
                               wxDEFAULT_FRAME_STYLE);
    SetTopWindow(m_Frame);
    m_Printing->SetParentWindow(m_Frame);
    m_Frame->Centre(wxBOTH);
    m_Frame->Show(true);

    // The report is made once the frame stands, so that the viewer shows at once what it does.
    const bool converted = m_Convert && Convert(m_OutFile, m_Blank);
    if (TabviewProgress::s_Ending)
        return true;

    // A report the generator could not make whole is not shown as if it were one.
    if (OpensOutput(converted))
        m_DocManager->CreateDocument(wxString::FromUTF8(m_OutFile), wxDOC_SILENT);
    return true;
}

void TabviewApp::EndOnSignal()
{
    // The files first: whatever happens to the windows after, nothing is left behind.
    DropReportFiles();
    TabviewProgress::s_Ending = true;
    TavrModalWindows::EndAllThen([this] { CloseWhenNoJob(); });
}

void TabviewApp::CloseWhenNoJob()
{
    // A job's box runs no loop of its own: the job gives up at its next step and returns;
    // closed under it, the frame would go while the job still works on its document.
    if (TabviewProgress::Running() > 0) {
        m_EndTimer.StartOnce(100);
        return;
    }
    if (m_Frame != nullptr)
        m_Frame->Close(true);
    else
        ExitMainLoop();
}

int TabviewApp::OnExit()
{
    delete m_DocManager;
    m_DocManager = nullptr;
    delete m_Printing;
    m_Printing = nullptr;
    return 0;
}

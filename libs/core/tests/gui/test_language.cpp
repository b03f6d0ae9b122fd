// The toolkit in the program's language whatever the system locale: its stock labels,
// dates and our boxes' buttons; the file dialogs' filters from the string tables.
#include "WxTestApp.h"

#include "base/AppStart.h"
#include "file/AtomicFile.h"
#include "text/StringTable.h"
#include "ui/AppStartUI.h"
#include "ui/FileFilter.h"
#include "ui/MessageBox.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include <wx/datetime.h>
#include <wx/stockitem.h>

namespace {

wxString Utf8(const char* text) { return wxString::FromUTF8(text); }

}  // namespace

TEST(ToolkitLanguage, FollowsTheProgramNotTheSystemLocale)
{
    tavrtest::ResetStringTables();
    CAppStart::FillLibTables();
    struct Case
    {
        const char* lang;  // the system's locale
        bool english;      // the program's language
        const char* close;
        const char* cancel;
        const char* date;  // 5 March 2024
        const char* yes;
        const char* ok;
    } cases[] = {
        {"C.UTF-8", false, "Закрыть", "Отмена", "05.03.2024", "Да", "ОК"},
        {"ru_RU.UTF-8", true, "Close", "Cancel", "03/05/24", "Yes", "OK"},
        {"ru_RU.UTF-8", false, "Закрыть", "Отмена", "05.03.2024", "Да", "ОК"},
        {"C.UTF-8", true, "Close", "Cancel", "03/05/24", "Yes", "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + (c.english ? " English" : " Russian"));
        setenv("LANG", c.lang, 1);
        CAppStart::SetLangLocale();
        CAppStartUI::SetLanguage(c.english);
        g_StringENU = c.english;
        EXPECT_EQ(CAppStartUI::LanguageEnglish(), c.english);
        EXPECT_EQ(wxGetStockLabel(wxID_CLOSE, wxSTOCK_NOFLAGS), Utf8(c.close));
        EXPECT_EQ(wxGetStockLabel(wxID_CANCEL, wxSTOCK_NOFLAGS), Utf8(c.cancel));
        EXPECT_EQ(wxDateTime(5, wxDateTime::Mar, 2024).FormatDate(), Utf8(c.date));
        // Numbers keep their decimal point in either language.
        EXPECT_EQ(wxString::Format("%.1f", 1.5), "1.5");
        const TavrButtonLabels b = TavrMessageBoxButtons();
        EXPECT_EQ(b.yes, Utf8(c.yes));
        EXPECT_EQ(b.ok, Utf8(c.ok));
    }
    CAppStartUI::SetLanguage(false);
    g_StringENU = false;
    tavrtest::ResetStringTables();
}

TEST(FileFilter, TableTextsGiveTitleAndWildcard)
{
    struct Case
    {
        const char* text;
        const char* title;
        const char* wildcard;
    } cases[] = {
        {"Звуковые файлы(*.wav)|*.wav||", "Звуковые файлы(*.wav)", "Звуковые файлы(*.wav)|*.wav"},
        {"Sound files(*.wav)|*.wav||", "Sound files(*.wav)", "Sound files(*.wav)|*.wav"},
        {"Архив (*.zip)|*.zip|Все файлы (*.*)|*.*||", "Архив (*.zip)", "Архив (*.zip)|*.zip|Все файлы (*.*)|*.*"},
        {"*.bmp", "*.bmp", "*.bmp|*.bmp"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TavrFileFilter f = TavrFileFilterFromTable(Utf8(c.text));
        EXPECT_EQ(f.title, Utf8(c.title));
        EXPECT_EQ(f.wildcard, Utf8(c.wildcard));
    }
}

// A program that ends on SIGTERM, SIGINT and SIGHUP in its own way keeps its handlers
// through the first save it makes: the saves' own watch of those signals (it removes the
// temporary files before the default action) went in first, so a save made later, on any
// thread, cannot put it over the handlers, chained to the default action that would kill the
// program in the middle of its work.
TEST(EndSignals, HandlersStayThroughTheFirstSave)
{
    tavrtest::ScopedHome home;
    CAppStartUI::EndOnSignals();
    struct Seen
    {
        int sig;
        struct sigaction before;
    };
    std::vector<Seen> seen;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        Seen s{sig, {}};
        ASSERT_EQ(::sigaction(sig, nullptr, &s.before), 0);
        seen.push_back(s);
    }
    ASSERT_EQ(CAtomicFile::WriteWhole(home.Path() + "/saved.txt", "saved\n"), 0);
    for (const Seen& s : seen) {
        struct sigaction now{};
        ASSERT_EQ(::sigaction(s.sig, nullptr, &now), 0);
        EXPECT_EQ(now.sa_flags & SA_SIGINFO, s.before.sa_flags & SA_SIGINFO) << "signal " << s.sig;
        if ((now.sa_flags & SA_SIGINFO) != 0)
            EXPECT_EQ(reinterpret_cast<void*>(now.sa_sigaction), reinterpret_cast<void*>(s.before.sa_sigaction))
                << "signal " << s.sig;
        else
            EXPECT_EQ(reinterpret_cast<void*>(now.sa_handler), reinterpret_cast<void*>(s.before.sa_handler))
                << "signal " << s.sig;
    }
}

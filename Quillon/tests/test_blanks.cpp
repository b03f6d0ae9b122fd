// The report blanks of both languages as the form generator makes them of each report's
// sample data (tests/data/reports: values as long as their places, or longer): each form
// opens with the orientation of its page and a fixed-pitch font, no line of it is wider than
// that page at that font, the English set lays its forms out as the Russian one does with its
// labels in English, and the program's language chooses the set.
#include "support/ReportTestSupport.h"

#include "report/Appendix.h"
#include "report/RepStrmW.h"

#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qtest;

namespace {

// Every blank of the program with the page and the font size it asks for.
struct Form
{
    const char* blank;
    bool landscape;
    int points;
};
const Form kForms[] = {
    {"Pril1", true, 8},      {"Pril1NoErr", false, 9}, {"Pril2", true, 8},     {"Pril3", true, 8},
    {"Pril4", true, 8},      {"Pril5", true, 8},       {"Pril6", true, 8},     {"IdleLift", true, 7},
    {"IdleLift2", true, 6},  {"IdleLift3", true, 6},   {"DownTime", true, 9},  {"StatLift", true, 9},
    {"SavedVoice", true, 8},
};

const std::string kSamples = std::string(TAVR_TEST_DATA) + "/reports/";
const std::string kRussian = QUILLON_TEST_BLANKS;
const std::string kEnglish = std::string(QUILLON_TEST_BLANKS) + "/enu";

// One line of a form as the viewer reads it: the style codes at its start taken off.
struct FormLine
{
    int landscape = -1;  // set by a header record on the line, else -1
    std::string face;    // set by a style code on the line, else empty
    int points = 0;      // likewise, else 0
    std::u32string text;
    bool codeInside = false;  // "{{" further on in the line
};

std::vector<FormLine> Lines(const std::string& text)
{
    std::vector<FormLine> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        FormLine f;
        while (l.rfind("{{", 0) == 0) {
            const size_t end = l.find("}}");
            if (end == std::string::npos)
                break;
            const std::string code = l.substr(2, end - 2);
            if (code.rfind('*', 0) == 0) {
                f.landscape = std::atoi(code.c_str() + 1);
            } else {
                const size_t semi = code.find(';');
                f.face = code.substr(0, semi);
                if (semi != std::string::npos)
                    f.points = std::atoi(code.c_str() + semi + 1);
            }
            l.erase(0, end + 2);
        }
        f.codeInside = l.find("{{") != std::string::npos;
        f.text = Chars(l);
        lines.push_back(f);
    }
    return lines;
}

std::string Render(const Form& f, const std::string& dir, const std::string& copyName)
{
    // Blankgen writes its text beside the data file: a copy in a folder of the test's own.
    const std::string data = std::filesystem::temp_directory_path() / ("quillon-blanks-" + std::to_string(::getpid()) + copyName);
    std::filesystem::copy_file(kSamples + f.blank + ".lbt", data, std::filesystem::copy_options::overwrite_existing);
    int status = -1;
    const std::string text = BlankText(data, f.blank, status, dir);
    EXPECT_EQ(status, 0) << f.blank << " in " << dir << ": " << text;
    std::filesystem::remove(data);
    std::filesystem::remove(data + ".txt");
    return text;
}

// The viewer lays a page out in screen pixels, 96 to the inch. A character of a fixed-pitch
// face is 0.6 of its size wide; 0.61 rounded up to whole pixels is reckoned here. The page is
// A4 within the viewer's margins of 10 mm, less a few pixels the rich-text buffer keeps of
// every line.
double LinePixels(bool landscape)
{
    return ((landscape ? 297.0 : 210.0) - 20.0) / 25.4 * 96.0 - 24.0;
}

double CharPixels(int points)
{
    return std::ceil(0.61 * points * 96.0 / 72.0);
}

bool HasCyrillic(const std::u32string& s)
{
    for (char32_t c : s)
        if ((c >= 0x400 && c <= 0x4FF) || c == U'№')
            return true;
    return false;
}

}  // namespace

// Both sets: the first line of the form's text carries the header record of its page and
// the fixed-pitch face at the form's size; every later change of size is a fixed-pitch face
// too and stands at the start of a line, so that the columns of a line share one size; and
// no line is wider than the page at the size in force.
TEST(Blanks, EveryFormFitsItsPageInAFixedPitchFont)
{
    for (const std::string& dir : {kRussian, kEnglish}) {
        for (const Form& f : kForms) {
            SCOPED_TRACE(std::string(f.blank) + " in " + dir);
            const std::string text = Render(f, dir, f.blank);
            const std::string opening = std::string("{{*") + (f.landscape ? "1" : "0") + "}}{{Monospace;" +
                                        std::to_string(f.points) + "}}";
            EXPECT_EQ(text.rfind(opening, 0), 0u) << text.substr(0, 40);
            int points = 0;
            size_t widest = 0;
            const std::vector<FormLine> lines = Lines(text);
            ASSERT_GT(lines.size(), 10u);
            for (size_t i = 0; i < lines.size(); ++i) {
                const FormLine& l = lines[i];
                EXPECT_FALSE(l.codeInside) << "line " << i;
                EXPECT_EQ(l.landscape, i == 0 ? (f.landscape ? 1 : 0) : -1) << "line " << i;
                if (l.points != 0) {
                    EXPECT_EQ(l.face, "Monospace") << "line " << i;
                    points = l.points;
                }
                ASSERT_GT(points, 0);
                widest = std::max(widest, l.text.size());
                EXPECT_LE(static_cast<double>(l.text.size()) * CharPixels(points), LinePixels(f.landscape))
                    << "line " << i << ": " << l.text.size() << " characters at " << points << " pt";
            }
            // A form in landscape would not fit the page turned upright.
            if (f.landscape) {
                EXPECT_GT(static_cast<double>(widest) * CharPixels(f.points), LinePixels(false)) << widest;
            }
        }
    }
}

// The English forms are the Russian ones with English labels: the same lines, the column
// bars in the same places, and no Russian letter on them (the sample data are in Latin
// letters), while the Russian forms say what they are in Russian.
TEST(Blanks, TheEnglishSetIsTheRussianLayoutWithEnglishLabels)
{
    for (const Form& f : kForms) {
        SCOPED_TRACE(f.blank);
        const std::vector<FormLine> ru = Lines(Render(f, kRussian, std::string(f.blank) + "ru"));
        const std::vector<FormLine> en = Lines(Render(f, kEnglish, std::string(f.blank) + "en"));
        ASSERT_EQ(ru.size(), en.size());
        bool russian = false;
        for (size_t i = 0; i < ru.size(); ++i) {
            EXPECT_EQ(Bars(ru[i].text), Bars(en[i].text)) << "line " << i;
            EXPECT_FALSE(HasCyrillic(en[i].text)) << "line " << i;
            EXPECT_EQ(ru[i].points, en[i].points) << "line " << i;
            russian = russian || HasCyrillic(ru[i].text);
        }
        EXPECT_TRUE(russian);
    }
}

// The program's language chooses the set: the viewer is given the English folder when the
// program runs in English, and the same data file becomes the Russian or the English form;
// a blank that only the Russian set has is read from it.
TEST(Blanks, TheProgramsLanguageChoosesTheSet)
{
    KeysHome home;
    const char* old = std::getenv("TAVR_DATA_DIR");
    const std::string before = old != nullptr ? old : "";
    const std::filesystem::path data = std::filesystem::path(home.Home.Path()) / "data";
    std::filesystem::create_directories(data / "Quillon");
    std::filesystem::create_directory_symlink(QUILLON_TEST_BLANKS, data / "Quillon" / "Blank");
    ::setenv("TAVR_DATA_DIR", data.c_str(), 1);
    const bool wasEnglish = g_StringENU;
    struct Case
    {
        bool english;
        const char* folder;
        const char* title;
        const char* total;
    } cases[] = {
        {false, "/Quillon/Blank/", "Приложение 1", "Всего происшествий: 0"},
        {true, "/Quillon/Blank/enu/", "Appendix 1", "Events count: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        g_StringENU = c.english;
        RepStrmW out;
        EXPECT_EQ(RepStrmW::s_PathBlank, data.string() + c.folder);
        const std::vector<std::string> args = RepStrmW::ViewerArgs("out.tbl", out.Path(), "Pril1");
        EXPECT_EQ(args.at(2), "-p" + data.string() + c.folder);
        // A report of nothing: the header, the page break and the closing record.
        rpt::HeadDates(out, DBTime(2024, 3, 1, 0, 0, 0), DBTime(2024, 3, 3, 0, 0, 0), DBString(L"Team"));
        rpt::HeadFilters(out, DBString(), DBString(), DBString());
        rpt::CloseAppendix(out, 0, 0);
        out.Close();
        int status = -1;
        const std::string text = BlankText(out.Path(), "Pril1", status, RepStrmW::s_PathBlank);
        EXPECT_EQ(status, 0) << text;
        EXPECT_NE(text.find(c.title), std::string::npos) << text;
        EXPECT_NE(text.find(c.total), std::string::npos) << text;
        // The values the program writes are in the same language as the labels.
        EXPECT_NE(text.find(_S_(3157).ToStr()), std::string::npos) << text;
        std::filesystem::remove(out.Path() + ".txt");
    }

    // A blank the English set lacks (a site's own, in Russian only) is read from the
    // Russian set, so the report is still shown.
    const std::filesystem::path own = std::filesystem::path(home.Home.Path()) / "own";
    std::filesystem::create_directories(own / "Quillon" / "Blank" / "enu");
    std::filesystem::copy_file(std::string(QUILLON_TEST_BLANKS) + "/Pril1.1", own / "Quillon" / "Blank" / "Site.1");
    std::filesystem::copy_file(std::string(QUILLON_TEST_BLANKS) + "/Pril1.1", own / "Quillon" / "Blank" / "Both.1");
    std::filesystem::copy_file(std::string(QUILLON_TEST_BLANKS) + "/enu/Pril1.1",
                               own / "Quillon" / "Blank" / "enu" / "Both.1");
    ::setenv("TAVR_DATA_DIR", own.c_str(), 1);
    g_StringENU = true;
    {
        RepStrmW out;
        const std::string blanks = own.string() + "/Quillon/Blank/";
        EXPECT_EQ(RepStrmW::ViewerArgs("out.tbl", out.Path(), "Site").at(2), "-p" + blanks);
        EXPECT_EQ(RepStrmW::ViewerArgs("out.tbl", out.Path(), "Both").at(2), "-p" + blanks + "enu/");
        // Missing in both: the viewer is told the English folder and says what is missing.
        EXPECT_EQ(RepStrmW::ViewerArgs("out.tbl", out.Path(), "None").at(2), "-p" + blanks + "enu/");
    }
    g_StringENU = wasEnglish;
    if (old != nullptr)
        ::setenv("TAVR_DATA_DIR", before.c_str(), 1);
    else
        ::unsetenv("TAVR_DATA_DIR");
}

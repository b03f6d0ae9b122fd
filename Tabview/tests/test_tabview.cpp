// The viewer's rules without a window: command line, names of the report
// parts, form generator runs, removal at exit, and the .tbl format.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TabviewSettings.h"
#include "file/OwnedFiles.h"
#include "support/WriteFaults.h"
#include "TblFormat.h"
#include "Utils.h"

namespace {

class TabviewTemp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tabview-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_Dir = tmpl;
        setenv("HOME", m_Dir.c_str(), 1);
        m_Path = std::getenv("PATH") ? std::getenv("PATH") : "";
    }
    void TearDown() override
    {
        setenv("PATH", m_Path.c_str(), 1);
        std::filesystem::remove_all(m_Dir);
    }
    // A stand-in Blankgen first on PATH: writes its arguments, one a line, says `said`
    // on its standard output and exits with `status`.
    void StubBlankgen(int status, const std::string& said = "")
    {
        const std::string stub = m_Dir + "/bin/Blankgen";
        std::filesystem::create_directories(m_Dir + "/bin");
        std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> " << m_Dir
                            << "/args\nprintf '" << said << "'\nexit " << status << "\n";
        chmod(stub.c_str(), 0755);
        setenv("PATH", (m_Dir + "/bin:" + m_Path).c_str(), 1);
    }
    std::string Args()
    {
        std::ifstream in(m_Dir + "/args");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string m_Dir, m_Path;
};

TEST(TabviewArgs, Options)
{
    TabviewSettings s;
    s.ParseArgs({"-O/x/r.tbl", "-ifile.lbt", "-Pdir/", "-bForm", "-w", "enu", "-r", "-t", "-l", "-D"});
    EXPECT_EQ(s.m_OutFile, "/x/r.tbl");
    EXPECT_EQ(s.m_InpFile, "file.lbt");
    EXPECT_EQ(s.m_PathBlank, "dir/");
    EXPECT_EQ(s.m_Blank, "Form");
    EXPECT_TRUE(s.m_Convert);
    EXPECT_TRUE(s.m_Delete);
    EXPECT_EQ(s.m_Landscape, 1);

    TabviewSettings t;
    t.ParseArgs({"-otmp", "-output"});  // only the first two characters name the option
    EXPECT_EQ(t.m_OutFile, "utput");

    TabviewSettings d;
    d.ParseArgs({"-d"});
    EXPECT_FALSE(d.m_Convert);
    EXPECT_TRUE(d.m_Delete);

    TabviewSettings e;
    e.ParseArgs({"-o"});
    EXPECT_TRUE(e.m_Convert);
    EXPECT_EQ(e.m_OutFile, "");
}

TEST(TabviewArgs, PartNamesAndBlankgenArguments)
{
    TabviewSettings s;
    s.ParseArgs({"-oout/report.tbl", "-idata file.lbt", "-p/etc/b/", "-bForm"});
    EXPECT_EQ(s.FileTop(), "out/report_toptbl");
    EXPECT_EQ(s.FileBottom(), "out/report_bottomtbl");
    EXPECT_EQ(s.BlankTop(), "Form_top");
    EXPECT_EQ(s.BlankBottom(), "Form_bottom");
    const std::vector<std::string> four = {"Blankgen", "-oX", "-idata file.lbt", "-p/etc/b/", "-bB"};
    EXPECT_EQ(s.BlankgenArgs("X", "B"), four);
    s.ParseArgs({"-fParDisp.Dat"});
    auto five = four;
    five.push_back("-fParDisp.Dat");
    EXPECT_EQ(s.BlankgenArgs("X", "B"), five);
    EXPECT_EQ(TabviewSettings::FailureText(five),
              "Ошибка при формировании печатной формы Blankgen -oX -idata file.lbt -p/etc/b/ -bB -fParDisp.Dat");

    TabviewSettings n;
    n.ParseArgs({"-o/tmp/out"});
    EXPECT_EQ(n.FileTop(), "/tmp/out_top");
    EXPECT_EQ(n.FileBottom(), "/tmp/out_bottom");
}

TEST_F(TabviewTemp, BlankgenRunThroughSearchPath)
{
    TabviewSettings s;
    s.ParseArgs({"-i" + m_Dir + "/a b.lbt", "-pp", "-bF"});
    std::string report;
    using Made = TabviewSettings::Made;
    StubBlankgen(0);
    EXPECT_EQ(s.RunBlankgen("o u t", "F", report), Made::Whole);
    EXPECT_EQ(report, "");
    // A path with a blank reaches the program as one argument.
    EXPECT_EQ(Args(), "-oo u t\n-i" + m_Dir + "/a b.lbt\n-pp\n-bF\n");

    StubBlankgen(1);
    EXPECT_EQ(s.RunBlankgen("o", "F", report), Made::Not);
    EXPECT_EQ(report, "Ошибка при формировании печатной формы Blankgen -oo -i" + m_Dir + "/a b.lbt -pp -bF");

    // What the generator says about its failure is told with it, on a line of its own.
    StubBlankgen(1, "Входной файл повреждён, его незавершённая часть пропущена:d.lbt\\n");
    EXPECT_EQ(s.RunBlankgen("o", "F", report), Made::Not);
    EXPECT_EQ(report, "Ошибка при формировании печатной формы Blankgen -oo -i" + m_Dir +
                          "/a b.lbt -pp -bF\nВходной файл повреждён, его незавершённая часть пропущена:d.lbt");

    setenv("PATH", m_Dir.c_str(), 1);  // not installed
    EXPECT_FALSE(RunProgramWait({"Blankgen"}));
}

// The generator's status is 1 for a table it made without the data file's damaged records
// as for one it could not make: what it said last tells them apart.
TEST(TabviewRuns, ATableWithDamageToldIsMadeAndOneCutShortIsNot)
{
    using Made = TabviewSettings::Made;
    const std::string dropped = "Входной файл повреждён, пропущено записей:/r/d.lbt - 3 (1, 3-4)\n";
    const std::string header =
        "Входной файл повреждён, байты его заголовка, не составляющие текста, показаны знаком \xEF\xBF\xBD:/r/d.lbt\n";
    const struct
    {
        const char* what;
        int status;
        std::string said;
        Made want;
    } cases[] = {
        {"whole", 0, "", Made::Whole},
        {"whole, with a message that does not stop the run", 0, "Неверное число строк в блоке повторения\n",
         Made::Whole},
        {"records left out", 1, dropped, Made::WithDamageTold},
        {"records left out, after other messages", 1, "Неверное число строк в блоке повторения\n" + dropped,
         Made::WithDamageTold},
        {"records left out, said without a line end", 1, dropped.substr(0, dropped.size() - 1),
         Made::WithDamageTold},
        {"the table could not be written after", 1, dropped + "Ошибка записи выходного файла:/r/o - на диске нет места\n",
         Made::Not},
        {"the data cut short", 1, "Входной файл повреждён, его незавершённая часть пропущена:/r/d.lbt\n", Made::Not},
        {"a failure that says nothing", 1, "", Made::Not},
        {"the text only inside a line", 1, "Не найден входной файл:" + dropped, Made::Not},
        {"another status", 2, dropped, Made::Not},
        {"ended by a signal or not started", -1, dropped, Made::Not},
        {"a damaged header byte shown", 1, header, Made::WithDamageTold},
        {"a damaged header byte shown and records left out", 1, header + dropped, Made::WithDamageTold},
        {"a damaged header date", 1, "Входной файл повреждён, без повреждённого значения его заголовка нет отчёта:"
                                     "/r/d.lbt - &1; 01.0\xEF\xBF\xBD.2024\n", Made::Not},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TabviewSettings::RunMade(c.status, c.said), c.want) << c.what;
    // One box says what the damage cost.
    const std::string recordsLead = "В таблицу отчёта не вошли повреждённые записи входного файла\n";
    const std::string headerLead =
        "Заголовок входного файла повреждён: в таблице отчёта его повреждённые байты показаны знаком \xEF\xBF\xBD\n";
    auto trimmed = [](const std::string& t) { return t.substr(0, t.size() - 1); };
    EXPECT_EQ(TabviewSettings::DamageToldText(dropped), recordsLead + trimmed(dropped));
    // The generator's line on the header says it once more: only the file it names is shown.
    EXPECT_EQ(TabviewSettings::DamageToldText(header), headerLead + "/r/d.lbt");
    EXPECT_EQ(TabviewSettings::DamageToldText(header + dropped), headerLead + "/r/d.lbt\n" + recordsLead + trimmed(dropped));
    EXPECT_EQ(TabviewSettings::DamageToldText("Неверное число строк в блоке повторения\n" + header),
              headerLead + "/r/d.lbt\nНеверное число строк в блоке повторения");
}

// The form generator of this build on a data file with one damaged record: the table of the
// other records is made and opened, and the user is told which record is missing.
TEST_F(TabviewTemp, ATableWithoutADamagedRecordIsOpenedAndTheRecordNamed)
{
    setenv("PATH", (std::string(TAVR_BINARY_DIR) + "/Blankgen:" + m_Path).c_str(), 1);
    const std::string data = m_Dir + "/d.lbt";
    std::ofstream(m_Dir + "/b.1") << "$1 ?\n$1 ?\n$1 ?\n";
    std::ofstream(data) << "&1;H\n$1;aa\n@\n$1;z\xff" "z\n@\n$1;bb\n@\n";
    TabviewSettings s;
    s.ParseArgs({"-o" + m_Dir + "/r.txt", "-i" + data, "-p" + m_Dir + "/", "-bb", "-d"});
    std::string report;
    EXPECT_EQ(s.RunBlankgen(s.m_OutFile, s.m_Blank, report), TabviewSettings::Made::WithDamageTold);
    const std::string said = "Входной файл повреждён, пропущено записей:" + data + " - 1 (2)";
    EXPECT_EQ(report, "В таблицу отчёта не вошли повреждённые записи входного файла\n" + said);
    EXPECT_TRUE(s.OpensOutput(true));
    std::ifstream in(s.m_OutFile);
    std::stringstream table;
    table << in.rdbuf();
    EXPECT_EQ(table.str(), "aa  \nbb  \n    \n" + said + "\n");

    // A damaged byte in the header's text: the table is made with U+FFFD in its place, and said.
    std::ofstream(m_Dir + "/b.1", std::ios::trunc) << "&1 ? $1 ?\n&1 ? $1 ?\n&1 ? $1 ?\n";
    std::ofstream(data, std::ios::trunc) << "&1;H\xfe\n$1;aa\n@\n";
    EXPECT_EQ(s.RunBlankgen(s.m_OutFile, s.m_Blank, report), TabviewSettings::Made::WithDamageTold);
    // The viewer's text once, and the file the generator names.
    EXPECT_EQ(report, "Заголовок входного файла повреждён: в таблице отчёта его повреждённые байты показаны знаком "
                      "\xEF\xBF\xBD\n" + data);
    std::ifstream again(s.m_OutFile);
    std::stringstream shown;
    shown << again.rdbuf();
    EXPECT_EQ(shown.str().rfind("H\xEF\xBF\xBD   aa", 0), 0u) << shown.str();
    // One in a date of it: no table, and the value named.
    std::ofstream(data, std::ios::trunc) << "&1;01.0\xfe.2024\n$1;aa\n@\n";
    EXPECT_EQ(s.RunBlankgen(s.m_OutFile, s.m_Blank, report), TabviewSettings::Made::Not);
    EXPECT_NE(report.find("&1; 01.0\xEF\xBF\xBD.2024"), std::string::npos) << report;
    std::ofstream(m_Dir + "/b.1", std::ios::trunc) << "$1 ?\n$1 ?\n$1 ?\n";

    // The end of the data inside a record: no table of this run.
    std::ofstream(data) << "&1;H\n$1;aa\n@\n$1;z\xff" "z\n@\n$1;bb";
    EXPECT_EQ(s.RunBlankgen(s.m_OutFile, s.m_Blank, report), TabviewSettings::Made::Not);
    EXPECT_NE(report.find("Ошибка при формировании печатной формы Blankgen"), std::string::npos) << report;
}

TEST_F(TabviewTemp, OnlyAReportTheGeneratorMadeWholeIsOpened)
{
    TabviewSettings s;
    s.ParseArgs({"-o" + m_Dir + "/r.tbl", "-i" + m_Dir + "/d.lbt", "-bF"});
    EXPECT_FALSE(s.OpensOutput(true)) << "no output file";
    std::ofstream(m_Dir + "/r.tbl") << "an older or partial table";
    EXPECT_FALSE(s.OpensOutput(false)) << "the run failed";
    EXPECT_TRUE(s.OpensOutput(true));
    TabviewSettings none;
    EXPECT_FALSE(none.OpensOutput(false));
}

TEST_F(TabviewTemp, ASaveThatCannotBeWrittenWholeLeavesTheOldFile)
{
    auto write = [](std::ostream& out) {
        const int zero[2] = {0, 0};
        TblWriter w(1, zero);
        return w.Write(out, wxString::FromUTF8("Отчёт за март\nстрока 2\n"),
                       [](long, wxRichTextAttr& a) { a = wxRichTextAttr(); });
    };
    writefaults::Target t;
    t.name = "saved.tbl";
    t.save = [&](const std::string& path) { return TabviewSettings::SaveTo(path, write) == 0; };
    writefaults::ExpectOldFileKept(t);
    EXPECT_EQ(writefaults::ExpectSaved(t).rfind("{{*1;0;0}}", 0), 0u);
    EXPECT_EQ(TabviewSettings::SaveFailureText("/x/r.tbl", ENOSPC), "Файл не сохранён: /x/r.tbl - на диске нет места");
}

// The end of a -d run removes the report files it had, and only while they are still those: a
// file another writer has put at one of the names since is left, as the clean-up after a
// killed viewer leaves it.
TEST_F(TabviewTemp, RemoveFilesOnExit)
{
    auto touch = [&](const std::string& n) { std::ofstream(m_Dir + "/" + n) << "x"; };
    auto exists = [&](const std::string& n) { return std::filesystem::exists(m_Dir + "/" + n); };
    for (auto n : {"d.lbt", "blank.1"})
        touch(n);
    TabviewSettings s;
    s.ParseArgs({"-o" + m_Dir + "/r.tbl", "-i" + m_Dir + "/d.lbt", "-b" + m_Dir + "/blank"});
    EXPECT_TRUE(s.DeletedFiles().empty()) << "without -d nothing goes";
    s.ParseArgs({"-d"});
    const std::vector<std::string> given = s.DeletedFiles();
    EXPECT_EQ(given.size(), 4u);
    {
        COwnedFiles owned;
        for (const std::string& f : given)
            owned.Own(f);
        // The tables made after the start, and recorded as the run makes them.
        for (auto n : {"r.tbl", "r_toptbl", "r_bottomtbl"}) {
            touch(n);
            owned.Update(m_Dir + "/" + n);
        }
        // Another writer puts its own file at the bottom table's name (a rename over it).
        std::ofstream(m_Dir + "/other") << "another writer's";
        std::filesystem::rename(m_Dir + "/other", m_Dir + "/r_bottomtbl");
        owned.Remove();
    }
    for (auto n : {"r.tbl", "d.lbt", "r_toptbl"})
        EXPECT_FALSE(exists(n)) << n;
    EXPECT_TRUE(exists("r_bottomtbl")) << "another writer's file stays";
    EXPECT_TRUE(exists("blank.1"));
    for (const auto& e : std::filesystem::directory_iterator(m_Dir))
        EXPECT_EQ(e.path().filename().string().find(".tavr-own~"), std::string::npos) << "no mark is left";
}

// ------------------------------------------------------------ the .tbl format

struct Piece
{
    wxString text;
    wxRichTextAttr attr;
};

std::vector<Piece> Read(const std::string& bytes, int& landscape, int* hdr)
{
    std::vector<Piece> pieces;
    TblReader reader({&landscape, hdr}, [&](const wxString& t, const wxRichTextAttr& a) { pieces.push_back({t, a}); });
    std::istringstream in(bytes);
    wxString line;
    while (TblReadStr(in, line))
        reader.Line(line);
    return pieces;
}

std::string Texts(const std::vector<Piece>& pieces)
{
    std::string out;
    for (auto& p : pieces)
        out += "[" + std::string(p.text.utf8_str()) + "]";
    return out;
}

TEST(TabviewTbl, FindOneOfAndReadStr)
{
    EXPECT_EQ(TblFindOneOf("ab;c}", ";}"), 2);
    EXPECT_EQ(TblFindOneOf("abc", ";}"), -1);
    EXPECT_EQ(TblFindOneOf("abc", ""), -1);

    std::istringstream in("one\n\xFF\xFE\nlast");
    wxString line;
    ASSERT_TRUE(TblReadStr(in, line));
    EXPECT_EQ(line, "one\n");
    ASSERT_TRUE(TblReadStr(in, line));
    EXPECT_EQ(line, wxString::FromUTF8("\xEF\xBF\xBD\xEF\xBF\xBD\n"));  // not UTF-8: a mark for each byte
    ASSERT_TRUE(TblReadStr(in, line));
    EXPECT_EQ(line, "last\n");  // the last line gets its LF
    EXPECT_FALSE(TblReadStr(in, line));
}

TEST(TabviewTbl, ReadStyleCodes)
{
    int landscape = 1, hdr[2] = {0, 0};
    auto p = Read("a{{Serif;14;13;4278190335;;2;;5;30;15}}b{{;;0}}c\n", landscape, hdr);
    ASSERT_EQ(Texts(p), "[a][b][c\n]");
    EXPECT_FALSE(p[0].attr.HasFontFaceName());
    const auto& b = p[1].attr;
    EXPECT_EQ(b.GetFontFaceName(), "Serif");
    EXPECT_EQ(b.GetFontSize(), 14);
    EXPECT_EQ(b.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(b.GetFontStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_TRUE(b.GetFontUnderlined());
    EXPECT_TRUE(b.GetFontStrikethrough());
    EXPECT_EQ(b.GetTextColour(), wxColour(255, 0, 0));
    EXPECT_EQ(b.GetAlignment(), wxTEXT_ALIGNMENT_CENTRE);
    EXPECT_EQ(b.GetRightIndent(), 5);
    EXPECT_EQ(b.GetLeftIndent(), 30);
    EXPECT_EQ(b.GetLeftSubIndent(), 0);
    EXPECT_EQ(b.GetLineSpacing(), 15);
    // Empty fields keep their values; attributes carry on across lines.
    const auto& c = p[2].attr;
    EXPECT_EQ(c.GetFontFaceName(), "Serif");
    EXPECT_EQ(c.GetFontWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_FALSE(c.GetFontUnderlined());
}

TEST(TabviewTbl, ReadEdgeCases)
{
    int landscape = 1, hdr[2] = {0, 0};
    // Literal lines, unterminated codes, empty codes, more than ten fields.
    auto p = Read(">{{x}}\n{{}}a{{b\n{{1;2;3;4;5;6;7;8;9;10;11}}z\n", landscape, hdr);
    EXPECT_EQ(Texts(p), "[>{{x}}\n][a][b\n][1}}z\n]");

    // The header record: the viewer's own three numbers set only the flag.
    p = Read("{{*0;7;9}}x\n", landscape, hdr);
    EXPECT_EQ(landscape, 0);
    EXPECT_EQ(hdr[0], 0);
    p = Read("{{*1;;;;;3;4}}y\n", landscape, hdr);
    EXPECT_EQ(Texts(p), "[y\n]");
    EXPECT_EQ(landscape, 1);
    EXPECT_EQ(hdr[0], 300);
    EXPECT_EQ(hdr[1], 400);
}

TEST(TabviewTbl, NumbersOutOfRange)
{
    int landscape = 1, hdr[2] = {300, 400};
    // A size that would overflow when multiplied by 100 is no value: the pair keeps its own.
    Read("{{*1;;;;;99999999999;-21474837}}x\n", landscape, hdr);
    EXPECT_EQ(hdr[0], 300);
    EXPECT_EQ(hdr[1], 400);
    Read("{{*1;;;;;21474836}}x\n", landscape, hdr);
    EXPECT_EQ(hdr[0], 2147483600);

    // An alignment the format does not know is the default one; sizes, indents and
    // spacing out of range keep what was in force.
    auto p = Read("{{Serif;12;;;;3;;5;6;15}}a{{;0;;;;9;;99999999999;-99999999999;100000}}b"
                  "{{;1001;;;;-1}}c{{;;;;;4}}d\n",
                  landscape, hdr);
    ASSERT_EQ(Texts(p), "[a][b][c][d\n]");
    EXPECT_EQ(p[1].attr.GetAlignment(), wxTEXT_ALIGNMENT_DEFAULT);
    EXPECT_EQ(p[1].attr.GetFontSize(), 12);
    EXPECT_EQ(p[1].attr.GetRightIndent(), 5);
    EXPECT_EQ(p[1].attr.GetLeftIndent(), 6);
    EXPECT_EQ(p[1].attr.GetLineSpacing(), 15);
    EXPECT_EQ(p[2].attr.GetFontSize(), 12);
    EXPECT_EQ(p[2].attr.GetAlignment(), wxTEXT_ALIGNMENT_DEFAULT);
    EXPECT_EQ(p[3].attr.GetAlignment(), wxTEXT_ALIGNMENT_JUSTIFIED);
}

struct Run
{
    long from, to;
    wxRichTextAttr attr;
};

std::string Write(const wxString& text, const std::vector<Run>& runs, int landscape = 1, const int* hdr = nullptr)
{
    static const int zero[2] = {0, 0};
    TblWriter w(landscape, hdr ? hdr : zero);
    std::ostringstream out;
    w.Write(out, text, [&](long pos, wxRichTextAttr& a) {
        a = wxRichTextAttr();
        a.SetFontFaceName("Sans");
        a.SetFontPointSize(10);
        a.SetTextColour(*wxBLACK);
        for (auto& r : runs)
            if (pos >= r.from && pos < r.to)
                a.Apply(r.attr);
    });
    return out.str();
}

TEST(TabviewTbl, WriteGolden)
{
    EXPECT_EQ(Write("", {}), "");
    // Header record before the first non-literal line; literal lines untouched.
    EXPECT_EQ(Write(">lit {{\nab\n", {}),
              ">lit {{\n{{*1;0;0}}{{Sans;10;;4278190080}}ab\n");

    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    wxRichTextAttr red;
    red.SetTextColour(wxColour(255, 0, 0));
    wxRichTextAttr centred;
    centred.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    // A change that begins at a blank is written at the next non-blank.
    EXPECT_EQ(Write("a b c\nd", {{1, 3, bold}, {4, 5, red}, {6, 7, centred}}, 0),
              "{{*0;0;0}}{{Sans;10;;4278190080}}a {{;;1}}b {{;;0;4278190335}}c\n{{;;;4278190080;;2}}d");
    const int hdr[2] = {250, 199};
    EXPECT_EQ(Write("x", {}, 1, hdr), "{{*1;2;1}}{{Sans;10;;4278190080}}x");
}

TEST(TabviewTbl, WriterKeepsTemplateMarkers)
{
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    // Inside "$1  ?", "##x" and "@D." no code is written, whatever the style.
    EXPECT_EQ(Write("$1 b?##x@D.z", {{1, 12, bold}}),
              "{{*1;0;0}}{{Sans;10;;4278190080}}$1 b?{{;;1}}##x@D.z");
}

TEST(TabviewTbl, RoundTrip)
{
    wxRichTextAttr style;
    style.SetFontWeight(wxFONTWEIGHT_BOLD);
    style.SetFontStyle(wxFONTSTYLE_ITALIC);
    style.SetTextColour(wxColour(1, 2, 3));
    style.SetRightIndent(12);
    const std::string saved = Write("plain bold\n", {{6, 10, style}});
    int landscape = 0, hdr[2] = {0, 0};
    auto p = Read(saved, landscape, hdr);
    ASSERT_EQ(Texts(p), "[plain ][bold\n]");  // the LF keeps the last style
    EXPECT_EQ(landscape, 1);
    EXPECT_EQ(p[1].attr.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(p[1].attr.GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(p[1].attr.GetTextColour(), wxColour(1, 2, 3));
    EXPECT_EQ(p[1].attr.GetRightIndent(), 12);
}

} // namespace

#include "TabviewText.h"

namespace {

// When the text is laid out for the size its window is given. The glyph is 7 by 15 pixels,
// the margin 5.
TEST(TabviewLayoutRules, ASizeThatShowsNoCharacterLaysNothingOut)
{
    struct Case
    {
        wxSize client;
        bool shows;
    };
    const Case cases[] = {
        {{0, 0}, false},      // the window manager's passing size while it maps the frame
        {{182, 0}, false},    // as wide as the toolbar, no height
        {{10, 10}, false},    // what the control takes for a size of nothing
        {{16, 400}, false},   // a character's width less a pixel between the margins
        {{17, 25}, true},     // one character, one line
        {{1000, 24}, false},  // a line's height less a pixel
        {{1013, 474}, true},  // the frame as the window manager leaves it
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowsText(c.client, 5, wxSize(7, 15)), c.shows) << c.client.x << "x" << c.client.y;
}

TEST(TabviewLayoutRules, ANewWidthIsLaidOutOnlyWhereALineBreaksOrStandsByTheWidth)
{
    struct Case
    {
        bool dirty;
        int laidOut, width, widest;
        bool layout;
    };
    const Case cases[] = {
        {true, 1005, 1005, 900, true},    // a part of the text is due anyway
        {false, -1, 1005, 900, true},     // not laid out whole at one width
        {false, 1005, 1005, -1, false},   // the same width, whatever the paragraphs
        {false, 1015, 1013, 900, false},  // the window manager's decoration: no line breaks
        {false, 1013, 1007, 997, false},  // the widest line just fits both
        {false, 1013, 1007, 998, true},   // ... and no longer fits the narrower one
        {false, 700, 1013, 900, true},    // lines broken at the old width
        {false, 1005, 1013, -1, true},    // a centred or indented paragraph moves
    };
    for (const Case& c : cases)
        EXPECT_EQ(SizeNeedsLayout(c.dirty, c.laidOut, c.width, c.widest, 5), c.layout)
            << c.dirty << " " << c.laidOut << " " << c.width << " " << c.widest;
}

} // namespace

#include "TabviewPrint.h"

namespace {

// Where a printer's context has its origin, by its transformation (in points of the sheet,
// the context's unit at 300 dots to the inch a 0.24 point) and the page it is told (A4 at 300
// dots: 2480 by 3508, turned for landscape): moved off the corner where the page belongs, the
// printout moves its pages back; any other transformation is left alone. The desktop turns a
// landscape page about a height 22 points short of the sheet's (its origin 819.57 points down
// the sheet, not 841.92), and the page printed that much along its long side.
TEST(TabviewPrintRules, APrintersOriginMovedOffThePagesCornerIsMovedBack)
{
    const wxSize portrait(2480, 3508), landscape(3508, 2480);
    struct Case
    {
        const char* what;
        double xx, yx, xy, yy, x0, y0;
        int ppi;
        wxSize sheet;
        bool shifted;
        wxPoint shift;
    };
    const Case cases[] = {
        {"the sheet's own corner", 0.24, 0, 0, 0.24, 0, 0, 300, portrait, false, {}},
        {"printing to a file: 22.32 points in", 0.24, 0, 0, 0.24, 22.32, 0, 300, portrait, true, {93, 0}},
        {"a quarter of an inch each way", 0.24, 0, 0, 0.24, 18, 18, 300, portrait, true, {75, 75}},
        {"600 dots to the inch", 0.12, 0, 0, 0.12, 18, 18, 600, {4960, 7016}, true, {150, 150}},
        {"landscape, turned at the sheet's height", 0, -0.24, 0.24, 0, 0, 841.92, 300, landscape, false, {}},
        {"landscape, as the desktop turns it", 0, -0.24, 0.24, 0, 0, 819.57, 300, landscape, true, {93, 0}},
        {"landscape, and a quarter inch in", 0, -0.24, 0.24, 0, 18, 823.92, 300, landscape, true, {75, 75}},
        {"landscape turned the other way", 0, 0.24, -0.24, 0, 595.2, 22.35, 300, landscape, true, {93, 0}},
        {"two pages to a sheet (scaled)", 0.17, 0, 0, 0.17, 18, 18, 300, portrait, false, {}},
        {"turned and scaled", 0, -0.17, 0.17, 0, 0, 819.57, 300, landscape, false, {}},
        {"turned, the origin far off", 0, 0.24, -0.24, 0, 18, 18, 300, landscape, false, {}},
        {"the second page of a sheet", 0.24, 0, 0, 0.24, 421, 18, 300, portrait, false, {}},
        {"a preview's bitmap", 1, 0, 0, 1, 0, 0, 96, {794, 1123}, false, {}},
        {"no resolution", 0.24, 0, 0, 0.24, 18, 18, 0, portrait, false, {}},
        {"no page size", 0.24, 0, 0, 0.24, 18, 18, 300, {0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        wxPoint shift;
        EXPECT_EQ(SheetOriginShift(c.xx, c.yx, c.xy, c.yy, c.x0, c.y0, c.ppi, c.sheet, shift), c.shifted) << c.what;
        if (c.shifted) {
            EXPECT_EQ(shift, c.shift) << c.what;
        }
    }
}

} // namespace

// The pages a print asks for: every page of every range, once, in the order asked; a range
// past the document's end refuses the print and names the first page that is not there.
TEST(TabviewPrintRules, PagesAskedAreEveryPageOfEveryRangeOrNone)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<int, int>> ranges;  // 0-based, as the print dialog keeps them
        int pages;
        std::vector<int> asked;
        int beyond;
    } cases[] = {
        {"2-3", {{1, 2}}, 12821, {2, 3}, 0},
        {"1,12651-12655", {{0, 0}, {12650, 12654}}, 12821, {1, 12651, 12652, 12653, 12654, 12655}, 0},
        {"5-7 of many", {{4, 6}}, 2051, {5, 6, 7}, 0},
        {"the last", {{12820, 12820}}, 12821, {12821}, 0},
        {"twice asked", {{2, 4}, {3, 5}}, 10, {3, 4, 5, 6}, 0},
        {"turned round", {{4, 2}}, 10, {3, 4, 5}, 0},
        {"past the end", {{12819, 12830}}, 12821, {}, 12822},
        {"wholly past the end", {{0, 0}, {13000, 13000}}, 12821, {}, 13001},
    };
    for (const auto& c : cases) {
        std::vector<int> asked;
        int beyond = -1;
        EXPECT_EQ(PagesAsked(c.ranges, c.pages, asked, beyond), c.beyond == 0) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(beyond, c.beyond) << c.what;
    }
}

// A table too wide for an upright page goes on a turned one; one that fits stays upright, and
// one too wide for both is turned all the same (fewer of its rows break).
TEST(TabviewPrintRules, ATableTooWideForAnUprightPageIsTurned)
{
    const struct
    {
        int widest, upright, turned;
        bool landscape;
    } cases[] = {
        {700, 718, 1047, false}, {718, 718, 1047, false}, {719, 718, 1047, true},
        {1000, 718, 1047, true}, {1500, 718, 1047, true}, {800, 718, 718, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NeedsLandscape(c.widest, c.upright, c.turned), c.landscape) << c.widest;
}

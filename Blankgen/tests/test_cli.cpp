// The form generator run end to end: the built program on our own blanks and
// data files, checked byte for byte against golden outputs, with its exit
// status and what it writes to standard output.
#include <sys/prctl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <filesystem>

#include "Blankgen.h"
#include "file/AtomicFile.h"
#include "support/WriteFaults.h"

#include "support/BlankgenTest.h"

namespace {

const std::string Data = TAVR_TEST_DATA;

const std::string ErrLoad = "Ошибка при загрузке бланка:";

class BlankgenCli : public BlankgenFixture
{
};

struct GoldenCase
{
    const char* data;
    const char* blank;
    const char* golden;
};

TEST_F(BlankgenCli, GoldenOutputs)
{
    const GoldenCase cases[] = {
        {"report.lbt", "report", "report.golden"},       // header, records, macros, wrap, pages, end blank
        {"report_crlf.lbt", "report", "report.golden"},  // CR LF line ends read like LF
        {"hdronly.lbt", "repeat", "repeat.golden"},      // repeat blocks, all keyword forms, error 7
        {"cond_a.lbt", "cond", "cond_a.golden"},         // conditional jumps on $N, $0 and &N
        {"cond_b.lbt", "cond", "cond_b.golden"},
        {"misc.lbt", "misc", "misc.golden"},             // tabs, cut, alignment, segments, @ codes, #
        {"numbers.lbt", "numbers", "numbers.golden"},    // record numbers past 99,999 in a five-wide column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const auto out = Path("out.txt");
        const auto r = RunBlankgen({"-i" + Data + "/" + c.data, "-b" + Data + "/" + c.blank, "-o" + out, "-w"}, m_Dir);
        const std::string expectOut = std::string(c.blank) == "repeat" ? "Неверное число строк в блоке повторения\n" : "";
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, expectOut);
        EXPECT_EQ(ReadBytes(out), ReadBytes(Data + "/" + c.golden));
    }
}

TEST_F(BlankgenCli, StartParameterFileFromBlankDirectory)
{
    const auto out = Path("out.txt");
    const auto r = RunBlankgen({"-I" + Data + "/par.lbt", "-Bpar", "-P" + Data + "/pardir/", "-FParDisp.Dat", "-O" + out}, m_Dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadBytes(out), ReadBytes(Data + "/par.golden"));
}

TEST_F(BlankgenCli, ConsoleOutput)
{
    // "-oCON" and no -O at all both write to standard output; a later option
    // replaces an earlier one.
    const auto golden = ReadBytes(Data + "/report.golden");
    const std::vector<std::string> common = {"-i" + Data + "/report.lbt", "-b" + Data + "/report"};
    auto args = common;
    args.push_back("-o" + Path("ignored"));
    args.push_back("-oCON");
    auto r = RunBlankgen(args, m_Dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, golden);
    EXPECT_FALSE(std::filesystem::exists(Path("ignored")));

    r = RunBlankgen(common, m_Dir);
    EXPECT_EQ(r.out, golden);

    // The name is case-sensitive: "con" is an ordinary file.
    args = common;
    args.push_back("-ocon");
    r = RunBlankgen(args, m_Dir);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadBytes(Path("con")), golden);
}

TEST_F(BlankgenCli, RunErrors)
{
    // No arguments: the data file NULL is missing; the message goes to
    // standard output twice, since the output is the console too.
    auto r = RunBlankgen({}, m_Dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Не найден входной файл:NULL\nНе найден входной файл:NULL\n");

    // "-O" alone sets an empty output name; the separate word is not taken.
    r = RunBlankgen({"-O", "CON", "-i" + Data + "/report.lbt"}, m_Dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Невозможно открыть выходной файл:\n");

    r = RunBlankgen({"-o" + Path("no/such/dir/out"), "-i" + Data + "/report.lbt"}, m_Dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Невозможно открыть выходной файл:" + Path("no/such/dir/out") + " - папка не существует\n");

    // A missing data file with a file output: the message also lands in the file.
    r = RunBlankgen({"-o" + Path("out"), "-i" + Path("absent.lbt")}, m_Dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadBytes(Path("out")), "Не найден входной файл:" + Path("absent.lbt") + "\n");

    // A blank name that carries an extension cannot be loaded.
    r = RunBlankgen({"-o" + Path("out"), "-i" + Data + "/report.lbt", "-bform.txt"}, m_Dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, ErrLoad + "form.txt.1\n");
    EXPECT_EQ(ReadBytes(Path("out")), ErrLoad + "form.txt.1\n");

    // Unknown options and plain words change nothing.
    r = RunBlankgen({"-x", "-w", "enu", "word", "-i" + Data + "/hdronly.lbt", "-b" + Data + "/repeat", "-o" + Path("out")}, m_Dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadBytes(Path("out")), ReadBytes(Data + "/repeat.golden"));
}

struct BlankCase
{
    const char* name;
    const char* page1;
    const char* page2;  // nullptr: no next-page file
    const char* data;
    int status;
    const char* output;
};

// An argument that is not UTF-8 text is refused on the standard error before anything is
// opened or written, naming the option as typed (or the argument's place), never its bytes;
// the table it would have written is not touched.
TEST_F(BlankgenCli, ArgumentsThatAreNoTextAreRefusedByName)
{
    const std::string input = "-i" + Data + "/report.lbt";
    const std::string out = "-o" + Path("out");
    const struct
    {
        std::vector<std::string> args;
        const char* told;
    } cases[] = {
        {{out, input, "-b" + Data + "/report\xff"}, "Параметр -b: значение не является текстом в кодировке UTF-8"},
        {{"-I\xc3\x28", out}, "Параметр -I: значение не является текстом в кодировке UTF-8"},
        {{out, input, "\xed\xa0\x80"}, "Параметр командной строки 3 не является текстом в кодировке UTF-8"},
        {{out, "-\xff", input}, "Параметр командной строки 2 не является текстом в кодировке UTF-8"},
        // An overlong form of "/" is no text either: it would name another file.
        {{out, "-p\xc0\xaf"}, "Параметр -p: значение не является текстом в кодировке UTF-8"},
    };
    for (const auto& c : cases)
    {
        WriteBytes(Path("out"), "kept");
        const RunResult r = RunBlankgen(c.args, m_Dir);
        EXPECT_EQ(r.status, 1) << c.told;
        EXPECT_EQ(r.err, std::string(c.told) + "\n");
        EXPECT_EQ(r.out, "") << c.told;
        EXPECT_EQ(r.err.find('\xff'), std::string::npos);
        EXPECT_EQ(ReadBytes(Path("out")), "kept") << c.told;
    }
}

TEST_F(BlankgenCli, BlankErrors)
{
    const char* oneRecord = "$1;abc\n@\n";
    const char* longRecord = "$1;aaaa bbbb cccc dddd\n@\n";
    const BlankCase cases[] = {
        {"jump with a bad table character", ">ПЕРЕХОД 1 %3\n>1\n", nullptr, "", 1,
         "Ошибка в формате команды ПЕРЕХОД:>ПЕРЕХОД 1 %3\n\nОшибка при загрузке бланка:b.1\n"},
        {"jump with a bad condition character", ">1\n>ПЕРЕХОД 1 $3x\n", nullptr, "", 1,
         "Ошибка в формате команды ПЕРЕХОД:>ПЕРЕХОД 1 $3x\n\nОшибка при загрузке бланка:b.1\n"},
        {"repeat block of no lines", ">ПОВТОР 0:1\n", nullptr, "", 1,
         "Неверное число строк в блоке:>ПОВТОР 0:1\n\nОшибка при загрузке бланка:b.1\n"},
        {"repeat count too high", ">ПОВТОР 1:1001\nx\n", nullptr, "", 1,
         "Неверное число повторений в блоке:>ПОВТОР 1:1001\n\nОшибка при загрузке бланка:b.1\n"},
        {"repeat without count", ">ПОВТОР 1\nx\n", nullptr, "", 1,
         "Неверное число повторений в блоке:>ПОВТОР 1\n\nОшибка при загрузке бланка:b.1\n"},
        {"label twice", ">4\nx\n>4\n", nullptr, "", 1,
         "Повторное появление метки:4\nОшибка при загрузке бланка:b.1\n"},
        {"macro symbol bound twice", ">*=&1\n>*=&2\n", nullptr, "", 1,
         "Переопределение макросимвола или поля:>*=&2\n\nОшибка при загрузке бланка:b.1\n"},
        {"macro symbol of the other table", ">*=$1\n>*=&1\n", nullptr, "", 1,
         "Переопределение макросимвола или поля:>*=&1\n\nОшибка при загрузке бланка:b.1\n"},
        {"lone command mark", "x\n>\n", nullptr, "", 1,
         "Неизвестная команда:>\n\nОшибка при загрузке бланка:b.1\n"},
        {"unknown command", ">goto 1\n", nullptr, "", 1,
         "Неизвестная команда:>goto 1\n\nОшибка при загрузке бланка:b.1\n"},
        {"missing label", "x\n>ПЕРЕХОД 9\n", nullptr, "", 1,
         "Метка не найдена:9\nОшибка при загрузке бланка:b.1\n"},
        {"same binding twice is fine", ">*=&1\n>*=&1\n*  *|\n", nullptr, "&1;ab\n", 0, "ab  |\n"},
        {"label and jump back to it", "$1 ?\n>1\n>ПЕРЕХОД 1\nafter\n", nullptr, "$1;abcdefgh\n@\n", 1,
         "abcd\nЦиклический переход в бланке\nОшибка при загрузке бланка:b.2\n"},
        {"empty page", "", nullptr, oneRecord, 0, ""},
        {"next page missing", ">1\n$1   ?\n>ПЕРЕХОД 1\nfoot\n", nullptr, ">\n$1;abcdefgh\n@\n", 1,
         "abcdef\nfoot\nОшибка при загрузке бланка:b.2\n"},
        {"next page that prints nothing of the record", "$1  ?\n", "no fields here\n", longRecord, 0,
         // the end phase then writes the restarted page once more
         "aaaa \nno fields here\n"
         "!!! Обработка прекращена из-за зацикливания бланка последующих листов !!!\n"
         "no fields here\n"},
        {"record with empty fields writes one line", "$1 ?|\n$1 ?|\n", nullptr, "$1;\n@\n", 0, "    |\n    |\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("b.1", c.page1);
        std::filesystem::remove(Path("b.2"));
        if (c.page2)
            Write("b.2", c.page2);
        Write("d.lbt", c.data);
        const auto r = RunBlankgen({"-id.lbt", "-bb", "-P" + m_Dir, "-oout"}, m_Dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(ReadBytes(Path("out")), c.output);
    }
}

TEST_F(BlankgenCli, NulInDataEndsItsValueAndTheRunEnds)
{
    // The field's length once counted the characters after the zero byte, which the
    // line builder never prints: word wrap gave back characters it had never taken and
    // the run wrote the same lines until the disk was full. The run is capped here.
    Write("b.1", "$1......\n$1......\n");
    Write("b.2", "$1......\n");
    const char data[] = "$1;ab cd\0efgh ijkl\n@\n";
    Write("d.lbt", std::string(data, sizeof(data) - 1));
    auto r = RunBlankgen({"-id.lbt", "-bb", "-oout"}, m_Dir, 1 << 20);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadBytes(Path("out")), "ab cd...\n  ......\n");

    // A value cut at the area's width goes on after the zero byte's value is dropped.
    Write("b.1", "$1....\n");
    Write("b.2", "$1....\n");
    const char two[] = "$1;abcdefgh\0XYZ ijkl\n@\n$1;q\n@\n";
    Write("d.lbt", std::string(two, sizeof(two) - 1));
    r = RunBlankgen({"-id.lbt", "-bb", "-oout"}, m_Dir, 1 << 20);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadBytes(Path("out")), "abcdef\ngh....\nq ....\n");
}

TEST_F(BlankgenCli, OnlyRegularFilesAreRead)
{
    // A folder, and a pipe that nobody writes to (opening it for reading used to wait for a
    // writer for ever): refused at once, as data file, blank and start-parameter file.
    std::filesystem::create_directories(Path("dir.lbt"));
    ASSERT_EQ(::mkfifo(Path("fifo.lbt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(Path("p.1").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(Path("ParDisp.Dat").c_str(), 0600), 0);
    std::filesystem::create_directories(Path("b.1"));
    Write("d.lbt", "$1;x\n@\n");
    Write("ok.1", "$1 ?\n");
    const std::string notRegular = "Входной файл не является обычным файлом:";
    const struct
    {
        std::vector<std::string> args;
        std::string told;
    } cases[] = {
        {{"-idir.lbt", "-bok", "-oout"}, notRegular + "dir.lbt\n"},
        {{"-ififo.lbt", "-bok", "-oout"}, notRegular + "fifo.lbt\n"},
        {{"-id.lbt", "-bb", "-oout"}, ErrLoad + "b.1\n"},
        {{"-id.lbt", "-bp", "-oout"}, ErrLoad + "p.1\n"},
        {{"-id.lbt", "-bok", "-FParDisp.Dat", "-oout"}, notRegular + "ParDisp.Dat\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        const auto r = RunBlankgen(c.args, m_Dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.told);
        EXPECT_EQ(ReadBytes(Path("out")), c.told);
    }
}

TEST_F(BlankgenCli, AnUnreadableInputSaysSoAndWhy)
{
    Write("d.lbt", "$1;x\n@\n");
    Write("ok.1", "$1 ?\n");
    Write("ParDisp.Dat", "&5;x\n");
    ::chmod(Path("d.lbt").c_str(), 0);
    ::chmod(Path("ParDisp.Dat").c_str(), 0);
    ::chmod(m_Dir.c_str(), 0777);
    Write("e.lbt", "$1;x\n@\n");
    const std::string told = "Нет доступа к входному файлу:";
    auto r = RunBlankgen({"-id.lbt", "-bok", "-oout"}, m_Dir, 0, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, told + "d.lbt - Permission denied\n");
    r = RunBlankgen({"-ie.lbt", "-bok", "-FParDisp.Dat", "-oout2"}, m_Dir, 0, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, told + "ParDisp.Dat - Permission denied\n");
    // A missing one is still "not found", and a missing start-parameter file is no fault.
    r = RunBlankgen({"-iabsent.lbt", "-bok", "-oout3"}, m_Dir);
    EXPECT_EQ(r.out, "Не найден входной файл:absent.lbt\n");
    r = RunBlankgen({"-ie.lbt", "-bok", "-Fabsent.Dat", "-oout4"}, m_Dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadBytes(Path("out4")), "x   \n");
}

TEST_F(BlankgenCli, ADamagedDataFileDropsItsUnfinishedPartWholeAndFails)
{
    // The record cut by the end of the file before its "@" leaves nothing of itself: neither
    // in its own lines nor in those of the end of the form, which is not written for a report
    // that is not whole. A record with a damaged byte costs only itself: the others are all
    // made, the end of the form with them, and the text under the table names those left out.
    Write("b.1", "$1 ?\n$1 ?\n$1 ?\n");
    Write("b.3", "end $1 ?\n");
    const std::string damaged = "Входной файл повреждён, его незавершённая часть пропущена:d.lbt\n";
    const std::string dropped = "Входной файл повреждён, пропущено записей:d.lbt - ";
    const std::string header =
        "Входной файл повреждён, байты его заголовка, не составляющие текста, показаны знаком \xEF\xBF\xBD:d.lbt\n";
    const std::string value = "Входной файл повреждён, без повреждённого значения его заголовка нет отчёта:";
    const std::string end = "    \n    \nend     \n";
    const struct
    {
        const char* name;
        std::string data;
        int status;
        std::string output;  // the messages are its last lines when the status is 1
        int messages = 1;
    } cases[] = {
        {"whole", "&1;H\n$1;aa\n@\n$1;zz\n@\n", 0, "aa  \nzz  \n    \nend     \n"},
        {"blank lines and a page break after the last record", "&1;H\n$1;aa\n@\n\n>\n  \n", 0,
         "aa  \n    \n    \nend     \n"},
        {"bad byte in the first record", "&1;H\n$1;z\xff" "z\n@\n$1;bb\n@\n", 1, "bb  \n" + end + dropped + "1 (1)\n"},
        {"bad byte in the second record", "&1;H\n$1;aa\n@\n$1;z\xff" "z\n@\n", 1, "aa  \n" + end + dropped + "1 (2)\n"},
        {"several, two of them in a row", "&1;H\n$1;\x80\n@\n$1;aa\n@\n$1;z\xfe\n@\n$1;\xf8z\n@\n$1;bb\n@\n", 1,
         "aa  \nbb  \n    \nend     \n" + dropped + "3 (1, 3-4)\n"},
        {"overlong @ inside a value", "&1;H\n$1;z\xc1\x80z\n@\n$1;bb\n@\n", 1, "bb  \n" + end + dropped + "1 (1)\n"},
        {"surrogate", "&1;H\n$1;aa\n@\n$1;z\xed\xa0\x80\n@\n", 1, "aa  \n" + end + dropped + "1 (2)\n"},
        {"past U+10FFFF", "&1;H\n$1;aa\n@\n$1;z\xf7\xbf\xbf\xbf\n@\n", 1, "aa  \n" + end + dropped + "1 (2)\n"},
        {"sequence cut short by its record's @", "&1;H\n$1;z\xd0@\n$1;aa\n@\n", 1, "aa  \n" + end + dropped + "1 (1)\n"},
        {"cut UTF-8 sequence at the end", "&1;H\n$1;aa\n@\n$1;z\xd0", 1, "aa  \n" + damaged},
        {"last record without its @", "&1;H\n$1;aa\n@\n$1;zz\n", 1, "aa  \n" + damaged},
        // A damaged byte in the header's text is shown as U+FFFD and said under the table; one
        // in a date or a count of it leaves no report, and the value is named.
        {"bad byte in the header's text", "&1;H\xfe\n$1;aa\n@\n", 1, "aa  \n" + end + header},
        {"bad byte in the header before its first mark", "\xfe\n&1;H\n$1;aa\n@\n", 1, "aa  \n" + end + header},
        {"bad byte in the header and in a record", "&2;Ivanov\xfe\n$1;z\xff\n@\n$1;bb\n@\n", 1,
         "bb  \n" + end + header + dropped + "1 (1)\n", 2},
        {"bad byte in a header date", "&1;01.0\xff.2024\n&2;Ivanov\n$1;aa\n@\n", 1,
         value + "d.lbt - &1; 01.0\xEF\xBF\xBD.2024\n"},
        {"bad byte in a header count, one value of the field", "&3;lifts\n&3;3\xc0\n$1;aa\n@\n", 1,
         value + "d.lbt - &3; 3\xEF\xBF\xBD\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("d.lbt", c.data);
        const auto r = RunBlankgen({"-id.lbt", "-bb", "-oout"}, m_Dir);
        const std::string output = ReadBytes(Path("out"));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(output, c.output);
        if (c.status != 0) {
            size_t lastLine = output.size() - 1;
            for (int m = 0; m < c.messages && lastLine != std::string::npos && lastLine > 0; ++m)
                lastLine = output.rfind('\n', lastLine - 1);
            EXPECT_EQ(r.out, output.substr(lastLine == std::string::npos ? 0 : lastLine + 1));
            EXPECT_EQ(output.find('z'), std::string::npos);
        } else {
            EXPECT_EQ(r.out, "");
        }
    }
}

// The number column is as wide as the numbers of the records the table shows: the damaged
// records 100000 and 100001, left out, widen it no more.
TEST_F(BlankgenCli, ADroppedRecordDoesNotWidenTheNumberColumn)
{
    std::string data = ReadBytes(Data + "/numbers.lbt");
    for (const auto& [address, damaged] : {std::pair<std::string, std::string>{"Sadovaya 3", "Sadovaya\xff 3"},
                                           {"Sadovaya 4", "Sadovaya\xed\xa0\x80 4"}}) {
        const auto at = data.find(address);
        ASSERT_NE(at, std::string::npos);
        data.replace(at, address.size(), damaged);
    }
    Write("d.lbt", data);
    const auto r = RunBlankgen({"-id.lbt", "-b" + Data + "/numbers", "-oout"}, m_Dir);
    const std::string dropped = "Входной файл повреждён, пропущено записей:d.lbt - 2 (3-4)\n";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, dropped);
    EXPECT_EQ(ReadBytes(Path("out")), "Lifts of Sadovaya     \n"
                                      "Sum   of the rows below\n"
                                      "------+--------------+------\n"
                                      "  No  | Address      | Min\n"
                                      "------+--------------+------\n"
                                      "99998 | Sadovaya 1   |    15\n"
                                      "99999 | Sadovaya 2   |   n/a\n"
                                      "------+--------------+------\n"
                                      "Each of them is one lift\n" +
                                          dropped);
}

TEST_F(BlankgenCli, AnOutputThatCannotBeWrittenWholeLeavesTheOldOneAndFails)
{
    const std::string data = Data + "/report.lbt";
    const std::string blank = Data + "/report";
    writefaults::Target t;
    t.name = "report.tbl";
    t.save = [&](const std::string& path) {
        return RunBlankgen({"-i" + data, "-b" + blank, "-o" + path}, "/tmp").status == 0;
    };
    writefaults::ExpectOldFileKept(t);
    EXPECT_EQ(writefaults::ExpectSaved(t), ReadBytes(Data + "/report.golden"));

    // The run says why.
    const auto r = RunBlankgen({"-i" + data, "-b" + blank, "-o" + Path("big.tbl")}, m_Dir, 300);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Ошибка записи выходного файла:" + Path("big.tbl") + " - файл превысил допустимый размер\n");
    EXPECT_FALSE(std::filesystem::exists(Path("big.tbl")));
}

// Standard output that takes no more (a size limit, a full disk): the table written so far
// cannot be taken back, but the run says on standard error that it is cut and fails, instead
// of being killed without a word or ending as if the table were whole.
TEST_F(BlankgenCli, AStandardOutputThatTakesNoMoreIsToldAndFails)
{
    const std::string data = Data + "/report.lbt";
    const std::string blank = Data + "/report";
    const std::string whole = ReadBytes(Data + "/report.golden");
    ASSERT_GT(whole.size(), 300u);
    struct Case
    {
        const char* what;
        long maxBytes;
        const char* stdoutTo;
        const char* reason;
        size_t written;  // what standard output took
    } const cases[] = {
        {"a file size limit", 300, "", "файл превысил допустимый размер", 300},
        {"a full disk", 0, "/dev/full", "на диске нет места", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = RunBlankgen({"-i" + data, "-b" + blank, "-oCON"}, m_Dir, c.maxBytes, false, c.stdoutTo);
        EXPECT_EQ(r.status, 1) << "-1: the program died of a signal";
        EXPECT_EQ(r.err, "Ошибка записи выходного файла:CON - " + std::string(c.reason) + "\n");
        if (*c.stdoutTo == '\0') {
            EXPECT_EQ(r.out, whole.substr(0, c.written));
        }
    }
    // Nothing in the way: the whole table, nothing on standard error.
    const auto r = RunBlankgen({"-i" + data, "-b" + blank, "-oCON"}, m_Dir, 1 << 20);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, whole);
    EXPECT_EQ(r.err, "");
}

// Started with standard descriptors closed, the program opens them before any file: the
// table it writes does not take descriptor 1, and its messages stay out of the table.
TEST_F(BlankgenCli, ClosedStandardDescriptorsLeaveTheTableItsOwn)
{
    for (const std::string& closed : {StdoutClosed, StdAllClosed}) {
        SCOPED_TRACE(closed);
        auto r = RunBlankgen({"-o" + Path("out.tbl"), "-i" + Path("absent.lbt")}, m_Dir, 0, false, closed);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(ReadBytes(Path("out.tbl")), "Не найден входной файл:" + Path("absent.lbt") + "\n")
            << "the message meant for standard output went into the table";
        r = RunBlankgen({"-o" + Path("out.tbl"), "-i" + Data + "/report.lbt", "-bform.txt"}, m_Dir, 0, false, closed);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(ReadBytes(Path("out.tbl")), ErrLoad + "form.txt.1\n");
        r = RunBlankgen({"-o" + Path("out.tbl"), "-i" + Data + "/report.lbt", "-b" + Data + "/report"}, m_Dir, 0, false,
                        closed);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(ReadBytes(Path("out.tbl")), ReadBytes(Data + "/report.golden"));
    }
}

// A reader of standard output that goes away (a pipe into a program that ended) is a write
// that failed: said on standard error, status 1, never a silent death by SIGPIPE.
TEST_F(BlankgenCli, AReaderThatGoesAwayIsToldAndFails)
{
    const std::string cut = "Ошибка записи выходного файла:CON - " + FileErrorReason(EPIPE, false) + "\n";
    auto r = RunBlankgen({"-i" + Data + "/report.lbt", "-b" + Data + "/report", "-oCON"}, m_Dir, 0, false,
                         StdoutNoReader);
    EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, cut);
    // Its own messages, which standard output no longer takes, are said on standard error.
    r = RunBlankgen({}, m_Dir, 0, false, StdoutNoReader);
    EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Не найден входной файл:NULL\n" + cut);
}

// The report's data passes through the program: no core file of it may keep it.
TEST_F(BlankgenCli, TheProgramIsNotDumpable)
{
    const int code = writefaults::RunChild([&] {
        std::string a0 = "Blankgen", a1 = "-i" + Path("absent.lbt"), a2 = "-o" + Path("out.tbl");
        char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
        const int status = BlankgenMain(3, argv);
        return status == 1 && ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(BlankgenCli, EndPhaseLoopEnds)
{
    // A conditional backward jump that stays true after all data was read
    // would repeat its lines for ever; it is taken once more and then left.
    Write("b.1", ">1\nline $1 ?\n>ПЕРЕХОД 1 $1^\nlast\n");
    Write("d.lbt", "$1;a\n@\n");
    const auto r = RunBlankgen({"-id.lbt", "-bb", "-oout"}, m_Dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadBytes(Path("out")), "line a   \nline     \nlast\n");
}

TEST_F(BlankgenCli, PageBreakEndsRepeatBlock)
{
    // A ">" line in the data ends the passes of a repeat block; the next page
    // starts the block anew, and the end phase makes its remaining passes.
    Write("b.1", ">ПОВТОР 1:5\n$1   ?|\nfoot\n");
    Write("b.2", "page2\n>ПОВТОР 1:5\n$1   ?|\n");
    Write("d.lbt", "$1;a\n@\n$1;b\n@\n>\n$1;c\n@\n");
    const auto r = RunBlankgen({"-id.lbt", "-bb", "-oout"}, m_Dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadBytes(Path("out")), "a     |\nb     |\nfoot\npage2\nc     |\n      |\n      |\n      |\n      |\n");
}

} // namespace

// Ended by a signal in the middle of writing a year's table, the generator leaves no
// temporary file beside it and no table, and the old table stays; killed outright, the
// temporary file it cannot remove goes at its next run into the same table, at once. (It left
// its 37-62 MB temporary file, for an hour.)
TEST_F(BlankgenCli, EndedWhileItWritesItLeavesNoTemporaryFile)
{
    const std::string data = Path("year.lbt");
    {
        std::string text = "&1;01.01.2026\n&2;31.12.2026\n&3;Company\n";
        for (int r = 1; r <= 150000; ++r)
            text += "$1;" + std::to_string(r) + "$2;Sadovaya st., h. " + std::to_string(r % 300 + 1) +
                    "$3;01.02.2026 10:00$4;01.02.2026 11:15$5;1h15m\n$6;No link with the lift\n@\n";
        text += ">\n$10;150000$50;25000h@\n";
        WriteBytes(data, text);
    }
    const std::string out = Path("year.tbl");
    const std::string blanks = std::string(TAVR_SOURCE_DIR) + "/Quillon/blanks/";
    const std::string program = std::string(TAVR_BINARY_DIR) + "/Blankgen/Blankgen";
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_Dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        WriteBytes(out, "old");
        const std::vector<std::string> before = entries();
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(program.c_str(), "Blankgen", ("-o" + out).c_str(), ("-i" + data).c_str(), ("-p" + blanks).c_str(),
                    "-bPril1", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        // Its temporary file has some of the table in it.
        bool writing = false;
        for (int i = 0; i < 5000 && !writing; ++i) {
            for (const auto& e : std::filesystem::directory_iterator(m_Dir))
                writing = writing || (e.path().filename().string().rfind(".year.tbl", 0) == 0 && e.file_size() > 0);
            if (!writing)
                ::usleep(1000);
        }
        ASSERT_TRUE(writing) << "the generator wrote no temporary file";
        ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "it finished before the signal: the case shows nothing";
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(ReadBytes(out), "old");
        if (sig == SIGKILL) {
            EXPECT_EQ(entries().size(), before.size() + 1) << "a kill leaves the temporary file";
            // The next run that writes the table.
            const auto again = RunBlankgen({"-o" + out, "-i" + Data + "/report.lbt", "-b" + Data + "/report"}, m_Dir);
            EXPECT_EQ(again.status, 0);
        }
        EXPECT_EQ(entries(), before);
    }
}

// The form generator's run: settings, field tables, data file reader and output.
//
// Blankgen merges a report data file (a header of "&N;" fields, then records
// of "$N;" fields each closed by "@") with a blank (form template) and writes
// the resulting text. The run is single-threaded and keeps its state in the
// static members of `Tbl`.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Field.h"
#include "shared/Utils.h"

class CAtomicFile;

// Writes a wide text to standard output (or `to`) in the encoding of the locale.
void ConsoleWrite(const std::wstring& s, std::FILE* to = stdout);

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// UTF-8 taken apart one byte at a time, for the character reader and for the scan that reads
// the records' bytes ahead. Only the shortest form of a scalar value is a character: an
// overlong form ("\xc1\x80" would be an "@" ending its record mid-value), a surrogate or a
// value past U+10FFFF is a bad sequence like a byte that begins none.
class Utf8Step
{
public:
    enum typStep {
        stepMore,       // the byte is part of a sequence not yet whole
        stepChar,       // the byte ends a character (given in c)
        stepBad,        // the byte ends a bad sequence, or begins none
        stepBadBefore,  // the sequence before was cut short; the byte is not taken (feed it again)
    };
    typStep Feed(unsigned char b, char32_t& c);
    // Inside a sequence (the end of the bytes there cuts it short).
    bool Pending() const { return m_More > 0; }
    void Reset() { m_More = 0; }

private:
    int m_More = 0;
    char32_t m_Value = 0;
    char32_t m_Least = 0;
};

// Character reader for the data file, the start-parameter files and blanks.
class InputFile
{
public:
    // How the last Open went.
    enum typOpen {
        openOk,
        openMissing,     // nothing of that name (or a folder on the way is missing)
        openNotRegular,  // a folder, a pipe or a device: never read (a pipe would be waited on for ever)
        openUnreadable,  // there, but it cannot be read (OpenError tells why)
    };

    explicit InputFile(const wchar_t* path = nullptr);

    bool Open(const wchar_t* path);
    typOpen OpenResult() const { return m_Result; }
    // The system error number of a file that is there and cannot be read (also when a read
    // fails later); 0 otherwise.
    int OpenError() const { return m_Errno; }
    // What a byte that begins no UTF-8 sequence, a sequence cut short or one that is no
    // character (Utf8Step) is read as.
    static constexpr wchar_t ReplacementChar = 0xFFFD;
    // How many such bytes or cut sequences have been read since the file was opened (each
    // read as one ReplacementChar).
    long BadBytes() const { return m_BadBytes; }
    bool Damaged() const { return m_BadBytes > 0; }
    // Reading failed (an input/output error) before the file's end.
    bool ReadFailed() const { return m_ReadFailed; }
    void Close();
    bool IsOpen() const { return m_File != nullptr; }
    bool Get(wchar_t& c);
    void PutBack(wchar_t c);
    // One line into buf (at most max characters plus the terminating zero);
    // CR is dropped, LF is kept. The rest of a longer line is skipped.
    bool GetLine(wchar_t* buf, int max);
    void SetFilePointer(long pos);
    long GetFilePointer() const;
    // Where the next character comes from: the file's place less a character given back
    // (only ASCII characters are given back, one byte each).
    long NextPosition() const { return GetFilePointer() - (m_HasBack ? 1 : 0); }
    // The open file's descriptor (-1: none), for a read that leaves the reading place alone.
    int Descriptor() const;

private:
    bool Decode(wchar_t& c);
    bool Replaced(wchar_t& c);
    void NoteReadError();

    FilePtr m_File;
    wchar_t m_Back = 0;
    bool m_HasBack = false;
    typOpen m_Result = openMissing;
    int m_Errno = 0;
    long m_BadBytes = 0;
    bool m_ReadFailed = false;
};

// The single sink of the generated text: a file, or standard output for "CON". A file is
// written whole or not at all: nothing replaces an old file of that name before Close.
// Standard output cannot be taken back: a write to it that fails (a full disk, a size limit)
// ends the writing there, and Close tells it.
class OutputFile
{
public:
    OutputFile(const wchar_t* name, bool unused);
    ~OutputFile();

    bool IsConsole() const { return m_Console; }
    bool IsOpen() const;
    // Puts the file in place; false (Error tells why) when it could not be written whole.
    // The console has nothing to put, but may have failed on the way.
    bool Close();
    int Error() const;

    OutputFile& operator<<(const std::wstring& s);
    OutputFile& operator<<(const wchar_t* s);
    OutputFile& operator<<(long n);

private:
    void Write(const std::string& bytes);

    std::unique_ptr<CAtomicFile> m_File;
    bool m_Console = false;
    int m_ConsoleError = 0;  // of the first write to standard output that failed
};

// The widest whole number that each record field holds in the records of a data file, read
// from the bytes of its records as the reader takes them: a field's value (one segment) is a
// whole number when it is decimal digits only, once its trailing blanks are trimmed. A field
// that holds anything else in any record is no number field. The blank's number columns are
// sized from it, so that the largest record number of a table stays on one line.
class NumberScan
{
public:
    void Feed(std::string_view bytes);
    // The widths found, by field number (the scan is done).
    std::map<long, int> Widths();

private:
    void EndValue();
    void EndRecord();
    void Text(char c);
    void Check(unsigned char b);

    enum typState { stText, stMark, stEscape };
    typState m_State = stText;
    bool m_LineStart = true;
    long m_Field = 0;
    long m_MarkNum = 0;
    int m_MarkDigits = 0;
    int m_Digits = 0;
    bool m_Other = false;   // something that is not a digit
    bool m_Blank = false;   // a blank after what came so far
    bool m_Ended = false;   // a NUL ended the value
    // The record being read counts once its "@" has come and it had no bad byte: the reader
    // leaves a damaged record out of the table, so its values size no column.
    Utf8Step m_Utf8;
    bool m_Damaged = false;
    std::map<long, int> m_RecordWidths;
    std::set<long> m_RecordNotNumbers;
    std::map<long, int> m_Widths;
    std::set<long> m_NotNumbers;
};

class Tbl
{
public:
    enum numErr : int {
        errJump = 0,
        errBlockLines = 1,
        errRepeatCount = 2,
        errLabelTwice = 3,
        errMacro = 4,
        errCommand = 5,
        errNoLabel = 6,
        errRepeatBlock = 7,
        errCycle = 8,
        errInput = 9,
        errOutput = 10,
        errBlankLoad = 11,
        errPageCycle = 12,
        errWrite = 13,
        errDamaged = 14,
        errNotRegular = 15,
        errUnreadable = 16,
        errDroppedRecords = 17,
        errDamagedHeader = 18,
        errDamagedHeaderValue = 19,
    };

    // Settings from the command line.
    static std::wstring InpFile;
    static std::wstring OutFile;
    static std::wstring BlankFile;
    static std::wstring PathBlank;
    static std::wstring BegParam;

    // Run state.
    static FieldTab TabHdrField;
    static FieldTab TabRcdField;
    static int totBreak;
    static int CountList;
    static long FirstOst;
    // The widest whole number of each record field of the table (NumberScan), for the blank.
    static std::map<long, int> NumberWidth;

    // Sets an option from one argument ("-X" and the value glued to it);
    // anything else is ignored.
    static void SetOption(const std::string& arg);
    // Back to the state of a fresh process (settings and tables).
    static void Reset();
    static std::wstring Err(int n);

    int Execute();
    int GetHider();
    void GetBegin();
    int GetRecord();

    // What went wrong with a reader, as the error to report: errInput (not there),
    // errNotRegular, errUnreadable, errDamaged; -1 when nothing did.
    static int Fault(const InputFile& in);
    // The message argument for a fault of the file at `path`: the path, and for an
    // unreadable file the system's reason.
    static std::wstring FaultArg(const std::wstring& path, const InputFile& in, int fault);
    // A start-parameter file that is there and could not be read whole: its path (empty
    // when none) and the message argument.
    const std::wstring& BeginFault() const { return m_BeginFault; }
    int BeginFaultError() const { return m_BeginError; }
    // GetRecord ended at the end of the data inside a record that had begun.
    bool RecordCut() const { return m_RecordCut; }
    // The records (numbered from 1 in the order of the data file) that GetRecord left out
    // because a damaged byte was read inside them.
    const std::vector<long>& Dropped() const { return m_Dropped; }
    // The header fields a damaged byte of the data file reached (its sequence stands there as
    // U+FFFD).
    const std::set<long>& DamagedHeader() const { return m_DamagedHeader; }
    // Of the header fields `damaged`, the first whose damaged value is a date, a time or a
    // count (its other characters digits and their separators): a report with such a value
    // wrong is no report. -1 when none is; the text of the value in `value`.
    static long NeededDamagedValue(const FieldTab& header, const std::set<long>& damaged, std::wstring& value);
    // The message argument for the dropped records of the data file at `path`: the path,
    // how many, and which (as ranges, the first ones when there are very many).
    static std::wstring DroppedArg(const std::wstring& path, const std::vector<long>& dropped);

    // Reads the records ahead of the run (from where the reader stands, without moving it)
    // for NumberWidth.
    void ScanNumbers();

private:
    void ReadBegin(InputFile& in);
    int ReadRecord();

    InputFile m_Inp;
    std::wstring m_BeginFault;
    int m_BeginError = -1;
    bool m_RecordCut = false;
    long m_RecordNo = 0;
    std::vector<long> m_Dropped;
    std::set<long> m_DamagedHeader;
};

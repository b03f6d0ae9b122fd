// The form generator's run: settings, field tables, data file reader and output.
//
// Blankgen merges a report data file (a header of "&N;" fields, then records
// of "$N;" fields each closed by "@") with a blank (form template) and writes
// the resulting text. The run is single-threaded and keeps its state in the
// static members of `Tbl`.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "Field.h"

// UTF-8 bytes of a wide text (characters UTF-8 cannot encode become "?").
std::string WideToUtf8(const std::wstring& s);
// Wide text of a UTF-8 byte text, decoded the way the readers decode files.
std::wstring Utf8ToWide(const std::string& s);
// Writes a wide text to standard output in the encoding of the locale.
void ConsoleWrite(const std::wstring& s);

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Character reader for the data file, the start-parameter files and blanks.
class InputFile
{
public:
    explicit InputFile(const wchar_t* path = nullptr);

    bool Open(const wchar_t* path);
    void Close();
    bool IsOpen() const { return m_File != nullptr; }
    bool Get(wchar_t& c);
    void PutBack(wchar_t c);
    // One line into buf (at most max characters plus the terminating zero);
    // CR is dropped, LF is kept. The rest of a longer line is skipped.
    bool GetLine(wchar_t* buf, int max);
    void SetFilePointer(long pos);
    long GetFilePointer() const;

private:
    bool Decode(wchar_t& c);

    FilePtr m_File;
    wchar_t m_Back = 0;
    bool m_HasBack = false;
};

// The single sink of the generated text: a file, or standard output for "CON".
class OutputFile
{
public:
    OutputFile(const wchar_t* name, bool unused);

    bool IsConsole() const { return m_Console; }
    bool IsOpen() const { return m_File != nullptr; }
    void Close() { m_File.reset(); }

    OutputFile& operator<<(const std::wstring& s);
    OutputFile& operator<<(const wchar_t* s);
    OutputFile& operator<<(long n);

private:
    void Write(const std::string& bytes);

    FilePtr m_File;
    bool m_Console = false;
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

private:
    void ReadBegin(InputFile& in);

    InputFile m_Inp;
};

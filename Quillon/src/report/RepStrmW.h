// The report data file and the start of the report viewer.
//
// Every report writes its result as a report data file: UTF-8, "\n" line ends, a header of
// numbered header fields ("&N;" value) and records of numbered record fields ("$N;" value)
// each closed by "@"; a line holding ">" is a page break. When the report is done, Report
// closes the file and starts Tabview on it with the report's form template (blank).
//
// The data file is written whole or not at all: what the report writes gathers beside the
// file (the one file writer) and takes its place when the file is closed; a report that is
// never closed, or whose writing failed, leaves the empty file made for it.
//
// Marks and line ends are written as string literals; every value (a text from the
// database, from the structure or from a control) goes through the escaping writers, so a
// value holding "@", "$5;", "&3;", "\" or a leading ">" is read back as the same text and
// never ends a record or starts a field.
#pragma once

#include "file/AtomicFile.h"
#include "text/DBString.h"

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

class RepStrmW
{
public:
    // The blank directory: "-p" of the viewer (set by every constructor).
    static std::string s_PathBlank;
    // The start-parameter file in the blank directory: "-f" when not empty.
    static std::string s_BegBlankField;
    // "-d": the viewer removes the data and output files when it exits.
    static bool s_bFlagDelete;
    static constexpr char endl[] = "\n";

    // Creates the data file: a new file in <home>/TAVR/.tmp, else a new file of a unique
    // name in the system's temporary directory (both created exclusively). Throws ErrorXML
    // "RepStrmW::ctor error" when neither can be made.
    RepStrmW();
    virtual ~RepStrmW();
    RepStrmW(const RepStrmW&) = delete;
    RepStrmW& operator=(const RepStrmW&) = delete;

    // A mark ("$1;", "&10;"), a line end or a page-break line: written as it stands.
    template <size_t N>
    RepStrmW& operator<<(const char (&literal)[N])
    {
        PutRaw(literal, N - 1);
        return *this;
    }
    // Values: escaped.
    RepStrmW& operator<<(const std::string& utf8);
    RepStrmW& operator<<(const DBString& text);
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    RepStrmW& operator<<(T number)
    {
        const std::string s = std::to_string(number);
        PutRaw(s.data(), s.size());
        return *this;
    }

    bool IsOpen() const { return m_File != nullptr && m_File->IsOpen(); }
    // The file's path; it holds what was written once the file is closed.
    const std::string& Path() const { return m_Path; }
    // Puts what was written in the file's place; false (WriteError tells why, the error
    // log has it) when it could not be written whole. Nothing on a closed file.
    bool Close();
    // Why the data file could not be written whole; 0 when it was (or is still open).
    int WriteError() const { return m_WriteError; }
    // Closes the file and starts the viewer with the blank; false when the file was not
    // open or not written whole, a file is missing or the viewer could not be started (the
    // reason is logged).
    bool Report(const char* blank);
    // The viewer's arguments for the data file, an output file and a blank; the blank
    // folder is the Russian set's when the English set has no such blank.
    static std::vector<std::string> ViewerArgs(const std::string& output, const std::string& data,
                                               const std::string& blank);

    // The blank directory the program reads: the installed one, or the build's data when
    // TAVR_DATA_DIR names it; its folder "enu/" when the program runs in English. Ends
    // with "/".
    static std::string BlankDir();
    // A value as the data file must hold it to be read back unchanged: "\", "@", "$", "&"
    // and ">" escaped with "\", line ends and other control characters as blanks.
    static std::string Escape(const std::string& utf8);

    // A new, empty file with the extension, created exclusively: in <home>/TAVR/.tmp, else
    // in the system's temporary directory (TMPDIR, else /tmp); empty when neither works.
    static std::string NewFile(const std::string& extension);

private:
    // Gives the report up: neither its data nor the empty file that held its name stays.
    void Drop();
    void PutRaw(const char* data, size_t n);

    std::string m_Path;
    std::unique_ptr<CAtomicFile> m_File;
    int m_WriteError = 0;
};

// What the report viewer takes from its command line, and the runs of the
// form generator that it makes from it. Kept apart from the window classes
// so that the rules can be checked without a display.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Starts a program found through the search path with an argument list (no
// shell) and waits for it; true when it exited with status 0. With `said`, what the
// program writes to its standard output is gathered there (as it wrote it).
bool RunProgramWait(const std::vector<std::string>& argv, std::string* said = nullptr);

// Text in the process locale's encoding as UTF-8 (what cannot be decoded becomes "?");
// a text that is UTF-8 already stays as it is.
std::string LocaleToUtf8(const std::string& text);

class TabviewSettings
{
public:
    std::string m_OutFile;    // -o: the file Blankgen writes and the viewer opens
    std::string m_InpFile;    // -i: the report data file
    std::string m_PathBlank;  // -p: the blank directory
    std::string m_Blank;      // -b: the blank name
    std::string m_BegParam;   // -f: the start-parameter file, passed only when set
    bool m_Convert = false;   // any of -o, -i, -p, -b, -f given
    bool m_Delete = false;    // -d: remove the report files at exit
    int m_Landscape = 1;
    int m_HdrSize[2] = {0, 0};

    // Reads the arguments after the program name (UTF-8).
    void ParseArgs(const std::vector<std::string>& args);

    std::string FileTop() const;
    std::string FileBottom() const;
    std::string BlankTop() const;
    std::string BlankBottom() const;

    // The argument list of one Blankgen run, program name first.
    std::vector<std::string> BlankgenArgs(const std::string& output, const std::string& blank) const;
    // The text reported when a run fails; what the generator said about it follows on a
    // line of its own.
    static std::string FailureText(const std::vector<std::string>& argv, const std::string& said = "");
    // One Blankgen run; on failure `report` receives the failure text.
    bool RunBlankgen(const std::string& output, const std::string& blank, std::string& report) const;
    // Whether start-up opens the output file: only one the generator has just written
    // whole (an older or partial file of that name is no report of this run).
    bool OpensOutput(bool converted) const;

    // Writes a document through `write`, whole or not at all (the old file stays on any
    // failure); 0 when it was written, else the error number.
    // Writes a file through the one writer; `write` false (the user stopped it) leaves the old
    // file as it was and gives s_Stopped.
    static constexpr int s_Stopped = -1;
    static int SaveTo(const std::string& path, const std::function<bool(std::ostream&)>& write);
    // The text told when a document could not be saved.
    static std::string SaveFailureText(const std::string& path, int error);

    // Removes the report files when -d was given (failures are ignored).
    void RemoveFiles() const;
};

// What the report viewer takes from its command line, and the runs of the
// form generator that it makes from it. Kept apart from the window classes
// so that the rules can be checked without a display.
#pragma once

#include <sys/wait.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/types.h>

// A program the viewer runs (the form generator), found through the search path and started
// with an argument list (no shell), watched without blocking so that the window goes on
// answering while it runs, and ended with the viewer: a child the viewer stops or forgets is
// asked to end (SIGTERM, the end it cleans up after) and waited for, and killed if it will not.
class TabviewChild
{
public:
    TabviewChild() = default;
    ~TabviewChild();
    TabviewChild(const TabviewChild&) = delete;
    TabviewChild& operator=(const TabviewChild&) = delete;

    // False when the program could not be started. With `gather`, what it writes to its
    // standard output is kept (as it wrote it).
    bool Start(const std::vector<std::string>& argv, bool gather);
    // Waits up to `ms` milliseconds (-1: until it ends) and reads what it said meanwhile;
    // true once it has ended.
    bool Wait(int ms);
    // Asks it to end and waits until it has (killed after `graceMs`).
    void Stop(int graceMs = 5000);

    bool Running() const { return m_Pid > 0; }
    pid_t Pid() const { return m_Pid; }
    // Ended with status 0.
    bool Succeeded() const { return m_Ended && WIFEXITED(m_Status) && WEXITSTATUS(m_Status) == 0; }
    // The status it exited with; -1 while it runs, when it did not start or a signal ended it.
    int ExitStatus() const { return m_Ended && WIFEXITED(m_Status) ? WEXITSTATUS(m_Status) : -1; }
    const std::string& Said() const { return m_Said; }

private:
    void Read();
    void Reap(int options);

    pid_t m_Pid = -1;
    int m_Out = -1;
    int m_Status = 0;
    bool m_Ended = false;
    std::string m_Said;
};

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
    // What a Blankgen run left.
    enum class Made {
        Whole,
        // The table is there from a damaged data file, and the generator said what the damage
        // cost: the records it left out and named, a damaged byte of the header it showed as
        // U+FFFD (its status is 1 for this as for a failure).
        WithDamageTold,
        // No table, or one cut short (a damaged end of the data, a signal, a failed write).
        Not,
    };
    // The case of a run from its exit status (-1: it did not exit) and what it said (UTF-8).
    static Made RunMade(int status, const std::string& said);
    // What the user is told, in one box, of a table made from a damaged data file.
    static std::string DamageToldText(const std::string& said);
    // One Blankgen run; `report` receives the failure text, or what the user is told of the
    // records left out, and is empty otherwise. `waiting`, while the run lasts, is called now
    // and then (the window answers there); its false stops the run, which then fails with no
    // report.
    Made RunBlankgen(const std::string& output, const std::string& blank, std::string& report,
                     const std::function<bool()>& waiting = {}) const;
    // Whether start-up opens the output file: only one the generator has just written
    // (whole, or without the damaged records it named); an older or partial file of that
    // name is no report of this run.
    bool OpensOutput(bool converted) const;

    // Writes a document through `write`, whole or not at all (the old file stays on any
    // failure); 0 when it was written, else the error number.
    // Writes a file through the one writer; `write` false (the user stopped it) leaves the old
    // file as it was and gives s_Stopped.
    static constexpr int s_Stopped = -1;
    static int SaveTo(const std::string& path, const std::function<bool(std::ostream&)>& write);
    // The text told when a document could not be saved.
    static std::string SaveFailureText(const std::string& path, int error);

    // The report files -d puts in the viewer's charge (none without it): marked as this run's
    // at its start, removed at its end while they are still the files it had.
    std::vector<std::string> DeletedFiles() const;
};

#pragma once
// Test support of the server configurator's tests: a temporary HOME with the test
// installation keys and the string tables filled as at start-up, an error log the
// configurator's documents and links write to, and small readers of the logs.

#include "strings/DrvRes.h"
#include "strings/LURes.h"
#include "shell/MerovaxLogs.h"
#include "strings/MerovaxRes.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace merovaxtest {

using tavrtest::FileExists;
using tavrtest::FileMode;
using tavrtest::ReadFile;
using tavrtest::WriteFile;

// The text of the ErrorXML the call throws; "none" when it throws nothing.
inline std::string ErrorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (ErrorXML& e)
    {
        return e.m_Text.ToStr();
    }
    return "none";
}

// The data folder of these tests.
inline std::string Data(const std::string& name)
{
    return std::string(TAVR_TEST_DATA) + "/" + name;
}

// Every line of the numbered log files of a log folder, oldest file first.
inline std::vector<std::string> ReadLogLines(const std::string& dir)
{
    std::vector<std::string> lines;
    std::vector<std::string> files;
    if (DIR* d = ::opendir(dir.c_str()))
    {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] == 'C')
                files.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(files.begin(), files.end());
    for (const std::string& f : files)
    {
        std::string text = ReadFile(dir + "/" + f);
        std::size_t b = 0;
        for (std::size_t e; (e = text.find('\n', b)) != std::string::npos; b = e + 1)
            lines.push_back(text.substr(b, e - b));
    }
    return lines;
}

// The lines that contain the text, without their time stamp.
inline std::vector<std::string> LinesWith(const std::vector<std::string>& lines, const std::string& part)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos)
            out.push_back(l.size() > 20 ? l.substr(20) : l);
    return out;
}

// HOME, keys, tables and the error log of one test.
class Env
{
public:
    // withLog false: no error log of its own (the application under test keeps one).
    explicit Env(bool english = true, bool withLog = true)
    {
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys();
        CAppStart::FillLibTables();
        Merovax_rc();
        MerovaxENU_rc();
        MerovaxExtra_rc();
        MerovaxDrv_rc();
        MerovaxLU_rc();
        g_StringENU = english;
        if (!withLog)
            return;
        m_Log = std::make_unique<CBadLog>(CAppStart::PathLogs("Merovax"));
        m_Log->Open("C", "log");
        SetMerovaxBadLog(m_Log.get());
    }
    ~Env()
    {
        if (m_Log)
        {
            SetMerovaxBadLog(nullptr);
            m_Log->Close();
        }
        tavrtest::ResetStringTables();
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    CBadLog& Log() { return *m_Log; }
    const std::string& Home() const { return m_Home.Path(); }
    std::string Etc() const { return CAppStart::PathEtc("Merovax"); }

    // Every line written to the error log so far (the log is closed and opened again).
    std::vector<std::string> LogLines()
    {
        m_Log->Close();
        std::vector<std::string> lines = ReadLogLines(CAppStart::PathLogs("Merovax") + "bad");
        m_Log->Open("C", "log");
        return lines;
    }
    // The error-log lines without their time stamp that contain the text.
    std::vector<std::string> LogWith(const std::string& part) { return LinesWith(LogLines(), part); }

private:
    tavrtest::ScopedHome m_Home;
    std::unique_ptr<CBadLog> m_Log;
};

}  // namespace merovaxtest

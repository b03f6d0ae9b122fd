// Numbered log files: one log is a series of files <prefix><7 digits>.<extension> in one
// directory. Lines are time-stamped and queued by any thread and written by the log's own
// writer thread; a new file is begun past 999,999 bytes and only the newest files are kept.
// A log whose file meets the process's file size limit (ulimit -f) stops writing and says
// so once (Error); the program goes on.
#pragma once

#include "base/StringQueue.h"
#include "text/DBString.h"

#include <netinet/in.h>

#include <ext/stdio_filebuf.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The stream writes through a file buffer of its own over a descriptor the log opens
// itself: close-on-exec (programs the process starts inherit no log) and created with mode
// 0600 in a 0700 directory (the packet log holds deciphered packets). is_open and close
// are the log's own and hide the file stream's.
class CBaseLog : public std::ofstream {
public:
    // Size past which the next line begins a new file.
    static constexpr long MaxFileSize = 999999;

    // Repeat filter: a text passes the first time and then at most once per interval.
    // Maps each text to the earliest time (seconds since 1970) it may be written again.
    class DelayMsg : public std::map<std::string, std::int64_t> {
    public:
        explicit DelayMsg(int minutes);
        virtual ~DelayMsg();

        // True when the text is to be written now.
        bool IsNeedToPut(const std::string& text);

        // Test seam: the source of the current time in seconds (empty restores time()).
        void SetClock(std::function<std::int64_t()> now);
        // The filter's time in seconds (its clock's, in tests); any thread may ask.
        std::int64_t Time();

    private:
        std::int64_t Now() const;

        std::mutex m_Mutex;
        std::int64_t m_NextPurge;
        int m_Minutes;
        std::function<std::int64_t()> m_Now;
    };

    // `size` lines may wait in the queue; `minutes` is the interval of the repeat filter
    // (0 lets every repetition through).
    CBaseLog(unsigned long size, int minutes);
    virtual ~CBaseLog();

    // The number a directory entry's name carries for this log, or -1.
    virtual int NumFile(const char* name);
    // The file name for a number.
    virtual DBString NameFile(int number);
    // The directory of the log's files, without a trailing slash. Called from the writer
    // thread as well.
    virtual DBString Dir() = 0;
    // Reports a failure of the log itself.
    virtual void Error(const std::string& text);

    // prefix and extension are UTF-8 ("C", "log"). True when a file is open.
    bool Open(const char* prefix, const char* extension);
    // Writes every line queued so far, stops the writer and closes the file.
    void Close();

    // Each of these queues one line and returns at once.
    void Put(const wchar_t* text);
    void Put(const std::wstring& text);
    void PutFormat(const wchar_t* format, ...);
    void PutUtf8(const char* text);
    void PutUtf8(const std::string& text);
    void PutDirect(const std::string& line);
    void PutDirect(const DBString& line);
    void PutMes(const wchar_t* text, const unsigned char* data, int length);
    void PutErr(const wchar_t* text, int code);

    static DBString CnvErr(const wchar_t* text, int code);
    static DBString CnvMes(const wchar_t* text, const unsigned char* data, int length);
    static std::string StrMes(const unsigned char* data, int length);
    static std::string ToStr(const in6_addr& address, int port);

    // Number of older files kept at each change of file; set before Open.
    int m_KeepFiles = 100;

    // The filter of PutMes and PutErr (tests replace its clock).
    DelayMsg& Filter() { return m_DelayMsg; }
    // With it set every text line passes the filter (Put, PutFormat, PutUtf8, PutMes,
    // PutErr), whichever caller writes it: an error log where one fault that keeps coming
    // back (a missing sound device, a flood of bad datagrams) must stand once per interval,
    // not once per attempt. Lines handed over whole (PutDirect) are never filtered.
    void SetFilterEveryLine(bool on) { m_FilterEvery = on; }

    bool is_open() const { return m_File != nullptr; }
    void close();

protected:
    bool OpenNew(int number);
    int LastNum();
    void ClearTo(int number);
    void PutInner(const std::string& line);
    // Queues one time-stamped text line without asking the filter: for a caller that has
    // asked it already.
    void PutPassed(const wchar_t* text);
    // True when a text line is to be written: always, unless every line is filtered.
    bool PassLine(const std::string& text);
    static void PutProc(CBaseLog* log);

private:
    void WriteLine(const std::string& line);
    // Whether a write that failed with `error` met the process's file size limit.
    bool AtSizeLimit(int error);
    void StopAtSizeLimit();
    void ReportErr(const wchar_t* text, int code);

    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> m_File;
    StringQueue m_Queue;
    int m_NumFile = 1;
    std::atomic<int> m_Run{0};
    DelayMsg m_DelayMsg;
    std::atomic<bool> m_FilterEvery{false};
    // The file met the file size limit: the writer drops every line from then on.
    bool m_SizeStopped = false;
    std::thread m_Writer;
    DBString m_Prefix;
    int m_PrefixLen = 0;
    DBString m_Ext;
};

#pragma once
// The console's sound player: a WAV file played synchronously on the caller's thread (the
// alert-sound player does so on its own thread), or on the application's sound thread, once
// or again and again until stopped (the speaker test, the bell of the lost-connection
// dialog, the conversation player).
//
// The application owns one CSoundThread, built with its pool and its error log, and stops
// it (PlaySoundStop, or the destructor) before the pool goes.

#include "text/DBString.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class BasePoolThread;

class CSoundThread
{
public:
    using LogFn = std::function<void(const DBString&)>;

    static constexpr const char* s_ProcName = "ZandorApp::PlaySoundProc";

    // errorLog receives the lines of failed plays (the console's error log).
    CSoundThread(BasePoolThread* pool, LogFn errorLog);
    CSoundThread(const CSoundThread&) = delete;
    CSoundThread& operator=(const CSoundThread&) = delete;
    ~CSoundThread();

    // Plays the file on the calling thread to its end or until PlaySoundStop; true, or
    // ErrorXML on failure (see CWavPlay::PlaySound).
    static bool PlaySound(const char* path);
    // Stops any sound of the sound thread, then plays the file there, repeated until
    // PlaySoundStop when repeat is set.
    void PlaySoundAsync(const std::string& path, bool repeat);
    // Ends the sound of the sound thread and waits for the thread.
    void PlaySoundStop();

    // The sound thread's procedure; arg is the CSoundThread.
    static bool PlaySoundProc(void* arg);

    bool IsRepeat() const { return m_Repeat; }

private:
    std::string Path();

    BasePoolThread* m_Pool;
    LogFn m_Log;
    std::mutex m_Mutex;  // the request's path
    std::string m_Path;
    std::atomic<bool> m_Repeat{false};
    // The sound thread's own stop flag: a synchronous play that ends (and clears its flag)
    // meanwhile cannot swallow a stop meant for the sound thread.
    std::atomic<bool> m_Stop{false};
    // The stop flag of synchronous plays; PlaySoundStop ends those as well.
    static std::atomic<bool> s_Stop;
};

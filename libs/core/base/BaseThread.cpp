#include "base/BaseThread.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

// ---------------------------------------------------------------------------------------
// Clock

namespace {

BaseThreadClock g_RealClock;
std::atomic<BaseThreadClock*> g_Clock{&g_RealClock};

// One line to standard output in a single write, so lines of many threads do not mix.
void WriteStdout(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

BaseThreadClock::time_point BaseThreadClock::Now()
{
    return std::chrono::steady_clock::now();
}

time_t BaseThreadClock::Time()
{
    return std::time(nullptr);
}

bool BaseThreadClock::WaitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                                time_point deadline, const std::function<bool()>& brk)
{
    return cv.wait_until(lk, deadline, brk);
}

BaseThreadClock& BaseThreadClock::Get()
{
    return *g_Clock.load();
}

void BaseThreadClock::Set(BaseThreadClock* clock)
{
    g_Clock.store(clock ? clock : &g_RealClock);
}

void BaseThreadAbort(const std::string& text)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(512));
    WriteStdout("abort " + text + "\n");
    std::_Exit(EXIT_FAILURE);
}

long BaseThreadKernelId()
{
    return static_cast<long>(::gettid());
}

// ---------------------------------------------------------------------------------------
// Timed lock

bool BaseTimedLock::TryLockFor(std::chrono::milliseconds ms)
{
    std::unique_lock lk(m_Mutex);
    const auto self = std::this_thread::get_id();
    if (m_Recursive && m_Depth > 0 && m_Owner == self) {
        ++m_Depth;
        return true;
    }
    if (!m_Cond.wait_for(lk, ms, [&] { return m_Depth == 0; }))
        return false;
    m_Owner = self;
    m_Depth = 1;
    return true;
}

void BaseTimedLock::Unlock()
{
    std::lock_guard lk(m_Mutex);
    if (m_Depth > 0 && --m_Depth == 0) {
        m_Owner = std::thread::id();
        m_Cond.notify_one();
    }
}

// ---------------------------------------------------------------------------------------
// BaseThread

std::atomic<bool> BaseThread::s_IsAllLog{false};
std::atomic<int> BaseThread::s_WatchdogMs{30000};

struct BaseThread::Ctl {
    std::atomic<bool> running{false};
    std::atomic<bool> executing{false};
    std::mutex waitMutex;
    std::condition_variable waitCond;
    bool stop = false;  // guarded by waitMutex
    // Held by the thread while it decides, after a call, whether it still owns the object,
    // and by the owner while it gives the thread up.
    std::mutex useMutex;
    bool abandoned = false;  // guarded by useMutex
    ThreadProc proc = nullptr;
    void* arg = nullptr;
    int firstDelay = 0;
    int interval = 0;
    bool trace = false;
};

BaseThread::Borders::~Borders()
{
    m_Ctl->executing = false;
    m_Ctl->running = false;
}

BaseThread::BaseThread() : m_Ctl(std::make_shared<Ctl>()) {}

int BaseThread::WatchdogSeconds()
{
    return s_WatchdogMs.load() / 1000;
}

bool BaseThread::IsTrace() const
{
    return m_Trace || s_IsAllLog;
}

std::string BaseThread::ThreadIdText() const
{
    std::lock_guard lk(m_NameMutex);
    return m_ThreadIdText;
}

bool BaseThread::IsRunning() const
{
    return m_Ctl->running;
}

bool BaseThread::IsExecuting() const
{
    return m_Ctl->executing;
}

std::string BaseThread::Name()
{
    std::lock_guard lk(m_NameMutex);
    return m_Name + "(" + std::to_string(m_FirstDelay) + "," + std::to_string(m_Interval) + ")" +
           m_ThreadIdText;
}

void BaseThread::PutLog(const std::string& text)
{
    WriteStdout(Name() + " - " + text + "\n");
}

void BaseThread::GiveUp(const char* where, bool baseForms)
{
    if (!m_Thread.joinable())
        return;
    auto name = [&] { return baseForms ? BaseThread::Name() : Name(); };
    auto log = [&](const std::string& text) {
        if (baseForms)
            BaseThread::PutLog(text);
        else
            PutLog(text);
    };
    if (!m_Ctl->running) {
        // The loop has been left; the thread only has its last instructions to run.
        m_Thread.join();
        return;
    }
    {
        std::unique_lock use(m_Ctl->useMutex);
        if (m_Ctl->executing) {
            // The procedure is being called: leave the thread to finish that call on its own.
            // It sees the mark once the call returns and touches this object no more.
            m_Ctl->abandoned = true;
            {
                std::lock_guard wl(m_Ctl->waitMutex);
                m_Ctl->stop = true;
            }
            m_Ctl->waitCond.notify_all();
            use.unlock();
            log(name() + " - " + where + ": forced disconnection !!!");
            m_Thread.detach();
            m_Ctl = std::make_shared<Ctl>();
            return;
        }
    }
    log(name() + " - " + where + ": forced stop beginning");
    Stop();
    log(name() + " - " + where + ": forced stop ending");
}

BaseThread::~BaseThread()
{
    GiveUp("BaseThread::~BaseThread", true);
}

void BaseThread::Start(const std::string& name, ThreadProc proc, void* arg, int firstDelay,
                       int interval, bool trace)
{
    GiveUp("BaseThread::Start", false);

    auto ctl = std::make_shared<Ctl>();
    ctl->proc = proc;
    ctl->arg = arg;
    ctl->firstDelay = firstDelay;
    ctl->interval = interval;
    ctl->trace = trace;
    // Marked running before the thread exists, so that a Stop right after Start waits for
    // it instead of taking a thread that has not begun yet for one that has ended.
    ctl->running = true;
    {
        std::lock_guard lk(m_NameMutex);
        m_Name = name;
        m_ThreadIdText.clear();
    }
    m_FirstDelay = firstDelay;
    m_Interval = interval;
    m_Trace = trace;
    m_Ctl = ctl;

    if (IsTrace())
        PutLog("Init  " + Name() + " launching PID: " + std::to_string(BaseThreadKernelId()));
    try {
        m_Thread = std::thread(&BaseThread::Proc, this, ctl);
    } catch (const std::system_error& e) {
        ctl->running = false;
        std::string text = "std::system_error " + Name() + " what():" + e.what();
        PutLog(text);
        BaseThreadAbort(text);
    }
}

void BaseThread::Proc(BaseThread* t, std::shared_ptr<Ctl> c)
{
    c->running = true;
    c->executing = false;
    Borders guard(c.get());
    {
        std::lock_guard lk(t->m_NameMutex);
        t->m_ThreadIdText = " PID: " + std::to_string(BaseThreadKernelId()) + " ";
    }
    const std::string n = t->Name();
    const bool ownTrace = c->trace;
    if (ownTrace || s_IsAllLog)
        t->PutLog("Start " + n);

    if (t->WaitCtl(*c, c->firstDelay)) {
        for (;;) {
            auto start = BaseThreadClock::Get().Now();
            if (ownTrace)
                t->PutLog("Exec " + n);
            c->executing = true;
            bool result = c->proc ? c->proc(c->arg) : false;
            {
                std::lock_guard use(c->useMutex);
                if (c->abandoned)
                    return;  // the object may be gone: touch nothing of it
                c->executing = false;
            }
            if (!result) {
                if (ownTrace)
                    t->PutLog("Avto break " + n);
                break;
            }
            if (c->interval <= 0)
                break;
            auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                               BaseThreadClock::Get().Now() - start)
                               .count();
            if (!t->WaitCtl(*c, c->interval - static_cast<int>(elapsed)))
                break;
        }
    }
    if (ownTrace)
        t->PutLog("End " + n);
}

bool BaseThread::WaitCtl(Ctl& c, int ms)
{
    if (ms > 0) {
        std::unique_lock lk(c.waitMutex);
        auto& clock = BaseThreadClock::Get();
        auto deadline = clock.Now() + std::chrono::milliseconds(ms);
        return !clock.WaitUntil(lk, c.waitCond, deadline, [&] { return c.stop; });
    }
    if (ms < 0) {
        PutLog("Duration of procedure is longer than timer interval " + Name() + " " +
               std::to_string(ms) + " " + std::to_string(c.interval));
        if (IsTrace())
            PrintListProc();
    }
    std::lock_guard lk(c.waitMutex);
    return !c.stop;
}

bool BaseThread::WaitBeforeExec(int ms)
{
    std::shared_ptr<Ctl> c = m_Ctl;
    return WaitCtl(*c, ms);
}

void BaseThread::BreakExec()
{
    std::shared_ptr<Ctl> c = m_Ctl;
    {
        std::lock_guard lk(c->waitMutex);
        c->stop = true;
    }
    c->waitCond.notify_all();
}

void BaseThread::Stop()
{
    if (!m_Thread.joinable())
        return;
    if (IsTrace())
        PutLog("Stop " + Name());
    BreakExec();
    // Steady clock: a change of the calendar clock must not fire the watchdog.
    auto begin = std::chrono::steady_clock::now();
    for (;;) {
        if (!m_Ctl->running) {
            m_Thread.join();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (std::chrono::steady_clock::now() - begin > std::chrono::milliseconds(s_WatchdogMs)) {
            std::string text = Name() + " - thread not complete";
            PutLog(text);
            BaseThreadAbort(text);
        }
    }
}

/*
 * Holds the console's shared state for the unviewed-fault window and the lift control dialog, and
 * builds display texts, map links and the TLS error log. m_NewErrMutex guards the window and
 * m_DrivMutex the dialog; no method here takes both. InsertNewErr passes faults to the window,
 * creating it if need be, until ClearNewErr drops it. A dialog goes through BeginDrivLift,
 * SetDrivPost, NotifyDrivLift calls and EndDrivLift.
 */
#include "common/AppServices.h"
#include "common/NewError.h"

#include "ZandorPaths.h"
#include "cmodel/CloudStrPult.h"

#include "base/DBTime.h"
#include "base/Spawn.h"
#include "file/AtomicFile.h"
#include "text/StringTable.h"

#include <openssl/err.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

const char* const g_NameOuts[7] = {"Out1", "Out4", "UserOut1", "UserOut2", "UserOut3", "UserOut4", "CanPower"};

// The desktop's opener, waited for on its own thread so that no zombie stays behind.
void RunDesktop(const std::vector<std::string>& argv)
{
    RunDetached(argv);
}

}  // namespace

// The pending lines of the TLS library's error queue, which this empties.
std::vector<std::string> TlsErrorLines()
{
    std::vector<std::string> lines;
    char text[256];
    // ERR_get_error removes the oldest entry and returns 0 once the queue is empty. The queue
    // belongs to the calling thread, so this must run on the thread whose TLS call failed.
    while (unsigned long code = ERR_get_error())
    {
        ERR_error_string_n(code, text, sizeof(text));
        lines.emplace_back(text);
    }
    return lines;
}

CConsoleServices::CConsoleServices()
    : m_TlsErrors(&TlsErrorLines), m_Factory([] { return std::make_unique<CNewErrKeeper>(); }), m_Runner(&RunDesktop)
{
}

INewErrWindow* CConsoleServices::NewErrWindow()
{
    // The lock covers fetching the pointer, not its later use: the window stays owned here, and
    // ClearNewErr ends it.
    std::lock_guard lk(m_NewErrMutex);
    return m_NewErr.get();
}

// ------------------------------------------------------------------ unviewed faults

void CConsoleServices::OpenNewErr()
{
    std::lock_guard lk(m_NewErrMutex);
    if (m_NewErr == nullptr && m_Mode == 2 && m_Factory)
        m_NewErr = m_Factory();
}

void CConsoleServices::InsertNewErr(CLift* lift)
{
    std::lock_guard lk(m_NewErrMutex);
    if (m_NewErr != nullptr)
    {
        m_NewErr->Insert(lift);
        return;
    }
    // With no window yet, the team's setting decides, but a fault of the lift at address 32 opens
    // one regardless. m_Mode plays no part, unlike in OpenNewErr.
    const bool open = (m_Team != nullptr && m_Team->AvtoOpenNewErr != 0) || (lift != nullptr && lift->m_Addr == 32);
    if (!open || !m_Factory)
        return;
    m_NewErr = m_Factory();
    // The lift whose fault opened the window belongs in it: the operator would not see it
    // otherwise.
    if (m_NewErr != nullptr && lift != nullptr)
        m_NewErr->Insert(lift);
}

void CConsoleServices::RemoveNewErr(CLift* lift)
{
    std::lock_guard lk(m_NewErrMutex);
    if (m_NewErr != nullptr)
        m_NewErr->Remove(lift);
}

void CConsoleServices::ClearNewErr()
{
    // Called by the window while it closes: the console forgets it (the window itself is
    // going already).
    std::unique_ptr<INewErrWindow> gone;
    {
        std::lock_guard lk(m_NewErrMutex);
        // gone outlives the inner block, so the window is destroyed after the lock is released.
        gone = std::move(m_NewErr);
    }
}

bool CConsoleServices::HasNewErr()
{
    std::lock_guard lk(m_NewErrMutex);
    return m_NewErr != nullptr;
}

// ------------------------------------------------------------------ lift control dialog

bool CConsoleServices::BeginDrivLift(CLift* lift)
{
    std::lock_guard lk(m_DrivMutex);
    // One dialog at a time: a second claim, even for the same lift, fails until EndDrivLift.
    if (m_DrivLift != nullptr || lift == nullptr)
        return false;
    m_DrivLift = lift;
    m_DrivPost = nullptr;
    return true;
}

void CConsoleServices::EndDrivLift()
{
    std::lock_guard lk(m_DrivMutex);
    m_DrivLift = nullptr;
    m_DrivPost = nullptr;
}

bool CConsoleServices::TestOpenLift(CLift* lift)
{
    std::lock_guard lk(m_DrivMutex);
    return m_DrivLift != nullptr && m_DrivLift == lift;
}

void CConsoleServices::SetDrivPost(DrivPost post)
{
    std::lock_guard lk(m_DrivMutex);
    // A callback arriving after EndDrivLift is dropped, so it cannot linger without a dialog.
    if (m_DrivLift != nullptr)
        m_DrivPost = std::move(post);
}

void CConsoleServices::NotifyDrivLift(typDrivNotify what, int value)
{
    std::lock_guard lk(m_DrivMutex);
    // The callback runs with the lock held, so EndDrivLift on another thread waits for it to
    // finish before letting the dialog go.
    if (m_DrivLift != nullptr && m_DrivPost)
        m_DrivPost(what, value);
}

// ------------------------------------------------------------------ names and texts

std::string CConsoleServices::NameOut(int n)
{
    if (n >= 1 && n <= 7)
        return g_NameOuts[n - 1];
    return std::to_string(n);
}

std::string CConsoleServices::ToStr(int address, int port)
{
    const unsigned a = static_cast<unsigned>(address);
    char buf[64];
    if (port != 0)
        std::snprintf(buf, sizeof(buf), " %u.%u.%u.%u:%u ", a & 0xFF, (a >> 8) & 0xFF, (a >> 16) & 0xFF,
                      (a >> 24) & 0xFF, static_cast<unsigned>(port));
    else
        std::snprintf(buf, sizeof(buf), " %u.%u.%u.%u ", a & 0xFF, (a >> 8) & 0xFF, (a >> 16) & 0xFF,
                      (a >> 24) & 0xFF);
    return buf;
}

DBString CConsoleServices::TextDirectGGS(int direction)
{
    return _S_(direction == 95 ? 33526 : 33527);
}

// ------------------------------------------------------------------ map, TLS errors

std::string CConsoleServices::MapUrl(double latitude, double longitude, bool yandex)
{
    char buf[256];
    // The two services take the pair in opposite order: longitude first for Yandex, latitude first
    // for Google.
    if (yandex)
        std::snprintf(buf, sizeof(buf), "https://yandex.ru/maps/?pt=%.7f,%.7f&z=18&l=map", longitude, latitude);
    else
        std::snprintf(buf, sizeof(buf),
                      "https://www.google.com/maps/dir/?api=1&destination=%.7f,%.7f&center=%.7f,%.7f&zoom=17",
                      latitude, longitude, latitude, longitude);
    return buf;
}

void CConsoleServices::ShowOnMap(double latitude, double longitude, bool yandex)
{
    if (m_Runner)
        m_Runner({"xdg-open", MapUrl(latitude, longitude, yandex)});
}

bool CConsoleServices::PutErrSSL(const DBString& text)
{
    const std::string name = ZandorPaths::PathLogs() + "SSL.Log";
    // A log file: its owner's alone, and no program the console starts inherits it.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "a");
    // fdopen leaves the descriptor open when it fails, so it has to be closed here.
    if (f == nullptr && fd >= 0)
        ::close(fd);
    if (f == nullptr)
    {
        const int err = errno;
        DBString msg(L"SSL Err: Error open ");
        msg += DBString(name);
        msg += L" PutErrSSL(";
        msg += text;
        msg += L")";
        if (m_Report)
            m_Report(msg, err);
        return false;
    }
    const std::string line = DBTime::CurDateTime().DatString().ToStr() + text.ToStr() + ":\r\n";
    // Past the file size limit the write fails; SIGXFSZ would end the console for a log line.
    CFileSizeSignalHeld held;
    std::fputs(line.c_str(), f);
    // Reached only with the log open: after a failed open the error source is not called and its
    // queue keeps its entries.
    if (m_TlsErrors)
        for (const std::string& e : m_TlsErrors())
        {
            std::fputs(e.c_str(), f);
            std::fputs("\r\n", f);
        }
    std::fclose(f);
    return true;
}

#include "ZandorLogs.h"

#include "ZandorPaths.h"

#include "base/DBTime.h"
#include "disp/PackDisp.h"
#include "ui/MessageBox.h"

#include <wx/msgdlg.h>

#include <chrono>

namespace {

constexpr unsigned long kQueue = 1000;
// How long the packet log's formatting thread dozes after a batch, and how many packets
// taken meanwhile wake it early (well before the queue would drop any).
constexpr auto kDoze = std::chrono::milliseconds(5);
constexpr size_t kWakeAt = kQueue / 4;

DBString LogDir(const char* sub) { return DBString(ZandorPaths::PathLogs() + sub); }

std::string Marks(int rec, const in6_addr& address, int port)
{
    std::string line = rec == typRecSend ? ">" : " ";
    line += CBaseLog::ToStr(address, port);
    line += rec == typRecReceive ? "<" : " ";
    return line;
}

}  // namespace

CBadLog::CBadLog() : CBaseLog(kQueue, 5)
{
    // Every line of the error log passes the repeat filter, whoever writes it (the sound
    // thread, the pool, the voice layers): a fault that persists stands once per interval.
    SetFilterEveryLine(true);
}

CBadLog::~CBadLog() { Close(); }

DBString CBadLog::Dir() { return LogDir("bad"); }

bool CBadLog::Put(const DBString& text, bool box)
{
    // A text that keeps coming back (a lost server, a flood of bad datagrams) stands once
    // per 5 minutes, and so does its box: a box per repeat would bury the operator.
    if (!Filter().IsNeedToPut(text.ToStr()))
        return true;
    PutPassed(text.c_str());
    // From a worker thread the box is posted to the window thread; nobody waits for it.
    if (box)
        TavrMessageBox(wxString(text.c_str()), "Zandor", wxOK | wxICON_ERROR);
    return true;
}

void CBadLog::PutEvent(const std::string& utf8)
{
    PutDirect(DBTime::CurDateTime().DatTimStr() + utf8);
}

bool CBadLog::PutErr(const wchar_t* text, int code, bool box)
{
    const DBString full = CnvErr(text, code);
    if (!full.empty())
        Put(full, box);
    return true;
}

// A packet as the receiving thread took it.
struct CUserLog::Taken
{
    DBTime time;
    int rec = 0;
    in6_addr address{};
    int port = 0;
    CPackDisp pack;
};

CUserLog::CUserLog() : CBaseLog(kQueue, 0) {}

CUserLog::~CUserLog() { Close(); }

bool CUserLog::Open(const char* prefix, const char* extension)
{
    const bool open = CBaseLog::Open(prefix, extension);
    std::lock_guard lk(m_TakenMutex);
    if (!m_Format.joinable())
    {
        m_StopFormat = false;
        m_Format = std::thread(&CUserLog::FormatProc, this);
    }
    return open;
}

void CUserLog::StopFormat()
{
    {
        std::lock_guard lk(m_TakenMutex);
        m_StopFormat = true;
    }
    m_TakenCond.notify_all();
    if (m_Format.joinable())
        m_Format.join();
}

void CUserLog::Close()
{
    // Every packet taken so far becomes its line before the log's own queue is written out.
    StopFormat();
    CBaseLog::Close();
}

void CUserLog::FormatProc()
{
    // Everything waiting is taken at once and formatted outside the lock; the lines go to
    // the log's writer a few at a time, so neither lock is taken per packet. After a batch
    // the thread dozes a moment before it looks again, and a packet taken meanwhile does
    // not wake it: under a stream of packets the receiving thread never pays for a wake-up,
    // and a line still reaches the writer within the doze. Only a queue filling up, or
    // the log closing, cuts the doze short.
    constexpr size_t linesPerWrite = 16;
    std::deque<std::unique_ptr<Taken>> batch;
    std::string lines;
    std::unique_lock lk(m_TakenMutex);
    for (;;)
    {
        if (m_Taken.empty() && !m_StopFormat)
        {
            m_FormatWaiting = true;
            m_TakenCond.wait(lk, [this] { return m_StopFormat || !m_Taken.empty(); });
            m_FormatWaiting = false;
        }
        if (m_Taken.empty())
            return;  // stopping, and nothing is left
        batch.swap(m_Taken);
        lk.unlock();
        size_t inLines = 0;
        for (const auto& t : batch)
        {
            if (inLines > 0)
                lines += '\n';
            lines += t->time.DatTimForLog();
            lines += Line(t->rec, t->address, t->port, t->pack);
            if (++inLines == linesPerWrite)
            {
                PutDirect(lines);
                lines.clear();
                inLines = 0;
            }
        }
        if (inLines > 0)
            PutDirect(lines);
        lines.clear();
        lk.lock();
        while (!batch.empty())
        {
            if (m_Spare.size() < kQueue)
                m_Spare.push_back(std::move(batch.front()));
            batch.pop_front();
        }
        m_FormatDozing = true;
        m_TakenCond.wait_for(lk, kDoze, [this] { return m_StopFormat || m_Taken.size() >= kWakeAt; });
        m_FormatDozing = false;
    }
}

DBString CUserLog::Dir() { return LogDir("disp"); }

std::string CUserLog::Line(int rec, const in6_addr& address, int port, const CPackDisp& pack)
{
    std::string line = Marks(rec, address, port);
    // A packet whose log form differs from its plain dump carries a secret: only the
    // log form (type and length of such messages) may be written.
    if (pack.DumpHides())
        return line + pack.DumpString(L"").ToStr();
    int n = pack.Len() + 2;
    if (n > CPackDisp::ImageSize)
        n = CPackDisp::ImageSize;
    return line + CBaseLog::StrMes(pack.Data(), n);
}

bool CUserLog::Put(int rec, const in6_addr& address, int port, const CPackDisp& pack)
{
    const DBTime now = DBTime::CurDateTime();
    bool wake = false;
    {
        std::lock_guard lk(m_TakenMutex);
        if (!m_Format.joinable())
        {
            // Not open (or closed): the line is made here, as the log's own lines are.
            PutDirect(now.DatTimForLog() + Line(rec, address, port, pack));
            return true;
        }
        std::unique_ptr<Taken> t;
        if (m_Taken.size() > kQueue)
        {
            // As with the lines: a full queue lets its oldest entry go.
            t = std::move(m_Taken.front());
            m_Taken.pop_front();
        }
        else if (!m_Spare.empty())
        {
            t = std::move(m_Spare.back());
            m_Spare.pop_back();
        }
        else
            t = std::make_unique<Taken>();
        t->time = now;
        t->rec = rec;
        t->address = address;
        t->port = port;
        t->pack = pack;
        m_Taken.push_back(std::move(t));
        // A formatting thread that is busy or dozing takes this one without being woken.
        wake = m_FormatWaiting || (m_FormatDozing && m_Taken.size() == kWakeAt);
    }
    if (wake)
        m_TakenCond.notify_one();
    return true;
}

CPortLog::CPortLog() : CBaseLog(kQueue, 0) {}

CPortLog::~CPortLog() { Close(); }

DBString CPortLog::Dir() { return LogDir("cnv"); }

std::string CPortLog::Line(int rec, const in6_addr& address, int port,
                           const unsigned char* bytes, int length)
{
    return "0" + Marks(rec, address, port) + CBaseLog::StrMes(bytes, length);
}

void CPortLog::Put(int rec, const in6_addr& address, int port, const unsigned char* bytes,
                   int length)
{
    if (length <= 0 || bytes == nullptr)
        return;
    PutDirect(DBTime::CurDateTime().DatTimForLog() + Line(rec, address, port, bytes, length));
}

#include "disp/DispWind.h"

#include "disp/SendDisp.h"

CPackDispWind::CPackDispWind(const CPackDisp& pack, CDispWind* window) : CPackDisp(pack), m_Window(window) {}

CDispWind::CDispWind(BasePoolThread* pool, CSendDisp* session) : m_Pool(pool), m_ProcArg(this), m_Session(session)
{
}

CDispWind::~CDispWind()
{
    // A window left running (its session stopped with StopSendOnly, say) must take its
    // procedure out of the pool before its memory goes; no CloseLink is sent from here.
    Halt();
    std::lock_guard lk(m_Mutex);
    clear();
    m_Holding = false;
    m_Cond.notify_all();
}

void CDispWind::Halt()
{
    m_Running = false;
    if (m_Pool)
        m_Pool->StopProc(m_Handle, m_Proc, m_ProcArg);
}

void CDispWind::FreeAll()
{
    clear();
    m_Holding = false;
    // What queued behind a held packet is the send procedure's again.
    m_Session->WakeSender();
}

int CDispWind::InFlight()
{
    std::lock_guard lk(m_Mutex);
    return static_cast<int>(size());
}

std::chrono::steady_clock::time_point CDispWind::OldestSent()
{
    std::lock_guard lk(m_Mutex);
    return empty() ? std::chrono::steady_clock::time_point{} : front()->m_FirstSent;
}

void CDispWind::Start()
{
    if (m_Running)
        return;
    m_Running = true;
    if (!m_HandTicks)
        m_Handle = m_Pool->StartProc(m_ProcName, m_Proc, m_ProcArg, s_Tick, s_Tick);
}

bool CDispWind::Put(CPackDisp& pack)
{
    std::unique_lock lk(m_Mutex);
    if (!pack.HasMessages() || pack.IsVoice()) {
        if (!m_Running)
            return true;
        pack.DelIdent();
        return m_Session->SendSocket(pack);
    }
    // Whatever the session queued first, and the packet held for a place, leave before this
    // one: a request put here directly must not overtake them (an answer would come before
    // the question it follows, a row before its select).
    for (;;) {
        if (!m_Running)
            return true;
        SendQueuedLocked();
        if (!m_Holding && static_cast<int>(size()) < s_MaxInFlight)
            break;
        m_Cond.wait(lk);
    }
    const bool sent = SendTracked(pack);
    // Room may be left for another caller waiting here.
    if (static_cast<int>(size()) < s_MaxInFlight)
        m_Cond.notify_one();
    return sent;
}

bool CDispWind::SendTracked(CPackDisp& pack)
{
    pack.SetIdent(m_Session->NextIdent() & 0xFF);
    const bool sent = m_Session->SendSocket(pack);
    // A first send that failed (a full socket buffer, a route not up yet) is kept and repeated
    // like one the network lost: dropped here, its messages would be gone without a word, since
    // no caller of the queue looks at the result.
    auto copy = std::make_unique<CPackDispWind>(pack, this);
    copy->m_Sends = 1;
    copy->m_TimeRepeat = s_TimeRepeat;
    copy->m_FirstSent = m_Session->SteadyNow();
    push_back(std::move(copy));
    return sent;
}

void CDispWind::SendQueued()
{
    std::lock_guard lk(m_Mutex);
    SendQueuedLocked();
}

void CDispWind::SendQueuedLocked()
{
    for (;;) {
        if (!m_Holding) {
            if (!m_Session->TakeQueued(m_Held))
                return;
            m_Holding = true;
        }
        if (static_cast<int>(size()) >= s_MaxInFlight)
            return;
        m_Holding = false;
        // A stopped window lets what it is handed go unsent, as Put does.
        if (m_Running)
            SendTracked(m_Held);
    }
}

void CDispWind::Freed()
{
    if (static_cast<int>(size()) >= s_MaxInFlight)
        return;
    SendQueuedLocked();
    if (static_cast<int>(size()) < s_MaxInFlight)
        m_Cond.notify_one();
}

void CDispWind::MngReply(int count, const unsigned char* idents)
{
    if (count <= 0 || !idents)
        return;
    std::lock_guard lk(m_Mutex);
    for (auto it = begin(); it != end();) {
        const int ident = (*it)->GetIdent();
        bool acked = false;
        for (int i = 0; i < count; ++i)
            if (idents[i] == ident) {
                acked = true;
                break;
            }
        if (!acked) {
            ++it;
            continue;
        }
        m_Session->m_Loss = 0;
        // Older packets still unacknowledged were probably lost: repeat them at the next tick.
        for (auto older = begin(); older != it; ++older)
            (*older)->m_TimeRepeat = 0;
        it = erase(it);
    }
    Freed();
}

void CDispWind::Clear()
{
    std::lock_guard lk(m_Mutex);
    clear();
    Freed();
}

void CDispWind::Stop()
{
    if (m_Running) {
        CMesDisp mes;
        mes.Create_CloseLink();
        CPackDisp close(mes);
        m_Session->SendSocket(close);
    }
    Halt();
    std::lock_guard lk(m_Mutex);
    FreeAll();
    // A sender waiting for room sees the stopped window and leaves.
    m_Cond.notify_all();
}

bool CDispWind::Tick()
{
    {
        std::lock_guard lk(m_Mutex);
        for (auto it = begin(); it != end();) {
            CPackDispWind& p = **it;
            if (p.m_Sends >= s_MaxSends) {
                ++m_Session->m_Loss;
                m_Session->GivenUp(p);
                it = erase(it);
                continue;
            }
            p.m_TimeRepeat -= s_Tick;
            if (p.m_TimeRepeat <= 0) {
                m_Session->SendSocket(p);
                ++p.m_Sends;  // a failed repetition counts as a send too
                p.m_TimeRepeat = s_TimeRepeat;
            }
            ++it;
        }
        Freed();
    }
    if (m_Session->m_Loss <= s_MaxLoss || !m_Session->IsStarted())
        return true;

    DBString text(L"CDispWind::TimerProc - Disconnect");
    text += m_Session->ToStr();
    m_Session->Sink().BadPut(text.c_str());
    m_Session->m_Loss = 0;
    m_Session->Disconnect(m_Session->m_Addr, m_Session->m_Port);
    m_Running = false;
    std::lock_guard lk(m_Mutex);
    FreeAll();
    m_Cond.notify_all();
    return false;
}

bool CDispWind::TimerProc(void* window)
{
    return static_cast<CDispWind*>(window)->Tick();
}

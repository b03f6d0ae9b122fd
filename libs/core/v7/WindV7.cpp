/*
 * Keeps the packets of one link that wait for an acknowledgement in the list the class itself
 * derives from. Put sends and appends at the end, the timer tick resends or drops, and MngReply
 * removes, so the list stays in the order of first sending. m_Mutex guards the list and
 * m_RequeueMutex the one saved packet; where both are held, m_Mutex is taken first.
 */
#include "v7/WindV7.h"

#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

CWindV7::CWindV7(BasePoolThread* pool, CSendV7* send) : m_ProcArg(this), m_Pool(pool), m_Send(send) {}

CWindV7::~CWindV7()
{
    Stop();
}

void CWindV7::Start()
{
    m_Running = true;
    m_Fail = 0;
    m_Drop = 0;
    m_ReplySeen = false;
    if (!m_HandTicks && m_Pool)
        m_Handle = m_Pool->StartProc(m_ProcName, m_Proc, m_ProcArg, s_Tick, s_Tick);
}

void CWindV7::Stop()
{
    // m_Running goes false before Clear takes the mutex: a Put about to wait then sees it, and one
    // already waiting is woken and returns false instead of sending.
    m_Running = false;
    Clear();
    if (m_Pool)
        m_Pool->StopProc(m_Handle, m_Proc, m_ProcArg);
}

void CWindV7::Clear()
{
    {
        std::lock_guard lk(m_Mutex);
        clear();
    }
    m_Cond.notify_all();
}

int CWindV7::InFlight()
{
    std::lock_guard lk(m_Mutex);
    return static_cast<int>(size());
}

bool CWindV7::IsInFlight(int ident)
{
    std::lock_guard lk(m_Mutex);
    for (auto& p : *this)
        if (p->m_Pack.Ident() == ident)
            return true;
    return false;
}

std::vector<int> CWindV7::IdentsInFlight()
{
    std::lock_guard lk(m_Mutex);
    std::vector<int> out;
    for (auto& p : *this)
        out.push_back(p->m_Pack.Ident());
    return out;
}

bool CWindV7::Put(CPackV7& pack)
{
    std::unique_lock lk(m_Mutex);
    m_Cond.wait(lk, [&] { return size() < static_cast<size_t>(s_MaxInFlight) || !m_Running; });
    if (!m_Running)
        return false;
    bool ok;
    CReceivV7* recv = m_Send->GetReceiv();
    // A packet whose IsInIdent is false goes out with no ident and is not tracked. One that starts
    // at this unit gets the next ident and enters the window. Other packets keep the ident they
    // carry and are not tracked either.
    if (!pack.IsInIdent())
    {
        pack.DelIdent();
        ok = m_Send->SendSocket(pack);
    }
    else if (recv && pack.Src() == recv->m_Ident)
    {
        pack.SetIdent(m_Send->NextIdent());
        // Sent with m_Mutex held, so MngReply cannot look for this ident before the packet is in
        // the list.
        ok = m_Send->SendSocket(pack);
        if (ok)
        {
            auto w = std::make_unique<CPackWindV7>(pack, this);
            w->m_Sends = 1;
            w->m_TimeLeft = m_Send->m_TimeRepeat;
            push_back(std::move(w));
        }
        else if (pack.m_Requeue)
        {
            std::lock_guard rq(m_RequeueMutex);
            m_Requeue = pack;
            m_HasRequeue = true;
        }
    }
    else
        ok = m_Send->SendSocket(pack);
    if (!ok)
        ++m_Fail;
    return ok;
}

bool CWindV7::Tick()
{
    std::unique_lock lk(m_Mutex);
    for (auto it = begin(); it != end();)
    {
        CPackWindV7& w = **it;
        // Put already counted the first send, so a limit of 3 means two resends. The test comes
        // before the countdown: the packet leaves at the first tick after its last send.
        if (w.m_Sends >= m_Send->m_MaxSend)
        {
            ++m_Fail;
            // With s_MaxDrop at 10 the eleventh drop gets here. The text is sent only if a reply
            // came since the last reset.
            if (++m_Drop > s_MaxDrop)
            {
                if (m_ReplySeen)
                {
                    DBString text = L"Remote unit " + m_Send->m_Ident.GetString() + L" not receiving data from it unit";
                    m_Send->Sink().BadPut(text.c_str());
                }
                m_Drop = 0;
                m_ReplySeen = false;
            }
            if (w.m_Pack.m_Requeue)
            {
                std::lock_guard rq(m_RequeueMutex);
                m_Requeue = w.m_Pack;
                m_HasRequeue = true;
            }
            it = erase(it);
            continue;
        }
        w.m_TimeLeft -= s_Tick;
        if (w.m_TimeLeft <= 0)
        {
            if (!m_Send->SendSocket(w.m_Pack))
                ++m_Fail;
            ++w.m_Sends;
            w.m_TimeLeft = m_Send->m_TimeRepeat;
        }
        ++it;
    }
    lk.unlock();
    m_Cond.notify_one();
    return true;
}

bool CWindV7::TimerProc(void* window)
{
    auto* self = static_cast<CWindV7*>(window);
    const bool more = self->Tick();
    // What the link carried outside the window, then (a peer given up just now too) where
    // a given-up link's peer was proven: outside the window's lock.
    if (self->m_Send)
    {
        self->m_Send->WatchCarried();
        self->m_Send->ProbeProven();
        self->m_Send->TellLossDue();
    }
    return more;
}

void CWindV7::MngReply(unsigned char ident)
{
    m_Fail = 0;
    m_ReplySeen = true;
    CPackV7 requeue;
    bool has = false;
    {
        std::lock_guard rq(m_RequeueMutex);
        if (m_HasRequeue)
        {
            requeue = m_Requeue;
            m_HasRequeue = false;
            has = true;
        }
    }
    if (has)
        m_Send->Put(requeue);
    // Ident 0 acknowledges no packet, yet the reply has already cleared the failures and released
    // the saved packet.
    if (ident == 0)
        return;
    bool wake = false;
    {
        std::lock_guard lk(m_Mutex);
        // With 7, 8 and 9 in flight, a reply for 8 makes 7 due, removes 8 and leaves 9 counting
        // down. An unknown ident changes nothing.
        for (auto it = begin(); it != end(); ++it)
        {
            if ((*it)->m_Pack.Ident() != ident)
                continue;
            // Everything older than the acknowledged packet is sent again at the next tick.
            for (auto older = begin(); older != it; ++older)
                (*older)->m_TimeLeft = 0;
            erase(it);
            break;
        }
        wake = size() < static_cast<size_t>(s_MaxInFlight);
    }
    if (wake)
        m_Cond.notify_one();
}

bool CWindV7::IsNoLink()
{
    if (m_Fail >= 2)
    {
        m_Fail = 0;
        return true;
    }
    return false;
}

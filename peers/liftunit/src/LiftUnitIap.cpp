// The stand-in unit's part that hands the IAP asks to its firmware pages.
#include "LiftUnit.h"

using Clock = std::chrono::steady_clock;

bool CLiftUnit::HandleIapLocked(const CPackV7& p, int& ackIdent)
{
    std::vector<CPackV7> answers;
    CUnitIap::Outcome o;
    // Programs are told apart by their node (each gives itself a random one above the units').
    if (!m_Iap.Handle(p, answers, o, static_cast<std::uintptr_t>(p.Src().GetNode())))
        return false;
    if (o.silent) {
        // The unit took the request and stops answering anyone, as a unit whose power or
        // line fails in the middle of a load.
        m_Silent = true;
        ackIdent = 0;
        LogLine("silent in the middle of a load");
        return true;
    }
    if (o.answerMs > 0) {
        // Writing takes its time: the request is acknowledged now and answered once written.
        if (!m_Opt.pty)
            Acknowledge(ackIdent);
        for (CPackV7& a : answers)
            m_Later.push_back({Clock::now() + std::chrono::milliseconds(o.answerMs), a, ProgramLocked()});
        return true;
    }
    for (CPackV7& a : answers)
        SendOwnLocked(a, ackIdent);
    if (o.activated) {
        // The unit runs the new program: its identification follows it after the restart.
        CUnitMemory::Identity id = m_Memory.GetIdentity();
        {
            std::lock_guard lk(m_Iap.m_Iap.m_Mutex);
            for (int i = 0; i < 3; ++i)
                id.version[i] = m_Iap.m_Iap.m_Version[i];
        }
        m_Memory.SetIdentity(id);
        ++m_Stats.restarts;
        m_Own.clear();
        m_Later.clear();
        m_Restarting = true;
        m_SilentUntil = Clock::now() + std::chrono::milliseconds(m_Opt.restartMs);
    }
    return true;
}

void CLiftUnit::SendLaterLocked(Clock::time_point now)
{
    for (auto it = m_Later.begin(); it != m_Later.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        // To the program that asked, whoever spoke to the unit last.
        const Peer last = ProgramLocked();
        SetProgramLocked(it->to);
        int none = 0;
        SendOwnLocked(it->pack, none);
        SetProgramLocked(last);
        it = m_Later.erase(it);
    }
}

#include "v7link/ChangV7.h"

#include "strings/LURes.h"

#include "base/ErrorXML.h"
#include "base/PoolThread.h"
#include "bus/Dev.h"
#include "text/StringTable.h"
#include "v7/CloseLinks.h"

#include <chrono>
#include <thread>

// ---- sender and receiver ---------------------------------------------------------------------

void CChangRun::CEngineSink::LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length)
{
    if (rec == recSent)
        m_Engine.LogPutOut(addr, port, data, length);
    else
        m_Engine.LogPutInp(addr, port, data, length);
}

CChangRun::CSendNet::CSendNet(CChangRun& engine, BasePoolThread* pool) : CSendV7(pool), m_Engine(engine)
{
    SetSink(&engine.m_Sink);
}

CChangRun::CSendNet::~CSendNet()
{
    StopOnly();
}

CReceivV7* CChangRun::CSendNet::GetReceiv()
{
    return &m_Engine.m_Receiv;
}

CChangRun::CReceivNet::CReceivNet(CChangRun& engine, BasePoolThread* pool) : CReceivV7(pool), m_Engine(engine)
{
    SetSink(&engine.m_Sink);
}

CChangRun::CReceivNet::~CReceivNet()
{
    if (IsRunning())
        Stop();
}

void CChangRun::CReceivNet::HandlingData(const CPackV7& pack, const CSendV7*)
{
    if (pack.Dst().FullEQ(m_Ident) && pack.Src().FullEQ(m_Engine.m_Unit))
        m_Engine.Push(pack);
}

CSendV7* CChangRun::CReceivNet::GetSend(const CIdentV7& node)
{
    if (node.GetNode() == m_Engine.m_Unit.GetNode() || (node.GetNode() == 0 && node.GetDev() == 0))
        return &m_Engine.m_Send;
    return nullptr;
}

bool CChangRun::CReceivNet::ConnReset(const wchar_t*, int error)
{
    m_Engine.BadPutErr(_S_(IDL_BREAK_CONNECT).c_str(), error, true);
    return true;
}

DBString CChangRun::CReceivNet::NameApp()
{
    return m_Engine.m_AppName;
}

// ---- the engine ------------------------------------------------------------------------------

CChangRun::CChangRun(BasePoolThread* pool, const char* procName, const wchar_t* appName)
    : m_Send(*this, pool), m_Receiv(*this, pool), m_Pool(pool), m_ProcName(procName), m_AppName(appName)
{
    m_Receiv.m_Ident.SetUnique();
}

CChangRun::~CChangRun() = default;

void CChangRun::LogPutOut(const in6_addr&, int, const unsigned char*, int) {}
void CChangRun::LogPutInp(const in6_addr&, int, const unsigned char*, int) {}
void CChangRun::BadPut(const wchar_t*, bool) {}
void CChangRun::BadPutErr(const wchar_t*, int, bool) {}
void CChangRun::BadPutMes(const wchar_t*, const unsigned char*, int, bool) {}
void CChangRun::BadPutSend(const wchar_t*, int, const in6_addr&, int) {}

std::vector<unsigned char> CChangRun::ForLog(const unsigned char* bytes, int length) const
{
    std::vector<unsigned char> out(bytes, bytes + std::max(length, 0));
    // class 4, type 3 (bit 7 of the type byte is a flag), ask kind 1: a memory ask or answer
    if (length < 18 || bytes[0] != CPackV7::classData || (bytes[12] & 0x7F) != CPackV7::typAskCmd ||
        (bytes[13] & 0x7F) != 1)
        return out;
    const int offset = bytes[14] | (bytes[15] << 8);
    const int count = bytes[16];
    for (const auto& [first, last] : m_Secrets)
        if (offset <= last && offset + count - 1 >= first)
        {
            out.resize(18);
            break;
        }
    return out;
}

bool CChangRun::Run(int node, const DBString& key, const in6_addr& server, int port)
{
    {
        std::lock_guard lk(m_QueueMutex);
        m_Queue.clear();
    }
    ClearImages();
    m_Pending.clear();
    m_Unit = CIdentV7(node, 0);
    m_Result = false;
    m_Outcome = Outcome::Failed;
    m_Writing = false;
    m_Done = false;
    m_Running = true;
    m_Pool->StartProc(m_ProcName, &CChangRun::PacketProc, this, 0, 0);
    m_Receiv.m_Key.Set(key.c_str());
    m_Send.m_AddrLU = server;
    m_Send.m_PortLU = port;
    m_Send.m_Ident = m_Unit;
    try
    {
        m_Receiv.Start();
    }
    catch (ErrorXML&)
    {
        // The socket reported it; the run cannot go on.
        m_Running = false;
        Push(CPackV7());
        m_Pool->StopProc(&CChangRun::PacketProc, this);
        return false;
    }
    m_Send.Start();
    BadPut(_S_(IDL_PARAMS_REQUEST).c_str(), false);
    m_Identified = false;
    QueueAsk(0, nullptr, 0);
    {
        std::unique_lock lk(m_DoneMutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(s_RunMs);
        m_DoneCond.wait_until(lk, deadline, [this] { return m_Done.load(); });
    }
    if (!m_Done && m_Outcome == Outcome::Failed)
    {
        // Writes that went out and were not all confirmed are named as such.
        BadPutErr(_S_(m_Writing ? static_cast<unsigned short>(IDL_WRITE_UNANSWERED) : ErrorText()).c_str(), 0, true);
        m_Result = false;
        m_Outcome = Outcome::Failed;
    }
    Stop();
    return m_Result;
}

void CChangRun::Stop()
{
    m_Running = false;
    Push(CPackV7());
    m_Pool->StopProc(&CChangRun::PacketProc, this);
    SendCloseLinks(m_Send, m_Receiv.m_Ident, m_Unit);
    m_Send.Stop();
    m_Receiv.Stop();
}

void CChangRun::Push(const CPackV7& pack)
{
    {
        std::lock_guard lk(m_QueueMutex);
        m_Queue.push_back(pack);
    }
    m_QueueCond.notify_all();
}

void CChangRun::QueueAsk(int kind, const unsigned char* data, int n)
{
    CPackV7 p;
    p.SetAsk(CPackV7::typAskCmd, kind, CPackV7::dirToLU, data, n);
    p.SetID(m_Receiv.m_Ident, m_Unit);
    m_Send.Put(p);
}

void CChangRun::QueueRead(int offset, int count)
{
    const unsigned char d[4] = {static_cast<unsigned char>(offset & 0xFF), static_cast<unsigned char>(offset >> 8),
                                static_cast<unsigned char>(count), 0};
    QueueAsk(1, d, 4);
}

void CChangRun::WriteBlocks(const std::vector<std::pair<int, std::vector<unsigned char>>>& blocks)
{
    m_Pending.clear();
    m_Writing = !blocks.empty();
    for (const auto& [offset, bytes] : blocks)
    {
        std::vector<unsigned char> d{static_cast<unsigned char>(offset & 0xFF), static_cast<unsigned char>(offset >> 8),
                                     static_cast<unsigned char>(bytes.size()), 1};
        d.insert(d.end(), bytes.begin(), bytes.end());
        m_Pending.emplace_back(offset, static_cast<int>(bytes.size()));
        QueueAsk(1, d.data(), static_cast<int>(d.size()));
    }
    if (m_Pending.empty())
        Finish(Outcome::Done);
}

bool CChangRun::WriteAnswer(const CPackV7& p)
{
    if (m_Pending.empty())
        return false;
    const int offset = Offset(p);
    const int count = Count(p);
    for (auto it = m_Pending.begin(); it != m_Pending.end(); ++it)
    {
        if (it->first != offset || it->second != count)
            continue;
        if (StatusByte(p) != 0)
        {
            m_Pending.clear();
            BadPut((m_Description + DBString().Format(_S_(IDL_WRITE_REFUSED).c_str(), offset)).c_str(), false);
            Finish(Outcome::Failed);
            return true;
        }
        m_Pending.erase(it);
        if (m_Pending.empty())
        {
            // Every block is in the unit: the change is written, and now it may restart.
            m_Writing = false;
            m_Outcome = Outcome::Done;
            m_Result = true;
            QueueAsk(CPackV7::askRestart, nullptr, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(s_RestartPauseMs));
            Finish(Outcome::Done);
        }
        return true;
    }
    // A write answer of another block, or a late read answer: nothing to do.
    return true;
}

void CChangRun::Finish(Outcome outcome)
{
    m_Outcome = outcome;
    m_Result = outcome == Outcome::Done || (outcome == Outcome::AlreadySo && m_AlreadySoSucceeds);
    m_Running = false;
}

bool CChangRun::PacketProc(void* engine)
{
    static_cast<CChangRun*>(engine)->Loop();
    return true;
}

void CChangRun::Loop()
{
    while (m_Running)
    {
        CPackV7 p;
        {
            std::unique_lock lk(m_QueueMutex);
            m_QueueCond.wait(lk, [this] { return !m_Queue.empty(); });
            p = m_Queue.front();
            m_Queue.pop_front();
        }
        if (!m_Running)
            break;
        if (p.IsCloseLink())
        {
            BadPut(_S_(IDL_UNIT_CLOSED).c_str(), false);
            m_Running = false;
            break;
        }
        if (p.Class() == CPackV7::classLink && p.Type() == 5)
        {
            const int reason = p.PayloadLen() >= 1 ? p.Payload()[0] : 0;
            if (reason == 1 || reason == 7)
            {
                BadPut(_S_(reason == 1 ? IDL_REFUSED_BUSY : IDL_REFUSED_IDENT).c_str(), false);
                m_Running = false;
                break;
            }
            continue;
        }
        if (p.Class() != CPackV7::classData || p.Type() != CPackV7::typAskCmd || p.Dir() != 0)
            continue;
        if (p.Ask() == 0)
        {
            if (m_Identified)
                continue;
            m_Identified = true;
            const unsigned char* d = p.Data();
            auto at = [&](int i) { return i < p.Len() ? d[i] : 0; };
            m_Family = at(24);
            m_UnitType = at(14);
            if (p.Len() > 29)
                m_Caps29 = at(29);
            if (p.Len() > 30)
                m_Caps30 = at(30);
            CDev dev(!g_StringENU);
            dev.m_Typ = m_UnitType;
            dev.m_SubTyp = at(15);
            m_Description = dev.TypLB() + DBString().Format(L" %d.%d.%d ", at(26), at(27), at(28));
            OnIdent(p);
        }
        else if (p.Ask() == 1)
        {
            if (!WriteAnswer(p))
                OnMemory(p);
        }
    }
    {
        std::lock_guard lk(m_DoneMutex);
        m_Done = true;
    }
    m_DoneCond.notify_all();
}

bool CChangRun::TakeMemory(CUnitImage& image, const CPackV7& p)
{
    if (StatusByte(p) != 0)
        return false;
    const int offset = Offset(p);
    const int count = std::min(Count(p), p.Len() - 18);
    if (offset < 0 || offset > 2047 || count <= 0)
        return false;
    image.Set(offset, MemData(p), count);
    return true;
}

void CChangRun::WriteChanged(const CUnitImage& image, bool unchanged, unsigned short savingText,
                             const std::vector<std::pair<int, int>>& blocks)
{
    if (unchanged)
    {
        BadPut((m_Description + _S_(IDL_NO_CHANGES)).c_str(), false);
        Finish(Outcome::AlreadySo);
        return;
    }
    BadPut((m_Description + _S_(savingText)).c_str(), false);
    std::vector<std::pair<int, std::vector<unsigned char>>> out;
    for (const auto& [first, length] : blocks)
        out.emplace_back(first, std::vector<unsigned char>(image.Data() + first, image.Data() + first + length));
    WriteBlocks(out);
}

#include "DispToolLinks.h"
#include "disp/ReceivDispTwin.h"

#include "base/Idea.h"

#include <cstring>

namespace {

void LinkKey(unsigned char key[16])
{
    CIdeaKey k;
    k.Set2(L"", L"", L"", CSendDisp::Mask());
    std::memcpy(key, k.m_Key, 16);
}

bool IsLoopback(const in6_addr& a)
{
    return IN6_IS_ADDR_LOOPBACK(&a) || (IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127);
}

// The links' reports: each text a line of the stand-in's log.
class HostLines final : public ILinkSink
{
public:
    explicit HostLines(CDispToolHost& host) : m_Host(host) {}
    void BadPut(const wchar_t* t) override { m_Host.LogLine(DBString(t).ToStr()); }
    void BadPutErr(const wchar_t* t, int) override { m_Host.LogLine(DBString(t).ToStr()); }
    void BadPutMes(const wchar_t* t, const unsigned char*, int) override { m_Host.LogLine(DBString(t).ToStr()); }
    // Each datagram the receiver took is counted; the sessions log no packets.
    void LogPut(typRec rec, const in6_addr&, int, const unsigned char*, int) override
    {
        if (rec == recReceived)
            m_Host.Received();
    }

private:
    CDispToolHost& m_Host;
};

}  // namespace

// One program's link.
class CDispToolLinks::Sess : public CSendDisp
{
public:
    Sess(CDispToolHost& host, CReceivDisp& recv, BasePoolThread* pool, const in6_addr& a, int port)
        : CSendDisp(pool, a, port, 1, nullptr), m_Host(host), m_Recv(recv), m_Lines(host)
    {
        SetSink(&m_Lines);
        unsigned char key[16];
        LinkKey(key);
        KeyContext(key);
    }
    ~Sess() override
    {
        Stop();
        Window().Stop();
    }
    void LogSend(const in6_addr&, int, const CPackDisp&) override {}
    void LogReceive(const in6_addr&, int, const CPackDisp&) override {}
    int Send(const u8* d, int n, const in6_addr& a, int port) override
    {
        m_Host.Sent();
        return m_Recv.Send(d, n, a, port);
    }
    void Disconnect(const in6_addr&, int) override
    {
        StopSendOnly();
        m_Host.LogLine("tool stopped answering");
    }
    void HandlingData(CPackDisp& pack) override
    {
        CMesDisp m;
        pack.BegGet();
        while (pack.GetMes(m)) {
            if (m.TypMes() == CMesDisp::mesCloseLink) {
                m_Host.LogLine("CloseLink from the tool");
                StopSendOnly();
                return;
            }
            if (m.TypMes() != CMesDisp::mesSendMsg) {
                m_Host.LogLine("message of type " + std::to_string(m.TypMes()) + " ignored");
                continue;
            }
            int dest = 0, n = 0;
            u8 kind = 0, bytes[255];
            if (!m.Parse_SendMsg(dest, kind, n, bytes, static_cast<int>(sizeof bytes)) || kind != 8) {
                m_Host.LogLine("SendMsg refused (kind " + std::to_string(kind) + ")");
                continue;
            }
            m_Host.HandleSendMsg(*this, dest, bytes, n);
        }
    }

private:
    CDispToolHost& m_Host;
    CReceivDisp& m_Recv;
    HostLines m_Lines;
};

class CDispToolLinks::Recv : public CReceivDisp
{
public:
    Recv(CDispToolLinks& links, BasePoolThread* pool, bool largeBuffers)
        : CReceivDisp(pool, largeBuffers), m_Links(links), m_Lines(links.m_Host)
    {
        SetSink(&m_Lines);
        LinkKey(m_Key);
        m_Ctx.Key(m_Key);
    }
    ~Recv() override { Stop(); }
    CSendDisp* GetSendRemote(const in6_addr& a, int port) override
    {
        std::lock_guard lk(m_Links.m_Mutex);
        for (auto& s : m_Links.m_Sess)
            if (s->m_Port == port && std::memcmp(&s->m_Addr, &a, sizeof a) == 0 && s->IsStarted())
                return s.get();
        return nullptr;
    }
    CSendDisp* Connect(const in6_addr& a, int port, const unsigned char* data, int n) override
    {
        if (!IsLoopback(a))
            return nullptr;
        CPackDisp pack;
        pack.Decoding(data, n, &m_Ctx);
        if (!pack.IsValid() || pack.IsExistClose() || !pack.HasMessages())
            return nullptr;
        auto s = std::make_unique<Sess>(m_Links.m_Host, *this, m_Pool, a, port);
        Sess* p = s.get();
        p->Start();
        {
            std::lock_guard lk(m_Links.m_Mutex);
            m_Links.m_Sess.push_back(std::move(s));
        }
        m_Links.m_Host.LogLine("tool linked on port " + std::to_string(port));
        return p;
    }

private:
    CDispToolLinks& m_Links;
    HostLines m_Lines;
    unsigned char m_Key[16] = {};
    CIdeaCtx m_Ctx;
};

CDispToolLinks::CDispToolLinks(CDispToolHost& host, BasePoolThread* pool, bool largeBuffers)
    : m_Host(host), m_Pool(pool), m_LargeBuffers(largeBuffers)
{
}

CDispToolLinks::~CDispToolLinks() { Stop(); }

void CDispToolLinks::Start(const in6_addr& bind)
{
    m_Recv = std::make_unique<Recv>(*this, m_Pool, m_LargeBuffers);
    if (std::memcmp(&bind, &in6addr_loopback, sizeof bind) == 0) {
        // On the loopback the links are taken on 127.0.0.1 as well as on ::1, one port for
        // both, so a program given "localhost" finds them whichever address comes first.
        m_Recv4 = std::make_unique<Recv>(*this, m_Pool, m_LargeBuffers);
        CReceivDispTwin::StartPair(*m_Recv, *m_Recv4);
        return;
    }
    m_Recv->m_BindAddr = bind;
    m_Recv->m_Port = 0;
    m_Recv->Start();
}

void CDispToolLinks::Stop()
{
    std::vector<std::unique_ptr<Sess>> sess;
    {
        std::lock_guard lk(m_Mutex);
        sess.swap(m_Sess);
    }
    for (auto& s : sess) {
        s->Stop();
        s->Window().Stop();  // a link the tool closed has stopped sending only
    }
    for (auto* r : {m_Recv.get(), m_Recv4.get()})
        if (r)
            r->Stop();
    sess.clear();
    m_Recv.reset();
    m_Recv4.reset();
}

int CDispToolLinks::Port() const { return m_Recv ? m_Recv->BoundPort() : 0; }

int CDispToolLinks::Count()
{
    std::lock_guard lk(m_Mutex);
    return static_cast<int>(m_Sess.size());
}

CSendDisp* CDispToolLinks::Newest()
{
    std::lock_guard lk(m_Mutex);
    for (auto it = m_Sess.rbegin(); it != m_Sess.rend(); ++it)
        if ((*it)->IsStarted())
            return it->get();
    return nullptr;
}

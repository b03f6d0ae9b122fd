#include "BusRelay.h"

#include "base/ErrorXML.h"
#include "bus/IapCodec.h"
#include "bus/PackMes.h"

#include <algorithm>
#include <cstring>

CBusRelay::CBusRelay()
    : m_Pool(std::make_unique<BasePoolThread>("busrelay")), m_Links(std::make_unique<CDispToolLinks>(*this, m_Pool.get(), false))
{
    for (int i = 0; i < 64; ++i)
        m_Lu.mem[i] = static_cast<unsigned char>(i * 3 + 1);
    m_Lu.mem[17] = 0x55;
    CBusNode::Slot& s = m_Node.AddSlot(m_Unit, m_Slot);
    s.m_TypDev = 39;
    s.m_VersMajor = 2;
    s.m_VersMinor = 5;
    // The slot has an IAP service of its own: its state says so (bit 0 of byte 3), which
    // is what the programmer looks for before it programs the slot.
    s.m_SostCLB[3] |= 1;
}

CBusRelay::~CBusRelay() { Stop(); }

void CBusRelay::Start()
{
    m_Links->Start(in6addr_loopback);
    std::lock_guard lk(m_LaterMutex);
    if (!m_LaterRun) {
        m_LaterRun = true;
        m_LaterThread = std::thread([this] { LaterLoop(); });
    }
}

void CBusRelay::Stop()
{
    {
        std::lock_guard lk(m_LaterMutex);
        m_LaterRun = false;
        m_Later.clear();
    }
    m_LaterCond.notify_all();
    if (m_LaterThread.joinable())
        m_LaterThread.join();
    m_Links->Stop();
}

void CBusRelay::SendLater(CSendDisp& session, int number, const CPackMes& pack, int ms)
{
    {
        std::lock_guard lk(m_LaterMutex);
        m_Later.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), &session, number, pack});
    }
    m_LaterCond.notify_all();
}

void CBusRelay::LaterLoop()
{
    std::unique_lock lk(m_LaterMutex);
    while (m_LaterRun) {
        if (m_Later.empty()) {
            m_LaterCond.wait(lk);
            continue;
        }
        const auto due = m_Later.front().due;
        if (std::chrono::steady_clock::now() < due) {
            m_LaterCond.wait_until(lk, due);
            continue;
        }
        Later l = m_Later.front();
        m_Later.pop_front();
        lk.unlock();
        // A bus that fell silent meanwhile keeps what it has not said.
        if (l.session->IsStarted() && !m_Silent)
            SendPacket(*l.session, l.number, l.pack);
        lk.lock();
    }
}

int CBusRelay::Port() const { return m_Links->Port(); }

void CBusRelay::LogLine(const std::string& line)
{
    std::lock_guard lk(m_Mutex);
    m_Log.push_back(line);
}

std::vector<std::string> CBusRelay::Log()
{
    std::lock_guard lk(m_Mutex);
    return m_Log;
}

int CBusRelay::Restarts()
{
    std::lock_guard lk(m_Mutex);
    return m_Restarts;
}

int CBusRelay::Links() { return m_Links->Count(); }

int CBusRelay::IapAnswers()
{
    std::lock_guard lk(m_Mutex);
    return m_IapAnswers;
}

int CBusRelay::Unanswered(int type)
{
    std::lock_guard lk(m_Mutex);
    if (type < 0)
        return static_cast<int>(m_UnansweredTypes.size());
    return static_cast<int>(std::count(m_UnansweredTypes.begin(), m_UnansweredTypes.end(), type));
}

std::vector<int> CBusRelay::Types()
{
    std::lock_guard lk(m_Mutex);
    return m_Types;
}

CSendDisp* CBusRelay::Session() { return m_Links->Newest(); }

void CBusRelay::SendPacket(CSendDisp& session, int number, CPackMes& pack)
{
    pack.CalcCrc();
    CMesDisp mes;
    if (mes.Create_Msg(number, pack.m_Len, pack.m_Buf))
        session.SendMes(mes);
}

void CBusRelay::HandleSendMsg(CSendDisp& session, int dest, const unsigned char* bytes, int n)
{
    CPackMes in(n, bytes, 0);
    in.UnPack();
    if (!in.IsValid()) {
        LogLine("malformed bus packet dropped");
        return;
    }
    std::vector<CMes> out;
    in.BegGet();
    CMes m;
    m_Writes = 0;
    while (in.GetMes(m)) {
        // A silent bus still takes every message in (and counts it) but answers none.
        const bool silent = m_Silent;
        {
            std::lock_guard lk(m_Mutex);
            m_Types.push_back(m.m_Mes[5]);
            if (silent)
                m_UnansweredTypes.push_back(m.m_Mes[5]);
        }
        if (!silent)
            Answer(m, out, reinterpret_cast<std::uintptr_t>(&session));
    }
    const int number = m_Number != 0 ? m_Number : dest;
    // Writing takes its time: the answers of a packet that wrote fragments come later.
    const int later = m_Writes * m_FragMs;
    auto send = [&](CPackMes& p) {
        if (later > 0)
            SendLater(session, number, p, later);
        else
            SendPacket(session, number, p);
    };
    CPackMes pack(in.GetDest(), in.GetOrig(), 0);
    for (const CMes& a : out)
        if (!pack.AddMes(a)) {
            send(pack);
            pack = CPackMes(in.GetDest(), in.GetOrig(), 0);
            pack.AddMes(a);
        }
    if (!pack.IsNoMes())
        send(pack);
}

bool CBusRelay::TakeEvents(const CIapV5Events& ev)
{
    if (ev.write)
        ++m_Writes;
    if (ev.silent) {
        LogLine("silent in the middle of a load");
        m_Silent = true;
    }
    return !ev.silent;
}

void CBusRelay::Answer(const CMes& in, std::vector<CMes>& out, std::uintptr_t who)
{
    if (in.m_DestUM != m_Unit || in.m_DestSlot != m_Slot)
        return;
    const int typ = in.m_Mes[5];
    if (typ == CMes::mesDevAsk) {
        AnswerUnit(in, out, who);
        return;
    }
    if (typ == CMes::mesRestart) {
        std::lock_guard lk(m_Mutex);
        ++m_Restarts;
        return;
    }
    if (typ == CMes::mesService && in.m_Len > 7 && in.m_Mes[6] == 1) {
        // The slot's own IAP service.
        unsigned char chars[64] = {};
        const int n = in.m_Len - 7;
        std::memcpy(chars, in.m_Mes + 7, static_cast<size_t>(n));
        unsigned char ans[64];
        CIapV5Events ev;
        int k = IapAnswerV5(m_SlotIap, chars, n, ans + 1, 55, &ev, who);
        if (!TakeEvents(ev) || k <= 0)
            return;
        {
            std::lock_guard lk(m_Mutex);
            ++m_IapAnswers;
        }
        ans[0] = 1;
        out.emplace_back(in.m_OrigUM, in.m_OrigSlot, m_Unit, m_Slot, CMes::mesServiceReply, ans, k + 1);
        return;
    }
    // Everything else is the scripted bus node's.
    CPackMes p(15, m_Slot, 0);
    p.AddMes(in);
    p.CalcCrc();
    for (const auto& w : m_Node.Handle(CBusNode::Wire(p))) {
        CPackMes a(static_cast<int>(w.size()) - 1, w.data(), 0);
        a.BegGet();
        CMes m;
        while (a.GetMes(m))
            out.push_back(m);
    }
}

int IapAnswerV5(CIapDevice& dev, const unsigned char* req, int n, unsigned char* ans, int max, CIapV5Events* events,
                std::uintptr_t who)
{
    if (n < 4)
        return 0;
    const iap::Header h = iap::GetHeader(req);
    std::lock_guard lk(dev.m_Mutex);
    CIapDevice::Answer a;
    int frag = 0;
    const bool change = h.sub == iap::iapClear || h.sub == iap::iapWrite || h.sub == iap::iapActiv;
    if (dev.Refuses(who, change)) {
        a.error = 7;  // "previous request not done": it works on another program's load
    } else {
        switch (h.sub) {
        case iap::iapParam: a = dev.Param(); break;
        case iap::iapDescr: a = dev.Descr(h.page); break;
        case iap::iapClear: a = dev.Clear(h.page); break;
        case iap::iapActiv: a = dev.Activ(h.page); break;
        case iap::iapState: a = dev.State(); break;
        case iap::iapWrite: {
            unsigned char b[33];
            iap::Unpack(req + 4, n - 4, b, 33);
            a = dev.Write(h.page, h.frag, b, 32, !h.flag, false);
            if (a.lost)
                return 0;
            frag = a.value;
            if (events != nullptr) {
                events->write = a.error == 0;
                events->silent = a.silent;
            }
            if (a.silent)
                return 0;
            break;
        }
        default: return 0;
        }
    }
    return iap::Answer(ans, max, h.sub, a.error != 0, h.page, frag, a.error, a.data.data(),
                       static_cast<int>(a.data.size()));
}

void CBusRelay::AnswerUnit(const CMes& in, std::vector<CMes>& out, std::uintptr_t who)
{
    if (in.m_Dev != m_Lu.addr)
        return;
    const int du = in.m_OrigUM, ds = in.m_OrigSlot;
    unsigned char p[64] = {};
    int n = 0;
    if (in.m_Ask == 0) {
        std::lock_guard lk(m_Iap.m_Mutex);
        p[0] = static_cast<unsigned char>(m_Lu.typ & 63);
        p[1] = 0;
        p[2] = static_cast<unsigned char>((m_Lu.iapFlag ? 16 : 0) | (m_Lu.nvramOpt ? 8 : 0));
        p[3] = static_cast<unsigned char>(m_Lu.subTyp & 63);
        if (m_Lu.longForm) {
            p[4] = 0;
            p[5] = static_cast<unsigned char>((m_Lu.subTyp >> 6) & 63);
            p[7] = static_cast<unsigned char>(m_Iap.m_Version[0] & 63);
            p[8] = static_cast<unsigned char>(m_Iap.m_Version[1] & 63);
            p[9] = static_cast<unsigned char>(m_Iap.m_Version[2] & 63);
            p[11] = static_cast<unsigned char>(m_Lu.day);
            p[12] = static_cast<unsigned char>(m_Lu.mon);
            p[13] = static_cast<unsigned char>(m_Lu.year & 63);
            p[14] = static_cast<unsigned char>(m_Lu.year >> 6);
            p[18] = m_Lu.userNvram ? 1 : 0;
            n = 24;
            if (m_Lu.firmwareInfo) {
                // Beyond 39 bytes: the identification and the processor record.
                m_Iap.PutV5Ident(p);
                n = 36;
            }
        } else {
            n = 6;
        }
    } else if (in.m_Ask == 15 && in.m_Len >= 12) {
        unsigned char b[3];
        iap::Unpack(in.m_Mes + 8, 4, b, 3);
        if ((b[0] & 128) == 0) {
            const int i = b[0] & 127;
            unsigned char w[3] = {static_cast<unsigned char>(i), 0, 0};
            if (i < 32) {
                w[1] = m_Lu.mem[2 * i];
                w[2] = m_Lu.mem[2 * i + 1];
            }
            n = iap::Pack(w, 3, p) + 1;
        } else {
            const int addr = (b[0] & 127) | ((b[1] & 63) << 7);
            {
                std::lock_guard lk(m_Mutex);
                if (addr < 64)
                    m_Lu.mem[addr] = b[2];
                m_Lu.byteWrites.push_back(addr);
            }
            n = iap::Pack(b, 3, p) + 1;
        }
    } else if (in.m_Ask == 17 && in.m_Len > 8) {
        CIapV5Events ev;
        const int k = IapAnswerV5(m_Iap, in.m_Mes + 8, in.m_Len - 8, p, 52, &ev, who);
        if (!TakeEvents(ev) || k <= 0)
            return;
        {
            std::lock_guard lk(m_Mutex);
            ++m_IapAnswers;
        }
        n = k + 1;
    } else {
        return;
    }
    out.emplace_back(du, ds, m_Unit, m_Slot, m_Lu.addr, CMes::mesDevReply, static_cast<CMes::askFromMain>(in.m_Ask), p,
                     n);
}

void CBusRelay::Intercom(bool on)
{
    CSendDisp* s = Session();
    if (s == nullptr)
        return;
    CMes m(255, 15, m_Unit, m_Slot, static_cast<CMes::typAlert>(on ? 1 : 2), nullptr, 0);
    CPackMes pack(m_Slot, 15, 0);
    pack.AddMes(m);
    SendPacket(*s, m_Number, pack);
}

void CBusRelay::CloseLink()
{
    CSendDisp* s = Session();
    if (s == nullptr)
        return;
    CMesDisp m;
    m.Create_CloseLink();
    s->SendMes(m);
}

#include "AdapterModel.h"

#include "v7/PackV7.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace {

void PutText(std::array<unsigned char, CAdapterExt::s_Size>& m, int at, const char* text)
{
    std::memset(m.data() + at, 0, 40);
    std::memcpy(m.data() + at, text, std::min<size_t>(std::strlen(text), 39));
}

void PutV4(unsigned char* at, std::initializer_list<int> v)
{
    for (int b : v)
        *at++ = static_cast<unsigned char>(b);
}

CPackV7 Answer(int dev, int kind, const unsigned char* data, int n)
{
    CPackV7 p(CIdentV7(0, dev), CIdentV7());
    p.SetAsk(CPackV7::typAskCmd, kind, 0, data, n);
    return p;
}

}  // namespace

CAdapterExt::CAdapterExt(int code) : m_Code(code) { Seed(); }

void CAdapterExt::Seed()
{
    // Below the settings area: firmware and working memory the configurator never asks for.
    for (int a = 0; a < 1024; ++a)
        m_Mem[a] = static_cast<unsigned char>(a * 7);
    std::fill(m_Mem.begin() + 1024, m_Mem.end(), 0);
    const unsigned char codes[16] = {0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02};
    std::memcpy(m_Mem.data() + 1216, codes, 16);
    m_Mem[1280] = 0;  // DHCP
    PutV4(m_Mem.data() + 1285, {192, 168, 1, 50});
    PutV4(m_Mem.data() + 1289, {255, 255, 255, 0});
    PutV4(m_Mem.data() + 1293, {192, 168, 1, 1});
    PutV4(m_Mem.data() + 1297, {8, 8, 8, 8});
    m_Mem[2049] = 1;
    m_Mem[2050] = 0x01;  // 502
    m_Mem[2051] = 0xF6;
    m_Mem[2304] = 1;
    m_Mem[2305] = 0;
    m_Mem[2306] = 0;
    m_Mem[2308] = 64;
    PutText(m_Mem, 2309, "2001:db8::50");
    PutText(m_Mem, 2349, "fe80::1");
    PutText(m_Mem, 2389, "2001:4860:4860::8888");
    PutText(m_Mem, 2429, "2001:4860:4860::8844");
}

std::vector<unsigned char> CAdapterExt::StatusData() const
{
    std::vector<unsigned char> d(245, 0);
    auto at = [&d](int byte) { return d.data() + byte - 14; };
    const unsigned char mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x0A, 0xBC};
    std::memcpy(at(14), mac, 6);
    *at(21) = static_cast<unsigned char>(m_StatusMode);
    PutV4(at(26), {192, 168, 1, 77});
    PutV4(at(30), {255, 255, 255, 0});
    PutV4(at(34), {192, 168, 1, 1});
    PutV4(at(39), {192, 168, 1, 2});
    PutV4(at(51), {192, 168, 1, 3});
    *at(55) = m_Mem[2304];
    *at(56) = m_Mem[2305];
    *at(57) = m_Mem[2306];
    const char* v6[5] = {"fe80::21a:2bff:fe3c:abc", "2001:db8::77", "fe80::1", "2001:4860:4860::8888", ""};
    for (int i = 0; i < 5; ++i)
        std::memcpy(at(59 + 40 * i), v6[i], std::strlen(v6[i]));
    return d;
}

bool CAdapterExt::Handle(const CPackV7& in, std::vector<CPackV7>& out)
{
    std::lock_guard lk(m_Mutex);
    if (in.Class() == CPackV7::classLink && in.Type() == 0) {
        ++m_Stats.keepAlives;
        if (in.PayloadLen() >= 4) {
            const unsigned char* b = in.Payload();
            m_Stats.lastKeepAlive = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        }
        CPackV7 confirm(CIdentV7(0, 0), CIdentV7());
        confirm.SetLink(0, nullptr, 0);
        out.push_back(confirm);
        return true;
    }
    if (in.Class() != CPackV7::classData || in.Type() != CPackV7::typAskCmd || in.Dir() != 1)
        return false;
    const int dev = in.Dst().GetDev();
    const unsigned char* d = in.Payload() + 1;
    const int n = in.PayloadLen() - 1;
    m_Stats.asks.push_back(Ask{in.Src(), in.Dst(), in.Ask(), std::vector<unsigned char>(d, d + std::max(n, 0))});
    if (in.Ask() == 0 && (dev == 0 || dev == m_Code)) {
        ++m_Stats.whos;
        if (m_Refuse) {
            std::vector<unsigned char> notice{static_cast<unsigned char>(m_Refuse)};
            if (m_RefuseLong) {
                notice.resize(9);
                m_RefuseFirst.GetValue(notice.data() + 1);
                m_RefuseSecond.GetValue(notice.data() + 5);
            }
            CPackV7 close(CIdentV7(0, 0), CIdentV7());
            close.SetLink(CPackV7::typLink5, notice.data(), static_cast<int>(notice.size()));
            out.push_back(close);
            return true;
        }
        if (n >= 16 && !m_Key.empty() && !std::equal(m_Key.begin(), m_Key.end(), d))
            return true;
        out.push_back(Answer(dev, 0, nullptr, 0));
        return true;
    }
    if (dev != m_Code)
        return true;  // no such device on the bus: nobody answers
    switch (in.Ask()) {
    case 1: {
        if (n < 4)
            return true;
        const int offset = d[0] | (d[1] << 8);
        const int count = d[2];
        const int op = d[3];
        if (offset < 0 || offset + count > s_Size)
            return true;
        if (op == 1) {
            const int stored = std::min(count, n - 4);
            std::memcpy(m_Mem.data() + offset, d + 4, static_cast<size_t>(std::max(stored, 0)));
            m_Stats.writes.push_back(offset);
            if (m_IgnoreWrites)
                return true;
        } else {
            ++m_Stats.reads;
        }
        std::vector<unsigned char> r{d[0], d[1], static_cast<unsigned char>(count), static_cast<unsigned char>(op)};
        r.insert(r.end(), m_Mem.begin() + offset, m_Mem.begin() + offset + count);
        out.push_back(Answer(dev, 1, r.data(), static_cast<int>(r.size())));
        return true;
    }
    case 2:
        ++m_Stats.restarts;
        out.push_back(Answer(dev, 2, nullptr, 0));
        return true;
    case 4: {
        ++m_Stats.statusAsks;
        const std::vector<unsigned char> s = StatusData();
        out.push_back(Answer(dev, 4, s.data(), static_cast<int>(s.size())));
        return true;
    }
    case 7: {
        ++m_Stats.statAsks;
        const std::uint32_t a = m_Accepted, t = m_Transferred;
        const unsigned char r[8] = {static_cast<unsigned char>(a),       static_cast<unsigned char>(a >> 8),
                                    static_cast<unsigned char>(a >> 16), static_cast<unsigned char>(a >> 24),
                                    static_cast<unsigned char>(t),       static_cast<unsigned char>(t >> 8),
                                    static_cast<unsigned char>(t >> 16), static_cast<unsigned char>(t >> 24)};
        if (n >= 1 && d[0] == 1)
            m_Accepted = m_Transferred = 0;
        out.push_back(Answer(dev, 7, r, 8));
        return true;
    }
    default:
        return true;
    }
}

void CAdapterExt::Tick(std::vector<CPackV7>&) {}

std::array<unsigned char, CAdapterExt::s_Size> CAdapterExt::Memory()
{
    std::lock_guard lk(m_Mutex);
    return m_Mem;
}

CAdapterExt::Stats CAdapterExt::GetStats()
{
    std::lock_guard lk(m_Mutex);
    return m_Stats;
}

void CAdapterExt::SetIgnoreWrites(bool on)
{
    std::lock_guard lk(m_Mutex);
    m_IgnoreWrites = on;
}

void CAdapterExt::SetRefuse(int reason, bool longForm, CIdentV7 first, CIdentV7 second)
{
    std::lock_guard lk(m_Mutex);
    m_Refuse = reason;
    m_RefuseLong = longForm;
    m_RefuseFirst = first;
    m_RefuseSecond = second;
}

void CAdapterExt::ExpectKey(const std::vector<unsigned char>& key16)
{
    std::lock_guard lk(m_Mutex);
    m_Key = key16;
}

void CAdapterExt::SetStatusMode(int mode)
{
    std::lock_guard lk(m_Mutex);
    m_StatusMode = mode;
}


#include "IapDevice.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void TakeIFD(CIapDevice::Page& p)
{
    p.length = static_cast<unsigned>(p.data.size());
    p.name.clear();
    if (p.data.size() < 64)
        return;
    const unsigned char* d = p.data.data() + p.data.size() - 64;
    if (d[0] != 'I' || d[1] != 'F' || d[2] != 'D')
        return;
    p.length = U32(d + 32);
    p.hard = d[23];
    p.soft = d[24];
    p.name.assign(reinterpret_cast<const char*>(d + 36), strnlen(reinterpret_cast<const char*>(d + 36), 8));
    for (int i = 0; i < 3; ++i)
        p.version[i] = d[20 + i];
    p.built1900 = U32(d + 8);
}

CIapDevice::Answer Err(int code)
{
    CIapDevice::Answer a;
    a.error = code;
    return a;
}

}  // namespace

CIapDevice::CIapDevice(int pages) : m_Pages(static_cast<size_t>(pages)) {}

CIapDevice::Answer CIapDevice::Param()
{
    Answer a;
    a.data = {static_cast<unsigned char>(m_Hard), static_cast<unsigned char>(m_Soft),
              static_cast<unsigned char>(m_Pages.size()), static_cast<unsigned char>(m_Current),
              static_cast<unsigned char>(m_Frags)};
    return a;
}

std::vector<unsigned char> CIapDevice::Descriptor(const Page& p, bool current)
{
    std::vector<unsigned char> d(16, 0);
    d[0] = p.marker;
    if (p.marker == 0xAA) {
        d[1] = current ? 0x55 : 0;
        d[2] = static_cast<unsigned char>(p.length & 0xFF);
        d[3] = static_cast<unsigned char>((p.length >> 8) & 0xFF);
        d[6] = static_cast<unsigned char>((p.length >> 16) & 0xFF);
        std::memcpy(d.data() + 8, p.name.data(), std::min<size_t>(8, p.name.size()));
    }
    d[4] = static_cast<unsigned char>(p.hard);
    d[5] = static_cast<unsigned char>(p.soft);
    return d;
}

CIapDevice::Answer CIapDevice::Descr(int page)
{
    if (page < 1 || page > static_cast<int>(m_Pages.size()))
        return Err(4);
    Answer a;
    a.data = Descriptor(m_Pages[static_cast<size_t>(page - 1)], page == m_Current);
    return a;
}

CIapDevice::Answer CIapDevice::Clear(int page)
{
    if (page < 1 || page > static_cast<int>(m_Pages.size()))
        return Err(4);
    if (page == m_Current)
        return Err(8);
    m_Pages[static_cast<size_t>(page - 1)] = Page();
    ++m_Clears;
    return Answer();
}

CIapDevice::Answer CIapDevice::Write(int page, int first, const unsigned char* bytes, int n, bool last, bool v7)
{
    if (page < 1 || page > static_cast<int>(m_Pages.size()))
        return Err(4);
    if (page == m_Current)
        return Err(3);
    Page& p = m_Pages[static_cast<size_t>(page - 1)];
    if (m_FailWrite != 0) {
        int e = m_FailWrite;
        m_FailWrite = 0;
        return Err(e);
    }
    if (p.marker == 0xAA || (p.marker == 0x55 && first != 0))
        return Err(1);
    if (first != p.expect)
        return Err(7);
    p.marker = 0xBB;
    if (last && v7 && m_LoseLastFrag && n > 32) {
        m_LoseLastFrag = false;
        const int kept = (n - 1) / 32;
        p.data.insert(p.data.end(), bytes, bytes + kept * 32);
        p.expect = first + kept;
        ++m_Writes;
        Answer a;
        a.value = p.expect;
        return a;
    }
    p.data.insert(p.data.end(), bytes, bytes + n);
    const int frags = (n + 31) / 32;
    p.expect = first + frags;
    ++m_Writes;
    Answer a;
    a.value = p.expect;
    if (last) {
        TakeIFD(p);
        p.marker = 0xAA;
        if (!v7)
            a.value = p.expect - 1;
    }
    return a;
}

CIapDevice::Answer CIapDevice::Activ(int page)
{
    if (page < 0 || page > static_cast<int>(m_Pages.size()))
        return Err(4);
    if (page > 0) {
        const Page& p = m_Pages[static_cast<size_t>(page - 1)];
        if (p.marker != 0xAA)
            return Err(9);
        std::copy(p.version, p.version + 3, m_Version);
        m_Built1900 = p.built1900;
    }
    m_Current = page;
    ++m_Activations;
    if (m_OnActivate)
        m_OnActivate();
    return Answer();
}

CIapDevice::Answer CIapDevice::State() { return Answer(); }

CIapDevice::Answer CIapDevice::Proc()
{
    Answer a;
    // type, variant, model, localisation, N, then per processor: number, variant, v1, v2, v3
    a.data = {14, 0, 0, static_cast<unsigned char>(m_Local), 1, static_cast<unsigned char>(m_NumProc),
              static_cast<unsigned char>(m_TypProc), static_cast<unsigned char>(m_Version[0]),
              static_cast<unsigned char>(m_Version[1]), static_cast<unsigned char>(m_Version[2]), 'T'};
    for (int i = 0; i < 4; ++i)
        a.data.push_back(static_cast<unsigned char>((m_Built1900 >> (8 * i)) & 0xFF));
    return a;
}

void CIapDevice::Install(int page, const std::vector<unsigned char>& image, bool current)
{
    Page& p = m_Pages[static_cast<size_t>(page - 1)];
    p = Page();
    p.data = image;
    TakeIFD(p);
    p.marker = 0xAA;
    p.expect = static_cast<int>((image.size() + 31) / 32);
    if (current) {
        m_Current = page;
        std::copy(p.version, p.version + 3, m_Version);
        m_Built1900 = p.built1900;
    }
}

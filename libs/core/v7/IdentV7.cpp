#include "v7/IdentV7.h"

#include "text/NumberText.h"

#include <cstdio>
#include <cwchar>
#include <random>

bool CIdentV7::SetNode(int node)
{
    if (static_cast<unsigned>(node) > s_MaxNode)
        return false;
    m_Node = node;
    return true;
}

bool CIdentV7::SetDev(int dev)
{
    if (static_cast<unsigned>(dev) > 255u)
        return false;
    m_Dev = dev;
    return true;
}

bool CIdentV7::Set(int node, int dev)
{
    if (!SetNode(node))
        return false;
    return SetDev(dev);
}

void CIdentV7::GetValue(unsigned char* out) const
{
    if (!out)
        return;
    const unsigned long long n = static_cast<unsigned long long>(m_Node);
    out[0] = static_cast<unsigned char>(m_Dev);
    out[1] = static_cast<unsigned char>(n & 0xFF);
    out[2] = static_cast<unsigned char>((n >> 8) & 0xFF);
    out[3] = static_cast<unsigned char>((n >> 16) & 0xFF);
}

void CIdentV7::SetValue(const unsigned char* in)
{
    Clear();
    if (!in)
        return;
    m_Dev = in[0];
    m_Node = static_cast<long long>(in[1]) | (static_cast<long long>(in[2]) << 8) |
             (static_cast<long long>(in[3]) << 16);
}

DBString CIdentV7::GetString() const
{
    DBString s;
    s.Format(L"%d.%d", GetNode(), m_Dev);
    return s;
}

bool CIdentV7::SetString(const wchar_t* text)
{
    // "node" or "node.device", each read whole within its field: a node past the three
    // bytes of the wire form or a device past one byte is refused, never wrapped.
    Clear();
    if (!text)
        return false;
    const std::wstring_view t(text);
    const size_t dot = t.find(L'.');
    int node = 0, dev = 0;
    if (!ReadNumber(t.substr(0, dot), 1, static_cast<int>(s_MaxNode), node))
        return false;
    if (dot != std::wstring_view::npos && !ReadNumber(t.substr(dot + 1), 0, 255, dev))
        return false;
    m_Node = node;
    m_Dev = dev;
    return true;
}

bool CIdentV7::SetUnique()
{
    // Program instances must lie where IsProg recognises them, i.e. above 10 000 000.
    std::random_device rd("default");
    std::mt19937 gen(rd());
    std::uniform_int_distribution<int> dist(s_ProgBase + 1, static_cast<int>(s_MaxNode));
    m_Node = dist(gen);
    return true;
}

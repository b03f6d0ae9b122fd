#pragma once
// Identifier of a participant of the V7 unit protocol: a node number and a device number
// behind the node (0 = the node itself). Lift units, devices behind them and instances of
// our own programs acting as nodes are all named this way.
//
// Wire form (4 bytes): device, then the low 24 bits of the node, least significant first.
// Text form: "%d.%d" (node, device).
//
// Comparisons (==, !=, <) look at the node only, so a container finds a unit's link for
// any of its devices; FullEQ tells devices apart.

#include "text/DBString.h"

class CIdentV7
{
public:
    // Highest node number a checked setter accepts (0xFEFEFE).
    static constexpr unsigned s_MaxNode = 16711422u;
    // Lift units are 1 .. s_MaxLU; program instances lie above s_ProgBase.
    static constexpr int s_MaxLU = 9999899;
    static constexpr int s_ProgBase = 10000000;

    CIdentV7() = default;
    // Stores both without checks.
    CIdentV7(int node, int dev) : m_Node(node), m_Dev(dev) {}
    virtual ~CIdentV7() = default;
    CIdentV7(const CIdentV7&) = default;
    CIdentV7& operator=(const CIdentV7&) = default;

    void Clear()
    {
        m_Node = 0;
        m_Dev = 0;
    }
    // False, nothing changed, when the node taken as unsigned exceeds s_MaxNode.
    bool SetNode(int node);
    void SetBigNode(long long node) { m_Node = node; }
    // False, nothing changed, when the device taken as unsigned exceeds 255.
    bool SetDev(int dev);
    // Both stored only when the node is accepted; a refused device leaves the node stored.
    bool Set(int node, int dev);

    int GetNode() const { return static_cast<int>(m_Node); }
    long long GetBigNode() const { return m_Node; }
    // The node itself (device 0).
    CIdentV7 GetNodeIdent() const { return CIdentV7(GetNode(), 0); }
    int GetDev() const { return m_Dev; }

    // Writes / reads the 4-byte wire form; null pointers write nothing / leave it cleared.
    void GetValue(unsigned char* out) const;
    void SetValue(const unsigned char* in);

    DBString GetString() const;
    // Parses "%d.%d"; see the source for the exact result rules.
    bool SetString(const wchar_t* text);

    bool operator==(const CIdentV7& o) const { return m_Node == o.m_Node; }
    bool operator!=(const CIdentV7& o) const { return m_Node != o.m_Node; }
    bool operator<(const CIdentV7& o) const { return m_Node < o.m_Node; }
    bool FullEQ(const CIdentV7& o) const { return m_Node == o.m_Node && m_Dev == o.m_Dev; }

    bool IsProg() const { return GetNode() > s_ProgBase; }
    bool IsLU() const { return GetNode() >= 1 && GetNode() <= s_MaxLU; }

    // A random program-instance node number; the device is kept. Always true.
    bool SetUnique();

private:
    long long m_Node = 0;
    int m_Dev = 0;
};

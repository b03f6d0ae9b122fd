#pragma once
// Identifier of a participant of the V7 unit protocol: a node number and a device number
// behind the node (0 = the node itself).

class CIdentV7
{
public:
    // Highest node number a checked setter accepts (0xFEFFFE).
    static constexpr unsigned s_MaxNode = 16711422u;

    CIdentV7() = default;
    CIdentV7(int node, int dev) { Set(node, dev); }
    virtual ~CIdentV7() = default;
    CIdentV7(const CIdentV7&) = default;
    CIdentV7& operator=(const CIdentV7&) = default;

    void Clear()
    {
        m_Node = 0;
        m_Dev = 0;
    }
    bool SetNode(int node)
    {
        if (static_cast<unsigned>(node) > s_MaxNode)
            return false;
        m_Node = node;
        return true;
    }
    void SetBigNode(long long node) { m_Node = node; }
    bool SetDev(int dev)
    {
        if (static_cast<unsigned>(dev) > 255u)
            return false;
        m_Dev = dev;
        return true;
    }
    // Both stored only when the node is accepted; a refused device leaves the node stored.
    bool Set(int node, int dev)
    {
        if (!SetNode(node))
            return false;
        return SetDev(dev);
    }
    int GetNode() const { return static_cast<int>(m_Node); }
    long long GetBigNode() const { return m_Node; }
    int GetDev() const { return m_Dev; }
    bool operator==(const CIdentV7& o) const { return m_Node == o.m_Node && m_Dev == o.m_Dev; }

private:
    long long m_Node = 0;
    int m_Dev = 0;
};

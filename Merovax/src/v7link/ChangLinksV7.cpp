/*
 * Edits one partner's entry in a unit's link table by reading the tables, changing a local copy
 * and writing back the blocks that differ. Start stores the parameters and enters the base class's
 * run, whose answers arrive in OnIdent and OnMemory. OnIdent decides which tables to read;
 * OnMemory gathers them and, once they are complete, applies Change a single time. The copy taken
 * just before that edit is what ChangedBlocks compares against.
 */
#include "v7link/ChangLinksV7.h"

#include "strings/LURes.h"

#include "text/StringTable.h"

void ChangLinksV7::CLBNVRAM::SetDirect(int n)
{
    // An image made without an engine has no parameters to store, so its entry stays as it is.
    if (m_Engine == nullptr)
        return;
    CUnitLinkRecord r;
    r.m_Kind = m_Engine->m_AltIP != 0 ? 2 : 1;
    r.m_Node = m_Engine->m_Partner;
    r.m_Return = m_Engine->m_TimRet;
    r.m_DataPort = m_Engine->m_DataPort;
    r.m_VoicePort = m_Engine->m_VoicePort;
    // The cast keeps the bits of an address whose int is negative: -1062731775 becomes 0xC0A80001.
    r.m_IP = static_cast<std::uint32_t>(m_Engine->m_MainIP);
    r.m_AltIP = static_cast<std::uint32_t>(m_Engine->m_AltIP);
    r.m_Host = m_Engine->m_Host;
    CUnitLinks::Store(*this, n, r);
}

ChangLinksV7::ChangLinksV7(BasePoolThread* pool) : CChangRun(pool, "ChangLinksV7::PacketProc", L"ChangLinks")
{
    m_AlreadySoSucceeds = false;
}

bool ChangLinksV7::Start(int node, const DBString& key, const in6_addr& server, int port, typChangLink kind,
                         int partner, int mainIP, const std::string& host, int dataPort, int voicePort, int altIP,
                         int retry)
{
    // The parameters are stored before Run, because the handlers read them while it is going on.
    // m_HostTable is reset so that an earlier unit's answer does not count for this one.
    m_Kind = kind;
    m_Partner = partner;
    m_MainIP = mainIP;
    m_Host = host;
    m_DataPort = dataPort;
    m_VoicePort = voicePort;
    m_AltIP = altIP;
    m_TimRet = retry;
    m_EntryKind = altIP != 0 ? 2 : 1;
    m_HostTable = false;
    return Run(node, key, server, port);
}

// OnMemory ignores answers once the tables are known, so images left from an earlier run would
// keep a new one from reading anything.
void ChangLinksV7::ClearImages()
{
    m_Image.Clear();
    m_Before.Clear();
}

unsigned short ChangLinksV7::ErrorText() const
{
    return IDL_LINK_ERROR;
}

void ChangLinksV7::OnIdent(const CPackV7& p)
{
    BadPut((m_Description + _S_(IDL_LINKS_REQUEST)).c_str(), false);
    // Byte 29 exists only in answers of 30 bytes or more; a shorter one means no host table. A
    // value of 5 has bit 0 set, a value of 4 does not.
    m_HostTable = p.Len() > 29 && (p.Data()[29] & 1) != 0;
    // Two reads of 128 bytes cover 1536 to 1791, the same span that ChangedBlocks compares; the
    // host table's two cover 512 to 767. The spans must be kept in step.
    QueueRead(1536, 128);
    QueueRead(1664, 128);
    if (m_HostTable)
    {
        QueueRead(512, 128);
        QueueRead(640, 128);
    }
}

int ChangLinksV7::Change(CLBNVRAM& image, typChangLink kind, int partner)
{
    const int own = image.FindNumLinkForIdent(partner);
    switch (kind)
    {
    case typInsert: {
        if (own >= 0)
            return IDL_LINK_EXISTS;
        const int free = image.FindNumLinkFree();
        if (free < 0)
            return IDL_ALL_LINKS_USED;
        image.SetDirect(free);
        return 0;
    }
    case typUpdate:
        if (own < 0)
            return IDL_LINK_NOT_FOUND;
        image.SetDirect(own);
        return 0;
    case typInsertOrUpdate: {
        // The partner's own entry is taken first, so it does not get a second one; a free entry is
        // used only when it has none.
        const int n = own >= 0 ? own : image.FindNumLinkFree();
        if (n < 0)
            return IDL_ALL_LINKS_USED;
        image.SetDirect(n);
        return 0;
    }
    case typDelete:
        if (own < 0)
            return IDL_LINK_NOT_FOUND;
        image.DelDirect(own);
        return 0;
    default:
        return IDL_BAD_MODE;
    }
}

// Each offset stands for 64 bytes with its last one included. Changes at bytes 1650 and 520 give
// 1600 and 512 with a host table, and only 1600 without one.
std::vector<int> ChangLinksV7::ChangedBlocks(const CLBNVRAM& image, const CLBNVRAM& before, bool hostTable)
{
    std::vector<int> blocks;
    std::vector<int> offsets{1536, 1600, 1664, 1728};
    if (hostTable)
        offsets.insert(offsets.end(), {512, 576, 640, 704});
    for (int o : offsets)
        if (!image.SameRange(before, o, o + 63))
            blocks.push_back(o);
    return blocks;
}

void ChangLinksV7::OnMemory(const CPackV7& p)
{
    // With the tables complete the edit has been made, so a late or repeated answer must not put
    // old bytes over it or apply it again.
    if (m_Image.IsKnovDirect() && (!m_HostTable || m_Image.IsKnovDNS()))
        return;
    if (!TakeMemory(m_Image, p))
        return;
    if (!m_Image.IsKnovDirect() || (m_HostTable && !m_Image.IsKnovDNS()))
        return;
    // Taken after the last read and before the edit, so the two images differ only by what Change
    // does.
    m_Before = m_Image;
    const int refusal = Change(m_Image, m_Kind, m_Partner);
    if (refusal != 0)
    {
        BadPut((m_Description + _S_(static_cast<unsigned short>(refusal))).c_str(), false);
        Finish(Outcome::Failed);
        return;
    }
    // Only the regions the unit has and the run has read are compared; the host name
    // of a unit without the table is written nowhere.
    const std::vector<int> blocks = ChangedBlocks(m_Image, m_Before, m_HostTable);
    if (blocks.empty())
    {
        // The unit holds the link as asked: nothing is written and no restart is asked. The
        // run has written nothing (Start gives false), and it says that the unit is as asked.
        WriteChanged(m_Image, true, IDL_SAVING, {});
        return;
    }
    std::vector<std::pair<int, int>> ranges;
    for (int o : blocks)
        ranges.emplace_back(o, 64);
    WriteChanged(m_Image, false, IDL_SAVING, ranges);
}

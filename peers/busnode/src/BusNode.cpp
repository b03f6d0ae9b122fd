/*
 * Answers bus packets in memory, within the very call that sends them. Put and PutNoIdent pass
 * through Deliver, which records the wire bytes and gives them to the subnet's node; Handle checks
 * and parses them, lets Answer turn each message into replies, and packs these for the inbox that
 * Get reads. Answering also changes the slot (restart bit, words, memory, battery test, counters),
 * so the order of messages shapes later answers.
 */
#include "BusNode.h"

#include <algorithm>

CBusNode::Slot& CBusNode::AddSlot(int unit, int slot)
{
    // Assigning a fresh Slot resets an existing script completely. References stay valid while
    // other slots are added, as map elements do not move.
    return m_Slots[{unit, slot}] = Slot();
}

CBusNode::Slot* CBusNode::FindSlot(int unit, int slot)
{
    // Uses find, since operator[] would create a slot for every unknown address asked for.
    auto it = m_Slots.find({unit, slot});
    return it == m_Slots.end() ? nullptr : &it->second;
}

std::vector<std::uint8_t> CBusNode::Wire(const CPackMes& packet)
{
    int n = std::clamp(packet.m_Len, 0, CPackMes::MaxLen);
    // The byte after the m_Len packet bytes is the check byte and is copied as it stands, so it
    // must be computed before this call.
    return std::vector<std::uint8_t>(packet.m_Buf, packet.m_Buf + n + 1);
}

std::vector<std::vector<std::uint8_t>> CBusNode::Handle(const std::vector<std::uint8_t>& wire)
{
    std::vector<std::vector<std::uint8_t>> answers;
    // Counts refused packets too, as it comes before the tests.
    ++m_Packets;
    if (wire.size() < 2 || wire.size() > CPackMes::MaxLen + 1)
    {
        m_Log.push_back("bad packet length " + std::to_string(wire.size()));
        return answers;
    }
    int n = static_cast<int>(wire.size()) - 1;
    // The computed check is cut to seven bits, the received byte is not: a CRC of 0x86 must arrive
    // as 0x06.
    if ((CPackMes::CalcCrc(wire.data(), n) & 0x7F) != wire[static_cast<size_t>(n)])
    {
        m_Log.push_back("bad check byte");
        return answers;
    }
    CPackMes in(n, wire.data(), 0);
    if (!in.IsValid())
    {
        m_Log.push_back("malformed packet");
        return answers;
    }
    in.BegGet();
    std::vector<CMes> out;
    CMes m;
    while (in.GetMes(m))
    {
        // Kept before the slot lookup, so messages to silent or unknown slots are recorded as
        // well.
        m_Received.push_back(m);
        if (Slot* s = FindSlot(m.m_DestUM, m.m_DestSlot); s != nullptr && !s->m_Silent)
            Answer(m, *s, out);
    }
    // The answer travels back the way the packet came: address byte F1 is answered under 1F.
    const int orig = in.GetDest(), dest = in.GetOrig();
    CPackMes pack(orig, dest, 0);
    for (const CMes& a : out)
        if (!pack.AddMes(a))
        {
            // The message did not fit: the full packet is closed with its check byte, and the same
            // message opens the next one.
            pack.CalcCrc();
            answers.push_back(Wire(pack));
            pack = CPackMes(orig, dest, 0);
            pack.AddMes(a);
        }
    // The reply byte joins the packet still open, so with several answer packets only the last one
    // acknowledges the ident.
    if (in.m_IsIdent)
        pack.AddRepl(static_cast<unsigned char>(in.m_Ident));
    if (!pack.IsEmpty())
    {
        pack.CalcCrc();
        answers.push_back(Wire(pack));
    }
    return answers;
}

namespace {

// The service asks: the battery test (4), the Ethernet status (5) and a link's counts (3,
// read or cleared); false for one the slot does not answer.
bool AnswerService(const CMes& in, CBusNode::Slot& s, std::vector<CMes>& out)
{
    // Addresses turned round for the answer: du:ds is the asker, ou:os the slot asked.
    const int du = in.m_OrigUM, ds = in.m_OrigSlot, ou = in.m_DestUM, os = in.m_DestSlot;
    // Zeroed, so whatever a record does not fill goes out as 0. Its 33 bytes are 264 bits, which
    // makes 44 six-bit characters.
    unsigned char bytes[33] = {};
    unsigned char p[63] = {};
    const int code = in.m_Mes[6];
    if (code == CMes::serv4 && s.m_HasBattery)
    {
        // A request without a command character counts as 0, an ask.
        const int command = in.m_Len > 7 ? in.m_Mes[7] : 0;
        s.m_BatteryCommands.push_back(command);
        auto& b = s.m_Battery;
        if (command == 1)
        {
            b.state = 1;
            b.minutes = 5;
            b.ustart = b.ucur;
            b.ufinish = 0;
        }
        else if (command == 2)
        {
            b.state = 0;
            b.minutes = 0;
        }
        else if (command == 0 && (b.state & 1) && --b.minutes <= 0)
        {
            b.minutes = 0;
            b.state = 2;
            b.ufinish = b.ucur - 4;
        }
        const int rec[7] = {b.ucur, b.uzar, b.ustart, b.ufinish, b.minutes, b.state, b.period};
        for (int i = 0; i < 7; ++i)
            bytes[i] = static_cast<unsigned char>(rec[i]);
        p[0] = 4;
        p[1] = 0;
        CMes::Conv8To6(33, bytes, p + 2, 44);
        out.emplace_back(du, ds, ou, os, CMes::mesServiceReply, p, 46);
        return true;
    }
    if (code == CMes::serv5 && s.m_EthStatus.size() == 33)
    {
        std::copy(s.m_EthStatus.begin(), s.m_EthStatus.end(), bytes);
        p[0] = 5;
        CMes::Conv8To6(33, bytes, p + 1, 44);
        out.emplace_back(du, ds, ou, os, CMes::mesServiceReply, p, 45);
        return true;
    }
    const int sub = in.m_Mes[7], link = in.m_Mes[8];
    auto it = s.m_LinkStat.find(link);
    // Codes 4 and 5 that the slot could not answer above also end here, since only serv3 passes.
    if (code != CMes::serv3 || in.m_Len < 9 || (sub != 1 && sub != 2) || it == s.m_LinkStat.end())
        return false;
    if (sub == 2)
        it->second = {};
    // Lowest byte first: 0x01020304 goes out as 04 03 02 01. Four counters fill 16 of the 24 bytes
    // packed below; the rest stay 0.
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<unsigned char>(it->second[static_cast<std::size_t>(i)] >> (8 * b));
    const unsigned char head[7] = {3, static_cast<unsigned char>(sub), 0,
                                   static_cast<unsigned char>(s.m_TypDev & 63), 0, 0,
                                   static_cast<unsigned char>(link)};
    std::copy(head, head + 7, p);
    CMes::Conv8To6(24, bytes, p + 7, 32);
    out.emplace_back(du, ds, ou, os, CMes::mesServiceReply, p, 39);
    return true;
}

// A read or write of the node's memory, refused past what one message can carry.
bool AnswerNVRAMJob(const CMes& in, CBusNode::Slot& s, std::vector<CMes>& out)
{
    const int du = in.m_OrigUM, ds = in.m_OrigSlot, ou = in.m_DestUM, os = in.m_DestSlot;
    // Two six-bit characters, the low one first: 5 and 2 give 5 + 2 * 64 = 133.
    int index = in.m_Mes[6] | (in.m_Mes[7] << 6);
    int count = in.m_Mes[8];
    int job = in.m_Mes[9];
    unsigned char data[64] = {};
    if (count > 33)
    {
        // More than one message can carry: refused with result 2, as a controller does.
        out.emplace_back(du, ds, ou, os, static_cast<CMes::rezNVRAM>(2), index, count, nullptr);
        return true;
    }
    if (job == CMes::jobWrite)
    {
        // The packed bytes begin after ten leading characters: five of address, the type, two of
        // index, the count and the job.
        CMes::Conv6To8(in.m_Len - 10, in.m_Mes + 10, 0, data, std::min(count, 33));
        for (int i = 0; i < count && i < 33; ++i)
            s.m_Memory[index + i] = data[i];
        out.emplace_back(du, ds, ou, os, CMes::rezOK, index, count, nullptr);
    }
    else
    {
        // A byte never written reads as 0xFF, and count() keeps the read from creating an entry
        // for it.
        for (int i = 0; i < count && i < 33; ++i)
            data[i] = s.m_Memory.count(index + i) ? s.m_Memory[index + i] : 0xFF;
        out.emplace_back(du, ds, ou, os, CMes::rezOK, index, count, data);
    }
    return true;
}

}  // namespace

// Appends the replies to out and returns whether the request was answered; Handle goes by out
// alone.
bool CBusNode::Answer(const CMes& in, Slot& s, std::vector<CMes>& out)
{
    const int du = in.m_OrigUM, ds = in.m_OrigSlot, ou = in.m_DestUM, os = in.m_DestSlot;
    const int typ = in.m_Mes[5];
    switch (typ)
    {
    case CMes::mesConfig: {
        unsigned char p[5];
        CMes::SetAdr(p, du, ds);
        p[2] = static_cast<unsigned char>(s.m_TypDev & 63);
        p[3] = static_cast<unsigned char>(s.m_VersMajor & 63);
        p[4] = static_cast<unsigned char>(s.m_VersMinor & 63);
        out.emplace_back(du, ds, ou, os, CMes::mesConfigReply, p, 5);
        return true;
    }
    case CMes::mesStatePoll:
        // Value 7 takes note of the controller's restart: the restart bit (bit 0 of state
        // byte 0) is cleared, so the node tool asks for the configuration once, not for ever.
        if (in.m_Len > 6 && in.m_Mes[6] == 7)
            s.m_SostCLB[0] &= static_cast<unsigned char>(~1u);
    {
        // Works on a copy, so the battery bit appears in the answer without being stored: the
        // default byte 4 goes out as 12.
        unsigned char sost[5];
        std::copy(s.m_SostCLB, s.m_SostCLB + 5, sost);
        if (s.m_HasBattery)
            sost[3] |= 8;
        out.emplace_back(du, ds, ou, os, CMes::mesStateCLB, sost, 5);
        return true;
    }
    case CMes::mesNVRAMAsk: {
        int index = in.m_Mes[6] & 63;
        // Ten characters mean that a three-character word follows the index at 6. It is stored
        // first, so the answer below already shows the new value.
        if (in.m_Len >= 10)
            s.m_Words[index] = CMes::GetWordChars(in.m_Mes + 7);
        unsigned char p[4];
        p[0] = static_cast<unsigned char>(index);
        CMes::SetWordChars(p + 1, s.m_Words[index]);
        out.emplace_back(du, ds, ou, os, CMes::mesNVRAMWord, p, 4);
        return true;
    }
    case CMes::mesService:
        return AnswerService(in, s, out);
    case CMes::mesNVRAMJob:
        return AnswerNVRAMJob(in, s, out);
    default:
        return false;
    }
}

void CBusLoopDisp::Deliver(CPult* pult, CPackMes& packet, bool ident)
{
    Sent s;
    s.m_Subnet = pult != nullptr ? pult->m_Number : 0;
    s.m_Ident = ident;
    s.m_Wire = CBusNode::Wire(packet);
    // Recorded before the node is looked up, so packets to a subnet without a node are kept too.
    // The ident flag is only noted here; the node acknowledges by what the packet itself carries.
    m_Sent.push_back(s);
    auto it = m_Nodes.find(s.m_Subnet);
    if (it == m_Nodes.end() || it->second == nullptr)
        return;
    for (const auto& a : it->second->Handle(s.m_Wire))
        m_Inbox.emplace_back(s.m_Subnet, CPackMes(static_cast<int>(a.size()) - 1, a.data(), 0));
}

void CBusLoopDisp::Put(CPult* pult, CPackMes& packet)
{
    Deliver(pult, packet, true);
}

void CBusLoopDisp::PutNoIdent(CPult* pult, CPackMes& packet)
{
    Deliver(pult, packet, false);
}

bool CBusLoopDisp::Get(CPult* pult, CPackMes& packet)
{
    const int subnet = pult != nullptr ? pult->m_Number : 0;
    // Takes the oldest answer for this subnet and leaves those of others in their places.
    // Returning right after erase matters, as the iterator is no longer valid; with nothing found,
    // packet stays untouched.
    for (auto it = m_Inbox.begin(); it != m_Inbox.end(); ++it)
        if (it->first == subnet)
        {
            packet = it->second;
            m_Inbox.erase(it);
            return true;
        }
    return false;
}

void CBusLoopDisp::SendAlert(CPult* pult, int unit, int slot, CMes::typAlert kind, const unsigned char*, int)
{
    // The alert's data bytes and length are not kept.
    m_Alerts.push_back({pult != nullptr ? pult->m_Number : 0, unit, slot, static_cast<int>(kind)});
}

void CBusLoopDisp::PutLog(const wchar_t* text, bool flag)
{
    m_Logs.emplace_back(text != nullptr ? text : L"", flag);
}

std::vector<CMes> CBusLoopDisp::SentMessages() const
{
    std::vector<CMes> out;
    for (const auto& s : m_Sent)
    {
        // Parsed afresh from the recorded bytes at each call, whether or not a node took the
        // packet; the length passed leaves out the check byte.
        CPackMes p(static_cast<int>(s.m_Wire.size()) - 1, s.m_Wire.data(), 0);
        p.BegGet();
        CMes m;
        while (p.GetMes(m))
            out.push_back(m);
    }
    return out;
}

/*
 * Plays the unit's memory image, identity and status blocks towards V7 asks. Handle is the entry:
 * under m_Mutex it logs the ask, then answers from the image, the identity or the block stored for
 * that kind. The setters replace this state or switch on failures, and later asks show the effect.
 * Writes and Asks return copies of what was received until ClearRecords.
 */
#include "UnitMemory.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The ask values are compared with p.Ask() and also index m_Status; the typ values are packet
// types, a separate numbering.
enum : int
{
    askWho = 0,
    askMemory = 1,
    askEthernet = 4,
    askLinkState = 5,
    askStatistics = 7,
    askTime = 8,
    askWiFi = 9,
    askMqtt = 28,
    askG4 = 36,
    typSoundCheck = 8,
    typLinkRefused = 5,
};

// High byte first: 46000 (0xB3B0) becomes B3 B0. The 32-bit form below is low byte first, so the
// two can't be swapped.
void Put16BE(std::vector<unsigned char>& v, int value)
{
    v.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    v.push_back(static_cast<unsigned char>(value & 0xFF));
}

void Put32LE(std::vector<unsigned char>& v, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

// Always adds exactly width bytes: longer text is cut, shorter text is padded with zeros. Text
// that fills the width, such as 15 characters in 15, has no closing zero.
void PutText(std::vector<unsigned char>& v, const char* text, size_t width)
{
    const size_t n = std::min(std::strlen(text), width);
    v.insert(v.end(), text, text + n);
    v.insert(v.end(), width - n, 0);
}

}  // namespace

// The image starts as all 0xFF. Link states live in their own list because they are asked for one
// record at a time.
CUnitMemory::CUnitMemory() : m_Image(s_Size, 0xFF)
{
    m_Status[askEthernet] = DefaultEthernet();
    m_Status[askStatistics] = DefaultStatistics();
    m_Status[askTime] = DefaultTime();
    m_Status[askWiFi] = DefaultWiFi();
    m_Status[askMqtt] = DefaultMqtt();
    m_Status[askG4] = DefaultG4();
    m_LinkStates = DefaultLinkStates();
}

CPackV7 CUnitMemory::Answer(int kind, const std::vector<unsigned char>& data) const
{
    CPackV7 a;
    a.SetAsk(CPackV7::typAskCmd, kind, CPackV7::dirFromLU, data.data(), static_cast<int>(data.size()));
    return a;
}

// With a refusal code set, the answer is a link packet carrying just that code, and it stays so
// until the code is set back to 0. Otherwise a 17-byte record goes out, with bytes 2 to 9 and 11
// left zero. The caller holds m_Mutex.
void CUnitMemory::AnswerWhoLocked(int kind, std::vector<CPackV7>& out)
{
    if (m_Refusal != 0)
    {
        const unsigned char code = static_cast<unsigned char>(m_Refusal);
        CPackV7 r;
        r.SetLink(typLinkRefused, &code, 1);
        out.push_back(r);
        return;
    }
    std::vector<unsigned char> a(17, 0);
    a[0] = static_cast<unsigned char>(m_Id.model);
    a[1] = static_cast<unsigned char>(m_Id.variant);
    a[10] = static_cast<unsigned char>(m_Id.kind);
    for (int i = 0; i < 3; ++i)
        a[12 + i] = static_cast<unsigned char>(m_Id.version[i]);
    a[15] = static_cast<unsigned char>(m_Id.features1);
    a[16] = static_cast<unsigned char>(m_Id.features2);
    out.push_back(Answer(kind, a));
}

// A request is the offset (low byte first), a one-byte count, then 1 for a write, followed by the
// data. The answer repeats offset and count and puts the result in byte 3, then the data. Needs
// m_Mutex held.
void CUnitMemory::AnswerMemoryLocked(int kind, const unsigned char* d, int n, std::vector<CPackV7>& out)
{
    if (n < 4)
        return;
    const int offset = d[0] | (d[1] << 8);
    const int count = d[2];
    const bool write = d[3] == 1;
    std::vector<unsigned char> a{d[0], d[1], d[2], 0};
    // A block may end exactly at s_Size. A write of 16 bytes needs n of at least 20. Requests
    // stopped here are not recorded in m_Writes.
    if (offset + count > s_Size || (write && n < 4 + count))
    {
        a[3] = 2;  // outside the image, or fewer bytes than announced
        out.push_back(Answer(kind, a));
        return;
    }
    if (write)
    {
        // Recorded before the switches are looked at, so Writes() also lists writes that were
        // ignored or failed. A silent write leaves the image as it was, while a lost answer
        // returns only after the image has changed.
        m_Writes.push_back({offset, count, std::vector<unsigned char>(d + 4, d + 4 + count)});
        if (m_WriteSilent)
            return;
        a[3] = static_cast<unsigned char>(m_WriteResult);
        if (m_WriteResult == 0)
            std::copy(d + 4, d + 4 + count, m_Image.begin() + offset);
        if (m_WriteAnswerLost)
            return;
        a.insert(a.end(), d + 4, d + 4 + count);
    }
    else
        a.insert(a.end(), m_Image.begin() + offset, m_Image.begin() + offset + count);
    out.push_back(Answer(kind, a));
}

// True means the packet was taken, even when nothing was added to out; false leaves it to the
// caller. An ask of an unknown kind is still logged before false is returned.
bool CUnitMemory::Handle(const CPackV7& p, std::vector<CPackV7>& out)
{
    std::lock_guard lk(m_Mutex);
    if (p.Class() == CPackV7::classLink && p.Type() == 0)
        return true;  // the configurator's periodic link packet: nothing to answer
    if (p.Class() != CPackV7::classData)
        return false;
    const unsigned char* d = p.Data() + CPackV7::s_Header + 1;
    // n is -1 for a packet with nothing after the header, so every read of d is guarded by a check
    // of n.
    const int n = p.Len() - CPackV7::s_Header - 1;
    // Must stand before the typAskCmd check, which would turn this packet type away.
    if (p.Type() == typSoundCheck && p.Len() > CPackV7::s_Header && p.Data()[CPackV7::s_Header] == 0x81)
        return true;  // taken; the unit plays it and answers nothing
    if (p.Type() != CPackV7::typAskCmd || p.Dir() != 1)
        return false;
    const int kind = p.Ask();
    m_Asks.emplace_back(kind, n > 0 ? d[0] : -1);
    switch (kind)
    {
    case askWho:
        AnswerWhoLocked(kind, out);
        return true;
    case askMemory:
        AnswerMemoryLocked(kind, d, n, out);
        return true;
    case askLinkState:
    {
        // Records are numbered from 1, and an ask without data means the first. With three
        // records, asking for 5 gives a zeroed record whose first bytes are 5 and 3.
        const int k = n > 0 ? d[0] : 1;
        const int total = static_cast<int>(m_LinkStates.size());
        std::vector<unsigned char> a;
        if (k >= 1 && k <= total)
            a = m_LinkStates[static_cast<size_t>(k - 1)];
        else
            a.assign(17, 0);
        // Makes sure the two bytes written next exist, even if the stored record is shorter.
        a.resize(std::max<size_t>(a.size(), 2));
        a[0] = static_cast<unsigned char>(k);
        a[1] = static_cast<unsigned char>(std::max(total, 1));
        out.push_back(Answer(kind, a));
        return true;
    }
    case askStatistics:
        // The reset happens before the answer, so the asker already sees zeros. The 40 bytes match
        // the ten 32-bit counters of DefaultStatistics.
        if (n > 0 && d[0] == 1)
            m_Status[askStatistics].assign(40, 0);
        out.push_back(Answer(kind, m_Status[askStatistics]));
        return true;
    case askMqtt:
    case askG4:
        // This request is confirmed with the single byte 0x80 in place of the status block, which
        // stays unchanged.
        if (n > 0 && d[0] == 0x80)
        {
            out.push_back(Answer(kind, {0x80}));
            return true;
        }
        out.push_back(Answer(kind, m_Status[kind]));
        return true;
    case askEthernet:
    case askTime:
    case askWiFi:
        out.push_back(Answer(kind, m_Status[kind]));
        return true;
    default:
        return false;
    }
}

std::vector<unsigned char> CUnitMemory::Image()
{
    std::lock_guard lk(m_Mutex);
    return m_Image;
}

// The image keeps s_Size bytes whatever is passed in: a short one is filled up with 0xFF, a long
// one is cut. The range check of memory asks relies on that size.
void CUnitMemory::SetImage(const std::vector<unsigned char>& image)
{
    std::lock_guard lk(m_Mutex);
    m_Image.assign(s_Size, 0xFF);
    std::copy_n(image.begin(), std::min<size_t>(image.size(), s_Size), m_Image.begin());
}

// Only builds and returns an image; the model changes when it is passed to SetImage.
std::vector<unsigned char> CUnitMemory::ReadyImage()
{
    std::vector<unsigned char> image(s_Size, 0xFF);
    image[1051] = 0;   // only static links: off
    image[1053] = 28;  // time zone: UTC+03:00 Moscow
    return image;
}

// Bytes falling outside the image are dropped one by one: with offset -2 and five bytes, the last
// three land at 0 to 2. Nothing is added to m_Writes.
void CUnitMemory::SetBytes(int offset, const std::vector<unsigned char>& bytes)
{
    std::lock_guard lk(m_Mutex);
    for (size_t i = 0; i < bytes.size() && offset + static_cast<int>(i) < s_Size; ++i)
        if (offset + static_cast<int>(i) >= 0)
            m_Image[static_cast<size_t>(offset) + i] = bytes[i];
}

void CUnitMemory::SetIdentity(const Identity& id)
{
    std::lock_guard lk(m_Mutex);
    m_Id = id;
}

CUnitMemory::Identity CUnitMemory::GetIdentity()
{
    std::lock_guard lk(m_Mutex);
    return m_Id;
}

void CUnitMemory::SetStatus(int kind, const std::vector<unsigned char>& data)
{
    std::lock_guard lk(m_Mutex);
    // Keeps the index inside the table. Link states are not answered from it, so setting kind 5
    // here has no effect on them.
    if (kind >= 0 && kind < 64)
        m_Status[kind] = data;
}

void CUnitMemory::SetRefusal(int code)
{
    std::lock_guard lk(m_Mutex);
    m_Refusal = code;
}

void CUnitMemory::SetWriteResult(int code)
{
    std::lock_guard lk(m_Mutex);
    m_WriteResult = code;
}

void CUnitMemory::SetWriteSilent(bool on)
{
    std::lock_guard lk(m_Mutex);
    m_WriteSilent = on;
}

void CUnitMemory::SetWriteAnswerLost(bool on)
{
    std::lock_guard lk(m_Mutex);
    m_WriteAnswerLost = on;
}

std::vector<CUnitMemory::Write> CUnitMemory::Writes()
{
    std::lock_guard lk(m_Mutex);
    return m_Writes;
}

std::vector<std::pair<int, int>> CUnitMemory::Asks()
{
    std::lock_guard lk(m_Mutex);
    return m_Asks;
}

// Clears the records only; image, status blocks and switches stay.
void CUnitMemory::ClearRecords()
{
    std::lock_guard lk(m_Mutex);
    m_Writes.clear();
    m_Asks.clear();
}

std::vector<unsigned char> CUnitMemory::DefaultEthernet()
{
    std::vector<unsigned char> v{0x00, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 5, 1};
    Put16BE(v, 46000);
    Put16BE(v, 46001);
    v.insert(v.end(), {192, 168, 1, 50, 255, 255, 255, 0, 192, 168, 1, 1, 32, 0, 0, 0, 0});
    v.insert(v.end(), 8, 0);
    v.insert(v.end(), {8, 8, 8, 8});
    return v;
}

std::vector<std::vector<unsigned char>> CUnitMemory::DefaultLinkStates()
{
    // Builds one 17-byte record. The node goes low byte first (2001 becomes D1 07 00), but the
    // ports high byte first; numIP sits in the upper four bits, so 2 gives 0x20.
    auto rec = [](int k, int keep, int node, std::vector<unsigned char> ip, int numIP, int ret) {
        std::vector<unsigned char> v{static_cast<unsigned char>(k), 3, static_cast<unsigned char>(keep), 0,
                                     static_cast<unsigned char>(node & 0xFF),
                                     static_cast<unsigned char>((node >> 8) & 0xFF),
                                     static_cast<unsigned char>((node >> 16) & 0xFF)};
        v.insert(v.end(), ip.begin(), ip.end());
        Put16BE(v, 48000);
        Put16BE(v, 48001);
        v.push_back(static_cast<unsigned char>(numIP << 4));
        v.push_back(static_cast<unsigned char>(ret));
        return v;
    };
    return {rec(1, 5, 2001, {192, 168, 1, 10}, 1, 5), rec(2, 7, 2002, {10, 0, 0, 2}, 2, 10),
            rec(3, 0, 0, {0, 0, 0, 0}, 0, 0)};
}

std::vector<unsigned char> CUnitMemory::DefaultStatistics()
{
    std::vector<unsigned char> v;
    for (unsigned w : {1000u, 2000u, 300u, 400u, 5000u, 6000u, 700u, 800u, 9000u, 10000u})
        Put32LE(v, w);
    return v;
}

std::vector<unsigned char> CUnitMemory::DefaultTime()
{
    std::vector<unsigned char> v{0, 28};
    Put32LE(v, 3758096384u);
    v.push_back(0);
    v.push_back(100);
    return v;
}

std::vector<unsigned char> CUnitMemory::DefaultWiFi()
{
    std::vector<unsigned char> v(41, 0);
    v[6] = 1;
    v[7] = 4;
    v[8] = 2;
    v[16] = 1;
    v[19] = 5;
    const unsigned char addr[] = {192, 168, 4, 20, 255, 255, 255, 0, 192, 168, 4, 1, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    // Fills bytes 20 to 37; 38 and 39 stay zero and 40 holds the name's length.
    std::copy(std::begin(addr), std::end(addr), v.begin() + 20);
    const std::string name = "LiftNet";
    v[40] = static_cast<unsigned char>(name.size());
    for (char ch : name)
        v.push_back(static_cast<unsigned char>(ch));
    // These three follow the name directly, so their position moves with its length: for seven
    // characters they are bytes 48 to 50.
    for (unsigned char b : {0, 0, 0xC4})
        v.push_back(b);
    return v;
}

std::vector<unsigned char> CUnitMemory::DefaultMqtt()
{
    std::vector<unsigned char> v{1, 0x00, 10, 0, 0, 9};
    Put16BE(v, 1883);
    Put16BE(v, 50000);
    v.insert(v.end(), {0x17, 6, 2, 0});
    Put16BE(v, 120);
    Put16BE(v, 80);
    return v;
}

// The text fields have fixed widths, so everything after them keeps its place whatever the texts
// are; the block is 153 bytes long.
std::vector<unsigned char> CUnitMemory::DefaultG4()
{
    std::vector<unsigned char> v{1, 0, 9, 0};
    PutText(v, "EC25EFAR06A08M4G", 32);
    PutText(v, "861234567890123", 15);
    PutText(v, "READY", 14);
    v.insert(v.end(), {1, 3, 20});
    PutText(v, "LTE Beeline", 40);
    v.insert(v.end(), {0, 10, 20, 30, 40});
    v.insert(v.end(), 40, 0);
    return v;
}

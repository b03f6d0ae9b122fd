/*
 * Builds and reads single protocol messages in one fixed buffer whose first two bytes are the
 * running length. A builder writes the type with SetTypMes and then appends fields through the Put
 * and Add methods, which all end in Add and its size check. A reader calls Start to check the type
 * and place the read position, then takes fields in the same order through the Get methods, which
 * test the remaining length first. The layout pairs near the end combine these steps for message
 * types that share a shape. A type table supplies names and the secrecy flag.
 */
#include "disp/MesDisp.h"

#include <cstring>
#include <string>

// Until these are set, dates are converted with the UTC switch off and a bias of 0. Both ends of a
// link must agree on them, because the wire carries only the bare number.
std::atomic<bool> CMesDisp::s_ConvertToUTC{false};
std::atomic<int> CMesDisp::s_Bias{0};

// ------------------------------------------------------------------ generic

CMesDisp::CMesDisp()
{
    Clear();
}

// The read position of the target stays where it was, so reading the copied message must begin
// with FrsParse or Start. The copy constructor differs: it takes the position along.
CMesDisp& CMesDisp::operator=(const CMesDisp& other)
{
    if (this != &other)
        std::memcpy(m_Data, other.m_Data, sizeof m_Data);
    return *this;
}

// Zeroes the whole buffer, not just the used part, since Add with null data exposes the bytes
// beyond the current end. The read position is not reset.
void CMesDisp::Clear()
{
    std::memset(m_Data, 0, sizeof m_Data);
    SetLen(2);
}

void CMesDisp::SetLen(int n)
{
    m_Data[0] = static_cast<u8>(n & 0xFF);
    m_Data[1] = static_cast<u8>((n >> 8) & 0xFF);
}

int CMesDisp::Len() const
{
    return m_Data[0] | (m_Data[1] << 8);
}

void CMesDisp::SetTypMes(typMes t)
{
    Clear();
    m_Data[2] = t;
    SetLen(HeadLen);
}

int CMesDisp::TypMes() const
{
    return Len() < HeadLen ? 0 : m_Data[2];
}

bool CMesDisp::IsValid() const
{
    return Len() >= HeadLen && m_Data[2] != 0 && m_Data[2] != 255;
}

bool CMesDisp::Assign(const u8* data, int n)
{
    if (data == nullptr || n < 2 || n > MaxLen)
        return false;
    // Clearing the tail keeps remains of an earlier, longer message from showing up when the
    // length later grows.
    std::memset(m_Data, 0, sizeof m_Data);
    std::memcpy(m_Data, data, static_cast<size_t>(n));
    // The length found in the raw bytes is overwritten with the number actually copied. Later
    // reads are checked against Len(), so a false length on the wire cannot lead them past the
    // buffer.
    SetLen(n);
    return true;
}

bool CMesDisp::Add(const void* data, int n)
{
    const int len = Len();
    if (n < 0 || len + n > MaxLen)
        return false;
    if (data != nullptr && n > 0)
        std::memcpy(m_Data + len, data, static_cast<size_t>(n));
    SetLen(len + n);
    return true;
}

bool CMesDisp::Add(const wchar_t* text)
{
    if (text == nullptr)
        return false;
    const size_t chars = std::wcslen(text);
    const int len = Len();
    // The limit on the message bites before the count byte does: with only the head written, 243
    // characters fit, as 3 + 1 + 486 = 490.
    if (chars > 255 || len + 1 + 2 * static_cast<int>(chars) > MaxLen)
        return false;
    u8* p = m_Data + len;
    *p++ = static_cast<u8>(chars);
    for (size_t i = 0; i < chars; ++i)
    {
        // One 16-bit unit per character: characters past U+FFFF keep their low bits.
        const auto unit = static_cast<unsigned>(text[i]) & 0xFFFFu;
        *p++ = static_cast<u8>(unit & 0xFF);
        *p++ = static_cast<u8>(unit >> 8);
    }
    SetLen(len + 1 + 2 * static_cast<int>(chars));
    return true;
}

bool CMesDisp::Add(const DBTime& t)
{
    return PutF64(t.ToDATE(s_ConvertToUTC, s_Bias));
}

// For a message without a type the position is left at 2, its end, so that any following field
// read fails.
int CMesDisp::FrsParse()
{
    m_Pos = 2;
    if (Len() < HeadLen)
        return 0;
    m_Pos = HeadLen;
    return m_Data[2];
}

bool CMesDisp::Start(typMes t)
{
    // The test against mesNone matters because FrsParse returns 0 for a message too short to have
    // a type, which would otherwise match mesNone.
    return FrsParse() == t && t != mesNone;
}

bool CMesDisp::Get(void* dst, int n)
{
    if (n < 0 || !Remains(n))
        return false;
    if (n > 0)
        std::memcpy(dst, m_Data + m_Pos, static_cast<size_t>(n));
    m_Pos += n;
    return true;
}

// Reads a count byte and that many 16-bit units, little-endian unless the first unit is the byte
// order mark FE FF. The mark is included in the count but not in the text: count 2 with bytes FE
// FF 00 41 gives "A". When the units run past the end, the text is unchanged but the position has
// already passed the count byte.
bool CMesDisp::Get(DBString& text)
{
    if (m_Pos < 0 || m_Pos >= Len())
        return false;
    const int n = m_Data[m_Pos++];
    if (!Remains(2 * n))
        return false;
    const u8* p = m_Data + m_Pos;
    // The position moves over the whole field now, so a zero unit that ends the text early does
    // not disturb the fields after it.
    m_Pos += 2 * n;
    int first = 0;
    bool bigEndian = false;
    if (n > 0 && p[0] == 0xFE && p[1] == 0xFF)
    {
        bigEndian = true;
        first = 1;
    }
    // Straight into the text, one allocation: a structure comes as tens of thousands of these.
    text.resize(static_cast<size_t>(n - first));
    wchar_t* out = text.data();
    size_t k = 0;
    for (int i = first; i < n; ++i)
    {
        const u8 a = p[2 * i], b = p[2 * i + 1];
        const char16_t u = bigEndian ? static_cast<char16_t>((a << 8) | b) : static_cast<char16_t>((b << 8) | a);
        if (u == 0)
            break;
        out[k++] = static_cast<wchar_t>(u);
    }
    // Trims the places reserved for units that followed a zero unit.
    text.resize(k);
    return true;
}

bool CMesDisp::Get(DBTime& t)
{
    double d = 0;
    if (!GetF64(d))
        return false;
    // An empty time makes the call fail although its eight bytes were read and the position has
    // moved past them.
    t = DBTime(d, s_ConvertToUTC, s_Bias);
    return !t.IsEmpty();
}

// ------------------------------------------------------------ field writers

bool CMesDisp::PutU8(int v)
{
    // Only the low byte travels: -1 is written as 255 and GetU8 returns it as 255, so a caller
    // that needs the sign must restore it.
    const u8 b = static_cast<u8>(v);
    return Add(&b, 1);
}

bool CMesDisp::PutU16(int v)
{
    // The low 16 bits are kept, and GetU16 reads them back unsigned: -1 returns as 65535.
    const u8 b[2] = {static_cast<u8>(v), static_cast<u8>(v >> 8)};
    return Add(b, 2);
}

bool CMesDisp::PutI32(int v)
{
    const auto u = static_cast<std::uint32_t>(v);
    const u8 b[4] = {static_cast<u8>(u), static_cast<u8>(u >> 8), static_cast<u8>(u >> 16), static_cast<u8>(u >> 24)};
    return Add(b, 4);
}

// Shifting out one byte at a time, lowest first, gives the same wire form whatever the byte order
// of the machine.
bool CMesDisp::PutU64(unsigned long long v)
{
    u8 b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<u8>(v >> (8 * i));
    return Add(b, 8);
}

bool CMesDisp::PutF64(double v)
{
    std::uint64_t bits;
    // Copies the bit pattern rather than converting the value, so GetF64 restores exactly the same
    // double.
    std::memcpy(&bits, &v, sizeof bits);
    return PutU64(bits);
}

bool CMesDisp::PutGUID(const DBGUID& g)
{
    return Add(g.Bytes(), 16);
}

bool CMesDisp::PutBlock8(int count, const u8* data)
{
    // The room for count and data is checked together before anything is written. Otherwise a
    // block that does not fit would leave its count byte behind in the message.
    if (count < 0 || count > 255 || (count > 0 && data == nullptr) || Len() + 1 + count > MaxLen)
        return false;
    return PutU8(count) && Add(data, count);
}

bool CMesDisp::PutBlock16(int count, const u8* data)
{
    // No separate upper limit is needed for the count: the message length already keeps it far
    // below what 16 bits hold.
    if (count < 0 || (count > 0 && data == nullptr) || Len() + 2 + count > MaxLen)
        return false;
    return PutU16(count) && Add(data, count);
}

bool CMesDisp::PutList(int count, const int* list)
{
    if (count < 0 || count > 255 || (count > 0 && list == nullptr) || Len() + 1 + 4 * count > MaxLen)
        return false;
    if (!PutU8(count))
        return false;
    // The results can be ignored because the space for the entire list was checked above. After a
    // bare head at most 121 values fit: 3 + 1 + 484 = 488.
    for (int i = 0; i < count; ++i)
        PutI32(list[i]);
    return true;
}

// ------------------------------------------------------------ field readers

bool CMesDisp::GetU8(int& v)
{
    if (!Remains(1))
        return false;
    v = m_Data[m_Pos++];
    return true;
}

bool CMesDisp::GetU16(int& v)
{
    if (!Remains(2))
        return false;
    v = m_Data[m_Pos] | (m_Data[m_Pos + 1] << 8);
    m_Pos += 2;
    return true;
}

bool CMesDisp::GetU32(unsigned& v)
{
    if (!Remains(4))
        return false;
    const u8* p = m_Data + m_Pos;
    // Each byte is widened to unsigned before shifting, so a top byte of 128 or more does not
    // shift into the sign of an int.
    v = static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8) | (static_cast<unsigned>(p[2]) << 16) |
        (static_cast<unsigned>(p[3]) << 24);
    m_Pos += 4;
    return true;
}

bool CMesDisp::GetI32(int& v)
{
    unsigned u = 0;
    if (!GetU32(u))
        return false;
    v = static_cast<int>(u);
    return true;
}

bool CMesDisp::GetU64(unsigned long long& v)
{
    if (!Remains(8))
        return false;
    unsigned long long r = 0;
    // Runs from the last byte to the first, since the most significant byte comes last on the
    // wire.
    for (int i = 7; i >= 0; --i)
        r = (r << 8) | m_Data[m_Pos + i];
    v = r;
    m_Pos += 8;
    return true;
}

bool CMesDisp::GetF64(double& v)
{
    unsigned long long bits = 0;
    if (!GetU64(bits))
        return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
}

bool CMesDisp::GetGUID(DBGUID& g)
{
    if (!Remains(16))
        return false;
    g.Set(m_Data + m_Pos, 16);
    m_Pos += 16;
    return true;
}

bool CMesDisp::GetBlock8(int& count, u8* data, int capacity)
{
    int n = 0;
    if (!Remains(1))
        return false;
    // The count is only looked at here. The position and the outputs change after all checks have
    // passed, so a refused block can be read again with a larger buffer.
    n = m_Data[m_Pos];
    if (!Remains(1 + n) || n > capacity || (n > 0 && data == nullptr))
        return false;
    if (n > 0)
        std::memcpy(data, m_Data + m_Pos + 1, static_cast<size_t>(n));
    m_Pos += 1 + n;
    count = n;
    return true;
}

bool CMesDisp::GetBlock16(int& count, u8* data, int capacity, int limit)
{
    if (!Remains(2))
        return false;
    const int n = m_Data[m_Pos] | (m_Data[m_Pos + 1] << 8);
    // The limit is a bound set by the field's layout, while capacity belongs to the caller's
    // buffer; the smaller one decides. A limit of 0xFFFF excludes nothing, as the count has 16
    // bits.
    if (n > limit || !Remains(2 + n) || n > capacity || (n > 0 && data == nullptr))
        return false;
    if (n > 0)
        std::memcpy(data, m_Data + m_Pos + 2, static_cast<size_t>(n));
    m_Pos += 2 + n;
    count = n;
    return true;
}

// ------------------------------------------------------------ type catalogue

namespace {

// One row of the table below, whose position is the type number: entry 30 must be Config because
// mesConfig is 30. Inserting or moving a row would shift names and secrecy flags onto other types.
// Entry 0 has a null name, as 0 means no type.
struct TypeInfo
{
    const char* name;
    bool secret;
};

// Indexed by type number. Secret: documents (Config, Profil, Struct), the password proof
// (ChangeUser) and SQL with its answers (AcceptSQLAsk, FragSQLAsk, AcceptSQLAnsw, FragSQLAnsw).
constexpr TypeInfo kTypes[CMesDisp::mesLast + 1] = {
    {nullptr, false},           {"GetNode", false},         {"Node", false},
    {"SetGGS", false},          {"StatGGS", false},         {"GetParCfg", false},
    {"ParCfg", false},          {"Event", false},           {"Notif", false},
    {"Refresh", false},         {"SubscDial", false},       {"GetGroupErr", false},
    {"GroupErr", false},        {"OpenScanState", false},   {"GetNextState", false},
    {"NextState", false},       {"GetStateCar", false},     {"StateCar", false},
    {"CleanErr", false},        {"MngOutput", false},       {"GradOff", false},
    {"TestGGS", false},         {"Suspend", false},         {"OpenLog", false},
    {"StateOpenLog", false},    {"GetEventLog", false},     {"CloseLog", false},
    {"CloseLink", false},       {"OpenLinkEx", false},      {"GetConfig", false},
    {"Config", true},           {"GetTypLU", false},        {"TypLU", false},
    {"OpenStatist", false},     {"StateOpenStatist", false}, {"GetStatist", false},
    {"Statist", false},         {"CloseStatist", false},    {"OpenErr", false},
    {"StateOpenErr", false},    {"GetErr", false},          {"Err", false},
    {"StateErr", false},        {"CloseErr", false},        {"SendMsg", false},
    {"SubscMsg", false},        {"Msg", false},             {"GetParamStatict", false},
    {"ParamStatict", false},    {"Execution", false},       {"BegExecution", false},
    {"EndExecution", false},    {"ChangeUser", true},       {"ResChangeUser", false},
    {"SetMultiGGS", false},     {"StatMultiGGS", false},    {"Voice", false},
    {"GetStatLUNode", false},   {"StatLUNode", false},      {"RefreshLU", false},
    {"SelSaveVoice", false},    {"ParSaveVoice", false},    {"GetSaveVoice", false},
    {"ReConnect", false},       {"ParReConnect", false},    {"AcceptProfil", false},
    {"GetProfil", false},       {"Profil", true},           {"ProfilProcessed", false},
    {"AcceptStruct", false},    {"GetStruct", false},       {"Struct", true},
    {"StructAccepted", false},  {"AcceptSQLAsk", true},     {"GetSQLAsk", false},
    {"FragSQLAsk", true},       {"AcceptSQLAnsw", true},    {"GetSQLAnsw", false},
    {"FragSQLAnsw", true},      {"ExecuteAsk", false},      {"TCPData", false},
    {"ConfTCPData", false},     {"TimeAndGUID", false},     {"ClientStatus", false},
    {"SendMsgV7", false},       {"SubscMsgV7", false},      {"MsgV7", false},
};

}  // namespace

bool CMesDisp::IsSecret(int type)
{
    // The range test comes first so that the table is never indexed outside its bounds; an unknown
    // number is reported as not secret.
    return type >= 1 && type <= mesLast && kTypes[type].secret;
}

const char* CMesDisp::TypeName(int type)
{
    return type >= 1 && type <= mesLast ? kTypes[type].name : nullptr;
}

// ------------------------------------------------------------ shared layouts

bool CMesDisp::CreateEmpty(typMes t)
{
    SetTypMes(t);
    return true;
}

bool CMesDisp::ParseEmpty(typMes t)
{
    return Start(t);
}

bool CMesDisp::CreateI32(typMes t, int v)
{
    SetTypMes(t);
    return PutI32(v);
}

bool CMesDisp::ParseI32(typMes t, int& v)
{
    v = 0;
    return Start(t) && GetI32(v);
}

// In this and the other builders, && fixes the order of the writes and stops at the first failure.
// The message then keeps its type and the fields already written, so it can still pass IsValid;
// the result must be checked before sending.
bool CMesDisp::CreateI32x2(typMes t, int a, int b)
{
    SetTypMes(t);
    return PutI32(a) && PutI32(b);
}

// Clearing the outputs first gives them defined values on failure. If the message ends after the
// first number, a holds that number, b stays 0 and the result is false.
bool CMesDisp::ParseI32x2(typMes t, int& a, int& b)
{
    a = b = 0;
    return Start(t) && GetI32(a) && GetI32(b);
}

bool CMesDisp::CreateI32U8(typMes t, int a, int b)
{
    SetTypMes(t);
    return PutI32(a) && PutU8(b);
}

bool CMesDisp::ParseI32U8(typMes t, int& a, int& b)
{
    a = b = 0;
    return Start(t) && GetI32(a) && GetU8(b);
}

bool CMesDisp::CreateI32U8U8(typMes t, int a, int b, int c)
{
    SetTypMes(t);
    return PutI32(a) && PutU8(b) && PutU8(c);
}

bool CMesDisp::ParseI32U8U8(typMes t, int& a, int& b, int& c)
{
    a = b = c = 0;
    return Start(t) && GetI32(a) && GetU8(b) && GetU8(c);
}

bool CMesDisp::CreateOptI16(typMes t, int v)
{
    SetTypMes(t);
    // With -1 the message stays at its three head bytes, and that length is how the reader
    // recognises the missing value.
    return v == -1 || PutU16(v);
}

bool CMesDisp::ParseOptI16(typMes t, int& v, int absent)
{
    v = absent;
    if (!Start(t))
        return false;
    // The result is deliberately unused: GetU16 leaves v alone when fewer than two bytes remain,
    // so the absent value set above stands.
    GetU16(v);
    return true;
}

// The part number takes two bytes, which leaves room for 242 characters: 3 + 2 + 1 + 484 = 490.
bool CMesDisp::CreateI16Text(typMes t, int part, const wchar_t* text)
{
    SetTypMes(t);
    return PutU16(part) && Add(text);
}

bool CMesDisp::ParseI16Text(typMes t, int& part, DBString& text)
{
    part = 0;
    text.clear();
    return Start(t) && GetU16(part) && Get(text);
}

bool CMesDisp::CreateI32Dates(typMes t, int lift, const DBTime& a, const DBTime& b)
{
    SetTypMes(t);
    return PutI32(lift) && Add(a) && Add(b);
}

// Both dates must be present and not empty. If the first is empty, reading stops there and the
// second keeps its reset value.
bool CMesDisp::ParseI32Dates(typMes t, int& lift, DBTime& a, DBTime& b)
{
    lift = 0;
    a = b = DBTime();
    return Start(t) && GetI32(lift) && Get(a) && Get(b);
}

bool CMesDisp::CreateI32U8Block(typMes t, int a, int b, int count, const u8* data)
{
    SetTypMes(t);
    return PutI32(a) && PutU8(b) && PutBlock8(count, data);
}

bool CMesDisp::ParseI32U8Block(typMes t, int& a, int& b, int& count, u8* data, int capacity)
{
    a = b = count = 0;
    // The count stays 0 when the block is refused, and nothing is copied into data.
    return Start(t) && GetI32(a) && GetU8(b) && GetBlock8(count, data, capacity);
}

bool CMesDisp::CreateV7(typMes t, int destination, int value, int typePack, int count, const u8* payload)
{
    SetTypMes(t);
    // The largest payload fills the message exactly: 3 head bytes, 4 + 1 + 1 for the fields, 2 for
    // the count and 479 of payload make 490. A refused count leaves a message with a type and no
    // fields.
    if (count < 0 || count > MaxV7Payload)
        return false;
    return PutI32(destination) && PutU8(value) && PutU8(typePack) && PutBlock16(count, payload);
}

bool CMesDisp::ParseV7(typMes t, int& destination, int& value, int& typePack, int& count, u8* payload,
                       int capacity)
{
    destination = value = typePack = count = 0;
    return Start(t) && GetI32(destination) && GetU8(value) && GetU8(typePack) &&
           GetBlock16(count, payload, capacity, MaxV7PayloadRead);
}

bool CMesDisp::CreateSQLAccept(typMes t, int channel, int kind, int parts, int count, const u8* data)
{
    SetTypMes(t);
    // The fields before the data take 3 + 3 + 2 = 8 bytes, so 482 bytes of data reach the 490
    // limit.
    if (count < 0 || count > MaxSQLFirst)
        return false;
    return PutU8(channel) && PutU8(kind) && PutU8(parts) && PutBlock16(count, data);
}

bool CMesDisp::ParseSQLAccept(typMes t, int& channel, int& kind, int& parts, int& count, u8* data, int capacity)
{
    channel = kind = parts = count = 0;
    return Start(t) && GetU8(channel) && GetU8(kind) && GetU8(parts) && GetBlock16(count, data, capacity, 0xFFFF);
}

bool CMesDisp::CreateSQLGet(typMes t, int channel, int part)
{
    SetTypMes(t);
    // A negative part is left out. The reader then reports 0, so an absent part and part 0 look
    // the same to it.
    return PutU8(channel) && (part < 0 || PutU8(part));
}

bool CMesDisp::ParseSQLGet(typMes t, int& channel, int& part)
{
    channel = part = 0;
    if (!Start(t) || !GetU8(channel))
        return false;
    // The part is optional, so a failed read is no error and the 0 set above remains.
    GetU8(part);
    return true;
}

bool CMesDisp::CreateSQLFrag(typMes t, int channel, int part, int count, const u8* data)
{
    SetTypMes(t);
    // One byte more than in a first part, because a fragment carries two single-byte fields
    // instead of three: 3 + 2 + 2 + 483 = 490.
    if (count < 0 || count > MaxSQLFrag)
        return false;
    return PutU8(channel) && PutU8(part) && PutBlock16(count, data);
}

bool CMesDisp::ParseSQLFrag(typMes t, int& channel, int& part, int& count, u8* data, int capacity)
{
    channel = part = count = 0;
    return Start(t) && GetU8(channel) && GetU8(part) && GetBlock16(count, data, capacity, 0xFFFF);
}

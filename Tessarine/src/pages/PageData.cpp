#include "pages/PageData.h"

#include "strings/TessarineRes.h"

#include "text/StringTable.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace {

bool AllFF(const unsigned char* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (b[i] != 0xFF)
            return false;
    return true;
}

// Data byte i of an answer, 0 when the answer does not reach it.
int At(const unsigned char* data, int n, int i)
{
    return i < n ? data[i] : 0;
}

int BE16(const unsigned char* data, int n, int i)
{
    return (At(data, n, i) << 8) | At(data, n, i + 1);
}

std::uint32_t Addr(const unsigned char* data, int n, int i)
{
    return static_cast<std::uint32_t>(At(data, n, i)) | static_cast<std::uint32_t>(At(data, n, i + 1)) << 8 |
           static_cast<std::uint32_t>(At(data, n, i + 2)) << 16 |
           static_cast<std::uint32_t>(At(data, n, i + 3)) << 24;
}

// An ASCII text of an answer: the bytes of the range up to the first zero.
DBString AsciiText(const unsigned char* data, int n, int first, int width)
{
    std::string s;
    for (int i = first; i < first + width && i < n && data[i] != 0; ++i)
        s += static_cast<char>(data[i]);
    DBString out;
    for (char ch : s)
        out += static_cast<wchar_t>(static_cast<unsigned char>(ch));
    return out;
}

DBString Number(int value)
{
    DBString s;
    s.Format(L"%d", value);
    return s;
}

DBString FromCP1251Bytes(const unsigned char* bytes, int n)
{
    std::string s(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    DBString out;
    out.FromCP1251(s.c_str());
    return out;
}

}  // namespace

// ============================================================ text fields

DBString IPv4Text(std::uint32_t a)
{
    DBString s;
    s.Format(L"%u.%u.%u.%u", a & 0xFF, (a >> 8) & 0xFF, (a >> 16) & 0xFF, (a >> 24) & 0xFF);
    return s;
}

// ============================================================ descriptors

namespace {

DBString ReadDescriptor(const CLBNVRAM& image, int offset, int width)
{
    std::vector<unsigned char> b(static_cast<size_t>(width) + 1, 0);
    image.Get(offset, b.data(), width);
    for (int i = 0; i < width; ++i)
        if (b[static_cast<size_t>(i)] < 0x20 || b[static_cast<size_t>(i)] == 0xFF)
            b[static_cast<size_t>(i)] = 0x20;
    DBString t = FromCP1251Bytes(b.data(), width);
    t.Trim();
    return t;
}

}  // namespace

void CDescriptorData::Load(const CLBNVRAM& image, bool cm3OrV7)
{
    m_Factory = ReadDescriptor(image, FactoryOffset(cm3OrV7), s_FactoryLen);
    m_User = ReadDescriptor(image, UserOffset(cm3OrV7), s_UserLen);
}

void CDescriptorData::Store(CLBNVRAM& image, bool cm3OrV7) const
{
    WriteTextField(image, FactoryOffset(cm3OrV7), s_FactoryLen, m_Factory);
    WriteTextField(image, UserOffset(cm3OrV7), s_UserLen, m_User);
}

// ============================================================ static links

int CDirectData::Kind(const CLBNVRAM& image, int index)
{
    return CUnitLinks::Kind(image, index);
}

int CDirectData::FirstFree(const CLBNVRAM& image)
{
    return CUnitLinks::FirstFree(image);
}

namespace {

DBString DomainText(const CLBNVRAM& image, int index, bool trim)
{
    unsigned char b[33] = {};
    image.Get(CDirectData::DomainOffset(index), b, 32);
    if (b[0] == 0xFF)
        return DBString();
    DBString t = FromCP1251Bytes(b, static_cast<int>(strnlen(reinterpret_cast<const char*>(b), 32)));
    if (trim)
        t.Trim();
    return t;
}

}  // namespace

bool CDirectData::RowTexts(const CLBNVRAM& image, int index, bool hasDNS, std::array<DBString, 6>& col)
{
    unsigned char r[32];
    image.Get(RecordOffset(index), r, 32);
    const int kind = r[0];
    if (!IsShown(kind))
        return false;
    const DBString domain = DomainText(image, index, false);
    for (auto& c : col)
        c.clear();
    CIdentV7 id;
    id.SetValue(r + 1);
    col[0] = Number(id.GetNode());
    if (kind == 0)
    {
        col[1] = col[2] = col[3] = L"-";
        return true;
    }
    const int dport = (r[6] << 8) | r[7];
    const int vport = (r[8] << 8) | r[9];
    col[2] = Number(dport);
    col[3] = Number(vport);
    if (!domain.empty() && hasDNS)
    {
        col[1] = domain;
        return true;
    }
    col[1] = (kind == 2 ? DBString(L"*") : DBString()) + IPv4Text(Addr(r, 32, 10));
    if (kind == 2)
    {
        col[4] = AllFF(r + 18, 4) ? DBString(L"0.0.0.0") : IPv4Text(Addr(r, 32, 18));
        col[5] = Number(r[5] == 0xFF ? 5 : r[5]);
    }
    return true;
}

void CDirectData::Delete(CLBNVRAM& image, int index)
{
    CUnitLinks::Erase(image, index);
}

int CDirectData::CountDefined(const CLBNVRAM& image, bool cm3OrV7)
{
    int n = 0;
    for (int k = 0; k < (cm3OrV7 ? 8 : 4); ++k)
        if (Kind(image, k) < 3)
            ++n;
    return n;
}

void COneDirectData::Load(const CLBNVRAM& image, int index)
{
    unsigned char r[32];
    image.Get(CDirectData::RecordOffset(index), r, 32);
    m_Kind = (r[0] == 1 || r[0] == 2) ? r[0] : 1;
    CIdentV7 id;
    id.SetValue(r + 1);
    m_Ident = id.GetNode() == 16777215 ? 0 : id.GetNode();
    m_Return = r[5] == 0xFF ? 5 : r[5];
    m_DataPort = (r[6] << 8) | r[7];
    if (m_DataPort == 0xFFFF)
        m_DataPort = 48000;
    m_VoicePort = (r[8] << 8) | r[9];
    if (m_VoicePort == 0xFFFF)
        m_VoicePort = 48001;
    m_IP = AllFF(r + 10, 4) ? 0 : Addr(r, 32, 10);
    m_AltIP = AllFF(r + 18, 4) ? 0 : Addr(r, 32, 18);
    m_Domain = DomainText(image, index, true);
    m_ExistAlter = m_Kind == 2;
}

int COneDirectData::Check() const
{
    if (m_Ident < 1 || m_Ident > s_MaxIdent)
        return IDS_BAD_IDENT;
    if (m_DataPort < 5000 || m_DataPort > 65534 || m_VoicePort < 5000 || m_VoicePort > 65534)
        return IDS_BAD_PORT;
    if (m_IP == 0 && m_Domain.empty())
        return IDS_NO_BASIC_LINK;
    if (m_ExistAlter && (m_Return < 1 || m_Return > 240))
        return IDS_RETURN_RANGE;
    if (m_ExistAlter && m_AltIP == 0)
        return IDS_NO_ALT_IP;
    if (m_DataPort == m_VoicePort)
        return IDS_PORTS_EQUAL;
    return 0;
}

void COneDirectData::Store(CLBNVRAM& image, int index) const
{
    CUnitLinkRecord r;
    r.m_Kind = m_Kind;
    r.m_Node = m_Ident;
    r.m_Return = m_Return;
    r.m_DataPort = m_DataPort;
    r.m_VoicePort = m_VoicePort;
    r.m_IP = m_IP;
    r.m_AltIP = m_AltIP;
    r.m_Host = m_Domain.ToCP1251();
    CUnitLinks::Store(image, index, r);
}

bool CDirectOne::Decode(const unsigned char* d, int n, CDirectOne& r, int& total)
{
    if (d == nullptr || n < 2)
        return false;
    r.m_Num = d[0];
    total = d[1];
    r.m_Keep = At(d, n, 2);
    unsigned char id[4] = {static_cast<unsigned char>(At(d, n, 3)), static_cast<unsigned char>(At(d, n, 4)),
                           static_cast<unsigned char>(At(d, n, 5)), static_cast<unsigned char>(At(d, n, 6))};
    r.m_Ident.SetValue(id);
    r.m_IP = Addr(d, n, 7);
    r.m_DataPort = BE16(d, n, 11);
    r.m_VoicePort = BE16(d, n, 13);
    r.m_NumIP = (At(d, n, 15) >> 4) & 3;
    r.m_Return = At(d, n, 16);
    return true;
}

// ============================================================ mobile network

void CG4Data::Load(const CLBNVRAM& image)
{
    m_Apn = ReadTextField(image, 1948, 40, 39, true);
    m_Roaming = (image.GetEth(1988 - 1024) & 1) != 0;
}

void CG4Data::Store(CLBNVRAM& image) const
{
    WriteTextField(image, 1948, 40, m_Apn);
    int b = image.GetEth(1988 - 1024);
    b = m_Roaming ? (b | 1) : (b & ~1);
    image.SetEth(1988 - 1024, static_cast<unsigned char>(b));
}

bool CG4State::Decode(const unsigned char* d, int n)
{
    if (d == nullptr || n < 1 || d[0] != 1)
        return false;
    m_StVersion = AsciiText(d, n, 4, 32);
    m_StImei = AsciiText(d, n, 36, 15);
    m_StSim = AsciiText(d, n, 51, 14);
    m_StInfo = AsciiText(d, n, 68, 40);
    const int state = At(d, n, 2);
    if (state >= 0 && state <= 4)
        m_StModule = _S_(static_cast<unsigned short>(IDS_G4_STATE_FIRST + state));
    else if (state == 9)
        m_StModule = _S_(IDS_G4_STATE_FIRST + 5);
    else
        m_StModule = Number(state);
    m_StModule += L" " + Number(At(d, n, 3));
    m_StLevel = At(d, n, 66);
    const int q = At(d, n, 67);
    if (q == 99)
        m_StSignal = _S_(IDS_UNKNOWN);
    else
        m_StSignal.Format(L"%ddBm", 2 * q - 113);
    const int reg = At(d, n, 65);
    m_StRegistration = reg <= 5 ? _S_(static_cast<unsigned short>(IDS_G4_REG_FIRST + reg)) : Number(reg);
    const int first = At(d, n, 113);
    if (first >= 0x01 && first <= 0x7F)
        m_StAddress = AsciiText(d, n, 113, 40);
    else
        m_StAddress = IPv4Text(Addr(d, n, 109));
    return true;
}

// ============================================================ link timing

const int CLinkData::s_Unset[s_Rows] = {5, 2, 20, 180, 3, 2, 20, 0, 10};
const int CLinkData::s_Default[s_Rows] = {7, 5, 20, 20, 3, 1, 20, 80, 10};
const int CLinkData::s_Min[s_Rows] = {1, 1, 10, 10, 1, 1, 10, 0, 2};
const int CLinkData::s_Max[s_Rows] = {10, 10, 240, 600, 40, 40, 240, 120, 120};
const unsigned short CLinkData::s_Label[s_Rows] = {IDS_REPEATS,    IDS_WAIT_CONFIRM, IDS_LINK_LIFE,
                                                   IDS_LINK_CONFIRM, IDS_ROUTE_LIFE,  IDS_ROUTE_NOTICE,
                                                   IDS_IPMAC_LIFE, IDS_WAIT_RESTART, IDS_T_AUTODOG};

int CLinkData::Shown(int row, int stored)
{
    switch (row)
    {
    case 1: return stored / 10;
    case 3: return stored * 10;
    case 4:
    case 5: return stored / 6;
    default: return stored;
    }
}

int CLinkData::Stored(int row, int shown)
{
    switch (row)
    {
    case 1: return shown * 10;
    case 3: return shown / 10;
    case 4:
    case 5: return shown * 6;
    default: return shown;
    }
}

bool CLinkData::Load(const CLBNVRAM& image)
{
    bool replaced = false;
    for (int r = 0; r < s_Rows; ++r)
    {
        const int b = image.GetEth(s_Offset - 1024 + r);
        if (b == 0xFF)
        {
            m_Value[r] = s_Unset[r];
            replaced = true;
        }
        else
            m_Value[r] = Shown(r, b);
    }
    return replaced;
}

int CLinkData::FirstOutOfRange() const
{
    for (int r = 0; r < s_Rows; ++r)
        if (m_Value[r] < s_Min[r] || m_Value[r] > s_Max[r])
            return r;
    return -1;
}

DBString CLinkData::RangeText(int row)
{
    DBString s = _S_(s_Label[row]);
    s.AppendFormat(L" %d..%d", s_Min[row], s_Max[row]);
    return s;
}

void CLinkData::Store(CLBNVRAM& image) const
{
    for (int r = 0; r < s_Rows; ++r)
        image.SetEth(s_Offset - 1024 + r, static_cast<unsigned char>(Stored(r, m_Value[r]) & 0xFF));
}

// ============================================================ MQTT

bool CMqttData::Load(const CLBNVRAM& image)
{
    const int f = image.GetEth(1301 - 1024);
    m_Enable = (f & 0x80) == 0;
    m_Retained = (f & 0x40) != 0;
    m_SSL = (f & 0x04) != 0;
    m_QoSPublish = f & 3;
    if (m_QoSPublish == 3)
        m_QoSPublish = 0;
    m_QoSSubscribe = (f >> 4) & 3;
    if (m_QoSSubscribe == 3)
        m_QoSSubscribe = 0;
    bool replaced = false;
    m_BrokerPort = ReadBE16(image, 1302);
    if (m_BrokerPort == 0xFFFF)
    {
        m_BrokerPort = 1883;
        replaced = true;
    }
    m_BrokerName = ReadTextField(image, 1408, 32, 31, true);
    m_Login = ReadTextField(image, 1440, 32, 31, true);
    m_Password = ReadTextField(image, 1472, 32, 31, true);
    m_Descriptor = ReadTextField(image, 1504, 32, 31, true);
    return replaced;
}

DBString CMqttState::SocketText(int code)
{
    switch (code)
    {
    case 0x00: return L"SOCK_CLOSED";
    case 0x13: return L"SOCK_INIT";
    case 0x14: return L"SOCK_LISTEN";
    case 0x15: return L"SOCK_SYNSENT";
    case 0x16: return L"SOCK_SYNRECV";
    case 0x17: return L"SOCK_ESTABLISHED";
    case 0x18: return L"SOCK_FIN_WAIT";
    case 0x1A: return L"SOCK_CLOSING";
    case 0x1B: return L"SOCK_TIME_WAIT";
    case 0x1C: return L"SOCK_CLOSE_WAIT";
    case 0x1D: return L"SOCK_LAST_ACK";
    case 0x22: return L"SOCK_UDP";
    case 0x32: return L"SOCK_IPRAW";
    case 0x42: return L"SOCK_MACRAW";
    case 0x5F: return L"SOCK_PPPOE";
    default: return Number(code);
    }
}

DBString CMqttState::ConnectText(int code)
{
    static const wchar_t* const low[] = {L"MQTT_INIT",          L"MQTT_CONNECT_TCP",      L"MQTT_CONNECT_TCP_WAIT",
                                         L"MQTT_CONNECT_MQTT",  L"MQTT_CONNECT_MQTT_WAIT", L"MQTT_SUBSCRIBED",
                                         L"MQTT_ESTABLISHED",   L"MQTT_UNSUBSCRIBED",     L"MQTT_DISCONNECTING"};
    static const wchar_t* const high[] = {L"MQTT_DISABLED", L"MQTT_NOT_ETHERNET", L"MQTT_DNS_REQUEST",
                                          L"MQTT_DNS_ERROR", L"MQTT_IP_ARPBAD"};
    if (code >= 0 && code <= 8)
        return low[code];
    if (code >= 0x80 && code <= 0x84)
        return high[code - 0x80];
    return Number(code);
}

bool CMqttState::Decode(const unsigned char* d, int n)
{
    if (d == nullptr || n < 1 || d[0] != 1)
        return false;
    m_Status = _S_((At(d, n, 1) & 0x80) ? IDS_MQTT_OFF : IDS_MQTT_ON);
    m_BrokerIP = Addr(d, n, 2);
    m_CurBrokerPort = BE16(d, n, 6);
    m_ClientPort = BE16(d, n, 8);
    m_SocketState = SocketText(At(d, n, 10));
    m_ConnectState = ConnectText(At(d, n, 11));
    m_Reconnects = At(d, n, 12);
    m_QueueSize = At(d, n, 13);
    m_Sended = BE16(d, n, 14);
    m_Received = BE16(d, n, 16);
    return true;
}

// ============================================================ Ethernet

bool COwnData::Load(const CLBNVRAM& image)
{
    bool replaced = false;
    m_Mode = image.GetEth(1280 - 1024);
    if (m_Mode > 2 || m_Mode < 0)
    {
        m_Mode = 0;
        replaced = true;
    }
    m_DataPort = ReadBE16(image, 1281);
    if (m_DataPort == 0xFFFF)
    {
        m_DataPort = 46000;
        replaced = true;
    }
    m_VoicePort = ReadBE16(image, 1283);
    if (m_VoicePort == 0xFFFF)
    {
        m_VoicePort = 46001;
        replaced = true;
    }
    std::uint32_t* addr[4] = {&m_IP, &m_Mask, &m_Gateway, &m_DNS};
    for (int i = 0; i < 4; ++i)
    {
        *addr[i] = ReadIPv4(image, 1285 + 4 * i);
        if (*addr[i] == 0xFFFFFFFFu)
        {
            *addr[i] = 0;
            replaced = true;
        }
    }
    m_Login = ReadTextField(image, 1312, 32, 32, true);
    m_Password = ReadTextField(image, 1344, 32, 32, true);
    return replaced;
}

void COwnData::Store(CLBNVRAM& image) const
{
    image.SetEth(1280 - 1024, static_cast<unsigned char>(m_Mode & 0xFF));
    WriteBE16(image, 1281, m_DataPort & 0xFFFF);
    WriteBE16(image, 1283, m_VoicePort & 0xFFFF);
    WriteIPv4(image, 1285, m_IP);
    WriteIPv4(image, 1289, m_Mask);
    WriteIPv4(image, 1293, m_Gateway);
    WriteIPv4(image, 1297, m_DNS);
    WriteTextField(image, 1312, 32, m_Login);
    WriteTextField(image, 1344, 32, m_Password);
}

void COwnStatus::Decode(const unsigned char* d, int n)
{
    m_StMAC.Format(L"%02X%02X%02X%02X%02X%02X", At(d, n, 0), At(d, n, 1), At(d, n, 2), At(d, n, 3), At(d, n, 4),
                   At(d, n, 5));
    const int link = At(d, n, 6);
    m_StLink = _S_(link == 0 ? IDS_CABLE_OFF : IDS_CABLE_ON);
    switch (link)
    {
    case 0:
    case 1: break;
    case 2: m_StLink += L" 10Mb/s half duplex"; break;
    case 3: m_StLink += L" 10Mb/s full duplex"; break;
    case 4: m_StLink += L" 100BASE-T2 half duplex"; break;
    case 5: m_StLink += L" 100BASE-T2 full duplex"; break;
    default: m_StLink.AppendFormat(L" %d", link); break;
    }
    const int type = At(d, n, 7);
    m_StType = _S_(type == 0 ? IDS_ST_DHCP : (type == 1 ? IDS_ST_STATIC : IDS_ST_PPPOE));
    m_StDataPort = BE16(d, n, 8);
    m_StVoicePort = BE16(d, n, 10);
    m_StIP = Addr(d, n, 12);
    m_StMask = type == 2 ? 0 : Addr(d, n, 16);
    m_StGateway = type == 2 ? 0 : Addr(d, n, 20);
    m_StCode = At(d, n, 24);
    m_StDHCP = type == 0 ? Addr(d, n, 25) : 0;
    if (n >= 41)
        m_StDNS = Addr(d, n, 37);
}

void COwnStatus::Clear()
{
    m_StLink.clear();
    m_StMAC.clear();
    m_StType.clear();
    m_StDataPort = m_StVoicePort = 0;
    m_StIP = m_StMask = m_StGateway = m_StDHCP = m_StDNS = 0;
}

DBString COwnStatus::ConnectText(int code)
{
    static const wchar_t* const dhcp[] = {L"INIT", L"DISCOVER", L"REQUEST", L"CHKLEASED", L"LEASED", L"REREQUEST",
                                          L"RELEASE"};
    static const wchar_t* const ppp[] = {L"INIT_PPP",
                                         L"DISCOVERY PROCESS",
                                         L"LCP PROCESS",
                                         L"SEND PASSWORD PAP",
                                         L"SEND PASSWORD CHAP",
                                         L"SEND PASSWORD MS CHAP",
                                         L"SEND PASSWORD MS CHAPv2",
                                         L"WAIT SERVER ADMISSION",
                                         L"IPCP PROTOCOL",
                                         L"IPCP GET IP",
                                         L"CONNECT ESTABLISHED",
                                         L"CONNECT ESTABLISHED CHAP",
                                         L"CONNECT ESTABLISHED MS CHAP",
                                         L"CONNECT ESTABLISHED MS CHAP V2",
                                         L"TERMINATE_PROCESS",
                                         L"CONNECT ESTABLISHED EAP",
                                         L"STATIC CONNECT",
                                         L"STATIC DISCONNECT"};
    DBString s;
    if (code >= 0 && code <= 6)
        s = dhcp[code];
    else if (code >= 16 && code <= 33)
        s = ppp[code - 16];
    else if (code >= 128 && code <= 138)
        s.Format(L"ERROR %d", code);
    else
        s.Format(L"Status %d", code);
    return s;
}

// ============================================================ speech informer

const char* const CRinData::s_NameLanguage[s_Languages] = {
    "off", "DEU", "ARA", "SPA", "CAT", "CHE", "DAN", "SLO", "BAQ", "FLA", "FRA", "GRE", "HEB", "HUN", "ENG",
    "ITA", "LIT", "NOR", "POL", "POR", "RUS", "SWE", "TUR", "UKR", "KAZ", "LAT", "TAT", "TKM", "CHN", "KGZ"};

const unsigned char CRinData::s_OutGainTab[16][2] = {{1, 5},  {10, 37}, {5, 16}, {2, 5},  {1, 2},  {5, 8},
                                                      {10, 13}, {1, 1},  {13, 10}, {8, 5}, {2, 1},  {5, 2},
                                                      {16, 5}, {37, 10}, {5, 1},  {63, 10}};

void CRinData::Load(const CLBNVRAM& image)
{
    m_Gain = image.GetEth(96);
    m_Lang1 = std::min(image.GetEth(97), s_Languages);
    m_Lang2 = std::min(image.GetEth(98), s_Languages);
    m_NegFloors = image.GetEth(99);
    m_Byte1124 = image.GetEth(100);
    m_Floor0 = (m_Byte1124 & 1) != 0;
}

void CRinData::Store(CLBNVRAM& image) const
{
    const int kept = m_Floor0 ? (m_Byte1124 | 1) : (m_Byte1124 & ~1);
    image.SetEth(96, static_cast<unsigned char>(m_Gain & 0xFF));
    image.SetEth(97, static_cast<unsigned char>(LangCode(m_Lang1)));
    image.SetEth(98, static_cast<unsigned char>(LangCode(m_Lang2)));
    image.SetEth(99, static_cast<unsigned char>(m_NegFloors & 0xFF));
    image.SetEth(100, static_cast<unsigned char>(kept & 0xFF));
}

std::vector<unsigned char> CRinData::SoundCheck() const
{
    unsigned char g0 = 1, g1 = 1;
    if (m_Gain >= 0 && m_Gain <= 15)
    {
        g0 = s_OutGainTab[m_Gain][0];
        g1 = s_OutGainTab[m_Gain][1];
    }
    return {10, 0, 0, 0, 0, static_cast<unsigned char>(LangCode(m_Lang1)), static_cast<unsigned char>(LangCode(m_Lang2)),
            0xFF, 0xFF, g0, g1};
}

// ============================================================ statistics

void CStatisticData::Decode(const unsigned char* d, int n)
{
    for (int i = 0; i < Count; ++i)
    {
        m_Counter[i] = 0;
        if (d != nullptr && n >= 4 * i + 4)
            m_Counter[i] = static_cast<std::uint32_t>(d[4 * i]) | static_cast<std::uint32_t>(d[4 * i + 1]) << 8 |
                           static_cast<std::uint32_t>(d[4 * i + 2]) << 16 |
                           static_cast<std::uint32_t>(d[4 * i + 3]) << 24;
    }
}

DBString CStatisticData::RestartCodes(const CLBNVRAM& image)
{
    unsigned char b[16];
    image.GetEth(192, b, 16);
    DBString s;
    for (unsigned char c : b)
        s.AppendFormat(L" %02X", c);
    return s;
}

// ============================================================ system

const int CSystemData::s_ZoneOffset[s_Zones] = {
    -43200, -39600, -36000, -34200, -32400, -28800, -28800, -25200, -25200, -21600, -21600, -18000, -18000,
    -18000, -16200, -14400, -14400, -12600, -10800, -7200,  -3600,  0,      0,      3600,   3600,   3600,
    7200,   7200,   10800,  10800,  12600,  14400,  16200,  18000,  19800,  20700,  21600,  23400,  25200,
    28800,  32400,  34200,  36000,  37800,  39600,  41400,  43200,  45900,  46800,  50400};

void CSystemData::Load(const CLBNVRAM& image)
{
    unsigned char b[16];
    image.Get(1025, b, 4);
    m_IdentFallback = AllFF(b, 4);
    CIdentV7 id;
    if (m_IdentFallback)
    {
        image.Get(1078, b, 4);
        if (AllFF(b, 4))
            id = CIdentV7(1, 0);
        else
            id.SetValue(b);
    }
    else
        id.SetValue(b);
    m_Node = id.GetNode() == 0 ? 1 : id.GetNode();

    image.Get(1029, b, 6);
    m_MacFallback = AllFF(b, 6);
    if (m_MacFallback)
        image.Get(1082, b, 6);
    m_Mac.Format(L"%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5]);

    image.Get(1035, b, 16);
    m_KeyStored = false;
    for (unsigned char c : b)
        if (c != 0x00 && c != 0xFF)
            m_KeyStored = true;

    m_PingOff = image.GetEth(28) != 0;
    m_TimeZone = image.GetEth(29);
    if (m_TimeZone > s_Zones)
        m_TimeZone = s_Zones;
    if (image.GetEth(352) == 0xFF)
        m_NtpServer.clear();
    else
        m_NtpServer = ReadTextField(image, 1376, 32, 32, false);
}

int CSystemData::CheckMac(const DBString& mac)
{
    if (mac.size() != 12)
        return IDS_MAC_LENGTH;
    for (wchar_t ch : mac)
        if (!((ch >= L'0' && ch <= L'9') || (ch >= L'a' && ch <= L'f') || (ch >= L'A' && ch <= L'F')))
            return IDS_BAD_MAC_SYMBOL;
    return 0;
}

void CSystemData::StoreIdentMac(CLBNVRAM& image) const
{
    unsigned char id[4];
    CIdentV7(m_Node, 0).GetValue(id);
    image.Set(1025, id, 4);
    unsigned char mac[6];
    for (int i = 0; i < 6; ++i)
    {
        const std::wstring pair = m_Mac.substr(static_cast<size_t>(2 * i), 2);
        mac[i] = static_cast<unsigned char>(std::wcstoul(pair.c_str(), nullptr, 16));
    }
    image.Set(1029, mac, 6);
}

void CSystemData::StoreRest(CLBNVRAM& image) const
{
    image.SetEth(28, static_cast<unsigned char>(m_PingOff ? 1 : 0));
    image.SetEth(29, static_cast<unsigned char>(m_TimeZone >= s_Zones ? 255 : m_TimeZone));
    WriteTextField(image, 1376, 32, m_NtpServer);
}

void CSystemData::StoreKey(CLBNVRAM& image, const unsigned char key[16])
{
    CUnitKeyField::Store(image, key);
}

void CTimeStatus::Decode(const unsigned char* d, int n)
{
    m_StZone = At(d, n, 1);
    m_StTime = static_cast<std::uint64_t>(At(d, n, 2)) | static_cast<std::uint64_t>(At(d, n, 3)) << 8 |
               static_cast<std::uint64_t>(At(d, n, 4)) << 16 | static_cast<std::uint64_t>(At(d, n, 5)) << 24;
    m_StSource = At(d, n, 6);
    m_StGrade = At(d, n, 7);
}

DBString CTimeStatus::TimeText(std::uint64_t ntp, int zone)
{
    long long t = static_cast<long long>(ntp);
    if (zone >= 0 && zone < CSystemData::s_Zones)
        t += CSystemData::s_ZoneOffset[zone];
    // The NTP count wraps in February 2036: a count with the top bit clear is of the next era.
    if (t <= 2147483647LL)
        t += 4294967296LL;
    long long days = t / 86400;
    const int secs = static_cast<int>(t % 86400);
    int year = 1900;
    for (;;)
    {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        const int len = leap ? 366 : 365;
        if (days < len)
            break;
        days -= len;
        ++year;
    }
    static const int mdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int month = 0;
    for (; month < 12; ++month)
    {
        const int len = mdays[month] + (month == 1 && leap ? 1 : 0);
        if (days < len)
            break;
        days -= len;
    }
    DBString s;
    s.Format(L"%02d.%02d.%04d %02d:%02d:%02d", static_cast<int>(days) + 1, month + 1, year, secs / 3600,
             (secs / 60) % 60, secs % 60);
    return s;
}

void CTimeStatus::MakeTexts()
{
    static const wchar_t* const source[4] = {L"Eth NTP", L"WiFi NTP", L"TAVR NTP", L"4G LTE NTP"};
    const bool zoneKnown = m_StZone >= 0 && m_StZone < CSystemData::s_Zones;
    const DBString zoneText = zoneKnown ? _S_(static_cast<unsigned short>(IDS_TIME_ZONE_FIRST + m_StZone)) : DBString();
    if (m_StSource > 3 || m_StSource < 0 || m_StTime == 0)
    {
        // The same words in either language.
        static const wchar_t* const notDefined = L"not defined";
        m_StZoneText = zoneKnown ? zoneText : DBString(notDefined);
        m_StTimeText = notDefined;
        m_StSourceText = notDefined;
        return;
    }
    m_StZoneText = zoneText;
    m_StTimeText = TimeText(m_StTime, m_StZone);
    m_StSourceText = source[m_StSource];
}

int CTimeStatus::GradeColour() const
{
    if (m_StGrade < 160)
        return 0;
    if (m_StGrade < 208)
        return 1;
    if (m_StGrade < 240)
        return 2;
    return 3;
}

// ============================================================ voice

void CVoiceData::Load(const CLBNVRAM& image)
{
    const int carRec = image.GetEth(64), mpRec = image.GetEth(66);
    m_CarVolRecAuto = carRec == 15;
    m_MpVolRecAuto = mpRec == 15;
    m_CarVolRec = m_CarVolRecAuto ? 7 : Clamp(carRec, 14);
    m_MpVolRec = m_MpVolRecAuto ? 7 : Clamp(mpRec, 14);
    m_CarVol = Clamp(image.GetEth(65), 15);
    m_MpVol = Clamp(image.GetEth(67), 15);
}

bool CVoiceData::Store(CLBNVRAM& image) const
{
    const int v[4] = {m_CarVolRecAuto ? 15 : m_CarVolRec, m_CarVol, m_MpVolRecAuto ? 15 : m_MpVolRec, m_MpVol};
    bool changed = false;
    for (int i = 0; i < 4; ++i)
    {
        changed = changed || image.GetEth(64 + i) != (v[i] & 0xFF);
        image.SetEth(64 + i, static_cast<unsigned char>(v[i] & 0xFF));
    }
    return changed;
}

// ============================================================ Wi-Fi

bool CWiFiData::Load(CLBNVRAM& image)
{
    m_ExtSSID = ReadTextField(image, 1792, 32, 31, true);
    m_ExtKey = ReadTextField(image, 1824, 32, 31, true);
    m_IntSSID = ReadTextField(image, 1856, 32, 31, true);
    m_IntKey = ReadTextField(image, 1888, 32, 31, true);
    const int f = image.GetEth(1920 - 1024);
    const int ch = image.GetEth(1921 - 1024);
    m_ExtEnable = (f & 0x01) != 0;
    m_IntEnable = (f & 0x02) != 0;
    m_ExtSpecified = (f & 0x80) && !(f & 0x20);
    m_ExtStatic = (f & 0x80) && !(f & 0x40);
    m_ChoicesKept = (f & 0x80) != 0;
    bool repaired = false;
    if (ch >= 1 && ch <= 14)
        m_Channel = ch;
    else
    {
        m_Channel = 1;
        m_ExtEnable = m_ExtSpecified = m_IntEnable = false;
        m_ChoicesKept = false;
        image.SetEth(1920 - 1024, static_cast<unsigned char>(0));
        repaired = true;
    }
    m_StaticIP = ReadIPv4(image, 1928);
    m_StaticMask = ReadIPv4(image, 1932);
    m_StaticGateway = ReadIPv4(image, 1936);
    m_StaticDNS = ReadIPv4(image, 1940);
    return repaired;
}

int CWiFiData::Check() const
{
    if (m_ExtEnable && m_ExtSSID.empty())
        return IDS_NO_EXT_NAME;
    if (m_IntEnable && m_IntKey.size() < 8)
        return IDS_INT_KEY_SHORT;
    if (m_Channel < 1 || m_Channel > 14)
        return IDS_CHANNEL_RANGE;
    return 0;
}

void CWiFiData::Store(CLBNVRAM& image) const
{
    WriteTextField(image, 1792, 32, m_ExtSSID);
    WriteTextField(image, 1824, 32, m_ExtKey);
    WriteTextField(image, 1888, 32, m_IntKey);
    int f = image.GetEth(1920 - 1024) & 0x9C;
    if (m_ExtEnable)
        f |= 0x01;
    if (m_IntEnable)
        f |= 0x02;
    if (!m_ExtSpecified)
        f |= 0x20;
    if (!m_ExtStatic)
        f |= 0x40;
    image.SetEth(1920 - 1024, static_cast<unsigned char>(f));
    image.SetEth(1921 - 1024, static_cast<unsigned char>(m_Channel & 0xFF));
    WriteIPv4(image, 1928, m_StaticIP);
    WriteIPv4(image, 1932, m_StaticMask);
    WriteIPv4(image, 1936, m_StaticGateway);
    WriteIPv4(image, 1940, m_StaticDNS);
}

const char* const CWiFiStatus::s_NameSTATION[7] = {"IDLE",         "CONNECTING", "WRONG_PASSWORD", "NO_AP_FOUND",
                                                   "CONNECT_FAIL", "GOT_IP",     "GOT_IP_STATIC"};

void CWiFiStatus::Decode(const unsigned char* d, int n)
{
    m_ModuleKind = At(d, n, 1);
    for (int i = 0; i < 3; ++i)
        m_Version[i] = static_cast<unsigned char>(At(d, n, 6 + i));
    m_ModeSTA = At(d, n, 16);
    m_ConnState = At(d, n, 19);
    m_StatusIP = Addr(d, n, 20);
    m_StatusMask = Addr(d, n, 24);
    m_StatusGateway = Addr(d, n, 28);
    for (int i = 0; i < 6; ++i)
        m_MAC[i] = static_cast<unsigned char>(At(d, n, 32 + i));
    const int L = At(d, n, 40);
    m_NetName.clear();
    if (L >= 1 && L <= 32 && 41 + L <= n)
        m_NetName = DBString(std::string(reinterpret_cast<const char*>(d + 41), static_cast<size_t>(L)));
    if (41 + L < n)
    {
        const int M = d[41 + L];
        if (43 + L + M < n)
            m_RSSI = d[43 + L + M];
    }
}

void CWiFiStatus::MakeTexts()
{
    m_Title = _S_(IDS_STATUS);
    m_Title.AppendFormat(L" v%d.%d.%d", m_Version[0], m_Version[1], m_Version[2]);
    m_ModuleText = m_ModuleKind == 0 ? _S_(IDS_EMBEDDED) : Number(m_ModuleKind);
    if (m_ModeSTA == 0 || m_ModeSTA == 2)
        m_ModeText = _S_(IDS_OFF);
    else if (m_ModeSTA == 1 || m_ModeSTA == 3)
        m_ModeText = _S_(IDS_ON);
    else
        m_ModeText = Number(m_ModeSTA);
    if (m_ConnState == 5 && !m_NetName.empty())
        m_ConnText = m_NetName;
    else if (m_ConnState >= 0 && m_ConnState <= 6)
        m_ConnText = DBString(s_NameSTATION[m_ConnState]);
    else
        m_ConnText.clear();
    m_MACText.Format(L"%02x%02x%02x%02x%02x%02x", m_MAC[0], m_MAC[1], m_MAC[2], m_MAC[3], m_MAC[4], m_MAC[5]);
    if (m_RSSI == 0)
        m_RSSIText.clear();
    else
        m_RSSIText.Format(L"-%02d dB", 256 - m_RSSI);
}

// ============================================================ key rules

namespace {

bool IsLetter(wchar_t ch)
{
    return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= 0x410 && ch <= 0x44F) || ch == 0x401 ||
           ch == 0x451 || std::iswalpha(static_cast<wint_t>(ch));
}

}  // namespace

int CheckKeyRules(const DBString& key)
{
    if (key.empty())
        return IDS_NO_KEY;
    bool letter = false, digit = false, triple = false;
    for (size_t i = 0; i < key.size(); ++i)
    {
        letter = letter || IsLetter(key[i]);
        digit = digit || (key[i] >= L'0' && key[i] <= L'9');
        triple = triple || (i >= 2 && key[i] == key[i - 1] && key[i] == key[i - 2]);
    }
    if (key.size() < 8 || !letter || !digit || triple)
        return IDS_KEY_RULES;
    return 0;
}

DBString KeyRulesText()
{
    DBString s;
    for (int id = IDS_KEY_RULES; id <= IDS_KEY_RULES + 4; ++id)
        s += _S_(static_cast<unsigned short>(id));
    return s;
}

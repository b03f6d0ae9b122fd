#include "LaunchParams.h"

#include "KordaleRes.h"

#include "base/AppStart.h"
#include "base/Secrets.h"
#include "base/Utils.h"

const char* const g_DefaultCloudHost = "cloud.tavr.local";
const char* const g_EnvKeyPhrase = "TAVR_UNIT_PHRASE";
const char* const g_KordaleLetters = "usabndvqgehkplifcoxwm";

namespace {

// A value that makes a bus address or the layout go wrong becomes its default.
int InRange(int value, int low, int high, int fallback) { return value < low || value > high ? fallback : value; }

void CutChars(DBString& text, size_t chars)
{
    if (text.size() > chars)
        text.resize(chars);
}

void CutBytes(std::string& text, size_t bytes)
{
    // A block field holds bytes up to its terminator: a zero byte ends the text.
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    if (text.size() > bytes)
        text.resize(bytes);
}

// An address no datagram of the monitor can be sent to: multicast, and in IPv4 the null,
// multicast, reserved and broadcast addresses.
bool Unreachable(const in6_addr& a)
{
    if (IN6_IS_ADDR_MULTICAST(&a))
        return true;
    if (!IN6_IS_ADDR_V4MAPPED(&a))
        return false;
    const unsigned char* v4 = a.s6_addr + 12;
    return v4[0] >= 224 || (v4[0] == 0 && v4[1] == 0 && v4[2] == 0 && v4[3] == 0);
}

} // namespace

int LaunchProblem(const KordaleParams& p)
{
    if (p.Ident > 0) {
        if (p.Cloud)
            return 0;
        if (p.PortV7 <= 0 || isNulIPv6(p.AddrV7) || Unreachable(p.AddrV7))
            return IDS_BAD_PEER;
        return 0;
    }
    if (p.PortDisp <= 0)
        return IDS_NO_LIFT;
    // The null relay address is the relay on this machine.
    return Unreachable(p.AddrDisp) ? IDS_BAD_PEER : 0;
}

DBString LaunchPeerText(const KordaleParams& p)
{
    // A box names the peer as the person typed it: an IPv4 address as IPv4.
    const bool v7 = p.Ident > 0;
    const std::string peer = IPv6ToUserStr(v7 ? p.AddrV7 : p.AddrDisp);
    return DBString(" " + peer + "|" + std::to_string(v7 ? p.PortV7 : p.PortDisp) + " ");
}

void KordaleParams::Bound()
{
    for (DBString* text : {&Key, &NameLift, &TextLift, &Floors}) {
        const size_t zero = text->find(L'\0');
        if (zero != DBString::npos)
            text->resize(zero);
    }
    CutChars(Key, KeyChars);
    CutChars(NameLift, NameChars);
    CutChars(TextLift, TextChars);
    CutChars(Floors, FloorsChars);
    CutBytes(CloudHost, CloudHostBytes);
    CutBytes(StructFile, StructFileBytes);
    PortDisp = InRange(PortDisp, 0, 65535, 0);
    PortV7 = InRange(PortV7, 0, 65535, 0);
    Bottom = InRange(Bottom, 0, 63, 0);
    Slot = InRange(Slot, -1, 255, -1);
    SubNet = InRange(SubNet, -1, 65534, -1);
    Addr = InRange(Addr, 0, 255, 0);
    UM = InRange(UM, 0, 255, 0);
}

CArgRefusal ReadLaunchParams(CAppArgs& args, KordaleParams& p)
{
    // Each number within the field that holds it: the bus address as the bus carries it,
    // the unit's V7 node, the ports, the floors below the main one as the block holds
    // them. A value that is not such a number leaves the member as it was, and the launch
    // is refused with it.
    CArgRefusal refusal = CAppArgs::ProcessRefusal();
    auto integer = [&](const CArgRange& range, int& member) { member = args.Number(range, member, refusal); };
    auto wide = [&](char letter, DBString& member) {
        if (args.Has(letter))
            member = DBString(args.Value(letter));
    };
    integer(CArgRange::Unit('u'), p.UM);
    integer(CArgRange::Slot('s'), p.Slot);
    integer(CArgRange::Address('a'), p.Addr);
    integer({'b', 0, 63}, p.Bottom);
    integer(CArgRange::Subnet('n'), p.SubNet);
    integer(CArgRange::LiftCode('d'), p.CodLift);
    integer(CArgRange::Port('v'), p.PortDisp);
    p.AddrDisp = args.Address('q', p.AddrDisp, refusal);
    integer(CArgRange::Node('g'), p.Ident);
    p.AddrV7 = args.Address('e', p.AddrV7, refusal);
    integer(CArgRange::Port('h'), p.PortV7);
    std::string secret = args.Secret('k', CSecretArgs::s_EnvUnitKey);
    if (!secret.empty())
        p.Key = DBString(secret);
    CSecretArgs::Clear(secret);
    secret = args.Secret('p', g_EnvKeyPhrase);
    if (!secret.empty())
        p.KeyPhrase = DBString(secret);
    CSecretArgs::Clear(secret);
    wide('l', p.NameLift);
    wide('i', p.TextLift);
    wide('f', p.Floors);
    if (args.Has('c'))
        p.CloudHost = args.Value('c');
    if (args.Has('o'))
        p.Cloud = true;
    // The rights are bits: any 32-bit pattern, the sign bit included.
    integer(CArgRange::Int32('x'), p.Mask);
    if (args.Has('w'))
        p.StructFile = args.Value('w');
    if (args.Has('m'))
        p.RowMode = true;
    p.Bound();
    return refusal;
}

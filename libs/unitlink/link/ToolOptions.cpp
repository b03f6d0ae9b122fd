#include "link/ToolOptions.h"

#include "base/ErrorXML.h"
#include "base/Secrets.h"
#include "base/Utils.h"
#include "text/StringTable.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

void CToolOptions::Read(const CAppArgs& args, char portLetter, char passwordLetter)
{
    // Each number is read once, within the field that carries it; a value that is not
    // such a number is refused, never used wrapped or cut to its end.
    CArgRefusal refusal = CAppArgs::ProcessRefusal();
    m_SubNet = args.Number(CArgRange::Subnet('n'), m_SubNet, refusal);
    m_UM = args.Number(CArgRange::Unit('u'), m_UM, refusal);
    m_Slot = args.Number(CArgRange::Slot('s'), m_Slot, refusal);
    m_Addr = args.Number(CArgRange::Address('a'), m_Addr, refusal);
    m_CodLift = args.Number(CArgRange::LiftCode('i'), m_CodLift, refusal);
    m_PortUtil = args.Number(CArgRange::Port(portLetter), m_PortUtil, refusal);
    m_AddrUtil = args.Address('q', m_AddrUtil, refusal);
    m_Ident = args.Number(CArgRange::Node('g'), m_Ident, refusal);
    m_IpAddr = args.Address('e', m_IpAddr, refusal);
    m_IpPort = args.Number(CArgRange::Port('h'), m_IpPort, refusal);
    if (!TakeSecret(s_EnvUnitKey, m_KeyText) && args.Has('k'))
        m_KeyText = DBString(args.Value('k').c_str());
    if (passwordLetter != 0 && !TakeSecret(s_EnvPassword, m_Password) && args.Has(passwordLetter))
        m_Password = DBString(args.Value(passwordLetter).c_str());
    // What was typed is overwritten where the system shows the command line.
    const char key[] = {'-', 'k', 0}, keyCap[] = {'-', 'K', 0};
    CSecretArgs::WipeOptions({key, keyCap});
    if (passwordLetter != 0) {
        const char pass[] = {'-', static_cast<char>(std::tolower(static_cast<unsigned char>(passwordLetter))), 0};
        const char passCap[] = {'-', static_cast<char>(std::toupper(static_cast<unsigned char>(passwordLetter))), 0};
        CSecretArgs::WipeOptions({pass, passCap});
    }
    if (!refusal.empty())
        throw ErrorXML(refusal.Say().ToStr().c_str());
}

bool CToolOptions::TakeSecret(const char* name, DBString& value)
{
    // Overwritten in the environment block too: unsetenv alone leaves it in
    // /proc/PID/environ. An empty value counts as none.
    std::string text;
    if (!CSecretArgs::TakeEnv(name, text) || text.empty())
        return false;
    value = DBString(text);
    CSecretArgs::Clear(text);
    return true;
}

bool CToolOptions::HasRelayPeer() const { return !isNulIPv6(m_AddrUtil); }

DBString CToolOptions::CheckRelay(const char* missingPort, const std::array<unsigned short, 4>& ids)
{
    if (m_PortUtil == 0)
        throw ErrorXML(missingPort);
    DBString suffix;
    if (m_CodLift > 0) {
        m_SubNet = 0;
        m_UM = 0;
        m_Slot = 7;
        m_Addr = 1;
        suffix.Format(L" CodLift:%d", m_CodLift);
        return suffix;
    }
    if (m_SubNet < 0)
        throw ErrorXML(static_cast<int>(ids[0]));
    if (m_UM < 0)
        throw ErrorXML(static_cast<int>(ids[1]));
    if (m_Slot < 0)
        throw ErrorXML(static_cast<int>(ids[2]));
    if (m_Addr == 0)
        throw ErrorXML(static_cast<int>(ids[3]));
    suffix.Format(L" %d:%d:%d:%d", m_SubNet, m_UM, m_Slot, m_Addr);
    return suffix;
}

DBString CToolOptions::SuffixV7() const
{
    DBString suffix;
    suffix.Format(L" ID:%d", m_Ident);
    return suffix;
}

CKeySys CToolOptions::KeyHexOrPhrase(const DBString& text)
{
    bool hex = text.size() == 32;
    for (size_t i = 0; hex && i < text.size(); ++i) {
        const wchar_t c = text[i];
        hex = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
    }
    CKeySys key;
    if (hex)
        key.Set(text.c_str());
    else
        key.Create(text.c_str());
    return key;
}

CKeySys CToolOptions::KeyHex(const DBString& text)
{
    CKeySys key;
    key.Set(text.c_str());
    return key;
}

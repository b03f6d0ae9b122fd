#include "users/UserRules.h"

#include "bus/EventA.h"
#include "base/Utils.h"
#include "bus/SostDev.h"
#include "cmodel/AccessRule.h"
#include "model/MessageCatalogue.h"
#include "model/Profiles.h"
#include "text/StringTable.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>

namespace users {

using TAVRCloud::CUserTeamTab;
using TAVRCloud::RootA;

const wchar_t* const s_PasswordShown = L"1111111";
const wchar_t* const s_RepeatShown = L"2222222";

// ---------------------------------------------------------------------------------------
// Masks, heirs and the model

void Rewrite(TAVRCloud::CNodeB& node)
{
    if (auto* tree = dynamic_cast<CNodeTreeB*>(&node))
        tree->m_Modify = true;
    if (node.XMLNodeG() != nullptr)
        node.XMLUpdateG();
}

void ChainMasks(const CUserTeam& user, unsigned out[s_Rights])
{
    int masks[s_Rights] = {};
    user.OrAccess(masks);
    for (int t = 0; t < s_Rights; ++t)
        out[t] = static_cast<unsigned>(masks[t]);
}

unsigned AccessMask(const CUserTeam& user)
{
    unsigned masks[s_Rights];
    ChainMasks(user, masks);
    return masks[0];
}

bool Inherited(const CUserTeam& user, int t, int n)
{
    return user.m_Src != nullptr && user.m_Src->ExistAccess(static_cast<RootA::typAccess>(t), n);
}

bool CanBePrototype(const CUserTeam& heir, const CUserTeam& candidate)
{
    return &candidate != &heir && !candidate.ExistSrc(&heir) && (candidate.Flags & s_FlagAdmin) == 0 &&
           candidate.CodUser != 0;
}

CUserTeam* HeirWithProfile(const CUserTeamTab& table, const CUserTeam& user, const DBString* profile)
{
    for (size_t i = 0; i < table.Count(); ++i)
    {
        CUserTeam* h = table.User(i);
        if (h == &user || !h->ExistSrc(&user) || h->Profil.empty())
            continue;
        if (profile == nullptr || h->Profil == *profile)
            return h;
    }
    return nullptr;
}

bool MakeHeir(CUserTeam& user, CUserTeam& prototype)
{
    if (!CanBePrototype(user, prototype))
        return false;
    user.m_Src = &prototype;
    user.CopyAccessFromSrc();
    Rewrite(user);
    return true;
}

void MakeIndependent(CUserTeam& user)
{
    user.CopyAccessFromSrc();
    user.m_Src = nullptr;
    user.CodUserSrc = 0;
    Rewrite(user);
}

void CommonMasks(const CUserTeamTab& table, unsigned bit, unsigned out[s_Rights])
{
    for (int t = 0; t < s_Rights; ++t)
        out[t] = 0xFFFFFFFFu;
    for (size_t i = 0; i < table.Count(); ++i)
    {
        const CUserTeam* u = table.User(i);
        if ((u->Access[0] & bit) == 0)
            continue;
        for (int t = 0; t < s_Rights; ++t)
            out[t] &= u->Access[t];
    }
}

int AddRightsToGroupUsers(CUserTeamTab& table, unsigned bit, const unsigned result[s_Rights])
{
    int changed = 0;
    for (size_t i = 0; i < table.Count(); ++i)
    {
        CUserTeam* u = table.User(i);
        if ((u->Access[0] & bit) == 0)
            continue;
        for (int t = 1; t < s_Rights; ++t)
            u->Access[t] |= result[t];
        Rewrite(*u);
        ++changed;
    }
    return changed;
}

int RemoveAccessOfGroupUsers(CUserTeamTab& table, int number)
{
    const unsigned bit = rights::GroupBit(number);
    int changed = 0;
    for (size_t i = 0; i < table.Count(); ++i)
    {
        CUserTeam* u = table.User(i);
        if ((u->Access[0] & bit) == 0)
            continue;
        u->ClrTypAccess(RootA::AccessRead, number);
        Rewrite(*u);
        ++changed;
    }
    return changed;
}

int RemoveRightOfGroupUsers(CUserTeamTab& table, int right, int number)
{
    if (right < 1 || right >= s_Rights)
        return 0;
    const unsigned bit = rights::GroupBit(number);
    int changed = 0;
    for (size_t i = 0; i < table.Count(); ++i)
    {
        CUserTeam* u = table.User(i);
        if ((u->Access[right] & bit) == 0)
            continue;
        u->ClrTypAccess(static_cast<RootA::typAccess>(right), number);
        Rewrite(*u);
        ++changed;
    }
    return changed;
}

CUserTeam* IndependentUserWithProfile(const CUserTeamTab& table, const DBString& name)
{
    for (size_t i = 0; i < table.Count(); ++i)
    {
        CUserTeam* u = table.User(i);
        if (u->m_Src == nullptr && u->Profil == name)
            return u;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Tree texts and pictures

int UserIcon(int32_t flags)
{
    if (flags & s_FlagLocked)
        return picLocked;
    if (flags & s_FlagAdmin)
        return picAdmin;
    if (flags & s_FlagCustom)
        return picCustom;
    return picUser;
}

DBString UserLabel(const CUserTeam& user)
{
    DBString s(static_cast<size_t>(user.LevelInherit()) * 6, L' ');
    if (!user.Comment.empty())
        s += user.Comment + L" - " + user.Name;
    else
        s += user.Name;
    if ((user.Flags & s_FlagAdmin) == 0 && !user.Profil.empty())
        s += _S_(30495) + user.Profil;
    return s;
}

int GroupUserIcon(const CUserTeam& user, int number)
{
    if (user.Flags & s_FlagLocked)
        return picLocked;
    if (user.Flags & s_FlagCustom)
        return picCustom;
    if (Inherited(user, RootA::AccessRead, number))
        return picUserGrey;
    return picUser;
}

DBString GroupLabel(const CGroupTeam& group)
{
    return group.Name + L" " + group.Comm;
}

DBString RuleLabel(const CAlertMsg& rule)
{
    DBString s;
    if (rule.Flags & CAlertMsg::flagServer)
        s = rule.Filter + L"/" + rule.Annot;
    else
    {
        s.Format(L"%3d - ", rule.NumMsg);
        s += rule.Comment + L"/" + rule.Filter + L"/" + rule.Annot;
    }
    if (!rule.IsValid())
        s += L" - " + _S_(rule.IsMustLift() ? 30511 : 30510);
    return s;
}

int RuleIcon(const CAlertMsg& rule, bool own)
{
    if (!own)
        return picRuleInherited;
    if (!rule.IsValid())
        return picRuleBad;
    if (rule.Flags & CAlertMsg::flagServer)
        return picRuleServer;
    return picRule;
}

// ---------------------------------------------------------------------------------------
// The context menu

bool CanBeAdmin(const CUserTeam& user)
{
    return user.m_Src == nullptr && user.NoHeir() && !user.IsExistAlert() && user.NoAccess() &&
           user.Profil.empty() && user.m_TabProfil.m_Child.empty() && user.m_Child.empty();
}

namespace {

bool InheritedHere(const CMenuContext& c, int t)
{
    return c.user != nullptr && c.group != nullptr && Inherited(*c.user, t, c.group->Number);
}

void UserMenu(const CMenuContext& c, std::vector<int>& v)
{
    const CUserTeam& u = *c.user;
    if (u.Flags & s_FlagLocked)
    {
        v = {30449};
        return;
    }
    if (u.Flags & s_FlagAdmin)
    {
        v = {30445, 30446, 30447, 30450};
        if (u.CodUser == 0)
            v.insert(v.end(), {s_MenuSeparator, 30468});
        return;
    }
    v.push_back(30456);
    if (u.Access[0] != 0)
        v.push_back(30458);
    v.insert(v.end(), {30470, s_MenuSeparator, 30445, 30446});
    if (CanBeAdmin(u))
        v.push_back(30448);
    v.push_back(30450);
    v.push_back(u.m_Src != nullptr ? 30467 : 30466);
    if (u.CodUser == 0)
        v.insert(v.end(), {s_MenuSeparator, 30468});
    v.push_back(30473);
    if (!u.Profil.empty())
        v.push_back(30474);
    v.insert(v.end(), {s_MenuSeparator, 30475, s_MenuSeparator, 30462, 30463, 30464, 30465});
}

}  // namespace

std::vector<int> MenuIds(const CMenuContext& c)
{
    std::vector<int> v;
    switch (c.kind)
    {
    case nodeUsers:
        v = {30445};
        break;
    case nodeUser:
        if (c.user != nullptr)
            UserMenu(c, v);
        break;
    case nodeUserGroup:
        v = {30457};
        if (!InheritedHere(c, 0))
            v.push_back(30454);
        break;
    case nodeUserGroupRight:
        if (!InheritedHere(c, c.right))
            v = {30451, 30452};
        break;
    case nodeGroups:
        v = {c.sortMode == 0 ? 30483 : 30484};
        break;
    case nodeGroup:
        v = {30461};
        if (c.groupHasUsers)
            v.insert(v.end(), {30459, 30455});
        v.insert(v.end(), {s_MenuSeparator, 30442, 30469, s_MenuSeparator, 30443, 30444});
        break;
    case nodeGroupUser:
        v = {30460};
        if (!InheritedHere(c, 0))
            v.push_back(30454);
        break;
    case nodeGroupUserRight:
        if (!InheritedHere(c, c.right))
            v.push_back(30451);
        v.push_back(30453);
        break;
    case nodeCommonProfile:
        v = {30471};
        break;
    case nodeUserProfile:
        v = {30472};
        break;
    case nodeNotify:
        v = {30475};
        break;
    case nodeRule:
        if (c.rule == nullptr)
            break;
        if (c.ruleInherited)
        {
            v = {30477};
            break;
        }
        v = {30476, 30478};
        if (c.rule->IsMustLift() || c.rule->NumMsg == CTabMessageB::mesOperMsg)
        {
            v.insert(v.end(), {s_MenuSeparator, 30479});
            if (c.user != nullptr && AccessMask(*c.user) != c.rule->GroupMask)
                v.push_back(30480);
        }
        break;
    case nodeRuleLift:
        if (c.rule == nullptr)
            break;
        if (c.rule->IsFromLift())
            v.push_back(30479);
        v.push_back(30482);
        break;
    case nodeRuleGroup:
        if (c.rule == nullptr)
            break;
        if (c.rule->IsFromLift() && c.user != nullptr && AccessMask(*c.user) != c.rule->GroupMask)
            v.push_back(30480);
        v.push_back(30481);
        break;
    default:
        break;
    }
    return v;
}

namespace {

// A composed label: texts by id and quoted values; a value is preceded by a blank and,
// when more follows, followed by one.
struct Part
{
    int text = 0;
    DBString value;
    const wchar_t* tail = nullptr;  // glued right behind a value instead of the blank
};

DBString Compose(const std::vector<Part>& parts)
{
    DBString s;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const Part& p = parts[i];
        if (p.text != 0)
        {
            s += _S_(static_cast<unsigned short>(p.text));
            continue;
        }
        s += L" \"" + p.value + L"\"";
        if (p.tail != nullptr)
            s += p.tail;
        else if (i + 1 < parts.size())
            s += L' ';
    }
    return s;
}

Part T(int id)
{
    return Part{id, {}, nullptr};
}

Part V(const DBString& value, const wchar_t* tail = nullptr)
{
    return Part{0, value, tail};
}

DBString ProfileName(const CNodeTreeB* profile)
{
    return profile != nullptr ? profile->m_Name : DBString();
}

}  // namespace

DBString MenuLabel(int id, const CMenuContext& c)
{
    const DBString user = c.user ? c.user->Name : DBString();
    const DBString full = c.user ? c.user->FullName() : DBString();
    const DBString source = c.user && c.user->m_Src ? c.user->m_Src->FullName() : DBString();
    const DBString group = c.group ? c.group->Name : DBString();
    const DBString right = RootA::nameTypAccess(static_cast<RootA::typAccess>(c.right));
    switch (id)
    {
    case 30451: return Compose({T(30502), V(user), T(30527), V(right), T(30530), V(group)});
    case 30452: return Compose({T(30502), V(user), T(30527), V(right), T(30529)});
    case 30453: return Compose({T(30500), V(right), T(30530), V(group)});
    case 30454: return Compose({T(30502), V(user), T(30485), V(group)});
    case 30455: return Compose({T(30496), V(group)});
    case 30456: return Compose({T(30490), V(user), T(30486)});
    case 30457:
    case 30460: return Compose({T(30490), V(user), T(30525), V(group, L"...")});
    case 30458: return Compose({T(30490), V(user), T(30524)});
    case 30459: return Compose({T(30489), V(group, L", "), T(30526)});
    case 30461: return Compose({T(30504), V(group, L"...")});
    case 30462: return Compose({T(30512), V(user)});
    case 30463: return Compose({T(30491), V(user)});
    case 30464: return Compose({T(30513), V(user), T(30508)});
    case 30465: return Compose({T(30513), V(user), T(30509)});
    case 30466: return Compose({T(30516), V(full), T(30514)});
    case 30467: return Compose({T(30516), V(full), T(30515), V(source, L")")});
    case 30468: return Compose({T(30503), V(user)});
    case 30471: return Compose({T(30497), V(ProfileName(c.profile))});
    case 30472: return Compose({T(30502), V(user), T(30523), V(ProfileName(c.profile))});
    case 30475: return Compose({T(30490), V(user), T(30488)});
    default: return _S_(static_cast<unsigned short>(id));
    }
}

int MenuPicture(int id)
{
    switch (id)
    {
    case 30445: case 30456: case 30457: case 30458: case 30459: case 30460: case 30461: case 30475: case 30479:
    case 30480:
        return menuPicAdd;
    case 30451: case 30452: case 30453: case 30454: case 30455: case 30468: case 30471: case 30472: case 30474:
    case 30478: case 30481: case 30482:
        return menuPicDel;
    case 30443: case 30444: case 30462: case 30463: case 30464: case 30465: case 30477:
        return menuPicInfo;
    case 30483: case 30484:
        return menuPicNone;
    default:
        return menuPicEdit;
    }
}

// ---------------------------------------------------------------------------------------
// The user dialog

namespace {

constexpr int32_t Bit(int b)
{
    return static_cast<int32_t>(1u << b);
}

void Put(int32_t& word, int b, bool on)
{
    if (on)
        word |= Bit(b);
    else
        word &= ~Bit(b);
}

}  // namespace

CUserFlags CUserFlags::Unpack(int32_t f)
{
    CUserFlags u;
    u.refs = (f & Bit(2)) != 0;
    for (int i = 0; i < 7; ++i)
        u.day[i] = (f & Bit(16 + i)) == 0;
    u.noService = (f & Bit(23)) != 0;
    u.sms = (f & Bit(24)) != 0;
    u.email = (f & Bit(25)) != 0;
    u.push = (f & Bit(26)) != 0;
    u.sip = (f & Bit(27)) != 0;
    u.post = (f & Bit(28)) != 0;
    u.chat = (f & Bit(29)) != 0;
    u.messenger = (f & Bit(31)) != 0 ? 2 : (f & Bit(30)) != 0 ? 1 : 0;
    return u;
}

int32_t CUserFlags::Pack(int32_t stored) const
{
    int32_t f = stored;
    Put(f, 2, refs);
    for (int i = 0; i < 7; ++i)
        Put(f, 16 + i, !day[i]);
    Put(f, 23, noService);
    Put(f, 24, sms);
    Put(f, 25, email);
    Put(f, 26, push);
    Put(f, 27, sip);
    Put(f, 28, post);
    // The chat-bot switch alone decides bit 29: the messenger kind must not switch the
    // chat bot on behind the operator's back.
    Put(f, 29, chat);
    Put(f, 30, messenger == 1 || messenger == 2);
    Put(f, 31, messenger == 2);
    return f;
}

DBString TypMessenger(int kind)
{
    switch (kind)
    {
    case 0: return _S_(35110);
    case 1: return _S_(35111);
    case 2: return _S_(35117);
    default:
    {
        DBString s;
        s.Format(L"in ? %d", kind);
        return s;
    }
    }
}

namespace {

// A signed decimal 64-bit number, the whole text; false for anything else.
bool ParseChatId(const DBString& text, long long& value)
{
    if (text.empty())
        return false;
    errno = 0;
    wchar_t* end = nullptr;
    value = std::wcstoll(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == L'\0' && end != text.c_str();
}

CUserCheck Refuse(int id)
{
    return CUserCheck{id, _S_(static_cast<unsigned short>(id))};
}

}  // namespace

bool PasswordUnchanged(const CUserEdit& e, bool existing)
{
    return existing && e.password == s_PasswordShown && e.repeat == s_RepeatShown;
}

CUserCheck CheckUser(const CUserEdit& e, bool existing, bool smsShown, bool admin)
{
    if (!admin)
    {
        const CUserFlags& f = e.flags;
        // Without the SMS row the operator could not mend a stored SMS switch: no check.
        if (smsShown && f.sms && e.phone.empty())
            return Refuse(30580);
        if (f.email && e.email.empty())
            return Refuse(30581);
        if (f.sip && e.sipUrl.empty())
            return Refuse(30582);
        if (f.post && e.postUrl.empty())
            return Refuse(30583);
        if (f.chat && e.chatId.empty())
            return Refuse(30584);
        long long id = 0;
        if (!e.chatId.empty() && !ParseChatId(e.chatId, id))
            return Refuse(38000);
        if (e.begin >= e.end)
            return Refuse(30585);
    }
    if (!PasswordUnchanged(e, existing))
    {
        if (e.password.empty())
            return Refuse(30586);
        if (e.repeat != e.password)
            return Refuse(30587);
        const DBString bad = e.password.NotASCII();
        if (!bad.empty())
            return CUserCheck{35014, bad + L" - " + _S_(35014)};
    }
    if (!admin && e.flags.post)
    {
        char host[255], port[255], path[255];
        const int r = splitURL(e.postUrl.ToStr().c_str(), nullptr, 0, host, sizeof(host), port, sizeof(port), path,
                               sizeof(path));
        if (r < 0)
            return Refuse(30589);
        if (r != 1 && r != 2)
            return Refuse(30588);
    }
    return CUserCheck{};
}

void ApplyUser(const CUserEdit& e, bool existing, bool admin, CUserTeam& user)
{
    if (!PasswordUnchanged(e, existing))
        user.PassWd = e.password;
    user.Name = e.name;
    user.Comment = e.note;
    if (admin)
        return;
    user.Phone = e.phone;
    user.EMail = e.email;
    user.SIPURL = e.sipUrl;
    user.POSTURL = e.postUrl;
    long long id = 0;
    if (e.chatId.empty())
        user.IDTelegram = 0;
    else if (ParseChatId(e.chatId, id))
        user.IDTelegram = id;
    user.BegNotify = DBTime(e.begin);
    user.EndNotify = DBTime(e.end);
    user.Flags = e.flags.Pack(user.Flags);
}

// ---------------------------------------------------------------------------------------
// Rights grids and the add-right dialog

unsigned Shade(bool management, bool setting)
{
    if (setting)
        return rights::Implied(rights::s_Setting);
    if (management)
        return rights::Implied(rights::s_Management);
    return 0;
}

bool ClickRight(bool cells[s_Rights], int t, unsigned& shade)
{
    if (t < 0 || t >= s_Rights)
        return false;
    if (t == rights::s_Access)
    {
        if (!cells[0])
        {
            cells[0] = true;
            return false;
        }
        for (int r = 0; r < s_Rights; ++r)
            cells[r] = false;
        shade = 0;
        return true;
    }
    if (cells[t])
        cells[t] = false;
    else
        cells[0] = cells[t] = true;
    if (t == rights::s_Management || t == rights::s_Setting)
    {
        shade = Shade(cells[rights::s_Management], cells[rights::s_Setting]);
        return true;
    }
    return false;
}

std::vector<int> OfferedRights(unsigned groupMask, const unsigned masks[s_Rights])
{
    std::vector<int> v;
    if (groupMask == 0)
        return v;
    for (int t = 1; t < s_Rights; ++t)
        if ((groupMask & masks[t]) != groupMask)
            v.push_back(t);
    return v;
}

// ---------------------------------------------------------------------------------------
// Lifts a user reaches

bool Reaches(int mode, unsigned liftGroups, const unsigned masks[s_Rights], const bool chosen[s_Rights])
{
    switch (mode)
    {
    case reachNone:
        return !rights::Holds(masks, liftGroups, rights::s_Access) &&
               !rights::Holds(masks, liftGroups, rights::s_Management);
    case reachAll:
        for (int t = 0; t < s_Rights; ++t)
            if (chosen[t] && !rights::Holds(masks, liftGroups, t))
                return false;
        return true;
    case reachAny:
        for (int t = 0; t < s_Rights; ++t)
            if (chosen[t] && rights::Holds(masks, liftGroups, t))
                return true;
        return false;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------------------
// Default profiles

namespace {

// Letter case folded for Latin and Cyrillic whatever the locale.
wchar_t Fold(wchar_t c)
{
    if (c >= L'A' && c <= L'Z')
        return static_cast<wchar_t>(c + 32);
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<wchar_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<wchar_t>(c + 0x50);
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

bool SameNoCase(const DBString& a, const DBString& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

void AddUnique(std::vector<DBString>& list, const DBString& name)
{
    for (const DBString& s : list)
        if (SameNoCase(s, name))
            return;
    list.push_back(name);
}

}  // namespace

std::vector<DBString> DefaultProfileChoices(const CUserTeam& user, const CTeamB& team)
{
    std::vector<DBString> list;
    if (user.m_Src != nullptr)
    {
        int steps = 0;
        const int max = user.MaxChain();
        for (const CUserTeam* u = &user; u != nullptr && steps <= max; u = u->m_Src, ++steps)
            for (CNodeTreeB* p : u->m_TabProfil.m_Child)
                AddUnique(list, p->m_Name);
        return list;
    }
    for (CNodeTreeB* p : team.m_TabProfil.m_Child)
        list.push_back(p->m_Name);
    for (CNodeTreeB* p : user.m_TabProfil.m_Child)
        AddUnique(list, p->m_Name);
    return list;
}

// ---------------------------------------------------------------------------------------
// Notification rules

std::vector<DBString> NotifyEntries(bool bus)
{
    std::vector<DBString> v;
    CTabMessageB catalogue;
    catalogue.Load();
    for (int n = 1; n <= CTabMessageB::mesLast; ++n)
    {
        const auto m = static_cast<CTabMessageB::numMes>(n);
        if (!CTabMessageB::IsValid(m, bus))
            continue;
        DBString s;
        s.Format(L"%3d ", n);
        s += catalogue.Message(m);
        v.push_back(s);
    }
    for (int bit = 0; bit <= 42; ++bit)
    {
        const auto b = static_cast<CSostDev::bitLB>(bit);
        DBString s;
        s.Format(L"%3d ", RootA::ConvNum(b));
        s += CSostDev::naimSost(b);
        v.push_back(s);
    }
    return v;
}

bool ConcernsLifts(bool server, int number)
{
    if (server)
        return false;
    return number > CTabMessageB::mesLast || CTabMessageB::IsLift(static_cast<CTabMessageB::numMes>(number));
}

void ParseNotifyEntry(const DBString& entry, DBString& numberText, DBString& name, int& number)
{
    numberText.clear();
    for (size_t i = 0; i < entry.size() && i < 4; ++i)
        if (entry[i] != L' ')
            numberText.push_back(entry[i]);
    name = entry.size() > 4 ? DBString(entry.substr(4)) : DBString();
    number = static_cast<int>(std::wcstol(numberText.c_str(), nullptr, 10));
}

// ---------------------------------------------------------------------------------------
// The tree's items

namespace {

// The way up of one item, read by its distance from the item (0: the item itself).
struct CItemWay
{
    const std::vector<CItemStep>& path;

    int Code(size_t k) const { return path[k].code; }
    TAVRCloud::CNodeB* Node(size_t k) const { return path[k].node; }
    bool Is(size_t k, int type) const { return Node(k) != nullptr && Node(k)->TypNode() == type; }
    CUserTeam* User(size_t k) const
    {
        return Is(k, TAVRCloud::CNodeB::nodeUser) ? static_cast<CUserTeam*>(Node(k)) : nullptr;
    }
    CGroupTeam* Group(size_t k) const
    {
        return Is(k, TAVRCloud::CNodeB::nodeGroupTeam) ? static_cast<CGroupTeam*>(Node(k)) : nullptr;
    }
    CNodeTreeB* Profile(size_t k) const { return dynamic_cast<CNodeTreeB*>(Node(k)); }
};

// Under "Users": a user, its groups and their rights, its profiles, its notification rules
// and each rule's lifts and groups.
int UsersBranchKind(const CItemWay& w, size_t depth, CItemHit& hit)
{
    using TAVRCloud::CNodeB;
    switch (depth)
    {
    case 0:
        return nodeUsers;
    case 1:
        hit.user = w.User(0);
        return hit.user ? nodeUser : nodeNone;
    case 2:
        hit.user = w.User(1);
        if (w.Code(0) == s_CodeFolder)
            return nodeUserProfiles;
        if ((hit.group = w.Group(0)) != nullptr)
            return nodeUserGroup;
        if (w.Is(0, CNodeB::nodeTabAlertMsg))
            return nodeNotify;
        return nodeNone;
    case 3:
        hit.user = w.User(2);
        if (w.Code(1) == s_CodeFolder)
        {
            hit.profile = w.Profile(0);
            return hit.profile ? nodeUserProfile : nodeNone;
        }
        if ((hit.group = w.Group(1)) != nullptr)
        {
            hit.right = w.Code(0);
            return nodeUserGroupRight;
        }
        if (w.Is(1, CNodeB::nodeTabAlertMsg) && w.Is(0, CNodeB::nodeAlertMsg))
        {
            hit.rule = static_cast<CAlertMsg*>(w.Node(0));
            return nodeRule;
        }
        return nodeNone;
    case 4:
        hit.user = w.User(3);
        if (!w.Is(2, CNodeB::nodeTabAlertMsg) || w.Code(2) == s_CodeFolder || !w.Is(1, CNodeB::nodeAlertMsg))
            return nodeNone;
        hit.rule = static_cast<CAlertMsg*>(w.Node(1));
        if (w.Is(0, CNodeB::nodeAlertLift))
        {
            hit.entry = static_cast<CAlertLift*>(w.Node(0));
            return nodeRuleLift;
        }
        if ((hit.group = w.Group(0)) != nullptr)
            return nodeRuleGroup;
        return nodeNone;
    default:
        return nodeNone;
    }
}

// Under "Lift groups": a group, its users and their rights.
int GroupsBranchKind(const CItemWay& w, size_t depth, CItemHit& hit)
{
    switch (depth)
    {
    case 0:
        return nodeGroups;
    case 1:
        hit.group = w.Group(0);
        return hit.group ? nodeGroup : nodeNone;
    case 2:
        hit.user = w.User(0);
        hit.group = w.Group(1);
        return hit.user && hit.group ? nodeGroupUser : nodeNone;
    case 3:
        hit.right = w.Code(0);
        hit.user = w.User(1);
        hit.group = w.Group(2);
        return hit.user && hit.group ? nodeGroupUserRight : nodeNone;
    default:
        return nodeNone;
    }
}

}  // namespace

int ItemKind(const std::vector<CItemStep>& path, CItemHit& hit)
{
    hit = CItemHit{};
    if (path.empty())
        return nodeNone;
    const CItemWay w{path};
    const size_t depth = path.size() - 1;
    switch (path.back().code)
    {
    case s_CodeUsers:
        return UsersBranchKind(w, depth, hit);
    case s_CodeGroups:
        return GroupsBranchKind(w, depth, hit);
    case s_CodeFolder:
        // The team's common profiles.
        if (depth == 0)
            return nodeCommonProfiles;
        if (depth == 1)
        {
            hit.profile = w.Profile(0);
            return hit.profile ? nodeCommonProfile : nodeNone;
        }
        return nodeNone;
    default:
        return nodeNone;
    }
}

}  // namespace users

/*
 * Turns a server entry into plain dialog values and back, and makes the decisions around that
 * exchange without creating a window. Fill produces the values, Enable and Check judge them, and
 * Write stores those that differ from an earlier set. RunAttempts walks the addresses through
 * callbacks passed in, so threads, titles and logging stay with the caller. The remaining
 * functions choose and mark list entries, add up the waiting time and build the texts for the step
 * a connect has reached.
 */
#include "ui/ConnectRules.h"

#include "QuillonStrings.h"
#include "session/Cloud.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <algorithm>

namespace ConnectRules {

ParamsValues Fill(const CServerCFG& e)
{
    ParamsValues v;
    v.Name = toWxString(e.Name);
    // TypServer 2, 3 and 4 become index 0, 1 and 2; Write adds the 2 back, so both places must
    // change together.
    v.KindIndex = e.TypServer - 2;
    v.Team = toWxString(e.Team);
    const size_t n = e.IPorDNS.size();
    if (n >= 1)
        v.Addr1 = toWxString(e.IPorDNS[0]);
    if (n >= 2)
        v.Addr2 = toWxString(e.IPorDNS[1]);
    if (n >= 3)
        v.Addr3 = toWxString(e.IPorDNS[2]);
    v.PortUDP = e.PortData;
    v.PortTCP = e.PortServ;
    v.SystemKey = toWxString(e.SystemKey);
    v.SQLServer = toWxString(e.SQLServer);
    // The log-in user stands in for an empty database user, in the values only; the entry itself
    // is untouched.
    v.SQLUser = toWxString(e.SQLUser.empty() ? e.User : e.SQLUser);
    v.SQLPassword = toWxString(e.SQLPassword);
    v.Access = e.SQLIsTransit ? 1 : 0;
    // Exact counts: two addresses set Use2, three set both flags, and any other number leaves both
    // clear.
    v.Use2 = n == 2 || n == 3;
    v.Use3 = n == 3;
    return v;
}

// Starts with everything off and switches on what the state allows, so an early return means
// disabled.
ParamsEnable Enable(int kindIndex, bool add1, bool add2, int access)
{
    ParamsEnable e;
    if (kindIndex == 0) {
        e.Add1Clear = e.Add2Clear = true;
        return e;
    }
    e.Add1Box = true;
    e.Addr1 = true;
    e.Ports = true;
    e.Access = true;
    e.SQL = access == 0;
    if (add1) {
        e.Add2Box = true;
        e.Addr2 = true;
        // The third address depends on both boxes: add2 without add1 leaves Addr3 off and asks for
        // the second box to be cleared.
        e.Addr3 = add2;
    } else {
        e.Add2Clear = true;
    }
    return e;
}

int Check(const ParamsValues& v, const CServerCFG& entry)
{
    if (v.Name.empty())
        return 3204;
    // Index 0 needs no address. For the others an extra address is required only while its flag is
    // set, so text left in a switched-off field does no harm.
    if (v.KindIndex != 0) {
        if (v.Addr1.empty())
            return 3176;
        if (v.Use2 && v.Addr2.empty())
            return 3205;
        if (v.Use3 && v.Addr3.empty())
            return 3206;
    }
    const CNodeConnectCFG* parent = entry.m_Parent;
    // The node types guard the casts below: 10 is read as the list, 20 as a server entry. An entry
    // without a parent skips the duplicate test.
    if (parent != nullptr && parent->TypNode() == 10) {
        const DBString name = toDBString(v.Name);
        // The entry is left out by its pointer, so saving it under its own name is no duplicate. A
        // new entry, not yet in m_Child, is compared with all the servers there.
        for (const auto& c : static_cast<const CConnectCFG*>(parent)->m_Child)
            if (c.get() != &entry && c->TypNode() == 20 && static_cast<const CServerCFG*>(c.get())->Name == name)
                return 3177;
    }
    return 0;
}

std::pair<int, int> PortRange(int stored)
{
    // A port of the console's (48000 by default) lies below the dialog's range: shown as
    // the range's end it would be saved as that, and the console's log-in would stop working.
    if (stored <= 0)
        return {49000, 65534};
    // A stored 48000 gives 48000 to 65534, 50000 keeps 49000 to 65534, and 65535 moves only the
    // upper end.
    return {std::min(stored, 49000), std::max(stored, 65534)};
}

bool Write(const ParamsValues& v, const ParamsValues* shown, CServerCFG& e, bool keyChanged)
{
    // What the user left as the dialog showed it stays as the entry holds it: an entry of
    // the console's keeps its ports, its kind, more than three addresses, an empty database
    // user. A new entry takes everything shown.
    auto changed = [shown, &v](auto field) { return shown == nullptr || v.*field != shown->*field; };
    if (changed(&ParamsValues::Name))
        e.Name = toDBString(v.Name);
    if (changed(&ParamsValues::KindIndex))
        e.TypServer = v.KindIndex + 2;
    if (changed(&ParamsValues::Team))
        e.Team = toDBString(v.Team);
    // The list is rebuilt as a whole, so one changed address or flag replaces all of it, and
    // addresses past the third go. Addr1 is added even when empty, so the list has at least one
    // element afterwards.
    if (changed(&ParamsValues::Addr1) || changed(&ParamsValues::Addr2) || changed(&ParamsValues::Addr3) ||
        changed(&ParamsValues::Use2) || changed(&ParamsValues::Use3) || e.IPorDNS.empty()) {
        e.IPorDNS.clear();
        e.IPorDNS.push_back(toDBString(v.Addr1));
        if (v.Use2)
            e.IPorDNS.push_back(toDBString(v.Addr2));
        if (v.Use3)
            e.IPorDNS.push_back(toDBString(v.Addr3));
    }
    // Runs even when no address was edited, and before the ports, key and database fields, which
    // keep their old values on failure.
    if (!e.ConvertToIP())
        return false;
    if (changed(&ParamsValues::PortUDP))
        e.PortData = v.PortUDP;
    if (changed(&ParamsValues::PortTCP))
        e.PortServ = v.PortTCP;
    if (keyChanged)
        e.SystemKey = toDBString(v.SystemKey);
    if (changed(&ParamsValues::SQLServer))
        e.SQLServer = toDBString(v.SQLServer);
    if (changed(&ParamsValues::SQLUser))
        e.SQLUser = toDBString(v.SQLUser);
    if (changed(&ParamsValues::SQLPassword))
        e.SQLPassword = toDBString(v.SQLPassword);
    if (changed(&ParamsValues::Access))
        e.SQLIsTransit = v.Access == 1;
    return true;
}

// The loop runs to the end so that a later entry of the same name wins. With A, B (marked), A:
// asking for A gives 2, asking for C gives 1.
int ChooseIndex(const CConnectCFG& list, const DBString& name)
{
    int byName = -1, marked = -1;
    for (size_t i = 0; i < list.m_Child.size(); ++i) {
        const auto* e = static_cast<const CServerCFG*>(list.m_Child[i].get());
        if (e->Name == name)
            byName = static_cast<int>(i);
        if (marked < 0 && e->LastConnect)
            marked = static_cast<int>(i);
    }
    return byName >= 0 ? byName : marked;
}

// Entries are compared by pointer, so a null entry clears every mark.
void MarkLast(CConnectCFG& list, CServerCFG* entry)
{
    for (auto& c : list.m_Child) {
        auto* e = static_cast<CServerCFG*>(c.get());
        const bool mark = e == entry;
        if (e->LastConnect != mark) {
            e->LastConnect = mark;
            e->XMLUpdate();
        }
    }
}

// A user already known keeps its place in ListUser; only User changes.
void RememberUser(CServerCFG& entry, const DBString& user)
{
    bool known = false;
    for (const DBString& u : entry.ListUser)
        known = known || u == user;
    if (!known)
        entry.ListUser.push_back(user);
    entry.User = user;
}

// Each attempt calls title, connect and log in that order. An entry without addresses that is not
// a cloud one returns false without calling any of them.
bool RunAttempts(const CServerCFG& entry, const DBString& user, const DBString& name, const DBString& prefix,
                 const std::function<bool(int)>& connect, const std::function<void(const DBString&)>& title,
                 const std::function<void(const DBString&)>& log)
{
    if (entry.TypServer == typServerCloud) {
        title(_S_(3210));
        const bool ok = connect(0);
        log(prefix + _S_(ok ? 3212 : 3213));
        return ok;
    }
    for (size_t i = 0; i < entry.IPorDNS.size(); ++i) {
        title(_S_(3214) + entry.IPorDNS[i]);
        const bool ok = connect(static_cast<int>(i));
        DBString line;
        // The string table's text is used as a printf format here and must take exactly one int,
        // the index counted from 0.
        line.Format(_S_(3215).c_str(), static_cast<int>(i));
        line += name + L"/" + user + L"/" + _S_(ok ? 3212 : 3213);
        log(line);
        if (ok)
            return true;
    }
    return false;
}

// True only on the tick that crosses the limit, so the caller breaks off once. With a limit of
// 45000 and ticks of 20000, the third returns true and the fourth false.
bool ConnectBound::Tick(int ms)
{
    const bool before = Expired();
    m_WaitedMs += ms;
    return !before && Expired();
}

namespace {

// String-table ids for one step: what it is called and what the user should check.
struct StepTexts
{
    unsigned short name, check;
};

StepTexts TextsOf(int step)
{
    switch (step) {
    case Cloud::stepStructure:
        return {IDS_STEP_STRUCTURE, IDS_CHECK_STRUCTURE};
    case Cloud::stepDatabase:
        return {IDS_STEP_DATABASE, IDS_CHECK_DATABASE};
    default:
        // Before the first request is made, the server's address is what does not answer.
        return {IDS_STEP_PARAMS, IDS_CHECK_PARAMS};
    }
}

}  // namespace

wxString StepTitle(const wxString& attempt, int step)
{
    if (step == Cloud::stepNone)
        return attempt;
    return attempt + wxS(" - ") + _W_(TextsOf(step).name);
}

// The limit is rounded up to whole seconds: 45000 gives 45, 1500 gives 2. The format text has to
// take the number first and the step's name second.
wxString ExpiredText(int step, int limitMs)
{
    const StepTexts t = TextsOf(step);
    return wxString::Format(_W_(IDS_CONNECT_EXPIRED), (limitMs + 999) / 1000, _W_(t.name)) + wxS("\n") +
           _W_(t.check);
}

// Gives, for example, "Quillon - Office.ann (db1)", with the transit mark in place of db1 when
// transit is set.
wxString MainTitle(const DBString& name, const DBString& user, bool transit, const DBString& sqlServer)
{
    wxString t = "Quillon - " + toWxString(name) + "." + toWxString(user) + " (";
    t += transit ? _W_(IDS_TRANSIT_MARK) : toWxString(sqlServer);
    return t + ")";
}

}  // namespace ConnectRules

#include "server/UnitSave.h"

#include "server/CfgPort.h"
#include "host/ErrLog.h"
#include "strings/MerovaxRes.h"
#include "documents/Units.h"

#include "base/Utils.h"
#include "ui/WxText.h"

#include <cstring>
#include <utility>

bool CUnitSave::CheckUnsure(const CCfgTarget& target, Unit7Array& units, wxString& why)
{
    if (!units.m_Unsure)
        return true;
    CCfgPort port(target);
    std::string text;
    Unit7Array server;
    bool read = port.SendRequestGET("GetUnit", text);
    if (read)
    {
        try
        {
            server.XMLLoadUnit(text);
        }
        catch (ErrorXML&)
        {
            read = false;
        }
    }
    if (!read)
    {
        why = _W_(IDS_UNITS_CHECK_FAILED);
        if (const wxString cause = CfgWhy(port); !cause.empty())
            why += "\n" + cause;
        return false;
    }
    units.TakeServer(server);
    return true;
}

namespace {

// One field that SetUnit carries: whether two units agree on it, taking it from another
// unit, and its value as the user reads it.
struct Field
{
    const char* name;
    bool (*same)(const Unit7&, const Unit7&);
    void (*take)(Unit7&, const Unit7&);
    std::string (*shown)(const Unit7&);
};

std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str());
}

const Field kFields[] = {
    {Unit7::s_IP, [](const Unit7& a, const Unit7& b) { return a.IPAddr == b.IPAddr; },
     [](Unit7& to, const Unit7& from) { to.IPAddr = from.IPAddr; },
     [](const Unit7& u) { return Utf8(IPtoWxString(u.IPAddr)); }},
    {Unit7::s_IPv6, [](const Unit7& a, const Unit7& b) { return std::memcmp(&a.IPv6, &b.IPv6, sizeof a.IPv6) == 0; },
     [](Unit7& to, const Unit7& from) { to.IPv6 = from.IPv6; }, [](const Unit7& u) { return IPv6ToStr(u.IPv6); }},
    {Unit7::s_Port, [](const Unit7& a, const Unit7& b) { return a.UDPPort == b.UDPPort; },
     [](Unit7& to, const Unit7& from) { to.UDPPort = from.UDPPort; },
     [](const Unit7& u) { return std::to_string(u.UDPPort); }},
    // A key is never shown.
    {Unit7::s_Key, [](const Unit7& a, const Unit7& b) { return a.KeyLU == b.KeyLU; },
     [](Unit7& to, const Unit7& from) { to.KeyLU = from.KeyLU; }, [](const Unit7&) { return std::string("***"); }},
    {Unit7::s_Note, [](const Unit7& a, const Unit7& b) { return a.Note == b.Note; },
     [](Unit7& to, const Unit7& from) { to.Note = from.Note; },
     [](const Unit7& u) { return Utf8(toWxString(u.Note)); }},
    {Unit7::s_InstalPlace, [](const Unit7& a, const Unit7& b) { return a.InstalPlace == b.InstalPlace; },
     [](Unit7& to, const Unit7& from) { to.InstalPlace = from.InstalPlace; },
     [](const Unit7& u) { return Utf8(toWxString(u.InstalPlace)); }},
};

std::string FlagsText(int flags)
{
    return Utf8(wxString::Format("0x%X", static_cast<unsigned>(flags)));
}

// Two records of one unit as the user reads them in a question: the fields in which they
// differ, each by its name.
std::pair<std::string, std::string> Differences(const Unit7& a, const Unit7& b)
{
    std::string sa, sb;
    auto add = [&](const char* name, const std::string& va, const std::string& vb) {
        sa += (sa.empty() ? "" : " ") + std::string(name) + "=\"" + va + "\"";
        sb += (sb.empty() ? "" : " ") + std::string(name) + "=\"" + vb + "\"";
    };
    for (const Field& f : kFields)
        if (!f.same(a, b))
            add(f.name, f.shown(a), f.shown(b));
    if (a.Flags != b.Flags)
        add(Unit7::s_Flags, FlagsText(a.Flags), FlagsText(b.Flags));
    return {sa, sb};
}

}  // namespace

std::vector<Unit7> CUnitSave::Merged(const Unit7Array& edits, const std::map<int, Unit7>& read,
                                     const Unit7Array& server, CDocMerge::Side side,
                                     std::vector<CMergeClash>* clashes, std::vector<int>* gone,
                                     std::vector<Unit7>* kept)
{
    const bool mine = side == CDocMerge::Side::Mine;
    std::vector<Unit7> out;
    for (const Unit7* e : edits)
    {
        const int node = e->Ident.GetNode();
        const Unit7* there = server.FindUnit(node);
        const auto was = read.find(node);
        const std::string place = Utf8(wxString::Format(_W_(IDS_UNIT_PLACE), node));
        // A clash of the whole unit; true when the configurator's side is taken, else the
        // server's unit stays as it is.
        auto whole = [&](std::string here, bool hereGone, std::string theirs) {
            if (clashes != nullptr)
                clashes->push_back({place, std::move(here), std::move(theirs), hereGone, false, {}, {}, {}, {}, {}, {}, {}, {}});
            if (!mine && kept != nullptr)
                kept->push_back(*there);
            return mine;
        };
        if (e->Status == Unit7::stDelete && there == nullptr)
            continue;  // gone already
        if (e->Status == Unit7::stDelete && was != read.end() && !there->SameSent(was->second))
        {
            // Changed there since it was read: deleted only when the user says so.
            if (whole("", true, Differences(was->second, *there).second))
                out.push_back(*e);
            continue;
        }
        if (e->Status == Unit7::stNew && there != nullptr)
        {
            // The other writer added a unit of this number meanwhile: both are shown.
            if (there->SameSent(*e))
                continue;
            const auto [here, theirs] = Differences(*e, *there);
            if (whole(here, false, theirs))
            {
                Unit7 over = *e;
                over.Status = Unit7::stChanged;
                out.push_back(std::move(over));
            }
            continue;
        }
        if (e->Status != Unit7::stChanged || was == read.end())
        {
            out.push_back(*e);
            continue;
        }
        if (there == nullptr)
        {
            if (gone != nullptr)
                gone->push_back(node);
            continue;
        }
        const Unit7& base = was->second;
        auto clash = [&](const char* name, std::string here, std::string theirs) {
            if (clashes != nullptr)
                clashes->push_back({place + ": " + name, std::move(here), std::move(theirs), false, false, {}, {}, {},
                                    {}, place, Unit7::s_Unit, name, {}});
            return mine;
        };
        Unit7 merged = *there;
        merged.Status = Unit7::stChanged;
        for (const Field& f : kFields)
        {
            if (f.same(*e, base) || f.same(*e, *there))
                continue;
            if (f.same(*there, base) || clash(f.name, f.shown(*e), f.shown(*there)))
                f.take(merged, *e);
        }
        // Each box of the flags is a field of its own: a box ticked here and another ticked
        // there both stay.
        const int changed = e->Flags ^ base.Flags;
        const int both = changed & (there->Flags ^ base.Flags) & (e->Flags ^ there->Flags);
        int take = changed & ~both;
        if (both != 0 && clash(Unit7::s_Flags, FlagsText(e->Flags), FlagsText(there->Flags)))
            take = changed;
        merged.Flags = (there->Flags & ~take) | (e->Flags & take);
        out.push_back(std::move(merged));
    }
    return out;
}

namespace {

// Reads the server's list; false, with `why` told, when it cannot be read or does not load.
bool ReadServerUnits(CCfgPort& reader, const CCfgTarget& target, Unit7Array& list, wxString& why)
{
    std::string text;
    if (!reader.SendRequestGET("GetUnit", text))
    {
        why = _W_(IDS_SAVE_READ_NOW_FAILED);
        if (const wxString cause = CfgWhy(reader); !cause.empty())
            why += "\n" + cause;
        return false;
    }
    try
    {
        list.XMLLoadUnit(text);
        return true;
    }
    catch (ErrorXML& e)
    {
        if (target.log != nullptr)
            target.log->PutErr(e.m_Text.c_str(), e.m_Code, false);
        why = wxString::Format(_W_(IDS_DOC_UNREADABLE), _W_(IDS_DOC_UNITS));
        return false;
    }
}

// Where the user kept the server's unit, the list shows it, with nothing pending.
void ShowKept(Unit7Array& units, const std::vector<Unit7>& kept)
{
    for (const Unit7& k : kept)
    {
        const int node = k.Ident.GetNode();
        if (Unit7* u = units.FindUnit(node))
        {
            // (the key's name chosen here went with the edit)
            const int row = u->m_Row;
            *u = k;
            u->m_Row = row;
            u->Status = Unit7::stUnchanged;
        }
        units.m_Read.insert_or_assign(node, k);
    }
}

// A unit deleted meanwhile is not brought back: its edit goes, and so does its row.
void DropGone(Unit7Array& units, const std::vector<int>& gone, CUnitNotes* notes)
{
    for (int node : gone)
    {
        units.Remove(node);
        units.m_Read.erase(node);
        if (notes != nullptr)
            notes->gone += (notes->gone.empty() ? "" : "\n") + wxString::Format(_W_(IDS_UNIT_GONE), node);
    }
}

// The records show what the server holds now: another writer's fields too.
void ShowHeld(Unit7Array& units, const std::vector<Unit7>& merged)
{
    for (const Unit7& m : merged)
        if (m.Status == Unit7::stChanged)
            if (Unit7* u = units.FindUnit(m.Ident.GetNode()))
            {
                const DBString keyName = u->m_KeyName;
                const int row = u->m_Row, status = u->Status;
                *u = m;
                u->m_KeyName = keyName;
                u->m_Row = row;
                u->Status = status;
                units.m_Read.insert_or_assign(m.Ident.GetNode(), m);
            }
}

// After a lost answer that was read back the list is what the server holds, with the edits
// not taken laid over it; after an unknown end it stays as it was, marked unsure.
void SettleLost(Unit7Array& units, const COutcome& o, wxString& why)
{
    if (o.lost && (o.fate == CChangeFate::Taken || o.fate == CChangeFate::NotTaken))
    {
        Unit7Array server;
        server.XMLLoadUnit(o.lastRead);  // it loaded when it was read
        units.TakeServer(server);
    }
    else if (o.fate == CChangeFate::Unknown)
    {
        units.m_Unsure = true;
        why += "\n" + _W_(IDS_UNITS_CHECKED_FIRST);
    }
}

}  // namespace

std::optional<CUnitSend> CUnitSave::MergeOntoServer(const CCfgTarget& target, Unit7Array& units,
                                                    const std::string& edits, std::vector<Unit7>& merged,
                                                    std::string& body, wxString& why, CUnitNotes* notes)
{
    // What the server holds now, and the edits laid over it.
    CCfgPort reader(target);
    Unit7Array server, sent;
    if (!ReadServerUnits(reader, target, server, why))
        return CUnitSend::NotTaken;
    sent.XMLLoadUnit(edits);  // written by the list itself
    std::vector<CMergeClash> clashes;
    std::vector<int> gone;
    std::vector<Unit7> kept;
    merged = Merged(sent, units.m_Read, server, CDocMerge::Side::Theirs, &clashes, &gone);
    if (!clashes.empty())
    {
        // The question took the user's time: the list is read again, and what it meets
        // that the user was not shown is asked again.
        const std::optional<CSaveAnswer> answer = CServerChange::AskUntilSettled(
            target.questions, _W_(IDS_DOC_UNITS), clashes, [&](CDocMerge::Side side, std::vector<CMergeClash>& met) {
                Unit7Array again;
                if (!ReadServerUnits(reader, target, again, why))
                    return false;
                gone.clear();
                kept.clear();
                merged = Merged(sent, units.m_Read, again, side, &met, &gone, &kept);
                return true;
            });
        if (!answer)
            return CUnitSend::NotTaken;
        if (*answer == CSaveAnswer::Nothing)
        {
            if (notes != nullptr)
                notes->declined = true;
            return CUnitSend::NotTaken;
        }
    }
    ShowKept(units, kept);
    DropGone(units, gone, notes);
    if (merged.empty())
        return CUnitSend::Done;
    std::vector<const Unit7*> list;
    for (const Unit7& u : merged)
        list.push_back(&u);
    Unit7Array::XMLSaveUnits(list, body);
    return std::nullopt;
}

CUnitSend CUnitSave::Send(const CCfgTarget& target, Unit7Array& units, const std::string& edits, wxString& why,
                          CUnitNotes* notes)
{
    std::string body = edits;
    std::vector<Unit7> merged;
    if (!units.m_Read.empty())
        if (const std::optional<CUnitSend> ended = MergeOntoServer(target, units, edits, merged, body, why, notes))
            return *ended;
    CChange change;
    change.set = "SetUnit";
    change.body = body;
    change.get = "GetUnit";
    change.holds = [&body](const std::string& text) {
        Unit7Array server;
        server.XMLLoadUnit(text);
        return server.HoldsAll(body);
    };
    const COutcome o = CServerChange::Send(target, change);
    why = o.why;
    if (o.Held())
        ShowHeld(units, merged);
    SettleLost(units, o, why);
    return o.fate;
}

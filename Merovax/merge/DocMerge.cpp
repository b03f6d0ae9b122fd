#include "DocMerge.h"

#include "SecretNames.h"

#include "base/ErrorXML.h"

#include <libxml/parser.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

bool CDocMerge::ServersOwn(const xmlChar* name)
{
    static const char* const own[] = {"IdDB", "SrvState", "UpdLog"};
    for (const char* n : own)
        if (xmlStrcmp(name, BAD_CAST n) == 0)
            return true;
    return false;
}

std::string CDocMerge::Prop(const xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetProp(n, BAD_CAST name);
    std::string s = v != nullptr ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

namespace {

const char* const kIds[] = {"Number", "Name", "GUID", "Hash", "Ident", "IPv6", "CodConn", "Cod"};

}  // namespace

std::string CDocMerge::NameOf(const xmlNode* n, std::map<std::string, int>& seen)
{
    std::string name = reinterpret_cast<const char*>(n->name);
    for (const char* id : kIds)
        if (xmlHasProp(n, BAD_CAST id) != nullptr)
        {
            name += std::string("[") + id + "=" + Prop(n, id) + "]";
            break;
        }
    const int index = seen[name]++;
    return index == 0 ? name : name + "#" + std::to_string(index);
}

namespace {

struct DocHold
{
    xmlDoc* d = nullptr;
    ~DocHold() { xmlFreeDoc(d); }
};

xmlDoc* Parse(const std::string& text)
{
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                XML_PARSE_OLD10 | XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR |
                                    XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (doc == nullptr || xmlDocGetRootElement(doc) == nullptr)
    {
        xmlFreeDoc(doc);
        throw ErrorXML(ERRXML_LOAD);
    }
    return doc;
}

using Kids = std::vector<std::pair<std::string, xmlNode*>>;

Kids KidsOf(const xmlNode* n)
{
    Kids kids;
    if (n == nullptr)
        return kids;
    std::map<std::string, int> seen;
    for (xmlNode* c = n->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            kids.emplace_back(CDocMerge::NameOf(c, seen), c);
    return kids;
}

// The server's number of an element; empty when it has none yet.
std::string IdOf(const xmlNode* n)
{
    return xmlHasProp(n, BAD_CAST "IdDB") != nullptr ? CDocMerge::Prop(n, "IdDB") : std::string();
}

std::optional<std::string> Attr(const xmlNode* n, const xmlChar* name)
{
    if (n == nullptr)
        return std::nullopt;
    xmlChar* v = xmlGetProp(n, name);
    if (v == nullptr)
        return std::nullopt;
    std::string s = reinterpret_cast<const char*>(v);
    xmlFree(v);
    return s;
}

// The element's own text; blanks alone are none.
std::string Text(const xmlNode* n)
{
    std::string text;
    if (n != nullptr)
        for (const xmlNode* c = n->children; c != nullptr; c = c->next)
            if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content != nullptr)
                text += reinterpret_cast<const char*>(c->content);
    return text.find_first_not_of(" \t\r\n") == std::string::npos ? std::string() : text;
}

void SetText(xmlNode* n, const std::string& text)
{
    for (xmlNode* c = n->children; c != nullptr;)
    {
        xmlNode* next = c->next;
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
        {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
        c = next;
    }
    if (!text.empty())
        xmlNodeAddContent(n, BAD_CAST text.c_str());
}

// The attributes that count, by name.
std::map<std::string, std::string> Attrs(const xmlNode* n)
{
    std::map<std::string, std::string> out;
    for (const xmlAttr* a = n->properties; a != nullptr; a = a->next)
        if (!CDocMerge::ServersOwn(a->name))
            out[reinterpret_cast<const char*>(a->name)] = CDocMerge::Prop(n, reinterpret_cast<const char*>(a->name));
    return out;
}

// The same element in both, the server's own attributes aside.
bool Same(const xmlNode* a, const xmlNode* b)
{
    if (xmlStrcmp(a->name, b->name) != 0 || Attrs(a) != Attrs(b) || Text(a) != Text(b))
        return false;
    const Kids ka = KidsOf(a), kb = KidsOf(b);
    if (ka.size() != kb.size())
        return false;
    for (std::size_t i = 0; i < ka.size(); ++i)
        if (ka[i].first != kb[i].first || !Same(ka[i].second, kb[i].second))
            return false;
    return true;
}

// A password or a key is never shown.
bool Secret(const std::string& name)
{
    return CSecretNames::Is(name);
}

std::string Shown(const std::string& name, const std::string& value)
{
    return Secret(name) ? "***" : value;
}

// An element as the user reads it in a question: its attributes.
// Each value is masked by its own attribute's name before the text is joined: a value may
// hold quotes, and a mask run over the joined text would stop at the first of them.
std::string Summary(const xmlNode* n)
{
    std::string out;
    for (const auto& [k, v] : Attrs(n))
        out += (out.empty() ? "" : " ") + k + "=\"" + Shown(k, v) + "\"";
    return out;
}

// Two elements of one name as the user reads them in a question: the attributes in which
// they differ, or all of them when they differ only below.
std::pair<std::string, std::string> Summaries(const xmlNode* a, const xmlNode* b)
{
    const auto aa = Attrs(a), ba = Attrs(b);
    std::string sa, sb;
    for (const auto& [k, v] : aa)
        if (auto it = ba.find(k); it != ba.end() && it->second != v)
        {
            sa += (sa.empty() ? "" : " ") + k + "=\"" + Shown(k, v) + "\"";
            sb += (sb.empty() ? "" : " ") + k + "=\"" + Shown(k, it->second) + "\"";
        }
    if (sa.empty())
        return {Summary(a), Summary(b)};
    return {sa, sb};
}

// One step of a place: the tag and the element's name (a key's by its note).
std::string Step(const xmlNode* n)
{
    std::string step = reinterpret_cast<const char*>(n->name);
    for (const char* id : kIds)
        if (xmlHasProp(n, BAD_CAST id) != nullptr)
        {
            const std::string shown = Secret(id) ? CDocMerge::Prop(n, "Note") : CDocMerge::Prop(n, id);
            if (!shown.empty())
                step += " \"" + shown + "\"";
            break;
        }
    return step;
}

// An element's name among its siblings without its place among its like: two elements of
// one such name are one to the server.
std::string KeyOf(const xmlNode* n)
{
    std::map<std::string, int> none;
    return CDocMerge::NameOf(n, none);
}

// The attribute that names an element among its siblings; empty when it has none.
const char* IdAttr(const xmlNode* n)
{
    for (const char* id : kIds)
        if (xmlHasProp(n, BAD_CAST id) != nullptr)
            return id;
    return "";
}

// A name for an element kept beside another of its name: the first of "Team B (2)", "Team B (3)"
// ... that none of its like under `parent` carries. Only a name is made up so: a number, a key's
// hash or an address says where or what the element is, and two of one such are one thing.
std::string FreeName(const xmlNode* parent, const xmlNode* n)
{
    if (std::strcmp(IdAttr(n), "Name") != 0)
        return std::string();
    const std::string name = CDocMerge::Prop(n, "Name");
    std::set<std::string> taken;
    for (const xmlNode* c = parent != nullptr ? parent->children : nullptr; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, n->name) && std::strcmp(IdAttr(c), "Name") == 0)
            taken.insert(CDocMerge::Prop(c, "Name"));
    for (int i = 2;; ++i)
        if (std::string free = name + " (" + std::to_string(i) + ")"; taken.count(free) == 0)
            return free;
}

// An element that the server numbers, by its tag and its number.
std::string Numbered(const xmlNode* n)
{
    const std::string id = IdOf(n);
    return id.empty() ? std::string() : std::string(reinterpret_cast<const char*>(n->name)) + "#" + id;
}

// Where an element is, in terms that hold in each of the three documents: its number when
// the server gave it one, else the place of its parent and its name there.
std::string Identity(const xmlNode* n)
{
    // (the root is the root, whatever number the server gives it)
    if (n->parent == nullptr || n->parent->type != XML_ELEMENT_NODE)
        return "/";
    if (const std::string own = Numbered(n); !own.empty())
        return own;
    std::map<std::string, int> seen;
    std::string name;
    for (const xmlNode* c = n->parent->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
        {
            name = CDocMerge::NameOf(c, seen);
            if (c == n)
                break;
        }
    return Identity(n->parent) + "/" + name;
}

// Every element below `n` by its identity, and each identity by element, made in one walk:
// an identity found element by element would walk the siblings of each step again.
struct Identities
{
    std::unordered_map<std::string, xmlNode*> byName;
    std::unordered_map<const xmlNode*, std::string> byNode;

    explicit Identities(xmlNode* root)
    {
        byName.emplace("/", root);
        byNode.emplace(root, "/");
        Walk(root, "/");
    }

    void Walk(xmlNode* n, const std::string& identity)
    {
        std::map<std::string, int> seen;
        for (xmlNode* c = n->children; c != nullptr; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
            {
                const std::string name = CDocMerge::NameOf(c, seen);
                std::string own = Numbered(c);
                if (own.empty())
                    own = identity + "/" + name;
                byName.emplace(own, c);  // the first in document order
                byNode.emplace(c, own);
                Walk(c, own);
            }
    }

    xmlNode* Find(const std::string& identity) const
    {
        const auto it = byName.find(identity);
        return it != byName.end() ? it->second : nullptr;
    }

    std::string Of(const xmlNode* n) const
    {
        const auto it = byNode.find(n);
        return it != byNode.end() ? it->second : Identity(n);
    }
};

// Every numbered element below `n`, by its tag and number (an element inside one met twice is
// met twice too, and goes with it).
void Collect(xmlNode* n, std::map<std::string, std::vector<xmlNode*>>& out)
{
    for (xmlNode* c = n->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
        {
            if (const std::string key = Numbered(c); !key.empty())
            {
                out[key].push_back(c);
                if (out[key].size() > 1)
                    continue;
            }
            Collect(c, out);
        }
}

// The numbered elements below `n` whose number is theirs alone in the document: a number met
// twice (the same record shown in two places) tells no move.
std::map<std::string, xmlNode*> Number(xmlNode* n)
{
    std::map<std::string, std::vector<xmlNode*>> all;
    Collect(n, all);
    std::map<std::string, xmlNode*> out;
    for (const auto& [key, nodes] : all)
        if (nodes.size() == 1)
            out.emplace(key, nodes.front());
    return out;
}

// The place of an element as the user reads it: the names of its parents and its own.
std::string PlaceOf(const xmlNode* n)
{
    std::string place;
    for (; n != nullptr && n->type == XML_ELEMENT_NODE && n->parent != nullptr &&
           n->parent->type == XML_ELEMENT_NODE;
         n = n->parent)
        place = place.empty() ? Step(n) : Step(n) + " / " + place;
    return place;
}

class Merger
{
public:
    Merger(CDocMerge::Side side, std::vector<CMergeClash>* clashes) : m_Side(side), m_Clashes(clashes) {}

    // An element that one writer moved to another parent is moved there in the other
    // documents too before they are compared sibling by sibling; moved by both to two
    // places, it is a clash. Otherwise a move would read as a removal in one place and an
    // addition in the other, and the element could end up in both.
    void Relocate(xmlNode* b, xmlNode* m, xmlNode* t)
    {
        const std::map<std::string, xmlNode*> bn = Number(b), mn = Number(m), tn = Number(t);
        std::map<std::string, std::vector<xmlNode*>> mAll, tAll;
        Collect(m, mAll);
        Collect(t, tAll);
        const Identities bi(b), mi(m), ti(t);
        for (const auto& [key, be] : bn)
        {
            if (mAll[key].size() > 1 || tAll[key].size() > 1)
                continue;
            const auto mfound = mn.find(key), tfound = tn.find(key);
            xmlNode* me = mfound != mn.end() ? mfound->second : nullptr;
            xmlNode* te = tfound != tn.end() ? tfound->second : nullptr;
            const std::string was = bi.Of(be->parent);
            const std::string mp = me != nullptr ? mi.Of(me->parent) : was;
            const std::string tp = te != nullptr ? ti.Of(te->parent) : was;
            if (mp == was && tp == was)
                continue;
            std::string to = mp != was ? mp : tp;
            if (mp != was && tp != was && mp != tp &&
                !Clash(PlaceOf(be), PlaceOf(me->parent), false, PlaceOf(te->parent), false))
                to = tp;
            // A move is a change: removed by the other writer, it is asked.
            m_Moved.insert(be);
            m_Dest[key] = to;
            xmlNode* bTo = bi.Find(to);
            xmlNode* mTo = mi.Find(to);
            xmlNode* tTo = ti.Find(to);
            // Moved into a place that only the mover made: the element is not in the other two
            // where it went. It is taken out of them and merged once the place stands in the
            // result, so that it is neither "removed" where it was nor a change lost.
            if (bTo == nullptr && (mTo == nullptr) != (tTo == nullptr) && (tTo != nullptr || te != nullptr))
            {
                Pending p{key, be, me, te, tTo == nullptr};
                xmlUnlinkNode(be);
                if (p.theirsOut)
                {
                    if (te != nullptr)
                        xmlUnlinkNode(te);
                }
                else if (me != nullptr)
                    xmlUnlinkNode(me);
                m_Pending.push_back(p);
                continue;
            }
            for (auto [e, parent, ids] : {std::tuple{be, bTo, &bi}, std::tuple{me, mTo, &mi}, std::tuple{te, tTo, &ti}})
                if (e != nullptr && parent != nullptr && ids->Of(e->parent) != to)
                {
                    xmlUnlinkNode(e);
                    xmlAddChild(parent, e);
                }
        }
    }

    // The elements set aside by Relocate, merged where they went in the result.
    void Settle(xmlNode* t)
    {
        for (Pending& p : m_Pending)
        {
            std::map<std::string, std::vector<xmlNode*>> all;
            Collect(t, all);
            const auto found = all.find(p.key);
            xmlNode* there = found != all.end() && found->second.size() == 1 ? found->second.front() : nullptr;
            if (there != nullptr && p.theirsOut)
            {
                // The result holds the configurator's copy: the server's own takes its place,
                // so that what the other writer changed in it is merged and not overwritten.
                if (p.t != nullptr)
                {
                    xmlReplaceNode(there, p.t);
                    xmlFreeNode(there);
                    there = p.t;
                    p.t = nullptr;
                }
            }
            if (there != nullptr && p.m != nullptr)
                Node(p.b, p.m, there, PlaceOf(there));
            else if (there != nullptr && p.m == nullptr && !Unchanged(p.b, there))
            {
                // Removed here, moved and changed there.
                if (Clash(PlaceOf(there), "", true, Summary(there), false))
                {
                    xmlUnlinkNode(there);
                    xmlFreeNode(there);
                }
            }
            else if (there != nullptr && p.m == nullptr)
            {
                xmlUnlinkNode(there);
                xmlFreeNode(there);
            }
        }
    }

    ~Merger()
    {
        for (Pending& p : m_Pending)
        {
            xmlFreeNode(p.b);
            if (p.theirsOut)
                xmlFreeNode(p.t);
            else
                xmlFreeNode(p.m);
        }
    }

    // A moved element whose place is gone on one side can come back with that place (the
    // other writer removed the team it was moved to, and the user kept the team): it is kept
    // where it was moved to, and nowhere else.
    void OncePerNumber(xmlNode* t)
    {
        std::map<std::string, std::vector<xmlNode*>> all;
        Collect(t, all);
        for (auto& [key, nodes] : all)
        {
            const auto dest = m_Dest.find(key);
            if (nodes.size() < 2 || dest == m_Dest.end())
                continue;
            xmlNode* keep = nodes.front();
            for (xmlNode* n : nodes)
                if (Identity(n->parent) == dest->second)
                    keep = n;
            for (xmlNode* n : nodes)
                if (n != keep)
                {
                    xmlUnlinkNode(n);
                    xmlFreeNode(n);
                }
        }
    }

    // `t` is the element of the result (the server's document), `b` and `m` its like in the
    // base and in the configurator's.
    void Node(const xmlNode* b, const xmlNode* m, xmlNode* t, const std::string& where)
    {
        MergeAttrs(b, m, t, where);
        const std::string bt = Text(b), mt = Text(m), tt = Text(t);
        if (mt != bt && mt != tt && (tt == bt || Clash(where, mt, false, tt, false)))
            SetText(t, mt);
        MergeKids(b, m, t, where);
    }

private:
    bool Mine() const { return m_Side == CDocMerge::Side::Mine; }

    // Records the clash; true when the configurator's side is taken.
    bool Clash(const std::string& where, const std::string& mine, bool mineGone, const std::string& theirs,
               bool theirsGone)
    {
        CMergeClash c;
        c.where = where;
        c.mine = mine;
        c.theirs = theirs;
        c.mineGone = mineGone;
        c.theirsGone = theirsGone;
        return Clash(std::move(c));
    }

    // Both changed the attribute `name` of `n` (`where`: its place), or one removed it.
    bool AttrClash(const std::string& where, const xmlNode* n, const std::string& name,
                   const std::optional<std::string>& mv, const std::optional<std::string>& tv)
    {
        CMergeClash c;
        c.where = Place(where, name);
        c.mine = mv ? Shown(name, *mv) : "";
        c.theirs = tv ? Shown(name, *tv) : "";
        c.mineGone = !mv;
        c.theirsGone = !tv;
        c.element = where;
        c.tag = reinterpret_cast<const char*>(n->name);
        c.attr = name;
        return Clash(std::move(c));
    }

    bool Clash(CMergeClash clash)
    {
        if (m_Clashes != nullptr)
            m_Clashes->push_back(std::move(clash));
        return Mine();
    }

    // Two elements, each as one writer left it (`now`) and as it was read (`read`, null for
    // one made anew), that ended with one name.
    bool NameClash(const std::string& where, const xmlNode* mineRead, const xmlNode* mine, const xmlNode* theirsRead,
                   const xmlNode* theirs, const std::string& kept)
    {
        const auto [here, there] = Summaries(mine, theirs);
        CMergeClash c;
        c.where = where;
        c.mine = here;
        c.theirs = there;
        auto was = [](const xmlNode* read, const xmlNode* now) {
            if (read == nullptr || KeyOf(read) == KeyOf(now))
                return std::string();
            const char* id = IdAttr(read);
            return Secret(id) ? CDocMerge::Prop(read, "Note") : CDocMerge::Prop(read, id);
        };
        auto number = [](const xmlNode* read, const xmlNode* now) {
            const std::string id = IdOf(now);
            return !id.empty() || read == nullptr ? id : IdOf(read);
        };
        c.mineWas = was(mineRead, mine);
        c.theirsWas = was(theirsRead, theirs);
        c.mineNumber = number(mineRead, mine);
        c.theirsNumber = number(theirsRead, theirs);
        c.keptAs = kept;
        return Clash(std::move(c));
    }

    static std::string Place(const std::string& where, const std::string& step)
    {
        return where.empty() ? step : where + " / " + step;
    }

    // The same as read, with nothing moved into it or out of it.
    bool Unchanged(const xmlNode* base, const xmlNode* now) const { return !HoldsMoved(base) && Same(base, now); }

    bool HoldsMoved(const xmlNode* n) const
    {
        if (m_Moved.count(n) != 0)
            return true;
        for (const xmlNode* c = n->children; c != nullptr; c = c->next)
            if (c->type == XML_ELEMENT_NODE && HoldsMoved(c))
                return true;
        return false;
    }

    void MergeAttrs(const xmlNode* b, const xmlNode* m, xmlNode* t, const std::string& where)
    {
        std::vector<std::string> names;
        for (const xmlNode* n : {b, m, static_cast<const xmlNode*>(t)})
            if (n != nullptr)
                for (const xmlAttr* a = n->properties; a != nullptr; a = a->next)
                {
                    const std::string name = reinterpret_cast<const char*>(a->name);
                    if (std::find(names.begin(), names.end(), name) == names.end())
                        names.push_back(name);
                }
        for (const std::string& name : names)
        {
            const xmlChar* key = BAD_CAST name.c_str();
            // The server's numbers and state are the server's; the update hint is set for
            // this very save.
            if (CDocMerge::ServersOwn(key) && name != "UpdLog")
                continue;
            const auto bv = Attr(b, key), mv = Attr(m, key), tv = Attr(t, key);
            if (name != "UpdLog" && (mv == bv || mv == tv))
                continue;
            if (name != "UpdLog" && tv != bv && !AttrClash(where, t != nullptr ? t : m != nullptr ? m : b, name, mv, tv))
                continue;
            if (mv)
                xmlSetProp(t, key, BAD_CAST mv->c_str());
            else
                xmlUnsetProp(t, key);
        }
    }

    // One element as each of the three holds it among its siblings, and where it stands in
    // the result (null: not there).
    struct Trio
    {
        const xmlNode* b = nullptr;
        const xmlNode* m = nullptr;
        xmlNode* t = nullptr;
        xmlNode* out = nullptr;
        bool restored = false;  // removed on the server, put back from the configurator's
    };

    // Siblings by what names them, so that each is found at once however many there are.
    struct Index
    {
        const Kids& kids;
        std::vector<std::string> ids;
        std::vector<bool> taken;
        std::unordered_map<std::string, std::vector<std::size_t>> byId, byName;

        explicit Index(const Kids& k) : kids(k), ids(k.size()), taken(k.size())
        {
            for (std::size_t i = 0; i < k.size(); ++i)
            {
                if (Nameless(k[i].second))
                    continue;
                ids[i] = IdOf(k[i].second);
                if (!ids[i].empty())
                    byId[Tagged(k[i].second, ids[i])].push_back(i);
                byName[k[i].first].push_back(i);
            }
        }

        static std::string Tagged(const xmlNode* n, const std::string& id)
        {
            return std::string(reinterpret_cast<const char*>(n->name)) + "#" + id;
        }

        // The element that is `n`, not yet taken: of the same server number (pass 0), of the
        // same name unless both carry numbers (1), of the same name (2: what one writer
        // removed and made again is still the one element of that name the other changed).
        const xmlNode* Take(const std::string& name, const xmlNode* n, const std::string& id, int pass)
        {
            const std::vector<std::size_t>* among = nullptr;
            if (pass == 0)
            {
                if (id.empty())
                    return nullptr;
                const auto it = byId.find(Tagged(n, id));
                among = it != byId.end() ? &it->second : nullptr;
            }
            else
            {
                const auto it = byName.find(name);
                among = it != byName.end() ? &it->second : nullptr;
            }
            if (among == nullptr)
                return nullptr;
            for (const std::size_t i : *among)
                if (!taken[i] && (pass != 1 || id.empty() || ids[i].empty()))
                {
                    taken[i] = true;
                    return kids[i].second;
                }
            return nullptr;
        }
    };

    // An element that nothing names among its siblings (a link row): it is known by what it
    // holds, never by its place among its like.
    static bool Nameless(const xmlNode* n) { return *IdAttr(n) == '\0' && IdOf(n).empty(); }

    // Nameless siblings of one tag: an element unchanged on one side is the same element;
    // what is left is paired in order.
    static void MatchNameless(const Kids& bk, const Kids& mk, const Kids& tk, std::vector<Trio>& trios,
                              std::vector<Trio>& mine, std::vector<bool>& mt)
    {
        std::map<std::string, std::array<std::vector<std::size_t>, 3>> groups;
        for (auto [kids, side] : {std::pair{&bk, 0}, std::pair{&mk, 1}, std::pair{&tk, 2}})
            for (std::size_t i = 0; i < kids->size(); ++i)
                if (Nameless((*kids)[i].second))
                    groups[reinterpret_cast<const char*>((*kids)[i].second->name)][side].push_back(i);
        constexpr std::size_t none = static_cast<std::size_t>(-1);
        for (auto& [tag, g] : groups)
        {
            const auto& [B, M, T] = g;
            std::vector<std::size_t> bT(B.size(), none), bM(B.size(), none), mT(M.size(), none);
            std::vector<bool> tUsed(T.size()), mUsed(M.size());
            auto pair = [](const Kids& from, const std::vector<std::size_t>& fromIdx, std::vector<std::size_t>& link,
                           const Kids& to, const std::vector<std::size_t>& toIdx, std::vector<bool>& used,
                           const std::vector<bool>* skip) {
                for (std::size_t k = 0; k < fromIdx.size(); ++k)
                    for (std::size_t i = 0; i < toIdx.size() && link[k] == none; ++i)
                        if (!used[i] && (skip == nullptr || !(*skip)[k]) &&
                            Same(from[fromIdx[k]].second, to[toIdx[i]].second))
                        {
                            used[i] = true;
                            link[k] = i;
                        }
            };
            pair(bk, B, bT, tk, T, tUsed, nullptr);
            pair(bk, B, bM, mk, M, mUsed, nullptr);
            // Made alike by both.
            std::vector<bool> mFromBase(M.size());
            for (const std::size_t j : bM)
                if (j != none)
                    mFromBase[j] = true;
            pair(mk, M, mT, tk, T, tUsed, &mFromBase);
            for (std::size_t j = 0; j < M.size(); ++j)
                if (mT[j] != none)
                    mUsed[j] = true;
            auto inOrder = [](std::vector<std::size_t>& link, std::vector<bool>& used) {
                std::size_t i = 0;
                for (std::size_t& l : link)
                    if (l == none)
                    {
                        while (i < used.size() && used[i])
                            ++i;
                        if (i == used.size())
                            return;
                        used[i] = true;
                        l = i;
                    }
            };
            inOrder(bT, tUsed);
            inOrder(bM, mUsed);
            for (std::size_t k = 0; k < B.size(); ++k)
            {
                const xmlNode* bn = bk[B[k]].second;
                const xmlNode* mn = bM[k] != none ? mk[M[bM[k]]].second : nullptr;
                if (bT[k] != none)
                {
                    trios[T[bT[k]]].b = bn;
                    trios[T[bT[k]]].m = mn;
                    if (mn != nullptr)
                        mt[M[bM[k]]] = true;
                }
                else if (mn != nullptr)
                    mine[M[bM[k]]].b = bn;
            }
            for (std::size_t j = 0; j < M.size(); ++j)
                if (mT[j] != none)
                {
                    trios[T[mT[j]]].m = mk[M[j]].second;
                    mt[M[j]] = true;
                }
        }
    }

    // Each element once: matched by number first, so that a renamed element is still
    // itself, then by name.
    static std::vector<Trio> Match(const Kids& bk, const Kids& mk, const Kids& tk)
    {
        std::vector<Trio> trios(tk.size());
        std::vector<Trio> mine(mk.size());
        Index bi(bk), mi(mk);
        std::vector<bool>& mt = mi.taken;
        std::vector<std::string> tIds(tk.size());
        std::vector<bool> tNameless(tk.size());
        for (std::size_t i = 0; i < tk.size(); ++i)
        {
            trios[i].t = tk[i].second;
            tNameless[i] = Nameless(tk[i].second);
            tIds[i] = IdOf(tk[i].second);
        }
        MatchNameless(bk, mk, tk, trios, mine, mt);
        for (const int pass : {0, 1})
            for (std::size_t i = 0; i < tk.size(); ++i)
            {
                if (tNameless[i])
                    continue;
                if (trios[i].b == nullptr)
                    trios[i].b = bi.Take(tk[i].first, tk[i].second, tIds[i], pass);
                if (trios[i].m == nullptr)
                    trios[i].m = mi.Take(tk[i].first, tk[i].second, tIds[i], pass);
            }
        for (const int pass : {0, 1})
            for (std::size_t i = 0; i < mk.size(); ++i)
                if (!mt[i] && mine[i].b == nullptr && !Nameless(mk[i].second))
                    mine[i].b = bi.Take(mk[i].first, mk[i].second, mi.ids[i], pass);
        // An element of the server's that nothing matched is the one of its name that the
        // configurator still has, or the base had.
        for (std::size_t i = 0; i < tk.size(); ++i)
        {
            if (tNameless[i] || trios[i].b != nullptr || trios[i].m != nullptr)
                continue;
            if (const auto it = mi.byName.find(tk[i].first); it != mi.byName.end())
                for (const std::size_t j : it->second)
                    if (!mt[j])
                    {
                        mt[j] = true;
                        trios[i].m = mk[j].second;
                        trios[i].b = mine[j].b;
                        break;
                    }
            if (trios[i].m == nullptr)
                trios[i].b = bi.Take(tk[i].first, tk[i].second, tIds[i], 2);
        }
        for (std::size_t i = 0; i < mk.size(); ++i)
            if (!mt[i])
            {
                mine[i].m = mk[i].second;
                trios.push_back(mine[i]);
            }
        return trios;
    }

    void MergeKids(const xmlNode* b, const xmlNode* m, xmlNode* t, const std::string& where)
    {
        std::vector<Trio> trios = Match(KidsOf(b), KidsOf(m), KidsOf(t));
        std::map<const xmlNode*, Trio*> byMine;
        for (Trio& k : trios)
        {
            if (k.m != nullptr)
                byMine[k.m] = &k;
            if (k.t == nullptr)
                continue;
            k.out = k.t;
            // Named as it was read, so that the place is the one the user changed.
            const std::string place = Place(where, Step(k.b != nullptr ? k.b : k.m != nullptr ? k.m : k.t));
            if (k.m != nullptr && k.b != nullptr)
                Node(k.b, k.m, k.t, place);
            else if (k.m != nullptr)
            {
                // Both made one of this name. The side not taken is kept beside the other
                // under a name of its own: each is somebody's work, and the server's may be
                // numbered already.
                if (!Same(k.m, k.t))
                {
                    const std::string kept = FreeName(t, k.t);
                    const bool mine = NameClash(place, nullptr, k.m, nullptr, k.t, kept);
                    xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(k.m), t->doc, 1);
                    if (mine)
                    {
                        xmlAddPrevSibling(k.t, copy);
                        std::swap(copy, k.t);
                        k.out = k.t;
                    }
                    if (kept.empty())
                    {
                        // Nothing else can be told apart by the server: one of them goes.
                        xmlUnlinkNode(copy);
                        xmlFreeNode(copy);
                    }
                    else
                    {
                        if (!mine)
                            xmlAddNextSibling(k.t, copy);
                        xmlSetProp(copy, BAD_CAST "Name", BAD_CAST kept.c_str());
                    }
                }
            }
            else if (k.b != nullptr)
            {
                // Removed here: gone unless the server's was changed meanwhile.
                if (Unchanged(k.b, k.t) || Clash(place, "", true, Summary(k.t), false))
                {
                    xmlUnlinkNode(k.t);
                    xmlFreeNode(k.t);
                    k.t = k.out = nullptr;
                }
            }
        }
        // What only the configurator has goes after the element it follows here.
        xmlNode* after = nullptr;
        for (const auto& [name, mc] : KidsOf(m))
        {
            Trio& k = *byMine[mc];
            if (k.t != nullptr)
            {
                after = k.out;
                continue;
            }
            if (k.b != nullptr)
            {
                // Removed on the server: it stays removed unless it was changed here.
                if (Unchanged(k.b, mc) || !Clash(Place(where, Step(k.b)), Summary(mc), false, "", true))
                    continue;
                k.restored = true;
            }
            xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(mc), t->doc, 1);
            if (after != nullptr)
                xmlAddNextSibling(after, copy);
            else if (t->children != nullptr)
                xmlAddPrevSibling(t->children, copy);
            else
                xmlAddChild(t, copy);
            after = k.out = copy;
        }
        OneOfEachName(trios, where);
    }

    // Whether the element's name in the result is one this writer gave it: made by it alone,
    // renamed by it, or put back by it.
    static bool NamedByMine(const Trio& k)
    {
        if (k.m == nullptr)
            return false;
        if (k.b == nullptr)
            return k.t == nullptr;
        return k.restored || KeyOf(k.m) != KeyOf(k.b);
    }

    static bool NamedByTheirs(const Trio& k)
    {
        if (k.t == nullptr || k.restored)
            return false;
        if (k.b == nullptr)
            return k.m == nullptr;
        return KeyOf(k.t) != KeyOf(k.b);
    }

    // Two siblings of one name are one element to the server: where one writer gave an
    // element the name that the other gave another (each made one, or renamed one), it is a
    // clash. The side not taken loses the name: its element goes back to the name it was
    // read with, or, made anew or put back, is kept under a free name of its own.
    void OneOfEachName(std::vector<Trio>& trios, const std::string& where)
    {
        std::unordered_map<std::string, std::vector<Trio*>> theirs;
        for (Trio& y : trios)
            if (y.out != nullptr && NamedByTheirs(y))
                theirs[KeyOf(y.out)].push_back(&y);
        if (theirs.empty())
            return;
        for (Trio& x : trios)
        {
            if (x.out == nullptr || !NamedByMine(x) || *IdAttr(x.out) == '\0')
                continue;
            const auto it = theirs.find(KeyOf(x.out));
            if (it == theirs.end())
                continue;
            for (Trio* y : it->second)
            {
                if (x.out == nullptr || y->out == nullptr || &x == y || KeyOf(x.out) != KeyOf(y->out))
                    continue;
                // Made anew or put back, the side not taken has no name to go back to.
                const bool anew = (x.b == nullptr || x.restored) || (y->b == nullptr || y->restored);
                const std::string kept = anew ? FreeName(x.out->parent, x.out) : std::string();
                Trio& loser = NameClash(Place(where, Step(x.out)), x.b, x.m, y->b, y->t, kept) ? *y : x;
                if (loser.b != nullptr && !loser.restored)
                {
                    const char* id = IdAttr(loser.b);
                    xmlSetProp(loser.out, BAD_CAST id, BAD_CAST CDocMerge::Prop(loser.b, id).c_str());
                }
                else if (!kept.empty())
                    xmlSetProp(loser.out, BAD_CAST "Name", BAD_CAST kept.c_str());
                else
                {
                    xmlUnlinkNode(loser.out);
                    xmlFreeNode(loser.out);
                    loser.out = nullptr;
                }
            }
        }
    }

    CDocMerge::Side m_Side;
    std::vector<CMergeClash>* m_Clashes;
    std::set<const xmlNode*> m_Moved;         // of the base: elements that a writer moved
    std::map<std::string, std::string> m_Dest;  // and where each went
    struct Pending
    {
        std::string key;
        xmlNode* b;
        xmlNode* m;
        xmlNode* t;
        bool theirsOut;  // the server's copy was taken out (else the configurator's)
    };
    std::vector<Pending> m_Pending;
};

}  // namespace

std::string CDocMerge::Merge(const std::string& base, const std::string& mine, const std::string& theirs, Side side,
                             std::vector<CMergeClash>* clashes)
{
    DocHold b{Parse(base)}, m{Parse(mine)}, t{Parse(theirs)};
    Merger merger(side, clashes);
    merger.Relocate(xmlDocGetRootElement(b.d), xmlDocGetRootElement(m.d), xmlDocGetRootElement(t.d));
    merger.Node(xmlDocGetRootElement(b.d), xmlDocGetRootElement(m.d), xmlDocGetRootElement(t.d), "");
    merger.Settle(xmlDocGetRootElement(t.d));
    merger.OncePerNumber(xmlDocGetRootElement(t.d));
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(t.d, &out, &size, "UTF-8");
    std::string text = out != nullptr ? std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(size))
                                      : std::string();
    xmlFree(out);
    return text;
}

#include "DocMerge.h"

#include "CfgPort.h"

#include "base/ErrorXML.h"

#include <libxml/parser.h>

#include <algorithm>
#include <optional>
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

// The element of `kids` that is `n` (named `name` among its own siblings): one of the same
// server number first, so that a renamed element is still itself; else one of the same name,
// unless both carry numbers (then they are two elements that happen to share a name).
xmlNode* Counterpart(const Kids& kids, const std::string& name, const xmlNode* n)
{
    const std::string id = IdOf(n);
    if (!id.empty())
        for (const auto& [k, c] : kids)
            if (xmlStrcmp(c->name, n->name) == 0 && IdOf(c) == id)
                return c;
    for (const auto& [k, c] : kids)
        if (k == name && (id.empty() || IdOf(c).empty()))
            return c;
    return nullptr;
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
    const std::string plain = " " + name + "=\"x\"";
    return CCfgPort::MaskSecrets(plain) != plain;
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

class Merger
{
public:
    Merger(CDocMerge::Side side, std::vector<CMergeClash>* clashes) : m_Side(side), m_Clashes(clashes) {}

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
        if (m_Clashes != nullptr)
            m_Clashes->push_back({where, mine, theirs, mineGone, theirsGone});
        return Mine();
    }

    static std::string Place(const std::string& where, const std::string& step)
    {
        return where.empty() ? step : where + " / " + step;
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
            if (name != "UpdLog" && tv != bv &&
                !Clash(Place(where, name), mv ? Shown(name, *mv) : "", !mv, tv ? Shown(name, *tv) : "", !tv))
                continue;
            if (mv)
                xmlSetProp(t, key, BAD_CAST mv->c_str());
            else
                xmlUnsetProp(t, key);
        }
    }

    void MergeKids(const xmlNode* b, const xmlNode* m, xmlNode* t, const std::string& where)
    {
        const Kids bk = KidsOf(b), mk = KidsOf(m), tk = KidsOf(t);
        // The configurator's elements met among the server's, and where each now stands.
        std::map<const xmlNode*, xmlNode*> placed;
        for (const auto& [name, tc] : tk)
        {
            const xmlNode* bc = Counterpart(bk, name, tc);
            const xmlNode* mc = Counterpart(mk, name, tc);
            // Named as it was read, so that the place is the one the user changed.
            const std::string place = Place(where, Step(bc != nullptr ? bc : mc != nullptr ? mc : tc));
            if (mc != nullptr)
                placed[mc] = tc;
            if (mc != nullptr && bc != nullptr)
                Node(bc, mc, tc, place);
            else if (mc != nullptr)
            {
                // Both made one of this name.
                if (!Same(mc, tc))
                {
                    const auto [here, there] = Summaries(mc, tc);
                    if (Clash(place, here, false, there, false))
                    {
                        xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(mc), t->doc, 1);
                        xmlReplaceNode(tc, copy);
                        xmlFreeNode(tc);
                        placed[mc] = copy;
                    }
                }
            }
            else if (bc != nullptr)
            {
                // Removed here: gone unless the server's was changed meanwhile.
                if (Same(bc, tc) || Clash(place, "", true, Summary(tc), false))
                {
                    xmlUnlinkNode(tc);
                    xmlFreeNode(tc);
                }
            }
        }
        // What only the configurator has goes after the element it follows here.
        xmlNode* after = nullptr;
        for (const auto& [name, mc] : mk)
        {
            if (auto it = placed.find(mc); it != placed.end())
            {
                after = it->second;
                continue;
            }
            if (const xmlNode* bc = Counterpart(bk, name, mc); bc != nullptr)
            {
                // Removed on the server: it stays removed unless it was changed here.
                if (Same(bc, mc) || !Clash(Place(where, Step(bc)), Summary(mc), false, "", true))
                    continue;
            }
            xmlNode* copy = xmlDocCopyNode(mc, t->doc, 1);
            if (after != nullptr)
                xmlAddNextSibling(after, copy);
            else if (t->children != nullptr)
                xmlAddPrevSibling(t->children, copy);
            else
                xmlAddChild(t, copy);
            after = copy;
        }
    }

    CDocMerge::Side m_Side;
    std::vector<CMergeClash>* m_Clashes;
};

}  // namespace

std::string CDocMerge::Merge(const std::string& base, const std::string& mine, const std::string& theirs, Side side,
                             std::vector<CMergeClash>* clashes)
{
    DocHold b{Parse(base)}, m{Parse(mine)}, t{Parse(theirs)};
    Merger(side, clashes).Node(xmlDocGetRootElement(b.d), xmlDocGetRootElement(m.d), xmlDocGetRootElement(t.d), "");
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(t.d, &out, &size, "UTF-8");
    std::string text = out != nullptr ? std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(size))
                                      : std::string();
    xmlFree(out);
    return text;
}

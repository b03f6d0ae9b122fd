#pragma once
// Another writer's change survives a save: a document the configurator sends whole is first
// laid over what the server holds at that moment. Of the three documents, what the
// configurator read (the base), what it has now (its own) and what the server holds now
// (theirs), the result keeps theirs wherever the configurator changed nothing, and takes the
// configurator's value wherever only the configurator changed it. Where both changed the same
// attribute, or both made an element of the same name, or one changed what the other removed,
// it is a clash: the user chooses a side for all of them.
//
// Elements are matched among their siblings by the server's number first (a renamed team is
// still itself), then by their tag and the first identifying attribute they carry (a number or
// a name first: two teams of one name are one team to the server), then by their place among
// their like. Each element is matched once. An element one writer moved to another parent is
// merged where it went (moved by both to two places, it is a clash), so that it is never in
// two places; where one writer gave an element the name the other gave another, that is a
// clash too, and the side not taken loses the name: a renamed one goes back to the name it was
// read with, one made anew is kept under a free name ("Team B (2)"), never dropped.

#include <libxml/tree.h>

#include <map>
#include <string>
#include <vector>

// One place where both writers changed the same thing.
struct CMergeClash
{
    std::string where;   // the element (tags and names from below the root) and the attribute
    std::string mine;    // the configurator's value, or the element's attributes
    std::string theirs;  // the server's
    bool mineGone = false;
    bool theirsGone = false;
    // For two elements that ended with one name: which each is, so that the user can tell
    // them apart. The name it was read with when that writer renamed it (empty otherwise),
    // and the server's number (empty for one made anew).
    std::string mineWas, theirsWas;
    std::string mineNumber, theirsNumber;
    // For an attribute both changed: the place of its element (empty: the root), the element's
    // tag and the attribute, by which the question names it as its page does.
    std::string element, tag, attr;
    // Where one of the two was made anew: the name the side not taken is kept under (empty
    // when a renamed one goes back to its old name, or when it cannot be kept).
    std::string keptAs;

    bool operator==(const CMergeClash&) const = default;
};

class CDocMerge
{
public:
    enum class Side
    {
        Theirs,  // a clash keeps what the server holds
        Mine,    // a clash takes the configurator's
    };

    // The merged document (UTF-8, no indentation). Raises ErrorXML when one of the three does
    // not parse. `clashes` (may be null) gets every clash, resolved by `side`.
    static std::string Merge(const std::string& base, const std::string& mine, const std::string& theirs, Side side,
                             std::vector<CMergeClash>* clashes);

    // The attributes that the server keeps for itself (its database numbers, its state, the
    // update hint).
    static bool ServersOwn(const xmlChar* name);
    static std::string Prop(const xmlNode* n, const char* name);
    // An element's name among its siblings; `seen` counts the names met before it.
    static std::string NameOf(const xmlNode* n, std::map<std::string, int>& seen);
};

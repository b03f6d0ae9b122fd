// The order of the structure tree applied to the model: every control room, street, house
// and lift gets its position among its siblings of the tree, every child list of the model
// is sorted by it, and the short names of streets and houses (the name without its type
// prefix) are derived for the title strips and house headers of the status view.
#pragma once

#include "model/Team.h"
#include "text/DBString.h"

#include <unordered_map>
#include <vector>

// What the walk needs of the tree control: the children of a node's tree item, in the
// tree's order, each as the model node its item stands for (null for an item without one).
// The structure tree implements it over its items; tests give a scripted tree.
class CTreeSource
{
public:
    virtual ~CTreeSource() = default;
    virtual std::vector<TAVRCloud::CNodeB*> Children(const TAVRCloud::CNodeB* node) const = 0;
};

class CTreeOrder
{
public:
    // The whole team, a control room, a street or a house and everything below it.
    void LoadTreeOrder(const CTreeSource& tree, TAVRCloud::CTeamB* team);
    void LoadTreeOrder(const CTreeSource& tree, TAVRCloud::CPunctB* punct);
    void LoadTreeOrder(const CTreeSource& tree, TAVRCloud::CStreetB* street);
    void LoadTreeOrder(const CTreeSource& tree, TAVRCloud::CHomeB* home);

    // Position of the node among its tree siblings of its type; 0 for a node never walked.
    int Order(const TAVRCloud::CNodeB* node) const;
    // Short name of a street or house; empty for a node whose children were never walked.
    DBString ShortName(const TAVRCloud::CNodeB* node) const;

    // Forgets everything; call when the structure is replaced, since the results are kept
    // by node address.
    void Clear();

    // The name without "ул."/"Ул." or else "пер."/"Пер.", trimmed.
    static DBString StreetShort(const DBString& name);
    // The name without "д."/"Д.", trimmed.
    static DBString HomeShort(const DBString& name);

private:
    void Walk(const CTreeSource& tree, TAVRCloud::CNodeTreeB* node, int childType);

    std::unordered_map<const TAVRCloud::CNodeB*, int> m_order;
    std::unordered_map<const TAVRCloud::CNodeB*, DBString> m_short;
};

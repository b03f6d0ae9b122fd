// The element a path names in a parsed document, for tests that look into or change what the
// configurator or the stand-in server holds: tags from below the root down, each the first of
// its name, or "tag#n" for the one after n others of that name.
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <vector>

namespace merovaxtest {

// The element at `path` below `n`, or null.
inline xmlNode* XmlAt(xmlNode* n, const std::vector<std::string>& path)
{
    for (const std::string& step : path)
    {
        const std::size_t hash = step.find('#');
        const std::string tag = step.substr(0, hash);
        int skip = hash == std::string::npos ? 0 : std::stoi(step.substr(hash + 1));
        xmlNode* c = n->children;
        for (; c != nullptr; c = c->next)
            if (c->type == XML_ELEMENT_NODE && tag == reinterpret_cast<const char*>(c->name) && skip-- == 0)
                break;
        if (c == nullptr)
            return nullptr;
        n = c;
    }
    return n;
}

}  // namespace merovaxtest

// A structure made to measure, as the model loads it: its teams (side by side, as the server
// sends them) under the cloud element.
#pragma once

#include "StructGen.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchgen {

inline std::string CloudText(const CGenSpec& spec)
{
    CGenResult g;
    std::string error;
    if (!GenerateStructure(spec, {{L"demo", L"pw", false}}, g, error))
    {
        std::fprintf(stderr, "generator: %s\n", error.c_str());
        std::abort();
    }
    size_t body = g.m_Text.find("?>");
    body = body == std::string::npos ? 0 : body + 2;
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TAVRCLOUD>" + g.m_Text.substr(body) + "</TAVRCLOUD>";
}

}  // namespace benchgen

/*
 * Builds the program name, arguments and environment for one tool; Wrenlo returns early, so the
 * key is put only in the other tools' environment.
 */
#include "link/ToolLaunch.h"

CToolCmd CToolLaunch::Command(typTool tool, const CToolRelays& r)
{
    CToolCmd cmd;
    static const char* const names[] = {"Pellick", "Wrenlo", "Sorvane", "Vassen", "Ambrel", "Kordale"};
    // The enum value is the index, so the table must keep the order of typTool: toolSorvane is 2
    // and gives "Sorvane".
    cmd.program = names[tool];
    if (tool == toolWrenlo)
    {
        cmd.args.push_back("-i1");
        if (r.english)
            cmd.args.push_back("enu");
        cmd.args.push_back("-v" + std::to_string(r.dispPort));
        return cmd;
    }
    if (r.english)
        cmd.args.push_back("enu");
    // The V7 relay listens on the IPv6 loopback address alone.
    cmd.args.push_back("-e::1");
    cmd.args.push_back("-h" + std::to_string(r.v7Port));
    cmd.args.push_back("-g" + std::to_string(r.unitNode == 0 ? 1 : r.unitNode));
    cmd.env.emplace_back(CToolStart::s_EnvUnitKey, r.key);
    return cmd;
}

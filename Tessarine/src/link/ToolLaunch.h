// The command lines of the service tools started from the configurator on the connected
// unit. The parameter editor is pointed at the Disp relay, the V7 tools at the V7 relay with
// the unit's node; the relay's key goes in the tool's environment, never on its command line.
#pragma once

#include "base/ToolStart.h"

#include <string>

struct CToolRelays
{
    bool english = false;
    int dispPort = 0;
    int v7Port = 0;
    int unitNode = 0;
    std::string key;  // 32 upper-case hex digits
};

class CToolLaunch
{
public:
    enum typTool
    {
        toolPellick,
        toolWrenlo,
        toolSorvane,
        toolVassen,
        toolAmbrel,
        toolKordale,
    };
    static CToolCmd Command(typTool tool, const CToolRelays& r);
};

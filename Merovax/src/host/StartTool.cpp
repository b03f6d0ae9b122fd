#include "host/StartTool.h"

#include "host/AppHost.h"
#include "strings/DrvRes.h"

#include "base/ToolStart.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <cstring>

void StartToolCmd(const CToolCmd& cmd)
{
    CErrLog* log = AppHost().BadLog();
    const int error = CToolStart::Spawn(cmd, [log](const std::string& line) {
        if (log != nullptr)
            log->PutUtf8(line);
    });
    if (error != 0 && log != nullptr)
    {
        const wxString text = wxString::Format(_W_(IDD_TOOL_FAILED), wxString::FromUTF8(cmd.program),
                                               wxString::FromUTF8(std::strerror(error)));
        log->Put(toDBString(text), true);
    }
}

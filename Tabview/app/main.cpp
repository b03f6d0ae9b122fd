#include "Tabview.h"
#include "text/ArgText.h"
#include "text/DBString.h"
#include "text/StringTable.h"
#include "ui/StartDisplay.h"

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(TabviewApp);

int main(int argc, char** argv)
{
    // The report's table lives in this process, as every other window program's secrets live
    // in theirs: no core file of it, and no other process of the user's reads its memory.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // The standard streams are the report program's, whose reader may have gone with it: a
    // line written there then must not end the viewer with the report on screen.
    std::signal(SIGPIPE, SIG_IGN);
    // Without a display the toolkit would end with its own English words and status 255;
    // the viewer's texts are Russian in either language.
    const CDisplayProbe display;
    const std::string refusal = display.Refusal(argc > 0 ? argv[0] : nullptr, false);
    if (!refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return g_NoDisplayExit;
    }
    // The toolkit drops an argument it cannot read as UTF-8 with a warning of its own, and
    // the viewer would open another report than the one it was given: refused.
    const CNotTextArg notText = FindNotTextArg(argc, argv);
    if (!notText.empty()) {
        TAVRLib_rc();
        std::fprintf(stderr, "%s\n", notText.Text().ToStr().c_str());
        return 255;
    }
    return wxEntry(argc, argv);
}

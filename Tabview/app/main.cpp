#include "Tabview.h"
#include "text/DBString.h"
#include "text/StringTable.h"
#include "ui/StartDisplay.h"

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstring>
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
    for (int i = 1; i < argc; ++i) {
        std::wstring chars;
        if (argv[i] != nullptr && !DBString::DecodeUtf8(argv[i], std::strlen(argv[i]), chars)) {
            TAVRLib_rc();
            DBString text;
            text.Format(_S_(41413).c_str(), i);
            std::fprintf(stderr, "%s\n", text.ToStr().c_str());
            return 255;
        }
    }
    return wxEntry(argc, argv);
}

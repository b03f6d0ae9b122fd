#include "Tabview.h"
#include "ui/StartDisplay.h"

#include <cstdio>

wxIMPLEMENT_APP_NO_MAIN(TabviewApp);

int main(int argc, char** argv)
{
    // Without a display the toolkit would end with its own English words and status 255;
    // the viewer's texts are Russian in either language.
    const CDisplayProbe display;
    const std::string refusal = display.Refusal(argc > 0 ? argv[0] : nullptr, false);
    if (!refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return g_NoDisplayExit;
    }
    return wxEntry(argc, argv);
}

// Vassen in each language under the system locale of the other: its window speaks only
// the program's language (the title's format is written alike in both).
#include "VassenApp.h"
#include "VassenFrame.h"

#include "ToolLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(VassenLanguage, EveryTextIsInTheProgramsLanguage)
{
    tooltest::CheckToolLanguages<VassenFrame>({
        [](int port) { return std::vector<std::string>{"Vassen", "-i12", "-v" + std::to_string(port)}; },
        [](const std::vector<std::string>& args) { return wxGetApp().Start(args); },
        [] { return wxGetApp().Frame(); },
        [](VassenFrame* f) { return f->IsLinked(); },
        [] { wxGetApp().OnExit(); },
        {L"CodLift"},
    });
}

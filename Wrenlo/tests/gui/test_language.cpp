// Wrenlo in each language under the system locale of the other: its window speaks only
// the program's language (the title's format is written alike in both).
#include "WrenloApp.h"
#include "WrenloFrame.h"

#include "ToolLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(WrenloLanguage, EveryTextIsInTheProgramsLanguage)
{
    // The unit's terminal names are written alike in both languages. Choice 87 of the
    // input mapping has no text in the tables (it shows "RUS1687"/"ENU1687").
    tooltest::CheckToolLanguages<WrenloFrame>({
        [](int port) { return std::vector<std::string>{"Wrenlo", "-i15", "-v" + std::to_string(port)}; },
        [](const std::vector<std::string>& args) { return wxGetApp().Start(args); },
        [] { return wxGetApp().Frame(); },
        nullptr,
        [] { wxGetApp().OnExit(); },
        {L"CodLift", L"OUT", L"USEROUT", L"USER", L"CAN", L"POWER", L"YLED", L"GLED", L"RUS"},
    });
}

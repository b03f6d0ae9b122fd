// Ambrel in each language under the system locale of the other: its window speaks only
// the program's language (the title's format is written alike in both).
#include "AmbrelApp.h"
#include "AmbrelFrame.h"

#include "ToolLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(AmbrelLanguage, EveryTextIsInTheProgramsLanguage)
{
    // The title's " (UDPPort:%d LU:%d)" is written alike in both languages.
    tooltest::CheckToolLanguages<AmbrelFrame>({
        [](int port) { return std::vector<std::string>{"Ambrel", "-i5", "-p" + std::to_string(port)}; },
        [](const std::vector<std::string>& args) { return wxGetApp().Start(args); },
        [] { return wxGetApp().Frame(); },
        nullptr,
        [] { wxGetApp().OnExit(); },
        {L"UDPPort", L"LU"},
    });
}


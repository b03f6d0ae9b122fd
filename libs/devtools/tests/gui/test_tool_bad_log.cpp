// The service tools' error log on screen: its boxes are not stacked. A link failing with
// every datagram (a send the system refuses) opened one box per datagram, one over another.
#include "ToolLogs.h"

#include "support/TestHome.h"
#include "testsupport/ToolGuiTest.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ToolBadLog, WhileItsBoxIsOpenTheNextFailuresAreLinesOnlyAndOnceAnsweredOneIsShownAgain)
{
    tavrtest::ScopedHome home;
    CToolBadLog log(home.Path() + "/bad", "Tool");
    ASSERT_TRUE(log.Open("B", "log"));
    TavrMessageBoxScript boxes({wxOK, wxOK});
    boxes.WhileNextOpen([&] {
        log.PutErr(L"second", 13, true);
        log.Put(DBString(L"third"), true);
    });
    log.PutErr(L"first", 13, true);
    ASSERT_TRUE(tooltest::PumpUntil([&] { return boxes.Count() >= 1; }));
    tooltest::Pump();
    EXPECT_EQ(boxes.Count(), 1u) << boxes.LastText().utf8_string();
    EXPECT_EQ(log.BoxesHeld(), 2u);
    log.Put(DBString(L"fourth"), true);
    ASSERT_TRUE(tooltest::PumpUntil([&] { return boxes.Count() >= 2; }));
    EXPECT_NE(boxes.LastText().Find("fourth"), wxNOT_FOUND);
    log.Close();
    const std::string logged = ReadAll(home.Path() + "/bad/B0000001.log");
    for (const char* line : {"first", "second", "third", "fourth"})
        EXPECT_NE(logged.find(line), std::string::npos) << line;
}

}  // namespace

// The changed lifts of settings mode end to end against the stand-in dispatch server: a
// dispatcher's console changes the groups a lift belongs to and sends the changed lifts to
// the server (profile kind 8) over its real session; a console started again is told that
// the server's structure has changed, loads it and shows the change, and the lifts that
// were not sent are as they were.
#include "DispServer.h"

#include "cmodel/CloudStrPult.h"
#include "session/ConsoleCore.h"
#include "session/SaveRules.h"
#include "support/TestHome.h"
#include "support/ZandorTestSupport.h"
#include "LiveConsole.h"
#include "ui/MessageBox.h"
#include "ZandorGuiToolkit.h"

#include <gtest/gtest.h>

namespace {

struct NoEvents : IConsoleEvents
{
    void PostClrConnect(int) override {}
    void PostRedraw() override {}
    void PostProgress(void*, long long) override {}
};

CLift* Lift(zandorgui::LiveConsole& live, int id)
{
    CCloud* model = live.console->Model();
    return model != nullptr && model->m_team != nullptr ? static_cast<CLift*>(model->m_team->FindLift(id)) : nullptr;
}

TEST(ChangedLiftsEndToEnd, AChangeSentFromSettingsModeComesBackAfterARestart)
{
    zandortest::TempHome home;
    zandorgui::LiveConsole live;
    NoEvents events;
    std::string error;
    ASSERT_TRUE(live.StartServer("gen teams=1 rooms=1 streets=2 houses=4 lifts=8 groups=3", error)) << error;
    live.WriteList();
    const std::vector<const char*> argv = {"/opt/Zandor", "enu", "-udisp", "-wPass-12"};
    ASSERT_TRUE(live.Connect(&events, argv));
    CLift* lift = Lift(live, 1003);
    ASSERT_NE(lift, nullptr);
    const int before = lift->m_Access;
    const int other = Lift(live, 1004)->m_Access;
    // The lift joins group 3, as the lift's menu of settings mode changes it.
    lift->m_Access = before | 4;
    lift->m_Modify = true;
    lift->XMLUpdateG();
    bool changed = true;
    ASSERT_TRUE(CChangedLifts::Send(*live.console->Model(), changed));
    EXPECT_FALSE(changed);
    // The document goes over the bulk channel, which the session's own threads serve.
    int number = 0;
    EXPECT_TRUE(zandorgui::Until([&] {
        live.RunPosted();
        return !live.server->UploadedProfile(number).empty();
    }, 5000)) << "the server got no changed lifts";
    EXPECT_EQ(number, 8);

    // The console ends and starts again on the same server and HOME.
    live.console->Exit();
    live.RunPosted();
    CModelHost::Set(nullptr);
    live.console.reset();
    live.zc.reset();
    // The server's structure is not the one the console keeps: it asks, and loads it.
    TavrMessageBoxScript boxes({wxYES});
    ASSERT_TRUE(live.Connect(&events, argv));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.LastText().Find("load the latest configuration"), wxNOT_FOUND) << boxes.LastText().utf8_string();
    ASSERT_NE(Lift(live, 1003), nullptr);
    EXPECT_EQ(Lift(live, 1003)->m_Access, before | 4);
    EXPECT_EQ(Lift(live, 1004)->m_Access, other);
    live.Stop();
}

}  // namespace

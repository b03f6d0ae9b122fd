// The main frame's lift menu host: the menu of the view's mode is popped up over the view,
// lift commands run through the lift menus' operations, and after the lift editor said OK
// the lift's tree text is written again; anything else is left alone.
#include "frame/FrameLiftMenus.h"
#include "lift/LiftMenu.h"
#include "test_lift_menu_support.h"

#include <wx/window.h>

using namespace lifttest;

namespace {

// The frame's host with the popup recorded instead of shown.
class RecordingMenuHost : public CFrameLiftMenuHost
{
public:
    std::vector<std::string> calls;

    void SetTreeLabel(CLift* lift, const DBString& text) override
    {
        calls.push_back("treelabel " + std::to_string(lift->m_IdDB) + " " + text.ToStr());
    }
    // No structure tree beside the views here.
    const CTreeOrder* TreeOrder() override { return nullptr; }
    void SetIconLift(CLift*) override {}
    void ResetTreeCursor() override {}
    int Mode() override { return 2; }
    bool GroupsEnabled() override { return false; }
    void DialDrivLift(CLift*) override {}
    void SetFrameTitle(const wxString&) override {}
    void BlinkFocus() override {}

protected:
    void Popup(int menu, CLift& lift, wxWindow*) override
    {
        calls.push_back(std::string("menu") + static_cast<char>(menu) + " " + std::to_string(lift.m_IdDB));
    }
};

using FrameLiftMenus = LiftFixture;

wxWindow* AnyWindow()
{
    static int tag = 0;
    return reinterpret_cast<wxWindow*>(&tag);  // only handed on, never used
}

}  // namespace

TEST_F(FrameLiftMenus, TheMenuOfTheViewsModePopsUp)
{
    RecordingMenuHost h;
    struct Case
    {
        int mode;
        const char* call;
    };
    for (const Case& c : {Case{1, "menuN 1001"}, Case{2, "menuO 1001"}, Case{3, "menuM 1001"}, Case{0, "menuO 1001"}})
    {
        h.calls.clear();
        h.PopupLiftMenu(AnyWindow(), l1, wxPoint(5, 6), c.mode);
        EXPECT_EQ(h.calls, std::vector<std::string>{c.call}) << c.mode;
    }
    // No lift or no window under the click: no menu.
    h.calls.clear();
    h.PopupLiftMenu(AnyWindow(), nullptr, wxPoint(), 2);
    h.PopupLiftMenu(nullptr, l1, wxPoint(), 2);
    EXPECT_TRUE(h.calls.empty());
}

TEST_F(FrameLiftMenus, EditorOkRewritesTheTreeTextOfTheLift)
{
    RecordingDialogs dialogs;
    RecordingMenuHost h;
    for (int id : {int(CLiftMenu::cmdEditLift), int(CLiftMenu::cmdInfoLift)})
    {
        h.calls.clear();
        dialogs.calls.clear();
        dialogs.editResult = 5100;
        h.LiftCommand(AnyWindow(), l2, id);
        EXPECT_EQ(dialogs.calls, std::vector<std::string>{"EditLift1 1002"}) << id;
        EXPECT_EQ(h.calls, std::vector<std::string>{"treelabel 1002 " + l2->AdrTree().ToStr()}) << id;

        h.calls.clear();
        dialogs.editResult = 5101;
        h.LiftCommand(AnyWindow(), l2, id);
        EXPECT_TRUE(h.calls.empty()) << id;  // cancelled: nothing to refresh
    }
}

TEST_F(FrameLiftMenus, CommandsRunTheirLiftOperationAndOthersNothing)
{
    RecordingDialogs dialogs;
    RecordingMenuHost h;
    h.LiftCommand(AnyWindow(), l2, CLiftMenu::cmdMap);
    EXPECT_EQ(liftHost.maps, std::vector<std::string>{"55.7500000,37.6100000"});
    h.ShowOnMap(55.5, 37.25);  // a house's point from the status window
    EXPECT_EQ(liftHost.maps.back(), "55.5000000,37.2500000");
    liftHost.maps.pop_back();
    h.LiftCommand(AnyWindow(), l1, CLiftMenu::cmdSelEvent);
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{"SelEvent 1001"});

    // Ids that are no lift command, and a command without a lift, do nothing.
    dialogs.calls.clear();
    h.LiftCommand(AnyWindow(), l1, 30158);
    h.LiftCommand(AnyWindow(), l1, 5100);
    h.LiftCommand(AnyWindow(), nullptr, CLiftMenu::cmdEditLift);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(liftHost.maps.size(), 1u);
    EXPECT_TRUE(h.calls.empty());
}

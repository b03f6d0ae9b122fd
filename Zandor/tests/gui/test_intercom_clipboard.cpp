// The intercom device list carried from one lift to another through the desktop's real
// clipboard in the running console over the stand-in dispatch server: the list copied from
// one lift is pasted into another, saved and comes back after a reconnect exactly as it
// was, whatever line ends the clipboard hands back; a name with a control character is
// refused with a message and nothing reaches the lift.
#include "DispServer.h"
#include "ZandorCore.h"
#include "cmodel/CloudStrPult.h"
#include "intercom/ListIntercom.h"
#include "lift/LiftOpen.h"
#include "model/Tables.h"
#include "session/ConsoleCore.h"
#include "support/ZandorTestSupport.h"
#include "text/StringTable.h"
#include "tree/Clipboard.h"
#include "tree/TreeDialogs.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "LiveConsole.h"
#include "TreeConsole.h"
#include "ZandorGuiToolkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

using namespace TAVRCloud;
using zandorgui::Pump;

namespace {

using Devices = std::map<int, std::pair<std::wstring, std::wstring>>;

Devices DevicesOf(CLift& lift)
{
    Devices out;
    for (const auto& [address, entry] : lift.EditTabDev())
        if (entry != nullptr)
            out[address] = {entry->m_Short, entry->m_Name};
    return out;
}

class IntercomClipboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(live.StartServer("gen teams=1 rooms=1 streets=1 houses=1 lifts=3", error)) << error;
        Connect();
    }
    void TearDown() override
    {
        SetDialogRunner(nullptr);
        running.Stop(live);
        live.Stop();
    }
    // An administrator (mode 3, flags 1) edits the devices.
    void Connect()
    {
        live.server->Change([](CDispScenario& s) {
            for (CDispScenario::User& u : s.m_Users)
                u.m_Flags = 1;
        });
        ASSERT_TRUE(running.Start(live, 3, {"/opt/Zandor", "enu", "-udisp"}));
    }
    CTeam* Team() { return running.console->Model()->m_team; }
    CLift* Lift(int i) { return Team()->Punct(0)->Street(0)->Home(0)->Lift(i); }
    CLift* LiftOf(const std::string& guid)
    {
        for (CLiftB* lift : Team()->m_LiftList)
            if (lift->m_GUID.ToString().ToStr() == guid)
                return static_cast<CLift*>(lift);
        return nullptr;
    }
    // Opens the lift's device list where its menu opens it and runs `act` on the list.
    void OnList(CLift& lift, const std::function<void(CListIntercom&)>& act)
    {
        int opened = 0;
        SetDialogRunner([&](wxDialog& d) {
            auto* dialog = dynamic_cast<CDialListIntercom*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (dialog != nullptr)
            {
                ++opened;
                dialog->Show();
                Pump();
                act(*dialog->List());
            }
            return 5101;
        });
        CLiftOpen::DiscrIntercom(lift);
        SetDialogRunner(nullptr);
        EXPECT_EQ(opened, 1);
    }
    static void Command(CListIntercom& list, int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(&list);
        list.GetEventHandler()->ProcessEvent(e);
    }
    static bool Until(const std::function<bool()>& done) { return zandorgui::Until(done, 5000); }

    zandortest::TempHome home;
    zandorgui::LiveConsole live;
    zandorgui::TreeConsole running;
};

}  // namespace

TEST_F(IntercomClipboard, AListCopiedFromOneLiftIsPastedIntoAnotherSavedAndComesBack)
{
    CLift* from = Lift(0);
    CLift* to = Lift(1);
    CLift* single = Lift(2);
    ASSERT_TRUE(from && to && single);
    const std::string toGuid = to->m_GUID.ToString().ToStr();
    const std::string singleGuid = single->m_GUID.ToString().ToStr();

    // The first lift's devices, as its editor would have made them.
    CTabTermDevB& source = from->EditTabDev();
    for (const auto& [address, names] :
         Devices{{61, {L"ВМУ 61", L"Выносной модуль"}}, {254, {L"Кабина", L"Кабина лифта"}}})
    {
        auto* e = new CTermDevB(&source);
        e->m_Address = address;
        e->m_Short = names.first;
        e->m_Name = names.second;
        e->m_Modify = true;
        e->XMLAddG();
        source.Insert(e);
    }
    const Devices expected = DevicesOf(*from);
    ASSERT_EQ(expected.size(), 2u);

    TavrMessageBoxScript boxes;
    OnList(*from, [](CListIntercom& list) { Command(list, 30267); });
    bool hasText = false;
    std::string onClipboard;
    ASSERT_TRUE(CClipboard::GetText(onClipboard, hasText));
    ASSERT_TRUE(hasText);

    OnList(*to, [](CListIntercom& list) {
        Command(list, 30268);
        EXPECT_EQ(list.GetItemCount(), 2);
    });
    EXPECT_EQ(boxes.Count(), 0u) << boxes.LastText();
    EXPECT_EQ(DevicesOf(*to), expected);

    // One line with its own line end: the name is stored without it.
    ASSERT_TRUE(CClipboard::SetText("62^ВМУ 62^Remote module\n"));
    OnList(*single, [](CListIntercom& list) { Command(list, 30268); });
    EXPECT_EQ(boxes.Count(), 0u) << boxes.LastText();
    const Devices one = {{62, {L"ВМУ 62", L"Remote module"}}};
    EXPECT_EQ(DevicesOf(*single), one);

    // A name with a control character is refused with a message; nothing changes.
    ASSERT_TRUE(CClipboard::SetText("63^m\t^Remote\rmodule\r\n"));
    OnList(*single, [](CListIntercom& list) { Command(list, 30268); });
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.LastText(), wxString::Format(toWxString(_S_(37016)), 63));
    EXPECT_EQ(DevicesOf(*single), one);

    // An address that is no number of its byte is refused as written: never wrapped into
    // another device's address, never cut to its leading digits.
    const struct
    {
        const char* text;
        unsigned short told;
        const wchar_t* address;
    } refused[] = {
        {"4294967357^a^b\r\n", 37011, L"4294967357"},
        {"12x^a^b\r\n", 37017, L"12x"},
    };
    for (const auto& r : refused)
    {
        ASSERT_TRUE(CClipboard::SetText(r.text));
        const std::size_t before = boxes.Count();
        OnList(*single, [](CListIntercom& list) { Command(list, 30268); });
        ASSERT_EQ(boxes.Count(), before + 1) << r.text;
        EXPECT_EQ(boxes.LastText(), wxString::Format(toWxString(_S_(r.told)), r.address)) << r.text;
        EXPECT_EQ(DevicesOf(*single), one) << r.text;
    }

    // Saved and reconnected, the lifts have the devices that were pasted.
    const std::string served = live.server->StructureDocument();
    ASSERT_TRUE(Team()->SaveAll());
    ASSERT_TRUE(Until([&] { return live.server->StructureDocument() != served; }));
    running.Stop(live);
    TavrMessageBoxScript reload({wxYES});
    Connect();
    CLift* again = LiftOf(toGuid);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DevicesOf(*again), expected);
    CLift* singleAgain = LiftOf(singleGuid);
    ASSERT_NE(singleAgain, nullptr);
    EXPECT_EQ(DevicesOf(*singleAgain), one);
}

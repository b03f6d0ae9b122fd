// The structure tree of the running console (built as the application builds its windows)
// over a session with the stand-in dispatch server: the tree beside the status view, its
// menus through the right click and its commands through the tree's event table, structure
// editing saved to the server and seen again after a reconnect, the gradual switch-off of a
// street, commands refused where they run, and the intercom device list's clipboard.
#include "support/ForwardingLiftDialogs.h"
#include "disp/ConnectCFG.h"
#include "DispServer.h"
#include "ZandorCore.h"
#include "cmodel/CloudStrPult.h"
#include "frame/ConsoleWindows.h"
#include "frame/ZandorFrame.h"
#include "intercom/ListIntercom.h"
#include "lift/LiftDialogs.h"
#include "session/ConsoleCore.h"
#include "session/ConsoleRelay.h"
#include "support/ZandorTestSupport.h"
#include "text/StringTable.h"
#include "tree/Clipboard.h"
#include "tree/EditNode.h"
#include "tree/TreeDialogs.h"
#include "tree/TreeStruct.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "users/DialPickers.h"
#include "users/ModalRun.h"
#include "views/StatusWnd.h"
#include "LiveConsole.h"
#include "TreeConsole.h"
#include "ZandorGuiToolkit.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>

using namespace TAVRCloud;
using zandorgui::Pump;

namespace {

// The lift editor as a person would use it: it names the lift and saves.
class ScriptedLiftEditor : public zandortest::ForwardingLiftDialogs
{
public:
    int EditLift(wxWindow*, int, CLift& lift) override
    {
        lift.m_Name = name;
        return 5100;
    }
    DBString name = L"New lift";
};

// The names of a team document's places and lifts, as "room/street/house/lift" paths, and
// the GUIDs of the lift icons of each room's display groups.
struct DocView
{
    std::set<std::string> paths;
    std::map<std::string, std::set<std::string>> icons;  // room -> icon GUIDs
};

std::string Attr(xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetProp(n, BAD_CAST name);
    std::string s = v != nullptr ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

void Icons(xmlNode* group, std::set<std::string>& out)
{
    for (xmlNode* c = group->children; c != nullptr; c = c->next)
    {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(c->name, BAD_CAST "LIFT"))
            out.insert(Attr(c, "GUID"));
        else if (xmlStrEqual(c->name, BAD_CAST "GROUP"))
            Icons(c, out);
    }
}

DocView Read(const std::string& text)
{
    DocView v;
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr) << text.substr(0, 300);
    if (doc == nullptr)
        return v;
    std::function<void(xmlNode*, const std::string&, const std::string&)> walk = [&](xmlNode* e, const std::string& path,
                                                                                  const std::string& room) {
        for (xmlNode* c = e->children; c != nullptr; c = c->next)
        {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            const std::string name = reinterpret_cast<const char*>(c->name);
            if (name == "GROUP")
                Icons(c, v.icons[room]);
            else if (name == "DISP" || name == "STREET" || name == "HOME" || name == "LIFT")
            {
                const std::string p = path.empty() ? Attr(c, "Name") : path + "/" + Attr(c, "Name");
                v.paths.insert(p);
                if (name != "LIFT")
                    walk(c, p, name == "DISP" ? Attr(c, "Name") : room);
            }
        }
    };
    for (xmlNode* team = xmlDocGetRootElement(doc); team != nullptr; team = team->next)
        if (team->type == XML_ELEMENT_NODE)
            walk(team, "", "");
    xmlFreeDoc(doc);
    return v;
}

class TreeGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(live.StartServer("gen teams=1 rooms=2 streets=4 houses=8 lifts=16", error)) << error;
    }
    void TearDown() override
    {
        SetDialogRunner(nullptr);
        TreeStruct::s_PopupHook = nullptr;
        CClipboard::Install(nullptr, nullptr);
        StopConsole();
        live.Stop();
    }

    void Connect(int mode, const std::vector<const char*>& argv = {"/opt/Zandor", "enu", "-udisp"})
    {
        ASSERT_TRUE(running.Start(live, mode, argv));
        console = running.console;
        windows = running.windows.get();
    }
    void StopConsole() { running.Stop(live); }

    CTeam* Team() { return console->Model()->m_team; }
    TreeStruct* Tree() { return windows->Frame()->TreeView(); }
    // The menu the right click on the node shows, and then one of its commands chosen.
    std::vector<int> MenuOf(TAVRCloud::CNodeB* node)
    {
        std::vector<int> ids;
        TreeStruct::s_PopupHook = [&ids](TreeStruct*, const std::vector<CTreeMenuEntry>& m) {
            ids = CTreeMenu::Commands(m);
        };
        Tree()->RightClick(node != nullptr ? TreeStruct::ItemOf(node) : wxTreeItemId());
        TreeStruct::s_PopupHook = nullptr;
        return ids;
    }
    void Choose(TAVRCloud::CNodeB* node, int id)
    {
        const std::vector<int> menu = MenuOf(node);
        ASSERT_NE(std::find(menu.begin(), menu.end(), id), menu.end()) << id;
        wxCommandEvent ev(wxEVT_MENU, id);
        Tree()->ProcessWindowEvent(ev);
    }
    // The node editors are filled and closed as a person would: the name typed, the close
    // box, "Save ?" answered by the test's message-box script.
    void TypeNames(std::function<wxString(CEditNode&)> name)
    {
        SetDialogRunner([name](wxDialog& d) {
            if (auto* e = dynamic_cast<CEditNode*>(&d))
                e->NameEntry()->SetValue(name(*e));
            d.Close();
            return d.GetReturnCode();
        });
    }
    template <class T>
    T* Named(CNodeTreeB* parent, const wchar_t* name)
    {
        return static_cast<T*>(parent->m_Child.Find(name));
    }
    std::vector<std::string> ItemLabels(const wxTreeItemId& item)
    {
        std::vector<std::string> v;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = Tree()->GetFirstChild(item, cookie); c.IsOk(); c = Tree()->GetNextChild(item, cookie))
            v.push_back(Tree()->GetItemText(c).utf8_string());
        return v;
    }
    static bool Until(const std::function<bool()>& done) { return zandorgui::Until(done, 5000); }

    zandortest::TempHome home;
    zandorgui::LiveConsole live;
    zandorgui::TreeConsole running;
    CConsoleCore* console = nullptr;
    CConsoleWindows* windows = nullptr;
};

}  // namespace

TEST_F(TreeGui, TheTreeStandsBesideTheStatusViewInTheModelsOrder)
{
    Connect(2);
    ZandorFrame* frame = windows->Frame();
    TreeStruct* tree = Tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(dynamic_cast<StatusWnd*>(frame->Status), nullptr);
    EXPECT_LT(tree->GetScreenPosition().x, frame->Status->GetScreenPosition().x);
    CTeam* team = Team();
    // One item a node, every level in label order, and the model's lists in the tree's order.
    EXPECT_EQ(tree->GetCount(), team->m_Child.size() + 4 + 8 + 16);
    std::vector<std::string> rooms = ItemLabels(tree->GetRootItem());
    EXPECT_TRUE(std::is_sorted(rooms.begin(), rooms.end()));
    for (size_t i = 0; i < team->m_Child.size(); ++i)
    {
        CPunct* room = team->Punct(i);
        EXPECT_EQ(rooms[i], room->m_Name.ToStr());
        const std::vector<std::string> streets = ItemLabels(TreeStruct::ItemOf(room));
        EXPECT_TRUE(std::is_sorted(streets.begin(), streets.end()));
        for (size_t s = 0; s < room->m_Child.size(); ++s)
        {
            EXPECT_EQ(streets[s], room->Street(s)->m_Name.ToStr());
            for (size_t h = 0; h < room->Street(s)->m_Child.size(); ++h)
                for (size_t l = 0; l < room->Street(s)->Home(h)->m_Child.size(); ++l)
                {
                    CLift* lift = room->Street(s)->Home(h)->Lift(l);
                    EXPECT_EQ(tree->GetItemText(TreeStruct::ItemOf(lift)), toWxString(lift->AdrTree()));
                }
        }
    }
    // The view lays the control room out with the tree's short names.
    EXPECT_NE(windows->Frame()->TreeOrder(), nullptr);

    // A lift's picture follows its placement in a display group also while it is the selected
    // item, which the tree draws with its selected picture.
    CLift* lift = team->Punct(0)->Street(0)->Home(0)->Lift(0);
    const wxTreeItemId item = TreeStruct::ItemOf(lift);
    tree->SelectItem(item);
    const int other = CStructTree::IconLift(*lift) == treeimg::lift ? treeimg::escalator : treeimg::lift;
    for (const wxTreeItemIcon which : {wxTreeItemIcon_Normal, wxTreeItemIcon_Selected})
        tree->SetItemImage(item, other, which);
    tree->SetIconLift(lift);
    EXPECT_EQ(tree->GetItemImage(item, wxTreeItemIcon_Normal), CStructTree::IconLift(*lift));
    EXPECT_EQ(tree->GetItemImage(item, wxTreeItemIcon_Selected), CStructTree::IconLift(*lift));
}

TEST_F(TreeGui, EditsAreSavedToTheServerAndSeenAgainAfterAReconnect)
{
    // The structure is edited by an administrator, to whom the server serves all of it.
    live.server->Change([](CDispScenario& s) {
        for (CDispScenario::User& u : s.m_Users)
            u.m_Flags = 1;
    });
    ASSERT_EQ(live.server->Execute("gen teams=1 rooms=2 streets=4 houses=8 lifts=16").rfind("OK", 0), 0u);
    Connect(3);
    CTeam* team = Team();
    CPunct* room1 = team->Punct(0);
    CPunct* room2 = team->Punct(1);
    CStreet* other = room2->Street(0);
    CHome* target = other->Home(0);
    ScriptedLiftEditor liftEditor;
    TavrMessageBoxScript boxes;
    const std::string r1 = room1->m_Name.ToStr(), r2 = room2->m_Name.ToStr();

    // Insert a street in room 1, a house in it and a lift in the house.
    TypeNames([](CEditNode& e) { return dynamic_cast<EditStreet*>(&e) ? wxS("Test street") : wxS("77"); });
    boxes.Answer(wxYES);
    Choose(room1, 30091);
    auto* street = Named<CStreet>(room1, L"Test street");
    ASSERT_NE(street, nullptr);
    EXPECT_TRUE(TreeStruct::ItemOf(street).IsOk());
    boxes.Answer(wxYES);
    Choose(street, 30129);
    auto* house = Named<CHome>(street, L"77");
    ASSERT_NE(house, nullptr);
    boxes.Answer(wxOK);  // the new lift belongs to no user group: said so
    Choose(house, 30135);
    auto* lift = Named<CLift>(house, L"New lift");
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(boxes.LastText(), _W_(30172));
    EXPECT_EQ(Tree()->GetItemText(TreeStruct::ItemOf(lift)), toWxString(lift->AdrTree()));
    EXPECT_EQ(Tree()->m_pLastLift, lift);

    // Edit the house: a new number, in the tree and in the status window.
    auto* view = dynamic_cast<StatusWnd*>(windows->Frame()->Status);
    ASSERT_NE(view, nullptr);
    auto drawn = [&] {
        windows->Frame()->Status->Update();
        const views::HouseLabel* l = view->Label(house);
        return l == nullptr ? DBString() : l->line1 + l->line2 + l->line3;
    };
    ASSERT_TRUE(Until([&] { return drawn().find(L"77") != DBString::npos; })) << drawn().ToStr();
    TypeNames([](CEditNode&) { return wxS("78"); });
    boxes.Answer(wxYES);
    Choose(house, 30136);
    EXPECT_EQ(house->m_Name, L"78");
    EXPECT_EQ(Tree()->GetItemText(TreeStruct::ItemOf(house)), "78");
    EXPECT_TRUE(Until([&] { return drawn().find(L"78") != DBString::npos; })) << drawn().ToStr();

    // Move the new lift into a house of the other room.
    Choose(lift, 30147);
    boxes.Answer(wxYES);
    Tree()->LeftPress(TreeStruct::ItemOf(target));
    EXPECT_EQ(lift->m_Parent, target);
    EXPECT_TRUE(house->m_Child.empty());

    // A lift of room 1 with a display-group icon moves to room 2, then goes: no icon of it
    // is left behind in either room. Its name is taken in the target house at first.
    CLift* moved = room1->Street(0)->Home(0)->Lift(0);
    const DBGUID guid = moved->m_GUID;
    ASSERT_NE(room1->m_RootGroup.SubGroups.FindLift(guid), nullptr);
    const std::string movedGuid = guid.ToString().ToStr();
    const std::string movedPath = r1 + "/" + room1->Street(0)->m_Name.ToStr() + "/" +
                                  room1->Street(0)->Home(0)->m_Name.ToStr() + "/" + moved->m_Name.ToStr();
    ASSERT_NE(target->m_Child.Find(moved->m_Name.c_str()), nullptr);
    Choose(moved, 30147);
    boxes.Clear();
    Tree()->LeftPress(TreeStruct::ItemOf(target));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.LastText(), toWxString(moved->m_Name + _S_(42013)));
    EXPECT_NE(moved->m_Parent, target);
    moved->m_Name = L"Wanderer";
    Choose(moved, 30147);
    boxes.Answer(wxYES);
    Tree()->LeftPress(TreeStruct::ItemOf(target));
    EXPECT_EQ(moved->m_Parent, target);
    EXPECT_EQ(room1->m_RootGroup.SubGroups.FindLift(guid), nullptr);
    boxes.Answer(wxYES);
    Choose(moved, 30144);
    EXPECT_EQ(target->m_Child.Find(L"Wanderer"), nullptr);

    // A second house goes again.
    TypeNames([](CEditNode&) { return wxS("to go"); });
    boxes.Answer(wxYES);
    Choose(street, 30129);
    auto* gone = Named<CHome>(street, L"to go");
    ASSERT_NE(gone, nullptr);
    boxes.Answer(wxYES);
    Choose(gone, 30137);
    EXPECT_EQ(Named<CHome>(street, L"to go"), nullptr);

    // Saved: the server receives exactly these changes.
    const std::string before = live.server->StructureDocument();
    ASSERT_TRUE(team->SaveAll());
    // The document goes over the bulk channel; the server stores it when the transfer ends.
    ASSERT_TRUE(Until([&] { return !live.server->UploadedStruct().empty(); }));
    ASSERT_TRUE(Until([&] { return live.server->StructureDocument() != before; }));
    const DocView sent = Read(live.server->UploadedStruct().ToStr());
    const DocView old = Read(before);
    const std::string at = r2 + "/" + other->m_Name.ToStr() + "/" + target->m_Name.ToStr() + "/";
    std::set<std::string> expected = old.paths;
    ASSERT_EQ(expected.erase(movedPath), 1u);
    expected.insert(r1 + "/Test street");
    expected.insert(r1 + "/Test street/78");
    expected.insert(at + "New lift");
    EXPECT_EQ(sent.paths, expected);
    for (const auto& [room, guids] : sent.icons)
        EXPECT_EQ(guids.count(movedGuid), 0u) << room;

    // The server serves what it received; a reconnect fetches it and shows it again.
    {
        const DocView served = Read(live.server->StructureDocument());
        for (const std::string& p : served.paths)
            EXPECT_TRUE(expected.count(p)) << "served, not expected: " << p;
        for (const std::string& p : expected)
            EXPECT_TRUE(served.paths.count(p)) << "expected, not served: " << p;
    }
    StopConsole();
    TavrMessageBoxScript reload({wxYES});  // the cache differs: load the server's structure
    Connect(3);
    const DocView again = Read([&] {
        std::string s;
        Team()->XMLStr(s);
        return s;
    }());
    EXPECT_EQ(again.paths, expected);
    CPunct* again1 = Team()->Punct(0);
    auto* againStreet = Named<CStreet>(again1, L"Test street");
    ASSERT_NE(againStreet, nullptr);
    EXPECT_TRUE(TreeStruct::ItemOf(againStreet).IsOk());
    EXPECT_NE(againStreet->m_IdDB, 0);  // the server gave the new street its row
}

TEST_F(TreeGui, GradualSwitchOffOfAStreetSendsOneRequestPerPermittedLift)
{
    // The user may switch off the lifts of group 1 only (rights 1, 2 and 6).
    live.server->Change([](CDispScenario& s) {
        s.m_List.assign(23, -1);
        s.m_List[1] = s.m_List[2] = s.m_List[6] = 1;
    });
    Connect(2);
    CStreet* street = Team()->Punct(0)->Street(0);
    const std::vector<CLift*> lifts = CTreeEdit::LiftsBelow(street);
    ASSERT_GE(lifts.size(), 2u);
    lifts[0]->m_Access = 2;  // another group: not this user's to switch off
    int permitted = static_cast<int>(lifts.size()) - 1;
    const int events = live.server->CountReceived(CMesDisp::mesEvent);
    TavrMessageBoxScript boxes({wxYES, wxOK});
    Choose(street, 30119);
    EXPECT_EQ(boxes.Calls().front().text, _W_(30126));
    ASSERT_TRUE(Until([&] { return live.server->CountReceived(CMesDisp::mesGradOff) == permitted; }));
    ASSERT_TRUE(Until([&] { return live.server->CountReceived(CMesDisp::mesEvent) == events + 1; }));
    // The operator is told that one lift was left alone.
    ASSERT_EQ(boxes.Count(), 2u);
    DBString told;
    told.Format(_S_(37003).c_str(), permitted, static_cast<int>(lifts.size()));
    EXPECT_EQ(boxes.LastText(), toWxString(told));

    // A house where the user may switch off nothing: nothing is sent, nothing journalled.
    CHome* house = Team()->Punct(0)->Street(1)->Home(0);
    for (size_t i = 0; i < house->m_Child.size(); ++i)
        house->Lift(i)->m_Access = 4;
    boxes.Clear();
    boxes.Answer(wxYES);
    boxes.Answer(wxOK);
    Choose(house, 30118);
    Pump();
    EXPECT_EQ(live.server->CountReceived(CMesDisp::mesGradOff), permitted);
    EXPECT_EQ(live.server->CountReceived(CMesDisp::mesEvent), events + 1);
    DBString none;
    none.Format(_S_(37002).c_str(), static_cast<int>(house->m_Child.size()));
    EXPECT_EQ(boxes.LastText(), toWxString(none));
}

TEST_F(TreeGui, CommandsAreCheckedWhereTheyRun)
{
    Connect(1);
    CPunct* room = Team()->Punct(0);
    const size_t rooms = Team()->m_Child.size();
    // Settings mode: a control room's menu has no delete; the command arriving anyway is
    // refused with a message and changes nothing.
    const std::vector<int> menu = MenuOf(room);
    EXPECT_EQ(std::find(menu.begin(), menu.end(), 30094), menu.end());
    TavrMessageBoxScript boxes;
    wxCommandEvent ev(wxEVT_MENU, 30094);
    Tree()->ProcessWindowEvent(ev);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(boxes.LastText().StartsWith(_W_(30094)));
    EXPECT_EQ(Team()->m_Child.size(), rooms);
    // Empty space offers nothing outside administrator mode.
    EXPECT_TRUE(MenuOf(nullptr).empty());
}

TEST_F(TreeGui, PastingADeviceListWithADuplicateChangesNothing)
{
    Connect(3);
    CLift* lift = Team()->Punct(0)->Street(0)->Home(0)->Lift(0);
    auto* cabin = new CTermDevB(&lift->EditTabDev());
    cabin->m_Address = 254;
    cabin->m_Short = L"Cabin";
    cabin->m_Name = L"Lift cabin";
    cabin->XMLAddG();
    lift->EditTabDev().Insert(cabin);
    std::string before;
    lift->XMLStr(before);

    std::string clipboard = "254^a^b\r\n253^c^d\r\n254^e^f\r\n";
    CClipboard::Install(
        [&clipboard](std::string& text, bool& has) {
            text = clipboard;
            has = true;
            return true;
        },
        [&clipboard](const std::string& text) {
            clipboard = text;
            return true;
        });
    CDialListIntercom dlg(&lift->EditTabDev(), windows->Frame());
    CListIntercom* list = dlg.List();
    ASSERT_EQ(list->GetItemCount(), 1);
    TavrMessageBoxScript boxes;
    wxCommandEvent paste(wxEVT_MENU, 30268);
    list->OnPasteIntercomFromClipboard(paste);
    ASSERT_EQ(boxes.Count(), 1u);
    DBString why;
    why.Format(_S_(37010).c_str(), 254);
    EXPECT_EQ(boxes.LastText(), toWxString(why));
    std::string after;
    lift->XMLStr(after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(lift->TabDev().size(), 1u);

    // A good list replaces the devices once the operator agrees to clear them; copying gives
    // the same text back.
    clipboard = "61^RCM 61^Remote module\r\n253^Pit^Pit of the lift\r\n";
    boxes.Answer(wxYES);
    list->OnPasteIntercomFromClipboard(paste);
    EXPECT_EQ(boxes.LastText(), _W_(30272));
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(lift->TabDev().Find(254), nullptr);
    ASSERT_NE(lift->TabDev().Find(61), nullptr);
    clipboard.clear();
    wxCommandEvent copy(wxEVT_MENU, 30267);
    list->OnCopyIntercomToClipboard(copy);
    EXPECT_EQ(clipboard, "61^RCM 61^Remote module\r\n253^Pit^Pit of the lift\r\n");
    std::string doc;
    lift->XMLStr(doc);
    EXPECT_EQ(doc.find("Lift cabin"), std::string::npos);
    EXPECT_NE(doc.find("Remote module"), std::string::npos);
}

namespace {

// The lift editor and the lift control dialog of other parts, counting their openings.
class CountingLiftDialogs : public zandortest::ForwardingLiftDialogs
{
public:
    int EditLift(wxWindow*, int, CLift& lift) override
    {
        ++edits;
        lift.m_Name = L"Renamed";
        return 5100;
    }
    int DrivLift(wxWindow*, CLift&) override
    {
        ++drives;
        return 5101;
    }
    int edits = 0, drives = 0;
};

}  // namespace

TEST_F(TreeGui, DoubleClicksCoordinatesViewsAndDispatchControl)
{
    Connect(3);
    CountingLiftDialogs dialogs;
    CTeam* team = Team();
    CPunct* other = team->Punct(1);
    CHome* house = other->Street(0)->Home(0);
    CLift* lift = house->Lift(0);
    // A double click on a lift of the other room makes that room current and, in
    // administrator mode, opens the lift editor; its OK relabels the item.
    ASSERT_NE(team->CurPult(), other);
    Tree()->DoubleClick(TreeStruct::ItemOf(lift));
    EXPECT_EQ(team->CurPult(), other);
    EXPECT_EQ(dialogs.edits, 1);
    EXPECT_EQ(Tree()->GetItemText(TreeStruct::ItemOf(lift)), toWxString(lift->AdrTree()));
    EXPECT_TRUE(windows->Frame()->GetTitle().StartsWith("Zandor - "));
    EXPECT_TRUE(windows->Frame()->GetTitle().Contains(toWxString(other->m_Name)));

    // Coordinates from the clipboard; a refused text is shown, not logged.
    std::string clipboard = "55.7558, 37.6173";
    CClipboard::Install(
        [&clipboard](std::string& text, bool& has) {
            text = clipboard;
            has = true;
            return true;
        },
        nullptr);
    Choose(house, 30139);
    EXPECT_DOUBLE_EQ(house->CHomeB::Lat, 55.7558);
    std::string element;
    house->XMLStr(element);
    EXPECT_NE(element.find("Lat=\"55.755800\""), std::string::npos) << element;
    clipboard = "secret-password, 12";
    TavrMessageBoxScript boxes;
    Choose(house, 30139);
    EXPECT_EQ(boxes.LastText(), _W_(35064) + " secret-password, 12");

    // Dispatch control off for the house's lifts: each rewritten.
    boxes.Answer(wxYES);
    Choose(house, 30128);
    EXPECT_EQ(boxes.LastText(), toWxString(house->m_Name + L": " + _S_(30128) + L" ?"));
    for (size_t i = 0; i < house->m_Child.size(); ++i)
        EXPECT_EQ(house->Lift(i)->m_InsContr, 0);

    // User groups: the house's lifts all belong to group 1, the team's only group. Taking
    // them out of it offers group 1; adding offers none, and an empty choice is refused.
    for (size_t i = 0; i < house->m_Child.size(); ++i)
        house->Lift(i)->m_Access = 1;
    {
        users::CModalScript script({[](wxDialog& d) {
            auto* pick = dynamic_cast<users::CDialAddGroup*>(&d);
            ASSERT_NE(pick, nullptr);
            ASSERT_EQ(pick->List()->GetCount(), 1u);
            pick->List()->Check(0);
            d.Close();
        }});
        Choose(house, 30096);
    }
    for (size_t i = 0; i < house->m_Child.size(); ++i)
        EXPECT_EQ(house->Lift(i)->m_Access, 0);
    {
        users::CModalScript script({[](wxDialog& d) { d.Close(); }});
        boxes.Clear();
        Choose(house, 30095);
        EXPECT_EQ(boxes.LastText(), _W_(30122));
    }
    for (size_t i = 0; i < house->m_Child.size(); ++i)
        EXPECT_EQ(house->Lift(i)->m_Access, 0);

    // By providers: the room's view changes and the frame keeps its view.
    Choose(other, 30003);
    EXPECT_EQ(other->GetTypViewLift(), TAVRCloud::CPunctB::viewProviders);
}

TEST_F(TreeGui, WorkModeDoubleClickDrivesOnlyLiftsUnderControl)
{
    Connect(2);
    CountingLiftDialogs dialogs;
    CHome* house = Team()->Punct(0)->Street(0)->Home(0);
    CLift* controlled = house->Lift(0);
    CLift* left = house->Lift(1);
    left->m_InsContr = 0;
    Tree()->DoubleClick(TreeStruct::ItemOf(controlled));
    Tree()->DoubleClick(TreeStruct::ItemOf(left));
    EXPECT_EQ(dialogs.drives, 1);
    EXPECT_EQ(dialogs.edits, 0);
    // A lift's right click in work mode shows the lift's own work menu.
    const std::vector<int> menu = MenuOf(controlled);
    EXPECT_NE(std::find(menu.begin(), menu.end(), 30184), menu.end());
}

// The editors of the structure tree and the group view, and the intercom device editor, on
// a fixture structure, closed as a person closes them: what is asked, what is refused,
// what reaches the node and its element, which controls each mode enables, and the entry
// fields that offer the last value.
#include "intercom/Intercom.h"
#include "layout/Group.h"
#include "model/Tables.h"
#include "test_lift_menu_support.h"
#include "test_model_support.h"
#include "tree/EditGroup.h"
#include "tree/EditNode.h"
#include "tree/LastEdit.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "ZandorGuiToolkit.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <fstream>
#include <sstream>

using namespace TAVRCloud;
using zandorgui::Pump;

namespace {

// The binary mode hands the bytes over unchanged to the XML loader. A file that cannot be opened
// gives an empty string here, so the failure shows only later, in the load.
std::string Fixture()
{
    std::ifstream f(std::string(TAVR_TEST_DATA) + "/tree/struct.xml", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Attributes are checked as text in the node's own XML, so a test sees what would be stored as
// well as the fields in memory.
std::string Element(CNodeB* node)
{
    std::string s;
    node->XMLStr(s);
    return s;
}

class TreeEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modeltest::LoadTables();
        g_StringENU = true;
        root = modeltest::Load(Fixture());
        team = root->m_team;
        aRoom = team->Punct(1);
        lenina = aRoom->Street(1);
        frame = new wxFrame(nullptr, wxID_ANY, "editors");
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion; pumping events lets that happen
        // before the next test builds its own frame.
        frame->Destroy();
        Pump();
        // The root is deleted with the fixture object, after TearDown. The static pointer is
        // cleared first, so it cannot carry over into the next test.
        CCloud::s_Main = nullptr;
        g_StringENU = false;
    }

    // Members are destroyed in reverse order, so the root goes before the lift host and the
    // recording host declared above it.
    modeltest::RecordingHost host;
    lifttest::FakeLiftHost lifts;
    std::unique_ptr<CCloud> root;
    // These point into the tree that root owns and are valid only while it lives. The second room
    // is used here because it holds the street Lenina; the group test takes the first.
    CTeam* team = nullptr;
    CPunct* aRoom = nullptr;
    CStreet* lenina = nullptr;
    wxFrame* frame = nullptr;
};

}  // namespace

TEST_F(TreeEditors, AnUnchangedNodeClosesWithoutAQuestion)
{
    // The script holds no answers. The count of 0 at the end proves that neither editor asked
    // anything.
    TavrMessageBoxScript boxes;
    EditPult pult(frame, aRoom, true);
    pult.Close();
    EXPECT_EQ(pult.GetReturnCode(), wxID_CANCEL);
    EditHouse house(frame, lenina->Home(0), true);
    house.Close();
    EXPECT_EQ(house.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(TreeEditors, ModesEnableTheirControls)
{
    // Each row gives a mode and the expected state of the name field and the four check boxes. In
    // mode 1, for instance, the name and the first two boxes are locked while the last two are
    // open.
    const struct
    {
        int mode;
        bool name, first, second, third, fourth;
    } cases[] = {
        {3, true, true, true, true, true},
        {1, false, false, false, true, true},
        {2, false, false, false, true, false},
    };
    for (const auto& c : cases)
    {
        // The mode is set before the editors are built, and every row builds new ones, so no row
        // sees controls left by the one before.
        lifts.mode = c.mode;
        EditPult pult(frame, aRoom, true);
        EXPECT_EQ(pult.NameEntry()->IsEnabled(), c.name) << c.mode;
        EXPECT_EQ(pult.Check(0)->IsEnabled(), c.first) << c.mode;
        EXPECT_EQ(pult.Check(1)->IsEnabled(), c.second) << c.mode;
        EXPECT_EQ(pult.Check(2)->IsEnabled(), c.third) << c.mode;
        EXPECT_EQ(pult.Check(3)->IsEnabled(), c.fourth) << c.mode;
        EditStreet street(frame, lenina, true);
        EXPECT_EQ(street.NameEntry()->IsEnabled(), c.mode == 3) << c.mode;
        EditHouse house(frame, lenina->Home(0), true);
        // Unlike the names of rooms and streets, the house name can be edited in all three modes.
        EXPECT_TRUE(house.NameEntry()->IsEnabled()) << c.mode;
    }
}

TEST_F(TreeEditors, ANewStreetIsAskedForAndItsNameChecked)
{
    lifts.mode = 3;
    // A created street is not yet among the room's children. The test owns it until a save
    // succeeds.
    std::unique_ptr<CStreet> street(static_cast<CStreet*>(aRoom->CreateStreet()));
    EditStreet dlg(frame, street.get(), false);
    TavrMessageBoxScript boxes;
    // Nothing typed: still asked; No leaves the street out.
    boxes.Answer(wxNO);
    dlg.Close();
    EXPECT_EQ(boxes.LastText(), _W_(30099));
    EXPECT_EQ(dlg.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(aRoom->m_Child.Find(L""), nullptr);
    // Cancel keeps the dialog open with the name typed.
    dlg.SetReturnCode(0);
    // The return code was put back to 0 just above, because No had left wxID_CANCEL in it. From
    // here on 0 means that the dialog has not ended.
    dlg.NameEntry()->SetValue("Lenina");
    boxes.Answer(wxCANCEL);
    dlg.Close();
    EXPECT_EQ(dlg.GetReturnCode(), 0);
    EXPECT_EQ(dlg.NameEntry()->GetValue(), "Lenina");
    // A sibling's name, then an empty one, are refused; the dialog stays open.
    boxes.Answer(wxYES);
    // The field still holds "Lenina" from the cancelled close, which is the name of a street
    // already in this room.
    dlg.Close();
    EXPECT_EQ(boxes.LastText(), _W_(30121));
    dlg.NameEntry()->SetValue("");
    boxes.Answer(wxYES);
    dlg.Close();
    EXPECT_EQ(boxes.LastText(), _W_(30120));
    EXPECT_EQ(dlg.GetReturnCode(), 0);
    // Neither refused save has given the street an XML element.
    EXPECT_EQ(street->XMLNodeG(), nullptr);
    // Case and blanks count: "lenina " is another name.
    dlg.NameEntry()->SetValue("lenina ");
    boxes.Answer(wxYES);
    const size_t before = aRoom->m_Child.size();
    dlg.Close();
    ASSERT_EQ(dlg.GetReturnCode(), wxID_OK);
    // The room lists the street now, so the unique_ptr must give it up, or the street would be
    // deleted while still in the list. Releasing after the ASSERT keeps ownership here if the save
    // failed.
    CStreet* made = street.release();
    EXPECT_EQ(aRoom->m_Child.size(), before + 1);
    EXPECT_EQ(aRoom->m_Child.back(), made);
    EXPECT_NE(Element(made).find("<STREET Name=\"lenina \""), std::string::npos) << Element(made);
    EXPECT_TRUE(made->m_Modify);
}

TEST_F(TreeEditors, AnExistingStreetKeepsItsOwnName)
{
    lifts.mode = 3;
    EditStreet dlg(frame, lenina, true);
    // SetValue sends a text event even when the text is the same, which is why retyping counts.
    dlg.NameEntry()->SetValue("Lenina");  // typed again: a change
    TavrMessageBoxScript boxes({wxYES});
    dlg.Close();
    EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
    // The one box is the save question. The check for siblings must skip the street itself, or its
    // own name would be refused as taken.
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(TreeEditors, HouseCoordinatesAreCheckedAndZeroLeavesNoAttribute)
{
    CHome* five = lenina->Home(0);
    EditHouse dlg(frame, five, true);
    TavrMessageBoxScript boxes;
    // 90 itself is already out of range for the latitude.
    dlg.LatEntry()->SetValue("90");
    boxes.Answer(wxYES);
    dlg.Close();
    EXPECT_EQ(dlg.GetReturnCode(), 0);
    EXPECT_TRUE(boxes.LastText().Contains(_W_(25002))) << boxes.LastText();
    // A refused save leaves the node as it was, with the latitude from the fixture.
    EXPECT_DOUBLE_EQ(five->CHomeB::Lat, 55.7);
    dlg.LatEntry()->SetValue("0");
    dlg.LongEntry()->SetValue("-179.5");
    boxes.Answer(wxYES);
    dlg.Close();
    ASSERT_EQ(dlg.GetReturnCode(), wxID_OK);
    const std::string e = Element(five);
    // A zero latitude drops the attribute altogether, while the longitude is written with six
    // decimals.
    EXPECT_EQ(e.find("Lat="), std::string::npos) << e;
    EXPECT_NE(e.find("Long=\"-179.500000\""), std::string::npos) << e;
}

TEST_F(TreeEditors, ControlRoomOptionsReachTheElement)
{
    lifts.mode = 3;
    EditPult dlg(frame, aRoom, true);
    dlg.Check(0)->SetValue(true);
    dlg.Check(3)->SetValue(false);
    // Setting a check box from code sends no event, so the handler is called by hand, once for
    // both boxes.
    wxCommandEvent ev(wxEVT_CHECKBOX);
    dlg.OnChange(ev);
    TavrMessageBoxScript boxes({wxYES});
    dlg.Close();
    ASSERT_EQ(dlg.GetReturnCode(), wxID_OK);
    EXPECT_EQ(aRoom->TestMoveLift, 1);
    EXPECT_EQ(aRoom->AvtoGGS, 0);
    const std::string e = Element(aRoom);
    EXPECT_NE(e.find("TestMoveLift=\"1\""), std::string::npos);
    // A switched-off AvtoGGS is written as 0, whereas AskLift leaves no attribute at all.
    EXPECT_NE(e.find("AvtoGGS=\"0\""), std::string::npos);
    EXPECT_EQ(e.find("AskLift="), std::string::npos);
}

TEST_F(TreeEditors, GroupEditorKeepsBorderAndTransparencyApart)
{
    CPunct* bRoom = team->Punct(0);
    auto* group = static_cast<CGroup*>(bRoom->m_RootGroup.SubGroups.front());
    {
        TavrMessageBoxScript boxes;
        CEditGroup dlg(frame, group, true);
        dlg.Close();
        EXPECT_EQ(dlg.GetReturnCode(), wxID_CANCEL);
        EXPECT_EQ(boxes.Count(), 0u);
    }
    CEditGroup dlg(frame, group, true);
    // Transparency is set first so that choosing no border has something to clear; the two exclude
    // each other.
    dlg.Transparent()->SetValue(true);
    wxCommandEvent ev(wxEVT_CHECKBOX);
    dlg.OnBnClickedTransparent(ev);
    dlg.NoBorder()->SetValue(true);
    dlg.OnBnClickedNobodr(ev);
    EXPECT_FALSE(dlg.Transparent()->GetValue());
    TavrMessageBoxScript boxes({wxYES});
    dlg.Close();
    ASSERT_EQ(dlg.GetReturnCode(), wxID_OK);
    EXPECT_EQ(group->NoBorder, 1);
    EXPECT_EQ(group->Trasparent, 0);
    const std::string e = Element(group);
    EXPECT_NE(e.find("NoBorder=\"1\""), std::string::npos) << e;
    EXPECT_EQ(e.find("Trasparent="), std::string::npos) << e;

    // A new group closed at once is asked for and joins its parent with an empty name.
    auto made = std::make_unique<CGroup>(&bRoom->m_RootGroup, bRoom);
    made->Number = 9;
    CEditGroup fresh(frame, made.get(), false);
    boxes.Answer(wxYES);
    fresh.Close();
    ASSERT_EQ(fresh.GetReturnCode(), wxID_OK);
    CGroup* joined = made.release();
    EXPECT_EQ(bRoom->m_RootGroup.SubGroups.back(), joined);
    EXPECT_NE(Element(joined).find("Number=\"9\""), std::string::npos) << Element(joined);
    // The parent group is the room's root group, and the new element hangs directly under the
    // room's element.
    EXPECT_EQ(joined->XMLNodeG()->parent, bRoom->XMLNodeG());
}

TEST_F(TreeEditors, LiftPictureSizeIsTwelveToOneHundredTwentyEight)
{
    // The pairs 11 and 12, 128 and 129 stand on either side of each limit; "big" is no number. A
    // refused width leaves the return code at 0.
    const struct
    {
        const char* width;
        bool ok;
    } cases[] = {{"11", false}, {"12", true}, {"128", true}, {"129", false}, {"big", false}};
    for (const auto& c : cases)
    {
        CSizeLift dlg(frame, 32, 40);
        dlg.WidthEntry()->SetValue(c.width);
        TavrMessageBoxScript boxes({wxYES});
        dlg.Close();
        EXPECT_EQ(dlg.GetReturnCode(), c.ok ? wxID_OK : 0) << c.width;
        if (c.ok)
        {
            EXPECT_EQ(dlg.Width(), std::atoi(c.width));
            EXPECT_EQ(dlg.Height(), 40);
        }
    }
    // Closing with nothing changed still returns wxID_OK, unlike the node editors, which return
    // wxID_CANCEL.
    CSizeLift same(frame, 32, 40);
    TavrMessageBoxScript boxes({wxYES});
    same.Close();
    EXPECT_EQ(same.GetReturnCode(), wxID_OK);
    EXPECT_EQ(same.Width(), 32);
}

TEST_F(TreeEditors, ANewIntercomDeviceTakesAFreeAddressAndThePlansNames)
{
    CLiftB* lift = lenina->Home(0)->Lift(0);
    CTabTermDevB& table = lift->EditTabDev();
    // With 254 and 200 taken, the highest free address is 253.
    for (int a : {254, 200})
    {
        auto* e = new CTermDevB(&table);
        e->m_Address = a;
        e->m_Short = L"s";
        e->m_Name = L"f";
        e->XMLAddG();
        table.Insert(e);
    }
    // The caller's new device has 254, which is used: the editor starts on 253.
    auto entry = std::make_unique<CTermDevB>(&table);
    entry->m_Address = 254;
    CIntercom dlg(entry.get(), &table, false, frame);
    EXPECT_TRUE(dlg.AddressBox()->GetStringSelection().StartsWith("253 "));
    for (unsigned i = 0; i < dlg.AddressBox()->GetCount(); ++i)
        EXPECT_FALSE(dlg.AddressBox()->GetString(i).StartsWith("200 "));
    // A typed short name stays; the empty full name comes from the plan.
    dlg.ShortEntry()->SetValue("RCM");
    // The leading blank belongs to the list text, as two-digit addresses are padded to three
    // places. Selecting from code sends no event, so the handler is called below.
    dlg.AddressBox()->SetStringSelection(" 61 Remote control module 61");
    wxCommandEvent ev(wxEVT_COMBOBOX);
    dlg.OnCbnSelchangeIntercomAddress(ev);
    EXPECT_EQ(dlg.FullEntry()->GetValue(), "Remote control module 61");
    EXPECT_EQ(dlg.ShortEntry()->GetValue(), "RCM");
    TavrMessageBoxScript boxes({wxYES});
    dlg.Close();
    ASSERT_EQ(dlg.GetReturnCode(), wxID_OK);
    CTermDevB* made = entry.release();
    EXPECT_EQ(table.Find(61), made);
    // The three are 254, 200 and the new 61.
    EXPECT_EQ(table.size(), 3u);
    const std::string e = Element(made);
    EXPECT_NE(e.find("Address=\"61\""), std::string::npos) << e;
    EXPECT_NE(e.find("Full=\"Remote control module 61\""), std::string::npos) << e;

    // Both names empty: the plan fills both; an existing device without changes asks nothing.
    auto second = std::make_unique<CTermDevB>(&table);
    CIntercom next(second.get(), &table, false, frame);
    next.AddressBox()->SetStringSelection(" 62 Remote control module 62");
    next.OnCbnSelchangeIntercomAddress(ev);
    EXPECT_EQ(next.ShortEntry()->GetValue(), "RCM 62");
    // This device is already in the table, so its address is locked.
    CIntercom existing(made, &table, true, frame);
    EXPECT_FALSE(existing.AddressBox()->IsEnabled());
    // Earlier boxes are forgotten, so the count below covers only this dialog.
    boxes.Clear();
    existing.Close();
    EXPECT_EQ(existing.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(TreeEditors, HistoryFieldsOfferTheLastValue)
{
    auto* panel = new wxPanel(frame);
    int changes = 0;
    // Bound before any field exists, the counter takes in every change notice that reaches the
    // panel, up to the check at the end.
    panel->Bind(TAVR_CHANGE, [&changes](wxCommandEvent&) { ++changes; });
    wxString note = "old";
    auto* edit = new CLastEdit(panel, "last note", StringValidator(&note, "note", 0));
    edit->TransferDataToWindow();
    wxKeyEvent ctrlQ(wxEVT_CHAR);
    // Control keys arrive as the letter's place in the alphabet: Q is the 17th, R the 18th.
    ctrlQ.m_keyCode = 17;
    edit->OnChar(ctrlQ);
    EXPECT_EQ(edit->GetValue(), "last note");
    auto* empty = new CLastEdit(panel, wxString(), StringValidator(&note, "note", 0));
    empty->ChangeValue("typed");
    // The hook's lambda captures nothing, so the counter has to be static for it to be reached.
    static int menus = 0;
    SetLastMenuHook([](wxWindow*, const wxString&) { ++menus; });
    wxKeyEvent ctrlR(wxEVT_CHAR);
    ctrlR.m_keyCode = 18;
    empty->OnChar(ctrlR);
    empty->OnChar(ctrlQ);
    // With no last value to offer, Ctrl+Q inserts nothing and Ctrl+R opens no menu.
    EXPECT_EQ(empty->GetValue(), "typed");
    EXPECT_EQ(menus, 0);
    edit->OnChar(ctrlR);
    EXPECT_EQ(menus, 1);

    wxString value = "from page";
    auto* box = new CLastBox(panel, "last value", TextEntryValidator(&value));
    int texts = 0;
    box->Bind(wxEVT_TEXT, [&texts](wxCommandEvent&) { ++texts; });
    box->TransferDataToWindow();
    EXPECT_EQ(box->GetValue(), "from page");
    EXPECT_EQ(texts, 0);  // filling the page does not mark it changed
    wxCommandEvent insert(wxEVT_MENU, CLastBox::s_InsertId);
    box->OnInsertLast(insert);
    EXPECT_EQ(box->GetValue(), "last value");
    EXPECT_GE(texts, 1);  // inserting does
    // ChangeValue sends no text event. An empty box passes its validator, and the empty text
    // replaces "from page" in the variable.
    box->ChangeValue("");
    EXPECT_TRUE(box->GetValidator()->Validate(panel));
    EXPECT_TRUE(box->TransferDataFromWindow());
    EXPECT_EQ(value, "");
    auto* bare = new CLastBox(panel, wxString(), TextEntryValidator(&value));
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    bare->OnRButtonDown(right);
    EXPECT_EQ(menus, 1);
    // The hook is global and would outlast this test.
    SetLastMenuHook(nullptr);
    Pump();
    // Two last values were inserted, one in edit and one in box; loading the fields and
    // ChangeValue add nothing.
    EXPECT_EQ(changes, 2);
}

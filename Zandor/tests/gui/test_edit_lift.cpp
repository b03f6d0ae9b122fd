// The lift editor on a small team, closed as a person closes it: which pages each mode lets
// a person change, what each page refuses and with which text, what reaches the lift and
// its element in each mode, and what the unit page and the reference page remember for the
// next sheet of the run.
#include "test_edit_support.h"
#include "tree/EditLift.h"
#include "lift/LiftDialogs.h"
#include "tree/LastEdit.h"
#include "tree/TreeDialogs.h"

#include <wx/listctrl.h>

using namespace edittest;

namespace {

class LiftSheet : public EditFixture
{
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        PanelLUParam::s_IndexSource = 0;
        PanelLUParam::s_SubNet = -1;
        PanelLUParam::s_NumUM = PanelLUParam::s_NumSLOT = PanelLUParam::s_AdrBus = 0;
        PanelRefParam::s_Last.fill(wxString());
    }

    // Opens the sheet on a lift and shows it.
    std::unique_ptr<EditLift> Open(CLift* lift, int existing = 1)
    {
        auto sheet = std::make_unique<EditLift>(frame, existing, lift);
        sheet->Show();
        Pump();
        return sheet;
    }

    // Edits one stop name as the list's in-place editor does.
    static bool EditStop(PanelNameStops& page, int row, const wxString& text)
    {
        wxListEvent e(wxEVT_LIST_END_LABEL_EDIT, page.m_pList->GetId());
        e.SetEventObject(page.m_pList);
        e.m_itemIndex = row;
        e.m_item.SetId(row);
        e.m_item.SetText(text);
        page.m_pList->GetEventHandler()->ProcessEvent(e);
        if (!e.IsAllowed())
            return false;
        page.m_pList->SetItemText(row, text);
        return true;
    }
};

}  // namespace

TEST_F(LiftSheet, ModesDecideWhatCanBeChanged)
{
    const struct
    {
        int mode;
        bool custom;
        std::array<bool, 7> pages;
    } cases[] = {
        {3, false, {true, true, true, true, true, true, true}},
        {1, true, {false, false, true, true, false, false, false}},
        {1, false, {false, false, false, false, false, false, false}},
        {2, true, {false, false, false, false, false, false, false}},
    };
    for (const auto& c : cases)
    {
        lifts.mode = c.mode;
        lifts.custom = c.custom;
        auto sheet = Open(L(1001));
        EXPECT_EQ(sheet->GetTitle(), toWxString(L(1001)->RAdr())) << c.mode;
        ASSERT_EQ(sheet->Pages().size(), 7u);
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(sheet->Pages()[i]->IsEnabled(), c.pages[i]) << c.mode << " page " << i;
        // The first tab shows the lift in every mode.
        EXPECT_EQ(sheet->m_pLiftParam->m_pName->GetValue(), "1");
        TavrMessageBoxScript boxes;
        EXPECT_EQ(CloseBox(*sheet), wxID_CANCEL) << c.mode;
        EXPECT_EQ(boxes.Count(), 0u) << c.mode;
    }
    lifts.mode = 3;
    auto lift = std::make_unique<CLift>(team->Punct(0)->Street(0)->Home(0));
    auto fresh = Open(lift.get(), 0);
    EXPECT_EQ(fresh->GetTitle(), "Lift parameters");
}

TEST_F(LiftSheet, AnAdministratorEditsEveryFieldAndTheElementFollows)
{
    CLift* lift = L(1004);  // 1:2:3:5 on the data network, with coordinates and video
    const std::string before = Attr(*lift, "Owner");
    auto sheet = Open(lift);
    TavrMessageBoxScript boxes;

    PanelLiftParam& p1 = *sheet->m_pLiftParam;
    Type(p1.m_pName, "2a");
    Type(p1.m_pID, "44");
    Type(p1.m_pNameLock, "Flood");
    Choose(p1.m_pTyp, 3);
    Click(p1.m_pInsContr, false);
    Click(p1.m_pExclStat, true);
    EXPECT_FALSE(p1.m_pGUID->IsEditable());

    ASSERT_TRUE(sheet->SelectPage(sheet->m_pLUParam));
    PanelLUParam& p2 = *sheet->m_pLUParam;
    // The team has one provider (the data network): no chooser.
    EXPECT_EQ(p2.m_pProvider, nullptr);
    ASSERT_NE(p2.m_pBus[3], nullptr);
    EXPECT_EQ(p2.m_pBus[3]->GetValue(), "5");
    Type(p2.m_pBus[0], "3");
    Type(p2.m_pBus[3], "9");

    ASSERT_TRUE(sheet->SelectPage(sheet->m_pRefParam));
    PanelRefParam& p3 = *sheet->m_pRefParam;
    for (size_t i = 0; i < 17; ++i)
    {
        const wxString value = wxString::Format("v%zu", i);
        if (auto* box = dynamic_cast<wxComboBox*>(p3.m_pRows[i]))
            Type(box, value);
        else
            Type(static_cast<wxTextCtrl*>(p3.m_pRows[i]), value);
    }
    Type(static_cast<wxTextCtrl*>(p3.m_pRows[17]), "a note");

    ASSERT_TRUE(sheet->SelectPage(sheet->m_pNameStops));
    PanelNameStops& p4 = *sheet->m_pNameStops;
    Type(p4.m_pUnder, "2");
    EXPECT_TRUE(EditStop(p4, 0, "-2"));
    EXPECT_TRUE(EditStop(p4, 2, " 1 "));

    ASSERT_TRUE(sheet->SelectPage(sheet->m_pVideo));
    Type(sheet->m_pVideo->m_pCmd, "cam --lift %1");
    Type(sheet->m_pVideo->m_pPhone, "");

    ASSERT_TRUE(sheet->SelectPage(sheet->m_pCoord));
    Type(sheet->m_pCoord->m_pLat, "89.999999");
    Type(sheet->m_pCoord->m_pLong, "0");

    ASSERT_TRUE(sheet->SelectPage(sheet->m_pSIP));
    Type(sheet->m_pSIP->m_pAddr, "sip:4@example");
    Type(sheet->m_pSIP->m_pLogin, "four");
    Type(sheet->m_pSIP->m_pPasswd, "Four-4");
    EXPECT_TRUE(sheet->m_pSIP->m_pPasswd->HasFlag(wxTE_PASSWORD));

    boxes.Answer(wxYES);
    EXPECT_EQ(CloseBox(*sheet), wxID_OK);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.LastText(), "Save ?");

    EXPECT_TRUE(lift->m_Modify);
    const std::vector<std::pair<const char*, std::string>> expected = {
        {"Name", "2a"},          {"ID", "44"},          {"NameLock", "Flood"},   {"Typ", "3"},
        {"InsContr", "0"},       {"ExclStat", "1"},     {"SubNet", "3"},         {"UM", "2"},
        {"Slot", "3"},           {"Addr", "9"},         {"Owner", "v0"},         {"ServBrig", "v1"},
        {"Mehan", "v2"},         {"RegNum", "v3"},      {"Model", "v4"},         {"Wight", "v5"},
        {"Speed", "v6"},         {"TotlStop", "v7"},    {"JobYear", "v8"},       {"DatTO", "v9"},
        {"Manuf", "v10"},        {"Reduct", "v11"},     {"ElDriver", "v12"},     {"Kanat", "v13"},
        {"SkafManag", "v14"},    {"SignalMan", "v15"},  {"FactoryNumLU", "v16"}, {"Comment", "a note"},
        {"TotLvlUnder", "2"},    {"NameFloor", "-2;;1"}, {"VideoCmd", "cam --lift %1"},
        {"VideoPhone", "<absent>"}, {"Lat", "89.999999"}, {"Long", "<absent>"}, {"SIPAddr", "sip:4@example"},
        {"SIPLogin", "four"},    {"SIPPasswd", "Four-4"}, {"GUID", "44444444444444444444444444444444"},
        {"Access", "1"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Attr(*lift, name), value) << name;
    EXPECT_NE(before, Attr(*lift, "Owner"));
    // Nothing of it went to a log.
    EXPECT_TRUE(host.log.empty());
}

TEST_F(LiftSheet, AnUnchangedLiftClosesWithoutAQuestionAndRefusalsKeepTheSheetOpen)
{
    CLift* lift = L(1001);
    std::string element;
    lift->XMLStr(element);
    {
        auto sheet = Open(lift);
        // Pages visited but nothing typed.
        ASSERT_TRUE(sheet->SelectPage(sheet->m_pRefParam));
        ASSERT_TRUE(sheet->SelectPage(sheet->m_pSIP));
        TavrMessageBoxScript boxes;
        EXPECT_EQ(CloseBox(*sheet), wxID_CANCEL);
        EXPECT_EQ(boxes.Count(), 0u);
        std::string after;
        lift->XMLStr(after);
        EXPECT_EQ(after, element);
    }
    auto sheet = Open(lift);
    TavrMessageBoxScript boxes;
    // An empty entrance: leaving the page and closing are refused; No cannot be answered.
    Type(sheet->m_pLiftParam->m_pName, "");
    EXPECT_FALSE(sheet->SelectPage(sheet->m_pRefParam));
    EXPECT_EQ(boxes.LastText(), "No specified entrance");
    EXPECT_EQ(CloseBox(*sheet), 0);
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_TRUE(sheet->IsShown());
    // The name of the other lift of the house: refused at save, the sheet stays open.
    Type(sheet->m_pLiftParam->m_pName, "2");
    boxes.Answer(wxYES);
    EXPECT_EQ(CloseBox(*sheet), 0);
    EXPECT_EQ(boxes.LastText(), "Specified entrance already use");
    EXPECT_EQ(sheet->m_pLiftParam->m_pName->GetValue(), "2");
    EXPECT_EQ(lift->m_Name, DBString(L"1"));
    // A name used in another house only: accepted. Cancel first keeps everything typed.
    Type(sheet->m_pLiftParam->m_pName, "1 ");
    boxes.Answer(wxCANCEL);
    EXPECT_EQ(CloseBox(*sheet), 0);
    EXPECT_EQ(sheet->m_pLiftParam->m_pName->GetValue(), "1 ");
    boxes.Answer(wxNO);
    EXPECT_EQ(CloseBox(*sheet), wxID_CANCEL);
    EXPECT_EQ(lift->m_Name, DBString(L"1"));

    // A SIP login without a password, then a name without an address.
    auto sip = Open(lift);
    ASSERT_TRUE(sip->SelectPage(sip->m_pSIP));
    Type(sip->m_pSIP->m_pAddr, "sip:1@x");
    Type(sip->m_pSIP->m_pLogin, "one");
    EXPECT_FALSE(sip->SelectPage(sip->m_pCoord));
    EXPECT_EQ(boxes.LastText(), "Login or password not specified");
    Type(sip->m_pSIP->m_pAddr, "");
    Type(sip->m_pSIP->m_pPasswd, "x");
    EXPECT_EQ(CloseBox(*sip), 0);
    EXPECT_EQ(boxes.LastText(), "Login and / or password set");
    // Coordinates out of range.
    Type(sip->m_pSIP->m_pLogin, "");
    Type(sip->m_pSIP->m_pPasswd, "");
    ASSERT_TRUE(sip->SelectPage(sip->m_pCoord));
    Type(sip->m_pCoord->m_pLat, "90");
    EXPECT_FALSE(sip->SelectPage(sip->m_pSIP));
    EXPECT_TRUE(boxes.LastText().StartsWith("Latitude")) << boxes.LastText();
    EXPECT_TRUE(boxes.LastText().Contains("Acceptable range of values")) << boxes.LastText();
    boxes.Answer(wxNO);
    Type(sip->m_pCoord->m_pLat, "-12.5");
    EXPECT_EQ(CloseBox(*sip), wxID_CANCEL);
}

TEST_F(LiftSheet, TheUnitPageRefusesRangesAndAddressesOfOtherLifts)
{
    CLift* lift = L(1004);
    auto sheet = Open(lift);
    ASSERT_TRUE(sheet->SelectPage(sheet->m_pLUParam));
    PanelLUParam& p = *sheet->m_pLUParam;
    TavrMessageBoxScript boxes;
    const struct
    {
        int field;
        const char* text;
        const char* message;
    } refused[] = {
        {0, "65535", "Subnet number: 65535 - Acceptable range of values 0...65534"},
        {0, "x", "Subnet number: x - Invalid value"},
        {2, "15", "Slot No.in the node: 15 - Acceptable range of values 0...14"},
        {3, "0", "Address on LB: 0 - Acceptable range of values 1...31"},
        {3, "32", "Address on LB: 32 - Acceptable range of values 1...31"},
    };
    for (const auto& r : refused)
    {
        const wxString old = p.m_pBus[static_cast<size_t>(r.field)]->GetValue();
        Type(p.m_pBus[static_cast<size_t>(r.field)], r.text);
        EXPECT_FALSE(sheet->SelectPage(sheet->m_pRefParam)) << r.text;
        EXPECT_EQ(boxes.LastText(), r.message);
        Type(p.m_pBus[static_cast<size_t>(r.field)], old);
    }
    // The address of lift 1001, named in the refusal.
    Type(p.m_pBus[3], "4");
    EXPECT_FALSE(sheet->SelectPage(sheet->m_pRefParam));
    EXPECT_EQ(boxes.LastText(), "Specified local bus address already use - Lenina,5,1 (7)");
    // Its own address passes.
    Type(p.m_pBus[3], "5");
    EXPECT_TRUE(sheet->SelectPage(sheet->m_pRefParam));
    boxes.Answer(wxNO);
    EXPECT_EQ(CloseBox(*sheet), wxID_CANCEL);
}

TEST_F(LiftSheet, ProvidersAreExclusiveAndTheKeyIsCheckedAndKept)
{
    // A TAVRCloud server: the team offers direct units; the lift's key is asked for.
    host.typServer = 2;
    team->m_countProviders = 2;
    team->m_typProviders[0] = CTeam::provDirect;
    team->m_typProviders[1] = CTeam::provCLB;
    CLift* lift = L(1001);  // on the data network
    auto sheet = Open(lift);
    ASSERT_TRUE(sheet->SelectPage(sheet->m_pLUParam));
    PanelLUParam& p = *sheet->m_pLUParam;
    ASSERT_NE(p.m_pProvider, nullptr);
    EXPECT_EQ(p.m_pProvider->GetSelection(), 1);
    EXPECT_EQ(p.m_pProvider->GetString(0), "Direct connection");
    // A typed bus address survives the change of provider.
    Type(p.m_pBus[3], "12");
    Choose(p.m_pProvider, 0);
    Pump();
    ASSERT_NE(p.m_pIdent, nullptr);
    ASSERT_NE(p.m_pKey, nullptr);
    EXPECT_TRUE(p.m_pKey->HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(PanelLUParam::s_AdrBus, 12);
    TavrMessageBoxScript boxes;
    // Another lift's identifier.
    Type(p.m_pIdent, "1234");
    EXPECT_FALSE(sheet->SelectPage(sheet->m_pRefParam));
    EXPECT_EQ(boxes.LastText(), "Lift with the specified identifier is already defined - Lenina,5,2 (8)");
    // Its own: the key rules apply to a typed key.
    Type(p.m_pIdent, "4321");
    Type(p.m_pKey, "abcdefgh");
    EXPECT_FALSE(sheet->SelectPage(sheet->m_pRefParam));
    EXPECT_TRUE(boxes.LastText().StartsWith("Invalid key.")) << boxes.LastText();
    Type(p.m_pKey, "");
    EXPECT_FALSE(sheet->SelectPage(sheet->m_pRefParam));
    EXPECT_EQ(boxes.LastText(), "Key has not been entered");
    Type(p.m_pKey, "Lift-4321");
    EXPECT_TRUE(sheet->SelectPage(sheet->m_pRefParam));
    // Accepting an identifier clears the bus address and the index.
    EXPECT_EQ(PanelLUParam::s_SubNet + PanelLUParam::s_AdrBus + sheet->m_IDPro, 0);
    EXPECT_EQ(sheet->m_Ident, 4321);
    boxes.Answer(wxYES);
    EXPECT_EQ(CloseBox(*sheet), wxID_OK);
    EXPECT_EQ(lift->m_Ident.GetNode(), 4321);
    EXPECT_EQ(Attr(*lift, "Ident"), "4321");
    EXPECT_EQ(Attr(*lift, "Addr"), "<absent>");
    // The accepted key is the lift's key from now on, in the element; never in a log.
    CKeySys made;
    made.Create(L"Lift-4321");
    EXPECT_EQ(lift->m_key, made);
    EXPECT_EQ(Attr(*lift, "Key"), made.GetString().ToStr());
    for (const std::string& line : host.log)
        EXPECT_EQ(line.find("Lift-4321"), std::string::npos) << line;

    // An existing lift whose key field is left alone keeps its key without any rule.
    auto again = Open(lift);
    ASSERT_TRUE(again->SelectPage(again->m_pLUParam));
    EXPECT_EQ(again->m_pLUParam->m_pKey->GetValue(), "*******");
    Type(again->m_pLUParam->m_pIdent, "4322");
    EXPECT_TRUE(again->SelectPage(again->m_pRefParam));
    boxes.Answer(wxYES);
    EXPECT_EQ(CloseBox(*again), wxID_OK);
    EXPECT_EQ(lift->m_key, made);
}

TEST_F(LiftSheet, NewLiftsKeepAnUntouchedAddressNeedAValidEditedOneAndAreOfferedTheNextOne)
{
    CHome* house = team->Punct(0)->Street(0)->Home(1);
    TavrMessageBoxScript boxes;
    {
        // The first new lift of the run is offered subnet -1; with its unit page never opened
        // it is saved so, with no bus address yet.
        CLift first(house);
        first.m_Name = L"5";
        auto sheet = Open(&first, 0);
        boxes.Answer(wxYES);
        EXPECT_EQ(CloseBox(*sheet), wxID_OK) << boxes.LastText();
        EXPECT_EQ(first.m_SubNet, -1);
    }
    auto lift = std::make_unique<CLift>(house);
    lift->m_Name = L"3";
    {
        // Once a field of the page is edited, the subnet must be one from 0 to 65534.
        auto sheet = Open(lift.get(), 0);
        ASSERT_TRUE(sheet->SelectPage(sheet->m_pLUParam));
        Type(sheet->m_pLUParam->m_pBus[3], "30");
        boxes.Answer(wxYES);
        EXPECT_EQ(CloseBox(*sheet), 0);
        EXPECT_EQ(boxes.LastText(), "Subnet number: -1 - Acceptable range of values 0...65534");
        EXPECT_EQ(sheet->GetBookCtrl()->GetSelection(), 1);
        Type(sheet->m_pLUParam->m_pBus[0], "7");
        boxes.Answer(wxYES);
        EXPECT_EQ(CloseBox(*sheet), wxID_OK);
    }
    EXPECT_EQ(lift->m_SubNet, 7);
    EXPECT_EQ(lift->m_Addr, 30);
    // The insert command makes the element; the sheet wrote none.
    EXPECT_EQ(lift->XMLNodeG(), nullptr);
    house->m_Child.push_back(lift.release());
    // The next new lift: the address after, then 31 stays 31.
    for (int expected : {31, 31})
    {
        CLift next(house);
        next.m_Name = L"9";
        auto sheet = Open(&next, 0);
        EXPECT_EQ(sheet->m_pLUParam->m_pBus[3]->GetValue(), wxString::Format("%d", expected));
        EXPECT_EQ(sheet->m_pLUParam->m_pBus[0]->GetValue(), "7");
        boxes.Answer(wxYES);
        EXPECT_EQ(CloseBox(*sheet), wxID_OK);
    }
    // A new lift with the name of a lift of the house is refused.
    CLift twin(house);
    twin.m_Name = L"1";
    auto sheet = Open(&twin, 0);
    Type(sheet->m_pLUParam->m_pBus[3], "20");
    boxes.Answer(wxYES);
    EXPECT_EQ(CloseBox(*sheet), 0);
    EXPECT_EQ(boxes.LastText(), "Specified entrance already use");
}

TEST_F(LiftSheet, SettingsModeSavesTheReferenceDataAndTheStopsOnly)
{
    lifts.mode = 1;
    lifts.custom = true;
    CLift* lift = L(1001);
    auto sheet = Open(lift);
    // The reference page is filled from the start; its lists stay empty outside
    // administrator mode.
    PanelRefParam& ref = *sheet->m_pRefParam;
    auto* owner = static_cast<wxComboBox*>(ref.m_pRows[0]);
    EXPECT_EQ(owner->GetValue(), "City");
    EXPECT_EQ(owner->GetCount(), 0u);
    Type(owner, "Council");
    // What a settings user cannot reach does not reach the lift either.
    sheet->m_Name = "changed";
    sheet->m_SIPAddr = "sip:x@y";
    ASSERT_TRUE(sheet->SelectPage(sheet->m_pNameStops));
    Type(sheet->m_pNameStops->m_pUnder, "0");
    TavrMessageBoxScript boxes;
    boxes.Answer(wxYES);
    EXPECT_EQ(CloseBox(*sheet), wxID_OK);
    EXPECT_EQ(Attr(*lift, "Owner"), "Council");
    EXPECT_EQ(Attr(*lift, "TotLvlUnder"), "<absent>");
    EXPECT_EQ(Attr(*lift, "Name"), "1");
    EXPECT_EQ(Attr(*lift, "SIPAddr"), "<absent>");
    EXPECT_TRUE(lift->m_Modify);
    EXPECT_EQ(edit.liftSettings, 1);
    // The owner is offered as the last value to the next sheet, for any lift.
    auto next = Open(L(1003));
    EXPECT_EQ(static_cast<CLastBox*>(next->m_pRefParam->m_pRows[0])->Last(), "Council");
    EXPECT_TRUE(static_cast<CLastBox*>(next->m_pRefParam->m_pRows[1])->Last().empty());
    EXPECT_EQ(CloseBox(*next), wxID_CANCEL);
}

TEST_F(LiftSheet, TheReferenceListsAndTheStopNames)
{
    auto sheet = Open(L(1004));
    PanelRefParam& ref = *sheet->m_pRefParam;
    auto* owner = static_cast<wxComboBox*>(ref.m_pRows[0]);
    ASSERT_EQ(owner->GetCount(), 2u);
    EXPECT_EQ(owner->GetString(0), "City");
    EXPECT_EQ(owner->GetString(1), "Housing");
    auto* year = static_cast<wxComboBox*>(ref.m_pRows[8]);
    ASSERT_EQ(year->GetCount(), 3u);
    EXPECT_EQ(year->GetString(0), "2011");
    EXPECT_EQ(year->GetString(2), "1998");
    // The registration number and the factory number are plain entries.
    EXPECT_EQ(dynamic_cast<wxComboBox*>(ref.m_pRows[3]), nullptr);
    EXPECT_EQ(dynamic_cast<wxComboBox*>(ref.m_pRows[16]), nullptr);

    ASSERT_TRUE(sheet->SelectPage(sheet->m_pNameStops));
    PanelNameStops& stops = *sheet->m_pNameStops;
    EXPECT_EQ(stops.m_pList->GetItemCount(), 99);
    EXPECT_EQ(stops.m_pList->GetItemText(98, 1), "99");
    TavrMessageBoxScript boxes;
    EXPECT_FALSE(EditStop(stops, 0, "B12 "));
    EXPECT_EQ(boxes.LastText(), "Name must not contain more than 3 characters");
    EXPECT_TRUE(stops.m_pList->GetItemText(0, 0).empty());
    Type(stops.m_pUnder, "11");
    EXPECT_FALSE(sheet->SelectPage(sheet->m_pVideo));
    EXPECT_EQ(boxes.LastText(), "Number of floors under ground floor: 11 - Acceptable range of values 0...10");
    Type(stops.m_pUnder, "0");
    EXPECT_TRUE(EditStop(stops, 1, "B"));
    EXPECT_TRUE(sheet->SelectPage(sheet->m_pVideo));
    EXPECT_EQ(sheet->m_NameFloor, ";B");
    boxes.Answer(wxNO);
    EXPECT_EQ(CloseBox(*sheet), wxID_CANCEL);
}

TEST_F(LiftSheet, TheLiftDialogsOpenTheSheet)
{
    // The opener every view, menu and tree command goes through.
    lifts.mode = 2;
    int seen = 0;
    SetDialogRunner([&](wxDialog& d) {
        ++seen;
        EXPECT_NE(dynamic_cast<EditLift*>(&d), nullptr);
        return CloseBox(d);
    });
    EXPECT_EQ(CLiftDialogs::Get().EditLift(frame, 1, *L(1002)), wxID_CANCEL);
    SetDialogRunner(nullptr);
    EXPECT_EQ(seen, 1);
}

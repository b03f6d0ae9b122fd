// Page behaviours that need the window: the link editor from the list, a page that refuses
// to be left, the link states asked record by record, and closing the connection.
#include "pages/OneDirect.h"
#include "UnitRun.h"
#include "pages/PageOwn.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>

#include <vector>

using namespace tessgui;

namespace {

class TessPageRun : public UnitRun
{
protected:
    void TearDown() override
    {
        COneDirect::s_Run = [](COneDirect& dlg) { return dlg.ShowModal(); };
        UnitRun::TearDown();
    }
};

TEST_F(TessPageRun, TheLinkEditorInsertsIntoTheFirstFreeRecordAfterItsChecks)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineFrame* f = Frame();
    SelectPage(f->m_PageDirect);
    CListDirect* list = f->m_PageDirect->m_pListDirect;
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_TRUE(f->m_PageDirect->m_pBtnInsert->IsEnabled());
    std::vector<wxString> seen;
    COneDirect::s_Run = [&](COneDirect& dlg) {
        dlg.InitDialog();
        // An erased record opens with its defaults; the identifier of another row is refused.
        seen.push_back(dlg.m_pEditData->GetValue() + wxS("/") + dlg.m_pEditVoice->GetValue());
        dlg.m_pEditIdent->SetValue(wxS("2001"));
        dlg.m_pEditIP->SetValue(wxS("192.168.5.5"));
        EXPECT_FALSE(dlg.TryClose());
        seen.push_back(m_Boxes.LastText());
        dlg.m_pEditIdent->SetValue(wxS("3001"));
        EXPECT_TRUE(dlg.TryClose());
        return dlg.GetReturnCode();
    };
    wxCommandEvent e;
    f->m_PageDirect->OnBnClickedInsertDirect(e);
    Pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], wxS("48000/48001"));
    EXPECT_EQ(seen[1], _W_(IDS_IDENT_IN_OTHER_LINK));
    const std::vector<unsigned char> rec(App().m_Image.Data() + 1600, App().m_Image.Data() + 1614);
    EXPECT_EQ(rec, (std::vector<unsigned char>{1, 0, 0xB9, 0x0B, 0, 5, 0xBB, 0x80, 0xBB, 0x81, 192, 168, 5, 5}));
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_TRUE(f->m_BtnSave->IsEnabled());
}

// A refused entry's box names its field (it read ": 48001 - bad value IPv4 address", a port
// typed into an address field, with no name at all).
TEST_F(TessPageRun, TheLinkEditorsRefusalsNameTheirFields)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineFrame* f = Frame();
    SelectPage(f->m_PageDirect);
    std::vector<std::string> told;
    COneDirect::s_Run = [&](COneDirect& dlg) {
        dlg.InitDialog();
        dlg.m_pCheckAlter->SetValue(true);
        wxCommandEvent tick(wxEVT_CHECKBOX);
        dlg.OnBnClickedExistAlter(tick);
        struct Case
        {
            wxTextCtrl* field;
            const char* text;
        };
        const Case cases[] = {{dlg.m_pEditIP, "48001"},   {dlg.m_pEditAltIP, "10.0.0"}, {dlg.m_pEditData, "p48"},
                              {dlg.m_pEditVoice, "x"},    {dlg.m_pEditIdent, ""},       {dlg.m_pEditReturn, "5m"}};
        for (const Case& c : cases) {
            const wxString before = c.field->GetValue();
            c.field->SetValue(wxString::FromUTF8(c.text));
            m_Boxes.Clear();
            m_Boxes.Answer(wxOK);
            m_Boxes.Answer(wxYES);  // go on with the dialog
            EXPECT_FALSE(dlg.TryClose());
            told.push_back(m_Boxes.Calls().empty() ? std::string() : m_Boxes.Calls().front().text.utf8_string());
            c.field->SetValue(before);
        }
        return wxID_CANCEL;
    };
    wxCommandEvent e;
    f->m_PageDirect->OnBnClickedInsertDirect(e);
    Pump();
    EXPECT_EQ(told, (std::vector<std::string>{
                        "Основная связь, IP адрес: 48001 - Неверное значение IPv4 адреса",
                        "Альтернативная связь, IP адрес: 10.0.0 - Неверное значение IPv4 адреса",
                        "Порт данных: p48 - Недопустимое значение",
                        "Порт звука: x - Недопустимое значение",
                        "Идентификатор соседа:  - Недопустимое значение",
                        "Время возврата на основную связь: 5m - Недопустимое значение",
                    }));
}

// "Specified network" and "Static connection" of a unit whose memory does not mark them in
// effect (a fresh unit's, repaired) used to be ticked and gone again once the page was left,
// without a word: the page offers them only when the unit keeps them, and says why not.
// A port of the unit's own typed past its two bytes is refused on leaving the page, told
// with its field's range, and the image keeps what it held: 70000 was kept as 4464, and
// 65535 would read back as the unit's mark of none (46000).
TEST_F(TessPageRun, AnOwnPortPastItsTwoBytesIsRefusedOnLeavingThePage)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    COwn* own = Frame()->m_PageOwn;
    SelectPage(own);
    auto image = [] { return std::vector<unsigned char>(App().m_Image.Data(), App().m_Image.Data() + CUnitImage::s_Size); };
    const wxString range = wxS(" - ") + _W_(25002) + wxS(" 0...65534");
    for (const char* text : {"70000", "65535", "4294967296", "99999999999999999999"})
    {
        SCOPED_TRACE(text);
        const wxString kept = own->m_EditDataPort->GetValue();
        own->m_EditDataPort->SetValue(wxString::FromUTF8(text));
        m_Boxes.Clear();
        m_Boxes.Answer(wxOK);
        const std::vector<unsigned char> before = image();
        EXPECT_FALSE(own->KillActive());
        ASSERT_EQ(m_Boxes.Count(), 1u);
        EXPECT_EQ(m_Boxes.LastText().utf8_string(),
                  (_W_(IDS_OWN_DATA_PORT) + wxS(": ") + wxString::FromUTF8(text) + range).utf8_string());
        EXPECT_EQ(image(), before);
        own->m_EditDataPort->SetValue(kept);
    }
    // The field's top is taken and kept as it was typed.
    own->m_EditDataPort->SetValue(wxS("65534"));
    EXPECT_TRUE(own->KillActive());
    EXPECT_EQ(App().m_Image.Data()[1281], 0xFF);
    EXPECT_EQ(App().m_Image.Data()[1282], 0xFE);
}

TEST_F(TessPageRun, TheWiFiChoicesAreKeptOrThePageSaysWhyNot)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> flags;  // image bytes 1920 and 1921
        bool kept;
    };
    const Case cases[] = {
        {"fresh unit", {0xFF, 0xFF}, false},
        {"flags without the valid mark", {0x01, 6}, false},
        {"flags with the valid mark", {0xE1, 6}, true},
    };
    StartUnit(false);
    StartApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> image = tesstest::ProgrammedImage();
        std::copy(c.flags.begin(), c.flags.end(), image.begin() + 1920);
        m_Unit->Memory().SetImage(image);
        ConnectIP();
        TessarineFrame* f = Frame();
        CWiFi* w = f->m_PageWiFi;
        SelectPage(w);
        if (!w->m_CheckExt->GetValue()) {
            Click(w->m_CheckExt);
            Type(w->m_EditExtSSID, wxS("yard"));
        }
        EXPECT_EQ(w->m_CheckSpecified->IsEnabled(), c.kept);
        EXPECT_EQ(w->m_CheckStatic->IsEnabled(), c.kept);
        EXPECT_EQ(w->m_NoteChoices->IsShown(), !c.kept);
        wxString note = w->m_NoteChoices->GetLabel();
        note.Replace("\n", " ");  // wrapped to the column
        EXPECT_EQ(note, _W_(IDS_WIFI_NOT_KEPT));
        if (c.kept) {
            Click(w->m_CheckSpecified);
            Click(w->m_CheckStatic);
            Type(w->m_EditStatic[0], wxS("10.0.0.7"));
        }
        SelectPage(f->m_PageDescriptor);
        SelectPage(w);
        EXPECT_EQ(w->m_CheckSpecified->GetValue(), c.kept);
        EXPECT_EQ(w->m_CheckStatic->GetValue(), c.kept);
        EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
        Click(Page()->m_BtnConnect);
        ASSERT_TRUE(WaitFor([&] { return Frame()->GetBookCtrl()->GetPageCount() == 1; }));
    }
}

TEST_F(TessPageRun, APageWithAValueOutOfRangeIsNotLeft)
{
    WriteSettings({{"OpenLink", 1}});
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineFrame* f = Frame();
    SelectPage(f->m_PageLink);
    Type(f->m_PageLink->m_Edit[8], wxS("121"));
    f->GetBookCtrl()->SetSelection(static_cast<size_t>(f->GetBookCtrl()->FindPage(f->m_PageVoice)));
    Pump();
    EXPECT_EQ(f->CurrentPage(), f->m_PageLink) << ErrorLog();
    EXPECT_EQ(m_Boxes.LastText(), wxS("AutoDog 2..120"));
    // Save stops there too, and nothing reaches the unit.
    wxCommandEvent e;
    f->OnApply(e);
    Pump();
    EXPECT_EQ(m_Boxes.Count(), 2u);
    EXPECT_EQ(m_Unit->GetStats().restarts, 0);
}

// A unit whose stored number of negative floors is out of the page's range (255: never
// set): the page shows the unit's value as the unit's, may be left with it untouched (the
// byte stays as it was, and Save stays off), and checks only what the person types.
TEST_F(TessPageRun, TheSpeechInformerPageKeepsTheUnitsOutOfRangeValueUntilItIsChanged)
{
    StartUnit(false);
    m_Unit->Memory().SetBytes(1123, {255});
    StartApp();
    ConnectIP();
    TessarineFrame* f = Frame();
    TessarineApp& app = wxGetApp();
    EXPECT_FALSE(f->m_BtnSave->IsEnabled());
    SelectPage(f->m_PageRIN);
    EXPECT_EQ(f->m_PageRIN->m_EditFloors->GetValue(), wxS("255"));
    EXPECT_TRUE(f->m_PageRIN->m_NoteFloors->IsShown());
    EXPECT_FALSE(f->m_BtnSave->IsEnabled()) << "nothing was changed yet";
    if (const char* dir = std::getenv("TESSARINE_SHOT_DIR")) {
        EXPECT_TRUE(Shot(f, std::string(dir) + "/rin-unit-value.png"));
    }
    SelectPage(f->m_PageVoice);
    EXPECT_EQ(f->CurrentPage(), f->m_PageVoice);
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText().utf8_string();
    EXPECT_EQ(app.m_Image.Data()[1123], 255);
    EXPECT_FALSE(f->m_BtnSave->IsEnabled());

    // What the person types is checked: 6 is refused with the range, 3 is taken.
    struct Case
    {
        const wchar_t* typed;
        bool left;
        int stored;
    } cases[] = {{L"6", false, 255}, {L"255", false, 255}, {L"3", true, 3}};
    for (const Case& c : cases) {
        SelectPage(f->m_PageRIN);
        ASSERT_EQ(f->CurrentPage(), f->m_PageRIN);
        Type(f->m_PageRIN->m_EditFloors, c.typed);
        SelectPage(f->m_PageVoice);
        EXPECT_EQ(f->CurrentPage() == f->m_PageVoice, c.left) << c.typed;
        EXPECT_EQ(app.m_Image.Data()[1123], c.stored) << c.typed;
        if (!c.left) {
            EXPECT_NE(m_Boxes.LastText().Find(wxS("0...5")), wxNOT_FOUND) << m_Boxes.LastText().utf8_string();
        }
        EXPECT_TRUE(f->m_BtnSave->IsEnabled()) << c.typed;
    }
    EXPECT_FALSE(f->m_PageRIN->m_NoteFloors->IsShown()) << "the value is the person's now";
}

TEST_F(TessPageRun, LinkStatesAreAskedRecordByRecordAndShownOnceAllAreIn)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineFrame* f = Frame();
    // Without the Parameters switch that page stays out of the set.
    EXPECT_EQ(f->GetBookCtrl()->FindPage(f->m_PageLink), wxNOT_FOUND);
    m_Unit->Memory().ClearRecords();
    SelectPage(f->m_PageDirect);
    ASSERT_TRUE(WaitFor([&] { return f->m_PageDirect->m_pListStatus->GetItemCount() == 2; }));
    std::vector<std::pair<int, int>> asks;
    for (const auto& a : m_Unit->Memory().Asks())
        if (a.first == 5)
            asks.push_back(a);
    EXPECT_EQ(asks, (std::vector<std::pair<int, int>>{{5, 1}, {5, 2}, {5, 3}}));
    EXPECT_EQ(f->m_PageDirect->m_pListStatus->GetItemText(1, 2), wxS("2002"));
}

TEST_F(TessPageRun, DisconnectingTellsTheUnitAndTakesThePagesAway)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    EXPECT_EQ(Frame()->GetBookCtrl()->GetPageText(0), _W_(IDS_DISCONNECTION));
    Click(Page()->m_BtnConnect);
    // Two close-link packets to the unit, one more to node 0.
    ASSERT_TRUE(WaitFor([&] { return m_Unit->GetStats().closed == 2; }));
    EXPECT_EQ(m_Unit->GetStats().misaddressed, 1);
    EXPECT_EQ(Frame()->GetBookCtrl()->GetPageCount(), 1u);
    EXPECT_EQ(Frame()->GetBookCtrl()->GetPageText(0), _W_(IDS_CONNECTION));
    EXPECT_FALSE(App().m_RelayV7.IsRunning());
    EXPECT_FALSE(App().m_RelayDisp.IsRunning());
    EXPECT_FALSE(Frame()->m_BtnMore->IsEnabled());
    EXPECT_TRUE(Page()->m_EditAddr->IsEnabled());
}

}  // namespace

namespace {

// A state answer that arrives while a setting is being typed refreshes the state only.
TEST_F(TessPageRun, AStateAnswerLeavesWhatIsBeingTypedAlone)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineFrame* f = Frame();
    SelectPage(f->m_PageG4);
    ASSERT_TRUE(WaitFor([&] { return !f->m_PageG4->m_St[0]->GetValue().empty(); }));
    Type(f->m_PageG4->m_EditApn, wxS("typed.apn"));
    std::vector<unsigned char> state = CUnitMemory::DefaultG4();
    state[67] = 31;
    m_Unit->Memory().SetStatus(36, state);
    wxCommandEvent e;
    f->m_PageG4->OnBnClickedRefresh(e);
    ASSERT_TRUE(WaitFor([&] { return f->m_PageG4->m_St[5]->GetValue() == wxS("-51dBm"); }));
    EXPECT_EQ(f->m_PageG4->m_EditApn->GetValue(), wxS("typed.apn"));
    SelectPage(f->m_PageDirect);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(App().m_Image.Data() + 1948)), "typed.apn");
}

}  // namespace

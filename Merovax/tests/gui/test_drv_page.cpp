// The driver page against the stand-in configuration interface: the structure fetched on
// activation, the tree's texts and icons, the stored tree position, saving, and the tree's
// commands that change the structure through their dialogs and send it with Apply.
#include "DrvGuiSupport.h"

#include "network/DialNetLink.h"
#include "network/DialSlot.h"
#include "network/DialSubNet.h"
#include "network/DialUM.h"
#include "strings/DrvRes.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

using namespace merovaxgui;

namespace {

using DrvPage = DrvGui;

TEST_F(DrvPage, ActivationLoadsTheStructureIntoTheTree)
{
    Open();
    EXPECT_EQ(Summaries(*m_Server).back(), "GET GetConfigDrv");
    const std::vector<std::string> expected = {
        "1|North (1)|1",
        "2|NM   0 Server|6",
        "3|slot  5->ZOD-E (Ethernet)|24",
        "4|to NM   2|16",
        "4|to NM   3|16",
        "4|to NM   4|16",
        "3|slot  8->Pult|3",
        "2|NM   2|8",
        "3|slot  6->CLB|10",
        "3|slot  7<-ZOD-E (Ethernet) (from NM 0)|21",
        "2|NM   3 Hall|4",
        "3|slot  2->EBU|32",
        "3|slot  7<-ZOD-E (Ethernet) (from NM 0)|21",
        "2|NM   4|4",
        "3|slot  1->ZOD (to NM 5)|13",
        "3|slot  7<-ZOD-E (Ethernet) (from NM 0)|21",
        "2|NM   5|4",
        "3|slot  3<-ZOD (from NM 4)|12",
        "1|South (2)|0",
        "2|NM   1|6",
        "3|slot  8->Pult|3",
    };
    EXPECT_EQ(Items(), expected);
    EXPECT_EQ(Page()->PortList()->GetCount(), 2u);
    EXPECT_EQ(Page()->PortList()->GetValue(), "ttyUSB1");
    EXPECT_EQ(Page()->InSlider()->GetValue(), 5);
    EXPECT_EQ(Page()->OutSlider()->GetValue(), 9);
    EXPECT_FALSE(Tree()->m_Modify);

    // The tree's position is stored on leaving and comes back with the next activation.
    Focus(Model().FindBlok(1, 3, 2));
    EXPECT_EQ(Tree()->GetFocusStr(), "1,3,2");
    ASSERT_TRUE(Page()->KillActive());
    EXPECT_EQ(m_Boxes->Count(), 0u) << "nothing changed: nothing asked";
    Page()->SetActive();
    void* node = nullptr;
    EXPECT_EQ(Tree()->GetFocus(node), CDispCfg::nodeSlot);
    EXPECT_EQ(node, Model().FindBlok(1, 3, 2));
    wxConfigBase::Get()->SetPath("/ParamDrv");
    EXPECT_EQ(wxConfigBase::Get()->Read("FocusItem", wxString()), "1,3,2");

    // A slider moved by the keyboard counts as a change: leaving asks, Yes saves the levels.
    Page()->InSlider()->SetValue(3);
    wxCommandEvent moved(wxEVT_SLIDER, Page()->InSlider()->GetId());
    Page()->InSlider()->GetEventHandler()->ProcessEvent(moved);
    EXPECT_TRUE(Model().IsModify());
    m_Boxes->Answer(wxYES);
    ASSERT_TRUE(Page()->KillActive());
    // The save, then what the server holds after it, read back.
    ASSERT_EQ(LastSummaries(*m_Server, 2), (std::vector<std::string>{"POST SetConfigDrv", "GET GetConfigDrv"}));
    EXPECT_NE(m_Server->Document("ConfigDrv").find("VolumIn=\"3\""), std::string::npos);
    EXPECT_FALSE(Model().IsModify());
    Close();
}

TEST_F(DrvPage, AnAnswerThatDoesNotParseKeepsTheTree)
{
    Open();
    const std::vector<std::string> before = Items();
    m_Server->SetDocument("ConfigDrv", "<Disp");
    Page()->SetActive();
    EXPECT_EQ(Items(), before);
    ASSERT_GE(m_Boxes->Count(), 1u);
    EXPECT_EQ(m_Boxes->LastText(), "Error loadXML");
    // A refusal of the server says so.
    m_Server->CommandAnswer("GetConfigDrv", 500, "");
    Page()->SetActive();
    EXPECT_EQ(m_Boxes->LastText(), _W_(IDD_ERR_GET_DRV) + "\n" + wxString::Format(_W_(IDS_CFG_REFUSED), 500));
    EXPECT_EQ(Items(), before);
    Close();
}

// Structure commands through their dialogs: the dialog's fields are filled as a user does,
// then closed with Yes.
TEST_F(DrvPage, StructureCommandsEditAndApplySendsTheStructure)
{
    Open();
    int opened = 0;
    std::function<void(wxDialog*)> fill;
    ModalAnswers answers([&](wxDialog* d) {
        ++opened;
        fill(d);
        m_Boxes->Answer(wxYES);
        return static_cast<CNetNodeDialog*>(d)->Confirm();
    });

    // A subnet: the first free number, its name typed.
    fill = [](wxDialog* d) {
        auto* s = dynamic_cast<CDialSubNet*>(d);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->m_NumberField->GetValue(), "3");
        s->m_NameField->SetValue("East");
    };
    Tree()->UnselectAll();
    Tree()->RunCommand(IDM_INSERT_PULT);
    ASSERT_NE(Model().FindPult(3), nullptr);
    EXPECT_TRUE(Tree()->m_Modify);
    void* node = nullptr;
    EXPECT_EQ(Tree()->GetFocus(node), CDispCfg::nodePult);
    EXPECT_EQ(node, Model().FindPult(3));

    // A monoblock unit in it: slots 6 and 7 made, both new.
    fill = [](wxDialog* d) {
        auto* u = dynamic_cast<CDialUM*>(d);
        ASSERT_NE(u, nullptr);
        u->m_NumberField->SetValue("1");
        u->m_MonoBox->SetValue(true);
        wxCommandEvent click(wxEVT_CHECKBOX);
        u->OnMono(click);
        u->m_KindList->SetSelection(0);
    };
    Tree()->RunCommand(IDM_INSERT_UM);
    ASSERT_NE(Model().FindBlok(3, 1, 7), nullptr);
    EXPECT_EQ(Model().FindBlok(3, 1, 7)->m_TypSlot, CSlot::slotVUVEthInp);
    EXPECT_TRUE(CDispCfg::Par(Model().FindBlok(3, 1, 6))->m_NewSlot);

    // A console slot in a new unit of subnet 3: the computer choice offers 8 and 9.
    fill = [](wxDialog* d) {
        auto* u = dynamic_cast<CDialUM*>(d);
        u->m_NumberField->SetValue("0");
    };
    Focus(Model().FindPult(3));
    Tree()->RunCommand(IDM_INSERT_UM);
    ASSERT_NE(Model().FindUM(3, 0), nullptr);
    fill = [](wxDialog* d) {
        auto* s = dynamic_cast<CDialSlot*>(d);
        ASSERT_NE(s, nullptr);
        s->m_KindList->SetSelection(2);
        wxCommandEvent e(wxEVT_COMBOBOX);
        s->OnCbnSelchangeTypslot(e);
        ASSERT_EQ(s->m_SlotList->GetCount(), 2u);
        EXPECT_EQ(s->m_SlotList->GetString(0), "8");
        s->m_SlotList->SetSelection(0);
    };
    Focus(Model().FindUM(3, 0));
    Tree()->RunCommand(IDM_INSERT_SLOT);
    ASSERT_NE(Model().FindBlok(3, 0, 8), nullptr);

    // An external link from the software ZOD: units 2, 3 and 4 are linked already and 5 has
    // its line, so none is free; the dialog says so and opens empty.
    const int before = opened;
    Focus(Model().FindBlok(1, 0, 5));
    fill = [](wxDialog* d) {
        auto* l = dynamic_cast<CDialNetLink*>(d);
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(l->m_UnitList->IsListEmpty());
    };
    m_Boxes->Clear();
    Tree()->RunCommand(IDM_INSERT_LINK);
    EXPECT_EQ(opened, before + 1);
    ASSERT_GE(m_Boxes->Count(), 1u);
    EXPECT_EQ(m_Boxes->Calls()[0].text, _W_(IDE_NO_FREE_UM));
    EXPECT_EQ(Model().FindBlok(1, 0, 5)->m_TabLinkNet.size(), 3u) << "nothing confirmed, nothing added";

    // Deleting an incoming slot with its partner is refused; the outgoing line takes its
    // partner along.
    m_Boxes->Clear();
    Focus(Model().FindBlok(1, 5, 3));
    Tree()->RunCommand(IDM_DELETE_SLOT);
    EXPECT_EQ(m_Boxes->LastText(), _W_(IDE_SLOT_HAS_IN));
    Focus(Model().FindBlok(1, 4, 1));
    m_Boxes->Answer(wxYES);
    Tree()->RunCommand(IDM_DELETE_SLOT);
    EXPECT_EQ(Model().FindBlok(1, 4, 1), nullptr);
    EXPECT_EQ(Model().FindBlok(1, 5, 3), nullptr);
    // Units no link reaches any more would stop the save: they go too.
    for (CUM* u : {Model().FindUM(1, 5), Model().FindUM(3, 1)})
    {
        Focus(u);
        m_Boxes->Answer(wxYES);
        Tree()->RunCommand(IDM_DELETE_UM);
    }
    EXPECT_EQ(Model().FindUM(1, 5), nullptr);
    EXPECT_EQ(Model().FindUM(3, 1), nullptr);

    // Renumbering subnet 1 clones its software slot's configuration on the server.
    m_Server->SetSlotDocument(1, 0, 5, "<TabLinkVUV LimitLog=\"9\"/>");
    fill = [](wxDialog* d) { static_cast<CDialSubNet*>(d)->m_NumberField->SetValue("7"); };
    Focus(Model().FindPult(1));
    Tree()->RunCommand(IDM_EDIT_PULT);
    ASSERT_NE(Model().FindPult(7), nullptr);
    EXPECT_EQ(Summaries(*m_Server).back(),
              "POST CloneConfigSlot?net_orig=1&um_orig=0&slot_orig=5&net_dest=7&um_dest=0&slot_dest=5");
    EXPECT_EQ(m_Server->SlotDocument(7, 0, 5), "<TabLinkVUV LimitLog=\"9\"/>");

    // Apply: the structure as the tree shows it reaches the server, the marks are cleared.
    EXPECT_EQ(Tree()->MenuOfFocus().back(), IDM_APPLY);
    m_Boxes->Answer(wxYES);
    Tree()->RunCommand(IDM_APPLY);
    // The save, then what the server holds after it, read back.
    ASSERT_EQ(LastSummaries(*m_Server, 2), (std::vector<std::string>{"POST SetConfigDrv", "GET GetConfigDrv"}));
    EXPECT_FALSE(Tree()->m_Modify);
    EXPECT_FALSE(CDispCfg::Par(Model().FindBlok(3, 0, 8))->m_NewSlot);
    CDispCfg sent;
    drvtest::Load(sent, m_Server->Document("ConfigDrv").c_str());
    EXPECT_EQ(drvtest::Shape(sent), drvtest::Shape(Model()));
    Close();
}

TEST_F(DrvPage, CommandsThatNeedASavedSlotOrAPortRefuse)
{
    Open();
    CSlot* clb = Model().FindBlok(1, 2, 6);
    Focus(clb);
    CDispCfg::Par(clb)->m_NewSlot = true;
    Tree()->RunCommand(IDM_PAR_SLOT);
    EXPECT_EQ(m_Boxes->LastText(), _W_(IDE_SAVE_FIRST));
    CDispCfg::Par(clb)->m_NewSlot = false;
    // "Parameters" (of a radio ZOD) is not implemented, and says so.
    Focus(Model().FindBlok(1, 3, 7));
    Tree()->RunCommand(IDM_PAR_MOD);
    EXPECT_EQ(m_Boxes->LastText(), "Not implemented");
    // Without the bus-network port the battery test refuses even with no slot chosen.
    App().m_Domain->UDPDrv = 0;
    Tree()->UnselectAll();
    m_Boxes->Clear();
    Tree()->RunCommand(IDM_TEST_BATTERY);
    ASSERT_EQ(m_Boxes->Count(), 1u);
    EXPECT_EQ(m_Boxes->LastText(), _W_(IDD_NO_DRV_PORT));
    Close();
}

// A service tool is started by its bare name from the search path with its arguments; no
// shell reads them.
TEST_F(DrvPage, ServiceToolsGetTheirArgumentList)
{
    Open();
    const std::string bin = m_Env->Home() + "/stub-bin";
    const std::string out = m_Env->Home() + "/argv.txt";
    // One line per argument, written aside and moved into place: the test never reads half a list.
    WriteFile(bin + "/Idrell",
              "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + out + ".part' && mv '" + out + ".part' '" + out +
                  "'\n",
              0755);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    Focus(Model().FindBlok(1, 3, 7));
    Tree()->RunCommand(IDM_LOAD_PROG_IAP);
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !ReadFile(out).empty(); }));
    EXPECT_EQ(ReadFile(out), "enu\n-n1\n-u3\n-s7\n-p" + std::to_string(m_Peer->Port()) + "\n-q" +
                                 App().m_StrAddrServer + "\n");
    EXPECT_EQ(m_Boxes->Count(), 0u);
    Close();
}

}  // namespace

// The node parameter panels opened from the bus-network tree against scripted bus nodes behind
// the driver port: each reads its node, takes the operator's values and writes exactly the
// words and memory jobs it should before restarting the node; a node that does not confirm
// its writes is not restarted; screenshots of every panel in both languages.
#include "DrvGuiSupport.h"

#include "AlterIP.h"
#include "strings/DrvRes.h"
#include "panels/NodePanels.h"
#include "PanelCLB.h"
#include "ParSlot.h"
#include "ParamCEU.h"
#include "ParamCLB.h"
#include "ParamETH.h"

#include "bus/Dev.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

using namespace merovaxgui;

namespace {

// Packs the first octet into the lowest byte: Ip(10, 0, 9, 2) gives 0x0209000A. The result is a
// signed int, so the callers cast it to unsigned before they compare it or store it in an address.
int Ip(int a, int b, int c, int d)
{
    return a | b << 8 | c << 16 | d << 24;
}

// The type-42 writes (index, value), the job writes (address, bytes) and the restarts the node
// took for unit:slot, in order; `restartLast` when nothing followed the last restart.
struct Taken
{
    std::vector<std::pair<int, int>> words;
    std::vector<std::pair<int, std::vector<unsigned char>>> jobs;
    // Holds the type of each message addressed to the slot, reads included, so an empty list
    // proves that a click sent the node nothing at all.
    std::vector<int> types;
    int restarts = 0;
    // Says more than restarts == 1: a write that arrived after the restart would leave the count
    // right and this flag false.
    bool restartLast = false;
};

// Sorts the node's raw message log into the lists that the tests compare. It reads the log by
// reference without locking, so the caller has to hold the lock that guards it; the result is a
// copy that stays valid after the lock is released.
Taken TakenBy(const std::vector<CMes>& received, int unit, int slot)
{
    Taken t;
    for (const CMes& m : received)
    {
        // Traffic for other slots is dropped before anything is recorded, so it can't clear
        // restartLast either.
        if (m.m_DestUM != unit || m.m_DestSlot != slot)
            continue;
        t.types.push_back(m.m_Typ);
        // Assigned for each message, not only for restarts: the sequence write, restart, read ends
        // with false although one restart was counted.
        t.restartLast = m.m_Typ == CMes::mesRestart;
        if (m.m_Typ == CMes::mesRestart)
            ++t.restarts;
        else if (m.m_Typ == CMes::mesNVRAMAsk && m.m_Len == 10)
        {
            // An ask of length 10 carries a value to write; asks of other lengths show up in types
            // only.
            int index = 0;
            unsigned short value = 0;
            // The last four of the ten bytes (offset 6 to 9) are wrapped in a word message so that
            // the two-argument GetNVRAM can decode index and value. If it can't, the message stays
            // in types but adds no word.
            CMes answer(0, 8, unit, slot, CMes::mesNVRAMWord, m.m_Mes + 6, 4);
            if (answer.GetNVRAM(index, value))
                t.words.push_back({index, value});
        }
        else if (m.m_Typ == CMes::mesNVRAMJob && m[3] == CMes::jobWrite)
        {
            // GetNVRAM is told the size of d and sets n; the copy below takes n bytes from d, so n
            // has to stay within those 100.
            int a = 0, n = 0;
            unsigned char d[100];
            m.GetNVRAM(a, n, d, sizeof d);
            t.jobs.push_back({a, std::vector<unsigned char>(d, d + n)});
        }
    }
    return t;
}

// Runs the tree's command on the focused slot; `drive` works the panel while it is shown, and
// the panel is closed afterwards unless `drive` has ended it.
template <class Panel>
void RunPanel(CTreeDev* tree, int command, const std::function<void(Panel*)>& drive)
{
    // Set by the first dialog of the expected class. A dialog of another class, or a second one of
    // the same class, is cancelled at once, so an unexpected dialog can't block the test in its
    // modal loop.
    bool seen = false;
    ModalAnswers hook([&](wxDialog* d) {
        auto* p = dynamic_cast<Panel*>(d);
        if (p == nullptr || seen)
            return static_cast<int>(wxID_CANCEL);
        seen = true;
        // The hook runs before the panel is shown, so the work is queued with CallAfter and runs
        // inside the panel's own modal loop. An ASSERT that fails in `drive` leaves only that
        // function: the panel is still closed and the test goes on after RunPanel.
        p->CallAfter([p, &drive] {
            drive(p);
            if (p->IsModal())
                p->EndModal(wxID_CANCEL);
        });
        // wxID_NONE gives no answer in the dialog's place, so it is shown for real and the queued
        // call gets its loop.
        return static_cast<int>(wxID_NONE);
    });
    // Returns only when the panel has closed. That is why the queued call may hold `drive` by
    // reference, and why callers can read the results of their lambdas right afterwards.
    tree->RunCommand(command);
    EXPECT_TRUE(seen) << "the command opened its panel";
}

// Adds access to the scripted node's message log. The log is shared with the code that serves the
// node, so it is read and cleared under m_NodeLock. A test that already holds the lock clears
// m_Received itself instead of calling Forget().
class DrvPanels : public DrvGui
{
protected:
    // Gives a snapshot of the messages since the last Forget(); messages that arrive later don't
    // change it.
    Taken Took(int unit, int slot)
    {
        std::lock_guard lk(m_NodeLock);
        return TakenBy(m_Node.m_Received, unit, slot);
    }
    // Called just before the step under test, so that the reads a panel makes on opening are not
    // counted among its writes.
    void Forget()
    {
        std::lock_guard lk(m_NodeLock);
        m_Node.m_Received.clear();
    }
};

// Runs the dialog twice on the same slot: first with a node that confirms, where declining must
// send nothing and accepting must write four words and then restart; then with a node that stays
// silent, where the restart must not come.
TEST_F(DrvPanels, TheClbDialogReadsWritesFourWordsAndRestartsOnlyWhenConfirmed)
{
    Clb();
    Open(true, {"-e"});
    CSlot* slot = Model().FindBlok(1, 2, 6);
    Focus(slot);
    RunPanel<CParamCLB>(Tree(), IDM_PARAM_CLB, [&](CParamCLB* d) {
        // The words and the key arrive separately and in the background, so all three are awaited
        // before any field is checked.
        ASSERT_TRUE(PumpUntil([&] {
            unsigned short w;
            return slot->m_NvRam.GetWord(17, w) && slot->m_NvRam.GetWord(2, w) && slot->m_SostCLB.KeyInserted();
        }));
        Pump();
        EXPECT_TRUE(d->GetTitle().EndsWith(" (v01.07)")) << d->GetTitle();
        EXPECT_EQ(d->m_Values.SignalLevel, 2) << "0x05: two bits set";
        EXPECT_EQ(d->m_Slider->GetValue(), 2);
        EXPECT_EQ(d->m_KeyLevel, 2);
        EXPECT_EQ(d->m_KeyRegion, 3);
        EXPECT_EQ(d->m_KeyNumber, -1);
        EXPECT_EQ(d->m_Quartz->GetSelection(), wxNOT_FOUND) << "0xAB is beyond the list";
        d->m_Slider->SetValue(3);  // by the keyboard: the number stays, saving takes the slider
        d->m_Quartz->SetSelection(2);
        d->m_DevLB->SetValue(false);
        d->m_DevIT->SetValue(false);
        d->m_Power60->SetValue(true);
        d->m_Sound->SetSelection(3);
        d->m_View->SetSelection(1);
        Forget();
        // The answer is queued before the click because the question is asked and answered while
        // the click is being handled.
        m_Boxes->Answer(wxNO);
        Click(d->m_Save);
        EXPECT_TRUE(Took(2, 6).types.empty()) << "No sends nothing";
        m_Boxes->Answer(wxYES);
        Click(d->m_Save);
        EXPECT_TRUE(d->m_Slider->IsEnabled());
    });
    const Taken t = Took(2, 6);
    // The whole list is compared, in order: an extra word, a missing one or a changed sequence
    // fails the test.
    const std::vector<std::pair<int, int>> words = {{8, 0x0712}, {13, 0xFD5A}, {16, 0x02CC}, {17, 0x0103}};
    EXPECT_EQ(t.words, words);
    EXPECT_EQ(t.restarts, 1);
    EXPECT_TRUE(t.restartLast);
    {
        // The log shows what was sent; this shows that the node also stored it.
        std::lock_guard lk(m_NodeLock);
        EXPECT_EQ(m_Node.FindSlot(2, 6)->m_Words[16], 0x02CC);
    }

    // A node that takes the writes but never confirms them is not restarted, and says so.
    CNodeDialog::s_ConfirmMs = 300;
    // The confirmation wait was cut to 300 ms for this run, so the silent node is given up on
    // quickly.
    RunPanel<CParamCLB>(Tree(), IDM_PARAM_CLB, [&](CParamCLB* d) {
        Pump();
        {
            // The node is silenced only after the panel has opened. The log is cleared under the
            // same lock, so no message can slip in between the two steps.
            std::lock_guard lk(m_NodeLock);
            m_Node.FindSlot(2, 6)->m_Silent = true;
            m_Node.m_Received.clear();
        }
        m_Boxes->Answer(wxYES);
        Click(d->m_Save);
    });
    // The limit is static and shared by every node dialog in the process; left at 300 it would
    // also shorten the wait in the tests that run later.
    CNodeDialog::s_ConfirmMs = 5000;
    EXPECT_EQ(Took(2, 6).restarts, 0);
    // Only the text before the first parenthesis is compared with the resource string; the word it
    // names is checked separately below. Word 8 is the first of the four that are written.
    EXPECT_TRUE(m_Boxes->LastText().StartsWith(_W_(25118).BeforeFirst('(')));
    EXPECT_NE(m_Boxes->LastText().Find("word 8"), wxNOT_FOUND) << m_Boxes->LastText();
    Close();
}

// Word 8 holds both parts of the controller address, the unit in the low byte and the slot in the
// high byte. The test reads it into two fields, has a bad slot refused and writes the pair back as
// one word.
TEST_F(DrvPanels, TheCeuDialogWritesItsControllerAddress)
{
    {
        std::lock_guard lk(m_NodeLock);
        CBusNode::Slot& s = m_Node.AddSlot(3, 2);
        s.m_TypDev = 44;  // the escalator unit controller
        // 0x05 is unit 5 and 0x0A is slot 10, the two texts expected in the fields below.
        s.m_Words[8] = 0x0A05;
    }
    Open(true, {"-e"});
    Focus(Model().FindBlok(1, 3, 2));
    RunPanel<CParamCEU>(Tree(), IDM_PARAM_CEU, [&](CParamCEU* d) {
        EXPECT_FALSE(d->m_Save->IsEnabled()) << "until word 8 arrives";
        ASSERT_TRUE(PumpUntil([&] { return d->m_Save->IsEnabled(); }));
        // Named by the device it reports, not by a number.
        EXPECT_TRUE(PumpUntil([&] { return d->GetTitle().StartsWith(toWxString(CSlot::nameTypDev(44)) + " (v"); }))
            << d->GetTitle();
        EXPECT_EQ(d->m_UMText->GetValue(), "5");
        EXPECT_EQ(d->m_SlotText->GetValue(), "10");
        Forget();
        // Slot 8 is refused with a message before anything is sent, as the empty log shows.
        d->m_SlotText->SetValue("8");
        Click(d->m_Save);
        EXPECT_EQ(m_Boxes->LastText(), _W_(25056));
        EXPECT_TRUE(Took(3, 2).types.empty());
        d->m_SlotText->SetValue("12");
        d->m_UMText->SetValue("6");
        m_Boxes->Answer(wxYES);
        Click(d->m_Save);
    });
    const Taken t = Took(3, 2);
    // Slot 12 is 0x0C and unit 6 is 0x06, which together make 0x0C06.
    EXPECT_EQ(t.words, (std::vector<std::pair<int, int>>{{8, 0x0C06}}));
    EXPECT_EQ(t.restarts, 1);
    EXPECT_TRUE(t.restartLast);
    Close();
}

TEST_F(DrvPanels, TheSlotDialogEditsOneWordAndTheSpeed)
{
    {
        // Clb() is called before the lock is taken; the lock then covers the changes made through
        // the reference it returned.
        CBusNode::Slot& s = Clb();
        std::lock_guard lk(m_NodeLock);
        s.m_TypDev = 0;
        s.m_VersMajor = 1;
        s.m_VersMinor = 17;
        // The low byte, 01, is the speed choice expected on opening. Saving choice 2 must give
        // 0xAB02, so the high byte AB has to survive the write.
        s.m_Words[13] = 0xAB01;
        s.m_Words[5] = 0x0F0F;
    }
    Open(false, {"-e"});
    CSlot* slot = Model().FindBlok(1, 2, 6);
    Focus(slot);
    // Stays -1 if the dialog is still open after the speed was saved, so it can't be mistaken for
    // wxID_OK.
    int result = -1;
    RunPanel<CParSlot>(Tree(), IDM_PAR_SLOT, [&](CParSlot* d) {
        ASSERT_TRUE(PumpUntil([&] { return d->m_ChoiceSpeed->GetSelection() == 1; }));
        EXPECT_TRUE(d->m_SaveSpeed->IsEnabled()) << "type 0 from 1.17 sets its speed";
        EXPECT_EQ(d->m_AdmUM, 0);
        EXPECT_EQ(d->m_AdmSlot, 8);
        // Nothing read yet: the byte fields offer nothing to write.
        EXPECT_FALSE(d->m_HigHex->IsEditable());
        Forget();
        // An empty word number is no word: refused with the words' range, never word 0.
        Click(d->m_WriteWord);
        EXPECT_EQ(m_Boxes->LastText(), _W_(25080));
        d->m_NumWordText->SetValue("0");
        Click(d->m_WriteWord);
        EXPECT_EQ(m_Boxes->LastText(), _W_(25079));
        // This is 4294967296 + 5: cut to 32 bits it would become 5 and pass as a valid number, so
        // the refusal shows that the whole number is checked.
        d->m_NumWordText->SetValue("4294967301");  // no word 5
        Click(d->m_ReadWord);
        EXPECT_EQ(m_Boxes->LastText(), _W_(25080));
        d->m_NumWordText->SetValue("64");
        Click(d->m_ReadWord);
        EXPECT_EQ(m_Boxes->LastText(), _W_(25080));
        d->m_NumWordText->SetValue("5");
        // A word that has not been read yet is shown as question marks, not as zero.
        EXPECT_EQ(d->m_HigHex->GetValue(), "??");
        // The first click only asks the node. Its answer reaches the slot's copy and the dump, and
        // the second click then brings the value into the byte fields.
        Click(d->m_ReadWord);
        ASSERT_TRUE(PumpUntil([&] {
            unsigned short w;
            return slot->m_NvRam.GetWord(5, w);
        }));
        EXPECT_EQ(d->m_HigHex->GetValue(), "??") << "the fields follow the copy on the next read";
        // Word 5 occupies bytes 10 and 11 of the row, so ten unread bytes stand before its two 0F.
        EXPECT_NE(d->m_Dump->GetValue().Find("00:.. .. .. .. .. .. .. .. .. .. 0F 0F "), wxNOT_FOUND);
        Click(d->m_ReadWord);
        EXPECT_EQ(d->m_LowBin->GetValue(), "00001111");
        // The hex and binary fields of a byte follow each other: 34 becomes 00110100, and the
        // short binary entry 10010 below is 18, shown as hex 12. High 12 and low 34 are then
        // written as 0x1234.
        d->m_LowHex->SetValue("34");
        EXPECT_EQ(d->m_LowBin->GetValue(), "00110100");
        d->m_HigBin->SetValue("10010");
        EXPECT_EQ(d->m_HigHex->GetValue(), "12");
        m_Boxes->Answer(wxYES);
        Click(d->m_WriteWord);
        EXPECT_TRUE(Took(2, 6).words == (std::vector<std::pair<int, int>>{{5, 0x1234}}));
        // The speed: unchanged is refused, a new one is written with a restart.
        Click(d->m_SaveSpeed);
        EXPECT_EQ(m_Boxes->LastText(), _W_(25082));
        d->m_ChoiceSpeed->SetSelection(2);
        m_Boxes->Answer(wxYES);
        // Drops the write of word 5, so that the list checked after the dialog holds the speed
        // write alone.
        Forget();
        Click(d->m_SaveSpeed);
        // The return code has a meaning only once the dialog has ended itself; RunPanel then finds
        // it no longer modal and doesn't end it a second time.
        result = d->IsModal() ? -1 : d->GetReturnCode();
    });
    EXPECT_EQ(result, wxID_OK) << "a speed write ends the dialog";
    const Taken t = Took(2, 6);
    EXPECT_EQ(t.words, (std::vector<std::pair<int, int>>{{13, 0xAB02}}));
    EXPECT_EQ(t.restarts, 1);
    {
        std::lock_guard lk(m_NodeLock);
        EXPECT_EQ(m_Node.FindSlot(2, 6)->m_Words[5], 0x1234);
    }
    Close();
}

// Cell 4 stands for a unit that is present and offers a menu, cell 5 for an absent one with an
// empty menu. A command from the menu of cell 4 must produce exactly three messages in a fixed
// order.
TEST_F(DrvPanels, TheBusPanelShowsPresentUnitsAndExcludesOne)
{
    Clb();
    Open(true, {"-e"});
    CSlot* slot = Model().FindBlok(1, 2, 6);
    Focus(slot);
    RunPanel<CPanelCLB>(Tree(), IDM_PANEL_CLB, [&](CPanelCLB* d) {
        ASSERT_TRUE(PumpUntil([&] { return !d->m_Cells[4]->MenuItems().empty(); }));
        EXPECT_EQ(slot->m_TabDev.FindDev(31) != nullptr, true) << "every address has a device";
        EXPECT_TRUE(d->m_Cells[5]->MenuItems().empty());
        EXPECT_EQ(d->m_Cells[4]->MenuItems().size(), 6u);
        Forget();
        d->m_Cells[4]->Command(25110);
        // The node logs the messages in the background, so the test waits for the third before it
        // compares the list; a fourth that had arrived by then would fail the comparison.
        ASSERT_TRUE(PumpUntil([&] { return Took(2, 6).types.size() >= 3; }));
    });
    const Taken t = Took(2, 6);
    EXPECT_EQ(t.types, (std::vector<int>{CMes::mesExclude, CMes::mesNVRAMAsk, CMes::mesDevState}));
    Close();
}

// A completed first reading enables Save. This test makes sure that the state doesn't carry over
// into a second reading that is still unfinished.
TEST_F(DrvPanels, ReadingTheEthernetDialogAgainHoldsSaveBackUntilTheReadingIsWholeAgain)
{
    {
        std::lock_guard lk(m_NodeLock);
        ScriptEth(m_Node.AddSlot(3, 7));
    }
    Open(true, {"-e"});
    Focus(Model().FindBlok(1, 3, 7));
    RunPanel<CParamETH>(Tree(), IDM_LINK_ADR_ETH, [&](CParamETH* d) {
        Click(d->m_Read);
        ASSERT_TRUE(PumpUntil([&] { return d->m_Save->IsEnabled(); }, 20000));
        // The node goes silent; Read asks everything again, and Save waits for it.
        {
            // With the node silent the second reading can't complete, so Save can't be enabled
            // again by a quick answer before the checks run.
            std::lock_guard lk(m_NodeLock);
            m_Node.FindSlot(3, 7)->m_Silent = true;
        }
        Click(d->m_Read);
        EXPECT_FALSE(d->m_Save->IsEnabled());
        EXPECT_FALSE(d->m_SetFields[0]->IsEnabled());
        // Lets pending events run, then checks once more: Save has to stay disabled afterwards,
        // not just at the moment of the click.
        Pump();
        EXPECT_FALSE(d->m_Save->IsEnabled());
    });
    Close();
}

// Compares the node's memory before and after one save. The dialog sends its records whole, so the
// number of jobs is large, but only the bytes behind the edited values may differ.
TEST_F(DrvPanels, TheEthernetDialogReadsEveryRecordAndWritesBackOnlyWhatChanged)
{
    std::map<int, unsigned char> before;
    {
        std::lock_guard lk(m_NodeLock);
        ScriptEth(m_Node.AddSlot(3, 7));
        // A copy, so the later writes to the node leave it as it was.
        before = m_Node.FindSlot(3, 7)->m_Memory;
    }
    Open(true, {"-e"});
    Focus(Model().FindBlok(1, 3, 7));
    RunPanel<CParamETH>(Tree(), IDM_LINK_ADR_ETH, [&](CParamETH* d) {
        EXPECT_FALSE(d->m_Save->IsEnabled());
        Click(d->m_Read);
        ASSERT_TRUE(PumpUntil([&] { return d->m_Save->IsEnabled(); }, 20000));
        Pump();
        EXPECT_EQ(d->m_Ctrl[0].um->GetValue(), "3");
        EXPECT_EQ(d->m_Ctrl[0].mac->GetValue(), "020000000003");
        EXPECT_TRUE(d->m_Ctrl[1].on->GetValue());
        EXPECT_EQ(d->m_Ctrl[1].ip->GetValue(), "10.0.0.2");
        EXPECT_FALSE(d->m_Ctrl[2].on->GetValue());
        EXPECT_EQ(d->m_Ctrl[2].dataPort->GetValue(), "44000");
        EXPECT_EQ(d->m_InputText->GetValue(), "5");
        EXPECT_EQ(d->m_SetFields[2]->GetValue(), "60") << "byte 47 = 30: 60 s";
        EXPECT_EQ(d->m_Key->GetValue(), "");
        EXPECT_EQ(d->m_Login, "user");
        CSlot* far = d->m_pSlot;
        EXPECT_EQ(far->m_TabLinkVUV.GetItem(1)->m_IPDop1.GetValue(), static_cast<unsigned>(Ip(10, 0, 9, 2)));
        // The status: the mode read (static) is chosen, PPPoE is offered; the counters of link 1.
        ASSERT_TRUE(PumpUntil([&] { return d->m_StatFields[3]->GetValue() == "400"; }));
        EXPECT_EQ(d->m_StatusFields[0]->GetValue(), _W_(25050));
        EXPECT_EQ(d->m_StatusFields[2]->GetValue(), _W_(25053));
        EXPECT_EQ(d->m_StatusFields[3]->GetValue(), "STATIC CONNECT");
        EXPECT_EQ(d->m_StatusFields[10]->GetValue(), "10.0.0.53");
        EXPECT_TRUE(d->m_Static->GetValue());
        EXPECT_TRUE(d->m_Pppoe->IsEnabled());
        EXPECT_FALSE(d->m_LoginText->IsEnabled());
        EXPECT_TRUE(d->GetTitle().EndsWith(toWxString(CSlot::nameTypDev(39)))) << d->GetTitle();
        d->m_Pppoe->SetValue(true);
        // SetValue on a radio button or check box sends no event in wxWidgets. The event is
        // therefore delivered by hand; without it the panel would not react and the password field
        // would stay disabled.
        wxCommandEvent radio(wxEVT_RADIOBUTTON, d->m_Pppoe->GetId());
        d->m_Pppoe->GetEventHandler()->ProcessEvent(radio);
        EXPECT_TRUE(d->m_PasswordText->IsEnabled());
        d->m_PasswordText->SetValue(wxString::FromUTF8("секрет"));
        // A new link 2, with a clash first: the same unit as link 1.
        d->m_Ctrl[2].on->SetValue(true);
        wxCommandEvent tick(wxEVT_CHECKBOX, d->m_Ctrl[2].on->GetId());
        // A check box event carries its new state as its integer, so it has to be set to match the
        // box.
        tick.SetInt(1);
        d->m_Ctrl[2].on->GetEventHandler()->ProcessEvent(tick);
        EXPECT_TRUE(d->m_Ctrl[2].um->IsEnabled());
        d->m_Ctrl[2].um->SetValue("2");
        d->m_Ctrl[2].slot->SetValue("7");
        d->m_Ctrl[2].ip->SetValue("10.0.0.4");
        Forget();
        // A value out of range on the other page: its page is shown.
        d->m_Book->SetSelection(0);
        // The page with the link fields is showing while the bad value is on the other one, so the
        // refusal must also switch from page 0 to page 1. The clash of link 2 with link 1 is
        // already typed in, but the range error is reported first.
        d->m_SetFields[0]->SetValue("0");
        Click(d->m_Save);
        EXPECT_NE(m_Boxes->LastText().Find("1...255"), wxNOT_FOUND) << m_Boxes->LastText();
        EXPECT_EQ(d->m_Book->GetSelection(), 1);
        d->m_SetFields[0]->SetValue("10");
        d->m_Book->SetSelection(0);
        Click(d->m_Save);
        EXPECT_EQ(m_Boxes->LastText(), _W_(25057));
        // Unit 4 removes the clash with link 1 at unit 2, slot 7, so this save goes through.
        d->m_Ctrl[2].um->SetValue("4");
        m_Boxes->Answer(wxYES);
        Click(d->m_Save);
    });
    const Taken t = Took(3, 7);
    EXPECT_EQ(t.restarts, 1);
    EXPECT_TRUE(t.restartLast);
    EXPECT_EQ(t.words, (std::vector<std::pair<int, int>>{
                           {11, 0x5000}, {12, 0x3000}, {19, 0x3908}, {20, 0x0004}, {21, 0x0005}, {22, 0x450A},
                           {23, 0x1EFF}}));
    // 17 records and 17 sets of alternative addresses make 34 jobs; the mode, login and password
    // bring them to 37.
    EXPECT_EQ(t.jobs.size(), 37u) << "17 records and their alternative addresses, the mode, login and password";
    std::map<int, unsigned char> after;
    {
        std::lock_guard lk(m_NodeLock);
        after = m_Node.FindSlot(3, 7)->m_Memory;
    }
    // The memory as the node holds it (unwritten bytes read 0xFF): only link 2 changed.
    std::vector<int> changed;
    for (int a = 0; a < 2048; ++a)
    {
        // count() is asked first because operator[] would insert a zero for an address the node
        // never stored. With 0xFF on both sides, writing 0xFF to such an address counts as no
        // change.
        const auto b = before.count(a) ? before[a] : 0xFF;
        const auto c = after.count(a) ? after[a] : 0xFF;
        if (b != c)
            changed.push_back(a);
    }
    // Filled in ascending order, because the scan above collects the changed addresses that way
    // and the two lists are compared element by element.
    std::vector<int> expected;
    // The record covers 32 bytes, 192 to 223. Its bytes 3 to 9 are addresses 195 to 201, which
    // leaves 25 changed addresses.
    for (int a = 192; a < 224; ++a)
        if (a < 195 || a > 201)  // bytes 3..9 of a record stay 0xFF
            expected.push_back(a);
    // Its alternative addresses were read unset (0xFF) and are written so.
    expected.push_back(832);
    // Covers 877 to 883. The password was set from UTF-8, where its six Cyrillic letters take 12
    // bytes; in the node they take one byte each.
    for (int a = 877; a < 877 + 7; ++a)  // six characters of code page 1251 and a zero
        expected.push_back(a);
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(after[192 + 1], 4);
    EXPECT_EQ(after[832], 2);
    EXPECT_EQ(after[877], 0xF1);  // "с"
    EXPECT_EQ(after[883], 0);
    Close();
}

// Goes through the same panels in each language, with the node's slots set up and the window
// opened and closed anew in each pass.
TEST_F(DrvPanels, ScreenshotsOfEveryPanel)
{
    for (const bool english : {false, true})
    {
        const std::string lang = english ? "enu" : "rus";
        SCOPED_TRACE(lang);
        Clb();
        {
            std::lock_guard lk(m_NodeLock);
            m_Node.AddSlot(3, 2).m_Words[8] = 0x0A05;
            ScriptEth(m_Node.AddSlot(3, 7));
        }
        Open(english, {"-e"});
        // Opens one panel and polls `ready` until its data has arrived. RunPanel is told to accept
        // any wxDialog here, so the casts in the `ready` functions rely on the command opening the
        // matching class. A timeout is reported but doesn't stop the picture from being taken.
        auto shot = [&](CSlot* slot, int command, const std::string& name, const std::function<bool(wxDialog*)>& ready) {
            Focus(slot);
            RunPanel<wxDialog>(Tree(), command, [&](wxDialog* d) {
                EXPECT_TRUE(PumpUntil([&] { return ready(d); }, 20000)) << name;
                EXPECT_TRUE(Screenshot(d, "merovax-panel-" + name + "-" + lang + ".png"));
            });
        };
        CSlot* clb = Model().FindBlok(1, 2, 6);
        shot(clb, IDM_PARAM_CLB, "clb", [&](wxDialog*) {
            unsigned short w;
            return clb->m_NvRam.GetWord(17, w);
        });
        shot(clb, IDM_PANEL_CLB, "bus", [&](wxDialog*) {
            unsigned short w;
            return clb->m_NvRam.GetWord(35, w);
        });
        shot(clb, IDM_PAR_SLOT, "slot", [&](wxDialog* d) {
            return static_cast<CParSlot*>(d)->m_AdmSlot == 8;
        });
        shot(Model().FindBlok(1, 3, 2), IDM_PARAM_CEU, "ceu",
             [&](wxDialog* d) { return static_cast<CParamCEU*>(d)->m_Save->IsEnabled(); });
        shot(Model().FindBlok(1, 3, 7), IDM_LINK_ADR_ETH, "eth", [&](wxDialog* d) {
            auto* e = static_cast<CParamETH*>(d);
            // This condition also starts the reading. While Read is disabled it just waits; when
            // Read is enabled and link 0 doesn't show unit 3 yet, it asks the node. Once the unit
            // is there it asks no more and waits for Save and the first counter.
            if (!e->m_Read->IsEnabled())
                return false;
            if (!e->m_Save->IsEnabled() && e->m_Ctrl[0].um->GetValue() != "3")
            {
                wxCommandEvent none;
                e->OnEthAsk(none);
            }
            return e->m_Save->IsEnabled() && e->m_StatFields[0]->GetValue() == "100";
        });
        // The alternative addresses of link 1.
        CLinkVUV link(1, nullptr);
        link.m_IPDop1.SetValue(static_cast<unsigned>(Ip(10, 0, 9, 2)));
        // The dialog gets a pointer to the local `link`, so it must be gone before `link` leaves
        // scope at the end of the pass.
        auto* alt = new CAlterIP(&link, Dialog());
        alt->Show();
        EXPECT_TRUE(Screenshot(alt, "merovax-panel-alterip-" + lang + ".png"));
        alt->Destroy();
        // Destroy() on a top-level window puts the deletion off until the event loop is idle;
        // pumping here lets it happen before the main window closes.
        Pump();
        Close();
    }
}

}  // namespace

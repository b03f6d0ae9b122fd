// The bus-network unit page against the stand-in configuration interface: the list fetched at
// every activation, its texts, icons and sorts, the filter and its dialog, the context menus,
// the refresh that keeps the selection, and the service tools started with stub programs on
// PATH. Screenshots in both languages.
#include "MerovaxGuiSupport.h"

#include "strings/LURes.h"
#include "pages/PanelZevrLU.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace merovaxgui;

namespace {

// The four units are in an order that matches neither the node numbers nor the versions, so a sort
// has visible work to do. Lift B carries Flags="2" and no Vers, and the tests expect the no-link
// icon and version 0.0.0 for it.
const char* const kUnits =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Status>"
    "<Unit SubNet=\"2\" UM=\"1\" Slot=\"1\" Address=\"1\" TypDev=\"11\" Vers=\"1047\" Note=\"Hall lift\"/>"
    "<Unit SubNet=\"1\" UM=\"5\" Slot=\"2\" Address=\"3\" TypDev=\"11\" Vers=\"100\" Note=\"Lift A\"/>"
    "<Unit SubNet=\"1\" UM=\"5\" Slot=\"2\" Address=\"1\" TypDev=\"11\" Flags=\"2\" Note=\"Lift B\"/>"
    "<Unit SubNet=\"1\" UM=\"4\" Slot=\"1\" Address=\"1\" TypDev=\"11\" Vers=\"99\" Note=\"abc\"/>"
    "</Status>\n";

// Each test brackets its work with Open and Close, and one test may do so several times with
// another language or driver port. The helpers drive the list by sending it events directly, so a
// handler has finished when ClickHeader or Menu returns and the result can be checked at once.
class ZevrPage : public MerovaxGui
{
protected:
    // A udpDrv of 0 stands for a configuration without a driver port. The ASSERT macros need a
    // function that returns void, and a failure ends only Open, not the test that called it.
    void Open(bool english = true, int udpDrv = 6000)
    {
        m_Server = StartStandIn(false, false, ConfigDoc(0, 48000, udpDrv));
        // The document is set before the page is selected, because the selection triggers the
        // fetch.
        m_Server->SetDocument("UnitZevr", kUnits);
        Start(english ? std::vector<std::string>{"enu"} : std::vector<std::string>{});
        ASSERT_TRUE(Connect(*m_Server, false, "::1"));
        const int page = IndexOf(Dialog()->ZevrLU());
        ASSERT_GE(page, 0);
        Book()->SetSelection(static_cast<size_t>(page));
        Pump();
    }
    // Ends one run so that the same test can call Open again. The recorded message boxes are
    // cleared too, while m_Server stays until the next Open replaces it.
    void Close()
    {
        if (MerovaxDialog* d = Dialog())
            d->Destroy();
        Stop();
        m_Boxes->Clear();
    }
    CListUnitsZevr* List() const { return Dialog()->ZevrLU()->List(); }
    // Reads the rows as displayed, so the result reflects the current sort and filter.
    std::vector<std::string> Column(int c) const
    {
        std::vector<std::string> out;
        for (long i = 0; i < List()->GetItemCount(); ++i)
            out.push_back(List()->GetItemText(i, c).utf8_string());
        return out;
    }
    // Clears the old selection first, so that exactly the given rows end up selected; an empty
    // list leaves none. Row numbers go stale after a sort or a filter, which is why callers look
    // rows up by address text.
    void Select(const std::vector<long>& rows)
    {
        for (long i = 0; i < List()->GetItemCount(); ++i)
            List()->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        for (long r : rows)
            List()->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    void ClickHeader(int c)
    {
        wxListEvent e(wxEVT_LIST_COL_CLICK, List()->GetId());
        e.m_col = c;
        List()->GetEventHandler()->ProcessEvent(e);
    }
    void Menu(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        List()->GetEventHandler()->ProcessEvent(e);
    }
    int Image(long row) const
    {
        wxListItem item;
        item.SetId(row);
        // GetItem fills only the fields named in the mask, so the image must be asked for.
        item.SetMask(wxLIST_MASK_IMAGE);
        List()->GetItem(item);
        return item.GetImage();
    }
    std::unique_ptr<CCfgServer> m_Server;
};

TEST_F(ZevrPage, TheListItsSortsAndItsMenus)
{
    Open();
    EXPECT_EQ(Summaries(*m_Server).back(), "GET GetUnitZevr");
    ASSERT_EQ(List()->GetItemCount(), 4);
    // Rows start in document order. The subnet is padded with blanks to five characters and the
    // other parts with zeros, so FindItem needs the leading blanks as well.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"    2:001:01:01", "    1:005:02:03", "    1:005:02:01",
                                                   "    1:004:01:01"}));
    // Vers 1047 is 4 * 256 + 23: the low byte 23 gives 2.3 and the high byte gives the final 4. In
    // the same way 100 gives 10.0.0 and 99 gives 9.9.0.
    EXPECT_EQ(List()->GetItemText(0, 2), "2.3.4");
    EXPECT_EQ(List()->GetItemText(1, 3), "Lift A");
    // The four address parts take one byte each, highest first: 1:5:2:3 is 0x01050203, which is
    // 17105411.
    EXPECT_EQ(List()->UnitAt(1)->Ident.GetBigNode(), 17105411);
    EXPECT_EQ(Image(1), CListUnitsZevr::m_IconLink);
    EXPECT_EQ(Image(2), CListUnitsZevr::m_IconNoLink);

    // By node number, then the units without link first, then by node number again.
    ClickHeader(0);
    EXPECT_EQ(Column(3), (std::vector<std::string>{"abc", "Lift B", "Lift A", "Hall lift"}));
    ClickHeader(0);
    EXPECT_EQ(Column(3), (std::vector<std::string>{"Lift B", "abc", "Lift A", "Hall lift"}));
    ClickHeader(0);
    EXPECT_EQ(Column(3), (std::vector<std::string>{"abc", "Lift B", "Lift A", "Hall lift"}));
    // Versions as texts: 10.0.0 before 9.9.0.
    ClickHeader(2);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"0.0.0", "10.0.0", "2.3.4", "9.9.0"}));

    // Menus by the selection.
    wxString count;
    Select({});
    EXPECT_EQ(List()->MenuFor(count), (std::vector<int>{IDL_REFRESH}));
    Select({0, 1, 2});
    EXPECT_EQ(List()->MenuFor(count), (std::vector<int>{IDL_SELECTED, 0, IDL_REFRESH}));
    EXPECT_EQ(count, "Selected: 3 total: 4");
    const long noLink = List()->FindItem(-1, "    1:005:02:01");
    Select({noLink});
    // A single unit without link gets the same menu as no selection at all.
    EXPECT_EQ(List()->MenuFor(count), (std::vector<int>{IDL_REFRESH}));
    const long liftA = List()->FindItem(-1, "    1:005:02:03");
    Select({liftA});
    EXPECT_EQ(List()->MenuFor(count),
              (std::vector<int>{IDL_NVRAM, IDL_TOOL, IDL_DOVRIN, IDL_WRENLO, IDL_KORDALE, 0, IDL_FIRMWARE,
                                IDL_BATCH_FIRMWARE, 0, IDL_CREATE_FILTER, 0, IDL_REFRESH}));

    // A refresh fetches again, loses the sort and keeps the selected unit selected.
    Menu(IDL_REFRESH);
    EXPECT_EQ(Column(3), (std::vector<std::string>{"Hall lift", "Lift A", "Lift B", "abc"}));
    EXPECT_EQ(List()->GetFocusIdent(), 17105411);
    Close();
}

TEST_F(ZevrPage, TheFilterNarrowsTheRowsAndSurvivesTabChanges)
{
    Open();
    const long liftA = List()->FindItem(-1, "    1:005:02:03");
    Select({liftA});
    wxString count;
    List()->MenuFor(count);
    // The dialog comes filled from the unit; the operator shortens the address.
    std::vector<std::string> shown;
    {
        ModalAnswers answers([&shown](wxDialog* d) {
            auto* f = dynamic_cast<FiltrUnitsZevr*>(d);
            // An unexpected dialog is cancelled, so the test fails on its expectations instead of
            // waiting for an operator.
            if (f == nullptr)
                return static_cast<int>(wxID_CANCEL);
            shown = {f->m_Address.utf8_string(), f->m_Version.utf8_string(), f->m_Note.utf8_string()};
            f->m_Address = "    1:005:";
            f->m_Type.clear();
            f->m_Version.clear();
            f->m_Note.clear();
            return static_cast<int>(wxID_OK);
        });
        Menu(IDL_CREATE_FILTER);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"    1:005:02:03", "10.0.0", "Lift A"}));
    // The address filter matches from the start of the text: "    1:005:" keeps both lifts of unit
    // 5 and drops 1:004 and 2:001.
    EXPECT_EQ(Column(3), (std::vector<std::string>{"Lift A", "Lift B"}));
    // Lift A was selected and is still shown, yet applying the filter leaves no row selected,
    // unlike a refresh.
    EXPECT_EQ(List()->GetSelectedItemCount(), 0);

    // Without the leading blanks the address matches nothing; the menu still offers the
    // filter's change and removal.
    const struct
    {
        const char* address;
        const char* note;
        std::vector<std::string> notes;
    } cases[] = {
        {"1:005:", "", {}},
        {"", "*lift", {"Hall lift"}},
        {"", "Lift", {"Lift A", "Lift B"}},
        {"", "*", {"Hall lift", "Lift A", "Lift B", "abc"}},
    };
    // The cases run in sequence on one filter. Type and version remain empty from the dialog
    // above, so only address and note decide. A note matches from its start and with regard to
    // case: "Lift" misses "Hall lift", and "*lift" finds it but not "Lift A".
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.note);
        ModalAnswers answers([&c](wxDialog* d) {
            auto* f = dynamic_cast<FiltrUnitsZevr*>(d);
            if (f == nullptr)
                return static_cast<int>(wxID_CANCEL);
            f->m_Address = c.address;
            f->m_Note = c.note;
            return static_cast<int>(wxID_OK);
        });
        Menu(IDL_UPDATE_FILTER);
        EXPECT_EQ(Column(3), c.notes);
    }
    Select({});
    EXPECT_EQ(List()->MenuFor(count), (std::vector<int>{IDL_UPDATE_FILTER, IDL_DELETE_FILTER, 0, IDL_REFRESH}));

    // Cancel changes nothing; the filter survives a change of tabs, which fetches again.
    {
        ModalAnswers answers([](wxDialog*) { return static_cast<int>(wxID_CANCEL); });
        Menu(IDL_UPDATE_FILTER);
    }
    // The last case left the note "*", which shows all four rows but still counts as a filter.
    EXPECT_FALSE(List()->IsEmptyFiltr());
    Book()->SetSelection(0);
    Pump();
    Book()->SetSelection(static_cast<size_t>(IndexOf(Dialog()->ZevrLU())));
    Pump();
    EXPECT_EQ(Summaries(*m_Server).back(), "GET GetUnitZevr");
    EXPECT_FALSE(List()->IsEmptyFiltr());
    Menu(IDL_DELETE_FILTER);
    EXPECT_TRUE(List()->IsEmptyFiltr());
    EXPECT_EQ(List()->GetItemCount(), 4);
    Close();
}

TEST_F(ZevrPage, ToolsGetTheBusAddressAndTheDriverPort)
{
    const std::filesystem::path bin = std::filesystem::path(std::getenv("HOME")) / "stubs";
    std::filesystem::create_directories(bin);
    const std::string record = (bin / "runs.txt").string();
    for (const char* program : {"Sorvane", "Kordale"})
    {
        const std::string path = (bin / program).string();
        // The stub appends its name and arguments as one line. The temporary stream closes at the
        // end of this statement, so the script is complete before it is made executable and run.
        std::ofstream(path) << "#!/bin/sh\necho \"" << program << " $@\" >> '" << record << "'\n";
        ::chmod(path.c_str(), 0755);
    }
    // Copied into a string because setenv may invalidate the pointer that getenv returned. The
    // stub directory goes first in PATH, so the stubs win over installed programs of the same
    // name.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    // Before the first tool has run there is no record file; the stream then fails to open and the
    // result is empty, so polling can start at once.
    const auto runs = [&record] {
        std::vector<std::string> out;
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };

    Open(true, 6000);
    Select({List()->FindItem(-1, "    1:005:02:03")});
    wxString count;
    List()->MenuFor(count);
    Menu(IDL_NVRAM);
    Menu(IDL_KORDALE);
    EXPECT_TRUE(PumpUntil([&] { return runs().size() == 2; }));
    auto lines = runs();
    // The two tools run as separate processes and may finish in either order, so the lines are
    // sorted before the comparison.
    std::sort(lines.begin(), lines.end());
    // Address 1:005:02:03 becomes -n1 -u5 -s2 -a3, and -q carries the address the page connected
    // to. The driver port goes to Sorvane as -p and to Kordale as -v.
    EXPECT_EQ(lines, (std::vector<std::string>{"Kordale enu -n1 -u5 -s2 -a3 -v6000 -q::1",
                                               "Sorvane enu -n1 -u5 -s2 -a3 -p6000 -q::1"}));
    Close();

    // Without the driver port: said, and nothing started.
    Open(true, 0);
    const std::size_t before = m_Boxes->Calls().size();
    Menu(IDL_NVRAM);
    ASSERT_EQ(m_Boxes->Calls().size(), before + 1);
    EXPECT_NE(m_Boxes->Calls().back().text.Find("UDP port"), wxNOT_FOUND);
    Close();
    // Still the two runs from the first half, so the refused command added none.
    EXPECT_EQ(runs().size(), 2u);
    ::setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(ZevrPage, ScreenshotsInBothLanguages)
{
    // The language is an argument of the program's start, so each one needs its own Open and
    // Close.
    for (bool english : {true, false})
    {
        const std::string lang = english ? "enu" : "rus";
        SCOPED_TRACE(lang);
        Open(english);
        Dialog()->SetClientSize(wxSize(900, 400));
        Pump();
        EXPECT_TRUE(Screenshot(Dialog(), "merovax-zevr-page-" + lang + ".png"));
        Select({List()->FindItem(-1, "    1:005:02:03")});
        wxString count;
        List()->MenuFor(count);
        ModalAnswers shot([&lang](wxDialog* d) {
            // The call is queued and runs once the dialog's own modal loop is going, when there is
            // a window to capture. wxID_NONE lets the dialog really open, and without EndModal the
            // Menu call below would not return.
            d->CallAfter([d, lang] {
                Pump();
                EXPECT_TRUE(Screenshot(d, "merovax-zevr-filter-" + lang + ".png"));
                d->EndModal(wxID_CANCEL);
            });
            return static_cast<int>(wxID_NONE);
        });
        Menu(IDL_CREATE_FILTER);
        Close();
    }
}

}  // namespace

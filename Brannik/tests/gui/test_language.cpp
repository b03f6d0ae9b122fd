// The node tool in each language under the system locale of the other, against the stand-in
// bus node on a pseudo-terminal: its window before and after a search, the device tree, the
// slot menus, the boxes of the search and the box of an adapter pulled out speak only the
// program's language.
#include "BrannikApp.h"
#include "MainFrame.h"
#include "MmiNode.h"
#include "PanelDrv.h"
#include "TreeDev.h"
#include "TreeRules.h"

#include "language/LanguageWalk.h"
#include "support/TestHome.h"
#include "testsupport/ToolGuiTest.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using tooltest::PumpUntil;

// Names written alike in both languages: the devices' names of the tree, and the words of
// the serial adapter's name in the system (the adapter list shows them as the system has them).
const std::set<std::wstring> kNames = {L"ZIV", L"usb", L"STM", L"node", L"if"};

// The stand-in node's units and slots, with the device in each.
struct NodeSlot
{
    int unit, slot, device;
};
const NodeSlot kSlots[] = {{0, 1, 1}, {0, 2, 39}, {5, 3, 5}, {5, 4, 44}, {12, 0, 53}};

// The labels of the device tree, depth first.
std::vector<wxString> TreeLabels(CTreeDev* tree)
{
    std::vector<wxString> out;
    std::function<void(wxTreeItemId)> walk = [&](wxTreeItemId id) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(id, cookie); c.IsOk(); c = tree->GetNextChild(id, cookie)) {
            out.push_back(tree->GetItemText(c));
            walk(c);
        }
    };
    if (tree->GetRootItem().IsOk())
        walk(tree->GetRootItem());
    return out;
}

// The problems of the tree's labels and of the menus of the node's slots.
std::vector<std::string> CheckTree(MainFrame* frame, bool english)
{
    tavrlang::Walker walker(english, kNames);
    for (const wxString& label : TreeLabels(frame->driverPage->m_Tree))
        walker.Text("tree item", label);
    for (const NodeSlot& s : kSlots)
        for (int id : CBranTreeRules::Menu(s.device))
            walker.Text("slot menu item " + std::to_string(id), _W_(static_cast<unsigned short>(id)));
    return walker.m_Problems;
}

TEST(BrannikLanguage, EveryTextIsInTheProgramsLanguage)
{
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English under ru_RU.UTF-8" : "Russian under C.UTF-8");
        tavrtest::ScopedHome home;
        tavrtest::ResetStringTables();
        tavrtest::WriteTestKeys(home.Path());
        char tmpl[] = "/tmp/brannik-lang-XXXXXX";
        const std::string dir = ::mkdtemp(tmpl);
        ::setenv("TAVR_SERIAL_DIR", dir.c_str(), 1);
        auto node = std::make_unique<CMmiNode>(dir, "usb-STM32_node-if00");
        for (const NodeSlot& s : kSlots)
            node->m_Node.AddSlot(s.unit, s.slot).m_TypDev = s.device;
        node->Start();
        // An adapter that is not a node's: the search reports it in a box.
        std::ofstream(dir + "/usb-other-if00") << "";
        TavrMessageBoxScript boxes;
        tooltest::CommandLine line;
        tavrlang::StartLanguage(english);
        std::vector<std::string> args = {"Brannik"};
        if (english)
            args.push_back("enu");
        line.Set(wxGetApp(), args);
        ASSERT_TRUE(wxGetApp().OnInit());
        MainFrame* frame = wxGetApp().Frame();
        ASSERT_NE(frame, nullptr);
        tooltest::PumpFor(200);
        EXPECT_EQ(CAppStartUI::LanguageEnglish(), english);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, kNames)), "");

        // A search finds the node; the tree shows its units and slots.
        wxCommandEvent click(wxEVT_BUTTON);
        frame->OnBtnFind(click);
        while (!wxGetApp().Core().m_DataReceived && !frame->tryList.empty()) {
            frame->TryTick();
            PumpUntil([] { return wxGetApp().Core().m_DataReceived.load(); }, 1500);
        }
        ASSERT_TRUE(wxGetApp().Core().m_DataReceived);
        ASSERT_TRUE(PumpUntil([&] { return TreeLabels(frame->driverPage->m_Tree).size() >= 7; }, 10000));
        frame->TryTick();
        tooltest::PumpFor(200);
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckShownWindows(english, kNames)), "");
        EXPECT_EQ(tavrlang::Describe(CheckTree(frame, english)), "");
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english)), "");

        // The adapter is pulled out: its box names it and words the system's reason in the
        // program's language too (it used to carry the system locale's words).
        boxes.Clear();
        node.reset();
        ASSERT_TRUE(PumpUntil([&] { return boxes.Count() > 0; }, 5000));
        const wxString lost = boxes.LastText();
        EXPECT_TRUE(lost.StartsWith(english ? "USB port lost usb-STM32_node-if00: 5 - "
                                            : wxString::FromUTF8("Потеряна связь с USB портом usb-STM32_node-if00: 5 - ")))
            << lost.utf8_string();
        EXPECT_EQ(tavrlang::Describe(tavrlang::CheckBoxes(boxes.Calls(), english, kNames)), "");

        frame->Destroy();
        tooltest::Pump();
        wxGetApp().OnExit();
        ::unsetenv("TAVR_SERIAL_DIR");
        std::filesystem::remove_all(dir);
        tavrtest::ResetStringTables();
    }
    tavrlang::StartLanguage(false);
}

}  // namespace

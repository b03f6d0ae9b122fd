// The lift menus as the toolkit shows them: plain items with the command ids and the
// labels of the string tables, separators where the rules put them.
#include "lift/LiftMenu.h"
#include "test_lift_menu_support.h"

#include "text/StringTable.h"

#include <cstdlib>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/menu.h>

using namespace lifttest;

namespace {

// The toolkit is started for the whole program (ZandorGuiToolkit.cpp).
class LiftMenuGui : public LiftFixture
{
};

TEST_F(LiftMenuGui, WorkMenuItemsCarryCommandIdsAndLabels)
{
    // The labels follow this global, so it is set before the menu is built and put back to false
    // at the end; the Russian test below does not set it itself.
    g_StringENU = true;
    Grant(21);
    CLiftMenuEnv env;
    env.serviceRequest = true;
    std::unique_ptr<wxMenu> menu = CLiftMenu::Build(CLiftMenu::ItemsO(*l2, env));
    struct Row
    {
        int id;
        const char* label;  // null: separator
    };
    // Rows stand in menu order and separators take a position too: eleven entries, with separators
    // at 7 and 9.
    const Row rows[] = {
        {30186, "Select"},
        {30188, "Information about the lift"},
        {30184, "Select messages of this lift"},
        {30187, "Display of the work of the lift in the dynamics"},
        {30161, "Statistics of the operation of the Elevator drive in the form of a graph"},
        {30162, "Saved talks"},
        {30013, "Write a message to the log"},
        {0, nullptr},
        {30024, "To generate request service Elevator"},
        {0, nullptr},
        {30182, "Location on map"},
    };
    // An assertion that stops the test, because the loop dereferences the item at each position
    // and a shorter menu would have none there.
    ASSERT_EQ(menu->GetMenuItemCount(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        wxMenuItem* item = menu->FindItemByPosition(i);
        if (rows[i].label == nullptr)
        {
            // The row's id of 0 is only filler here and is not compared.
            EXPECT_TRUE(item->IsSeparator()) << i;
            continue;
        }
        EXPECT_EQ(item->GetId(), rows[i].id);
        // The toolkit returns this text without mnemonic marks and accelerators, so the table
        // holds plain words.
        EXPECT_EQ(item->GetItemLabelText(), wxString(rows[i].label));
        EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
        EXPECT_FALSE(item->IsSubMenu());
        EXPECT_TRUE(item->IsEnabled());
    }
    g_StringENU = false;
}

TEST_F(LiftMenuGui, AdministratorMenuInRussian)
{
    CLiftMenuEnv env;
    env.typServer = 2;
    std::unique_ptr<wxMenu> menu = CLiftMenu::Build(CLiftMenu::ItemsM(*l3, env));
    // The ten include the separators checked below at 3 and 6; position 8 is the last but one.
    ASSERT_EQ(menu->GetMenuItemCount(), 10u);
    // Cyrillic bytes are decoded explicitly as UTF-8, since a plain conversion would depend on the
    // locale.
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), wxString::FromUTF8("Изменить лифт"));
    EXPECT_EQ(menu->FindItemByPosition(8)->GetItemLabelText(), wxString::FromUTF8("Настройка ЛБ7"));
    EXPECT_TRUE(menu->FindItemByPosition(3)->IsSeparator());
    EXPECT_TRUE(menu->FindItemByPosition(6)->IsSeparator());
}

}  // namespace

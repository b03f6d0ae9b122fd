// The question of an editor closed with changes, answered at the screen: each of its buttons
// pressed with the pointer on the real box, bare and under a window manager.
#include "layout/LayoutCheck.h"
#include "layout/OnTop.h"
#include "layout/RealInput.h"
#include "ui/MessageBox.h"
#include "ui/SaveOnClose.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>

#include <optional>
#include <string>

namespace {

// The application and its temporary home are started once for the whole test program by
// the layout tests' environment (test_layout_check.cpp).

constexpr int kNoSave = 4711;    // what the editor ends with when nothing is saved
constexpr int kSaved = wxID_OK;  // what the caller ends it with after its save
constexpr int kLeftOpen = 4712;  // the test's own end of an editor that stayed open

const char* const kQuestion = "Save the changes to the lift before closing?";

struct Closed
{
    std::optional<typSaveAnswer> answer;
    int result = 0;       // what ShowModal returned
    bool openAfter = false;  // the editor still ran its modal loop after the answer
    bool vetoed = false;
};

// An editor with a change that the person closes with its close box; `force` is a close that
// cannot be refused (the program ending).
Closed CloseEditor(wxWindow* parent, bool changed, bool force)
{
    Closed c;
    wxDialog dialog(parent, wxID_ANY, "Lift 1001", wxDefaultPosition, wxSize(400, 260));
    new wxButton(&dialog, wxID_ANY, "field");
    dialog.Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        c.answer = TavrSaveOnClose(dialog, event, changed, kQuestion, "Merovax", kNoSave);
        c.vetoed = event.GetVeto();
        if (*c.answer == saveYes)
            dialog.EndModal(kSaved);
        c.openAfter = dialog.IsModal();
        if (c.openAfter)
            dialog.CallAfter([&dialog] { dialog.EndModal(kLeftOpen); });
    });
    dialog.CallAfter([&dialog, force] {
        tavrlayout::AwaitPlaced(&dialog);
        dialog.Close(force);
    });
    c.result = dialog.ShowModal();
    return c;
}

std::string Lang()
{
    const char* lang = std::getenv("TAVR_LAYOUT_LANG");
    return lang ? lang : "rus";
}

TEST(SaveOnClose, EachButtonOfTheQuestionPressedWithThePointerDoesWhatItSays)
{
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(40, 40), wxSize(700, 500));
    main->Show();
    wxTheApp->SetTopWindow(main);
    ASSERT_TRUE(tavrlayout::AwaitPlaced(main));
    struct Case {
        const char* what;
        tavrlayout::typBoxButton button;
        typSaveAnswer answer;
        int result;
        bool vetoed;
    } cases[] = {
        {"yes", tavrlayout::typBoxButton::yes, saveYes, kSaved, false},
        {"no", tavrlayout::typBoxButton::no, saveNo, kNoSave, false},
        {"cancel", tavrlayout::typBoxButton::cancel, saveStay, kLeftOpen, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.what) + " on " + tavrlayout::ScreenName());
        tavrlayout::CBoxAnswerer person(std::string("save-on-close-") + k.what + "-" + Lang(), k.button);
        const Closed c = CloseEditor(main, true, false);
        EXPECT_TRUE(person.Pressed());
        EXPECT_NE(person.Told().find(kQuestion), std::string::npos) << person.Told();
        ASSERT_TRUE(c.answer.has_value());
        EXPECT_EQ(*c.answer, k.answer);
        EXPECT_EQ(c.result, k.result);
        EXPECT_EQ(c.vetoed, k.vetoed);
        // Only Cancel keeps the editor open; Yes leaves its end to the caller's save.
        EXPECT_EQ(c.openAfter, k.answer == saveStay);
        EXPECT_TRUE(tavrlayout::PumpUntil([] { return tavrlayout::ShownMessageBox() == nullptr; }));
    }
    main->Destroy();
}

// Nothing to lose, or a close that cannot be refused: no question, the editor ends unsaved.
TEST(SaveOnClose, NoChangeOrAForcedCloseEndsTheEditorWithoutAQuestion)
{
    TavrMessageBoxScript boxes;
    struct Case {
        const char* what;
        bool changed;
        bool force;
    } cases[] = {
        {"unchanged", false, false},
        {"unchanged, forced", false, true},
        {"changed, forced", true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Closed c = CloseEditor(nullptr, k.changed, k.force);
        ASSERT_TRUE(c.answer.has_value());
        EXPECT_EQ(*c.answer, saveNo);
        EXPECT_EQ(c.result, kNoSave);
        EXPECT_FALSE(c.openAfter);
    }
    EXPECT_TRUE(boxes.Calls().empty());
}

}  // namespace

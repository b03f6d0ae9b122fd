// The lift control dialog's text progress bar on a display: how many block characters fit
// its width, the characters drawn per position (truncated), and the ranges and steps that
// leave it as it was or empty.
#include "drivlift/ProgressBar.h"
#include "ZandorGuiToolkit.h"

#include <gtest/gtest.h>

#include <utility>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace {

using zandorgui::Pump;

class ProgressBarGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bar");
        // On a panel, which leaves its children's sizes alone (a frame's only child fills it).
        auto* panel = new wxPanel(frame);
        bar = new ProgressBar(panel);
        frame->Show();
        Pump();
        // Twelve and a half bar characters wide: twelve fit, thirteen do not.
        wxClientDC dc(bar);
        dc.SetFont(bar->GetFont());
        const int one = dc.GetTextExtent(wxString(L'\u2593')).GetWidth();
        ASSERT_GT(one, 1);
        const int twelve = dc.GetTextExtent(wxString(12, L'\u2593')).GetWidth();
        bar->SetClientSize(twelve + one / 2, 20);
        Pump();
        ASSERT_EQ(bar->GetClientSize().GetWidth(), twelve + one / 2);
    }
    void TearDown() override
    {
        frame->Destroy();
        Pump();
    }
    int Shown() const { return static_cast<int>(bar->GetLabel().length()); }

    wxFrame* frame = nullptr;
    ProgressBar* bar = nullptr;
};

}  // namespace

TEST_F(ProgressBarGui, CountsTheCharactersThatFitAndDrawsTruncatedSteps)
{
    EXPECT_EQ(bar->GetForegroundColour(), wxColour(0, 128, 0));
    bar->SetRange(0, 60);
    EXPECT_EQ(bar->Count(), 12);
    bar->SetStep(1);
    EXPECT_DOUBLE_EQ(bar->PerStep(), 0.2);
    // 0.2 characters a second: 0, 0, 0, 0, 1, 1 for the first six.
    const int drawn[] = {0, 0, 0, 0, 1, 1};
    for (int expected : drawn)
    {
        bar->StepIt();
        EXPECT_EQ(Shown(), expected) << "position " << bar->Pos();
    }
    // 1.8 is one character, not two.
    bar->SetPos(9);
    EXPECT_EQ(Shown(), 1);
    bar->SetPos(10);
    EXPECT_EQ(Shown(), 2);
    // A step of 0 keeps the characters per step and the position.
    bar->SetStep(0);
    EXPECT_DOUBLE_EQ(bar->PerStep(), 0.2);
    EXPECT_EQ(bar->Pos(), 10);
    EXPECT_EQ(Shown(), 2);
    // Past the range the bar is not limited.
    bar->SetPos(120);
    EXPECT_EQ(Shown(), 24);
    bar->SetPos(0);
    EXPECT_EQ(Shown(), 0);
    EXPECT_TRUE(bar->GetLabel().empty());
    // A step of five seconds: a character per step.
    bar->SetStep(5);
    EXPECT_EQ(bar->Pos(), 0);
    bar->StepIt();
    EXPECT_EQ(Shown(), 1);
}

TEST_F(ProgressBarGui, AnEmptyOrNegativeRangeLeavesTheBarEmpty)
{
    for (const auto& [min, max] : {std::pair{5, 5}, std::pair{-1, 10}, std::pair{10, 5}})
    {
        // From a bar that was drawing.
        bar->SetRange(0, 60);
        bar->SetStep(5);
        bar->SetPos(3);
        ASSERT_EQ(Shown(), 3);

        bar->SetRange(min, max);
        EXPECT_EQ(bar->Count(), 0) << min << ".." << max;
        EXPECT_EQ(bar->Pos(), 0);
        EXPECT_EQ(Shown(), 0);
        bar->SetStep(1);
        for (int i = 0; i < 70; ++i)
            bar->StepIt();
        EXPECT_EQ(Shown(), 0) << min << ".." << max;
        bar->SetPos(1000);
        EXPECT_EQ(Shown(), 0) << min << ".." << max;
    }
}

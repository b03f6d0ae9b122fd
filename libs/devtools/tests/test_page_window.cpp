// The batch choice of both programmers' windows: which page the next job clears or writes,
// from the rows as the device reported them. The V7 programmer counts a current loader as
// page 0; a device that tells more pages than the window's eight rows is bounded to them.
#include "PageRows.h"
#include "PageWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::array<CPageWindow::BatchRow, 9>;

constexpr int kNeedsClearing = 1, kEmpty = 2, kHolds = 3;

CPageWindow::BatchRow Row(int sost, bool activ, long long length = -1, std::string name = {})
{
    return {sost, activ, length, std::move(name)};
}

const CPageWindow::BatchRow kCurrent = Row(kHolds, true);
const CPageWindow::BatchRow kOther = Row(kHolds, false);

// Row 0 (the loader) first, then pages 1 on; the rest unknown.
Rows Make(std::initializer_list<CPageWindow::BatchRow> rows)
{
    Rows out{};
    size_t i = 0;
    for (const auto& r : rows)
        out[i++] = r;
    return out;
}

TEST(PageWindowBatch, TheNextJobFollowsThePagesAsTheDeviceReportedThem)
{
    const CPageWindow::BatchRow loader = Row(0, false), loaderCurrent = Row(0, true);
    struct Case
    {
        const char* what;
        Rows rows;
        int total;
        bool loaderCounts;
        int job, page;
    };
    const Case cases[] = {
        {"no pages told", Make({loader}), 0, false, CPage::askClear, 1},
        {"no pages told (V7)", Make({loader}), 0, true, CPage::askClear, 1},
        {"a negative count", Make({loader, Row(kEmpty, false)}), -1, false, CPage::askClear, 1},
        {"an empty page takes the image", Make({loader, kCurrent, Row(kEmpty, false)}), 2, false, CPage::askLoad, 2},
        {"an empty page before one to clear", Make({loader, Row(kNeedsClearing, false), Row(kEmpty, false)}), 3, true,
         CPage::askLoad, 2},
        {"the first page to clear", Make({loader, kCurrent, Row(kNeedsClearing, false), Row(kNeedsClearing, false)}), 3,
         false, CPage::askClear, 2},
        {"an empty page beyond the count is not the device's", Make({loader, kCurrent, kOther, Row(kEmpty, false)}), 2,
         false, CPage::askClear, 2},
        {"the page after the current one", Make({loader, kCurrent, kOther}), 2, true, CPage::askClear, 2},
        {"after the last page the first", Make({loader, kOther, kOther, kCurrent}), 3, false, CPage::askClear, 1},
        {"no page current", Make({loader, kOther, kOther, kOther}), 3, false, CPage::askClear, 1},
        {"pages not yet told", Make({loader, Row(0, false), Row(0, false)}), 2, true, CPage::askClear, 1},
        {"a current loader is page 0 (V7)", Make({loaderCurrent, kOther, kCurrent, kOther}), 3, true,
         CPage::askClear, 1},
        {"a current loader does not count (V5)", Make({loaderCurrent, kOther, kCurrent, kOther}), 3, false,
         CPage::askClear, 3},
        {"more pages than rows: the eighth is the last",
         Make({loader, kOther, kOther, kOther, kOther, kOther, kOther, kOther, kCurrent}), 12, false, CPage::askClear,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CPageWindow::BatchStep step = CPageWindow::ChooseBatchStep(c.rows, c.total, c.loaderCounts);
        EXPECT_EQ(step.job, c.job);
        EXPECT_EQ(step.page, c.page);
    }
}

// A page that holds a program of the image's name and length is never taken for the image:
// its descriptor tells neither the version nor the content. Each such page is told as left;
// the current one, one of another name or length, and pages beyond the count are not.
TEST(PageWindowBatch, PagesOfTheImagesNameAndLengthAreLeftNotTaken)
{
    const CPageWindow::BatchRow loader = Row(0, false);
    struct Case
    {
        const char* what;
        Rows rows;
        int total;
        std::vector<int> left;
        int job, page;  // what the run does next all the same
    };
    const Case cases[] = {
        {"another version of the same length and name, an empty page beside it",
         Make({loader, kCurrent, Row(kHolds, false, 6144, "LB5TEST"), Row(kEmpty, false)}), 3, {2}, CPage::askLoad,
         3},
        {"other content of the same length and name, no page free: the page after the current one is cleared",
         Make({loader, kCurrent, Row(kHolds, false, 6144, "LB5TEST")}), 2, {2}, CPage::askClear, 2},
        {"two such pages", Make({loader, Row(kHolds, false, 6144, "LB5TEST"), kCurrent, Row(kHolds, false, 6144, "LB5TEST")}),
         3, {1, 3}, CPage::askClear, 3},
        {"the current page runs it: nothing to make current, nothing left",
         Make({loader, Row(kHolds, true, 6144, "LB5TEST"), Row(kEmpty, false)}), 2, {}, CPage::askLoad, 2},
        {"another length", Make({loader, kCurrent, Row(kHolds, false, 6112, "LB5TEST"), Row(kEmpty, false)}), 3, {},
         CPage::askLoad, 3},
        {"another name", Make({loader, kCurrent, Row(kHolds, false, 6144, "LB5TESX"), Row(kEmpty, false)}), 3, {},
         CPage::askLoad, 3},
        {"a page that needs clearing", Make({loader, kCurrent, Row(kNeedsClearing, false, 6144, "LB5TEST")}), 2, {},
         CPage::askClear, 2},
        {"beyond the device's count", Make({loader, kCurrent, Row(kHolds, false, 6144, "LB5TEST")}), 1, {},
         CPage::askClear, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CPageWindow::PagesLeft(c.rows, c.total, "LB5TEST", 6144), c.left);
        const CPageWindow::BatchStep step = CPageWindow::ChooseBatchStep(c.rows, c.total, false);
        EXPECT_EQ(step.job, c.job);
        EXPECT_EQ(step.page, c.page);
    }
}

}  // namespace

// The error line's type and width for a cause and the screen's room: its own while it fits,
// then wider up to the room, then smaller type at the widest (the window fitted to the
// screen cut a tall cause at its bottom). The text's height: one line of `points` + 6 pixels
// for every 40 characters a line of `width` holds at 20 points (fewer at larger type).
TEST(ErrLineFit, WiderThenSmallerUntilTheCauseFits)
{
    const auto height = [](int chars) {
        return [chars](int points, int width) {
            const int perLine = std::max(1, width * 20 / (points * 16));
            return ((chars + perLine - 1) / perLine) * (points + 6);
        };
    };
    struct Row {
        const char* what;
        int chars, roomWidth, roomHeight;
        CPageRows::ErrLineLayout fits;
    };
    const Row rows[] = {
        {"a short cause", 40, 954, 342, {20, 644}},
        {"a cause its own line holds", 520, 954, 342, {20, 644}},
        {"no room known", 4000, 954, 0, {20, 644}},
        {"a cause that needs a wider line", 600, 954, 342, {20, 836}},
        {"a cause that fits only the widest line", 760, 954, 342, {20, 954}},
        {"a cause that needs smaller type", 1000, 954, 342, {16, 954}},
        {"a cause too long for any type", 40000, 954, 342, {12, 954}},
        {"a screen no wider than the line", 600, 644, 342, {18, 644}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const CPageRows::ErrLineLayout got = CPageRows::FitErrLine(height(r.chars), r.roomWidth, r.roomHeight);
        EXPECT_EQ(got.points, r.fits.points);
        EXPECT_EQ(got.width, r.fits.width);
        if (r.roomHeight > 0 && got.points > 12) {
            EXPECT_LE(height(r.chars)(got.points, got.width), r.roomHeight);
        }
    }
}

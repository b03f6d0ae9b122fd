// The batch choice of both programmers' windows: which page the next job clears or writes,
// from the rows as the device reported them. The V7 programmer counts a current loader as
// page 0; a device that tells more pages than the window's eight rows is bounded to them.
#include "PageWindow.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using Rows = std::array<CPageWindow::BatchRow, 9>;

constexpr int kNeedsClearing = 1, kEmpty = 2, kHolds = 3;
constexpr CPageWindow::BatchRow kCurrent{kHolds, true};
constexpr CPageWindow::BatchRow kOther{kHolds, false};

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
    constexpr CPageWindow::BatchRow loader{0, false}, loaderCurrent{0, true};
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
        {"a negative count", Make({loader, {kEmpty, false}}), -1, false, CPage::askClear, 1},
        {"an empty page takes the image", Make({loader, kCurrent, {kEmpty, false}}), 2, false, CPage::askLoad, 2},
        {"an empty page before one to clear", Make({loader, {kNeedsClearing, false}, {kEmpty, false}}), 3, true,
         CPage::askLoad, 2},
        {"the first page to clear", Make({loader, kCurrent, {kNeedsClearing, false}, {kNeedsClearing, false}}), 3,
         false, CPage::askClear, 2},
        {"an empty page beyond the count is not the device's", Make({loader, kCurrent, kOther, {kEmpty, false}}), 2,
         false, CPage::askClear, 2},
        {"the page after the current one", Make({loader, kCurrent, kOther}), 2, true, CPage::askClear, 2},
        {"after the last page the first", Make({loader, kOther, kOther, kCurrent}), 3, false, CPage::askClear, 1},
        {"no page current", Make({loader, kOther, kOther, kOther}), 3, false, CPage::askClear, 1},
        {"pages not yet told", Make({loader, {0, false}, {0, false}}), 2, true, CPage::askClear, 1},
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

}  // namespace

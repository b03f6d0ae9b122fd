// Taking back the edits made to a table held as its lines, and the styles of the viewer's own
// copies pasted back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TabviewClip.h"
#include "TabviewLines.h"
#include "TabviewLinesStyles.h"
#include "TabviewUndo.h"
#include "TblFormat.h"

namespace {

// Three lines, the second bold in part and centred, the third in another colour.
const char* const kTable =
    "{{Mono;10}}| 1 | лифт |\n{{;;1;;;2}}| 2 |{{;;0}} двери |\n{{;;;4278190335}}| 3 | пост |\n";

struct Table
{
    TabviewLines lines;
    TabviewLinesStyles styles{lines};
    int landscape = 0;
    int hdr[2] = {0, 0};

    explicit Table(const std::string& tbl = kTable)
    {
        std::istringstream in(tbl);
        EXPECT_TRUE(TblReadLines(in, {&landscape, hdr}, lines, styles));
    }
    // The text and every character's style, as a save writes them.
    std::string Saved() const
    {
        std::ostringstream out;
        EXPECT_TRUE(TblWriteLines(out, landscape, hdr, lines, styles));
        return out.str();
    }
};

wxRichTextAttr Bold()
{
    wxRichTextAttr a;
    a.SetFontWeight(wxFONTWEIGHT_BOLD);
    return a;
}

wxRichTextAttr Right()
{
    wxRichTextAttr a;
    a.SetAlignment(wxTEXT_ALIGNMENT_RIGHT);
    return a;
}

wxRichTextAttr FaceAndIndent()
{
    wxRichTextAttr a;
    a.SetFontFaceName("Serif");
    a.SetFontSize(14);
    a.SetLeftIndent(50, 0);
    return a;
}

// An edit as the window makes it: text in place of `from` to `to`, or a style set on them.
struct Edit
{
    const char* name;
    long from, to;
    const char* text;             // replaced by this, when not a style
    wxRichTextAttr (*style)();    // set, when given
    bool typedBold = false;       // typed in bold chosen for what is typed next
};

void Make(Table& t, TabviewUndo& undo, const Edit& e)
{
    if (e.style != nullptr) {
        undo.Styling(t.lines, t.styles, e.from, e.to);
        t.styles.Apply(e.from, e.to, e.style());
        return;
    }
    const wxString text = wxString::FromUTF8(e.text);
    undo.Replacing(t.lines, t.styles, e.from, e.to, static_cast<long>(text.length()));
    const wxRichTextAttr bold = Bold();
    TabviewReplace(t.lines, t.styles, e.from, e.to, text, e.typedBold ? &bold : nullptr);
}

const Edit kEdits[] = {
    {"typing", 3, 3, "7", nullptr},
    {"typing in bold", 16, 16, "ok", nullptr, true},
    {"Return", 5, 5, "\n", nullptr},
    {"paste over lines", 10, 30, "a\nb\nc", nullptr},
    {"cut across lines", 8, 28, "", nullptr},
    {"Backspace joining lines", 12, 13, "", nullptr},
    {"Delete of the last character", 38, 39, "", nullptr},
    {"bold", 2, 20, nullptr, Bold},
    {"alignment of two lines", 10, 20, nullptr, Right},
    {"font and paragraph of the whole text", 0, 41, nullptr, FaceAndIndent},
    {"erase of everything", 0, 40, "", nullptr},
};

}  // namespace

// Each kind of edit taken back leaves the text and every style as they were before it.
TEST(TabviewUndo, EachEditTakenBackLeavesTheTableAsBefore)
{
    for (const Edit& e : kEdits) {
        SCOPED_TRACE(e.name);
        Table t;
        TabviewUndo undo;
        const std::string before = t.Saved();
        Make(t, undo, e);
        ASSERT_NE(t.Saved(), before);
        ASSERT_TRUE(undo.CanUndo());
        const TabviewUndo::Undone undone = undo.Undo(t.lines, t.styles);
        EXPECT_EQ(t.Saved(), before);
        EXPECT_EQ(undone.from, e.from);
        EXPECT_EQ(undone.text, e.style == nullptr);
        EXPECT_FALSE(undo.CanUndo());
    }
}

// Edits one upon another are taken back newest first, each to the table as it stood before it.
TEST(TabviewUndo, EditsAreTakenBackNewestFirst)
{
    // Three times the table: the edits before leave every range in it.
    Table t(std::string(kTable) + kTable + kTable);
    TabviewUndo undo;
    std::vector<std::string> states;
    for (const Edit& e : kEdits) {
        SCOPED_TRACE(e.name);
        ASSERT_LE(e.to, t.lines.Chars());
        states.push_back(t.Saved());
        Make(t, undo, e);
        ASSERT_NE(t.Saved(), states.back());
    }
    while (!states.empty()) {
        ASSERT_TRUE(undo.CanUndo());
        undo.Undo(t.lines, t.styles);
        EXPECT_EQ(t.Saved(), states.back()) << states.size();
        states.pop_back();
    }
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_EQ(undo.Undo(t.lines, t.styles).from, -1);
}

// An edit that changes nothing is no step to take back.
TEST(TabviewUndo, NothingChangedIsNoStep)
{
    Table t;
    TabviewUndo undo;
    undo.Replacing(t.lines, t.styles, 4, 4, 0);
    undo.Styling(t.lines, t.styles, 4, 4);
    undo.Styling(t.lines, t.styles, 90, 99);
    EXPECT_FALSE(undo.CanUndo());
}

// A stretch far larger than one piece of what an undo keeps (a year's table replaced whole, or
// its middle replaced by a paste) comes back whole, every character in its style, the lines
// around it as they were.
TEST(TabviewUndo, ALargeStretchReplacedComesBackWhole)
{
    // Some 30,000 lines in runs of styles that change within lines and across the pieces.
    std::string tbl;
    for (int k = 0; k < 30000; ++k)
        tbl += (k % 7 == 0 ? "{{;;1}}" : k % 7 == 3 ? "{{;;0}}" : "") + std::string("| ") + std::to_string(k) +
               " | лифт №" + std::to_string(k % 324) + (k % 11 == 0 ? "{{;;;4278190335}}" : "") + " | дверь |\n";
    Table t(tbl);
    ASSERT_GT(t.lines.Chars(), 8 * 65536L);
    const std::string before = t.Saved();
    const struct
    {
        const char* name;
        long from, to;
        const char* text;
    } cases[] = {
        {"the whole table, a key typed over it", 0, t.lines.Chars(), "x"},
        {"its middle, a paste over it", 1000, t.lines.Chars() - 1000, "a\nb"},
        {"its start, erased", 0, t.lines.Chars() / 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TabviewUndo undo;
        const wxString text = wxString::FromUTF8(c.text);
        undo.Replacing(t.lines, t.styles, c.from, c.to, static_cast<long>(text.length()));
        TabviewReplace(t.lines, t.styles, c.from, c.to, text);
        ASSERT_NE(t.Saved(), before);
        const TabviewUndo::Undone undone = undo.Undo(t.lines, t.styles);
        EXPECT_EQ(undone.from, c.from);
        EXPECT_EQ(undone.to, c.to);
        EXPECT_TRUE(t.Saved() == before) << "the table differs after the undo";
    }
}

// The table is at its saved point exactly while every step since it is taken back: an undo to
// it leaves nothing to save, an edit past it or an undo past it does; a save marks a new point.
TEST(TabviewUndo, TheSavedPointFollowsTheEditsBothWays)
{
    Table t;
    TabviewUndo undo;
    auto type = [&](long at) { Make(t, undo, {"typing", at, at, "7", nullptr}); };
    auto bold = [&](long from, long to) { Make(t, undo, {"bold", from, to, nullptr, Bold}); };
    EXPECT_TRUE(undo.AtSaved()) << "as read";
    type(3);
    EXPECT_FALSE(undo.AtSaved());
    bold(0, 5);
    undo.Undo(t.lines, t.styles);
    EXPECT_FALSE(undo.AtSaved());
    undo.Undo(t.lines, t.styles);
    EXPECT_TRUE(undo.AtSaved()) << "every edit taken back";

    type(3);
    type(4);
    undo.MarkSaved();
    EXPECT_TRUE(undo.AtSaved());
    // A style that changed nothing is no step past the point.
    undo.Styling(t.lines, t.styles, 0, 2);
    undo.StyledNothing();
    EXPECT_TRUE(undo.AtSaved());
    bold(0, 2);
    EXPECT_FALSE(undo.AtSaved());
    undo.Undo(t.lines, t.styles);
    EXPECT_TRUE(undo.AtSaved()) << "back to the save";
    // Past the save: the file holds what no undo leads back to, whatever is done after.
    undo.Undo(t.lines, t.styles);
    EXPECT_FALSE(undo.AtSaved());
    type(9);
    EXPECT_FALSE(undo.AtSaved()) << "a new edit where the saved one was";
    undo.Undo(t.lines, t.styles);
    EXPECT_FALSE(undo.AtSaved());

    // Another table shown is at its own saved point.
    undo.Clear();
    EXPECT_TRUE(undo.AtSaved());
}

// What the viewer copied is pasted in its styles, into its own table or another; a text the
// clipboard holds that the viewer did not copy is pasted plain.
TEST(TabviewClip, ACopyPastedBackKeepsItsStyles)
{
    Table source;
    // "| 2 | дв": the bold run and the plain one after it, over a line's start.
    const long from = 14, to = 22;
    const wxString copied = wxString::FromUTF8(source.lines.Text(from, to));
    const std::string mark = TabviewClip::Copied(copied, source.styles.Keep(from, to));

    Table target("{{Mono;10}}abc\n");
    const TabviewStretch* styles = TabviewClip::StylesOf(copied, mark);
    ASSERT_NE(styles, nullptr);
    TabviewReplace(target.lines, target.styles, 1, 1, copied);
    target.styles.PutBack(1, *styles, false);
    for (long k = 0; k < to - from; ++k) {
        wxRichTextAttr was, now;
        source.styles.At(from + k, was);
        target.styles.At(1 + k, now);
        EXPECT_EQ(now.GetFontWeight(), was.GetFontWeight()) << k;
        EXPECT_EQ(now.GetTextColour(), was.GetTextColour()) << k;
    }
    // The characters around it keep their own; the target's paragraphs are its own.
    wxRichTextAttr a, c;
    target.styles.At(0, a);
    target.styles.At(1 + (to - from), c);
    EXPECT_NE(a.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_NE(c.GetFontWeight(), wxFONTWEIGHT_BOLD);
    wxRichTextAttr para;
    target.styles.At(1 + (to - from) - 1, para);
    EXPECT_NE(para.GetAlignment(), wxTEXT_ALIGNMENT_CENTRE);

    // Another text, or the same text without this copy's mark (another program's, another
    // viewer's, an older copy's), is plain.
    EXPECT_EQ(TabviewClip::StylesOf(copied + "x", mark), nullptr);
    EXPECT_EQ(TabviewClip::StylesOf(copied, ""), nullptr);
    EXPECT_EQ(TabviewClip::StylesOf(copied, "1:1"), nullptr);
    const std::string newer = TabviewClip::Copied(copied, source.styles.Keep(from, to));
    EXPECT_EQ(TabviewClip::StylesOf(copied, mark), nullptr);
    EXPECT_NE(TabviewClip::StylesOf(copied, newer), nullptr);
}

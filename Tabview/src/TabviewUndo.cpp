#include "TabviewUndo.h"

#include <algorithm>

#include "TabviewLines.h"

namespace {

// The text from `from` to `to` in pieces: a few dozen at most for any stretch, so that putting
// them back moves what follows them only as often, and each piece small beside the table.
std::vector<std::string> Pieces(const TabviewLines& lines, long from, long to)
{
    const long piece = std::max(65536L, (to - from) / 32 + 1);
    std::vector<std::string> pieces;
    for (long at = from; at < to; at += piece)
        pieces.push_back(lines.Text(at, std::min(to, at + piece)));
    return pieces;
}

} // namespace

void TabviewUndo::Replacing(const TabviewLines& lines, const TabviewLinesStyles& styles, long from, long to,
                            long length)
{
    from = std::clamp(from, 0L, lines.Chars());
    to = std::clamp(to, from, lines.Chars());
    if (from == to && length == 0)
        return;
    m_Steps.push_back({from, length, true, Pieces(lines, from, to), styles.Keep(from, to)});
}

void TabviewUndo::Styling(const TabviewLines& lines, const TabviewLinesStyles& styles, long from, long to)
{
    from = std::clamp(from, 0L, lines.Chars());
    to = std::clamp(to, from, lines.Chars());
    if (from == to)
        return;
    m_Steps.push_back({from, to - from, false, {}, styles.Keep(from, to)});
}

TabviewUndo::Undone TabviewUndo::Undo(TabviewLines& lines, TabviewLinesStyles& styles)
{
    if (m_Steps.empty())
        return {};
    Step step = std::move(m_Steps.back());
    m_Steps.pop_back();
    if (static_cast<long>(m_Steps.size()) < m_Saved)
        m_Saved = -1;
    if (step.text) {
        // What stands there now goes, then the old text goes back piece by piece, each freed
        // once it is in the lines.
        TabviewReplace(lines, styles, step.from, step.from + step.length, wxString());
        long at = step.from;
        for (std::string& piece : step.old) {
            const wxString text = wxString::FromUTF8(piece);
            TabviewReplace(lines, styles, at, at, text);
            at += static_cast<long>(text.length());
            std::string().swap(piece);
        }
    }
    styles.PutBack(step.from, step.kept, true);
    return {step.from, step.from + step.kept.length, step.text};
}

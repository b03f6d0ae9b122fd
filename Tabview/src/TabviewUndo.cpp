#include "TabviewUndo.h"

#include <algorithm>

#include "TabviewLines.h"

void TabviewUndo::Replacing(const TabviewLines& lines, const TabviewLinesStyles& styles, long from, long to,
                            long length)
{
    from = std::clamp(from, 0L, lines.Chars());
    to = std::clamp(to, from, lines.Chars());
    if (from == to && length == 0)
        return;
    m_Steps.push_back({from, length, true, lines.Text(from, to), styles.Keep(from, to)});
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
    const Step step = std::move(m_Steps.back());
    m_Steps.pop_back();
    if (step.text)
        TabviewReplace(lines, styles, step.from, step.from + step.length, wxString::FromUTF8(step.old));
    styles.PutBack(step.from, step.kept, true);
    return {step.from, step.from + step.kept.length, step.text};
}

// The edits the user made to a table held as its lines, newest last, each with what it
// replaced, so that they can be taken back one by one: typing, a paste, a cut, an erase and
// the style commands.
//
// A step keeps the text it replaced and the styles of that stretch only: a keystroke in a
// year's table costs its own few bytes, not a copy of the table. The text is kept as the
// UTF-8 bytes the lines hold, in pieces that are put back one after another and freed as they
// go in: an undo of a whole year's table replaced holds no wide copy of it (some four times
// its file) and never the old text twice.
//
// The steps also know where the table stood as read or last saved, so that the document is
// modified exactly while the table is not back at that point.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TabviewLinesStyles.h"

class TabviewLines;

class TabviewUndo
{
public:
    // Called before the characters from `from` to `to` (not included) of `lines` are
    // replaced by `length` characters.
    void Replacing(const TabviewLines& lines, const TabviewLinesStyles& styles, long from, long to, long length);
    // Called before a style is set on `from` to `to` (not included).
    void Styling(const TabviewLines& lines, const TabviewLinesStyles& styles, long from, long to);
    // The style announced last changed nothing: its step goes, so that undo does not spend a
    // press on it.
    void StyledNothing()
    {
        if (!m_Steps.empty() && !m_Steps.back().text)
            m_Steps.pop_back();
    }

    // The table as it stands now is what its file holds (it has just been saved).
    void MarkSaved() { m_Saved = static_cast<long>(m_Steps.size()); }
    // Whether the table is as read or last saved: no step made since, or each taken back. An
    // undo past that point leaves no way back to it (nothing is done again).
    bool AtSaved() const { return m_Saved == static_cast<long>(m_Steps.size()); }

    bool CanUndo() const { return !m_Steps.empty(); }
    // The last step taken back. The stretch it put back, and whether its text changed; (-1, -1)
    // when there was nothing to take back.
    struct Undone
    {
        long from = -1;
        long to = -1;
        bool text = false;
    };
    Undone Undo(TabviewLines& lines, TabviewLinesStyles& styles);
    // Nothing to take back: another table is shown, as its file holds it.
    void Clear()
    {
        m_Steps.clear();
        m_Saved = 0;
    }

private:
    struct Step
    {
        long from;
        long length;  // the characters that stand there now
        bool text;    // whether it replaced text (else only styles)
        std::vector<std::string> old;  // the text replaced, in pieces of whole characters
        TabviewStretch kept;
    };
    std::vector<Step> m_Steps;
    long m_Saved = 0;  // the steps the table as read or saved stands at; -1 when undone past it
};

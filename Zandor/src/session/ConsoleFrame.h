// What the session asks of the main frame while it stands: the lift icons, the bookmark and
// the title it redraws, the tree it opens and closes, the lift chosen in it, and the window
// its dialogs stand over. The frame implements every operation; the session never reaches
// the frame's own class.
#pragma once

#include <wx/treebase.h>

class CLift;
class wxWindow;

class IConsoleFrame
{
public:
    virtual ~IConsoleFrame() = default;
    virtual wxWindow* Window() = 0;
    virtual void ReSetIcon(CLift* lift) = 0;
    virtual void DrawBookMark(bool flag) = 0;
    virtual void StatusSetTitle() = 0;
    virtual void ExpandTree(wxTreeItemId item) = 0;
    virtual void CollapseTree(wxTreeItemId item) = 0;
    virtual void AddItem() = 0;
    virtual CLift* CurLift() = 0;
    virtual void SetCurLift(CLift* lift) = 0;
};

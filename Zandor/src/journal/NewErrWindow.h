// The unviewed-faults window: a small panel floating over the main frame that lists the
// lifts of the warning list the dispatcher has not looked at yet, most urgent first, and
// lets them be struck off or opened. CNewError is the panel (a plain child of the frame,
// moved and sized by dragging inside its list), CListNewErr its list. The console reaches
// the one open window through CNewErrLink.
#pragma once

#include "common/AppServices.h"

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>

class CLift;
class CLiftWarn;
class CTeam;
class CNewError;

class wxMenu;

class CListNewErr : public wxListCtrl
{
public:
    explicit CListNewErr(CNewError* window);

    void Insert(CLift* lift);
    void Insert(int icon, const wchar_t* text);
    // True when an entry went.
    bool Remove(CLift* lift);
    bool Remove(const wchar_t* text);
    void Sort();

    // Removes an entry, striking its lift off the warning list.
    void RemoveEntry(long row);
    void OnRemoveLiftsFromNewErr(wxCommandEvent& event);
    void OnRemoveLiftsLikeErr(wxCommandEvent& event);
    void OnRemoveLiftsAllErr(wxCommandEvent& event);
    void OnCloseNewErr(wxCommandEvent& event);
    void OnRButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnMouseEvent(wxMouseEvent& event);
    void OnColClk(wxListEvent& event);

    // The menu the last right press built (ids, 0 a separator) and the picture remembered.
    const std::vector<int>& LastMenu() const { return m_LastMenu; }
    // The items of the last menu, each with its underlined letter.
    void FillMenu(wxMenu& menu) const;
    int Remembered() const { return m_Image; }
    void SetRemembered(int image) { m_Image = image; }
    // One step of dragging: the pointer at (x, y) on the screen, a button held or not.
    void DragTo(int x, int y, bool held);
    // Double click on a row.
    void Activate(long row);
    // The right press on a row (-1: below the entries): builds the menu, remembers the
    // picture, and pops it up unless `popup` is false.
    void MenuAt(long row, bool popup);
    int ImageOfRow(long row) const;
    CLift* LiftOfRow(long row) const;

private:
    long RowOfLift(const CLift* lift) const;
    long RowOfText(const wchar_t* text) const;
    int ImageOfIcon(int icon) const;

    CNewError* m_Window;
    wxImageList m_Images;
    int m_Index[13] = {};
    int m_Image = -1;
    int m_LastX = -1, m_LastY = -1;
    std::vector<int> m_LastMenu;
};

class CNewError : public wxWindow
{
public:
    struct Env
    {
        std::function<CLiftWarn*()> warn;
        std::function<CTeam*()> team;
        // The console forgets the window (called once, when it closes or goes).
        std::function<void()> closed;
        std::function<void(CLift*)> setCurLift;
        std::function<void(CLift*)> dialDrivLift;
        // Height of the status view's bookmark strip (the window's top).
        int top = 0;
    };

    CNewError(wxWindow* parent, Env env);
    ~CNewError() override;

    void Insert(CLift* lift);
    void Remove(CLift* lift);
    void Insert(int icon, const wchar_t* text);
    void Remove(const wchar_t* text);
    void ClearPos() {}
    // The console no longer holds the window: closing tells it nothing.
    void Detach() { m_Env.closed = nullptr; }
    // Tells the console the window is gone, then closes it by a posted request.
    void OnCancel();
    void OnClose(wxCloseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);

    CListNewErr* List() const { return m_List; }
    const Env& Environment() const { return m_Env; }
    bool IsClosing() const { return m_Closing; }
    // The automatic close of an empty list (the team's AvtoCloseNewErr).
    void AutoClose();
    // While set, the console holds its window lock: closing waits for the next turn.
    bool m_InService = false;

private:
    void OnParentSize(wxSizeEvent& event);

    Env m_Env;
    CListNewErr* m_List = nullptr;
    bool m_Closing = false;
};

// The console's hold on the open window: forwards inserts and removals while the window
// lives; dropping the hold closes a window that is still open.
class CNewErrLink : public INewErrWindow
{
public:
    CNewErrLink(wxWindow* parent, CNewError::Env env);
    ~CNewErrLink() override;

    void Insert(CLift* lift) override;
    void Remove(CLift* lift) override;
    CNewError* Window() const { return m_Window.get(); }

private:
    wxWeakRef<CNewError> m_Window;
};

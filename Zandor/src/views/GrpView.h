// The group view: the lifts of the current control room shown as icons that were placed by
// hand inside display groups (nested, coloured, rounded rectangles with a title and an
// optional background picture). Outside work mode the groups and icons are edited with the
// mouse, the arrow keys and the context menus; every edit is written into the structure
// document at once (or at the release of a drag). It keeps the bookmark strip, the lift
// pictures, blinking, the current lift and the lift commands of the status view.
#pragma once

#include "model/DisplayGroups.h"
#include "views/StatusWnd.h"

class CGroup;
class CHome;
class CStreet;

class CGrpView : public StatusWnd
{
public:
    explicit CGrpView(wxWindow* parent);
    ~CGrpView() override = default;

    void OnDraw(wxDC& dc) override;
    void ReInsertDoc(bool refresh) override;
    void ReSetIcon(CLift* lift, bool full) override;
    CRect RectLift(CLift* lift) const override;
    void SetTitle() override;
    void ReDraw() override;
    void ForgetNode(const TAVRCloud::CNodeB* node) override;

    void DrawGroup(CGroup* group, wxDC& dc);
    void DrawGroup(TAVRCloud::CGroupB* group, wxDC& dc);
    void DrawGrid(TAVRCloud::CGroupB* group, wxDC& dc);
    void SetCurGroup(TAVRCloud::CGroupB* group);
    void SetCurLiftInGroup(TAVRCloud::CLiftInGroup* icon);

    using StatusWnd::FindLift;
    TAVRCloud::CGroupB* FindGroup(TAVRCloud::CPoint p, CRect* rect) const;
    TAVRCloud::CLiftInGroup* FindLift(TAVRCloud::CPoint p, CRect* rect) const;
    int TestPos(TAVRCloud::CPoint p) const;

    // The structure tree's placement commands: the next left click places it.
    void SetPendingLift(CLift* lift);
    void SetPendingHome(CHome* home);
    void SetPendingStreet(CStreet* street);

    void PlacingGroup(bool line);

    // ---- state for the frame and tests
    TAVRCloud::CGroupB* CurGroup() const { return m_curGroup; }
    TAVRCloud::CLiftInGroup* CurIcon() const { return m_curIcon; }
    int Grid() const { return m_grid; }
    bool FocusShown() const { return m_focusShown; }
    CRect FocusRect() const { return m_focus; }
    bool MoveSelOn() const { return m_moveSel; }
    bool MouseCaptured() const { return m_captured; }

    // Event handlers (public so tests can feed events).
    void OnRButtonDown(wxMouseEvent& event);
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonUp(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnGrpSize(wxSizeEvent& event);
    void OnGrpMenu(wxCommandEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

private:
    CPunct* Room() const { return CurPunct(); }
    bool Work() const { return Mode() == views::s_ModeWork; }
    CRect IconRect(const TAVRCloud::CLiftInGroup* icon) const;
    TAVRCloud::CLiftInGroup* IconAt(TAVRCloud::CGroupB* g, TAVRCloud::CPoint p) const;
    void Invalidate(const CRect& r, int grow, bool erase = true);
    void SetFocusRect();
    void ClrFocusRect();
    // The steps of a mouse move: an icon dragged, the place of a node waiting to be placed,
    // a selection moved, the current group's frame moved or stretched.
    void DragIcon(TAVRCloud::CPoint P);
    void ShowPendingPlace(TAVRCloud::CPoint P);
    void MoveSelection(TAVRCloud::CPoint P);
    void DragGroupFrame(TAVRCloud::CPoint P);
    // Menu commands: the selection aligned or spread, the control room's view or its
    // bookmark, and a lift command on the current icon's lift (false for any other id).
    void ArrangeSelection(int id);
    void ChooseRoomView(int id);
    bool LiftIconCommand(int id);
    void DelFocusRect();
    void SetCaptureMouse();
    void SetReleaseMouse();
    void ResetCursors();
    bool AdminOrProfile() const;
    void Write(TAVRCloud::CGroupB* g);
    void PlaceLift(TAVRCloud::CPoint p);
    void PlaceRow(TAVRCloud::CPoint p);
    void CancelMoveSel();
    void ArrowKey(int key);
    void ForgetState();

    // Group commands.
    void InsertGroup(bool sub);
    void DeleteGroup();
    void ChooseMap(bool clear);
    void DeleteSelected();
    void DeleteLift();
    void EditSizeLift();
    void ColourGroup(bool room);

    int m_grpW = 32, m_grpH = 32;       // icon size of the control room
    TAVRCloud::CGroupB* m_curGroup = nullptr;
    TAVRCloud::CLiftInGroup* m_curIcon = nullptr;
    CLift* m_pendLift = nullptr;
    CHome* m_pendHome = nullptr;
    CStreet* m_pendStreet = nullptr;
    TAVRCloud::CPoint m_last;
    TAVRCloud::CPoint m_press;
    TAVRCloud::CPoint m_origin;
    bool m_frameDrag = false;
    bool m_iconDrag = false;
    bool m_rubberOn = false;
    bool m_moveSel = false;
    int m_zone = 0;
    CRect m_iconExt;
    CRect m_rubber;
    CRect m_selExt;
    CRect m_focus;
    bool m_focusShown = false;
    int m_moveDx = 0, m_moveDy = 0;
    int m_grid = 1;
    bool m_captured = false;

    wxDECLARE_EVENT_TABLE();
};

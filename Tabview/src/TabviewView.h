// The viewer's only view: the window that shows the document's table, placed in the main frame.
#pragma once

#include <wx/docview.h>

class TabviewLinesView;

class TabviewView : public wxView
{
public:
    TabviewView() = default;
    ~TabviewView() override;

    void OnDraw(wxDC* dc) override;
    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;

    TabviewLinesView* m_linesView = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(TabviewView);
};

// The viewer's only view: a rich-text control placed in the main frame.
#pragma once

#include <wx/docview.h>
#include <wx/richtext/richtextctrl.h>

class TabviewView : public wxView
{
public:
    TabviewView() = default;
    ~TabviewView() override;

    void OnDraw(wxDC* dc) override;
    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;

    wxRichTextCtrl* m_richTextCtrl = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(TabviewView);
};

#include "TabviewView.h"

#include "Tabview.h"
#include "TabviewFrame.h"
#include "TabviewText.h"

wxIMPLEMENT_DYNAMIC_CLASS(TabviewView, wxView);

TabviewView::~TabviewView()
{
    if (m_richTextCtrl) {
        m_richTextCtrl->Destroy();
        m_richTextCtrl = nullptr;
    }
}

void TabviewView::OnDraw(wxDC*) {}

bool TabviewView::OnCreate(wxDocument*, long)
{
    wxFrame* frame = wxGetApp().m_Frame;
    m_richTextCtrl = new TabviewText(frame);
    // Reports are laid out in columns with blanks: text that no style code gives a font is
    // shown and printed in a fixed-pitch one.
    wxRichTextAttr basic = m_richTextCtrl->GetBasicStyle();
    basic.SetFont(wxFont(wxFontInfo(wxNORMAL_FONT->GetPointSize()).Family(wxFONTFAMILY_TELETYPE)));
    m_richTextCtrl->SetBasicStyle(basic);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_richTextCtrl, 1, wxEXPAND | wxALL, 5);
    frame->SetSizer(sizer, true);
    frame->Layout();
    frame->Refresh(true);
    // The document manager's commands act on the current view.
    Activate(true);
    return true;
}

bool TabviewView::OnClose(bool deleteWindow)
{
    if (m_richTextCtrl) {
        m_richTextCtrl->Destroy();
        m_richTextCtrl = nullptr;
    }
    return wxView::OnClose(deleteWindow);
}

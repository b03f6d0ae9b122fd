#include "TabviewView.h"

#include <wx/sizer.h>

#include "Tabview.h"
#include "TabviewDoc.h"
#include "TabviewFrame.h"
#include "TabviewLinesView.h"

wxIMPLEMENT_DYNAMIC_CLASS(TabviewView, wxView);

TabviewView::~TabviewView()
{
    if (m_linesView) {
        m_linesView->Destroy();
        m_linesView = nullptr;
    }
}

void TabviewView::OnDraw(wxDC*) {}

bool TabviewView::OnCreate(wxDocument* doc, long)
{
    wxFrame* frame = wxGetApp().m_Frame;
    m_linesView = new TabviewLinesView(frame);
    // The document's table, empty until it is read, is the one shown and edited here.
    if (auto* table = dynamic_cast<TabviewDoc*>(doc)) {
        m_linesView->SetEditable(&table->Lines(), &table->Styles());
        // Each edit leaves the document to be saved, and its close asks first; an undo back to
        // what was read or saved leaves nothing to save.
        m_linesView->OnEdited([table] { table->Edited(); });
        m_linesView->OnRestyled([this, table] { m_linesView->ShowIn(table->TableFont()); });
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_linesView, 1, wxEXPAND | wxALL, 5);
    frame->SetSizer(sizer, true);
    frame->Layout();
    frame->Refresh(true);
    // The document manager's commands act on the current view.
    Activate(true);
    return true;
}

bool TabviewView::OnClose(bool deleteWindow)
{
    // The document is asked first (it offers to save its edits): a close the user cancelled
    // keeps the table shown and edited here.
    if (!wxView::OnClose(deleteWindow))
        return false;
    if (m_linesView) {
        m_linesView->Destroy();
        m_linesView = nullptr;
    }
    return true;
}

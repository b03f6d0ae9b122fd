// The viewer's document: a report text in the view's rich-text control,
// read from and written to the .tbl format.
#pragma once

#include <wx/docview.h>
#include <wx/richtext/richtextctrl.h>

#include <istream>
#include <ostream>

class TabviewDoc : public wxDocument
{
public:
    TabviewDoc() = default;

    bool OnSaveDocument(const wxString& filename) override;
    bool OnOpenDocument(const wxString& filename) override;
    virtual wxRichTextCtrl* GetRichTextCtrl() const;

    bool LoadObj(std::istream& in);
    bool SaveObj(std::ostream& out);
    static bool ReadStr(std::istream& in, wxString& text);
    static void WriteStr(std::ostream& out, const wxString& text);
    static void LoadStr(const wxString& text, wxRichTextCtrl* ctrl, const wxRichTextAttr& attr);
    static int FindOneOf(const wxString& text, const wxString& set);

private:
    wxDECLARE_DYNAMIC_CLASS(TabviewDoc);
};

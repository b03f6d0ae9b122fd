// The viewer's document: a report text in the view's rich-text control,
// read from and written to the .tbl format.
#pragma once

#include <wx/docview.h>
#include <wx/richtext/richtextctrl.h>

#include <functional>
#include <istream>
#include <ostream>

class TabviewDoc : public wxDocument
{
public:
    TabviewDoc() = default;

    bool OnSaveDocument(const wxString& filename) override;
    bool OnOpenDocument(const wxString& filename) override;
    virtual wxRichTextCtrl* GetRichTextCtrl() const;

    // False when the user cancelled a long load: the control is left empty.
    bool LoadObj(std::istream& in);
    // False when the user cancelled a long save: what was written is not the whole table.
    bool SaveObj(std::ostream& out);
    static bool ReadStr(std::istream& in, wxString& text);
    static void WriteStr(std::ostream& out, const wxString& text);
    static void LoadStr(const wxString& text, wxRichTextCtrl* ctrl, const wxRichTextAttr& attr);
    static int FindOneOf(const wxString& text, const wxString& set);

    // The progress of a long load, (bytes read, bytes in all): false cancels it. Empty, a box
    // with the share read and Cancel is shown once a load has taken a second.
    static std::function<bool(long long done, long long total)> s_LoadProgress;
    // The same for a save, in characters of the text: false cancels it and the file stays as
    // it was.
    static std::function<bool(long long done, long long total)> s_SaveProgress;

private:
    wxDECLARE_DYNAMIC_CLASS(TabviewDoc);
};

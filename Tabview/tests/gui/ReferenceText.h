// The rich-text control the viewer once showed its tables in, a table loaded into it as its
// load built it: what the window tests hold the viewer's own table, its styles, its saves and
// its pages to.
#pragma once

#include <wx/richtext/richtextctrl.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TabviewText.h"
#include "TblFormat.h"

namespace tabviewtest {

// A hidden control in `parent` with `file` loaded; the caller destroys it.
inline TabviewText* ReferenceText(wxWindow* parent, const std::string& file)
{
    auto* text = new TabviewText(parent);
    text->Hide();
    wxRichTextAttr basic = text->GetBasicStyle();
    basic.SetFont(wxFont(wxFontInfo(wxNORMAL_FONT->GetPointSize()).Family(wxFONTFAMILY_TELETYPE)));
    text->SetBasicStyle(basic);
    text->Freeze();
    {
        TabviewTextBuilder builder(*text);
        int landscape = 0, hdr[2] = {0, 0};
        std::ifstream in(file, std::ios::binary);
        TblReadPieces(in, {&landscape, hdr}, [&](const wxString& t, const wxRichTextAttr& a, unsigned v) {
            builder.Piece(t, a, v);
        });
        builder.Finish();
    }
    text->Thaw();
    return text;
}

// The control's own save, as the viewer saved what it showed.
inline std::string SavedFromControl(wxRichTextCtrl& ctrl, int landscape, const int* hdr)
{
    std::ostringstream out;
    TabviewStyleCursor styleAt(ctrl.GetBuffer());
    TblWriter(landscape, hdr).Write(out, ctrl.GetValue(), [&](long pos, wxRichTextAttr& attr) {
        if (!styleAt.At(pos, attr)) {
            wxRichTextAttr a;
            ctrl.GetStyleForRange(wxRichTextRange(pos, pos + 1), a);
            attr = a;
        }
    });
    return out.str();
}

}  // namespace tabviewtest

#include "TabviewClip.h"

#include <wx/clipbrd.h>

#include <unistd.h>

#include <utility>

namespace {

// Windows and their tables come and go on the window thread only: one copy for all of them,
// so that a table copied in one is pasted styled in another.
struct Kept
{
    wxString text;
    TabviewStretch styles;
    std::string mark;
    unsigned long copies = 0;
};

Kept& Last()
{
    static Kept kept;
    return kept;
}

}  // namespace

wxDataFormat TabviewClip::Format() { return wxDataFormat("application/x-tabview-copy"); }

std::string TabviewClip::Copied(const wxString& text, TabviewStretch styles)
{
    Kept& kept = Last();
    kept.text = text;
    kept.styles = std::move(styles);
    // Which viewer made the copy, and which of its copies: another viewer's is no copy of
    // this one's.
    kept.mark = std::to_string(static_cast<long>(getpid())) + ":" + std::to_string(++kept.copies);
    return kept.mark;
}

const TabviewStretch* TabviewClip::StylesOf(const wxString& text, const std::string& mark)
{
    const Kept& kept = Last();
    return !kept.mark.empty() && kept.mark == mark && kept.text == text ? &kept.styles : nullptr;
}

wxDataObject* TabviewClip::Data(const wxString& text, TabviewStretch styles)
{
    const std::string mark = Copied(text, std::move(styles));
    auto* data = new wxDataObjectComposite;
    data->Add(new wxTextDataObject(text), true);
    auto* own = new wxCustomDataObject(Format());
    own->SetData(mark.size(), mark.data());
    data->Add(own);
    return data;
}

bool TabviewClip::Read(wxString& text, const TabviewStretch*& styles)
{
    styles = nullptr;
    if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
        return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return false;
    text = data.GetText();
    if (wxTheClipboard->IsSupported(Format())) {
        wxCustomDataObject own(Format());
        if (wxTheClipboard->GetData(own))
            styles = StylesOf(text, std::string(static_cast<const char*>(own.GetData()), own.GetSize()));
    }
    return true;
}

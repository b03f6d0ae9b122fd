#include "TabviewClip.h"

#include <wx/clipbrd.h>

#include <functional>
#include <string_view>
#include <utility>

#include "file/FileMarks.h"

namespace {

// Windows and their tables come and go on the window thread only: one copy for all of them,
// so that a table copied in one is pasted styled in another.
struct Kept
{
    // The copied text by its length and digest only: a copy of a year's table kept whole
    // beside the clipboard's held some hundred megabytes for the rest of the run.
    size_t length = 0;
    size_t digest = 0;
    TabviewStretch styles;
    std::string mark;
    unsigned long copies = 0;
};

Kept& Last()
{
    static Kept kept;
    return kept;
}

size_t Digest(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::hash<std::string_view>{}(std::string_view(utf8.data(), utf8.length()));
}

}  // namespace

wxDataFormat TabviewClip::Format() { return wxDataFormat("application/x-tabview-copy"); }

std::string TabviewClip::Copied(const wxString& text, TabviewStretch styles)
{
    Kept& kept = Last();
    kept.length = text.length();
    kept.digest = Digest(text);
    kept.styles = std::move(styles);
    // Which viewer made the copy, and which of its copies: another viewer's is no copy of
    // this one's. The viewer is named by random letters of its own, not by its process
    // number, which a viewer in another process space or on another host showing on the same
    // display may have too.
    static const std::string self = filemarks::RandomLetters();
    kept.mark = self + ":" + std::to_string(++kept.copies);
    return kept.mark;
}

const TabviewStretch* TabviewClip::StylesOf(const wxString& text, const std::string& mark)
{
    const Kept& kept = Last();
    const bool same = kept.length == text.length() && kept.digest == Digest(text);
    return !kept.mark.empty() && kept.mark == mark && same ? &kept.styles : nullptr;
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

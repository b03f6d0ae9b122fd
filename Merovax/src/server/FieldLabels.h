#pragma once
// The fields of the documents the configurator saves, named as their pages show them: a
// question about a field (both writers changed it) names it by the label the user knows from
// the page, in the program's language, never by its attribute in the document. The table
// holds, for an element's tag and an attribute, the page's text of its label (a string id,
// or the page's own literal where the page shows one). A field no page shows keeps its
// attribute's name.

#include <wx/string.h>

#include <span>
#include <string>

class CFieldLabels
{
public:
    struct Row
    {
        const char* tag;      // the element that holds the attribute (the document's root for its settings)
        const char* attr;
        unsigned short text;  // the label's string id; 0: `literal`
        const char* literal = nullptr;
    };

    // Every field a page shows, with its label.
    static std::span<const Row> Rows();
    // The label of the field as its page shows it (without the colon after it), or the
    // attribute itself when no page shows the field.
    static wxString Of(const std::string& tag, const std::string& attr);
    // The text of one row's label.
    static wxString Text(const Row& row);
};

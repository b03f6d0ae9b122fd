#include "base/ErrorXML.h"

#include "text/StringTable.h"

// The connecting words stay English in both languages: the texts go to logs as well as
// to the screen, and support reads them there.

namespace {

const wchar_t* W(const wchar_t* s) { return s ? s : L""; }

DBString WithNames(DBString text, const char* element, const char* parameter)
{
    text += " parameters ";
    text += parameter;  // a null narrow text appends nothing
    text += " elements ";
    text += element;
    return text;
}

}  // namespace

ErrorXML::ErrorXML(const wchar_t* what, int code, const wchar_t* element) : m_Code(code)
{
    m_Text.Format(L"%ls elements %ls", W(what), W(element));
}

ErrorXML::ErrorXML(const wchar_t* what, int code, const wchar_t* element, const wchar_t* parameter)
    : m_Code(code)
{
    m_Text.Format(L"%ls parameters %ls elements %ls", W(what), W(parameter), W(element));
}

ErrorXML::ErrorXML(const char* text) : m_Text(text) {}

ErrorXML::ErrorXML(const char* what, const char* element) : m_Text(what)
{
    m_Text += " elements ";
    m_Text += element;
}

ErrorXML::ErrorXML(const char* what, const char* element, const char* parameter)
    : m_Text(WithNames(DBString(what), element, parameter))
{
}

ErrorXML::ErrorXML(int id) : m_Text(_S_(static_cast<unsigned short>(id))) {}

ErrorXML::ErrorXML(int id, const char* element) : m_Text(_S_(static_cast<unsigned short>(id)))
{
    if (element != nullptr)
    {
        m_Text += " elements ";
        m_Text += element;
    }
}

ErrorXML::ErrorXML(int id, const char* element, const char* parameter)
    : m_Text(WithNames(_S_(static_cast<unsigned short>(id)), element, parameter))
{
}

// DBRareString: a text that most of its holders leave empty.
//
// It takes one pointer. An empty text allocates nothing, and reading one never allocates:
// it reads as a const DBString& (an empty text as one shared empty DBString). Assigning
// an empty value frees the text. There is no writable access to the held DBString, so
// "nothing held" and "empty" stay the same thing.
#pragma once

#include "text/DBString.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

class DBRareString
{
public:
    DBRareString() = default;
    DBRareString(const DBRareString& o) { Assign(o.Get()); }
    DBRareString(DBRareString&&) noexcept = default;
    ~DBRareString() = default;

    DBRareString& operator=(const DBRareString& o)
    {
        if (this != &o)
            Assign(o.Get());
        return *this;
    }
    DBRareString& operator=(DBRareString&&) noexcept = default;
    DBRareString& operator=(const DBString& s)
    {
        Assign(s);
        return *this;
    }
    DBRareString& operator=(DBString&& s)
    {
        Assign(std::move(s));
        return *this;
    }
    DBRareString& operator=(const std::wstring& s)
    {
        Assign(DBString(s));
        return *this;
    }
    DBRareString& operator=(const wchar_t* s)
    {
        if (s == nullptr || *s == L'\0')
            m_Text.reset();
        else
            Assign(DBString(s));
        return *this;
    }

    operator const DBString&() const { return Get(); }
    const DBString& Get() const { return m_Text ? *m_Text : Empty(); }

    // The reading members of DBString that callers use most.
    bool empty() const { return m_Text == nullptr; }
    size_t size() const { return m_Text ? m_Text->size() : 0; }
    const wchar_t* c_str() const { return Get().c_str(); }
    std::string ToStr() const { return Get().ToStr(); }
    void clear() { m_Text.reset(); }

    // True while the text holds storage of its own (i.e. is not empty).
    bool IsAllocated() const { return m_Text != nullptr; }

    // The shared empty text: made in static storage (no allocation) and never destroyed, so
    // that a read during the process's exit is still safe.
    static const DBString& Empty()
    {
        alignas(DBString) static unsigned char s_Storage[sizeof(DBString)];
        static const DBString* const s_Empty = ::new (s_Storage) DBString();
        return *s_Empty;
    }

private:
    template <class S>
    void Assign(S&& s)
    {
        if (s.empty())
            m_Text.reset();
        else if (m_Text)
            *m_Text = std::forward<S>(s);
        else
            m_Text = std::make_unique<DBString>(std::forward<S>(s));
    }

    std::unique_ptr<DBString> m_Text;
};

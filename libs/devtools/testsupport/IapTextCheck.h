// The texts a programmer's window gets from the page engine: every one the engine or the
// image checks may ask for (iaptext::All) must come out of the programmer's own lookup as a
// text of its tables, in both languages, with the conversions the engine fills in. A text
// the lookup does not map shows as its id ("RUS4211") where the user reads it, and one mapped
// onto a text of other conversions is formatted with the wrong values.
#pragma once

#include "IapTexts.h"

#include "text/DBString.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <string>

namespace tooltest {

// The conversions of a format, in order: "%d%s" for "page %d of %s", "%%" left out.
inline std::string Conversions(const std::wstring& format)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            ++i;
            continue;
        }
        size_t k = i + 1;
        while (k < format.size() && (std::iswdigit(static_cast<wint_t>(format[k])) || format[k] == L'-' ||
                                     format[k] == L'.' || format[k] == L'l'))
            ++k;
        if (k < format.size())
            out += "%" + std::string(1, static_cast<char>(format[k]));
        i = k;
    }
    return out;
}

// `lookup` is the programmer's own (its CPageHost::Text); its tables are filled.
inline void ExpectEveryEngineTextResolves(const std::function<DBString(int)>& lookup)
{
    for (const bool english : {false, true}) {
        g_StringENU = english;
        const std::wstring missing = english ? L"ENU" : L"RUS";
        for (const iaptext::Row& row : iaptext::All()) {
            const DBString text = lookup(row.id);
            const std::string what = std::string(english ? "English" : "Russian") + " text " + std::to_string(row.id);
            EXPECT_FALSE(text.empty()) << what;
            EXPECT_NE(text.rfind(missing, 0), 0u) << what << " is not in the tables: " << text.ToStr();
            if (row.conversions != nullptr) {
                EXPECT_EQ(Conversions(text), row.conversions) << what << ": " << text.ToStr();
            }
        }
    }
    g_StringENU = false;
}

}  // namespace tooltest

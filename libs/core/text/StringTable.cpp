/*
 * Fills and reads one text map per language, with g_StringENU choosing the map for _S_ and the
 * plural rule for CountFormId. A missing number yields a visible placeholder such as "RUS42000"
 * instead of an error.
 */
#include "text/StringTable.h"

#include <cstdio>
#include <string>

std::map<int, std::string> g_StringLocale;
std::map<int, std::string> g_StringLocaleENU;
bool g_StringENU = false;

namespace {

void InsertInto(std::map<int, std::string>& map, const char* lang, int id, const char* text)
{
    // try_emplace leaves an existing row alone and reports false. A null text is stored as "", so
    // its number counts as known and shows nothing.
    if (!map.try_emplace(id, text ? text : "").second) {
        std::fprintf(stderr, "duplicate resource %s identifier: %d\n", lang, id);
        std::fflush(stderr);
    }
}

DBString Lookup(const std::map<int, std::string>& map, const wchar_t* lang, unsigned short id)
{
    auto it = map.find(id);
    if (it != map.end())
        return DBString(it->second);
    DBString text(lang);
    text += std::to_wstring(id);
    return text;
}

} // namespace

void InsertStringRUS(int id, const char* text) { InsertInto(g_StringLocale, "RUS", id, text); }

void InsertStringENU(int id, const char* text) { InsertInto(g_StringLocaleENU, "ENU", id, text); }

DBString LoadStringFromResource(unsigned short id) { return Lookup(g_StringLocale, L"RUS", id); }

DBString LoadStringFromResourceENU(unsigned short id) { return Lookup(g_StringLocaleENU, L"ENU", id); }

DBString _S_(unsigned short id)
{
    return g_StringENU ? LoadStringFromResourceENU(id) : LoadStringFromResource(id);
}

unsigned short CountFormId(unsigned long long n, unsigned short one, unsigned short few, unsigned short many)
{
    if (g_StringENU)
        return n == 1 ? one : many;
    const unsigned long long tens = n % 100, units = n % 10;
    // The last digit decides, except for 11 to 14: 21 takes `one` and 22 `few`, but 111 and 112
    // take `many`.
    if (units == 1 && tens != 11)
        return one;
    if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
        return few;
    return many;
}

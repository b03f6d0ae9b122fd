#include "text/ArgText.h"

#include "text/StringTable.h"

#include <cctype>
#include <cstring>
#include <string_view>

CNotTextArg FindNotTextArg(int argc, const char* const* argv)
{
    CNotTextArg found;
    for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        const std::string_view word(argv[i]);
        std::wstring chars;
        if (DBString::DecodeUtf8(word.data(), word.size(), chars))
            continue;
        found.position = i;
        // The option's letter is ASCII, so it is named even when its value is the part
        // that is not text.
        if (word.size() >= 2 && word[0] == '-' && std::isalpha(static_cast<unsigned char>(word[1])))
            found.option = std::string(word.substr(0, 2));
        return found;
    }
    return found;
}

DBString CNotTextArg::Text() const
{
    DBString text;
    if (empty())
        return text;
    if (!option.empty())
        text.Format(_S_(41412).c_str(), DBString(option).c_str());
    else
        text.Format(_S_(41413).c_str(), position);
    return text;
}

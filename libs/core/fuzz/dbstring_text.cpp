// Feeds outside bytes through the DBString decoders (UTF-8 and CP1251) and
// the text operations that follow them, checking the results stay consistent.
#include "text/DBString.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // UTF-8: a decoded text encodes back to the bytes it came from (up to the
    // first NUL), unless the input was rejected.
    const DBString fromUtf8(bytes);
    if (fromUtf8 != L"?utf-32?") {
        const std::string head(bytes.c_str());
        if (fromUtf8.ToStr() != head)
            std::abort();
    }

    // CP1251 in both directions, with their output limits.
    DBString fromCp;
    fromCp.FromCP1251(bytes.c_str());
    if (fromCp.size() > 127)
        std::abort();
    const std::string back = fromCp.ToCP1251();
    if (back.size() > 1023 || bytes.compare(0, back.size(), back) != 0)
        std::abort();
    if (DBString(fromUtf8).ToCP1251().size() > 1023)
        std::abort();

    // Splitting at a separator taken from the input, and joining again.
    if (size > 1) {
        const DBString sep = fromUtf8.SubStr(0, 1);
        if (!sep.empty() && sep[0] != 0) {
            std::vector<DBString> parts;
            fromUtf8.Parse(sep.c_str(), parts);
            DBString copy = fromUtf8;
            copy.Replace(sep.c_str(), L"<>");
            copy.TrimArg();
            (void)DBString(sep.c_str(), parts).ForFind();
        }
    }
    (void)fromUtf8.Md5Hash();
    (void)fromUtf8.ToU16();
    (void)fromUtf8.NotASCII();
    return 0;
}

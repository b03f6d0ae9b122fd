// Feeds outside bytes to the identifier text parser and the OLE date
// constructor, as they arrive in messages and documents.
#include "base/DBGUID.h"
#include "base/DBTime.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Text form, narrow and wide: whatever is read, the result prints as 32
    // digits, and a printed identifier reads back to itself.
    const std::string text(reinterpret_cast<const char*>(data), size);
    DBGUID narrow;
    narrow = text.c_str();
    DBString printed = narrow.ToString();
    if (printed.size() != 32)
        std::abort();
    DBGUID again;
    again = printed.c_str();
    if (std::memcmp(again.Bytes(), narrow.Bytes(), 16) != 0)
        std::abort();
    std::wstring wide(text.begin(), text.end());
    DBGUID w;
    w = wide.c_str();
    if (std::memcmp(w.Bytes(), narrow.Bytes(), 16) != 0)
        std::abort();

    // Raw copies take at most 16 bytes.
    DBGUID raw;
    raw.Set(data, size);

    // OLE dates of any bit pattern never give a time before the epoch.
    if (size >= sizeof(double) + sizeof(int32_t))
    {
        double date;
        int32_t bias;
        std::memcpy(&date, data, sizeof date);
        std::memcpy(&bias, data + sizeof date, sizeof bias);
        bias %= 24 * 60;
        DBTime plain(date, false, 0);
        DBTime shifted(date, true, bias);
        if (plain.GetTime() < 0 || shifted.GetTime() < 0)
            std::abort();
        (void)plain.ToDATE(true, bias);
        (void)plain.DatTimStr();
    }
    return 0;
}

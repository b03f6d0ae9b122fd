// Feeds the adapter's replies to the configurator's readers as they arrive: a run of
// packets (each a two-byte length, low byte first, then its bytes), every one read as a
// block reply into the read image and the save's confirmations, as a status record and as
// counters. A block reply never yields more data than its packet carries, and once the image
// is complete its settings are read as the main frame shows them.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "AdapterImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NVRAM read;
    NVRAM edit;
    adapter::CSaveTracker tracker;
    bool saving = false;
    size_t at = 0;
    while (at + 2 <= size)
    {
        const size_t n = std::min<size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        const CPackV7 pack(static_cast<int>(n), data + at + 2);
        at += 2 + n;

        int offset = -1;
        std::vector<std::uint8_t> block;
        if (adapter::ReadBlock(pack, offset, block))
        {
            if (pack.Len() < 18 || block.size() > static_cast<size_t>(pack.Len() - 18) || offset < 0 || offset > 0xFFFF)
                std::abort();
            read.Set(offset, block.data(), static_cast<int>(block.size()));
            tracker.Confirm(offset, block);
            if (read.IsAllRead() && !saving)
            {
                // The first complete image becomes the edit image, and a save of an edit of it.
                edit = read;
                adapter::Settings s;
                adapter::ReadSettings(edit, s);
                s.modbus = !s.modbus;
                adapter::WriteSettings(edit, s);
                if (tracker.Begin(edit, read).empty())
                    std::abort();
                saving = true;
            }
        }
        adapter::StatusRecord status;
        if (adapter::ReadStatus(pack, status) != (pack.Len() >= 259))
            std::abort();
        if (pack.Len() >= 259 && (status.mac.size() != 17 || status.host.size() != 17))
            std::abort();
        std::uint32_t accepted = 1, transferred = 1;
        adapter::ReadStatistics(pack, accepted, transferred);
        if (pack.Len() <= 17 && (accepted != 0 || transferred != 0))
            std::abort();
    }
    return 0;
}

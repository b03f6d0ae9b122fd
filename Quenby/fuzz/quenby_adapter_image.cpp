// Feeds outside bytes to the readers of the adapter's settings image: the bytes fill the
// settings area (1024 to 3071) as the block replies do, and every setting the main frame
// shows is read from it. Writing the settings back and reading them again gives the same
// settings, and only the blocks that hold a changed byte are offered for the save.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "AdapterImage.h"

namespace {

bool Same(const adapter::Settings& a, const adapter::Settings& b)
{
    return a.modbus == b.modbus && a.ipv6 == b.ipv6 && a.ipv6Manual == b.ipv6Manual &&
           a.dnsManual == b.dnsManual && a.prefix == b.prefix && a.port == b.port && a.staticMode == b.staticMode &&
           a.address == b.address && a.mask == b.mask && a.gateway == b.gateway && a.dns == b.dns &&
           std::memcmp(a.v6.data(), b.v6.data(), sizeof a.v6) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NVRAM read;
    const int area = NVRAM::s_Last - NVRAM::s_First + 1;
    const int n = static_cast<int>(std::min<size_t>(size, area));
    if (!read.Set(NVRAM::s_First, data, n))
        std::abort();
    if (read.IsAllRead() != (n == area))
        std::abort();

    adapter::Settings s;
    adapter::ReadSettings(read, s);
    const std::string codes = adapter::RestartCodes(read);
    if (codes.size() != 16 * 3 - 1)
        std::abort();
    for (int a : {adapter::aIPv6Addr, adapter::aIPv6Gate, adapter::aIPv6Dns1, adapter::aIPv6Dns2})
    {
        in6_addr v{};
        adapter::GetIPv6(read, a, v);
    }

    NVRAM edit = read;
    adapter::WriteSettings(edit, s);
    adapter::Settings again = s;
    adapter::ReadSettings(edit, again);
    if (!Same(s, again))
        std::abort();
    for (int block : adapter::ChangedBlocks(edit, read))
        if (block < NVRAM::s_First || block > 3008 || block % 64 != 0 ||
            std::memcmp(edit.Image() + block, read.Image() + block, 64) == 0)
            std::abort();
    return 0;
}

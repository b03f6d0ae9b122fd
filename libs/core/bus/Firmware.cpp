#include "bus/Firmware.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ErrorXML.h"

namespace {

constexpr std::array<std::uint32_t, 256> MakeCrc32Table()
{
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<std::uint32_t, 256> s_Crc32Table = MakeCrc32Table();

[[noreturn]] void Fail(const char* path, const wchar_t* what)
{
    ErrorXML e("");
    e.m_Text = DBString(path) + what;
    e.m_Code = 0;
    throw e;
}

std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Closes the descriptor on every way out of Load.
struct Fd
{
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

bool CFirmware::Load(const char* path)
{
    m_Data.reset();
    m_Size = 0;
    // Without waiting: a pipe given as an image would hold the reader until someone writes.
    Fd f{path != nullptr ? ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1};
    struct stat st{};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        Fail(path, L" - Error open file");
    if (st.st_size % 32 != 0)
        Fail(path, L" - (dwSize % 32) != 0");
    // The size is held as a signed 32-bit number; a larger file cannot be an image.
    if (st.st_size > INT_MAX - 31)
        Fail(path, L" - Read Size");
    int size = static_cast<int>(st.st_size);
    auto data = std::make_unique<unsigned char[]>(static_cast<size_t>(size > 0 ? size : 1));
    int got = 0;
    while (got < size)
    {
        ssize_t r = ::read(f.fd, data.get() + got, static_cast<size_t>(size - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<int>(r);
    }
    if (got < size)
        Fail(path, L" - Read Size");
    m_Data = std::move(data);
    m_Size = size;
    return true;
}

const unsigned char* CFirmware::IFD() const
{
    if (!IsLoaded())
        return nullptr;
    const unsigned char* d = m_Data.get() + (m_Size - IFDLen);
    return (d[0] == 'I' && d[1] == 'F' && d[2] == 'D') ? d : nullptr;
}

long long CFirmware::GetFactLen() const
{
    const unsigned char* d = IFD();
    return d != nullptr ? static_cast<long long>(U32(d + 32)) : -1;
}

std::uint32_t CFirmware::Crc32(const unsigned char* p, unsigned long n)
{
    if (p == nullptr || n == 0)
        return 0;
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned long i = 0; i < n; ++i)
        c = s_Crc32Table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool CFirmware::GetIFD(DBTime& created, int& cls, int& platform, int& typ, int& local, int& numProc, int& typProc,
                       int* version, int& hardBoot, int& softBoot, DBString& name, bool& crcOk) const
{
    const unsigned char* d = IFD();
    if (d == nullptr)
        return false;
    crcOk = Crc32(d, 60) == U32(d + 60);
    // The build time counts seconds from 1 January 1900.
    created = DBTime(static_cast<std::time_t>(static_cast<long long>(U32(d + 8)) - 2208988800LL));
    cls = d[12];
    platform = d[13];
    typ = d[14] | (d[15] << 8);
    local = d[16];
    numProc = d[17];
    typProc = d[18];
    if (version != nullptr)
        for (int i = 0; i < 4; ++i)
            version[i] = d[19 + i];
    hardBoot = d[23];
    softBoot = d[24];
    char text[9] = {};
    std::memcpy(text, d + 36, 8);
    name = DBString(text);
    return true;
}

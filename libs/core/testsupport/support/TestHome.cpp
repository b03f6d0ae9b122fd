/*
 * Gives tests a throwaway home, fixed installation keys, small file helpers and a way to make file
 * permissions bind for root. A ScopedHome comes first: it redirects HOME, which WriteTestKeys
 * falls back on when given no folder. WriteTestKeys turns the bytes of TestKey into hex attributes
 * and stores them through WriteFile. HOME, the system keys path and the string tables are
 * process-wide, so tests that change them cannot run side by side in one process.
 */
#include "support/TestHome.h"

#include "base/InstallKeys.h"
#include "text/StringTable.h"

#include <linux/capability.h>
#include <sys/syscall.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tavrtest {

namespace {

struct KeyDef
{
    // The attribute name in the XML, and the length in bytes before hex doubles it.
    const char* name;
    size_t len;
};

// Names and lengths as scripts/make-keys writes them.
constexpr KeyDef kKeys[] = {
    {CInstallKeys::s_DispMask, 16}, {CInstallKeys::s_KeyNet, 16},   {CInstallKeys::s_ForKeySYS, 16},
    {CInstallKeys::s_DefaultKey, 16}, {CInstallKeys::s_CloudKey, 16}, {CInstallKeys::s_KeyPro, 16},
    {CInstallKeys::s_V7Table, 256}, {CInstallKeys::s_V7Init, 1},     {CInstallKeys::s_V7Chain, 16},
    {CInstallKeys::s_DumpKey, 32},  {CInstallKeys::s_DumpIV, 16},    {CInstallKeys::s_GuestKey, 16},
    {CInstallKeys::s_ConnectListKey, 16},
};

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t b : bytes)
    {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

}  // namespace

ScopedHome::ScopedHome()
{
    // Left without a value when HOME was unset, so that the destructor can tell unset from empty
    // and remove the variable again.
    if (const char* old = std::getenv("HOME"))
        m_OldHome = old;
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavr-home-XXXXXX";
    // mkdtemp fills in the X's in place. A failure throws before HOME is touched, so nothing needs
    // undoing.
    if (::mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("ScopedHome: cannot create a temporary directory");
    m_Path = templ;
    ::setenv("HOME", m_Path.c_str(), 1);
    CInstallKeys::SetSystemFile(m_Path + "/no-system-keys/TAVRKeys.xml");
}

ScopedHome::~ScopedHome()
{
    CInstallKeys::SetSystemFile({});
    if (m_OldHome)
        ::setenv("HOME", m_OldHome->c_str(), 1);
    else
        ::unsetenv("HOME");
    // The error_code forms report failure without throwing a filesystem error, which would end the
    // program if it left a destructor.
    std::error_code ec;
    // A test may have left its home read-only; the owner may always remove it.
    std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_Path, ec);
}

std::string ScopedHome::EtcDir(bool create) const
{
    std::string dir = m_Path + "/TAVR/etc";
    if (create)
        std::filesystem::create_directories(dir);
    return dir;
}

std::vector<std::uint8_t> TestKey(const std::string& name)
{
    for (size_t k = 0; k < std::size(kKeys); ++k)
    {
        if (name != kKeys[k].name)
            continue;
        std::vector<std::uint8_t> bytes(kKeys[k].len);
        // Bytes wrap modulo 256. The table starts 13, 180, 91 (2 * 167 + 13 = 347, less 256).
        // Other values depend on their place in kKeys: the second entry, k = 1, starts 0x22, 0x3F.
        // Reordering kKeys or inserting into it therefore changes the bytes of the entries that
        // move.
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            // The substitution table must be a permutation; 167 is odd, so this one is.
            if (name == CInstallKeys::s_V7Table)
                bytes[i] = static_cast<std::uint8_t>(i * 167 + 13);
            else
                bytes[i] = static_cast<std::uint8_t>(0x11 * (k + 1) + i * 0x1D);
        }
        return bytes;
    }
    return {};
}

std::string WriteTestKeys(const std::string& home)
{
    std::string base = home;
    if (base.empty())
    {
        const char* h = std::getenv("HOME");
        if (h == nullptr || *h == '\0')
            throw std::runtime_error("WriteTestKeys: HOME is not set");
        base = h;
    }
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVRKeys\n";
    for (const KeyDef& k : kKeys)
        xml << "  " << k.name << "=\"" << Hex(TestKey(k.name)) << "\"\n";
    xml << "/>\n";
    // No separator is added, so the tail has to bring its own leading slash.
    std::string path = base + CInstallKeys::s_FileTail;
    WriteFile(path, xml.str(), 0600);
    CInstallKeys::Reset();
    return path;
}

void WriteFile(const std::string& path, const std::string& text, unsigned mode)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The mode given here is cut by the umask and ignored for a file that already exists; the
    // fchmod below settles both cases.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        throw std::runtime_error("WriteFile: cannot create " + path);
    ::fchmod(fd, mode);  // whatever the umask says
    size_t done = 0;
    // write may take only part of the text, so the loop carries on from `done`. A return of 0
    // counts as failure, which keeps the loop from spinning.
    while (done < text.size())
    {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
        {
            ::close(fd);
            throw std::runtime_error("WriteFile: cannot write " + path);
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

// A missing file and an empty one both give an empty string; FileExists tells them apart.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rereads the whole file every 5 ms, so text that arrives in several writes is still found. The
// file is read before the clock is checked, so `ms` 0 means one look. An empty `text` is found at
// once, even without a file.
bool FileComesToHold(const std::string& path, const std::string& text, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (ReadFile(path).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool FileExists(const std::string& path)
{
    // stat follows symbolic links: a dangling link counts as absent, and a directory as present.
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

int FileMode(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

namespace {

bool GetCaps(__user_cap_header_struct& hdr, __user_cap_data_struct (&data)[2])
{
    // Pid 0 means the calling thread. Version 3 of the interface fills two 32-bit halves, hence
    // the array of two.
    hdr = {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &hdr, data) == 0;
}

// Capabilities 1 and 2, so the mask is 6 and lies in the low half, data[0].
constexpr unsigned kDacBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

}  // namespace

ReadOnlyHolds::ReadOnlyHolds()
{
    __user_cap_header_struct hdr{};
    __user_cap_data_struct data[2]{};
    if (!GetCaps(hdr, data) || (data[0].effective & kDacBits) == 0)
        return;
    // Only the effective set is cut. The permitted set keeps the bits, which lets the destructor
    // raise them again. Without them in effect there is nothing to drop, and m_Dropped stays
    // false.
    data[0].effective &= ~kDacBits;
    m_Dropped = ::syscall(SYS_capset, &hdr, data) == 0;
}

// Must run on the thread that built the object, since capset acts on the calling thread alone.
ReadOnlyHolds::~ReadOnlyHolds()
{
    if (!m_Dropped)
        return;
    __user_cap_header_struct hdr{};
    __user_cap_data_struct data[2]{};
    if (GetCaps(hdr, data)) {
        // Masked with the permitted set, because the kernel refuses effective bits outside it.
        data[0].effective |= data[0].permitted & kDacBits;
        ::syscall(SYS_capset, &hdr, data);
    }
}

// These globals outlive a single test, so strings loaded by one would otherwise still be there for
// the next.
void ResetStringTables()
{
    g_StringLocale.clear();
    g_StringLocaleENU.clear();
    g_StringENU = false;
}

}  // namespace tavrtest

#include "ShareBlock.h"

#include "base/AppStart.h"
#include "file/AtomicFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

int32_t GetInt(const unsigned char* block, size_t offset)
{
    int32_t v;
    std::memcpy(&v, block + offset, sizeof v);
    return v;
}

void SetInt(unsigned char* block, size_t offset, int32_t v) { std::memcpy(block + offset, &v, sizeof v); }

void SetWide(unsigned char* block, size_t offset, const DBString& text, size_t capacity)
{
    std::memset(block + offset, 0, (capacity + 1) * 4);
    const size_t n = std::min(text.size(), capacity);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        std::memcpy(block + offset + i * 4, &c, 4);
    }
}

DBString GetWide(const unsigned char* block, size_t offset, size_t capacity)
{
    DBString text;
    for (size_t i = 0; i < capacity; ++i) {
        uint32_t c;
        std::memcpy(&c, block + offset + i * 4, 4);
        if (c == 0)
            break;
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        text += static_cast<wchar_t>(c);
    }
    return text;
}

void SetBytes(unsigned char* block, size_t offset, const std::string& text, size_t capacity)
{
    std::memset(block + offset, 0, capacity + 1);
    std::memcpy(block + offset, text.data(), std::min(text.size(), capacity));
}

std::string GetBytes(const unsigned char* block, size_t offset, size_t capacity)
{
    const char* p = reinterpret_cast<const char*>(block + offset);
    return std::string(p, strnlen(p, capacity));
}

std::atomic_ref<int32_t> NewLiftOf(unsigned char* block)
{
    return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(block + CShareBlock::offNewLift));
}

std::atomic_ref<int64_t> HeartbeatOf(unsigned char* block)
{
    return std::atomic_ref<int64_t>(*reinterpret_cast<int64_t*>(block + CShareBlock::offHeartbeat));
}

CShareBlock::Result Fail(int step, int code, std::string why)
{
    return {CShareBlock::Outcome::Failed, step, code, std::move(why)};
}

} // namespace

CShareBlock::CShareBlock(std::string name) : CShareBlock(std::move(name), nullptr, Timing()) {}

CShareBlock::CShareBlock(std::string name, std::function<int64_t()> now, Timing timing)
    : m_Name(name.find('/') == std::string::npos ? "/dev/shm/" + name : std::move(name)), m_Now(std::move(now)),
      m_Timing(timing)
{
}

int CShareBlock::OpenBlock(int flags) const
{
    // As shm_open opens its blocks, and never through a link someone put in the name's place.
    return open(m_Name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
}

CShareBlock::~CShareBlock() { Close(); }

namespace {

// A folder the user alone may enter, made by the system for the session.
bool IsPrivateFolder(const std::string& dir)
{
    struct stat st {};
    return !dir.empty() && dir[0] == '/' && lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// A folder of the user's that no other user may write: none can put a name in it.
bool IsOwnFolder(const std::string& dir)
{
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0;
}

} // namespace

std::string CShareBlock::HomeFolder()
{
    const std::string home = CAppStart::Home();
    if (home.empty() || home[0] != '/')
        return {};
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        std::strcpy(host, "localhost");
    const std::string tavr = home + "/TAVR";
    const std::string run = tavr + "/run";
    const std::string here = run + "/" + host;
    for (const std::string& dir : {tavr, run, here})
        mkdir(dir.c_str(), 0700);
    return IsOwnFolder(run) && IsOwnFolder(here) ? here : std::string();
}

std::string CShareBlock::RuntimeFolder()
{
    if (const char* xdg = getenv("XDG_RUNTIME_DIR"); xdg != nullptr && IsPrivateFolder(xdg))
        return xdg;
    const std::string run = "/run/user/" + std::to_string(geteuid());
    if (IsPrivateFolder(run))
        return run;
    if (std::string home = HomeFolder(); !home.empty())
        return home;
    return "/dev/shm";
}

std::string CShareBlock::DefaultName()
{
    const char* user = getenv("USER");
    std::string name = user && *user ? user : "";
    if (name.empty() || name.find('/') != std::string::npos) {
        struct passwd* pw = getpwuid(geteuid());
        name = pw && pw->pw_name ? pw->pw_name : std::to_string(geteuid());
    }
    return RuntimeFolder() + "/" + name + "_Kordale";
}

int64_t CShareBlock::Now() const
{
    if (m_Now)
        return m_Now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void CShareBlock::SleepStep() const { std::this_thread::sleep_for(std::chrono::milliseconds(m_Timing.stepMs)); }

void CShareBlock::StoreHeartbeat() { HeartbeatOf(m_Block).store(Now(), std::memory_order_release); }

CShareBlock::Result CShareBlock::Begin(const KordaleParams& params)
{
    Close();
    int fd = OpenBlock(O_RDWR | O_CREAT | O_EXCL);
    if (fd >= 0)
        return Create(fd);
    if (errno != EEXIST)
        return Fail(3, errno, "open " + m_Name);
    fd = OpenBlock(O_RDWR);
    if (fd < 0)
        return errno == EACCES || errno == EPERM || errno == ELOOP
                   ? Fail(6, errno, m_Name + " is not this user's block (remove it)")
                   : Fail(4, errno, "open " + m_Name);
    Result r = Join(fd);
    if (r.outcome == Outcome::Running)
        return r;  // took a stale block over: the descriptor is kept
    if (r.outcome == Outcome::Failed || !m_Block) {
        close(fd);
        return r;
    }
    // A live running copy: hand the lift over. The lock is ours since Join.
    if (!WaitNewLift(0, m_Timing.freeMs)) {
        close(fd);
        Close();
        return Fail(7, 0, "a lift still waits in " + m_Name + ": the running copy does not take lifts");
    }
    Encode(params, m_Block);
    NewLiftOf(m_Block).store(1, std::memory_order_release);
    bool taken = WaitNewLift(0, m_Timing.takenMs);
    if (!taken) {
        // Not taken in time: the lift is withdrawn, and its key with it. A running copy that
        // has begun to take it meanwhile finishes (and wipes it itself).
        int32_t waiting = 1;
        if (NewLiftOf(m_Block).compare_exchange_strong(waiting, 0, std::memory_order_acq_rel))
            Wipe(m_Block);
        else
            taken = WaitNewLift(0, m_Timing.takenMs);
    }
    close(fd);  // releases the lock
    Close();
    if (!taken)
        return Fail(7, 0, "the running copy did not take the lift from " + m_Name);
    return {Outcome::HandedOver, 0, 0, {}};
}

CShareBlock::Result CShareBlock::Create(int fd)
{
    // Launchers that open the block wait for this lock, so none sees it half made.
    flock(fd, LOCK_EX);
    int e = 0;
    {
        // Under a file size limit below the block's size the sizing fails (EFBIG) instead of
        // ending the program by SIGXFSZ.
        CFileSizeSignalHeld held;
        if (ftruncate(fd, Size) != 0)
            e = errno;
    }
    if (e != 0) {
        close(fd);
        unlink(m_Name.c_str());
        return Fail(1, e, "ftruncate " + m_Name);
    }
    void* p = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        const int e = errno;
        close(fd);
        unlink(m_Name.c_str());
        return Fail(2, e, "mmap " + m_Name);
    }
    m_Block = static_cast<unsigned char*>(p);
    return Own(fd);
}

CShareBlock::Result CShareBlock::Own(int fd)
{
    std::memset(m_Block, 0, Size);
    StoreHeartbeat();
    // Held before the launchers' lock is let go, so no launch sees the block unowned.
    // A copy that stopped polling but still lives keeps its own lock: the block is
    // taken over all the same, as a stale heartbeat says.
    HoldOwner(fd);
    m_Fd = fd;
    flock(fd, LOCK_UN);
    return {Outcome::Running, 0, 0, {}};
}

bool CShareBlock::HoldOwner(int fd)
{
    struct flock owner {};
    owner.l_type = F_WRLCK;
    owner.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &owner) == 0;
}

bool CShareBlock::OwnerAlive(int fd)
{
    struct flock owner {};
    owner.l_type = F_WRLCK;
    owner.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_GETLK, &owner) != 0)
        return true;
    return owner.l_type != F_UNLCK;
}

bool CShareBlock::Lock(int fd)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_Timing.lockMs);
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > end)
            return false;
        SleepStep();
    }
    return true;
}

CShareBlock::Result CShareBlock::Join(int fd)
{
    const auto growEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_Timing.growMs);
    struct stat st {};
    for (;;) {
        if (!Lock(fd))
            return Fail(4, errno ? errno : ETIMEDOUT, "waiting for the other launches of " + m_Name);
        if (fstat(fd, &st) != 0)
            return Fail(4, errno, "fstat " + m_Name);
        if (st.st_uid != geteuid())
            return Fail(6, EACCES, m_Name + " belongs to user " + std::to_string(st.st_uid) + " (remove it)");
        if ((st.st_mode & 077) != 0)
            return Fail(6, EACCES, m_Name + " is open to other users (mode " + std::to_string(st.st_mode & 0777) +
                                       "; remove it)");
        // Size 0: its creator has not sized it yet.
        if (st.st_size == 0 && std::chrono::steady_clock::now() < growEnd) {
            flock(fd, LOCK_UN);
            SleepStep();
            continue;
        }
        if (st.st_size != static_cast<off_t>(Size))
            return Fail(6, EINVAL, m_Name + " has " + std::to_string(st.st_size) + " bytes, not " +
                                       std::to_string(Size));
        break;
    }
    void* p = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
        return Fail(5, errno, "mmap " + m_Name);
    m_Block = static_cast<unsigned char*>(p);
    const int64_t beat = HeartbeatOf(m_Block).load(std::memory_order_acquire);
    if (OwnerAlive(fd) && Now() - beat <= AliveSeconds)
        return {Outcome::HandedOver, 0, 0, {}};  // alive: Begin hands over
    // Stale, or its running copy is gone: it ended without removing the block.
    return Own(fd);
}

bool CShareBlock::WaitNewLift(int32_t value, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (NewLiftOf(m_Block).load(std::memory_order_acquire) != value) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        SleepStep();
    }
    return true;
}

bool CShareBlock::Poll(KordaleParams& params)
{
    if (!m_Block)
        return false;
    bool took = false;
    int32_t waiting = 1;
    // Claimed first, so that a launcher that gives up meanwhile cannot withdraw the lift
    // in the middle of the copy.
    if (NewLiftOf(m_Block).compare_exchange_strong(waiting, newLiftTaking, std::memory_order_acq_rel)) {
        // Copy, wipe, then clear: the writer leaves the fields alone until NewLift is 0, and
        // the block keeps no unit key (nor anything else of the lift) once it is taken.
        Decode(m_Block, params);
        Wipe(m_Block);
        NewLiftOf(m_Block).store(0, std::memory_order_release);
        took = true;
    }
    StoreHeartbeat();
    return took;
}

void CShareBlock::Close()
{
    if (m_Block) {
        munmap(m_Block, Size);
        m_Block = nullptr;
    }
    if (m_Fd >= 0) {
        close(m_Fd);
        m_Fd = -1;
        unlink(m_Name.c_str());
    }
}

void CShareBlock::Wipe(unsigned char* block)
{
    // Through a volatile pointer: a plain memset of memory nobody reads afterwards in this
    // process may be left out by the compiler.
    volatile unsigned char* p = block + offSubNet;
    for (size_t i = 0; i < Size - offSubNet; ++i)
        p[i] = 0;
}

void CShareBlock::Encode(const KordaleParams& p, unsigned char* b)
{
    std::memset(b + offSubNet, 0, Size - offSubNet);
    SetInt(b, offSubNet, p.SubNet);
    SetInt(b, offUM, p.UM);
    SetInt(b, offSlot, p.Slot);
    SetInt(b, offAddr, p.Addr);
    SetInt(b, offCodLift, p.CodLift);
    SetInt(b, offPortDisp, p.PortDisp);
    std::memcpy(b + offAddrDisp, &p.AddrDisp, 16);
    SetInt(b, offIdent, p.Ident);
    std::memcpy(b + offAddrV7, &p.AddrV7, 16);
    SetInt(b, offPortV7, p.PortV7);
    SetWide(b, offKey, p.Key, KordaleParams::KeyChars);
    SetBytes(b, offCloudHost, p.CloudHost, KordaleParams::CloudHostBytes);
    b[offCloud] = p.Cloud ? 1 : 0;
    SetInt(b, offMask, p.Mask);
    SetInt(b, offBottom, p.Bottom);
    SetWide(b, offNameLift, p.NameLift, KordaleParams::NameChars);
    SetWide(b, offTextLift, p.TextLift, KordaleParams::TextChars);
    SetWide(b, offFloors, p.Floors, KordaleParams::FloorsChars);
    SetBytes(b, offStructFile, p.StructFile, KordaleParams::StructFileBytes);
}

void CShareBlock::Decode(const unsigned char* b, KordaleParams& p)
{
    p.SubNet = GetInt(b, offSubNet);
    p.UM = GetInt(b, offUM);
    p.Slot = GetInt(b, offSlot);
    p.Addr = GetInt(b, offAddr);
    p.CodLift = GetInt(b, offCodLift);
    p.PortDisp = GetInt(b, offPortDisp);
    std::memcpy(&p.AddrDisp, b + offAddrDisp, 16);
    p.Ident = GetInt(b, offIdent);
    std::memcpy(&p.AddrV7, b + offAddrV7, 16);
    p.PortV7 = GetInt(b, offPortV7);
    p.Key = GetWide(b, offKey, KordaleParams::KeyChars);
    p.CloudHost = GetBytes(b, offCloudHost, KordaleParams::CloudHostBytes);
    p.Cloud = b[offCloud] != 0;
    p.Mask = GetInt(b, offMask);
    p.Bottom = GetInt(b, offBottom);
    p.NameLift = GetWide(b, offNameLift, KordaleParams::NameChars);
    p.TextLift = GetWide(b, offTextLift, KordaleParams::TextChars);
    p.Floors = GetWide(b, offFloors, KordaleParams::FloorsChars);
    p.StructFile = GetBytes(b, offStructFile, KordaleParams::StructFileBytes);
    p.Bound();
}

/*
 * Carries packets over a serial adapter and resends those that need an acknowledgement until it
 * arrives or the tries run out. Outgoing packets wait in the queue of SendMMI; its pool procedure
 * stamps the addresses and passes them one by one to WindMMI, which numbers them if asked and
 * writes through SendToMMI to ReceivMMI::Put. Incoming bytes are cut into frames by the reader
 * procedure, and Frame shares each packet out between the window, the reply list and HandlingData.
 * Senders on one port share its line, so outputLock admits one frame at a time. The queue takes
 * packets only between Start and StopOnly.
 */
#include "MMI.h"

#include "BrannikRes.h"
#include "DeviceSilence.h"

#include "base/PoolThread.h"
#include "text/DBString.h"
#include "text/StringTable.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

// ================================================================== line control

void CMMILines::ClrDTR(int fd)
{
    // TIOCMBIC and TIOCMBIS change just the bits named in the mask, so RTS keeps its state.
    int bits = TIOCM_DTR;
    ::ioctl(fd, TIOCMBIC, &bits);
}

void CMMILines::SetDTR(int fd)
{
    int bits = TIOCM_DTR;
    ::ioctl(fd, TIOCMBIS, &bits);
}

bool CMMILines::IsDSR(int fd)
{
    int bits = 0;
    // A failed query counts as DSR off, so on a port that waits for DSR the writer keeps trying
    // and does not send.
    if (::ioctl(fd, TIOCMGET, &bits) != 0)
        return false;
    return (bits & TIOCM_DSR) != 0;
}

// ================================================================== ReceivMMI

ReceivMMI::ReceivMMI(BasePoolThread& p) : m_Lines(std::make_unique<CMMILines>()), pool(p)
{
    m_BackoffUs = [] {
        // One generator per thread: ports may ask for a wait on different threads at once, and
        // std::mt19937 has no locking of its own.
        static thread_local std::mt19937 gen{std::random_device{}()};
        return std::uniform_int_distribution<int>(20000, 60000)(gen);
    };
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

ReceivMMI::~ReceivMMI()
{
    // Stop writes to wakeFd to end the reader's poll, so the event descriptor may be closed only
    // after it.
    Stop();
    if (wakeFd >= 0)
        ::close(wakeFd);
}

void ReceivMMI::SendAlert(CMes::typAlert) {}

std::string ReceivMMI::SerialDir()
{
    const char* env = std::getenv("TAVR_SERIAL_DIR");
    // An empty variable counts as unset, which also keeps dir.back() below from being called on an
    // empty string.
    std::string dir = (env && *env) ? env : "/dev/serial/by-id/";
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

// Rounds up the time of ten bits, a start bit, eight data bits and a stop bit. At 9600 baud that
// is 10 / 9600 s = 1042 us, given as 1100; at 19200 it is 521 and at 38400 it is 260. Any other
// index is timed as 9600, matching the baud rate chosen in Start.
int ReceivMMI::ByteDelayUs(int speed)
{
    switch (speed)
    {
    case 1:
        return 550;
    case 2:
        return 275;
    default:
        return 1100;
    }
}

std::string ReceivMMI::PortName() const
{
    std::lock_guard lk(nameLock);
    return portName;
}

// Only a port with "mmi" in its name, in any letter case, has to see DSR before sending.
// "usb-MMI-1" gives false here, "usb-serial-1" gives true.
bool ReceivMMI::IsNoWaitDSR() const
{
    std::string name = PortName();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("mmi") == std::string::npos;
}

bool ReceivMMI::Open(const std::string& name, int speed)
{
    {
        // The lock must be let go before the report below: IsNoWaitDSR reads the name through
        // PortName, which takes the same non-recursive mutex.
        std::lock_guard lk(nameLock);
        portName = name;
    }
    if (speed >= 0 && speed <= 2)
    {
        speedIndex = speed;
        Sink().BadPut(DBString().Format(L"ReceivMMI::Open port:%ls speed:%d nowaitdsr:%d", DBString(name).c_str(), speed,
                                 IsNoWaitDSR() ? 1 : 0)
                   .c_str());
    }
    else
    {
        // The index set earlier (0 at first) stays in force, and the port is still started with
        // it.
        Sink().BadPut(L"Bad speed USB port, must 0 (9600) or 1 (19200) or 2 (38400))");
    }
    Start();
    return running;
}

// Opens and sets up the device, then starts the reader. A port already running keeps its
// descriptor and baud rate; a new name or speed reaches the device only after a Stop.
bool ReceivMMI::Start()
{
    if (running)
        return true;
    const int speed = speedIndex;
    byteDelayUs = ByteDelayUs(speed);
    const speed_t baud = speed == 1 ? B19200 : speed == 2 ? B38400 : B9600;
    const std::string path = SerialDir() + PortName();
    int f = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0)
    {
        Sink().BadPutErr((DBString("Error open hjn ") + DBString(path)).c_str(), errno);
        return false;
    }
    termios tio{};
    if (::tcgetattr(f, &tio) != 0)
    {
        // Not a serial line at all (a stray file in the adapters' folder, say).
        const int e = errno;
        ::close(f);
        Sink().BadPutErr((DBString("Error open hjn ") + DBString(path)).c_str(), e);
        return false;
    }
    ::cfsetispeed(&tio, baud);
    ::cfsetospeed(&tio, baud);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD;
    // Input must arrive raw: values such as 0x0D, 0x11 and 0x13 can be packet bytes, and the
    // terminal layer would otherwise translate them or swallow them as flow control.
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                          IXANY);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | ECHOE | ECHONL | IEXTEN);
    // The descriptor is non-blocking, so a read returns what has arrived and does not hold out for
    // 100 bytes. VTIME has to stay above 0: with 0, Linux poll would report input only once VMIN
    // bytes were waiting.
    tio.c_cc[VMIN] = 100;
    tio.c_cc[VTIME] = 1;
    ::tcsetattr(f, TCSANOW, &tio);
    if (wakeFd >= 0)
    {
        // Empties the counter left by an earlier Stop. The reader never reads wakeFd, so a count
        // left in it would make each poll return at once and the loop spin.
        uint64_t v;
        [[maybe_unused]] auto r = ::read(wakeFd, &v, sizeof v);
    }
    m_Count = 0;
    // The descriptor and the flag are set before the reader starts, since its loop tests running
    // first and then polls fd.
    fd = f;
    running = true;
    pool.StartProc("ReceivMMI::CommInpProc", &ReceivMMI::CommInpProc, this, 0, 0);
    SetDTR();
    return true;
}

void ReceivMMI::Close()
{
    Sink().BadPut(DBString().Format(L"ReceivMMI::Close port:%ls speed:%d", DBString(PortName()).c_str(), speedIndex.load())
               .c_str());
    Stop();
}

// Ends the reader and closes the port. The exchange lets just one caller take the full path; a
// repeated call finds running false, and fd at -1 once it has been closed.
void ReceivMMI::Stop()
{
    if (!running.exchange(false))
    {
        // The reader may have ended by itself on a lost adapter: the descriptor is still ours.
        std::lock_guard out(outputLock);
        int f = fd.exchange(-1);
        if (f >= 0)
            ::close(f);
        return;
    }
    if (wakeFd >= 0)
    {
        uint64_t one = 1;
        [[maybe_unused]] auto r = ::write(wakeFd, &one, sizeof one);
    }
    pool.StopProc(&ReceivMMI::CommInpProc, this);
    {
        // Put holds outputLock for the whole of its write, so the descriptor cannot be closed, and
        // its number reused, in the middle of a frame.
        std::lock_guard out(outputLock);
        int f = fd.exchange(-1);
        if (f >= 0)
            ::close(f);
    }
    EnableOut();
}

void ReceivMMI::ClrDTR()
{
    if (fd >= 0)
        m_Lines->ClrDTR(fd);
}

void ReceivMMI::SetDTR()
{
    if (fd >= 0)
        m_Lines->SetDTR(fd);
}

bool ReceivMMI::isDSR()
{
    return fd >= 0 && m_Lines->IsDSR(fd);
}

void ReceivMMI::Wait(int us)
{
    if (us > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void ReceivMMI::EnableOut()
{
    {
        // Raising the flag under condLock keeps the wake-up from falling between a waiting Put's
        // test of the flag and its sleep, where it would be lost.
        std::lock_guard lk(condLock);
        outputEnabled = true;
    }
    outputCond.notify_all();
}

bool ReceivMMI::CommInpProc(void* arg)
{
    static_cast<ReceivMMI*>(arg)->InpLoop();
    return false;
}

DBString ReceivMMI::LostText() const
{
    // Shown in a box: in the program's language, like the reason that follows it.
    DBString text;
    text.Format(_S_(IDS_PORT_LOST).c_str(), DBString(PortName()).c_str());
    return text;
}

void ReceivMMI::InpLoop()
{
    unsigned char buf[s_ReadBuf];
    while (running)
    {
        const int f = fd;
        // If eventfd failed, wakeFd is -1 and poll skips it; a Stop is then noticed at the next
        // 100 ms timeout at the latest.
        pollfd p[2] = {{f, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int r = ::poll(p, 2, 100);
        if (!running)
            break;
        if (r < 0)
        {
            if (errno == EINTR)
                continue;
            Sink().BadPutErr(L"Error poll USB port", errno);
            break;
        }
        if (r == 0)
        {
            Idle();
            continue;
        }
        // Input is looked at before the error bits, so bytes that arrived just before a hang-up
        // are still read.
        if (!(p[0].revents & POLLIN))
        {
            if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            {
                // The adapter is gone: waiting again would report the same at once, for ever.
                Sink().BadPutErr(LostText().c_str(), EIO);
                // The descriptor stays open here; Stop closes it under outputLock, because a Put
                // may still be using it. EnableOut frees a Put waiting for the line.
                running = false;
                EnableOut();
                break;
            }
            continue;
        }
        ssize_t n = ::read(f, buf, sizeof buf);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
        {
            // A read of 0 bytes is end of file and sets no errno, so EIO is reported for it.
            Sink().BadPutErr(LostText().c_str(), n < 0 ? errno : EIO);
            running = false;
            EnableOut();
            break;
        }
        Feed(buf, static_cast<int>(n));
    }
}

void ReceivMMI::Idle()
{
    EnableOut();
}

// Each 0xFF ends the run before it and begins the next. For FF a b c FF 00 the second FF finds
// m_Count 4 and passes the run to Frame; the 00 then makes a run of 2, which the following FF
// discards as too short. The state lives in m_Frame and m_Count, so a frame may be split over
// several reads.
void ReceivMMI::Feed(const unsigned char* bytes, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const unsigned char b = bytes[i];
        // m_Frame has 101 places, so this test must precede the store below. After a reset, the
        // bytes are gathered without a leading marker and are discarded at the next 0xFF.
        if (m_Count > s_MaxFrame)
        {
            EnableOut();
            m_Count = 0;
            continue;
        }
        if (b == 0xFF)
        {
            outputEnabled = false;
            if (m_Count > 0)
            {
                // A run picked up in the middle of a frame does not start with 0xFF. More than 3
                // bytes means the marker, at least two packet bytes and the check byte.
                if (m_Frame[0] == 0xFF && m_Count > 3)
                    Frame(m_Frame, m_Count);
                EnableOut();
            }
            m_Frame[0] = 0xFF;
            m_Count = 1;
            continue;
        }
        m_Frame[m_Count++] = b;
    }
}

void ReceivMMI::Frame(const unsigned char* frame, int count)
{
    Sink().LogPut(ILinkSink::recReceived, in6addr_any, 0, frame, count);
    // The packet lies between the marker and the check byte, hence count - 2 bytes from frame + 1.
    // The mask keeps the check byte at 0x7F or below, so it can never look like a marker.
    const unsigned char crc = CPackMes::CalcCrc(frame + 1, count - 2) & 0x7F;
    if (crc != frame[count - 1])
    {
        Sink().BadPutMes(L"Bad CRC -", frame + 1, count - 2);
        return;
    }
    CPackMes pack(count - 2, frame + 1, 255);
    if (!pack.IsValid())
    {
        if (pack.m_Len - pack.m_Pos > 0)
            Sink().BadPutMes(L"Bad pack -", pack.m_Buf + pack.m_Pos, pack.m_Len - pack.m_Pos);
        return;
    }
    const int orig = pack.GetOrig();
    if (orig == ownAddress)
        return;
    // The sender is looked up before the destination is tested, so an unknown origin is reported
    // even when its packet is meant for another address.
    SendMMI* send = GetSend(orig);
    if (!send)
    {
        Sink().BadPut(DBString().Format(L"Unknown slot sender %d", orig).c_str());
        return;
    }
    if (pack.GetDest() != ownAddress)
        return;
    // Called even with no acknowledgements in the packet: being heard at all marks the link as up.
    // Packets for other addresses have already returned and do not count.
    send->MngReply(pack.m_Repl, pack.m_NumRepl);
    bool handle = true;
    // A repeated ident means the other side sent the packet again: it is acknowledged once more,
    // but its data is not handled twice.
    if (pack.m_IsIdent)
        handle = send->MngIdentInp(static_cast<unsigned char>(pack.m_Ident));
    if (handle && !pack.IsEmpty())
        send->HandlingData(pack);
    // Comes last so that an answer queued by HandlingData stands ahead of the empty packet and can
    // carry the acknowledgement itself.
    send->SendReply();
}

bool ReceivMMI::Put(const CPackMes& packet)
{
    if (!running)
        return false;
    std::lock_guard out(outputLock);
    {
        std::unique_lock lk(condLock);
        // The wait is bounded: after 512 ms the frame goes ahead even if the flag was never
        // raised.
        outputCond.wait_for(lk, std::chrono::milliseconds(s_WaitLineMs), [this] { return outputEnabled.load(); });
    }
    unsigned char frame[s_MaxFrame] = {};
    int n = packet.m_Len;
    // Four bytes are added around the packet, so at most 96 of its bytes fit. A 62-byte packet
    // makes a 66-byte frame.
    if (n > s_MaxFrame - 4)
        n = s_MaxFrame - 4;
    frame[0] = 0xFF;
    std::memcpy(frame + 1, packet.m_Buf, static_cast<size_t>(n));
    frame[n + 1] = static_cast<unsigned char>(CPackMes::CalcCrc(packet.m_Buf, n) & 0x7F);
    frame[n + 2] = 0xFF;
    frame[n + 3] = 0x00;
    const int len = n + 4;
    Sink().LogPut(ILinkSink::recSent, in6addr_any, 0, frame, len);

    bool granted = false;
    // Clearing DTR asks for the line and DSR grants it. After a refusal DTR is set again for a
    // random 20 to 60 ms, so that two stations asking together do not keep retrying in step.
    for (int i = 0; i < s_LineTries && running; ++i)
    {
        ClrDTR();
        Wait(50);
        if (isDSR() || IsNoWaitDSR())
        {
            granted = true;
            break;
        }
        SetDTR();
        Wait(m_BackoffUs ? m_BackoffUs() : 40000);
    }
    if (!granted)
    {
        SetDTR();
        Sink().BadPutMes(L"Failed output in USB port -", frame, len);
        return false;
    }
    WriteAll(frame, len);
    // DTR stays cleared for at least the line time of the frame: 66 bytes at 9600 baud wait 66 *
    // 1100 us = 72.6 ms. Setting it sooner could give the line up while bytes are still leaving.
    Wait(len * byteDelayUs);
    SetDTR();
    return true;
}

bool ReceivMMI::WriteAll(const unsigned char* frame, int len)
{
    const int f = fd;
    int written = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(s_WriteDeadlineMs);
    while (written < len && running && f >= 0)
    {
        // Tested before each poll of up to 500 ms, so an adapter that takes nothing is given up
        // after about 3.5 s at most.
        if (std::chrono::steady_clock::now() >= deadline)
        {
            Sink().BadPutErr(L"Error write USB port: timeout", ETIMEDOUT);
            return false;
        }
        pollfd p{f, POLLOUT, 0};
        int r = ::poll(&p, 1, 500);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
        if (r == 0)
            continue;
        ssize_t w = ::write(f, frame + written, static_cast<size_t>(len - written));
        if (w < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (w <= 0)
            return false;
        written += static_cast<int>(w);
        if (::tcdrain(f) != 0)
        {
            Sink().BadPutErr(L"Error tcdrain", errno);
            return false;
        }
    }
    return written == len;
}

// ================================================================== CReplyForSend

bool CReplyForSend::Add(int ident)
{
    std::lock_guard lk(m_Lock);
    const std::time_t now = m_Now();
    bool repeated = false;
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        // Whole seconds are compared, so an entry exactly 60 s old is still kept.
        if (now - it->time > s_KeepSeconds)
        {
            it = m_Entries.erase(it);
            continue;
        }
        if (it->ident == static_cast<unsigned char>(ident))
        {
            // Owed again, with a fresh 60 s, because the earlier acknowledgement may not have
            // arrived.
            it->sent = false;
            it->time = now;
            repeated = true;
        }
        ++it;
    }
    if (repeated)
        return false;
    // The oldest entry makes room. After idents 5, 6 and 7 the list holds 6 and 7, and another 5
    // would count as new.
    if (static_cast<int>(m_Entries.size()) >= s_MaxEntries)
        m_Entries.pop_front();
    m_Entries.push_back({static_cast<unsigned char>(ident), false, now});
    return true;
}

void CReplyForSend::AddReplyToPack(CPackMes& packet)
{
    std::lock_guard lk(m_Lock);
    for (auto& e : m_Entries)
    {
        if (e.sent)
            continue;
        // The packet keeps one trailing acknowledgement: a second would replace the first.
        // What does not ride on this packet goes on the next one.
        if (packet.m_Len > 1 && (packet.m_Buf[packet.m_Len - 1] & 0xC0) == 0x40)
            break;
        if (!packet.AddRepl(e.ident))
            break;
        e.sent = true;
    }
}

void CReplyForSend::Clear()
{
    std::lock_guard lk(m_Lock);
    m_Entries.clear();
}

bool CReplyForSend::ExistNoSendReply()
{
    std::lock_guard lk(m_Lock);
    return std::any_of(m_Entries.begin(), m_Entries.end(), [](const Entry& e) { return !e.sent; });
}

// ================================================================== WindMMI

namespace
{
// Lowers a busy flag however the function it guards returns.
struct ClearOnReturn
{
    std::atomic<bool>& flag;
    ~ClearOnReturn() { flag = false; }
};
}  // namespace

WindMMI::WindMMI(BasePoolThread& p, SendMMI& o) : pool(p), owner(o) {}

WindMMI::~WindMMI()
{
    Stop();
}

int WindMMI::InFlight()
{
    std::lock_guard lk(windowLock);
    return static_cast<int>(m_List.size());
}

bool WindMMI::Put(PackMMI& packet)
{
    // Set before the lock is waited for: the packet is on its way from here on.
    putting = true;
    const ClearOnReturn done{putting};
    std::unique_lock lk(windowLock);
    // Has no timeout. It ends when the packet in flight is acknowledged, dropped by Tick or
    // removed by Clear, and the lock is free while it waits.
    windowCond.wait(lk, [this] { return m_List.empty(); });
    if (packet.withIdent)
    {
        packet.SetIdent(owner.NextIdent());
        if (owner.SendToMMI(packet))
        {
            auto p = std::make_unique<PackWindMMI>();
            // Copied after sending, so the kept packet holds its ident and any acknowledgement
            // attached on the way. One that failed to go out is not kept and will not be resent.
            p->packet = packet;
            p->withIdent = 1;
            p->sendCount = 1;
            p->timeLeftMs = owner.resendMs;
            m_List.push_back(std::move(p));
            held = static_cast<int>(m_List.size());
            return true;
        }
    }
    else
    {
        packet.DelIdent();
        if (owner.SendToMMI(packet))
            return true;
    }
    ++failCount;
    return false;
}

// Ages the packet in flight. With 2000 ms between sends and 200 ms steps, it goes out again on
// every tenth tick, at about 0, 2, 4, 6 and 8 s; the tick after the fifth send drops it.
void WindMMI::Tick()
{
    // The report goes out after the window's lock is let go: the owner's report may take
    // locks of its own that are held while a window starts.
    bool lost = false;
    {
        std::lock_guard lk(windowLock);
        for (auto it = m_List.begin(); it != m_List.end();)
        {
            PackWindMMI& p = **it;
            if (p.sendCount < owner.maxSends)
            {
                p.timeLeftMs -= s_TickMs;
                if (p.timeLeftMs <= 0)
                {
                    // A separate copy, so acknowledgements that SendToMMI attaches to this resend
                    // do not stay on the kept packet.
                    PackMMI again(p.packet, true);
                    if (!owner.SendToMMI(again))
                        ++failCount;
                    ++p.sendCount;
                    p.timeLeftMs = owner.resendMs;
                }
                ++it;
                continue;
            }
            ++failCount;
            // The eleventh drop counted passes the limit of 10. It is told only if linkUp was set,
            // so an address not heard since Start produces no report here.
            if (++dropCount > s_ReportDrops)
            {
                if (linkUp)
                    lost = true;
                dropCount = 0;
                linkUp = false;
            }
            it = m_List.erase(it);
        }
        held = static_cast<int>(m_List.size());
    }
    // Wakes a Put that waits for an empty window, since a drop above may have emptied it.
    windowCond.notify_all();
    if (lost)
    {
        silent = true;
        owner.Silence(true);
    }
}

void SendMMI::Silence(bool silent)
{
    // Once per loss, in the shared wording, with the adapter's port: a node that stops
    // answering is the bus's matter, not the link's.
    const DBString text = devsilence::Node(Address(), GetReceiv().PortName());
    if (silent)
        Sink().BadPut(text.c_str());
    OnSilence(silent, text);
}

bool WindMMI::TimerProc(void* arg)
{
    static_cast<WindMMI*>(arg)->Tick();
    return true;
}

void WindMMI::MngReply(const unsigned char* idents, int count)
{
    heardAt = std::chrono::steady_clock::now().time_since_epoch();
    linkUp = true;
    failCount = 0;
    // The exchange makes the return of the address be told once per reported loss.
    if (silent.exchange(false))
        owner.Silence(false);
    if (count <= 0)
        return;
    bool empty;
    {
        std::lock_guard lk(windowLock);
        for (int i = 0; i < count; ++i)
            m_List.remove_if([&](const std::unique_ptr<PackWindMMI>& p) {
                // Only the low six bits of an acknowledgement carry the ident: 0x45 & 63 = 5
                // releases the packet numbered 5.
                return p->packet.m_IsIdent && p->packet.m_Ident == (idents[i] & 63);
            });
        held = static_cast<int>(m_List.size());
        empty = m_List.empty();
    }
    if (empty)
        windowCond.notify_all();
}

void WindMMI::LoseByWatch()
{
    // Lowered as well, so that later drops in Tick do not tell the same loss again.
    linkUp = false;
    if (!silent.exchange(true))
        owner.Silence(true);
}

// Reading the answer uses it up. The callers add a failure after SendToMMI returns, so two failed
// sends in a row are noticed during the third.
bool WindMMI::IsNoLink()
{
    if (failCount >= 2)
    {
        failCount = 0;
        return true;
    }
    return false;
}

void WindMMI::Start()
{
    {
        std::lock_guard lk(windowLock);
        if (running)
            return;
        m_List.clear();
        held = 0;
        running = true;
    }
    linkUp = false;
    silent = false;
    failCount = 0;
    dropCount = 0;
    if (!m_ManualTick)
        pool.StartProc("WindMMI::TimerProc", &WindMMI::TimerProc, this, s_TickMs, s_TickMs);
}

void WindMMI::Stop()
{
    {
        // The pool is called below without this lock because Tick takes it, and a tick may be
        // under way.
        std::lock_guard lk(windowLock);
        if (!running)
            return;
        running = false;
    }
    if (!m_ManualTick)
        pool.StopProc(&WindMMI::TimerProc, this);
}

void WindMMI::Clear()
{
    {
        std::lock_guard lk(windowLock);
        m_List.clear();
        held = 0;
    }
    // Lets go a Put blocked on the window; StopOnly relies on this to end the sender's procedure.
    windowCond.notify_all();
}

// ================================================================== SendMMI

SendMMI::SendMMI(BasePoolThread& p, int address) : window(p, *this), pool(p), destAddress(address) {}

SendMMI::~SendMMI()
{
    std::lock_guard lk(queueLock);
    clear();
}

int SendMMI::Queued()
{
    std::lock_guard lk(queueLock);
    return static_cast<int>(size());
}

bool SendMMI::Put(const PackMMI& packet)
{
    {
        // Testing inPool under the lock means a packet is either refused or queued before StopOnly
        // empties the queue.
        std::lock_guard lk(queueLock);
        if (!inPool)
            return false;
        push_back(packet);
    }
    queueCond.notify_all();
    return true;
}

bool SendMMI::PutWhenIdle(const PackMMI& packet)
{
    {
        std::lock_guard lk(queueLock);
        if (!inPool || !running || !empty() || taken || !window.Idle())
            return false;
        push_back(packet);
    }
    queueCond.notify_all();
    return true;
}

void SendMMI::Start()
{
    {
        std::lock_guard lk(queueLock);
        clear();
    }
    replies.Clear();
    // Must be set before the procedure starts, as PutProc leaves its loop at once when it reads
    // false.
    running = true;
    inPool = true;
    pool.StartProc("SendMMI::PutProc", &SendMMI::PutProc, this, 0, 0);
    window.Start();
}

// The order matters: running goes down first, then the cleared window and the dummy packet wake
// the procedure from the two places where it can block, and only then is the pool asked to stop
// it.
void SendMMI::StopOnly()
{
    running = false;
    window.Clear();
    {
        std::lock_guard lk(queueLock);
        push_back(PackMMI());
    }
    queueCond.notify_all();
    pool.StopProc(&SendMMI::PutProc, this);
    {
        std::lock_guard lk(queueLock);
        inPool = false;
        clear();
    }
    window.Stop();
    replies.Clear();
}

bool SendMMI::PutProc(void* arg)
{
    auto* s = static_cast<SendMMI*>(arg);
    while (s->running)
        if (!s->Send())
            break;
    return false;
}

bool SendMMI::Send()
{
    PackMMI copy;
    {
        std::unique_lock lk(queueLock);
        queueCond.wait(lk, [this] { return !empty(); });
        copy = front();
        pop_front();
        // Covers the moment when the packet has left the queue but the window does not yet show it
        // as being put; without it PutWhenIdle could take the sender for idle.
        taken = true;
    }
    const ClearOnReturn done{taken};
    if (!running)
        return false;
    copy.UnPack();
    // Gives an empty packet, such as one queued by SendReply, room for its addresses.
    if (copy.m_Len < 1)
        copy.m_Len = 1;
    copy.SetOrig(GetReceiv().OwnAddress());
    copy.SetDest(destAddress);
    copy.CalcCrc();
    window.Put(copy);
    return true;
}

// Writes one packet with an owed acknowledgement attached. One still empty after that is not
// written and counts as success.
bool SendMMI::SendToMMI(PackMMI& packet)
{
    bool result = true;
    {
        std::lock_guard lk(sendLock);
        replies.AddReplyToPack(packet);
        if (running && !packet.IsEmpty())
            result = GetReceiv().Put(packet);
        // Acknowledgements that did not fit go out on address-only packets of their own.
        while (running && replies.ExistNoSendReply())
        {
            PackMMI more;
            more.SetAddr(GetReceiv().OwnAddress(), destAddress);
            more.CalcCrc();
            replies.AddReplyToPack(more);
            // Stops when nothing could be attached or the port refused, since the loop would
            // otherwise repeat without end.
            if (more.IsEmpty() || !GetReceiv().Put(more))
                break;
        }
    }
    // Put and Tick of the window call this method with the window's lock held, so an override of
    // IsNoLink must not call window methods that take it, such as InFlight or Clear.
    if (window.IsNoLink())
        IsNoLink();
    return result;
}

void SendMMI::SendReply()
{
    if (!replies.ExistNoSendReply())
        return;
    PackMMI empty;
    // Only queued, so the reader thread that calls this does not wait for the line it has to keep
    // reading.
    Put(empty);
}

unsigned char SendMMI::NextIdent()
{
    // Runs through 1 to 63 and skips 0: after 63, (63 + 1) & 63 is 0, which becomes 1.
    lastIdent = (lastIdent + 1) & 63;
    if (lastIdent == 0)
        lastIdent = 1;
    return static_cast<unsigned char>(lastIdent);
}

void SendMMI::MngReply(const unsigned char* idents, int count)
{
    window.MngReply(idents, count);
}

bool SendMMI::MngIdentInp(unsigned char ident)
{
    return replies.Add(ident);
}

void SendMMI::ClearReplyForSend()
{
    replies.Clear();
}

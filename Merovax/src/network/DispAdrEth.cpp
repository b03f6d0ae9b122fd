/*
 * Lets a node dialog work on a far controller by standing in for its driver: one class readdresses
 * packets and hands them to the local slot's driver, the other answers them from a 2048-byte
 * memory image. Both build a CFarSlot, whose console lives in the driver's own table. With the
 * image, a request runs through Put and Answer into m_Answers, Notify tells the dialog, and the
 * dialog collects the reply with Get. Answers made before SetDialog are counted and announced once
 * it is called.
 */
#include "network/DispAdrEth.h"

#include "strings/DrvRes.h"
#include "host/MerovaxEvents.h"
#include "base/FileSave.h"
#include "file/AtomicFile.h"

#include "text/NumberText.h"
#include "text/StringTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

// ---- the memory image ---------------------------------------------------------------------------

void CAnalogNVRAM::Clear()
{
    std::memset(m_NVRAM, 0x00, 128);
    std::memset(m_NVRAM + 128, 0xFF, Size - 128);
}

void CAnalogNVRAM::Report(const DBString& text, int code)
{
    // A copy the user chose that cannot be read or written is shown, not only logged.
    if (m_pPult != nullptr)
        if (auto* d = dynamic_cast<CDispVUV*>(m_pPult->m_pDisp))
            d->PutLogErr(text.c_str(), code, true);
}

bool CAnalogNVRAM::Load(const std::string& path)
{
    // The file is closed on every way out; unique_ptr does not call fclose for a null pointer.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
    {
        // errno is saved first, because building the message may change it.
        const int code = errno;
        Report(_S_(IDE_OPEN_FILE) + DBString(path), code);
        return false;
    }
    const std::size_t n = std::fread(m_NVRAM, 1, Size, f.get());
    // A file of 2000 bytes fails here with code 0, as no read error occurred; of a longer file
    // just the first 2048 bytes are taken. After a failure the image may hold part of the file.
    if (n != static_cast<std::size_t>(Size))
    {
        const int code = std::ferror(f.get()) ? errno : 0;
        Report(_S_(IDE_READ_FILE), code);
        return false;
    }
    return true;
}

bool CAnalogNVRAM::Save(const std::string& path)
{
    // Whole or not at all: an older file stays on any failure.
    const int error = CAtomicFile::WriteWhole(path, std::string_view(reinterpret_cast<const char*>(m_NVRAM), Size),
                                              CAtomicFile::modePrivate);
    if (error != 0)
    {
        Report(SaveFailureText(path, error, IDE_WRITE_FILE), 0);
        return false;
    }
    return true;
}

bool CAnalogNVRAM::SetNVRAM(int pos, unsigned char value)
{
    if (pos < 0 || pos >= Size)
        return false;
    m_NVRAM[pos] = value;
    return true;
}

int CAnalogNVRAM::SetNVRAM(int index, const unsigned char* src, int len)
{
    if (index < 0 || index >= Size || len <= 0 || src == nullptr)
        return 0;
    // Clipped at the end of the image: index 2040 with length 20 copies 8 bytes and returns 8.
    // Callers compare the result with the length they asked for.
    const int n = std::min(len, Size - index);
    std::memcpy(m_NVRAM + index, src, static_cast<std::size_t>(n));
    return n;
}

int CAnalogNVRAM::GetNVRAM(int index, unsigned char* dst, int len, int max) const
{
    if (index < 0 || index >= Size || len <= 0 || max <= 0 || dst == nullptr)
        return 0;
    // max is the room in dst, so a length of 120 with a max of 100 copies at most 100 bytes.
    const int n = std::min({len, max, Size - index});
    std::memcpy(dst, m_NVRAM + index, static_cast<std::size_t>(n));
    return n;
}

int CAnalogNVRAM::GetNVRAM(int pos) const
{
    // A position outside the image reads as 0, which cannot be told from a stored 0.
    return pos < 0 || pos >= Size ? 0 : m_NVRAM[pos];
}

// ---- the far structure ---------------------------------------------------------------------------

CFarSlot::CFarSlot(CDisp* owner, CSlot* local, CLinkVUV* link)
{
    CPult* near = local != nullptr ? local->Pult() : nullptr;
    // The far console takes over the local console's number, unit and slot; without a local
    // console the number is 0.
    auto pult = std::make_unique<CPult>(near != nullptr ? near->m_Number : 0);
    if (near != nullptr)
    {
        pult->m_UM = near->m_UM;
        pult->m_Slot = near->m_Slot;
    }
    pult->m_Default = true;
    pult->m_pDisp = owner;
    pult->m_Route = false;
    // The plain pointers to console and unit are taken before the moves, which hand both objects
    // to the owner's tables.
    m_pConsole = pult.get();
    auto unit = std::make_unique<CUM>(link != nullptr ? link->m_UM : 0, m_pConsole);
    CUM* u = unit.get();
    m_pConsole->m_TabUM.push_back(std::move(unit));
    owner->m_TabPult.push_back(std::move(pult));
    // The far slot is owned here and only points to its unit, so it must not outlive the owner's
    // table. SetAddr follows once the slot has its number and unit.
    m_pFar = std::make_unique<CSlot>(link != nullptr ? link->m_Slot : 0, u, CSlot::slotLine, nullptr);
    m_pFar->SetAddr();
}

CFarSlot::~CFarSlot() = default;

// ---- through the local controller --------------------------------------------------------------

CDispAdrEth::CDispAdrEth(CSlot* slot, CLinkVUV* link)
    : m_pLink(link), m_pLocal(slot), m_Far(std::make_unique<CFarSlot>(this, slot, link))
{
}

CDispAdrEth::~CDispAdrEth()
{
    // The far slot goes while the console table in the base class, which holds its unit, still
    // exists.
    m_Far.reset();
}

void CDispAdrEth::Forward(CPackMes& packet)
{
    // The bus carries the packet to the local controller, which passes its messages (still
    // addressed to the far controller) over its internal link.
    packet.SetDest(m_pLocal->m_Number & 15);
    // The checksum has to follow SetDest, which has just changed the packet.
    packet.CalcCrc();
    CPult* near = m_pLocal->Pult();
    // All four put methods end in PutDirect with the local console, not the far one they were
    // called with. Without a local console or driver the packet is dropped.
    if (near != nullptr && near->m_pDisp != nullptr)
        near->m_pDisp->PutDirect(near, packet);
}

void CDispAdrEth::Put(CPult*, CPackMes& packet)
{
    Forward(packet);
}

void CDispAdrEth::PutNoIdent(CPult*, CPackMes& packet)
{
    Forward(packet);
}

void CDispAdrEth::PutDirect(CPult*, CPackMes& packet)
{
    Forward(packet);
}

void CDispAdrEth::PutDirectNoIdent(CPult*, CPackMes& packet)
{
    Forward(packet);
}

bool CDispAdrEth::Get(CPult*, CPackMes& packet)
{
    CPult* near = m_pLocal->Pult();
    return near != nullptr && near->m_pDisp != nullptr && near->m_pDisp->Get(near, packet);
}

bool CDispAdrEth::Mng(CPult*, CPackMes& packet)
{
    CPult* near = m_pLocal->Pult();
    // Without a console or driver the result is true, the opposite of Get, which then reports no
    // packet.
    return near == nullptr || near->m_pDisp == nullptr || near->m_pDisp->Mng(near, packet);
}

// ---- a memory copy ------------------------------------------------------------------------------

CDispAdrEthNVRAM::CDispAdrEthNVRAM(CPultVUV* config, CSlot* slot, CLinkVUV* link)
    : m_pLink(link), m_pLocal(slot), m_Far(std::make_unique<CFarSlot>(this, slot, link))
{
    m_NVRAM.m_pPult = config;
}

CDispAdrEthNVRAM::~CDispAdrEthNVRAM()
{
    m_Far.reset();
}

bool CDispAdrEthNVRAM::Get(CPult*, CPackMes& packet)
{
    return m_Answers.Read(packet);
}

void CDispAdrEthNVRAM::SetDialog(wxEvtHandler* dialog)
{
    m_pDialog = dialog;
    // Answers made while the dialog was being built (it asks at once) are taken now.
    if (m_pDialog != nullptr && m_Waiting > 0)
        Notify();
}

void CDispAdrEthNVRAM::Notify()
{
    if (m_pDialog == nullptr)
    {
        ++m_Waiting;
        return;
    }
    // One command stands for all answers so far: three made before the dialog was set lead to a
    // single notice.
    m_Waiting = 0;
    QueueCommand(m_pDialog, TAVR_ID_MNG_PACK, m_Far->Console());
}

void CDispAdrEthNVRAM::Answer(const CMes& answer)
{
    CPult* console = m_Far->Console();
    CPackMes pack(FarSlot()->m_Number & 15, console->m_Slot & 15, 255);
    pack.AddMes(answer);
    // The checksum covers the added message, and the packet is queued before Notify so that it is
    // there when the dialog asks.
    pack.CalcCrc();
    m_Answers.Put(pack);
    Notify();
}

void CDispAdrEthNVRAM::Answer(const CMes& request, CMes::typMes type, const unsigned char* chars, int n)
{
    Answer(CMes(request.m_OrigUM, request.m_OrigSlot, request.m_DestUM, request.m_DestSlot, type, chars, n));
}

void CDispAdrEthNVRAM::Put(CPult*, CPackMes& packet)
{
    // A packet can hold several messages; each request recognised here gets an answer packet of
    // its own, and other types are passed over.
    packet.BegGet();
    CMes m;
    while (packet.GetMes(m))
    {
        switch (m.m_Typ)
        {
        case CMes::mesNVRAMAsk: {
            if (m.m_Len < 7)
                break;
            // The index is cut to 0..63, so these requests reach only the first 128 bytes of the
            // image.
            const int i = m[0] & 63;
            // A write needs both low bits of m[3] and the three characters from position 7;
            // anything less only reads. The word is stored low byte first: 0x1234 at index 5 puts
            // 0x34 in byte 10 and 0x12 in byte 11. The answer then carries the word as the image
            // holds it.
            if (m.m_Len >= 10 && (m[3] & 3) == 3)
            {
                const unsigned short w = CMes::GetWordChars(m.m_Mes + 7);
                m_NVRAM.SetNVRAM(2 * i, static_cast<unsigned char>(w & 255));
                m_NVRAM.SetNVRAM(2 * i + 1, static_cast<unsigned char>(w >> 8));
            }
            unsigned char c[4];
            c[0] = static_cast<unsigned char>(i);
            CMes::SetWordChars(c + 1, static_cast<unsigned short>(m_NVRAM.GetNVRAM(2 * i) |
                                                                  (m_NVRAM.GetNVRAM(2 * i + 1) << 8)));
            // Clears the two low bits that in a request's m[3] ask for a write.
            c[3] &= static_cast<unsigned char>(~3);
            Answer(m, CMes::mesNVRAMWord, c, 4);
            break;
        }
        case CMes::mesNVRAMJob: {
            int offset = 0;
            int count = 0;
            unsigned char data[100];
            const int job = m.GetNVRAM(offset, count, data, sizeof data);
            if (job != CMes::jobRead && job != CMes::jobWrite)
                break;
            int copied = 0;
            if (job == CMes::jobRead)
            {
                // Zeroed first, because a read near the end of the image fills only part of the
                // buffer.
                std::memset(data, 0, sizeof data);
                copied = m_NVRAM.GetNVRAM(offset, data, count, sizeof data);
            }
            else
                copied = m_NVRAM.SetNVRAM(offset, data, std::min(count, static_cast<int>(sizeof data)));
            // A count above 33 gives 2 and a clipped copy 1: offset 2040 with count 20 copies 8,
            // so the result is 1. Data goes back only with 0, after a write as well as a read.
            const int result = count > 33 ? 2 : copied < count ? 1 : 0;
            Answer(CMes(m.m_OrigUM, m.m_OrigSlot, m.m_DestUM, m.m_DestSlot, static_cast<CMes::rezNVRAM>(result),
                        offset, count, result == 0 ? data : nullptr));
            break;
        }
        case CMes::mesService: {
            if (m[0] != CMes::serv5)
                break;
            unsigned char block[33] = {};
            const int dev = FarSlot()->m_TypDev;
            if (dev == 56 || dev == 59)
                block[6] = 2;
            unsigned char c[45] = {};
            c[0] = CMes::serv5;
            // 33 bytes are 264 bits, which make 44 characters of 6 bits; with the command
            // character in front the reply is 45 long.
            CMes::Conv8To6(33, block, c + 1, 44);
            Answer(m, CMes::mesServiceReply, c, 45);
            break;
        }
        case CMes::mesRestart:
            if (m_Store)
                m_Store(*this);
            break;
        default:
            break;
        }
    }
}

int NvramFileType(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    // A slash after the last dot means that the dot belongs to a directory, as in "a.N39/copy",
    // and the file itself has no extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return -1;
    // Skips the dot and one character, whichever it is: "x.N39" leaves "39" and gives 39. The
    // limit keeps substr from throwing on a name that ends in the dot.
    const std::string_view digits = std::string_view(path).substr(std::min(dot + 2, path.size()));
    int type = -1;
    return digits.size() == 2 && ReadNumber(digits, 0, 99, type) ? type : -1;
}

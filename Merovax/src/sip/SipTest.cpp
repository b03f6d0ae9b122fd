/*
 * Carries the test call between the server and the sound card. CReceivSIP matches incoming
 * datagrams to the call's CSendSIP, whose HandlingData turns messages into page notifications or
 * hands voice frames to SoftCodec for playing. The other way, SoftCodec::Read codes microphone
 * packs and sends them through CSendSIP, whose datagrams leave by the receiver's socket. The parts
 * reach each other through CSipHost, and the shared CSipCall holds the microphone back until a
 * server frame has supplied the conversation's GUID.
 */
#include "sip/SipTest.h"


#include "audio/VoicePayload.h"
#include "base/Idea.h"
#include "base/Utils.h"

#include <cstring>

namespace {

// Notification kinds of the test call.
constexpr int kTypCall = 14;
constexpr int kCodEnd = 6;
// The longest notification the page takes.
constexpr int kMaxNotif = 512;

}  // namespace

DBGUID CSipCall::Guid()
{
    // Link and capture side may use the GUID at the same time; the lock keeps a reader from
    // getting half of an old value and half of a new one.
    std::lock_guard lk(m_GuidLock);
    return m_Guid;
}

void CSipCall::SetGuid(const DBGUID& guid)
{
    std::lock_guard lk(m_GuidLock);
    m_Guid = guid;
}

// ---- the client end --------------------------------------------------------------------------

CSendSIP::CSendSIP(CSipHost* page, BasePoolThread* pool) : CSendDisp(pool, NulIPv6(), 0, 1, nullptr), m_Page(page)
{
    // The sink is a member and is built only after the base class, so it is attached here and not
    // through the base constructor.
    SetSink(&m_Sink);
}

CSendSIP::~CSendSIP()
{
    // Closed while the sink and this class's overrides still exist; in the base destructor both
    // would be gone.
    Close();
}

void CSendSIP::Key()
{
    // No login on this link: the installation's link mask with three empty texts. Anyone
    // who has that mask can read the link; the server speaks no other key here.
    CIdeaKey key;
    key.Set2(L"", L"", L"", Mask());
    KeyContext(key.m_Key);
    std::memset(key.m_Key, 0, sizeof(key.m_Key));
}

void CSendSIP::Close()
{
    Stop();
    Window().Stop();
}

int CSendSIP::Send(const u8* data, int length, const in6_addr& addr, int port)
{
    // The qualified name bypasses virtual dispatch and sends straight through the receiver's
    // socket, so the receiver must exist while this link sends.
    return m_Page->Receiver()->CReceivDisp::Send(data, length, addr, port);
}

void CSendSIP::Disconnect(const in6_addr&, int)
{
    StopSendOnly();
}

void CSendSIP::HandlingData(CPackDisp& pack)
{
    CSipCall& call = m_Page->Call();
    CMesDisp m;
    pack.BegGet();
    // One pack can hold several messages. A break below leaves only the switch, so a message that
    // cannot be parsed is skipped and the next one is still read.
    while (pack.GetMes(m))
    {
        switch (m.TypMes())
        {
        case CMesDisp::mesCloseLink:
            if (CErrLog* log = MerovaxBadLog())
                log->PutUtf8("CSendSIP::HandlingData close NumCanal=" + std::to_string(call.m_NumCanal));
            // A closed link reaches the page as notification 14 with code 6, in the same form as a
            // notification sent by the server.
            m_Page->Notify(kTypCall, kCodEnd);
            break;
        case CMesDisp::mesVoice: {
            int canal = 0, kind = 0, count = 0, status = 0;
            u8 data[CVoicePayload::s_Len];
            DBGUID guid;
            if (!m.Parse_VoiceExt(canal, kind, count, data, sizeof(data), status, guid))
                break;
            // The GUID must be stored before the flag is raised: Read tests the flag and then
            // takes the GUID, so the reverse order could send a microphone frame without this
            // conversation's GUID.
            call.SetGuid(guid);
            call.m_VoiceReceived = true;
            m_Page->Codec()->PutG723(count, data);
            break;
        }
        case CMesDisp::mesNotif: {
            int typ = 0, cod = 0, count = 0;
            u8 data[kMaxNotif];
            if (m.Parse_Notif(typ, cod, count, data, sizeof(data)))
                m_Page->Notify(typ, cod);
            break;
        }
        default:
            break;
        }
    }
}

// ---- the socket end --------------------------------------------------------------------------

CReceivSIP::CReceivSIP(CSipHost* page, BasePoolThread* pool) : CReceivDisp(pool, false), m_Page(page)
{
    SetSink(&m_Sink);
}

CReceivSIP::~CReceivSIP()
{
    if (IsRunning())
        Stop();
}

CSendDisp* CReceivSIP::GetSendRemote(const in6_addr& addr, int port)
{
    // The page's sender must exist for as long as this lookup can be called.
    CSendSIP* link = m_Page->Sender();
    if (!isEqIPv6(addr, link->m_Addr) || port != link->m_Port)
        return nullptr;
    return link;
}

// ---- the voice path --------------------------------------------------------------------------

std::atomic<int> SoftCodec::s_Direct{CVoicePayload::s_Speak};

SoftCodec::SoftCodec(CSipHost* page, BasePoolThread* pool, CErrLog* log)
    : CopyWave(pool, log, true), m_Page(page)
{
}

SoftCodec::~SoftCodec()
{
    Stop();
}

void SoftCodec::Start(const char* play, const char* capture)
{
    {
        // The codec states are reset under the lock PutG723 decodes with, and before the sound
        // copy starts. The block ends first, so the lock is not held while the devices are opened.
        std::lock_guard lk(m_Lock);
        m_Coder.Init();
        m_Decoder.Init();
    }
    s_Direct = CVoicePayload::s_Speak;
    CopyWave::Start(play, capture);
}

void SoftCodec::Stop()
{
    // PutG723 holds the same lock, so a frame is either decoded and queued before the copy stops
    // or finds it stopped and is refused.
    std::lock_guard lk(m_Lock);
    CopyWave::Stop();
}

// Runs without m_Lock; apart from the reset in Start, m_Coder is used only here. Packs that arrive
// before the call is ready are dropped, and the result is still true.
bool SoftCodec::Read(const WavPack& pack)
{
    CSipCall& call = m_Page->Call();
    CReceivSIP* receiver = m_Page->Receiver();
    // The microphone goes to the server only after its first voice of the call.
    if (receiver == nullptr || !receiver->IsRunning() || !call.m_VoiceReceived)
        return true;
    alignas(2) int16_t samples[CVoicePayload::s_Samples] = {};
    // A short pack is padded with silence, a long one is cut and a negative length counts as 0:
    // 100 bytes fill 50 samples and the rest stay zero.
    std::memcpy(samples, pack.Data(), std::min<size_t>(static_cast<size_t>(std::max(pack.Len(), 0)), sizeof(samples)));
    unsigned char frame[CVoicePayload::s_Len];
    CVoicePayload::Encode(m_Coder, samples, frame, s_Direct & 0xFF);
    CMesDisp voice;
    if (voice.Create_VoiceExt(call.m_NumCanal, 0, CVoicePayload::s_Len, frame, 0, call.Guid()))
        m_Page->Sender()->SendMes(voice);
    return true;
}

bool SoftCodec::PutG723(int len, const unsigned char* data)
{
    std::lock_guard lk(m_Lock);
    // The length is checked first because the loop below reads fixed offsets up to the last slot.
    if (len != CVoicePayload::s_Len || !IsRun())
        return false;
    WavPack pack;
    pack.len = CVoicePayload::s_Samples * 2;
    // Slot k is decoded to sample k * CG723::s_Samples, so the slots join into one continuous
    // pack.
    auto* samples = reinterpret_cast<int16_t*>(pack.data);
    // Every frame through the decoder, whatever its rate or kind: a silence description
    // gives the decoder's comfort noise.
    for (int k = 0; k < CVoicePayload::s_Slots; ++k)
        m_Decoder.Decod(data + k * CVoicePayload::s_SlotBytes, samples + k * CG723::s_Samples);
    // The index is CVoicePayload's constant, the position of the direction byte in the frame; the
    // target is this class's own s_Direct, which Read sends back.
    s_Direct = data[CVoicePayload::s_Direct];
    Put(pack);
    return true;
}

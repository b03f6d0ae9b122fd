/*
 * Codes captured sound packs into voice payloads for one talk and plays the payloads that come
 * back. Start clears the coder, decoder and counters, then sets the serial and runs the sound
 * engine; from there Read passes each pack through Payload to the sender, while PutG723 decodes
 * towards playback. A serial of 0 means no talk, and both directions then drop their data. Start,
 * Stop and PutG723 share one mutex; Read takes none, so its plain fields may change only while
 * capture is stopped.
 */
#include "KordaleGGS.h"

#include "audio/WavPack.h"
#include "base/BaseLog.h"
#include "base/ErrorXML.h"

#include <algorithm>
#include <cstring>

CKordaleGGS::CKordaleGGS(BasePoolThread* pool, CBaseLog* errorLog, DetectorFactory detector)
    : CopyWave(pool, errorLog, true), m_Factory(std::move(detector))
{
}

// The capture thread calls Read, which uses members of this class, so it must end before they are
// destroyed.
CKordaleGGS::~CKordaleGGS() { Stop(); }

void CKordaleGGS::Start(unsigned serial, Sender send, const char* playbackDevice, const char* captureDevice)
{
    // The mutex must be recursive: Stop locks it again, both just below and in the catch block.
    std::lock_guard lk(m_Mutex);
    // The capture side must be still while the coder and the detector start afresh.
    Stop();
    try {
        m_Coder.Init();
        m_Decoder.Init();
        try {
            m_Vad = m_Factory ? m_Factory() : std::make_unique<CVoiceDetector>(s_VadMode);
        } catch (ErrorXML& e) {
            // The talk goes on; only the pauses of speech are sent as speech.
            if (CBaseLog* log = ErrorLog())
                log->Put(e.m_Text.c_str());
        }
        m_Send = std::move(send);
        m_CountNul = 0;
        m_SilentRun = 0;
        m_Sent = 0;
        m_Direct = CVoicePayload::s_Listen;
        // Set before the engine runs, because Read drops packs while the serial is 0.
        m_Serial = serial;
        CopyWave::Start(playbackDevice, captureDevice);
    } catch (...) {
        Stop();
        throw;
    }
}

void CKordaleGGS::Stop()
{
    std::lock_guard lk(m_Mutex);
    // The capture thread ends first, so it no longer reads what is cleared below.
    CopyWave::Stop();
    m_Serial = 0;
    m_Send = nullptr;
    m_Vad.reset();
}

bool CKordaleGGS::Payload(CG723Coder& coder, IVoiceDetector* detector, const int16_t* samples, bool speaking,
                          int& countNul, int& silentRun, unsigned char* payload)
{
    if (!speaking) {
        ++countNul;
        // The count already includes this pack: 1 to 6 are sent, 7 is dropped, 8 is sent, 9 is
        // dropped.
        if (countNul > 5 && (countNul & 1) != 0)
            return false;
        std::memcpy(payload, CVoicePayload::s_Silence, CVoicePayload::s_Len);
        return true;
    }
    countNul = 0;
    // The whole pack is coded before the detector is asked, so the coder's state also runs through
    // frames replaced below.
    CVoicePayload::Encode(coder, samples, payload, CVoicePayload::s_Speak);
    if (!detector)
        return true;
    for (int k = 0; k < CVoicePayload::s_Slots; ++k) {
        if (detector->Process(samples + k * CG723::s_Samples, CG723::s_Samples) > 0) {
            silentRun = 0;
            continue;
        }
        // The listening payload's own frames: its silence description (slot 1) and its
        // "not transmitted" (slot 2).
        unsigned char* slot = payload + k * CVoicePayload::s_SlotBytes;
        // silentRun outlives the call: a pause that crosses into the next pack continues as "not
        // transmitted" and gets no second description.
        const unsigned char* from = CVoicePayload::s_Silence + (silentRun == 0 ? 0 : CVoicePayload::s_SlotBytes);
        std::memcpy(slot, from, CVoicePayload::s_SlotBytes);
        ++silentRun;
    }
    return true;
}

bool CKordaleGGS::Read(const WavPack& pack)
{
    // EndTalk can clear the serial while capture still runs; later packs end here.
    if (m_Serial == 0)
        return true;
    alignas(2) char buf[CopyWave::s_PackBytes] = {};
    // A short pack leaves zeros behind it, a long one is cut, and a negative length copies
    // nothing.
    std::memcpy(buf, pack.Data(), static_cast<size_t>(std::clamp(pack.Len(), 0, CopyWave::s_PackBytes)));
    unsigned char payload[CVoicePayload::s_Len];
    if (!Payload(m_Coder, m_Vad.get(), reinterpret_cast<const int16_t*>(buf), IsSpeaking(), m_CountNul,
                 m_SilentRun, payload))
        return true;
    if (m_Send) {
        m_Send(payload);
        ++m_Sent;
    }
    return true;
}

bool CKordaleGGS::PutG723(unsigned serial, int length, const unsigned char* payload)
{
    std::lock_guard lk(m_Mutex);
    // Serial 0 is refused by itself, since it would equal m_Serial when there is no talk.
    if (serial == 0 || serial != m_Serial || length != CVoicePayload::s_Len || !payload || !IsRun())
        return false;
    int16_t samples[CVoicePayload::s_Samples];
    CVoicePayload::Decode(m_Decoder, payload, samples);
    Put(WavPack(static_cast<int>(sizeof samples), reinterpret_cast<const char*>(samples)));
    ++m_Played;
    return true;
}

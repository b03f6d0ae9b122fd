// The monitor's intercom: the sound card's capture coded into 97-byte voice payloads and
// sent to the lift being talked to; the lift's payloads decoded and played. While the
// dispatcher listens (direction 80) it sends the fixed silence payload, for the first five
// packs and then every second one; while speaking (95) every pack is coded, and the voice
// detector gates it frame by frame: a frame without voice goes out as a silence
// description (the first of a pause) or as "not transmitted", as the codec's own
// detector would send it.
#pragma once

#include "audio/CopyWave.h"
#include "audio/Fvad.h"
#include "audio/G7231.h"
#include "audio/VoicePayload.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CKordaleGGS final : public CopyWave
{
public:
    using Sender = std::function<void(const unsigned char* payload)>;
    using DetectorFactory = std::function<std::unique_ptr<IVoiceDetector>()>;
    // The detector's mode: the console's (the most aggressive in calling a frame silent).
    static constexpr int s_VadMode = 3;

    // `detector` makes the voice detector of each talk (tests give scripted ones); empty:
    // the WebRTC detector.
    CKordaleGGS(BasePoolThread* pool, CBaseLog* errorLog, DetectorFactory detector = {});
    ~CKordaleGGS();

    // Starts a talk with the lift of `serial`, listening; `send` takes each payload (on
    // the capture thread). Throws the engine's ErrorXML after stopping again. Without a
    // voice detector (logged) the talk runs ungated.
    void Start(unsigned serial, Sender send, const char* playbackDevice, const char* captureDevice);
    // Stops the sound; no payload is played or sent once it returned. Any thread but the
    // capture thread.
    void Stop();
    // The other side ended the talk: from now on nothing is played or sent, at once and
    // without waiting (a link's receiving thread calls it); the window thread then stops
    // the sound. A talk started afterwards is not touched.
    void EndTalk() { m_Serial = 0; }
    // Plays a payload of the lift being talked to; false (nothing played) for another
    // lift, a length other than 97 or no talk.
    bool PutG723(unsigned serial, int length, const unsigned char* payload);
    bool Read(const WavPack& pack) override;

    void SetSpeaking(bool speak) { m_Direct = speak ? CVoicePayload::s_Speak : CVoicePayload::s_Listen; }
    bool IsSpeaking() const { return m_Direct == CVoicePayload::s_Speak; }
    unsigned Serial() const { return m_Serial; }
    int Sent() const { return m_Sent; }
    int Played() const { return m_Played; }

    // What one captured pack sends. Listening: the silence payload, or nothing (false) for
    // a pack after the first five that is not every second one (`countNul` counts them).
    // Speaking: the four frames coded, each frame the detector finds silent replaced by a
    // silence description when it begins a pause (`silentRun` counts the silent frames)
    // and by "not transmitted" after that; without a detector every frame is speech.
    static bool Payload(CG723Coder& coder, IVoiceDetector* detector, const int16_t* samples, bool speaking,
                        int& countNul, int& silentRun, unsigned char* payload);

private:
    std::recursive_mutex m_Mutex;  // Start, Stop and PutG723
    DetectorFactory m_Factory;
    std::atomic<unsigned> m_Serial{0};
    std::atomic<int> m_Direct{CVoicePayload::s_Listen};
    std::atomic<int> m_Sent{0};
    std::atomic<int> m_Played{0};
    // Set while the capture side is still (before the engine starts, after it stopped);
    // then read by the capture thread only.
    Sender m_Send;
    std::unique_ptr<IVoiceDetector> m_Vad;
    int m_CountNul = 0;
    int m_SilentRun = 0;
    CG723Coder m_Coder;      // capture thread
    CG723Decoder m_Decoder;  // under m_Mutex
};

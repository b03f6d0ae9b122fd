#pragma once
// Playback of WAV files through ALSA.
//
// The console's files (alert sounds, saved conversations, the speaker test) are PCM WAV
// files with the classic 44-byte header: "RIFF", size, "WAVE", a 16-byte "fmt " chunk and
// the "data" chunk, whose samples follow the header. The header is checked before anything
// is played, so a file of another kind is refused with a clear text instead of being sent
// to the speaker as noise.
//
// The device sits behind CPcmOut, so tests plug in a recording stand-in (SetFactory) and
// check what would reach the sound card.

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// What the header says about the samples.
struct CWavInfo
{
    int Channels = 0;
    int Rate = 0;
    int Bits = 0;
    snd_pcm_format_t Format = SND_PCM_FORMAT_UNKNOWN;
    int SampleBytes = 0;  // bytes of one sample of one channel in the file and on the device

    int FrameBytes() const { return Channels * SampleBytes; }
};

// The header of a WAV file: 44 bytes, little-endian fields.
class CWavHeader
{
public:
    static constexpr size_t s_Size = 44;
    static constexpr size_t s_OffFormatTag = 20;  // 16 bits: 1 for integer PCM
    static constexpr size_t s_OffChannels = 22;   // 16 bits
    static constexpr size_t s_OffRate = 24;       // 32 bits
    static constexpr size_t s_OffBits = 34;       // 16 bits

    // Reads the first n bytes of a file into info. Throws ErrorXML "bad WAV header" when
    // the bytes are too few or the RIFF, WAVE or "fmt " marks are missing, and "bad PCM
    // format" when the samples are not integer PCM of 8, 16, 24 or 32 bits on at least one
    // channel at a rate above 0.
    static void Parse(const unsigned char* head, size_t n, CWavInfo& info);
};

// One playback device. Operations return 0 (or a count) on success and a negative ALSA
// error code on failure.
class CPcmOut
{
public:
    virtual ~CPcmOut() = default;
    virtual int Open(const std::string& device) = 0;
    // Interleaved read-write access, the format and channels, and the rate nearest to
    // rate (which receives the rate taken).
    virtual int SetParams(snd_pcm_format_t format, unsigned channels, unsigned& rate) = 0;
    // Frames of one period of the device as set up.
    virtual unsigned long PeriodSize() = 0;
    // Frames written, or a negative error (-EPIPE: underrun).
    virtual long WriteI(const void* data, unsigned long frames) = 0;
    virtual int Prepare() = 0;
    virtual void Drain() = 0;
    virtual void Close() = 0;
};

// The ALSA device in blocking mode.
class CAlsaPcmOut : public CPcmOut
{
public:
    CAlsaPcmOut() = default;
    CAlsaPcmOut(const CAlsaPcmOut&) = delete;
    CAlsaPcmOut& operator=(const CAlsaPcmOut&) = delete;
    ~CAlsaPcmOut() override { Close(); }

    int Open(const std::string& device) override;
    int SetParams(snd_pcm_format_t format, unsigned channels, unsigned& rate) override;
    unsigned long PeriodSize() override;
    long WriteI(const void* data, unsigned long frames) override;
    int Prepare() override;
    void Drain() override;
    void Close() override;

private:
    snd_pcm_t* m_Pcm = nullptr;
};

class CWavPlay
{
public:
    using Factory = std::function<std::unique_ptr<CPcmOut>()>;

    // Tests replace the device; an empty factory restores ALSA.
    static void SetFactory(Factory factory);
    static std::unique_ptr<CPcmOut> NewOut();

    // The playback device by its ALSA name (the connection list's NumWavOut; "pulse" until
    // the list is read).
    static void SetDevice(const std::string& device);
    static std::string Device();

    // Plays the file to its end, or until *stop is set (checked between chunks; cleared at
    // the end). Returns true; throws ErrorXML ("fopen", "bad WAV header", "bad PCM format",
    // "snd_pcm_open: ...", "snd_pcm_hw_params: ...", "snd_pcm_writei: ...") with the file
    // and the device closed.
    static bool PlaySound(const char* path, std::atomic<bool>* stop);
};

// Recorded conversations. The server streams a recording as voice messages of state 0 (one
// 97-byte payload each) ended by one of state 1; the session hands them to the player while
// it plays, else to the writer while it writes.
//
// PlayWav decodes each payload and plays it through the sound card (what it captures is
// dropped). SaveWav decodes them on a writer procedure into a WAV file of 16-bit mono PCM
// at 8000 Hz, whose header is written at the start with sizes 36 and 0 and rewritten with
// the final sizes when the recording ends.
#pragma once

#include "audio/CopyWave.h"
#include "audio/G7231.h"
#include "bus/BusQueue.h"
#include "file/AtomicFile.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

class PlayWav final : public CopyWave
{
public:
    PlayWav(BasePoolThread* pool, CBaseLog* errorLog);
    ~PlayWav();

    // The codec afresh and the sound devices; throws the engine's ErrorXML.
    void Start(const char* playbackDevice, const char* captureDevice);
    void Stop();
    // Decodes and queues one payload; only whole 97-byte payloads are played (false for any
    // other length, or while stopped).
    bool PutG723(int length, const unsigned char* payload);
    bool Read(const WavPack&) override { return true; }

    // The server's end of the recording: the player counts as playing until what is
    // queued has gone to the device; then its owner stops it (on the window thread).
    void EndOfStream() { m_Ended = true; }
    bool IsPlaying() { return IsRun() && !(m_Ended && Queued() == 0); }

    // Payloads queued since Start.
    unsigned Count() const { return m_Count; }

private:
    std::atomic<bool> m_Ended{false};
    std::mutex m_Mutex;  // Start, Stop and PutG723
    CG723Decoder m_Decoder;
    std::atomic<unsigned> m_Count{0};
};

class SaveWav
{
public:
    static constexpr const char* s_ProcName = "SaveWav::OutWav";

    explicit SaveWav(BasePoolThread* pool);
    ~SaveWav();
    SaveWav(const SaveWav&) = delete;
    SaveWav& operator=(const SaveWav&) = delete;

    // Begins the file (whole or not at all: it takes the place of an older file of the name
    // when the recording ends), writes the header and starts the writer. Throws the ErrorXML
    // of SaveError (code 0) when the file cannot be begun.
    void Start(const std::string& path);
    // A 97-byte payload; any other length (0 with no payload: the end of the stream) ends
    // the file. Always true.
    bool PutG723(int length, const unsigned char* payload);
    // Ends the recording at once: the header rewritten, the file closed, the writer gone.
    void Stop();

    // Payloads written since Start; whether the writer runs.
    unsigned Count() const { return m_Count; }
    bool IsRun() const { return m_Run; }
    // Why the last recording could not be written whole (0 when it was), and its file.
    int Error() const { return m_Error; }
    const std::string& Path() const { return m_Path; }

    static bool OutWav(void* arg);

private:
    // Rewrites the header and puts the file in place (under the lock).
    void Finish();

    BasePoolThread* m_Pool;
    std::mutex m_FileMutex;  // the file and the header sizes
    std::unique_ptr<CAtomicFile> m_File;
    std::string m_Path;
    std::atomic<int> m_Error{0};
    uint32_t m_DataBytes = 0;
    OutputVoiceQueue m_Queue;
    CG723Decoder m_Decoder;  // the writer only
    std::atomic<unsigned> m_Count{0};
    std::atomic<bool> m_Run{false};
    std::atomic<bool> m_Stop{false};
};

#include "voice/PlayWav.h"

#include "audio/VoicePayload.h"
#include "audio/WavPlay.h"
#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "base/PoolThread.h"
#include "bus/PackVoice.h"

// ---- player ---------------------------------------------------------------------------

PlayWav::PlayWav(BasePoolThread* pool, CBaseLog* errorLog) : CopyWave(pool, errorLog) {}

PlayWav::~PlayWav()
{
    Stop();
}

void PlayWav::Start(const char* playbackDevice, const char* captureDevice)
{
    std::lock_guard lk(m_Mutex);
    CopyWave::Stop();
    m_Decoder.Init();
    m_Count = 0;
    m_Ended = false;
    CopyWave::Start(playbackDevice, captureDevice);
}

void PlayWav::Stop()
{
    std::lock_guard lk(m_Mutex);
    CopyWave::Stop();
}

bool PlayWav::PutG723(int length, const unsigned char* payload)
{
    std::lock_guard lk(m_Mutex);
    if (!IsRun() || m_Ended || length != CVoicePayload::s_Len || payload == nullptr)
        return false;
    WavPack pack;
    pack.len = CopyWave::s_PackBytes;
    CVoicePayload::Decode(m_Decoder, payload, reinterpret_cast<int16_t*>(pack.data));
    Put(pack);
    ++m_Count;
    return true;
}

// ---- writer ---------------------------------------------------------------------------

SaveWav::SaveWav(BasePoolThread* pool) : m_Pool(pool) {}

SaveWav::~SaveWav()
{
    Stop();
}

void SaveWav::Start(const std::string& path)
{
    Stop();
    m_Decoder.Init();
    m_Count = 0;
    m_Queue.Clear();
    std::lock_guard lk(m_FileMutex);
    m_DataBytes = 0;
    m_Error = 0;
    m_Path = path;
    auto file = std::make_unique<CAtomicFile>(path);
    if (!file->Open())
        throw SaveError(path, file->Error(), IDS_FILE_NOT_SAVED);
    m_File = std::move(file);
    unsigned char head[CWavHeader::s_Size];
    CWavHeader::Make(0, head);
    m_File->Write(head, sizeof head);
    m_Stop = false;
    m_Run = true;
    m_Pool->StartProc(s_ProcName, &SaveWav::OutWav, this, 0, 0);
}

bool SaveWav::PutG723(int length, const unsigned char* payload)
{
    CPackVoice frame;
    if (length == CVoicePayload::s_Len && payload != nullptr)
        frame.SetVoice(payload);
    else
        frame.SetError(CPackVoice::errNone);
    m_Queue.Put(frame);
    return true;
}

void SaveWav::Finish()
{
    if (m_File == nullptr)
        return;
    unsigned char head[CWavHeader::s_Size];
    CWavHeader::Make(m_DataBytes, head);
    m_File->WriteAt(0, head, sizeof head);
    if (!m_File->Commit())
        m_Error = m_File->Error();
    m_File.reset();
}

void SaveWav::Stop()
{
    {
        std::lock_guard lk(m_FileMutex);
        Finish();
    }
    m_Stop = true;
    // Wakes the writer, which finds the file closed and ends.
    m_Queue.Put(CPackVoice());
    m_Pool->StopProc(&SaveWav::OutWav, this);
    m_Queue.Clear();
    m_Run = false;
}

bool SaveWav::OutWav(void* arg)
{
    auto* self = static_cast<SaveWav*>(arg);
    CPackVoice frame;
    int16_t samples[CVoicePayload::s_Samples];
    for (;;)
    {
        self->m_Queue.Read(frame);
        std::lock_guard lk(self->m_FileMutex);
        if (self->m_Stop || self->m_File == nullptr)
            break;
        if (frame.GetError() != -1)
        {
            self->Finish();
            break;
        }
        CVoicePayload::Decode(self->m_Decoder, frame.GetVoice(), samples);
        self->m_File->Write(samples, sizeof samples);
        self->m_DataBytes += sizeof samples;
        ++self->m_Count;
    }
    self->m_Run = false;
    return true;
}

// One PCM sound file in the RIFF/WAVE layout, written as a stream: Init writes a provisional
// 44-byte header, AppendData writes samples at once (nothing is kept in memory), Write (or
// the destructor) puts the final sizes into the header and puts the file in place. The file
// is written whole or not at all (the one file writer): until Write an older file of the
// name stays, and one whose writing failed is never put in place.
#pragma once

#include "file/AtomicFile.h"

#include <cstdint>
#include <memory>
#include <string>

#pragma pack(push, 1)
struct WavHeader
{
    char chunkId[4] = {'R', 'I', 'F', 'F'};
    uint32_t chunkSize = 0;
    char format[4] = {'W', 'A', 'V', 'E'};
    char subchunk1Id[4] = {'f', 'm', 't', ' '};
    uint32_t subchunk1Size = 0;
    uint16_t audioFormat = 0;
    uint16_t numChannels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    char subchunk2Id[4] = {'d', 'a', 't', 'a'};
    uint32_t subchunk2Size = 0;
};
#pragma pack(pop)
static_assert(sizeof(WavHeader) == 44);

class WavFile
{
public:
    WavFile() = default;
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Creates the file (an existing one is replaced); ErrorXML on a bad header, a file that
    // cannot be made or a header that cannot be written, or while another file is open.
    void Init(const std::string& path, const WavHeader& header);
    // Appends the samples' bytes; ErrorXML when no file is open, std::runtime_error when the
    // write fails.
    template <class T>
    void AppendData(const T* samples, unsigned count)
    {
        Append(reinterpret_cast<const char*>(samples), static_cast<size_t>(count) * sizeof(T));
    }
    // The final sizes into the header, and the file closed; nothing on a finished file.
    void Write();
    void WriteHeader();
    void ValidateHeader() const;

    uint32_t DataSize() const { return m_DataSize; }

private:
    void Append(const char* bytes, size_t size);
    void Finish(bool raise);

    std::unique_ptr<CAtomicFile> m_File;
    WavHeader m_Header;
    std::string m_Path;
    bool m_Closed = false;
    uint32_t m_DataSize = 0;
};

// The sound of a saved conversation: mono, 16 bits, 8000 samples per second.
WavHeader VoiceWavHeader();

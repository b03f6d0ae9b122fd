// Feeds outside bytes to the dump file reader, twice: as the file itself (ciphertext of any
// length) and as the plaintext of a file enciphered with the installation's dump key, so the
// length and check-byte tests behind the cipher are reached. A file that does not load
// leaves the image as it was; one that loads gives exactly the 2048 bytes before the check
// byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Crypto.h"
#include "fuzz/FuzzHome.h"
#include "fuzz/FuzzKeys.h"

namespace {

bool Load(const std::string& path, const uint8_t* bytes, size_t size, NVRAM& image)
{
    if (!tavrfuzz::WriteInput(path, bytes, size))
        std::abort();
    return Crypto::LoadEncrypted(path, image);
}

bool Untouched(const NVRAM& image)
{
    for (int i = 0; i < NVRAM::Size - 1; ++i)
        if (image.Image()[i] != 0x5A)
            return false;
    return image.Image()[NVRAM::Size - 1] == 0xFF && !image.IsAllRead();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tavrfuzz::OwnKeys();
    static const std::string path = tavrfuzz::OwnHome() + "/dump.bin";
    NVRAM image;
    // A recognisable image that is not fully read: a failed load must leave it so.
    const std::vector<unsigned char> marks(NVRAM::Size - 1, 0x5A);
    image.Set(0, marks.data(), NVRAM::Size - 1);

    if (!Load(path, data, size, image) && !Untouched(image))
        std::abort();

    const std::vector<unsigned char> plain(data, data + size);
    std::vector<unsigned char> cipher;
    if (!Crypto::Encrypt(plain, cipher))
        std::abort();
    NVRAM again;
    const bool loaded = Load(path, cipher.data(), cipher.size(), again);
    const bool valid = size == NVRAM::Size + 1 && Crypto::CRC8Dallas(data, NVRAM::Size, 0) == data[NVRAM::Size];
    if (loaded != valid)
        std::abort();
    if (loaded && (std::memcmp(again.Image(), data, NVRAM::Size) != 0 || !again.IsAllRead()))
        std::abort();
    return 0;
}

#include "Crypto.h"

#include "base/ErrorXML.h"
#include "base/InstallKeys.h"
#include "file/AtomicFile.h"

#include <openssl/evp.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

void NVRAM::Clear()
{
    std::memset(m_Image, 0xFF, sizeof m_Image);
    std::memset(m_Known, 0, sizeof m_Known);
}

bool NVRAM::Get(int start, unsigned char* dst, int len) const
{
    if (len <= 0)
        return true;
    std::memset(dst, 0, static_cast<size_t>(len));
    if (start < 0 || start >= Size)
        return false;
    const int n = std::min(len, Size - start);
    std::memcpy(dst, m_Image + start, static_cast<size_t>(n));
    return n == len;
}

bool NVRAM::Set(int start, const unsigned char* src, int len)
{
    if (len <= 0)
        return true;
    if (start < 0 || start >= Size)
        return false;
    const int n = std::min(len, Size - start);
    std::memcpy(m_Image + start, src, static_cast<size_t>(n));
    for (int i = start; i < start + n; ++i)
        SetCheckByte(i);
    return n == len;
}

void NVRAM::SetCheckByte(int offset)
{
    if (offset >= 0 && offset < Size)
        m_Known[offset / 8] = static_cast<unsigned char>(m_Known[offset / 8] | (1u << (offset % 8)));
}

bool NVRAM::IsAllRead() const
{
    for (unsigned char k : m_Known)
        if (k != 0xFF)
            return false;
    return true;
}

bool NVRAM::Save(const std::string& path) const
{
    return CAtomicFile::WriteWhole(path, std::string_view(reinterpret_cast<const char*>(m_Image), Size),
                                   CAtomicFile::modePrivate) == 0;
}

unsigned char Crypto::CRC8Dallas(const unsigned char* data, std::size_t n, unsigned char init)
{
    unsigned char crc = init;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = static_cast<unsigned char>((crc & 0x80) ? (crc << 1) ^ 0x31 : crc << 1);
    }
    return crc;
}

namespace {

struct CtxFree
{
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

bool Run(bool enc, const std::vector<unsigned char>& in, std::vector<unsigned char>& out)
{
    std::vector<std::uint8_t> key, iv;
    try {
        key = CInstallKeys::Get(CInstallKeys::s_DumpKey, 32);
        iv = CInstallKeys::Get(CInstallKeys::s_DumpIV, 16);
    } catch (ErrorXML&) {
        return false;
    }
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    bool ok = ctx != nullptr &&
              EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), enc ? 1 : 0) == 1;
    std::memset(key.data(), 0, key.size());
    if (!ok)
        return false;
    std::vector<unsigned char> buf(in.size() + 32);
    int n1 = 0, n2 = 0;
    if (EVP_CipherUpdate(ctx.get(), buf.data(), &n1, in.data(), static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), buf.data() + n1, &n2) != 1)
        return false;
    buf.resize(static_cast<size_t>(n1 + n2));
    out.swap(buf);
    return true;
}

}  // namespace

bool Crypto::Encrypt(const std::vector<unsigned char>& plain, std::vector<unsigned char>& out)
{
    return Run(true, plain, out);
}

bool Crypto::Decrypt(const std::vector<unsigned char>& cipher, std::vector<unsigned char>& out)
{
    if (cipher.empty() || cipher.size() % 16 != 0)
        return false;
    return Run(false, cipher, out);
}

bool Crypto::SaveEncrypted(const std::filesystem::path& path, const NVRAM& image, int* error)
{
    std::vector<unsigned char> plain(NVRAM::Size + 1);
    image.Get(0, plain.data(), NVRAM::Size);
    plain[NVRAM::Size] = CRC8Dallas(plain.data(), NVRAM::Size, 0);
    std::vector<unsigned char> cipher;
    int e = CAtomicFile::errContent;
    if (Encrypt(plain, cipher))
        e = CAtomicFile::WriteWhole(path.string(),
                                    std::string_view(reinterpret_cast<const char*>(cipher.data()), cipher.size()),
                                    CAtomicFile::modePrivate);
    if (error != nullptr)
        *error = e;
    return e == 0;
}

bool Crypto::LoadEncrypted(const std::filesystem::path& path, NVRAM& image)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::vector<unsigned char> cipher((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (cipher.empty())
        return false;
    std::vector<unsigned char> plain;
    if (!Decrypt(cipher, plain) || plain.size() != NVRAM::Size + 1)
        return false;
    if (CRC8Dallas(plain.data(), NVRAM::Size, 0) != plain[NVRAM::Size])
        return false;
    image.Clear();
    return image.Set(0, plain.data(), NVRAM::Size);
}

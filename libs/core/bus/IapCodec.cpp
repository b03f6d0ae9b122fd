#include "bus/IapCodec.h"

#include <cstring>

namespace iap {

void PutHeader(unsigned char* c, const Header& h)
{
    c[0] = static_cast<unsigned char>((h.sub & 31) | (h.flag ? 32 : 0));
    c[1] = static_cast<unsigned char>((h.page & 15) | (((h.frag >> 12) & 3) << 4));
    c[2] = static_cast<unsigned char>(h.frag & 63);
    c[3] = static_cast<unsigned char>((h.frag >> 6) & 63);
}

Header GetHeader(const unsigned char* c)
{
    Header h;
    h.sub = c[0] & 31;
    h.flag = (c[0] & 32) != 0;
    h.page = c[1] & 15;
    h.frag = (c[2] & 63) | ((c[3] & 63) << 6) | ((c[1] & 0x30) << 8);
    return h;
}

int Pack(const unsigned char* b, int n, unsigned char* c)
{
    int k = 0;
    for (int i = 0; i < n; i += 3) {
        const unsigned b0 = b[i], b1 = i + 1 < n ? b[i + 1] : 0, b2 = i + 2 < n ? b[i + 2] : 0;
        c[k++] = static_cast<unsigned char>(b0 & 63);
        c[k++] = static_cast<unsigned char>((b0 >> 6) | ((b1 & 15) << 2));
        c[k++] = static_cast<unsigned char>((b1 >> 4) | ((b2 & 3) << 4));
        c[k++] = static_cast<unsigned char>(b2 >> 2);
    }
    return k;
}

int Unpack(const unsigned char* c, int nChars, unsigned char* out, int max)
{
    if (out == nullptr || max <= 0)
        return 0;
    std::memset(out, 0, static_cast<size_t>(max));
    int k = 0;
    for (int i = 0; i < nChars && k < max; i += 4) {
        const unsigned c0 = c[i] & 63, c1 = i + 1 < nChars ? c[i + 1] & 63 : 0, c2 = i + 2 < nChars ? c[i + 2] & 63 : 0,
                       c3 = i + 3 < nChars ? c[i + 3] & 63 : 0;
        const unsigned char b[3] = {static_cast<unsigned char>(c0 | (c1 << 6)),
                                    static_cast<unsigned char>((c1 >> 2) | (c2 << 4)),
                                    static_cast<unsigned char>((c2 >> 4) | (c3 << 2))};
        for (int j = 0; j < 3 && k < max; ++j)
            out[k++] = b[j];
    }
    return k;
}

int Request(unsigned char* c, int sub, int page)
{
    c[0] = static_cast<unsigned char>(sub & 31);
    c[1] = static_cast<unsigned char>(page & 15);
    c[2] = 0;
    c[3] = 0;
    return 4;
}

int WriteRequest(unsigned char* c, int page, int frag, const unsigned char* bytes32, bool last)
{
    PutHeader(c, Header{iapWrite, !last, page, frag});
    unsigned char b[33] = {};
    std::memcpy(b, bytes32, 32);
    return 4 + Pack(b, 33, c + 4);
}

int Answer(unsigned char* c, int max, int sub, bool err, int page, int frag, int errorCode,
           const unsigned char* data, int n)
{
    unsigned char buf[80];
    PutHeader(buf, Header{sub, err, page, frag});
    int k = 4;
    if (err)
        buf[k++] = static_cast<unsigned char>(errorCode & 63);
    else if (data != nullptr && n > 0)
        k += Pack(data, n > 42 ? 42 : n, buf + 4);
    if (k > max)
        k = max;
    std::memcpy(c, buf, static_cast<size_t>(k));
    return k;
}

int RequestV7(unsigned char* out, int sub, int page)
{
    out[0] = static_cast<unsigned char>(sub);
    out[1] = static_cast<unsigned char>(page);
    return 2;
}

int WriteRequestV7(unsigned char* out, int max, int page, int first, const unsigned char* data, int n, bool last)
{
    if (n < 0 || 4 + n > max)
        return 0;
    out[0] = last ? 0x04 : 0x84;
    out[1] = static_cast<unsigned char>(page);
    out[2] = static_cast<unsigned char>(first & 0xFF);
    out[3] = static_cast<unsigned char>((first >> 8) & 0xFF);
    if (n > 0)
        std::memcpy(out + 4, data, static_cast<size_t>(n));
    return 4 + n;
}

bool DecodeV7(const unsigned char* p, int n, AnswerV7& a)
{
    a = AnswerV7();
    if (p == nullptr || n < 1)
        return false;
    a.sub = p[0] & 0x7F;
    a.err = (p[0] & 0x80) != 0;
    if (a.sub == iapParam || a.sub == iapProc) {
        a.dataOffset = 1;
    } else {
        a.page = n > 1 ? p[1] : 0;
        a.dataOffset = 2;
    }
    if (n > 3)
        a.value = p[2] | (p[3] << 8);
    if (a.err)
        a.errorCode = n > 4 ? p[4] : 0;
    return true;
}

int AnswerV7Bytes(unsigned char* out, int max, int sub, bool err, int page, int value, int errorCode,
                  const unsigned char* data, int n)
{
    unsigned char buf[1100];
    int k = 0;
    buf[k++] = static_cast<unsigned char>((sub & 0x7F) | (err ? 0x80 : 0));
    const bool withPage = sub != iapParam && sub != iapProc;
    if (err) {
        buf[k++] = static_cast<unsigned char>(withPage ? page : 0);
        buf[k++] = 0;
        buf[k++] = 0;
        buf[k++] = static_cast<unsigned char>(errorCode);
    } else {
        if (withPage)
            buf[k++] = static_cast<unsigned char>(page);
        if (sub == iapWrite) {
            buf[k++] = static_cast<unsigned char>(value & 0xFF);
            buf[k++] = static_cast<unsigned char>((value >> 8) & 0xFF);
        }
        for (int i = 0; data != nullptr && i < n && k < static_cast<int>(sizeof buf); ++i)
            buf[k++] = data[i];
    }
    if (k > max)
        k = max;
    std::memcpy(out, buf, static_cast<size_t>(k));
    return k;
}

int ErrorTextId(int code)
{
    if (code >= 1 && code <= 9)
        return 4157 + code;
    if (code >= 10 && code <= 12)
        return 4178 + code;
    return 0;
}

typAck CheckAck(int sent, int answered, bool last)
{
    if (last)
        return answered == sent ? ackDone : ackBroken;
    if (answered == sent + 1)
        return ackDone;
    return answered > sent + 1 ? ackBroken : ackWait;
}

typAck CheckAckV7(int sent, int answered, int count)
{
    if (answered == sent + count)
        return ackDone;
    if (answered <= sent)
        return ackWait;
    return answered < sent + count ? ackPartial : ackBroken;
}

Descr DecodeDescr(const unsigned char* d)
{
    Descr r;
    r.hard = d[4];
    r.soft = d[5];
    switch (d[0]) {
    case 0x55:
        r.sost = 2;
        break;
    case 0xAA: {
        r.sost = 3;
        r.activ = d[1] == 0x55;
        const unsigned high = d[6] == 0xFF ? 0 : d[6];
        r.length = d[2] | (d[3] << 8) | (high << 16);
        r.name.assign(reinterpret_cast<const char*>(d + 8), strnlen(reinterpret_cast<const char*>(d + 8), 8));
        break;
    }
    case 0xBB:
        r.sost = 1;
        break;
    default:
        r.sost = 1;
        r.unreadable = true;
        break;
    }
    return r;
}

}  // namespace iap

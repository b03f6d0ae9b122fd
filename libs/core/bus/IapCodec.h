#pragma once
// The wire forms of in-application programming (IAP): the requests a programmer sends to a
// device's IAP service and the answers it gets, in both forms the devices speak.
//
// V5 (inside local-bus messages): 6-bit characters. A four-character header
//   char 0: bits 0-4 sub-request, bit 5 "more fragments follow" (request) / error (answer)
//   char 1: bits 0-3 page, bits 4-5 fragment bits 12-13
//   char 2: fragment bits 0-5;  char 3: fragment bits 6-11
// then data, three bytes in four characters, low bits first. A write request is 48
// characters: the header and one 32-byte fragment with a 33rd byte of 0.
//
// V7 (ask 3 of data packets): bytes. Request: sub-request (write: 0x84 while more requests
// follow, 0x04 for the last), page, and for a write the first fragment (16-bit little-endian)
// and the fragments' bytes. Answer: bits 0-6 sub-request with the error bit 7, then the page
// (not for the general parameters and the processor descriptors), a 16-bit little-endian
// value (the next fragment a write expects) and, with the error bit, the error code.

#include <cstdint>
#include <string>

namespace iap {

enum subAskIAP : int
{
    iapNone = 0,
    iapParam = 1,
    iapDescr = 2,
    iapClear = 3,
    iapWrite = 4,
    iapActiv = 5,
    iapState = 6,
    iapProc = 7,
};

constexpr int s_FragBytes = 32;
constexpr int s_WriteChars = 48;
constexpr int s_MaxFragments = 16384;  // fragment numbers have 14 bits

struct Header
{
    int sub = 0;
    bool flag = false;  // more fragments (request) or error (answer)
    int page = 0;
    int frag = 0;
};

// ---- V5 characters
void PutHeader(unsigned char* c, const Header& h);
Header GetHeader(const unsigned char* c);
// Packs n bytes into 4 * ceil(n / 3) characters (a short last group filled with 0 bytes).
int Pack(const unsigned char* bytes, int n, unsigned char* chars);
// Unpacks nChars characters into at most max bytes (cleared first); the bytes produced.
int Unpack(const unsigned char* chars, int nChars, unsigned char* out, int max);
// The four-character plain request.
int Request(unsigned char* c, int sub, int page);
// The 48-character write request of one fragment.
int WriteRequest(unsigned char* c, int page, int frag, const unsigned char* bytes32, bool last);
// An answer: header and data (stand-ins and tests). Returns the characters written (at
// most max); errorCode goes into character 4 when err is set.
int Answer(unsigned char* c, int max, int sub, bool err, int page, int frag, int errorCode,
           const unsigned char* data, int n);

// ---- V7 bytes
int RequestV7(unsigned char* out, int sub, int page);
// A write request of n bytes (the fragments from `first` on); false-length 0 when it does
// not fit max.
int WriteRequestV7(unsigned char* out, int max, int page, int first, const unsigned char* data, int n, bool last);

struct AnswerV7
{
    int sub = 0;
    bool err = false;
    int page = 0;
    int value = 0;
    int errorCode = 0;
    int dataOffset = 1;  // where the sub-request's data begin in the payload
};
// False for an empty payload.
bool DecodeV7(const unsigned char* p, int n, AnswerV7& a);
int AnswerV7Bytes(unsigned char* out, int max, int sub, bool err, int page, int value, int errorCode,
                  const unsigned char* data, int n);

// ---- common rules
// The text id of an error code in the V5 programmer's numbering (0 for an unknown code).
int ErrorTextId(int code);

// What an acknowledgement of a write request means.
enum typAck
{
    ackDone,     // the request is acknowledged: go on
    ackWait,     // a late or repeated acknowledgement: keep waiting, no try counted
    ackBroken,   // the device expects another fragment than the one that follows
    ackPartial,  // V7: the device took the request's first fragments and waits for the rest
};
// V5: one fragment per request; the last one is acknowledged with its own number.
typAck CheckAck(int sent, int answered, bool last);
// V7: a request of `count` fragments from `sent`. The device answers the next fragment it
// expects, after the last request too: only sent + count means the whole request is in, a
// number within the request names the first fragment it did not take.
typAck CheckAckV7(int sent, int answered, int count);

// A page descriptor answer (16 bytes or more).
struct Descr
{
    int sost = 0;        // 1 needs clearing, 2 empty, 3 holds a program
    bool activ = false;  // current
    bool unreadable = false;
    unsigned length = 0;
    int hard = 0, soft = 0;
    std::string name;    // up to 8 bytes, up to the first 0
};
Descr DecodeDescr(const unsigned char* d);

}  // namespace iap

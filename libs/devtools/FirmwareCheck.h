// Whether a firmware image may go to a device. Every image ends with its information
// descriptor (the 64-byte trailer: device type, sub-type and model, localisation,
// processor number and variant, version, build time, length, name, CRC-32); a device tells
// what it is in its own answers. Nothing is written into a device before its descriptor
// names that device: type, sub-type and model always, and localisation, processor number
// and variant wherever the device tells them. Both programmers, interactive and batch,
// and the mass loader's readings of the devices' answers go through here.
#pragma once

#include "base/DBTime.h"
#include "text/DBString.h"

#include <functional>
#include <string>
#include <vector>

class CMes;

// What an image's descriptor says it is for.
struct CImageIdent
{
    // A model of this value in a descriptor fits every model of its type and sub-type.
    static constexpr int s_AnyModel = 0xFFFF;

    DBTime created;  // build time, seconds since 1970
    int cls = -1, platform = -1, typ = -1;  // device type, sub-type, model
    int local = -1, numProc = -1, typProc = -1;
    int version[4] = {0, 0, 0, 0};
    int hardBoot = 0, softBoot = 0;
    long long factLen = -1;
    DBString name;
};

// The texts the image checks report with, as ids of the calling program's tables.
struct CImageTexts
{
    int openFile;   // followed by the path, with the system error
    int not32;
    int noIfd;      // followed by the path
    int badCrc;     // followed by the path
    int notFile;    // followed by the path
    int badLength;  // "%d" the descriptor's length, "%d" the file's; followed by the path
};

// A refusal that names a file: the text, then the path, with ": " between them when the text
// ends with its last word (some texts end with a blank or ": " of their own).
DBString WithPath(const DBString& text, const std::string& path);

// Reads the image file's descriptor. Throws ErrorXML when the file is not a regular file (a
// pipe, a device or a folder is refused at once, without being read), cannot be opened, is
// not a multiple of 32 bytes long, ends without a descriptor, with a descriptor whose CRC-32
// is wrong or whose length is not the file's: an image that cannot name its device is never
// written anywhere. The body has no sum of its own: a body changed in place, the length
// kept, is not found here.
CImageIdent ReadImageIdent(const std::string& path, const CImageTexts& ids,
                           const std::function<DBString(int)>& text);

// What a device has told of itself. Parts it did not tell are not compared.
struct CDeviceIdent
{
    struct Cpu
    {
        int cpu = 0;
        int variant = 0;
        int version[3] = {0, 0, 0};
    };

    bool idKnown = false;  // type, sub-type and model
    int type = 0, subType = 0, model = 0;
    bool localKnown = false;
    int local = 0;
    bool cpusKnown = false;
    std::vector<Cpu> cpus;
    bool builtKnown = false;  // the build time of the firmware it runs
    DBTime built;
    DBTime date;              // V5: the firmware date of processor 1 (day precision)

    const Cpu* FindCpu(int cpu) const;
};

// The processor descriptors a V7 device answers (IAP sub-request 7), its data from the
// byte after the sub-request: type, sub-type with the model's bits 12 to 15 above it, the
// model's low byte, localisation, N, then N records of processor number, variant and three
// version bytes, then optionally "T" and the build time (32 bits, little-endian, seconds
// since 1900). Records and time count only as far as the data reach. False when the data
// do not hold the identification and the count.
bool DecodeProcAnswer(const unsigned char* d, int n, CDeviceIdent& out);

// The long form of a V5 device-parameter answer that carries the firmware information
// (more than 39 bytes, bit 4 of payload character 4): the identification in the unpacked
// bytes 17 to 20 (laid out as in the V7 answer) and 4-byte processor records from byte 21
// (processor number in the low nibble, 0 ends the list, the variant in the high nibble,
// then three version bytes). False for an answer that carries none.
bool DecodeV5Params(const CMes& m, CDeviceIdent& out);

// The identification a bus slot's device kind stands for (the kinds whose firmware the
// system knows), with localisation 1; false for another kind. A slot tells neither its
// localisation nor its processors, so only its type, sub-type and model are compared.
bool SlotIdent(int kind, CDeviceIdent& out, int* revision = nullptr);

// What the comparison found.
struct CFit
{
    enum typFit
    {
        fits,
        otherDevice,   // type, sub-type or model
        otherLocal,
        noProc,        // no processor of the image's number
        otherVariant,
    };
    typFit fit = fits;
    // otherLocal, otherVariant: the device's value and the image's.
    int need = 0, have = 0;
    bool Fits() const { return fit == fits; }
};

CFit CheckImage(const CImageIdent& image, const CDeviceIdent& device);

// The refusal text of a comparison that failed, from the V5 programmer's table ids (a V7
// programmer maps them onto its own): another device 4210, localisation 4194, processor
// number 4196, variant 4195.
DBString FitText(const CFit& fit, const CImageIdent& image, const CDeviceIdent& device,
                 const std::function<DBString(int)>& text);

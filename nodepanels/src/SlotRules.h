#pragma once
// The rules of the slot parameter dialog and its NVRAM word editor without their windows:
// which slots let the exchange speed and the battery check be set, the dump of the 64
// words, the two words written, the key filters and readings of the byte fields.
//
// Word 13: the low byte is the speed code of the MMI line (0 9600, 1 19200, 2 38400).
// Word 25: bit 0 set switches the battery check off.

#include "bus/NvRam.h"

#include <array>

#include <wx/string.h>

class CSlotRules
{
public:
    struct SpeedRule
    {
        bool speed = false;     // the speed list and its Save button are usable
        bool twoRates = false;  // the list offers 9600 and 19200 only
        bool battery = false;   // the battery check box is enabled
    };
    // By device type and firmware version (type -1: not reported yet).
    static SpeedRule Rule(int typDev, int major, int minor);

    // Eight lines "NN:" and sixteen bytes, ".. " for a word not read, each line ending "\r\n".
    static wxString Dump(const CNvRam& nv);

    static unsigned short SpeedWord(unsigned short word13, int speed)
    {
        return static_cast<unsigned short>((word13 & 0xFF00) | (speed & 0xFF));
    }
    static unsigned short BatteryWord(unsigned short word25, bool checkOn)
    {
        return static_cast<unsigned short>(checkOn ? word25 & ~1 : word25 | 1);
    }

    // The four characters of a word write: the index, then the value as the node reads it.
    static std::array<unsigned char, 4> WordWrite(int index, int high, int low);

    // The key filters of the binary and hexadecimal byte fields: true when the key is typed.
    static bool BinKey(int code);
    static bool HexKey(int code);
    // The byte a field shows: binary digits most significant first (each character counts
    // as its distance from "0"), hexadecimal as scanf's "%x" reads it; 0 for nothing.
    static int BinValue(const wxString& text);
    static int HexValue(const wxString& text);
    static wxString BinText(int byte);
    // The number of a word of the node's memory typed into its field: 0 to 63, read whole;
    // -1 for any other text.
    static int WordIndex(const wxString& text);
};

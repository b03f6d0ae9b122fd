// The rules of a lift's intercom devices, apart from the windows: the address plan (which
// addresses a new device may take, with a description and a short name for each), and the
// plain-text form of a device list on the clipboard, one "address^short^full\r\n" line per
// device in ascending address order (read back with "\r\n" or "\n" line ends).
#pragma once

#include "text/DBString.h"

#include <set>
#include <string>
#include <vector>

namespace TAVRCloud {
class CTabTermDevB;
}

class CIntercomPlan
{
public:
    // The addresses of the plan, as a new device's list offers them: 254 (cabin), 253
    // (pit), 252 (intercom), 251..188 (floors 1..64), 63..61 (remote control modules); the
    // lift unit itself, 0, comes last.
    static bool Offered(int address);
    static DBString Description(int address);
    // The short name the plan gives; for 0 and addresses outside the plan, `full`.
    static DBString ShortName(int address, const DBString& full);
    // The items of a new device's address box: "%3d " and the description of every address
    // of the plan not in `used`, then "000 " and the lift unit's, unless 0 is used.
    static std::vector<DBString> NewItems(const std::set<int>& used);
    // The address an item stands for (its first three characters); -1 when none.
    static int ItemAddress(const DBString& item);
    // The description part of an item (from its fifth character).
    static DBString ItemText(const DBString& item);
    // The first address a new device may take; -1 when every one is used.
    static int FirstFree(const std::set<int>& used);
    static std::set<int> Used(const TAVRCloud::CTabTermDevB& table);
};

class CIntercomText
{
public:
    struct Line
    {
        int address = 0;
        DBString shortName;
        DBString fullName;
    };
    enum typParse : int
    {
        parseOk = 0,
        parseMalformed,   // no line, or a line without exactly three fields
        parseDuplicate,   // two lines with one address (the table keeps one device an address)
        parseRange,       // an address outside 0..255 (a device address is one byte on the wire)
        parseControl,     // a name holding a control character
        parseNumber,      // an address that begins as a number and goes on as none ("12x", "+5")
    };

    static std::string Format(const TAVRCloud::CTabTermDevB& table);
    // Reads every line before anything is changed; `bad` gets the address of a refusal, and
    // `badText` (when given) the address field as written where that is what was refused
    // (parseRange, parseNumber: "99999999999" has no int to name it by). An address field
    // that holds no number at all (letters, nothing) is address 0, as the list has always
    // read it; one that begins as a number is read whole or refused, never cut to its
    // leading digits.
    static typParse Parse(const std::string& utf8, std::vector<Line>& lines, int& bad, DBString* badText = nullptr);
};

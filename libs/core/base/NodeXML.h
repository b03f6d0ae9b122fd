#pragma once
// How each kind of value looks as an XML attribute, for every document of the system.
//
// These are static members of the base of all network-model nodes, TAVRCloud::CNodeB,
// which derives from CNodeXML; so the foundation and the bus structure call them as
// TAVRCloud::CNodeB::XMLLoadString(...) or TAVRCloud::CNodeXML::XMLLoadString(...) without
// depending on the model.
//
// Every function takes the element, the element's name (only used in error texts) and the
// attribute's name. Loaders never throw: a missing or malformed value reads as the default
// (or the empty value). Writers remove the attribute instead of writing an empty, zero or
// false value unless told to write always, and throw ErrorXML(41076, element, attribute)
// when libxml2 refuses to set it.

#include "base/DBGUID.h"
#include "base/DBTime.h"
#include "text/DBString.h"

#include <libxml/tree.h>
#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TAVRCloud {

class CNodeXML
{
public:
    // True when the node is an element with this name.
    static bool IsElem(const xmlNode* node, const char* name);

    // Loaders.
    static DBString XMLLoadString(xmlNode* node, const char* element, const char* attribute, bool trim);
    static int XMLLoadInteger(xmlNode* node, const char* element, const char* attribute, int def);
    static bool XMLLoadBool(xmlNode* node, const char* element, const char* attribute, bool def);
    static double XMLLoadDouble(xmlNode* node, const char* element, const char* attribute, double def);
    static DBTime XMLLoadDateTime(xmlNode* node, const char* element, const char* attribute);
    // IPv4 with its first octet in the lowest byte: 192.168.1.10 is 0x0A01A8C0.
    static int XMLLoadIP(xmlNode* node, const char* element, const char* attribute, int def);
    static in6_addr XMLLoadIPv6(xmlNode* node, const char* element, const char* attribute);
    // Up to `max` decimal numbers as `pattern` places them ("%d,%d": two numbers joined by a
    // comma; a blank in the pattern takes any white space), read as the C library's scanf
    // reads them but wrapping to 32 bits. Returns how many were read before the first
    // mismatch; the others in `out` are left as they are. 0 for an absent attribute.
    static int XMLLoadNumbers(xmlNode* node, const char* element, const char* attribute, const char* pattern,
                              int* out, int max);
    // A GUID in its text form (blanks before it skipped); all zeros when absent or unreadable.
    static DBGUID XMLLoadGUID(xmlNode* node, const char* element, const char* attribute);

    // Values that a field holds within its own range (a port, a byte, an address): read by
    // the readers of values from outside (text/NumberText.h), whole. An absent attribute
    // gives `def` and true. One present that is no value of the field gives `def` and false,
    // and `refusal`, when given, gets the words that name the element (as `element` names
    // it), the attribute, the value as written and the field's range: nothing is wrapped
    // into the field or replaced without a word.
    static bool XMLLoadNumber(xmlNode* node, const char* element, const char* attribute, int lo, int hi, int def,
                              int& out, DBString* refusal);
    // The same for a field of 64 bits (an identifier another service gives).
    static bool XMLLoadNumber(xmlNode* node, const char* element, const char* attribute, long long lo, long long hi,
                              long long def, long long& out, DBString* refusal);
    // A date and time as documents write it: day, month and year joined by points, blanks,
    // then hour, minute and second joined by colons, blanks around it taken ("07.03.2026
    // 14:05:00 "); each part read whole in its own range (a 32nd day or a 25th hour is no
    // time, never the day or hour it would carry over into). The all-zero form and an absent
    // attribute are the empty time. A present value that is no time gives the empty time and
    // false, with the words that name element, attribute and value in `refusal`.
    static bool XMLLoadDateTime(xmlNode* node, const char* element, const char* attribute, DBTime& out,
                                DBString* refusal);
    // A dotted IPv4 address (first octet in the lowest byte); absent: 0.
    static bool XMLLoadIPv4(xmlNode* node, const char* element, const char* attribute, std::uint32_t& out,
                            DBString* refusal);

    // The same readings of a value already in hand (null: the attribute is absent), for
    // readers that walk an element's attributes once or read a document as a stream.
    static DBString StringOf(const char* text, bool trim);
    static int IntegerOf(const char* text, int def);
    static DBTime DateTimeOf(const char* text);
    static in6_addr IPv6Of(const char* text);
    static int NumbersOf(const char* text, const char* pattern, int* out, int max);
    static bool NumberOf(const char* text, const char* element, const char* attribute, int lo, int hi, int def,
                         int& out, DBString* refusal);
    static bool NumberOf(const char* text, const char* element, const char* attribute, long long lo, long long hi,
                         long long def, long long& out, DBString* refusal);
    static bool DateTimeOf(const char* text, const char* element, const char* attribute, DBTime& out,
                           DBString* refusal);
    static DBGUID GUIDOf(const char* text);

    // Writers.
    static void XMLUpdateString(xmlNode* node, const DBString& value, const char* element, const char* attribute);
    static void XMLUpdateInteger(xmlNode* node, int value, const char* element, const char* attribute,
                                 bool always);
    static void XMLUpdateBool(xmlNode* node, bool value, const char* element, const char* attribute,
                              bool always);
    static void XMLUpdateDouble(xmlNode* node, double value, const char* element, const char* attribute);
    static void XMLUpdateDateTime(xmlNode* node, const DBTime& value, const char* element,
                                  const char* attribute);
    static void XMLUpdateIP(xmlNode* node, int value, const char* element, const char* attribute, bool always);
    static void XMLUpdateIPv6(xmlNode* node, const in6_addr& value, const char* element, const char* attribute);
};

// The attributes of one element that were refused on reading. A number read through it that
// is no value of its field is told (through `tell`), given the field's default and
// remembered; an update through it leaves the attribute's text as the document held it for
// as long as the field still holds that default, so a save never writes over what could not
// be read with a value nobody gave.
class CUnreadAttrs
{
public:
    template <typename Tell>
    int Number(xmlNode* node, const char* element, const char* attribute, int lo, int hi, int def, Tell&& tell)
    {
        int v = def;
        DBString words;
        if (!CNodeXML::XMLLoadNumber(node, element, attribute, lo, hi, def, v, &words))
        {
            m_Names.emplace_back(attribute);
            tell(words);
        }
        return v;
    }
    // A dotted IPv4 address as XMLLoadIP holds it (`def` when absent), read whole.
    template <typename Tell>
    int Address(xmlNode* node, const char* element, const char* attribute, int def, Tell&& tell)
    {
        std::uint32_t v = 0;
        DBString words;
        if (!CNodeXML::XMLLoadIPv4(node, element, attribute, v, &words))
        {
            m_Names.emplace_back(attribute);
            tell(words);
            return def;
        }
        return v == 0 && !HasAttribute(node, attribute) ? def : static_cast<int>(v);
    }
    void Clear() { m_Names.clear(); }
    // An attribute a reader of its own refused (a time of day, a list): kept as written
    // while its field holds what the refusal left in it.
    void Refused(const char* attribute) { m_Names.emplace_back(attribute); }
    bool Has(const char* attribute) const;
    // True when `attribute` was refused on reading and its field still holds nothing of
    // its own (`unset`): a save leaves its text as it was written.
    bool Keeps(const char* attribute, bool unset) const { return unset && Has(attribute); }
    // XMLUpdateIP, but for an attribute refused on reading whose field still holds `def`.
    void UpdateIP(xmlNode* node, int value, int def, const char* element, const char* attribute, bool always) const;
    // XMLUpdateInteger, but for an attribute refused on reading whose field still holds `def`.
    void UpdateInteger(xmlNode* node, int value, int def, const char* element, const char* attribute,
                       bool always) const;

private:
    static bool HasAttribute(xmlNode* node, const char* attribute);
    std::vector<std::string> m_Names;
};

}  // namespace TAVRCloud

// Writes the document to the file as indented UTF-8, whole or not at all, with mode 0600:
// the system's documents carry passwords and keys. False when it cannot be written whole;
// `error` receives the reason (0, or an error number of CAtomicFile).
bool XMLSaveOwnerOnly(xmlDoc* doc, const char* path, int* error = nullptr);

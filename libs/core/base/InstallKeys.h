#pragma once
// The fixed values every program and peer of one installation must share (link mask,
// network-key base, unit key constants, cloud keys, channel-coder tables, dump cipher).
// None of them is in the code: they are read from the installation file TAVRKeys.xml,
// $HOME/TAVR/etc/TAVRKeys.xml when it exists, else /etc/TAVR/TAVRKeys.xml.
//
// The file: root element TAVRKeys, one attribute per value, the bytes as hexadecimal
// digits (scripts/make-keys writes a fresh random set).
//
// A missing file or value, bad hexadecimal or a wrong length throws ErrorXML whose text
// names the file and the value; a file the account may not read says that it is a
// permission and names the group whose members read it. The values themselves never
// appear in any text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CInstallKeys
{
public:
    // Attribute names and their lengths in bytes.
    static constexpr const char* s_DispMask = "DispMask";      // 16: link mask of Disp sessions
    static constexpr const char* s_KeyNet = "KeyNet";          // 16: base key of slot network keys
    static constexpr const char* s_ForKeySYS = "ForKeySYS";    // 16: pass phrase -> unit system key
    static constexpr const char* s_DefaultKey = "DefaultKey";  // 16: default unit system key
    static constexpr const char* s_CloudKey = "CloudKey";      // 16: V7 cloud scrambling
    static constexpr const char* s_KeyPro = "KeyPro";          // 16: V7 cloud channel of the extended line
    static constexpr const char* s_V7Table = "V7Table";        // 256: V7 coder substitution table
    static constexpr const char* s_V7Init = "V7Init";          // 1: V7 coder initial byte
    static constexpr const char* s_V7Chain = "V7Chain";        // 16: V7 coder chain constants
    static constexpr const char* s_DumpKey = "DumpKey";        // 32: memory dump cipher key
    static constexpr const char* s_DumpIV = "DumpIV";          // 16: memory dump cipher IV
    static constexpr const char* s_GuestKey = "GuestKey";      // 16: base of the cloud guest account's key
    static constexpr const char* s_ConnectListKey = "ConnectListKey";  // 16: the connection list's cipher key

    static constexpr const char* s_Root = "TAVRKeys";
    static constexpr const char* s_FileTail = "/TAVR/etc/TAVRKeys.xml";  // under HOME
    static constexpr const char* s_SystemFile = "/etc/TAVR/TAVRKeys.xml";

    // The bytes of value `name`, which must be exactly `len` bytes long. The file is read
    // on the first call and kept; later calls only look the value up. Thread-safe.
    static std::vector<std::uint8_t> Get(const char* name, size_t len);
    // The same into a caller's buffer of `len` bytes (left untouched on error).
    static void Get(const char* name, std::uint8_t* out, size_t len);

    // A number that changes whenever the values Get gives may have changed: after Reset or
    // SetSystemFile, and once the file they come from has changed on disk (another file in
    // its place, another size or time) or another file is the one to read. The file is
    // looked at no more than once a second, so a reader may ask at every datagram: whoever
    // keeps values of its own keeps them while this number stays the same.
    static std::uint64_t Generation();

    // The file that is (or would be) read now: the HOME file when it exists, else the
    // system file. Empty when HOME is unset and there is no system file either.
    static std::string FileName();

    // Forgets the values read (wiping them), so the next Get reads the file again.
    static void Reset();

    // Replaces the system-wide file's path (tests point it into their temporary HOME so
    // they never read /etc); an empty path restores the default. Also resets the cache.
    static void SetSystemFile(const std::string& path);
};

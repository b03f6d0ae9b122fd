#pragma once
// Test support shared by the test executables of the libraries and the programs.
//
// ScopedHome: a fresh temporary directory as HOME for the lifetime of the object, so no
// test ever reads or writes the real home. On destruction HOME is restored and the
// directory removed. It also points the system-wide keys file into the temporary
// directory (where it does not exist), so nothing is read from /etc, and forgets any
// cached installation keys on both ends.
//
// WriteTestKeys: a fixed, deterministic TAVRKeys.xml, so tests and stand-in peers agree
// on the installation keys. TestKey gives the bytes written for one value.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrtest {

class ScopedHome
{
public:
    ScopedHome();
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    // The temporary home directory (no trailing slash).
    const std::string& Path() const { return m_Path; }
    // Path() + "/TAVR/etc", created on demand.
    std::string EtcDir(bool create = true) const;

private:
    std::string m_Path;
    std::optional<std::string> m_OldHome;
};

// The fixed test bytes of one installation value (empty for an unknown name).
std::vector<std::uint8_t> TestKey(const std::string& name);

// Writes the test keys file to <home>/TAVR/etc/TAVRKeys.xml (mode 0600), creating the
// directories; home defaults to $HOME. Returns the file's path.
std::string WriteTestKeys(const std::string& home = {});

// Writes `text` to `path` (creating its directory) with the given mode.
void WriteFile(const std::string& path, const std::string& text, unsigned mode = 0644);

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Whether the file holds `text` within `ms` milliseconds. A log's lines are written by the
// log's own thread a moment after they are put: a case that reads a log still open waits for
// the line it looks for rather than reading once.
bool FileComesToHold(const std::string& path, const std::string& text, int ms = 15000);

bool FileExists(const std::string& path);
// Permission bits of the file (st_mode & 07777), -1 when it does not exist.
int FileMode(const std::string& path);

// Read-only files stay read-only for this thread even when the tests run as root: the
// override of file permissions is dropped from the thread's effective capabilities while
// the object lives.
class ReadOnlyHolds
{
public:
    ReadOnlyHolds();
    ~ReadOnlyHolds();
    ReadOnlyHolds(const ReadOnlyHolds&) = delete;
    ReadOnlyHolds& operator=(const ReadOnlyHolds&) = delete;

private:
    bool m_Dropped = false;
};

// Empties both string maps and chooses Russian, as at process start.
void ResetStringTables();

}  // namespace tavrtest

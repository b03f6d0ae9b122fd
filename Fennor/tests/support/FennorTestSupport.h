#pragma once
// Test support of the client settings configurator's tests.

#include <string>

namespace fennortest {

// A fresh temporary directory as HOME while the object lives; HOME is restored and the
// directory removed afterwards.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& Path() const { return m_Path; }
    // HOME/TAVR/etc/TAVRClient.xml
    std::string SettingsFile() const { return m_Path + "/TAVR/etc/TAVRClient.xml"; }

private:
    std::string m_Path;
    std::string m_OldHome;
    bool m_HadHome = false;
};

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

bool FileExists(const std::string& path);
std::string ReadFile(const std::string& path);
// Writes the file, creating its directories, with the given mode.
void WriteFile(const std::string& path, const std::string& text, unsigned mode = 0644);

// Empties both string maps and chooses Russian, as at process start.
void ResetStringTables();

}  // namespace fennortest

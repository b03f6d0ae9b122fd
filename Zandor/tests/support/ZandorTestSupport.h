#pragma once
// Test support of the console's tests.

#include <string>

namespace zandortest {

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

private:
    std::string m_Path;
    std::string m_OldHome;
    bool m_HadHome = false;
};

bool FileExists(const std::string& path);
std::string ReadFile(const std::string& path);
// Writes the file, creating its directories first.
void WriteFile(const std::string& path, const std::string& text);
// Permission bits of the file (st_mode & 07777), -1 when it does not exist.
int FileMode(const std::string& path);

// Empties both string maps and chooses Russian, as at process start.
void ResetStringTables();

}  // namespace zandortest

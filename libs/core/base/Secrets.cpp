#include "base/Secrets.h"

#include <sys/prctl.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int> g_Argc{0};
std::atomic<char**> g_Argv{nullptr};

// Zero bytes that the compiler may not leave out as dead stores.
void Wipe(char* p, size_t n)
{
    volatile char* v = p;
    for (size_t i = 0; i < n; ++i)
        v[i] = 0;
}

bool Begins(const char* arg, const char* option)
{
    return std::strncmp(arg, option, std::strlen(option)) == 0;
}

}  // namespace

void CSecretArgs::KeepProcessArgs(int argc, char** argv)
{
    g_Argv = argv;
    g_Argc = argv ? argc : 0;
}

void CSecretArgs::WipeOptions(std::initializer_list<const char*> options)
{
    WipeOptions(g_Argc, g_Argv, options);
}

void CSecretArgs::WipeOptions(int argc, char** argv, std::initializer_list<const char*> options)
{
    if (!argv)
        return;
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (!arg)
            continue;
        for (const char* option : options)
            if (Begins(arg, option)) {
                const size_t skip = std::strlen(option);
                Wipe(arg + skip, std::strlen(arg + skip));
                break;
            }
    }
}

bool CSecretArgs::TakeEnv(const char* name, std::string& value)
{
    char* p = std::getenv(name);
    if (!p)
        return false;
    value = p;
    // The string lives in the environment block (or in setenv's copy); the block is what
    // the system shows, and unsetenv only takes the pointer off the list.
    Wipe(p, std::strlen(p));
    ::unsetenv(name);
    return true;
}

bool CSecretArgs::Take(const char* envName, std::initializer_list<const char*> options, int argc, char** argv,
                       std::string& value)
{
    bool found = envName && TakeEnv(envName, value);
    if (!found && argv) {
        for (int i = 1; i < argc; ++i) {
            const char* arg = argv[i];
            if (!arg)
                continue;
            for (const char* option : options)
                if (Begins(arg, option)) {
                    value = arg + std::strlen(option);
                    found = true;
                    break;
                }
        }
    }
    WipeOptions(argc, argv, options);
    return found;
}

std::string CSecretArgs::Pick(const char* envName, const std::string& typed, std::initializer_list<const char*> options)
{
    std::string value;
    if (!(envName && TakeEnv(envName, value) && !value.empty()))
        value = typed;
    WipeOptions(options);
    return value;
}

void CSecretArgs::KeepOutOfCoreDumps()
{
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void CSecretArgs::Clear(std::string& value)
{
    if (!value.empty())
        Wipe(value.data(), value.size());
    value.clear();
}

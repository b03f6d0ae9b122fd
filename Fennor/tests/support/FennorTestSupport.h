#pragma once
// Test support of the client settings configurator's tests: the shared test support
// under the names these tests use.

#include "support/TestHome.h"

#include <string>

namespace fennortest {

class TempHome : public tavrtest::ScopedHome
{
public:
    // HOME/TAVR/etc/TAVRClient.xml
    std::string SettingsFile() const { return Path() + "/TAVR/etc/TAVRClient.xml"; }
};

using tavrtest::FileExists;
using tavrtest::ReadFile;
using tavrtest::ReadOnlyHolds;
using tavrtest::ResetStringTables;
using tavrtest::WriteFile;

}  // namespace fennortest

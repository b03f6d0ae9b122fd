#pragma once
// Test support of the console's tests: the shared test support under the names these
// tests use.

#include "support/TestHome.h"

namespace zandortest {

using TempHome = tavrtest::ScopedHome;
using tavrtest::FileExists;
using tavrtest::FileMode;
using tavrtest::ReadFile;
using tavrtest::ResetStringTables;
using tavrtest::WriteFile;

}  // namespace zandortest

#pragma once
// The attributes whose values are passwords or keys: a log masks them, and a question about
// another writer's change never shows them.

#include <string_view>

class CSecretNames
{
public:
    // PassWD, PassWDMail, PassWDSIP, PassWDOPCKey, PassWd, Passwd, Hash, Key and KeyNet.
    static bool Is(std::string_view name);
};

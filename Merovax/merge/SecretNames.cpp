/*
 * Looks a name up in a fixed list; letter case counts, so "passwd" is no match for "Passwd".
 */
#include "SecretNames.h"

bool CSecretNames::Is(std::string_view name)
{
    static constexpr std::string_view names[] = {"PassWD", "PassWDMail", "PassWDSIP", "PassWDOPCKey", "PassWd",
                                                 "Passwd", "Hash",       "Key",       "KeyNet"};
    for (std::string_view n : names)
        if (n == name)
            return true;
    return false;
}

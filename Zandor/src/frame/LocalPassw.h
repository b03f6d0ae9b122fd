// The workstation's local passwords: entering settings mode ("PasswAdmin") and switching a
// lift unit on ("PasswOnLift"). Each is kept in section "Passw" of the program's own
// settings store as a salted PBKDF2-HMAC-SHA-256 hash, never as the password itself. A key
// with no value stands for the installation's default password ("DefaultPassw" of the same
// section, a hash in the same form), else for the built-in default.
#pragma once

#include <string>

class wxConfigBase;

class CLocalPassw
{
public:
    static constexpr const char* s_Section = "Passw";
    static constexpr const char* s_KeyAdmin = "PasswAdmin";
    static constexpr const char* s_KeyOnLift = "PasswOnLift";
    static constexpr const char* s_KeyDefault = "DefaultPassw";
    static constexpr const char* s_BuiltInDefault = "731905";
    static constexpr int s_MaxLen = 16;
    static constexpr int s_SaltLen = 16;
    static constexpr int s_Iterations = 100000;

    // The store the console uses: the program's default settings store (a file readable by
    // its owner only). Tests install their own; null restores the default.
    static void SetStore(wxConfigBase* store);
    static wxConfigBase* Store();

    // The hash text of a password with a fresh random salt; empty when no salt could be had.
    static std::string Hash(const std::string& password);
    // Whether the password matches a hash text (false for a text that is not one).
    static bool Matches(const std::string& hash, const std::string& password);

private:
    static wxConfigBase* s_Store;
};

// True when the entered text (UTF-8) is the key's password.
bool VerifyLocalPassword(const std::string& key, const std::string& entered);
// Replaces the key's password and writes the store to disk; false (the old value kept)
// when it could not be written.
bool SetLocalPassword(const std::string& key, const std::string& text);

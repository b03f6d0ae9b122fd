// Secrets handed to a program when it starts (a password, a unit's key) must not stay
// readable for the whole life of the process: any local user may read its command line
// (/proc/PID/cmdline, ps), and its start-up environment stays in /proc/PID/environ even
// after unsetenv. Every program that takes a password or a key from its command line or
// its environment takes it through these: the value is copied out, then overwritten in
// place.
//
//   CSecretArgs::KeepProcessArgs(argc, argv);        // in main (CAppStartUI::Main does it)
//   std::string key;
//   CSecretArgs::Take(CSecretArgs::s_EnvUnitKey, {"-k", "-K"}, argc, argv, key);
//
// Window programs read their options from the toolkit's copy of the arguments: they take a
// secret option with CAppArgs::Secret, which wipes the process's own vector kept here.
#pragma once

#include <initializer_list>
#include <string>

class CSecretArgs
{
public:
    // The environment variables a program that starts another hands secrets over in.
    static constexpr const char* s_EnvUnitKey = "TAVR_UNIT_KEY";
    static constexpr const char* s_EnvPassword = "TAVR_PASSWORD";

    // Remembers the process's own argument vector, the memory the system shows as its
    // command line. Called by the process entry before anything else reads it.
    static void KeepProcessArgs(int argc, char** argv);

    // Overwrites with zero bytes the value of every argument that begins with one of the
    // options ("-wSecret" keeps "-w"), in the vector kept by KeepProcessArgs. Nothing
    // without a kept vector.
    static void WipeOptions(std::initializer_list<const char*> options);
    // The same in the given vector.
    static void WipeOptions(int argc, char** argv, std::initializer_list<const char*> options);

    // Reads a secret from the environment: true and its value when the variable is set.
    // The value is then overwritten in place in the environment and the variable removed.
    static bool TakeEnv(const char* name, std::string& value);

    // The environment variable first, else the last of the options given (the value glued
    // to it); both are wiped whichever was used. True when either gave a value.
    static bool Take(const char* envName, std::initializer_list<const char*> options, int argc, char** argv,
                     std::string& value);

    // A secret option the program read from its own copy of the arguments (`typed`, empty
    // when the option was not given): the environment variable `envName` wins when it is
    // set and not empty. The options are wiped in the kept vector and the variable in the
    // environment, whichever gave the value.
    static std::string Pick(const char* envName, const std::string& typed, std::initializer_list<const char*> options);

    // The process leaves no core file and lets no other process of the user read its
    // memory: the keys and passwords it holds (its own copies, the toolkit's copy of the
    // command line, the installation's keys) stay inside it. Every program that holds
    // secrets calls it first thing.
    static void KeepOutOfCoreDumps();

    // Overwrites a secret held in a string before the string is dropped.
    static void Clear(std::string& value);
};

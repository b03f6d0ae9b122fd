// An argument of a command line that is not UTF-8 text. The toolkit drops such an argument
// with a warning of its own, and a program would go on without it; every program, the form
// generator and the viewer too, finds it by this one rule and tells it by the same words,
// which name the option or the argument's place and never its bytes (a key or a password
// could be one, and they cannot be shown as text anyway).
#pragma once

#include "text/DBString.h"

#include <string>

struct CNotTextArg
{
    int position = 0;    // its place on the command line (argv's index); 0: every argument is text
    std::string option;  // "-u" as typed, when it begins with a dash and a letter
    bool empty() const { return position == 0; }
    // In the language of the tables loaded: "Option -u: the value is not UTF-8 text", or
    // "Command line argument 2 is not UTF-8 text" when it is no option.
    DBString Text() const;
};

// The first argument from argv[1] on that is not UTF-8 text.
CNotTextArg FindNotTextArg(int argc, const char* const* argv);

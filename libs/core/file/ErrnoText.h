// A system error number in words for the person, Russian or English, whatever the locale
// of the process. It stands in the file layer, which links nothing of the toolkit, so that
// the one file writer and the form generator word their failures with the same table as
// the window programs.
#pragma once

#include <string>

// The words for a system error number (errno). A number without words of its own is named
// by its number and the library's name for it ("EPROTO"), never by the locale's text.
std::string SysErrorText(int error, bool english);
// The same for an answer of the name resolver (getaddrinfo's EAI_ codes).
std::string ResolverErrorText(int error, bool english);

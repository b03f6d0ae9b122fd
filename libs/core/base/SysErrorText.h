// A system error number in words for the person, in the program's language.
//
// The C library words an error number in the language of the process's locale (LANG),
// which need not be the program's: a Russian program on an English desktop, or the other
// way round, would show a box in two languages. Everything a person reads goes through
// here; the logs keep the library's own wording (CBaseLog::CnvErr), which is what a
// developer searches for.
#pragma once

#include "file/ErrnoText.h"
#include "text/DBString.h"

#include <netinet/in.h>

// CBaseLog::CnvErr's form of a failure, for the screen: the text, and for a code other
// than 0 ": <code> - <words>" in the program's language (g_StringENU).
DBString CnvErrShown(const wchar_t* text, int code);

// A datagram the system refused to send, for the screen (text 43951): "the system refused
// to send to <address>, port <port>: <the code in words>; check the address and the
// firewall", in the program's language. The log keeps the function and the number.
DBString SendRefusedShown(const in6_addr& to, int port, int code);

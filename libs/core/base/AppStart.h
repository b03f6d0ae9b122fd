// Start-up pieces that every window program of the suite needs, without windows.
//
// A program's application object follows this order in OnInit (the window parts are in
// ui/AppStartUI.h; Fennor/src/FennorApp.cpp is the smallest complete example):
//
//   g_StringENU = false;
//   std::string lang = CAppStartUI::SetLocales();   // LANG, the toolkit locale, C numbers
//   CAppStartUI::SetNames(*this, "Prog");           // vendor TAVR; settings store in HOME
//   CAppStart::InitXml(foo);                        // libxml2; its messages to the error log
//   CAppStart::FillLibTables(); Prog_rc(); ProgENU_rc();
//   CAppStart::SetDefLanguage(&error);              // TAVRClient.xml may choose English
//   CAppArgs args(argc, argv, "nusv");              // -Xvalue options; "enu" -> English
//   if (args.Enu()) g_StringENU = true;
//   CAppStart::MakeDirs(CAppStart::PathEtc("Prog"));
//   log.Open("C", "log");                           // Dir(): PathLogs("Prog") + "bad"
//   log.PutUtf8("Start " + version + args.StartText(lang));
//
// and in OnExit: stop its threads, log "Stop", close the logs, CAppStartUI::FlushConfig().
//
// Every path is rooted in HOME.
#pragma once

#include "text/DBString.h"

#include <libxml/xmlerror.h>
#include <netinet/in.h>

#include <cstdarg>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class CAppStart
{
public:
    // The home directory: HOME, or, when HOME is not set, the account's home from the
    // password database, which then becomes HOME so that every later path (the settings
    // file, the toolkit's settings store) agrees. Empty when neither is known.
    static std::string Home();

    // Home() + "/TAVR/etc/".
    static std::string PathEtc();
    // Home() + "/TAVR/etc/" + program + "/".
    static std::string PathEtc(const char* program);
    // Home() + "/TAVR/logs/" + program + "/".
    static std::string PathLogs(const char* program);

    // Creates the directory level by level with mode 0775: every part before a "/"
    // (empty parts and "." skipped), then the whole path. Failures are ignored: the
    // directory exists already, or the log or file that needs it reports the problem. A
    // path inside a home that does not exist is not made at all (SettingsProblem tells it).
    static void MakeDirs(const std::string& path);

    // Makes the locale named by LANG the standard library's global locale and the
    // process locale (all categories). Returns the value of LANG ("" when unset). One the
    // system does not have gives C.UTF-8 (text/ProcessLocale.h).
    static std::string SetLangLocale();
    // Numbers are read and written with a decimal point, whatever LANG says.
    static void SetNumericLocale();

    // Initialises libxml2, drops blank text nodes when parsing, and routes the parser's
    // messages to `handler` (the program's own function that writes its error log) as
    // whole lines: the parser's pieces of a message are gathered until its line ends, and
    // `handler` is called with "%s" and the line (without the line end; blank lines and
    // the parser's "^" markers alone are left out).
    static void InitXml(xmlGenericErrorFunc handler);
    // A libxml2 message as one line: formatted into 512 bytes (a longer message is cut
    // to 511) and decoded from UTF-8.
    static DBString XmlMessage(const char* format, va_list args);

    // The library's Russian tables, then its English ones; the program's own tables
    // follow.
    static void FillLibTables();

    // Reads TAVRClient.xml and switches the texts to English when it says so. A settings
    // file that cannot even be replaced by an empty document is reported in `error`
    // (returns false); the program goes on in Russian.
    static bool SetDefLanguage(DBString* error = nullptr);
    // A home that is missing or cannot be written, then what SetDefLanguage found in
    // TAVRClient.xml's place and could not read (a pipe, a
    // folder, another user's link, a file that is no settings document), in the program's
    // language: told once at the start, in the log and on screen. Empty when nothing.
    static DBString SettingsProblem();
};

// A number option and the values it may take: the range of the field that holds it, so
// that no value wraps into another address, node or port.
struct CArgRefusal;
struct CArgRange
{
    char letter;     // lower case
    long long lo;
    long long hi;

    // A UDP or TCP port.
    static CArgRange Port(char letter) { return {letter, 1, 65535}; }
    // The node number of a V7 identifier: the low three bytes of its wire form, up to
    // 0xFEFFFE.
    static CArgRange Node(char letter) { return {letter, 0, 16711678}; }
    // A device code, the first byte of a V7 identifier.
    static CArgRange Device(char letter) { return {letter, 0, 255}; }
    // The parts of a bus address, as the bus messages and the bus network hold them: the
    // subnet (0 to 65534; 65535 names none), the unit (routing node, one byte), the slot
    // (four bits) and the address on the lift line (one byte).
    static CArgRange Subnet(char letter) { return {letter, 0, 65534}; }
    static CArgRange Unit(char letter) { return {letter, 0, 255}; }
    static CArgRange Slot(char letter) { return {letter, 0, 15}; }
    static CArgRange Address(char letter) { return {letter, 0, 255}; }
    // A lift code of the console: the 32-bit destination of the relay's messages; 0 is
    // none.
    static CArgRange LiftCode(char letter) { return {letter, 0, 2147483647LL}; }
    // A number the program keeps in a 32-bit field of any sign (a mask of rights).
    static CArgRange Int32(char letter) { return {letter, -2147483648LL, 2147483647LL}; }

    // `value`, the value of the option `option` as typed ("-u"), read as a number of
    // this range (ReadNumber): the number, or `fallback` when it is none. The first value
    // refused is kept in `refusal`, so the program can refuse to start with it.
    int Read(const std::string& option, const std::string& value, int fallback, CArgRefusal& refusal) const;
};

// A number option given with a value that is not a number of its range, or an address
// option with a value that is no address, as typed: told (Text) once the program's
// language is known.
struct CArgRefusal
{
    std::string option;  // "-p", as typed
    std::string value;
    CArgRange range{};
    bool address = false;  // an address option (ReadArgAddress); `range` is unused
    // An argument that is not UTF-8 text (CAppArgs::TextRefusal): `option` names it as
    // typed ("-u") when it begins with a dash and a letter, else `position` gives its
    // place on the command line; `value` and `range` are unused (the bytes may be a
    // secret's, and cannot be shown as text anyway).
    bool notText = false;
    int position = 0;
    bool empty() const { return option.empty() && !notText; }
    // In the program's language: "Option -p: the value 99999999 is outside its range
    // 1...65535", or, for a value that is no number, "Option -u: the value "12abc" is not
    // a number; its range is 0...255", or, for an address, "Option -e: the value "x y" is
    // neither an IPv4 or IPv6 address nor a host name that resolves", or, for an argument
    // that is not UTF-8, "Option -u: the value is not UTF-8 text" ("Command line argument 2
    // is not UTF-8 text" when it is no option).
    DBString Text() const;
    // Text() on the standard error, for whoever started the program, besides its log and
    // its box. Returns Text().
    DBString Say() const;
};

// An address given from outside (an option, a value of a settings file): IPv6 text,
// dotted IPv4 text (held IPv4-mapped, as every address of the system) or a host name,
// resolved once through the system's resolver (its first IPv6 or IPv4 address, IPv4
// mapped). Nothing else is an address: empty text, a port or brackets, the old numeric
// forms ("127.1", "0x7f000001") and a name that does not resolve give false and leave
// `addr` as it was. Runs nothing and touches no file of its own.
bool ReadAddress(const std::string& text, in6_addr& addr);
// `value`, the value of the address option `option` as typed ("-e"), read by
// ReadAddress: the address, or `fallback` when it is none; the first value refused is
// kept in `refusal`, so the program refuses to start with it rather than use ::.
in6_addr ReadArgAddress(const std::string& option, const std::string& value, const in6_addr& fallback,
                        CArgRefusal& refusal);

// A word of a command line as a log line or a box shows it: a control character (a line
// break typed into an option would start a forged line of the log) is written as \xNN.
std::string ArgForLog(const std::string& word);

// The command line of a window program: options of a dash, a letter and a value glued
// to it ("-v4000"), and the word "enu", which chooses English.
class CAppArgs
{
public:
    // `letters` are the program's option letters (lower case; the letter may be given
    // in either case on the command line). Arguments from the second on are read; a
    // later occurrence of an option overrides an earlier one. An argument that matches
    // no option selects English when its first three characters are "enu"; anything
    // else is ignored.
    CAppArgs(int argc, const char* const* argv, const char* letters = "");

    // The text of the start line after "Start <version>": a blank, LANG, a blank, the
    // program path, then a blank and each further argument. An option whose letter is in
    // `secret` (a password, a key; lower case, either case on the command line) keeps only
    // its dash and letter.
    std::string StartText(const std::string& lang, const char* secret = "pk") const;

    bool Has(char letter) const;
    // The value of the option, "" when absent.
    std::string Value(char letter) const;
    // A secret option (a password, a key): the environment variable `envName` first (see
    // CSecretArgs::s_EnvPassword, s_EnvUnitKey), else the option's value. Both are wiped
    // from what the system shows of the process (CSecretArgs), and the copy kept here is
    // cleared: ask once.
    std::string Secret(char letter, const char* envName);
    // The value of a number option (CArgRange::Read, the option named as typed): `absent`
    // when it was not given, or when any of its occurrences is not a number of `range`;
    // that value is then kept in `refusal` unless an earlier one is there. Of several
    // good occurrences the later is used.
    int Number(const CArgRange& range, int absent, CArgRefusal& refusal) const;
    // The value of an address option (ReadArgAddress), read as Number reads its option:
    // `absent` when it was not given, or when any of its occurrences is no address; that
    // value is then kept in `refusal` unless an earlier one is there. Of several good
    // occurrences the later is used.
    in6_addr Address(char letter, const in6_addr& absent, CArgRefusal& refusal) const;
    // "enu" was given.
    bool Enu() const { return m_Enu; }

    // The first argument from the second on that is not UTF-8 text, as a refusal
    // (CArgRefusal::notText); empty when every argument is text. The toolkit drops such an
    // argument with a warning of its own, and the program would start without it (on
    // unit 0, with every right).
    static CArgRefusal TextRefusal(int argc, const char* const* argv);
    // Keeps TextRefusal of the process's own arguments, before the toolkit sees them
    // (CAppStartUI::Main does it; once, before any thread is started).
    static void KeepTextRefusal(int argc, const char* const* argv);
    // What KeepTextRefusal kept: the refusal every program's start begins with, so that
    // such an argument is refused by the path that refuses a number out of its range (in
    // the log, on the standard error and in the box, ending with 255).
    static CArgRefusal ProcessRefusal();

private:
    std::vector<std::string> m_Words;
    std::map<char, std::string> m_Options;
    bool m_Enu = false;
};

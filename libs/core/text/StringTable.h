// Numbered texts in Russian and English.
//
// Two ordered maps hold the UTF-8 texts of every table by number, one per
// language; `g_StringENU` picks which one the lookups read. The maps are
// filled early in start-up, on the main thread, before any worker thread
// starts; afterwards they are only read (from any thread, without a lock).
//
// Start-up order of a program that keeps string tables:
//   TAVRLib_rc(); TAVRDbLib_rc(); TAVRUiLib_rc();            // library, Russian
//   TAVRLibENU_rc(); TAVRDbLibENU_rc(); TAVRUiLibENU_rc();   // library, English
//   then the program's own Russian and English tables.
// The first text inserted for a number stays; later ones are reported on
// stderr as duplicates.
//
// A program table is a source file with a private Insert that forwards to
// InsertStringRUS / InsertStringENU, and one function that inserts its rows.
#pragma once

#include <map>
#include <string>

#include "text/DBString.h"

// Russian texts (UTF-8) by number.
extern std::map<int, std::string> g_StringLocale;
// English texts (UTF-8) by number.
extern std::map<int, std::string> g_StringLocaleENU;
// True when English is chosen; false at program start.
extern bool g_StringENU;

// Add one row to the Russian or English map. A number that is already
// present keeps its first text; the clash is written to stderr as
// "duplicate resource RUS identifier: <id>" (ENU for the English map).
void InsertStringRUS(int id, const char* text);
void InsertStringENU(int id, const char* text);

// The library's tables; each inserts its whole list.
void TAVRLib_rc();       // core, Russian
void TAVRLibENU_rc();    // core, English
void TAVRDbLib_rc();     // database, Russian
void TAVRDbLibENU_rc();  // database, English
void TAVRUiLib_rc();     // interface controls, Russian
void TAVRUiLibENU_rc();  // interface controls, English
// The refusals of the installation keys file (43900 to 43909); filled with the library's
// tables. TAVRKeysLibEnglish: the English text of one of them, "" for another id.
void TAVRKeysLib_rc();
void TAVRKeysLibENU_rc();
const char* TAVRKeysLibEnglish(int id);
// The rows of the bus-node windows shared by the server configurator and the node tool
// (10000 to 10478); each program inserts them with its own tables.
void NodeCfg_rc();
void NodeCfgENU_rc();

// Russian text of `id`; "RUS<id>" when the number is unknown.
DBString LoadStringFromResource(unsigned short id);
// English text of `id`; "ENU<id>" when the number is unknown.
DBString LoadStringFromResourceENU(unsigned short id);
// Text of `id` in the chosen language. Use this unless one language is needed
// whatever the program's choice.
DBString _S_(unsigned short id);

// Which of the three forms of a word goes with the number `n` in the chosen language: in
// Russian `one` for 1, 21, 101, ..., `few` for 2-4, 22-24, ... and `many` for 0, 5-20,
// 25-30, ...; in English `one` for 1 alone and `many` for every other number (`few` is
// not used, its English text is the plural as well).
unsigned short CountFormId(unsigned long long n, unsigned short one, unsigned short few, unsigned short many);

// The process locale every program of the suite starts with, the window programs, the form
// generator and the report viewer alike.
#pragma once

#include <string>

// Makes the locale named by LANG the standard library's global locale and the process locale
// (all categories), and returns LANG ("" when unset). A LANG the system does not have gives
// C.UTF-8 in its place; so does an unset one wherever the environment left "C" for the
// characters or the messages. In "C" the characters are ASCII, so the Russian texts would not
// convert, and gettext ignores LANGUAGE there: the toolkit's stock labels would be English
// whatever language the program speaks.
std::string TavrSetLangLocale();

// Numbers are read and written with a decimal point, whatever LANG says.
void TavrSetNumericLocale();

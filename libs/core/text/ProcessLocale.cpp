/*
 * Sets the locale of both the C++ library and the C library, falling back to C.UTF-8 and then to
 * plain "C". TavrSetNumericLocale has to run after TavrSetLangLocale, because setting LC_ALL
 * replaces the numeric category too.
 */
#include "text/ProcessLocale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <stdexcept>

namespace {

bool IsPlainC(int category)
{
    // A null second argument only asks for the current name and changes nothing.
    const char* now = std::setlocale(category, nullptr);
    return now == nullptr || std::strcmp(now, "C") == 0 || std::strcmp(now, "POSIX") == 0;
}

}  // namespace

std::string TavrSetLangLocale()
{
    const char* env = std::getenv("LANG");
    const std::string lang = env ? env : "";
    if (!lang.empty()) {
        bool set = false;
        try {
            std::locale::global(std::locale(lang));
            // Stays false unless both libraries took the name; std::locale throws runtime_error
            // for one it does not know.
            set = std::setlocale(LC_ALL, lang.c_str()) != nullptr;
        } catch (const std::runtime_error&) {
        }
        if (!set) {
            try {
                std::locale::global(std::locale("C.UTF-8"));
            } catch (const std::runtime_error&) {
                std::locale::global(std::locale::classic());
            }
            if (!std::setlocale(LC_ALL, "C.UTF-8"))
                std::setlocale(LC_ALL, "C");
        }
    }
    // Without LANG the environment's other variables (LC_ALL, LC_MESSAGES) stand as the
    // toolkit set them, unless they left the plain "C".
    for (const int category : {LC_CTYPE, LC_MESSAGES})
        if (IsPlainC(category))
            std::setlocale(category, "C.UTF-8");
    return lang;
}

void TavrSetNumericLocale()
{
    if (!std::setlocale(LC_NUMERIC, "C.UTF-8"))
        std::setlocale(LC_NUMERIC, "C");
}

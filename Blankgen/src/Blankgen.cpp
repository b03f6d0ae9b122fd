#include "Blankgen.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <locale>
#include <stdexcept>

#include "text/StringTable.h"

#include "Tbl.h"

namespace {

// The locale named by LANG, for the messages on standard output. An unset,
// empty or unknown name falls back to C.UTF-8 so that Russian texts can
// still be written.
void SetLocale()
{
    const char* lang = std::getenv("LANG");
    std::string name = lang ? lang : "";
    bool ok = false;
    if (!name.empty()) {
        try {
            std::locale::global(std::locale(name));
            ok = std::setlocale(LC_ALL, name.c_str()) != nullptr;
        } catch (const std::runtime_error&) {
            ok = false;
        }
    }
    if (!ok) {
        try {
            std::locale::global(std::locale("C.UTF-8"));
        } catch (const std::runtime_error&) {
        }
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    std::setlocale(LC_NUMERIC, "C.UTF-8");
}

} // namespace

int BlankgenMain(int argc, char** argv)
{
    TAVRLib_rc();
    TAVRDbLib_rc();
    TAVRLibENU_rc();
    TAVRDbLibENU_rc();
    Blankgen_rc();
    BlankgenENU_rc();

    SetLocale();
    // Past a file size limit a write would end the program with the table cut short and no
    // word; ignored, it is a write that fails, told like a full disk (standard output too).
    std::signal(SIGXFSZ, SIG_IGN);

    for (int k = 1; k < argc; ++k)
        Tbl::SetOption(argv[k]);

    Tbl tbl;
    return tbl.Execute();
}

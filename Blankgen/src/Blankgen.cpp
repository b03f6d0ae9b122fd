#include "Blankgen.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "text/ArgText.h"
#include "text/ProcessLocale.h"
#include "text/StringTable.h"

#include "Tbl.h"

namespace {

// The locale named by LANG, for the messages on standard output; C.UTF-8 where the system
// lacks it, so that Russian texts can still be written.
void SetLocale()
{
    TavrSetLangLocale();
    TavrSetNumericLocale();
}

// A standard descriptor the starter left closed is opened on /dev/null before anything
// else: the next file opened would take its number, and the program's own messages would
// go into it (into the table it writes, say). False when it cannot be had.
bool OpenStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0)
            return false;
        if (opened != fd) {
            const bool moved = ::dup2(opened, fd) == fd;
            ::close(opened);
            if (!moved)
                return false;
        }
    }
    return true;
}

} // namespace

int BlankgenMain(int argc, char** argv)
{
    if (!OpenStandardDescriptors())
        return 1;
    // The report's data passes through this process: no core file may keep it (the
    // viewer that starts it is not dumpable for the same reason).
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // A reader of standard output that goes away is a write that fails, told on standard
    // error and ending with status 1, not a silent death by the signal.
    std::signal(SIGPIPE, SIG_IGN);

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

    // An argument that is not UTF-8 text would name another file than the one meant (the
    // viewer hands every name over as text): refused on the standard error, naming the
    // option, before any file is opened, with the status of a table that could not be made.
    const CNotTextArg notText = FindNotTextArg(argc, argv);
    if (!notText.empty()) {
        std::fprintf(stderr, "%s\n", notText.Text().ToStr().c_str());
        return 1;
    }
    for (int k = 1; k < argc; ++k)
        Tbl::SetOption(argv[k]);

    Tbl tbl;
    return tbl.Execute();
}

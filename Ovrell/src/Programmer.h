// The firmware programmers as the loader runs them: Idrell for bus devices and slots,
// Idrellan for V7 lift units and their terminal devices. One run per processor, from an
// argument list found on PATH (no shell); the unit key travels in the programmer's
// environment, never on its command line. The run's exit code decides the device's state.
#pragma once

#include "OvrellModel.h"

#include <string>
#include <utility>
#include <vector>

struct ProgrammerCall
{
    std::string program;
    std::vector<std::string> args;                            // what the programmer gets
    std::vector<std::pair<std::string, std::string>> env;     // added to its environment
    std::vector<std::string> lineArgs;                        // what the report line shows

    // The report line: the program, each argument after a blank (the file quoted, the key
    // masked), then " ExitCode=" and the code.
    std::string ReportLine(int code) const;
};

// Idrell: subnet, unit, slot, the device address (bus devices only; negative: a slot), the
// server's address and driver port, the firmware file.
ProgrammerCall IdrellCall(bool enu, int subnet, int unit, int slot, int address, const std::string& server,
                          int driverPort, const std::string& file);
// Idrellan: the unit's link address and port, node, key, device number, firmware file.
ProgrammerCall IdrellanCall(bool enu, const std::string& link, int port, int node, const CKeySys& key, int dev,
                            const std::string& file);

// Runs the programmer and waits for it (at most limitSeconds; negative: no limit). The
// exit code: the programmer's own (a signed byte), 127 when the program was not found,
// -1 when it could not be started or had to be ended, 0 when a signal ended it. `cause`
// (when given) gets the last line the programmer wrote on its standard error: an
// unattended run's outcome and cause, in the loader's language.
int RunProgrammer(const ProgrammerCall& call, int limitSeconds, std::string* cause = nullptr);
// The last line of a programmer's standard error that holds more than blanks, without its
// line end; empty when there is none.
std::string LastLine(const std::string& text);

// What one run makes of the device's state: 1 (programmed) gives Actual; 3 (a warning: the
// device refused the image as not newer, or the link to it was lost) leaves the state to
// what the device tells when it is identified again after its runs; every other code is a
// failure and gives Error.
enum class RunResult
{
    Programmed,
    Warning,
    Failed,
};
RunResult ResultOf(int code);

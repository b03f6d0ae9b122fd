// Window-test support of the service tools: the toolkit started once per test program
// under the X display of DISPLAY, the event loop pumped while a condition is awaited, a
// program run as a child process, and screenshots of a window for a person to look at.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class CIdentV7;
class CPackV7;
class wxWindow;

namespace tooltest {

// Registers the toolkit's start for the test program (call from a global initialiser).
void StartToolkit(const char* program);

// Handles pending events a few times over.
void Pump();
// Pumps until pred holds or the limit passes; the result of pred. The limit is what a tool's
// link may take to come up under the thread sanitizer on a busy machine.
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(30));
// Waits, handling nothing, until news from another thread waits on the window thread (a
// link's close, say): what the test does next on the window thread comes before it is
// handled. Pump first, so that it is that news which is waiting.
bool WaitPosted(std::chrono::milliseconds limit = std::chrono::seconds(10));

// A busy notice to the tool `tool`: the unit's own (the short form) or, `relay`, the long
// form in which a starter's relay without a free place refuses the tool and names its unit.
CPackV7 BusyNotice(const CIdentV7& tool, int unitNode, bool relay);
// The box of a tool that such a relay (on ::1, at `port`) refused, in Russian or English.
std::string RelayFullText(int port, bool english);
// The relay's notice to a tool that was linked through it: its place went to another tool.
std::string RelayPlaceLostText(int port, bool english);

// The close with which a starter's V7 relay ends a tool's link, as the configurator's relay
// sends it from the unit's identifier: it names the relay's own identifier, a program's.
CPackV7 RelayClose();
// The box and the log line of a tool whose starter's V7 relay (on ::1, at `port`) closed the
// link to the unit `node`, after the tool's words `noLink` for a lost link.
std::string RelayClosedText(const std::string& noLink, int port, int node, bool english);

// Saves a picture of the window's screen area as PNG under $TOOL_SHOT_DIR; false (and
// nothing written) when the variable is not set.
bool Shot(wxWindow* window, const std::string& name);

// A program of the build tree started with arguments and extra environment variables.
class Child
{
public:
    Child(const std::string& path, const std::vector<std::string>& args,
          const std::vector<std::pair<std::string, std::string>>& env);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_Pid > 0; }
    int Pid() const { return m_Pid; }
    // Waits for the end (at most `limit`); the exit status, or -1 when it did not end (it
    // is then killed).
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    int m_Pid = -1;
};

// The built program `name` of the build tree (TAVR_BINARY_DIR/<name>/<name>).
std::string Program(const std::string& name);

}  // namespace tooltest

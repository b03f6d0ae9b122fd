#include "ui/StartDisplay.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <thread>

#include <X11/Xlib.h>

namespace {

struct StartRow
{
    int id;
    const char* rus;
    const char* enu;
};

const StartRow s_StartRows[] = {
    {43910,
     "%s: нет графического дисплея: переменная DISPLAY не задана. Программа с окнами запускается в "
     "графическом сеансе (или на виртуальном экране Xvfb)",
     "%s: no graphical display: the variable DISPLAY is not set. A window program runs in a graphical "
     "session (or on a virtual Xvfb screen)"},
    {43911,
     "%s: графический дисплей %s не отвечает (переменная DISPLAY). Программа с окнами запускается в "
     "графическом сеансе (или на виртуальном экране Xvfb)",
     "%s: the graphical display %s does not answer (the variable DISPLAY). A window program runs in a "
     "graphical session (or on a virtual Xvfb screen)"},
};

// The text `id` with each %s replaced by the next value.
std::string Fill(int id, bool english, std::initializer_list<std::string> values)
{
    const char* format = "";
    for (const StartRow& r : s_StartRows)
        if (r.id == id)
            format = english ? r.enu : r.rus;
    std::string text;
    auto value = values.begin();
    for (const char* c = format; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] == 's' && value != values.end()) {
            text += *value++;
            ++c;
            continue;
        }
        text += *c;
    }
    return text;
}

// Whether a listening socket of the local display `display` is there now. Only the kernel's
// table is read: a connection made to find out would be one more client of the server, and
// its close the last client's leaving that starts another reset.
bool XServerListening(const char* display)
{
    const int number = LocalDisplayNumber(display);
    if (number < 0)
        return false;
    std::ifstream in("/proc/net/unix");
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return XSocketListening(table, number);
}

}  // namespace

int LocalDisplayNumber(const char* display)
{
    if (display == nullptr)
        return -1;
    const std::string_view value(display);
    const size_t colon = value.rfind(':');
    if (colon == std::string_view::npos)
        return -1;
    const std::string_view host = value.substr(0, colon);
    if (!host.empty() && host != "unix")
        return -1;
    int number = 0;
    size_t i = colon + 1;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10 + (value[i] - '0');
        if (number > 65535)
            return -1;
    }
    if (i == colon + 1 || (i < value.size() && value[i] != '.'))
        return -1;
    return number;
}

bool XSocketListening(std::string_view table, int number)
{
    // Num RefCount Protocol Flags Type St Inode Path; Flags 00010000 is a listening socket,
    // Type 0001 a stream.
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string num, refs, protocol, flags, type, state, inode, path;
        if (!(fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path))
            continue;
        if (path.size() > 0 && path[0] == '@')
            path.erase(0, 1);
        if (path == name && type == "0001" && (std::strtoul(flags.c_str(), nullptr, 16) & 0x10000u) != 0)
            return true;
    }
    return false;
}

std::string NoDisplayText(const char* program, const char* display, bool reachable, bool wayland, bool english)
{
    if (wayland || (display != nullptr && *display != '\0' && reachable))
        return {};
    if (display == nullptr || *display == '\0')
        return Fill(43910, english, {program});
    return Fill(43911, english, {program, display});
}

CDisplayProbe::CDisplayProbe()
{
    m_Display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    m_Wayland = wayland != nullptr && *wayland != '\0';
    if (m_Wayland || m_Display == nullptr || *m_Display == '\0')
        return;
    // A server that turned the connection away while its socket listens is resetting, and is
    // tried again for a while; where nothing listens the display is refused at once. (A server
    // that refuses this user for good is refused after the same wait.)
    for (int waited = 0;; waited += s_ResetStepMs) {
        m_Connection = XOpenDisplay(m_Display);
        if (m_Connection != nullptr || waited >= s_ResetWaitMs || !XServerListening(m_Display))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(s_ResetStepMs));
    }
}

CDisplayProbe::~CDisplayProbe()
{
    if (m_Connection != nullptr)
        XCloseDisplay(static_cast<Display*>(m_Connection));
}

std::string CDisplayProbe::Refusal(const char* argv0, bool english) const
{
    const char* slash = argv0 ? std::strrchr(argv0, '/') : nullptr;
    const std::string program = slash ? slash + 1 : argv0 ? argv0 : "";
    return NoDisplayText(program.c_str(), m_Display, m_Connection != nullptr, m_Wayland, english);
}

bool ArgsEnglish(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr && std::strncmp(argv[i], "enu", 3) == 0)
            return true;
    return false;
}

#include "ui/StartDisplay.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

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

}  // namespace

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
    if (!m_Wayland && m_Display != nullptr && *m_Display != '\0')
        m_Connection = XOpenDisplay(m_Display);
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

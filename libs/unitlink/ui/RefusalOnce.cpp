#include "ui/RefusalOnce.h"

namespace {

std::function<void()> g_WhileOpen;

}  // namespace

bool CRefusalOnce::Run(const std::function<void()>& box, const std::function<void()>& end)
{
    if (m_Begun)
        return false;
    m_Begun = true;
    m_Open = true;
    box();
    if (g_WhileOpen) {
        // Once: the handlers it runs may refuse again, and that must find the refusal begun.
        auto whileOpen = std::move(g_WhileOpen);
        g_WhileOpen = nullptr;
        whileOpen();
    }
    m_Open = false;
    end();
    return true;
}

bool CRefusalOnce::MayEnd(bool cause, const std::function<void()>& refuse, const std::function<void()>& log)
{
    if (cause && !m_Begun) {
        refuse();
        return false;
    }
    if (cause)
        log();
    return !m_Open;
}

void CRefusalOnce::SetWhileOpenForTest(std::function<void()> whileOpen) { g_WhileOpen = std::move(whileOpen); }

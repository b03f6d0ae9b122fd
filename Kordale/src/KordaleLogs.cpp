/*
 * Writes reports with the process tag and shows them without it. Put chooses by thread: a box on
 * the window thread, otherwise a notice that goes through the queue to ShowNotices.
 */
#include "KordaleLogs.h"

#include "KordaleApp.h"

#include <wx/thread.h>

CKordaleBadLog::CKordaleBadLog(const std::string& pathLogs, std::string pidText, bool boxes)
    : CUnitToolBadLog(pathLogs, "Kordale", 3, boxes), m_PidText(std::move(pidText)), m_Boxes(boxes)
{
}

void CKordaleBadLog::ShowBox(const DBString& text)
{
    if (m_Boxes && !m_Quiet)
        Notify(text);
}

void CKordaleBadLog::Notify(const DBString& text)
{
    // One call to the window thread for all that wait, however fast they come.
    if (wxTheApp && KordaleApp::NoticeQueue().Put(text))
        wxTheApp->CallAfter([] { wxGetApp().ShowNotices(); });
}

void CKordaleBadLog::PutUtf8(const std::string& text) { CBaseLog::PutUtf8(text + m_PidText); }

int CKordaleBadLog::Put(const DBString& text, bool box)
{
    CBaseLog::Put(text + DBString(m_PidText));
    if (!box || !m_Boxes || m_Quiet)
        return 1;
    // The qualified call bypasses this class's own ShowBox, which would queue a notice instead.
    // Without wxTheApp there is nobody to take a notice, so the box is used from any thread.
    if (wxIsMainThread() || !wxTheApp)
        CUnitToolBadLog::ShowBox(text);
    else
        Notify(text);
    return 1;
}

int CKordaleBadLog::PutErr(const wchar_t* text, int code, bool box)
{
    const DBString line = CnvErr(text, code);
    if (!line.empty())
        Put(line, box);
    return 1;
}

#include "KordaleLogs.h"

#include "KordaleApp.h"
#include "KordaleFrame.h"
#include "KordaleInfoMsg.h"

#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/thread.h>

CKordaleBadLog::CKordaleBadLog(const std::string& pathLogs, std::string pidText, bool boxes)
    : CUnitToolBadLog(pathLogs, "Kordale", 3, boxes), m_PidText(std::move(pidText)), m_Boxes(boxes)
{
}

void CKordaleBadLog::ShowBox(const DBString& text)
{
    if (!m_Boxes)
        return;
    if (wxIsMainThread() || !wxTheApp) {
        CUnitToolBadLog::ShowBox(text);
        return;
    }
    // A worker's message waits for no one: it shows for a few seconds and goes.
    wxTheApp->CallAfter([text] {
        if (KordaleFrame* frame = wxGetApp().Frame())
            new KordaleInfoMsg(frame, text, true, KordaleInfoMsg::s_BoxSeconds);
        else
            TavrMessageBoxAsync(toWxString(text), "Kordale", wxOK | wxICON_ERROR, {});
    });
}

void CKordaleBadLog::PutUtf8(const std::string& text) { CBaseLog::PutUtf8(text + m_PidText); }

int CKordaleBadLog::Put(const DBString& text, bool box)
{
    CBaseLog::Put(text + DBString(m_PidText));
    if (box)
        ShowBox(text);
    return 1;
}

int CKordaleBadLog::PutErr(const wchar_t* text, int code, bool box)
{
    const DBString line = CnvErr(text, code);
    if (!line.empty())
        Put(line, box);
    return 1;
}

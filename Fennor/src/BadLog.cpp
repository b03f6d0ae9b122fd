#include "BadLog.h"

#include "FennorApp.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

CBadLog::CBadLog(const std::string& pathLogs) : CBaseLog(1000, 5), m_Dir(pathLogs + "bad") { m_KeepFiles = 5; }

CBadLog::~CBadLog() = default;

int CBadLog::Put(const DBString& text, bool show)
{
    CBaseLog::Put(text);
    if (show)
        TavrMessageBox(toWxString(text), FennorApp::App, wxOK | wxICON_ERROR);
    return 1;
}

int CBadLog::PutErr(const wchar_t* text, int code, bool show)
{
    const DBString line = CnvErr(text, code);
    if (!line.empty())
        Put(line, show);
    return 1;
}

int CBadLog::PutMes(const wchar_t* text, const unsigned char* bytes, int count, bool show)
{
    return Put(CnvMes(text, bytes, count), show);
}

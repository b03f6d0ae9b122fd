// The packet dispatcher of the main frame: every packet the unit sends to the configurator
// is handled here, on the window thread.
#include "pages/Connect.h"
#include "pages/PageDirect.h"
#include "pages/PageG4.h"
#include "pages/PageMQTT.h"
#include "pages/PageOwn.h"
#include "pages/PageStatistic.h"
#include "pages/PageSystem.h"
#include "pages/PageWiFi.h"
#include "shell/TessarineApp.h"
#include "shell/TessarineFrame.h"
#include "strings/TessarineRes.h"

#include "bus/Dev.h"
#include "bus/PackMes.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

namespace {

enum : int
{
    askWho = 0,
    askMemory = 1,
    askEthernet = 4,
    askLinkState = 5,
    askStatistics = 7,
    askTime = 8,
    askWiFi = 9,
    askMqtt = 28,
    askG4 = 36,
    typLinkGranted = 0,
    typLinkRefused = 5,
};

}  // namespace

void TessarineFrame::OnMngPack(wxCommandEvent&)
{
    TessarineApp& app = wxGetApp();
    CPackV7 p;
    while (!m_Closing && app.m_InpQueue.Read(p))
        HandlePack(p);
}

void TessarineFrame::HandlePack(const CPackV7& p)
{
    TessarineApp& app = wxGetApp();
    const int kind = app.m_KindConnect;
    if (kind == 0 || kind == 2)
        app.m_RelayV7Links.MngPack(p, kind, app.m_Net.m_Ident);

    const unsigned char* d = p.Data() + CPackV7::s_Header + 1;
    const int n = p.Len() - CPackV7::s_Header - 1;
    if (p.Class() == CPackV7::classLink)
    {
        if (p.Type() == typLinkGranted)
            app.m_LinkGranted = true;
        else if (p.Type() == typLinkRefused && p.Len() > CPackV7::s_Header)
        {
            const unsigned char* link = p.Data() + CPackV7::s_Header;
            const int code = link[0];
            if (code != 1 && code != 7)
                return;
            if (p.Len() > 21)
            {
                CIdentV7 first, second;
                first.SetValue(link + 1);
                second.SetValue(link + 5);
                if (first.GetDev() != app.m_OwnIdent.GetDev() || second.GetDev() != app.m_Node)
                    return;
            }
            app.m_Net.Stop();
            app.m_Receiv.Stop();
            TavrMessageBox(_W_(code == 1 ? IDS_LU_BUSY : IDS_INVALID_LU_IDENT),
                           wxString::FromUTF8(CTessarineCore::App), wxOK | wxICON_ERROR);
            Destroy();
        }
        return;
    }
    if (p.Class() != CPackV7::classData)
        return;
    if (p.Type() == CPackV7::typMes)
    {
        CMes mes;
        if (p.GetMes(mes))
        {
            CPackMes bus;
            if (bus.AddMes(mes))
                app.m_RelayDispLinks.MngPack(bus);
        }
        return;
    }
    if (p.Type() != CPackV7::typAskCmd || p.Dir() != 0 || n < 0)
        return;
    switch (p.Ask())
    {
    case askWho:
        HandleWho(p);
        break;
    case askMemory:
        HandleRead(p);
        break;
    case askEthernet:
        m_PageOwn->TakeStatus(d, n);
        if (!m_PageOwn->m_StReceived)
        {
            m_PageOwn->m_StReceived = true;
            CompleteRead();
        }
        break;
    case askLinkState:
        m_PageDirect->TakeState(d, n);
        break;
    case askStatistics:
        m_PageStatistic->TakeAnswer(d, n);
        break;
    case askTime:
        m_PageSystem->m_St.Decode(d, n);
        m_PageSystem->DecodeStatus();
        break;
    case askWiFi:
        m_PageWiFi->TakeStatus(d, n);
        break;
    case askMqtt:
        m_PageMQTT->TakeState(d, n);
        break;
    case askG4:
        m_PageG4->TakeState(d, n);
        break;
    default:
        break;
    }
}

void TessarineFrame::HandleWho(const CPackV7& p)
{
    TessarineApp& app = wxGetApp();
    const unsigned char* d = p.Data() + CPackV7::s_Header + 1;
    const int n = p.Len() - CPackV7::s_Header - 1;
    auto at = [&](int i) { return i < n ? d[i] : 0; };
    app.SetEventWaitWho();
    app.m_UnitKind = static_cast<unsigned>(at(10));
    app.m_UnitModel = at(0);
    if (p.Len() > 29)
    {
        app.m_HasDNS = (d[15] & 0x01) != 0;
        app.m_HasTimeZone = (d[15] & 0x02) != 0;
    }
    if (p.Len() > 30)
    {
        app.m_HasMQTT = (d[16] & 0x01) != 0;
        app.m_Has4G = (d[16] & 0x20) != 0;
    }
    CDev dev(!g_StringENU);
    dev.m_Typ = at(0);
    dev.m_SubTyp = at(1);
    DBString title;
    title.Format(L"%d ", app.m_Receiv.m_Ident.GetNode());
    title += _S_(IDS_CONFIGURATOR);
    title.AppendFormat(L"Ident %d ", app.m_Net.m_Ident.GetNode());
    title += dev.TypLB();
    title.AppendFormat(L" %d.%d.%d", at(12), at(13), at(14));
    SetTitle(toWxString(title));

    const int descr = app.IsCM3OrV7() ? 384 : 256;
    const unsigned char read[4] = {static_cast<unsigned char>(descr & 0xFF), static_cast<unsigned char>(descr >> 8), 96,
                                   0};
    app.PutAsk(askMemory, read, 4);
    if (app.m_HasDNS)
        for (int off : {512, 640})
        {
            const unsigned char dns[4] = {static_cast<unsigned char>(off & 0xFF), static_cast<unsigned char>(off >> 8),
                                          128, 0};
            app.PutAsk(askMemory, dns, 4);
        }
}

void TessarineFrame::HandleRead(const CPackV7& p)
{
    TessarineApp& app = wxGetApp();
    const unsigned char* d = p.Data() + CPackV7::s_Header + 1;
    const int n = p.Len() - CPackV7::s_Header - 1;
    if (m_Save.Active())
    {
        HandleWrite(d, n);
        return;
    }
    if (app.IsImageComplete() || n < 4 || d[3] != 0)
        return;
    const int offset = d[0] | (d[1] << 8);
    // A count beyond the bytes the answer carries: only those present are taken.
    const int count = std::min<int>(d[2], n - 4);
    app.m_Image.Set(offset, d + 4, count);
    if (app.IsImageComplete() && m_PageOwn->m_StReceived)
        CompleteRead();
}

void TessarineFrame::CompleteRead()
{
    TessarineApp& app = wxGetApp();
    if (!app.IsImageComplete())
        return;
    app.m_ImageRead = app.m_Image;
    AddParam();
}

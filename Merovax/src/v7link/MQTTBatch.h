#pragma once
// Writing the MQTT client's settings (on or off, broker and port, login, password, quality
// of service, retained, SSL, and the topic descriptor "LU" and the unit's node) straight into
// one V7 lift unit, or into many units one after another. The run reads the unit's settings
// first: a unit that already holds them is left alone ("No changes").

#include "v7link/ChangDialogs.h"

#include "v7/UnitImage.h"

#include <netinet/in.h>

#include <vector>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace MQTTBatch {

using LUForCfg = CLUForCfg;
using CListLU = CBatchList;

class MQTTLU;

class ChangMQTT : public CReporting<CChangRun>
{
public:
    class CLBNVRAM : public CUnitImage
    {
    public:
        bool IsKnovMQTT() const { return IsKnovByte(CUnitMqtt::s_Flags); }
        // Every byte the run reads: the flags and port, and the four texts.
        bool IsKnovAll() const
        {
            return AllKnown(CUnitMqtt::s_Flags, CUnitMqtt::s_Port + 1) &&
                   AllKnown(CUnitMqtt::s_Broker, CUnitMqtt::s_TextsLast);
        }
        // The dialogs' settings into the image.
        void SetMQTT();
    };

    explicit ChangMQTT(MQTTLU* dialog);
    bool Start(int node, const DBString& key, const in6_addr& server, int port);

    CLBNVRAM m_Image;
    CLBNVRAM m_Before;

protected:
    void ClearImages() override;
    unsigned short ErrorText() const override;
    void OnIdent(const CPackV7& answer) override;
    void OnMemory(const CPackV7& answer) override;
};

class MQTTLU : public CChangDialog
{
public:
    static bool s_Enable;
    static bool s_Retained;
    static int s_Publish;
    static int s_Subscribe;
    static wxString s_NameServer;
    static int s_PortServer;
    static bool s_SSL;
    static wxString s_Login;
    static wxString s_Passwd;
    static int s_LinkIdent;

    MQTTLU(wxWindow* parent, int node, const in6_addr& server, int port, const DBString& key, bool autoStart,
           bool closeWhenDone);

    wxCheckBox* EnableBox() const { return m_EnableBox; }
    wxCheckBox* RetainedBox() const { return m_RetainedBox; }
    wxChoice* PublishChoice() const { return m_Publish; }
    wxChoice* SubscribeChoice() const { return m_Subscribe; }
    wxTextCtrl* BrokerField() const { return m_Broker; }
    wxTextCtrl* PortField() const { return m_PortField; }
    wxCheckBox* SslBox() const { return m_SslBox; }
    wxTextCtrl* LoginField() const { return m_Login; }
    wxTextCtrl* PasswordField() const { return m_Password; }
    ChangMQTT& Engine() { return m_Engine; }

protected:
    bool getData() override;
    CChangRun::Outcome Work() override;

private:
    in6_addr m_Server;
    int m_Port;
    DBString m_Key;
    ChangMQTT m_Engine;
    wxCheckBox* m_EnableBox = nullptr;
    wxCheckBox* m_RetainedBox = nullptr;
    wxChoice* m_Publish = nullptr;
    wxChoice* m_Subscribe = nullptr;
    wxTextCtrl* m_Broker = nullptr;
    wxTextCtrl* m_PortField = nullptr;
    wxCheckBox* m_SslBox = nullptr;
    wxTextCtrl* m_Login = nullptr;
    wxTextCtrl* m_Password = nullptr;
};

class MQTTBatchLU : public CBatchDialog
{
public:
    MQTTBatchLU(wxWindow* parent, const std::vector<LUForCfg>& units, const in6_addr& server, int port);

protected:
    int RunUnit(const CLUForCfg& unit, bool autoStart, wxString& status, CChangRun::Outcome& outcome) override;

private:
    in6_addr m_Server;
    int m_Port;
};

}  // namespace MQTTBatch

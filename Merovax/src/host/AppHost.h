// What the layers under the shell take from the running configurator: its error log and pool,
// the server's connection and the documents read from it, the change marks, the unit links and
// the driver channel, and the program's name, folders and address texts. The application
// object is the one host; it registers itself for its life (AppHost()), so that nothing below
// the shell includes the application or reaches it by wxGetApp.
#pragma once

#include "host/ErrLog.h"

#include <netinet/in.h>

#include <memory>
#include <string>

#include <wx/string.h>

class CCloud;
class CConfigDomain;
class CDispCfg;
class CIdentV7;
class CKeySys;
class CPackV7;
class CPult;
class CReceivDrv;
class CReceivNet;
class CSendDrv;
class CSendNet;
class CServerDocs;
class PoolThread;
class Unit7Array;
class UnitZevrArray;
class wxDialog;
class wxWindow;
struct COutcome;
struct CCfgTarget;

// The connection fields: the command line's, then the connect page's.
struct CServerFields
{
    std::string m_IPServer = "localhost";
    std::string m_StrAddrServer;
    std::string m_PortServer = "40080";
    bool m_UseSSL = false;
    // Options -u and -p were given: they fill the connect page.
    bool m_HostGiven = false;
    bool m_PortGiven = false;
    in6_addr m_AddrServer{};
};

// The pages' change marks.
struct CChangeMarks
{
    bool m_ModifyDomain = false;
    bool m_ModifyLog = false;
    bool m_ModifyKeys = false;
};

// The main dialog as its pages reach it.
class CMainHost
{
public:
    virtual wxWindow* Window() = 0;
    // A save of the settings that was not done, with the server's settings read: every page
    // shows what the server holds, with the changes made here still to send.
    virtual void TakeServersSettings(const COutcome& o) = 0;
    // The server's settings were taken anew: the address page shows them.
    virtual void RefreshIP() = 0;

protected:
    ~CMainHost() = default;
};

class CAppHost
{
public:
    static constexpr const char* App = "Merovax";
    static constexpr const char* Version = "v1.0.9";
    // The maker's support forum, opened by the connect page.
    static constexpr const char* SupportUrl = "https://forum.tavr.example/";

    // HOME/TAVR/etc/Merovax/ and HOME/TAVR/logs/Merovax/
    static std::string PathEtc();
    static std::string PathLogs();

    // Text helpers of the pages.
    static bool isIPv4(const in6_addr& addr);
    static std::string ToStr(const in6_addr& addr);
    static wxString ToStr(int ip, int port);
    static wxString ToStr(int n, int ip, int port);
    static int LanguageToListIndx(int language);
    static int ListIndxToLanguage(int index);
    static std::string ListIndxToName(int index);

    // Made by start-up, released by shut-down (null outside a run): the error log, the pool
    // and the documents.
    virtual CErrLog* BadLog() = 0;
    virtual PoolThread* Pool() = 0;
    virtual CConfigDomain* Domain() = 0;
    // The teams' structure read from the server or from files (null before either).
    virtual CCloud* Cloud() = 0;
    virtual void TakeCloud(std::unique_ptr<CCloud> cloud) = 0;
    virtual Unit7Array* Units7() = 0;
    virtual UnitZevrArray* UnitsZevr() = 0;
    virtual CServerDocs* ServerDocs() = 0;
    virtual CDispCfg* DispCfg() = 0;

    virtual CServerFields& Server() = 0;
    virtual CChangeMarks& Marks() = 0;
    // Option -e: the link-editing entries of the unit lists.
    virtual bool EditLinks() const = 0;
    // What a configuration-interface request uses.
    virtual CCfgTarget CfgTarget() = 0;
    // Enables or disables the main dialog's Save button.
    virtual void SetModified(bool modified) = 0;
    // The main dialog, null when closed.
    virtual CMainHost* Main() = 0;

    // The V7 link to one unit for one dialog, and its packet log.
    virtual bool StartV7(const CIdentV7& unit, const CKeySys& key, wxDialog* dialog) = 0;
    virtual void StopV7() = 0;
    virtual bool GetPackV7(CPackV7& pack) = 0;
    virtual bool SendSocketV7(CPackV7& pack) = 0;
    virtual wxDialog* DialogV7() = 0;
    virtual void QueueV7(const CPackV7& pack) = 0;
    virtual CSendNet* SendV7() = 0;
    virtual CReceivNet* ReceivV7() = 0;
    virtual void LogV7(bool sent, const in6_addr& addr, int port, const unsigned char* bytes, int length) = 0;

    // The driver channel: the node dialog of management packets, its two ends and its log.
    virtual bool SetMngPack(wxDialog* dialog) = 0;
    virtual void MngPack(CPult* subnet) = 0;
    virtual CSendDrv* SendDrv() = 0;
    virtual CReceivDrv* ReceivDrv() = 0;
    virtual void LogDrv(bool sent, const in6_addr& addr, int port, const unsigned char* bytes, int length) = 0;

protected:
    ~CAppHost() = default;
};

// The running configurator's host (the application object, from its making to its end).
CAppHost& AppHost();
void SetAppHost(CAppHost* host);
// Clears the registration when it is still the host's own.
void ClearAppHost(CAppHost* host);

// Small services of the console that any part may call: names and texts, the unviewed-
// faults window kept under its mutex, the map in a web browser and the TLS error file.
// The windows themselves are reached through seams so the rules run without a display.
#pragma once

#include "text/DBString.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CLift;
class CTeam;

// The unviewed-faults window as the services see it.
class INewErrWindow
{
public:
    virtual ~INewErrWindow() = default;
    virtual void Insert(CLift* lift) = 0;
    virtual void Remove(CLift* lift) = 0;
};

class CConsoleServices
{
public:
    // Creates the window over the main frame (null when there is no frame to hold it). Until
    // the application gives its own, the list is a CNewErrKeeper that only keeps the lifts.
    using NewErrFactory = std::function<std::unique_ptr<INewErrWindow>()>;
    // Runs a program with its arguments, detached, without a shell.
    using Runner = std::function<void(const std::vector<std::string>& argv)>;

    CConsoleServices();

    // ---- unviewed faults (each under the window's mutex)
    void SetNewErrFactory(NewErrFactory factory) { m_Factory = std::move(factory); }
    // Work mode (2) is the only mode in which the window opens.
    void SetMode(int mode) { m_Mode = mode; }
    void SetTeam(CTeam* team) { m_Team = team; }
    void OpenNewErr();
    void InsertNewErr(CLift* lift);
    void RemoveNewErr(CLift* lift);
    // The window closed itself (or went with the main frame): it is forgotten.
    void ClearNewErr();
    bool HasNewErr();
    // The open window (for its owner and tests); null when none.
    INewErrWindow* NewErrWindow();

    // ---- the lift control dialog (each under the dialog's mutex)
    // What other threads tell the open dialog.
    enum typDrivNotify : int
    {
        drivSostLift = 0,     // the lift's state, level or sensor data changed
        drivUpdateLvlVoice,   // the intercom level (value)
        drivChngDirectVoice,  // the talk/listen direction changed
        drivBusyGGS,          // the intercom is busy
        drivUpdateLvl,        // the cabin's level
        drivUpdatePic,        // the cabin's picture
    };
    // How a notification reaches the open dialog's window (it queues an event there).
    using DrivPost = std::function<void(typDrivNotify what, int value)>;
    // The dialog opens for the lift; false when one is open already.
    bool BeginDrivLift(CLift* lift);
    // The dialog closed: notifications stop.
    void EndDrivLift();
    // A dialog is open and drives this lift.
    bool TestOpenLift(CLift* lift);
    // The open dialog's window registers how it is reached (null: it is not reached).
    void SetDrivPost(DrivPost post);
    // Posts to the open dialog; nothing while none is open or it has no window.
    void NotifyDrivLift(typDrivNotify what, int value = 0);

    // ---- names and texts
    static std::string NameOut(int n);
    static std::string ToStr(int address, int port);
    // The talk/listen caption; direction 95 is talk.
    static DBString TextDirectGGS(int direction);

    // ---- map and TLS errors
    static std::string MapUrl(double latitude, double longitude, bool yandex);
    void ShowOnMap(double latitude, double longitude, bool yandex);
    void SetRunner(Runner runner) { m_Runner = std::move(runner); }
    // Appends the text and the TLS library's pending errors to logs/SSL.Log; false (and
    // reported) when the file cannot be opened.
    bool PutErrSSL(const DBString& text);
    // The TLS library's pending error lines, taken (and so cleared) by PutErrSSL; OpenSSL's
    // error queue unless a test gives its own.
    std::function<std::vector<std::string>()> m_TlsErrors;
    // Where PutErrSSL reports its own failure.
    std::function<void(const DBString& text, int code)> m_Report;

private:
    std::mutex m_DrivMutex;
    CLift* m_DrivLift = nullptr;
    DrivPost m_DrivPost;
    std::mutex m_NewErrMutex;
    NewErrFactory m_Factory;
    std::unique_ptr<INewErrWindow> m_NewErr;
    int m_Mode = 2;
    CTeam* m_Team = nullptr;
    Runner m_Runner;
};

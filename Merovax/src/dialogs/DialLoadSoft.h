#pragma once
// Firmware batch loads: one image into a device and every similar device, one device after
// another, each by its firmware programmer started as a program (Idrellan for V7 lift units
// and their terminal devices, Idrell for the units of the bus network) whose exit code
// colours the device's row: green done, red cancelled, grey a warning or failure.
//
// The dialog asks for the image (files "*.bXX" of the device's bootloader hardware code
// under HOME/TAVR/bin/), checks its descriptor against the device, lists the devices of the
// same kind whose firmware is of the image's series and not newer, and runs the programmer
// for each on a worker of the application's pool. The unit's key goes to the programmer in
// its environment. Closing stops the batch after the device being loaded: the window stays
// responsive and ends once that programmer has ended.

#include "documents/Units.h"

#include "base/PoolProc.h"
#include "base/ToolStart.h"
#include "bus/Dev.h"
#include "bus/Firmware.h"
#include "v7/IdentV7.h"
#include "v7/KeySys.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

// The checks of an image and the choice of devices, without the window.
struct CFirmwareRules
{
    enum Verdict
    {
        Good,
        NoDescriptor,   // a question: load all the same?
        BadChecksum,
        OtherBoot,      // the image is for other bootloader hardware
        OtherDesign,    // a question: another design of the device
    };
    // The image's series and version (major * 256 + minor): 0 without a descriptor.
    struct Image
    {
        int series = 0;
        int version = 0;
    };
    // The verdict on the image for a device of bootloader code `hard`; the design is checked
    // only with `checkDesign` (against `typExt`).
    static Verdict Check(const CFirmware& image, int hard, bool checkDesign, int typExt, Image& info);
    // The file dialog's wildcard: "<images> (*.bXX)|*.bXX" for a code, else "(*.b*)|*.b*".
    static wxString Wildcard(const wxString& images, int hard);
    // The programmer's exit: 1, 2 or 3 for exit codes 1, 2 and 3..255; 0 for exit code 0 or
    // a signal.
    static int Result(int waitStatus);
    // The command as the log shows it: the program and its arguments, the image path in
    // quotes (no key: it is not on the command line).
    static std::string CommandText(const CToolCmd& cmd);
    // The row colour of a result; false for none.
    static bool ResultColour(int result, wxColour& colour);
};

// One device of a lift-unit firmware load.
struct Unit7ForLoad
{
    CIdentV7 m_Ident;
    int m_Typ = 0;
    int m_TypExt = 0;
    int m_TypTerm = -1;
    int m_Vers = 0;
    wxString m_Note;
    CKeySys m_Key;
    int m_Result = 0;

    Unit7ForLoad() = default;
    Unit7ForLoad(const CIdentV7& ident, int typ, int typExt, int typTerm, int vers, const wxString& note,
                 const CKeySys& key)
        : m_Ident(ident), m_Typ(typ), m_TypExt(typExt), m_TypTerm(typTerm), m_Vers(vers), m_Note(note), m_Key(key)
    {
    }
};

// One unit of a bus-network firmware load: a copy of its record and its bus address.
struct UnitZevrForLoad : TAVRCloud::UnitA
{
    int m_SubNet = 0;
    int m_UM = 0;
    int m_Slot = 0;
    int m_Address = 0;
    int m_Result = 0;

    UnitZevrForLoad() = default;
    UnitZevrForLoad(const TAVRCloud::UnitA& unit, int subNet, int um, int slot, int address)
        : TAVRCloud::UnitA(unit), m_SubNet(subNet), m_UM(um), m_Slot(slot), m_Address(address)
    {
    }
};

// What both batch-load dialogs share: the image, the worker that runs the programmers one
// after another, the results and the closing.
class CLoadSoftBase : public wxDialog
{
public:
    // The file dialog (tests put their answer here): true when a file was chosen.
    static std::function<bool(wxWindow* parent, const wxString& message, const wxString& dir,
                              const wxString& wildcard, wxString& path)>
        s_ChooseFile;
    // Yes/No questions and error boxes of the preparation go through the message-box seam.

    CLoadSoftBase(wxWindow* parent, const wxString& title, wxEventType resultType);
    ~CLoadSoftBase() override;

    static bool Load(void* dialog);
    void OnClose(wxCloseEvent& event);
    void OnUploadResult(wxCommandEvent& event);

    std::atomic<bool> m_Stop{false};
    std::string m_File;
    wxListCtrl* m_List = nullptr;

    // The number of devices and the result of one.
    virtual std::size_t Count() const = 0;
    virtual int ResultOf(std::size_t i) const = 0;
    // True while the worker runs the programmers.
    bool IsLoading() const { return m_Loading; }

protected:
    // Asks for the image and checks it; false when the preparation ended (m_Stop set).
    // texts: message, images (or the two wildcards), bad file, no descriptor, checksum, boot,
    // design.
    struct Texts
    {
        unsigned short choose, badFile, noIfd, badCrc, otherBoot, otherDesign;
    };
    bool PrepareImage(int hard, bool checkDesign, int typExt, const wxString& wildcard, const Texts& texts,
                      CFirmwareRules::Image& info);
    // The list in the dialog, the worker started.
    void StartLoading(wxListCtrl* list);
    // The command of device i and where its result goes.
    virtual CToolCmd Command(std::size_t i) const = 0;
    virtual void SetResult(std::size_t i, int result) = 0;
    // No further programmer starts; returns once the worker has returned (the one running
    // ends by itself). The worker reads the derived dialog's devices and posts to the
    // window: each derived dialog calls this first in its destructor.
    void StopLoading();

private:
    void Work();

    Thread m_Thread;
    wxEventType m_ResultType;
    std::atomic<bool> m_Loading{false};
    // The window was closed while a programmer ran: the dialog ends when the worker has.
    bool m_Closing = false;
};

class CListLoads;

class DialLoadSoft : public CLoadSoftBase
{
public:
    DialLoadSoft(Unit7* unit, int typTerm, int vers, bool allUnits, wxWindow* parent);
    ~DialLoadSoft() override { StopLoading(); }

    std::size_t Count() const override { return m_Units.size(); }
    int ResultOf(std::size_t i) const override { return m_Units[i].m_Result; }

    Unit7* m_Unit;
    int m_TypTerm;
    int m_Vers;
    bool m_AllUnits;
    std::vector<Unit7ForLoad> m_Units;

    // The devices an image of the series and version suits.
    static std::vector<Unit7ForLoad> Choose(const Unit7Array& units, const Unit7& unit, int typTerm, bool allUnits,
                                            int series, int version);

protected:
    CToolCmd Command(std::size_t i) const override;
    void SetResult(std::size_t i, int result) override { m_Units[i].m_Result = result; }
};

class CListLoads : public wxListCtrl
{
public:
    explicit CListLoads(wxWindow* parent);
    void Init(DialLoadSoft* dialog);

private:
    DialLoadSoft* m_Dial = nullptr;
};

class DialLoadSoftZevr : public CLoadSoftBase
{
public:
    DialLoadSoftZevr(UnitZevr* unit, int typTerm, int vers, wxWindow* parent);
    ~DialLoadSoftZevr() override { StopLoading(); }

    std::size_t Count() const override { return m_Units.size(); }
    int ResultOf(std::size_t i) const override { return m_Units[i].m_Result; }

    UnitZevr* m_Unit;
    int m_Vers;
    std::vector<UnitZevrForLoad> m_Units;

    static std::vector<UnitZevrForLoad> Choose(const UnitZevrArray& units, const UnitZevr& unit, int series,
                                               int version);

protected:
    CToolCmd Command(std::size_t i) const override;
    void SetResult(std::size_t i, int result) override { m_Units[i].m_Result = result; }
};

class CListLoadsZevr : public wxListCtrl
{
public:
    explicit CListLoadsZevr(wxWindow* parent);
    void Init(DialLoadSoftZevr* dialog);

private:
    DialLoadSoftZevr* m_Dial = nullptr;
};

#pragma once
// Drivers that let a node dialog work on the bus controller at the far end of an internal
// link, through the local controller whose configuration is open (CDispAdrEth; the batch
// change uses the same driver as CDispAdrLink), or on a saved copy of a controller's memory
// (CDispAdrEthNVRAM, which answers the dialog's requests itself and sends nothing).
//
// Each driver owns a small structure of its own: a console copied from the local slot's
// console, not routing through root slots, and a unit with the far controller's number whose
// far slot (not in the unit's table) is handed to the dialog.

#include "network/StructVUV.h"

#include "bus/BusQueue.h"

#include <functional>
#include <memory>
#include <string>

class wxEvtHandler;

// A 2048-byte image of a unit's memory, loaded from and saved to a memory copy file.
class CAnalogNVRAM
{
public:
    static constexpr int Size = 2048;

    unsigned char m_NVRAM[Size] = {};
    // The console whose driver (a CDispVUV) receives the error reports.
    CPult* m_pPult = nullptr;

    CAnalogNVRAM() { Clear(); }
    // Bytes 0..127 (the 64 words) 0x00, the rest 0xFF.
    void Clear();
    bool Load(const std::string& path);
    bool Save(const std::string& path);
    bool SetNVRAM(int pos, unsigned char value);
    int SetNVRAM(int index, const unsigned char* src, int len);
    int GetNVRAM(int index, unsigned char* dst, int len, int max) const;
    int GetNVRAM(int pos) const;

private:
    void Report(const DBString& text, int code);
};

// The device type a memory copy file names by its extension, ".N" and two digits (".N39"):
// -1 for a name with anything else there ("x.N3", "x.N39a", "x.N+9"), never the type its
// leading digits would give.
int NvramFileType(const std::string& path);

// The far structure both drivers build.
class CFarSlot
{
public:
    CFarSlot(CDisp* owner, CSlot* local, CLinkVUV* link);
    ~CFarSlot();
    CSlot* Far() const { return m_pFar.get(); }
    CPult* Console() const { return m_pConsole; }

private:
    CPult* m_pConsole = nullptr;  // in the owner's console table
    std::unique_ptr<CSlot> m_pFar;
};

class CDispAdrEth : public CDisp
{
public:
    CDispAdrEth(CSlot* slot, CLinkVUV* link);
    ~CDispAdrEth() override;

    // Readdressed to the local controller and handed to the local slot's driver.
    void Put(CPult* pult, CPackMes& packet) override;
    void PutNoIdent(CPult* pult, CPackMes& packet) override;
    void PutDirect(CPult* pult, CPackMes& packet) override;
    void PutDirectNoIdent(CPult* pult, CPackMes& packet) override;
    // The answers wait in the local subnet's inbox.
    bool Get(CPult* pult, CPackMes& packet) override;
    bool Mng(CPult* pult, CPackMes& packet) override;

    CSlot* FarSlot() const { return m_Far->Far(); }
    CLinkVUV* m_pLink;
    CSlot* m_pLocal;

private:
    void Forward(CPackMes& packet);
    std::unique_ptr<CFarSlot> m_Far;
};

// The batch change reaches each controller the same way.
using CDispAdrLink = CDispAdrEth;

class CDispAdrEthNVRAM : public CDisp
{
public:
    CDispAdrEthNVRAM(CPultVUV* config, CSlot* slot, CLinkVUV* link);
    ~CDispAdrEthNVRAM() override;

    // Answers the requests of the packet from the image.
    void Put(CPult* pult, CPackMes& packet) override;
    void PutNoIdent(CPult* pult, CPackMes& packet) override { Put(pult, packet); }
    void PutDirect(CPult* pult, CPackMes& packet) override { Put(pult, packet); }
    void PutDirectNoIdent(CPult* pult, CPackMes& packet) override { Put(pult, packet); }
    bool Get(CPult* pult, CPackMes& packet) override;

    CSlot* FarSlot() const { return m_Far->Far(); }
    // The dialog told of queued answers (null while none is shown). Setting one that has
    // answers waiting tells it at once.
    void SetDialog(wxEvtHandler* dialog);

    CLinkVUV* m_pLink;
    InpMesQueue m_Answers;
    CAnalogNVRAM m_NVRAM;
    std::string m_FileName;
    CSlot* m_pLocal;
    // The store command (type 39): where the copy is saved. The copy view shows a file
    // dialog; unset, nothing happens.
    std::function<void(CDispAdrEthNVRAM&)> m_Store;

private:
    void Answer(const CMes& request, CMes::typMes type, const unsigned char* chars, int n);
    void Answer(const CMes& answer);
    void Notify();

    wxEvtHandler* m_pDialog = nullptr;
    int m_Waiting = 0;
    std::unique_ptr<CFarSlot> m_Far;
};

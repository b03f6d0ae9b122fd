#pragma once
// The slot parameter dialog: the device type, firmware and hardware versions and the
// administrating console of one bus node, a dump of its 64 NVRAM words, an editor of one
// word as hexadecimal and binary bytes, the exchange speed of its MMI line, its battery
// check, and its restart.

#include "NodeDialog.h"

#include <wx/textctrl.h>

class wxButton;
class wxCheckBox;
class wxComboBox;

// A byte as eight binary digits; only "0" and "1" (and control keys) can be typed.
class CBinByte : public wxTextCtrl
{
public:
    explicit CBinByte(wxWindow* parent);

private:
    void OnChar(wxKeyEvent& event);
};

// A byte as two hexadecimal digits; only "0".."9", "A".."F" (and control keys) can be typed.
class CHexByte : public wxTextCtrl
{
public:
    explicit CHexByte(wxWindow* parent);

private:
    void OnChar(wxKeyEvent& event);
};

class CParSlot : public CNodeDialog
{
public:
    CParSlot(wxWindow* parent, CSlot* slot, CNodeHost& host);

    // Configuration, words 13 and 25.
    void Ask();
    bool TransferDataToWindow() override;

    void OnGetTypAll(wxCommandEvent&);
    void OnRestart(wxCommandEvent&);
    void OnGetNvramAll(wxCommandEvent&);
    void OnBnClickedSaveSpeed(wxCommandEvent&);
    void OnEnableTestAccum(wxCommandEvent&);
    void OnChangeNumWord(wxCommandEvent&);
    void OnGetNvram(wxCommandEvent&);
    void OnSetNvram(wxCommandEvent&);
    void OnChangeLowBin(wxCommandEvent&);
    void OnChangeLowHex(wxCommandEvent&);
    void OnChangeHigBin(wxCommandEvent&);
    void OnChangeHigHex(wxCommandEvent&);

    wxString m_TypDev, m_VerProg, m_VerHRD, m_ContNVRAM, m_NumWord;
    int m_Speed = 0;
    int m_AdmUM = 255;
    int m_AdmSlot = 15;
    // The word the byte fields show, -1 while they show none (they are then read-only).
    int m_ShownWord = -1;

    CBinByte* m_LowBin = nullptr;
    CHexByte* m_LowHex = nullptr;
    CBinByte* m_HigBin = nullptr;
    CHexByte* m_HigHex = nullptr;
    wxTextCtrl* m_NumWordText = nullptr;
    wxTextCtrl* m_Dump = nullptr;
    wxComboBox* m_ChoiceSpeed = nullptr;
    wxButton* m_SaveSpeed = nullptr;
    wxCheckBox* m_TestAccum = nullptr;
    wxButton* m_ReadType = nullptr;
    wxButton* m_RestartButton = nullptr;
    wxButton* m_ReadAll = nullptr;
    wxButton* m_ReadWord = nullptr;
    wxButton* m_WriteWord = nullptr;

protected:
    void Handle(const CMes& m) override;

private:
    void OnInitDialog(wxInitDialogEvent&);
    // The byte fields of the word the number field names, from the slot's NVRAM copy.
    void ShowWord();
    void SyncPair(wxTextCtrl* bin, wxTextCtrl* hex, bool fromHex);
    // Writes one word of the copy and restarts (speed, battery); ends the dialog on success.
    void WriteAndRestart(int word, unsigned short value);
};

// The parameter words of a lift unit and what the editor does with them, without windows.
//
// A unit holds 32 words of 16 bits, indices 0 to 31; byte address 2·i is the low byte of
// word i and 2·i + 1 its high byte; an absent word reads as 0. The editor shows them on a
// service page (bytes and flags, by control id) and a configuration grid (bits and 4-bit
// time codes), writes changed bytes back one request per byte and keeps them in .046 files.
//
// Showing words never changes them: a value that a control cannot express stays as the
// unit holds it until the user changes that control.
#pragma once

#include "bus/Mes.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace words {

using WordMap = std::map<int, std::uint16_t>;

constexpr int s_Words = 32;

int GetWord(const WordMap& m, int i);
int GetLowByte(const WordMap& m, int i);
int GetHighByte(const WordMap& m, int i);
// Replace one byte; an absent word is first created as 0.
void SetLowByte(WordMap& m, int i, int v);
void SetHighByte(WordMap& m, int i, int v);
// The byte at a byte address.
int GetByte(const WordMap& m, int address);
void SetByte(WordMap& m, int address, int v);
int GetBit(const WordMap& m, int word, int bit);
void SetBit(WordMap& m, int word, int bit, bool on);

// The unit's kind by its device type: 7 (type 14), 6 (11, 12), 5 (4 to 9), 0 any other.
int UnitKind(int deviceType);

// Equal words, absent ones counting as 0; for kinds 6 and 7 a low byte 255 of word 7
// counts as 0 on either side.
bool AreWordsEquivalent(const WordMap& a, const WordMap& b, int kind);

// ---- bytes of the service page

struct UserIOValue
{
    bool isValid = false;
    bool isInput = false;
    bool isInverse = false;
    int choiceIndex = 0;  // in the input list (87 entries) or the output list (18)
};
UserIOValue DecodeUserIOByte(int b);
int EncodeUserIOByte(const UserIOValue& v);

// What the ABL combo box (85 entries) and its inversion check box show for a byte.
struct AblView
{
    bool setEntry = false;  // false: the combo box keeps what it shows
    int entry = 0;          // may lie past the list: no entry shown
    bool setCheck = false;  // false: the check box keeps its state and its enabling
    bool check = false;
    bool checkEnabled = false;
};
AblView LoadDisplayABLByte(int b);
// The byte of an ABL choice; updates the check box's state and enabling.
int AblByte(int entry, bool& check, bool& checkEnabled);
// The negative-floors byte of spin control 129 and check box 130.
int NegativeFloorsByte(int count, bool floor0, int current);

// ---- the byte write and the restart

// The four data characters of the request that writes byte `value` at `address`.
std::array<unsigned char, 4> WriteChars(int address, int value);
// The bytes a write request or its confirmation carries: false unless it is the byte form.
bool ReadByteWrite(const CMes& mes, int& address, int& value);

// ---- the configuration grid

// Columns 1 to 3 of row r: the word and the bit (first words 9, 14 and 17).
int GridWord(int column, int row);
int GridBit(int row);
// Column 4 of row r (8 to 39): the word and the 4-bit code number (0: bits 0 to 3).
int TimeWord(int row);
int TimeNibble(int row);
int GetTimeCode(const WordMap& m, int row);
void SetTimeCode(WordMap& m, int row, int code);
// The 16 time values of row r's list (row 10 ×10, row 11 ×100).
double TimeValue(int row, int code);
// Entry `code` of row r's list: the value, a blank and `seconds`.
std::string TimeText(int row, int code, const std::string& seconds);

// ---- files

// Every word of the map in ascending index, low byte first.
std::vector<std::uint8_t> SaveBytes(const WordMap& m);
// Writes them to the file, whole or not at all; 0, or the error number.
int SaveWordsFile(const std::string& path, const WordMap& m);
// The words of a file: every complete pair of bytes, at most the 32 words of a unit (a
// longer file never reaches unit memory past the parameter words).
WordMap LoadBytes(const std::vector<std::uint8_t>& bytes);
// Whether the bytes of a file can stand for a unit's words: a file of the editor holds all
// 32 of them (64 bytes); fewer would load as words of 0 that the unit does not hold.
enum class typWordsFile
{
    Good,
    Empty,
    Short,
};
typWordsFile CheckWordsFile(const std::vector<std::uint8_t>& bytes);
// Reads a whole file: 0, or the system error number (a folder, a failing disk).
int ReadWordsFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// A byte parameter of the words outside the values the parameter table gives it for a
// unit of that kind: its number (3 to 18; its label is text 1900 + number), the value and
// the values it may take ("1..15", "210..227, 255").
struct CRangeFault
{
    int param = 0;
    int value = 0;
    std::string range;
};
// The first such parameter, in parameter order; none when every one is within its range
// (kind 0: nothing is known of the unit, nothing is checked).
std::optional<CRangeFault> CheckWordsRanges(const WordMap& m, int kind);

// ---- the service page as a state machine

// Control ids of the service page.
enum : int
{
    idUseTable = 100,
    idVersion = 101,
    idOut1 = 102,
    idReversals = 103,
    idCanPower = 104,
    idUserFirst = 105,  // 105 to 116: direction, value and inversion of USER1 to USER4
    idUserLast = 116,
    idFloors = 117,
    idVoiceTest = 118,
    idVoiceTestOn = 119,
    idAbl = 120,
    idAblInverse = 121,
    idLiftNumber = 122,
    idLiftNumberAuto = 123,
    idSound0 = 124,  // 124 to 128
    idNegFloors = 129,
    idFloor0 = 130,
    idFlag0 = 131,  // 131 to 146: bits 0 to 15 of word 13
    idFlagLast = 146,
    idLabelFirst = 147,  // 147 to 177: labels of the parameters
};

// The list a USER row's value combo box holds.
enum class typUserList
{
    Input,
    Output,
};

class CServicePage
{
public:
    struct Control
    {
        int value = 0;  // combo entry (-1 none), check state, spin value
        bool enabled = true;
    };

    explicit CServicePage(int kind);

    int Kind() const { return m_Kind; }
    // The control ids the page of this kind has.
    const std::vector<int>& Ids() const { return m_Ids; }
    bool Has(int id) const;

    // Shows the words (they stay as they are).
    void Load(const WordMap& words);
    // A user's change of control `id` to `value`, written into `words` with its effects on
    // the other controls.
    void Change(int id, int value, WordMap& words);

    const Control& Get(int id) const;
    typUserList UserList(int row) const { return m_UserList[row - 1]; }
    std::string VersionText() const { return m_Version; }

    // Labels (147 to 177) of this kind and whether the part they name differs from the
    // defaults (the parameter-18 label the other way round).
    std::vector<int> Labels() const;
    static bool LabelDiffers(int label, const WordMap& words, const WordMap& defaults);

private:
    Control& At(int id);
    void LoadUser(int row, int b);
    void ChangeUser(int id, int value, WordMap& words);
    void LoadFlags(const WordMap& words);
    void ApplyMaster();

    int m_Kind;
    std::vector<int> m_Ids;
    std::map<int, Control> m_Controls;
    std::array<typUserList, 4> m_UserList{typUserList::Input, typUserList::Input, typUserList::Input,
                                          typUserList::Input};
    std::string m_Version;
};

// The byte address of USER row k (1 to 4).
int UserByteAddress(int row);

}  // namespace words

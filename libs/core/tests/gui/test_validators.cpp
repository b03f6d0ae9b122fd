// Entry-field validators on real controls: what each accepts and refuses, the
// exact message of a refusal (caught by the message-box seam) and the
// transfers between the field and the variable.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>

#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "gui/WxTestApp.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"

namespace {

// Runs each entry-field validator against a live wx control and compares three things: the
// verdict, the text of the refusal box, and what moves between the field and the bound variable.
// For each test the fixture fills fresh string tables, builds a frame with a panel and one text
// field, and counts the text events the field sends. A test attaches a validator, types through
// ChangeValue, then asks either the validator or the panel. Refusals land in m_boxes instead of on
// the screen, so a test that counts boxes clears it first. TearDown puts the global tables and the
// language flag back.
class ValidatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The members start empty, so each swap both saves the program's table and leaves an empty
        // global one for the two _rc calls below. Saving must come before those calls, or TearDown
        // would restore the test's tables.
        m_rus.swap(g_StringLocale);
        m_enu.swap(g_StringLocaleENU);
        m_flag = g_StringENU;
        TAVRUiLib_rc();
        TAVRUiLibENU_rc();
        // English is the default for these tests because the expected messages are written in it;
        // a test of the Russian table switches the flag itself.
        g_StringENU = true;
        m_frame = new wxFrame(nullptr, wxID_ANY, "validators");
        m_guard = std::make_unique<tavrtest::WindowGuard>(m_frame);
        m_panel = new wxPanel(m_frame);
        m_field = new wxTextCtrl(m_panel, wxID_ANY);
        // ChangeValue sends no wxEVT_TEXT while SetValue does, so this counter stays at 0 unless a
        // validator writes to the field in the noisy way.
        m_field->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ++m_textEvents; });
    }
    void TearDown() override
    {
        // The windows are let go first, while the tables they were built with are still in place.
        // The second swap then returns the saved tables and leaves the test's own ones in the
        // members, to die with the fixture.
        m_guard.reset();
        m_rus.swap(g_StringLocale);
        m_enu.swap(g_StringLocaleENU);
        g_StringENU = m_flag;
    }

    // Puts `text` into the field and runs the attached validator's check.
    bool Check(const wxString& text)
    {
        m_field->ChangeValue(text);
        // SetValidator stores a clone, so the validator has to be fetched from the field; the
        // object a test passed in is a temporary and already gone.
        return m_field->GetValidator()->Validate(m_panel);
    }

    // Plain pointers: the panel and the field are children of the frame, and wx destroys children
    // with their parent.
    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    wxTextCtrl* m_field = nullptr;
    int m_textEvents = 0;
    TavrMessageBoxScript m_boxes;

private:
    std::unique_ptr<tavrtest::WindowGuard> m_guard;
    // Hold the program's tables during a test and the test's tables after TearDown.
    std::map<int, std::string> m_rus, m_enu;
    bool m_flag = false;
};

struct TextCase
{
    const char* text;
    // The whole refusal is compared, including the entered text quoted back unchanged, so a
    // trailing space in the input shows up as a double space in the message.
    const char* message; // null: accepted
};

// Turns an address into its canonical text, so that different spellings of one address compare
// equal. The buffer has the longest IPv6 text's size with its terminator, so inet_ntop has no
// reason to return null, which std::string could not take.
std::string Addr(const in6_addr& a)
{
    char buf[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, &a, buf, sizeof buf);
}

} // namespace

TEST_F(ValidatorTest, IPv4AcceptsFourNumbersUpTo255)
{
    std::uint32_t address = 0;
    m_field->SetValidator(IPv4Validator(&address, "IP"));
    // The last row's first number is 2^32 + 1: cut to 32 bits it would become 1, and the entry
    // would pass as 1.0.0.1.
    const TextCase cases[] = {
        {"192.168.1.10", nullptr},
        // Read whole, as every other source of an address is: nothing after the fourth
        // number, no sign, no part past 255 wrapped into another address.
        {"1.2.3.4x", "IP: 1.2.3.4x - bad value IPv4 address"},
        {"300.1.2.3", "IP: 300.1.2.3 - bad value IPv4 address"},
        {"1.2.3.4 ", "IP: 1.2.3.4  - bad value IPv4 address"},
        {"0.0.0.0", nullptr},
        {"255.255.255.255", nullptr},
        {"192.168.1.256", "IP: 192.168.1.256 - bad value IPv4 address"},
        {"-1.2.3.4", "IP: -1.2.3.4 - bad value IPv4 address"},
        {"1.2.3", "IP: 1.2.3 - bad value IPv4 address"},
        {"1..2.3", "IP: 1..2.3 - bad value IPv4 address"},
        {"", "IP:  - bad value IPv4 address"},
        // a number too large for an int must not wrap round to a small one
        {"4294967297.0.0.1", "IP: 4294967297.0.0.1 - bad value IPv4 address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Calls pile up across rows; without this a box from an earlier row would spoil the count
        // and the last text.
        m_boxes.Clear();
        EXPECT_EQ(Check(c.text), c.message == nullptr);
        if (c.message) {
            // An ASSERT, because Calls()[0] below must not be read from an empty list. Its failure
            // ends the whole test, not just this row.
            ASSERT_EQ(m_boxes.Count(), 1u);
            EXPECT_EQ(m_boxes.LastText(), wxString::FromUTF8(c.message));
            EXPECT_EQ(m_boxes.Calls()[0].caption, wxString(wxMessageBoxCaptionStr));
            EXPECT_EQ(m_boxes.Calls()[0].style, wxOK | wxCENTRE);
        } else {
            EXPECT_EQ(m_boxes.Count(), 0u);
        }
    }
}

TEST_F(ValidatorTest, IPv4TransfersFirstNumberInLowestByte)
{
    // A signed variable here, an unsigned one in the test above: the validator can be bound to
    // either, and the bits are compared as unsigned.
    int address = 0;
    m_field->SetValidator(IPv4Validator(&address, "IP"));
    m_field->ChangeValue("192.168.1.10");
    ASSERT_TRUE(m_panel->TransferDataFromWindow());
    // The shifts bind tighter than the ors, so the expected value is 0x0A01A8C0: 192 is C0 in the
    // lowest byte and 10 is 0A in the highest.
    EXPECT_EQ(static_cast<std::uint32_t>(address), 192u | 168u << 8 | 1u << 16 | 10u << 24);

    m_field->ChangeValue("300.1.1.1");
    // Asked of the validator directly, to get its own answer. The next check shows that a refused
    // entry leaves the earlier address untouched.
    EXPECT_FALSE(m_field->GetValidator()->TransferFromWindow());
    EXPECT_EQ(static_cast<std::uint32_t>(address), 192u | 168u << 8 | 1u << 16 | 10u << 24);

    // The top byte is 255, so the int is negative. Writing it out must still give 255 for the last
    // number, not a signed value.
    address = static_cast<int>(0xFF01A8C0u); // 192.168.1.255
    ASSERT_TRUE(m_panel->TransferDataToWindow());
    EXPECT_EQ(m_field->GetValue(), "192.168.1.255");
    EXPECT_EQ(m_textEvents, 0);
}

TEST_F(ValidatorTest, RussianMessageComesFromTheChosenTable)
{
    // Set before the validator is made. The field's title is the caller's own text and goes into
    // the message as given; the rest comes from the table.
    g_StringENU = false;
    std::uint32_t address = 0;
    m_field->SetValidator(IPv4Validator(&address, wxString::FromUTF8("Адрес")));
    EXPECT_FALSE(Check("1.2.3.999"));
    EXPECT_EQ(m_boxes.LastText(), wxString::FromUTF8("Адрес: 1.2.3.999 - Неверное значение IPv4 адреса"));
}

TEST_F(ValidatorTest, IPv6AcceptsBothFamiliesAndMapsIPv4)
{
    in6_addr address{};
    m_field->SetValidator(IPv6Validator(&address, "Addr"));
    const TextCase cases[] = {
        {"10.0.0.1", nullptr},
        {"fe80::1", nullptr},
        {"::", nullptr},
        {"::ffff:10.0.0.1", nullptr},
        {"10.0.0.256", "Addr: 10.0.0.256 - bad value IPv4 or IPv6 address"},
        {"fe80::g", "Addr: fe80::g - bad value IPv4 or IPv6 address"},
        {"1.2.3.4x", "Addr: 1.2.3.4x - bad value IPv4 or IPv6 address"},
        {"", "Addr:  - bad value IPv4 or IPv6 address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_boxes.Clear();
        EXPECT_EQ(Check(c.text), c.message == nullptr);
        // After Clear the last text is empty, so an accepted row also proves that no message was
        // shown.
        EXPECT_EQ(m_boxes.LastText(), c.message ? wxString::FromUTF8(c.message) : wxString());
    }

    m_field->ChangeValue("10.0.0.1");
    ASSERT_TRUE(m_panel->TransferDataFromWindow());
    // An IPv4 entry is stored in the 16-byte address in its mapped form, ::ffff:a.b.c.d.
    EXPECT_EQ(Addr(address), "::ffff:10.0.0.1");
    // The field is emptied so that the text read below must come from the transfer. The mapped
    // address returns as plain dotted IPv4, not in the ::ffff: spelling.
    m_field->ChangeValue("");
    ASSERT_TRUE(m_panel->TransferDataToWindow());
    EXPECT_EQ(m_field->GetValue(), "10.0.0.1");

    // Upper case and a written-out zero group are accepted on entry, but the field gets the
    // canonical spelling back.
    m_field->ChangeValue("FE80::0:1");
    ASSERT_TRUE(m_panel->TransferDataFromWindow());
    EXPECT_EQ(Addr(address), "fe80::1");
    ASSERT_TRUE(m_panel->TransferDataToWindow());
    EXPECT_EQ(m_field->GetValue(), "fe80::1");

    // in6_addr has no comparison operator, so a copy is kept and the bytes are compared to show
    // that a refused entry changes nothing.
    const in6_addr before = address;
    m_field->ChangeValue("nonsense");
    EXPECT_FALSE(m_field->GetValidator()->TransferFromWindow());
    EXPECT_EQ(std::memcmp(&before, &address, sizeof address), 0);
    EXPECT_EQ(m_textEvents, 0);
}

TEST_F(ValidatorTest, IntChecksNumberAndRange)
{
    int value = 0;
    m_field->SetValidator(IntValidator(&value, "N", 1, 255));
    // Both limits belong to the range. Refusals come in two kinds: a whole number outside the
    // limits is told with the range, anything not written as a plain whole number is an invalid
    // value. The 20-digit row exceeds even 64 bits and must still count as a number; "-0" and "+5"
    // do not.
    const TextCase cases[] = {
        {"1", nullptr},
        {"255", nullptr},
        {"0", "N: 0 - Acceptable range of values 1...255"},
        {"256", "N: 256 - Acceptable range of values 1...255"},
        {"-5", "N: -5 - Acceptable range of values 1...255"},
        {"12a", "N: 12a - Invalid value"},
        {"", "N:  - Invalid value"},
        {"1.5", "N: 1.5 - Invalid value"},
        // A number past the range is told with it, however many digits it has.
        {"2147483648", "N: 2147483648 - Acceptable range of values 1...255"},
        {"99999999999999999999", "N: 99999999999999999999 - Acceptable range of values 1...255"},
        {"-0", "N: -0 - Invalid value"},
        {"+5", "N: +5 - Invalid value"},
        {" 5", "N:  5 - Invalid value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_boxes.Clear();
        EXPECT_EQ(Check(c.text), c.message == nullptr);
        EXPECT_EQ(m_boxes.LastText(), c.message ? wxString::FromUTF8(c.message) : wxString());
    }

    // A negative limit switches the range off.
    m_field->SetValidator(IntValidator(&value, "N", -1, 10));
    m_boxes.Clear();
    // 100000 is far above the upper limit of 10, so one negative limit turns off both ends, not
    // just the lower.
    EXPECT_TRUE(Check("100000"));
    EXPECT_TRUE(Check("-2147483648"));
    EXPECT_FALSE(Check("x"));
    // The two accepted entries added nothing; the single box belongs to "x".
    EXPECT_EQ(m_boxes.Count(), 1u);
    // Such a field still holds an int: a number past it is told with the int's range.
    EXPECT_FALSE(Check("2147483648"));
    EXPECT_EQ(m_boxes.LastText(), "N: 2147483648 - Acceptable range of values -2147483648...2147483647");
}

// The reader of a dialog's number field, at the edges of an int's field and of one wider:
// what it yields, or the words that tell the refusal.
TEST_F(ValidatorTest, FieldNumbersAreReadWholeOrToldByOneRule)
{
    const struct
    {
        const char* text;
        // Both ends are allowed: 128 passes with a limit of 128, and 129 does not.
        long long lo, hi;
        // Empty for a refusal, so a refused field cannot be mistaken for one that holds 0.
        std::optional<long long> value;
        const char* told;
    } cases[] = {
        {"0", 0, 128, 0, ""},
        {"128", 0, 128, 128, ""},
        {"129", 0, 128, std::nullopt, "P: 129 - Acceptable range of values 0...128"},
        {"-1", 0, 128, std::nullopt, "P: -1 - Acceptable range of values 0...128"},
        {"18446744073709551617", 0, 128, std::nullopt, "P: 18446744073709551617 - Acceptable range of values 0...128"},
        {"12x", 0, 128, std::nullopt, "P: 12x - Invalid value"},
        {"", 0, 128, std::nullopt, "P:  - Invalid value"},
        {"4294967295", 0, 4294967295LL, 4294967295LL, ""},
        {"4294967296", 0, 4294967295LL, std::nullopt, "P: 4294967296 - Acceptable range of values 0...4294967295"},
        {"16711678", 1, 16711678, 16711678, ""},
        {"2000000000", 1, 16711678, std::nullopt, "P: 2000000000 - Acceptable range of values 1...16711678"},
        {"99999999999", 1, 16711678, std::nullopt, "P: 99999999999 - Acceptable range of values 1...16711678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        wxString told;
        // The long long limits pick the wide reader, which is needed for 4294967295, a value no
        // int can hold. On acceptance the text must stay empty.
        EXPECT_EQ(ReadFieldNumber("P", wxString::FromUTF8(c.text), c.lo, c.hi, &told), c.value);
        EXPECT_EQ(told, wxString::FromUTF8(c.told));
        // The int reader says the same wherever the field fits an int.
        if (c.hi <= INT_MAX) {
            wxString intTold;
            // The casts pick the int reader. They lose nothing, since the rows with an upper limit
            // above INT_MAX are skipped and the lower limits are 0 or 1.
            const std::optional<int> v =
                ReadFieldNumber("P", wxString::FromUTF8(c.text), static_cast<int>(c.lo), static_cast<int>(c.hi), &intTold);
            EXPECT_EQ(v.has_value(), c.value.has_value());
            EXPECT_EQ(intTold, told);
        }
    }
}

TEST_F(ValidatorTest, IntTransfers)
{
    int value = -42;
    m_field->SetValidator(IntValidator(&value, "N", 0, 0));
    ASSERT_TRUE(m_panel->TransferDataToWindow());
    // -42 and the 17 entered below both lie outside the limits 0 and 0, yet both pass through the
    // transfers.
    EXPECT_EQ(m_field->GetValue(), "-42");
    m_field->ChangeValue("17");
    ASSERT_TRUE(m_panel->TransferDataFromWindow());
    EXPECT_EQ(value, 17);
    m_field->ChangeValue("17x");
    EXPECT_FALSE(m_field->GetValidator()->TransferFromWindow());
    // The leading digits of "17x" are not taken as a number; the variable keeps what the previous
    // transfer stored.
    EXPECT_EQ(value, 17);
    EXPECT_EQ(m_textEvents, 0);
}

TEST_F(ValidatorTest, DoubleChecksNumberAndOptionalRange)
{
    double value = 0;
    m_field->SetValidator(DoubleValidator(&value, "Lat", -89.999999, 89.999999, true));
    // The lower limit itself is accepted, and 90 is refused for being just past the upper one. A
    // comma is no decimal point here, and the message gives the limits with all six decimals.
    const TextCase cases[] = {
        {"55.75", nullptr},
        {"-89.999999", nullptr},
        {"90", "Lat: 90 - Acceptable range of values -89.999999...89.999999"},
        {"abc", "Lat: abc - Invalid value"},
        {"", "Lat:  - Invalid value"},
        {"1,5", "Lat: 1,5 - Invalid value"},
        // not a number, however the C library reads it
        {"nan", "Lat: nan - Invalid value"},
        {"inf", "Lat: inf - Invalid value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_boxes.Clear();
        EXPECT_EQ(Check(c.text), c.message == nullptr);
        EXPECT_EQ(m_boxes.LastText(), c.message ? wxString::FromUTF8(c.message) : wxString());
    }

    // With the last argument false the limits are ignored: 1000.5 passes although they are 0 and
    // 1.
    m_field->SetValidator(DoubleValidator(&value, "X", 0, 1, false));
    EXPECT_TRUE(Check("1000.5"));

    value = 55.75;
    ASSERT_TRUE(m_panel->TransferDataToWindow());
    // The field gets six decimals whatever the value needs, so a typed 55.75 comes back longer
    // than it was entered.
    EXPECT_EQ(m_field->GetValue(), "55.750000");
    m_field->ChangeValue("-37.5");
    ASSERT_TRUE(m_panel->TransferDataFromWindow());
    EXPECT_DOUBLE_EQ(value, -37.5);
    m_field->ChangeValue("x");
    EXPECT_FALSE(m_field->GetValidator()->TransferFromWindow());
    EXPECT_DOUBLE_EQ(value, -37.5);
}

TEST_F(ValidatorTest, StringMinimumLengthInCharacters)
{
    wxString value;
    m_field->SetValidator(StringValidator(&value, "Name", 8));
    EXPECT_FALSE(Check("abcdefg"));
    EXPECT_EQ(m_boxes.LastText(), "Name: abcdefg - Minimum value length 8");
    m_boxes.Clear();
    EXPECT_TRUE(Check("abcdefgh"));
    EXPECT_TRUE(Check(wxString::FromUTF8("Проверка"))); // 8 letters, 16 bytes
    // Six letters but 12 bytes: a count of bytes would let it pass the minimum of 8.
    EXPECT_FALSE(Check(wxString::FromUTF8("Провер")));
    EXPECT_EQ(m_boxes.Count(), 1u);

    m_field->SetValidator(StringValidator(&value, "", 0));
    // A minimum of 0 makes an empty entry valid.
    EXPECT_TRUE(Check(""));

    // Leading and trailing spaces must survive the transfer, as nothing is trimmed.
    value = wxString::FromUTF8("  текст с пробелами ");
    ASSERT_TRUE(m_panel->TransferDataToWindow());
    EXPECT_EQ(m_field->GetValue(), value);
    m_field->ChangeValue("edited");
    ASSERT_TRUE(m_panel->TransferDataFromWindow());
    EXPECT_EQ(value, "edited");
    EXPECT_EQ(m_textEvents, 0);
}

// A validator that was given no window must answer false to each call, rather than reach for a
// field it does not have.
TEST_F(ValidatorTest, UnattachedValidatorsDoNothing)
{
    int i = 5;
    std::uint32_t a = 0;
    double d = 0;
    wxString s = "keep";
    DBTime t(std::time_t(77));
    IntValidator iv(&i, "N", 0, 0);
    IPv4Validator av(&a, "A");
    DoubleValidator dv(&d, "D", 0, 0, false);
    StringValidator sv(&s, "S", 3);
    DateValidator tv(&t);
    // Called through the base class, as wx itself calls validators, so the overrides are what is
    // tested.
    for (wxValidator* v : std::initializer_list<wxValidator*>{&iv, &av, &dv, &sv, &tv}) {
        EXPECT_FALSE(v->Validate(nullptr));
        EXPECT_FALSE(v->TransferToWindow());
        EXPECT_FALSE(v->TransferFromWindow());
    }
    // A date validator on a text field has no picker either.
    m_field->SetValidator(DateValidator(&t));
    EXPECT_FALSE(m_field->GetValidator()->TransferFromWindow());
    // Neither the unattached validator nor the one on the wrong kind of control wrote to the
    // variable. The box count below shows that these refusals are silent, unlike those for bad
    // input.
    EXPECT_EQ(t.GetTime(), 77);
    EXPECT_EQ(m_boxes.Count(), 0u);
}

// Handed to the control's constructor, a validator meets its window before the window is
// of its own kind: it must still find its field when it is used.
TEST_F(ValidatorTest, ValidatorsGivenToTheConstructorWork)
{
    // The control clones the temporary validator handed to its constructor, and the clone keeps
    // pointing at this variable, which therefore has to outlive its use.
    int n = 42;
    auto* field = new wxTextCtrl(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                 IntValidator(&n, "N", 1, 100));
    ASSERT_TRUE(field->GetValidator()->TransferToWindow());
    EXPECT_EQ(field->GetValue(), "42");
    field->ChangeValue("101");
    EXPECT_FALSE(field->GetValidator()->Validate(m_panel));
    EXPECT_EQ(m_boxes.Count(), 1u);
    field->ChangeValue("7");
    ASSERT_TRUE(field->GetValidator()->TransferFromWindow());
    EXPECT_EQ(n, 7);

    // This moment is 21:00 UTC on 4 March 2024, so the day 5 expected below is the Moscow date,
    // not the UTC one.
    DBTime t(std::time_t(1709586000));
    auto* picker = new wxDatePickerCtrl(m_panel, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                        wxDP_DROPDOWN | wxDP_ALLOWNONE, DateValidator(&t));
    ASSERT_TRUE(picker->GetValidator()->TransferToWindow());
    EXPECT_EQ(picker->GetValue().GetDay(), 5);
}

TEST_F(ValidatorTest, DatePickerEmptyAndDates)
{
    auto* picker = new wxDatePickerCtrl(m_panel, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                        wxDP_DROPDOWN | wxDP_ALLOWNONE | wxDP_SHOWCENTURY);
    // A time of -1 stands for "no date". wxDP_ALLOWNONE lets the picker show that as an empty,
    // invalid wxDateTime.
    DBTime value(std::time_t(-1));
    picker->SetValidator(DateValidator(&value));
    wxValidator* v = picker->GetValidator();

    ASSERT_TRUE(v->TransferToWindow());
    EXPECT_FALSE(picker->GetValue().IsValid());
    // An empty picker fails validation, yet its transfer below succeeds and stores -1; the box
    // count at the end shows that the failure brings no message.
    EXPECT_FALSE(v->Validate(m_panel));
    // A different time is put in first, so that the -1 found afterwards must have been written by
    // the transfer.
    value = DBTime(std::time_t(12345));
    ASSERT_TRUE(v->TransferFromWindow());
    EXPECT_EQ(value.GetTime(), -1);

    // 5 March 2024, midnight in Moscow (UTC+3).
    value = DBTime(std::time_t(1709586000));
    ASSERT_TRUE(v->TransferToWindow());
    EXPECT_TRUE(v->Validate(m_panel));
    EXPECT_EQ(picker->GetValue().GetDay(), 5);
    // Overwritten for the same reason. The round trip must give back the exact second of midnight,
    // not just the same day.
    value = DBTime();
    ASSERT_TRUE(v->TransferFromWindow());
    EXPECT_EQ(value.GetTime(), 1709586000);

    // Dates outside 1970 .. 2038 do not fit.
    picker->SetValue(wxDateTime(31, wxDateTime::Dec, 1969));
    // A date that does not fit is no failure of the transfer: it returns true and the variable
    // gets the "no date" value.
    ASSERT_TRUE(v->TransferFromWindow());
    EXPECT_EQ(value.GetTime(), -1);
    picker->SetValue(wxDateTime(1, wxDateTime::Jan, 2040));
    ASSERT_TRUE(v->TransferFromWindow());
    EXPECT_EQ(value.GetTime(), -1);
    EXPECT_EQ(m_boxes.Count(), 0u);

    // A picker that cannot be empty keeps its date for "no date".
    auto* strict = new wxDatePickerCtrl(m_panel, wxID_ANY, wxDateTime(5, wxDateTime::Mar, 2024));
    DBTime none(std::time_t(-1));
    strict->SetValidator(DateValidator(&none));
    // Still true, although this picker, made without wxDP_ALLOWNONE, cannot show an empty date.
    // The caller is not told that the control and the variable differ.
    ASSERT_TRUE(strict->GetValidator()->TransferToWindow());
    EXPECT_TRUE(strict->GetValue().IsValid());
}

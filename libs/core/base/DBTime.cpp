#include "base/DBTime.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>

namespace
{

constexpr std::int64_t kSecondsPerDay = 86400;

// OLE date of 1 January 10000 in this calendar (every fourth year a leap
// year): dates from there on are refused, as ToDATE gives nothing beyond the
// year 9999 either. It also keeps the day count of a date read off the wire
// within range.
constexpr double kOleDateEnd = 2958526.0;

std::atomic<std::time_t (*)()> g_TestClock{nullptr};

std::time_t Now()
{
    auto clock = g_TestClock.load(std::memory_order_relaxed);
    return clock ? clock() : std::time(nullptr);
}

// The OLE calendar: 1900 is a common year, every fourth year after it a leap
// year.
bool OleLeap(std::int64_t year)
{
    return year % 4 == 0 && year != 1900;
}

std::int64_t OleYearDays(std::int64_t year)
{
    return OleLeap(year) ? 366 : 365;
}

// Days of the years 1900 to year - 1 in the OLE calendar.
std::int64_t DaysBeforeYear(std::int64_t year)
{
    if (year <= 1900)
        return 0;
    return 365 * (year - 1900) + (year - 1) / 4 - 1900 / 4;
}

// Days of the months before `month` in `year`.
std::int64_t DaysBeforeMonth(int month, int year)
{
    std::int64_t days = 0;
    for (int m = 1; m < month && m <= 12; ++m)
        days += DBTime::MonDay(m, year);
    return days;
}

bool FitsInt(std::int64_t v)
{
    return v >= INT_MIN && v <= INT_MAX;
}

// Local broken-down time; false when the C library cannot convert it or its
// year would not fit the parts' arithmetic.
bool LocalOf(std::time_t t, std::tm& tm)
{
    return localtime_r(&t, &tm) != nullptr && tm.tm_year <= INT_MAX - 1900 - 1;
}

const wchar_t* const kMonthGenitive[12] = {
    L"января", L"февраля", L"марта",    L"апреля",  L"мая",    L"июня",
    L"июля",   L"августа", L"сентября", L"октября", L"ноября", L"декабря",
};

} // namespace

// ---------------------------------------------------------------- DBTimeSpan

DBTimeSpan::DBTimeSpan(int days, int hours, int minutes, int seconds)
    : m_Span(std::int64_t{days} * 86400 + std::int64_t{hours} * 3600 + std::int64_t{minutes} * 60 + seconds)
{
}

int DBTimeSpan::GetHours() const
{
    return static_cast<int>((m_Span % kSecondsPerDay) / 3600);
}

// ------------------------------------------------------------ construction

DBTime DBTime::FromParts(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                         std::int64_t minute, std::int64_t second)
{
    std::int64_t tmYear = year - 1900;
    std::int64_t tmMon = month - 1;
    if (!FitsInt(tmYear) || !FitsInt(tmMon) || !FitsInt(day) || !FitsInt(hour) || !FitsInt(minute) ||
        !FitsInt(second))
        return DBTime();
    std::tm tm{};
    tm.tm_year = static_cast<int>(tmYear);
    tm.tm_mon = static_cast<int>(tmMon);
    tm.tm_mday = static_cast<int>(day);
    tm.tm_hour = static_cast<int>(hour);
    tm.tm_min = static_cast<int>(minute);
    tm.tm_sec = static_cast<int>(second);
    // Let the C library decide daylight saving: forcing standard time would
    // move every summer date by an hour on its way through a text form.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // mktime's -1 (cannot place) is before the epoch as well.
    if (t <= 0)
        return DBTime();
    return DBTime(t);
}

DBTime::DBTime(int year, int month, int day, int hour, int minute, int second)
    : m_Time(FromParts(year, month, day, hour, minute, second).m_Time)
{
}

DBTime::DBTime(int day, int month, int year) : m_Time(FromParts(year, month, day, 0, 0, 0).m_Time)
{
}

DBTime::DBTime(double date, bool shift, int bias)
{
    // Dates before 1900 (negative ones included) land before the epoch; NaN,
    // infinities and dates past the year 9999 cannot be placed.
    if (!(date >= 0.0 && date < kOleDateEnd))
        return;
    double whole = std::trunc(date);
    double fraction = date - whole;
    std::int64_t d = static_cast<std::int64_t>(whole) - 2;

    std::int64_t year = 1900;
    while (d >= OleYearDays(year))
    {
        d -= OleYearDays(year);
        ++year;
    }
    int month = 1;
    while (month < 12 && d >= MonDay(month, static_cast<int>(year)))
    {
        d -= MonDay(month, static_cast<int>(year));
        ++month;
    }
    std::int64_t day = d + 1;

    // Rounded to the nearest second.
    auto s = static_cast<std::int64_t>(fraction * 86400.0 + 0.5);
    DBTime t = FromParts(year, month, day, s / 3600, s % 3600 / 60, s % 60);
    if (t.IsEmpty())
        return;
    m_Time = t.m_Time;
    if (shift)
    {
        m_Time -= static_cast<std::time_t>(bias) * 60;
        if (m_Time < 0)
            m_Time = 0;
    }
}

// ---------------------------------------------------------- calendar parts

std::tm DBTime::Local() const
{
    std::tm tm{};
    if (!LocalOf(m_Time, tm))
    {
        std::time_t epoch = 0;
        tm = std::tm{};
        localtime_r(&epoch, &tm);
    }
    return tm;
}

int DBTime::Day() const
{
    return Local().tm_mday;
}

int DBTime::Mon() const
{
    return Local().tm_mon + 1;
}

int DBTime::Year() const
{
    return Local().tm_year + 1900;
}

int DBTime::Year1() const
{
    return Year() % 10;
}

int DBTime::Year2() const
{
    return Year() % 100;
}

int DBTime::Hour() const
{
    return Local().tm_hour;
}

int DBTime::Min() const
{
    return Local().tm_min;
}

int DBTime::Sec() const
{
    return Local().tm_sec;
}

int DBTime::GetDayOfWeek() const
{
    return Local().tm_wday + 1;
}

int DBTime::DayWeek() const
{
    int wday = Local().tm_wday;
    return wday == 0 ? 7 : wday;
}

bool DBTime::testJob() const
{
    int wday = Local().tm_wday;
    return wday >= 1 && wday <= 5;
}

int DBTime::TotDay() const
{
    if (IsEmpty())
        return 0;
    std::tm tm = Local();
    int year = tm.tm_year + 1900;
    return static_cast<int>(DaysBeforeYear(year) + DaysBeforeMonth(tm.tm_mon + 1, year) + tm.tm_mday - 1);
}

// --------------------------------------------------------- static helpers

void DBTime::SetClockForTest(std::time_t (*clock)())
{
    g_TestClock.store(clock, std::memory_order_relaxed);
}

DBTime DBTime::CurDateTime()
{
    return DBTime(Now());
}

DBTime DBTime::CurDate()
{
    std::tm tm = DBTime(Now()).Local();
    return FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, 0, 0);
}

DBTime DBTime::LastOperDay()
{
    // Step back by calendar days rather than by 86400 seconds, so that a day
    // of 23 or 25 hours (daylight saving) still lands on a midnight.
    std::tm tm = DBTime(Now()).Local();
    int year = tm.tm_year + 1900;
    int month = tm.tm_mon + 1;
    int day = tm.tm_mday - 1;
    DBTime t = FromParts(year, month, day, 0, 0, 0);
    for (int i = 0; i < 7 && !t.IsEmpty() && !t.testJob(); ++i)
        t = FromParts(year, month, --day, 0, 0, 0);
    return t;
}

int DBTime::MonDay(int month, int year)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && year % 4 == 0 && year != 0 && year != 1900)
        return 29;
    return kDays[month - 1];
}

int DBTime::TotlMon(DBTime a, DBTime b)
{
    if (a < b)
        return 0;
    std::tm ta = a.Local();
    std::tm tb = b.Local();
    int months = 12 * (ta.tm_year - tb.tm_year) + (ta.tm_mon - tb.tm_mon);
    if (ta.tm_mday > tb.tm_mday)
        ++months;
    return months;
}

int DBTime::Bias()
{
    std::time_t now = Now();
    std::tm utc{};
    std::tm local{};
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);
    // The UTC parts are read as a local time whose daylight saving the C
    // library decides, so in summer the bias includes the summer hour and
    // ToDATE(true, Bias()) stays the UTC wall-clock time all year.
    utc.tm_isdst = -1;
    std::time_t utcAsLocal = std::mktime(&utc);
    std::time_t localAsLocal = std::mktime(&local);
    return static_cast<int>((utcAsLocal - localAsLocal) / 60);
}

// -------------------------------------------------------------- arithmetic

DBTime DBTime::operator+(int days) const
{
    return DBTime(m_Time + static_cast<std::time_t>(days) * kSecondsPerDay);
}

DBTime DBTime::operator-(int days) const
{
    return DBTime(m_Time - static_cast<std::time_t>(days) * kSecondsPerDay);
}

DBTime DBTime::operator+(DBTimeSpan span) const
{
    return DBTime(m_Time + span.GetTotalSeconds());
}

DBTime DBTime::operator-(DBTimeSpan span) const
{
    return DBTime(m_Time - span.GetTotalSeconds());
}

DBTime& DBTime::operator+=(DBTimeSpan span)
{
    m_Time += span.GetTotalSeconds();
    return *this;
}

DBTime& DBTime::operator-=(DBTimeSpan span)
{
    m_Time -= span.GetTotalSeconds();
    return *this;
}

DBTimeSpan DBTime::operator-(const DBTime& other) const
{
    return DBTimeSpan(static_cast<std::int64_t>(m_Time - other.m_Time));
}

DBTime DBTime::AddHour(int n) const
{
    std::tm tm = Local();
    std::int64_t h = std::int64_t{tm.tm_hour} + n;
    // Whole days rounded down, so hour -1 is 23 o'clock of the day before.
    std::int64_t days = h >= 0 ? h / 24 : -((-h + 23) / 24);
    std::int64_t hour = h - 24 * days;
    // Moving by calendar days (not by 86400 seconds) keeps the right date
    // across a day of 23 or 25 hours.
    return FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday + days, hour, 0, 0);
}

DBTime DBTime::AddMon(int n) const
{
    std::tm tm = Local();
    std::int64_t index = (std::int64_t{tm.tm_year} + 1900) * 12 + tm.tm_mon + n;
    std::int64_t year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    std::int64_t month = index - year * 12 + 1;
    return FromParts(year, month, 1, 0, 0, 0);
}

DBTime DBTime::AddPeriod(int n) const
{
    std::tm tm = Local();
    std::int64_t day = tm.tm_mday;
    std::int64_t month = tm.tm_mon + 1;
    std::int64_t year = std::int64_t{tm.tm_year} + 1900;
    if (day == 31)
    {
        day = 1;
        if (month == 12)
        {
            month = 1;
            ++year;
        }
        else
        {
            ++month;
        }
    }
    std::int64_t index = year * 12 + (month - 1) + n;
    year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    month = index - year * 12 + 1;
    // Only February is short of a 29th or 30th: any other month keeps the day.
    if (month == 2 && (day == 30 || (day == 29 && year % 4 != 0)))
    {
        day = 1;
        month = 3;
    }
    return FromParts(year, month, day, 0, 0, 0);
}

// -------------------------------------------------------------- comparison

bool DBTime::operator<(const DBTime& other) const
{
    if (IsEmpty())
        return !other.IsEmpty();
    if (other.IsEmpty())
        return false;
    return m_Time < other.m_Time;
}

bool DBTime::operator<=(const DBTime& other) const
{
    if (IsEmpty())
        return true;
    if (other.IsEmpty())
        return false;
    return m_Time <= other.m_Time;
}

bool DBTime::operator>(const DBTime& other) const
{
    if (IsEmpty())
        return false;
    if (other.IsEmpty())
        return true;
    return m_Time > other.m_Time;
}

bool DBTime::operator>=(const DBTime& other) const
{
    if (IsEmpty())
        return other.IsEmpty();
    if (other.IsEmpty())
        return true;
    return m_Time >= other.m_Time;
}

bool DBTime::operator==(const DBTime& other) const
{
    // An empty stored time matches any reference time (see the class comment).
    if (IsEmpty())
        return true;
    if (other.IsEmpty())
        return false;
    return m_Time == other.m_Time;
}

bool DBTime::operator!=(const DBTime& other) const
{
    return !(*this == other);
}

int DBTime::FullCompare(const DBTime& other) const
{
    std::tm a = Local();
    std::tm b = other.Local();
    const int pa[6] = {a.tm_year, a.tm_mon, a.tm_mday, a.tm_hour, a.tm_min, a.tm_sec};
    const int pb[6] = {b.tm_year, b.tm_mon, b.tm_mday, b.tm_hour, b.tm_min, b.tm_sec};
    for (int i = 0; i < 6; ++i)
    {
        if (pa[i] > pb[i])
            return 1;
        if (pa[i] < pb[i])
            return -1;
    }
    return 0;
}

// -------------------------------------------------------------- text forms

DBString DBTime::DatString() const
{
    if (IsEmpty())
        return DBString(L"не задана");
    std::tm tm = Local();
    DBString s;
    s.Format(L"%02d %ls %d г.", tm.tm_mday, kMonthGenitive[tm.tm_mon], tm.tm_year + 1900);
    return s;
}

DBString DBTime::DatODBCString() const
{
    if (IsEmpty())
        return DBString(L"{ts '1900-01-01 00:00:00'}");
    std::tm tm = Local();
    DBString s;
    s.Format(L"{ts '%04d-%02d-%02d %02d:%02d:%02d'}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
             tm.tm_min, tm.tm_sec);
    return s;
}

DBString DBTime::DatShortString() const
{
    if (IsEmpty())
        return DBString(L"00.00.0000");
    std::tm tm = Local();
    DBString s;
    s.Format(L"%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    return s;
}

DBString DBTime::DatShort2String() const
{
    if (IsEmpty())
        return DBString(L"00.00.00");
    std::tm tm = Local();
    DBString s;
    s.Format(L"%02d.%02d.%02d", tm.tm_mday, tm.tm_mon + 1, (tm.tm_year + 1900) % 100);
    return s;
}

DBString DBTime::TimShortString() const
{
    if (IsEmpty())
        return DBString(L"00:00:00");
    std::tm tm = Local();
    DBString s;
    s.Format(L"%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return s;
}

DBString DBTime::DatTimString() const
{
    if (IsEmpty())
        return DBString(L"00.00.0000 00:00:00 ");
    std::tm tm = Local();
    DBString s;
    s.Format(L"%02d.%02d.%04d %02d:%02d:%02d ", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
             tm.tm_min, tm.tm_sec);
    return s;
}

std::string DBTime::DatTimStr() const
{
    if (IsEmpty())
        return "00.00.0000 00:00:00 ";
    std::tm tm = Local();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d ", tm.tm_mday, tm.tm_mon + 1,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string DBTime::DatTimForLog() const
{
    if (IsEmpty())
        return "00.00.0000 00:00.00";
    std::tm tm = Local();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d.%02d", tm.tm_mday, tm.tm_mon + 1,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// ---------------------------------------------------------------- OLE date

double DBTime::ToDATE(bool shift, int bias) const
{
    std::time_t t = m_Time;
    if (shift && __builtin_add_overflow(t, static_cast<std::time_t>(bias) * 60, &t))
        return 0.0;
    std::tm tm{};
    if (!LocalOf(t, tm))
        return 0.0;
    int year = tm.tm_year + 1900;
    int month = tm.tm_mon + 1;
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || tm.tm_mday < 1 ||
        tm.tm_mday > MonDay(month, year) || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
        return 0.0;
    std::int64_t days = 2 + DaysBeforeYear(year) + DaysBeforeMonth(month, year) + tm.tm_mday - 1;
    return static_cast<double>(days) + (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}

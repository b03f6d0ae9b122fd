// DBTime: the system's point in time, and DBTimeSpan, a duration.
//
// A DBTime holds the seconds of the C time type (since 1970-01-01 00:00:00
// UTC). The value 0 is the empty time: no time is set. Calendar parts and the
// text forms are those of the local time zone. Times built from calendar parts
// let the C library decide daylight saving, so a summer date read back from
// its text form is the same instant.
//
// Beware the comparison rules, which callers rely on:
//   - the empty time sorts before every other time (and equals another empty
//     time) under <, <=, >, >=;
//   - `a == b` is true whenever `a` (the left operand) is empty, whatever `b`
//     is, so a stored empty time counts as matching any reference time.
// `==` is therefore not symmetric: never use DBTime as a key of std::set or
// std::map, nor with std::find, without a comparator on GetTime().
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "text/DBString.h"

// A duration in whole seconds.
class DBTimeSpan
{
public:
    DBTimeSpan() = default;
    explicit DBTimeSpan(std::int64_t seconds) : m_Span(seconds) {}
    // days * 86400 + hours * 3600 + minutes * 60 + seconds
    DBTimeSpan(int days, int hours, int minutes, int seconds);

    std::int64_t GetTotalSeconds() const { return m_Span; }
    // Hours of the span within its day, truncated toward zero.
    int GetHours() const;

private:
    std::int64_t m_Span = 0;
};

class DBTime
{
public:
    DBTime() = default;
    // Seconds since the epoch as they stand (0 is the empty time).
    explicit DBTime(std::time_t seconds) : m_Time(seconds) {}
    // A local time from its parts (month 1 to 12). Parts out of range carry
    // over as the C library does (month 13 is January of the next year); a
    // result before the epoch, or one the C library cannot place, is empty.
    DBTime(int year, int month, int day, int hour, int minute, int second);
    // Local midnight of a date. Note the order: day, month, year.
    DBTime(int day, int month, int year);
    // From an OLE automation date (days since 30 December 1899, the fraction
    // being the time of day), rounded to the nearest second. When `shift` is
    // true the date holds UTC wall-clock time and `bias` (minutes, as Bias()
    // gives it) turns it into local time.
    DBTime(double date, bool shift, int bias);

    std::time_t GetTime() const { return m_Time; }
    bool IsEmpty() const { return m_Time == 0; }

    // Local calendar parts. The empty time reads as the epoch in local time.
    int Day() const;
    int Mon() const;   // 1 to 12
    int Year() const;
    int Year1() const; // year mod 10
    int Year2() const; // year mod 100
    int Hour() const;
    int Min() const;
    int Sec() const;
    int GetDayOfWeek() const; // 1 Sunday ... 7 Saturday
    int DayWeek() const;      // 1 Monday ... 7 Sunday
    bool testJob() const;     // Monday to Friday
    // Days from 1 January 1900 to the local date (leap years as the OLE
    // calendar counts them); 0 for the empty time.
    int TotDay() const;

    static DBTime CurDateTime();
    // Today's local midnight.
    static DBTime CurDate();
    // Local midnight of the last working day (Monday to Friday) before today.
    static DBTime LastOperDay();
    // Days in a month, February 29 when the year is divisible by 4 and is
    // neither 0 nor 1900; 0 for a month outside 1 to 12.
    static int MonDay(int month, int year);
    // Months from `b` to `a`, counting a started month; 0 when a < b.
    static int TotlMon(DBTime a, DBTime b);
    // Minutes by which UTC is ahead of local time now (-180 at UTC+3).
    static int Bias();

    // Arithmetic; the empty time is not treated specially.
    DBTime operator+(int days) const;
    DBTime operator-(int days) const;
    DBTime operator+(DBTimeSpan span) const;
    DBTime operator-(DBTimeSpan span) const;
    DBTime& operator+=(DBTimeSpan span);
    DBTime& operator-=(DBTimeSpan span);
    DBTimeSpan operator-(const DBTime& other) const;

    // Start of the hour `n` hours after this time's hour.
    DBTime AddHour(int n) const;
    // 00:00:00 on the first day of the month `n` months after this one.
    DBTime AddMon(int n) const;
    // Midnight of the date `n` months on. A 31st first moves to the 1st of the
    // next month; a 30th, or a 29th outside leap years, that lands in
    // February becomes 1 March.
    DBTime AddPeriod(int n) const;

    // See the class comment for the rules of the empty time.
    bool operator<(const DBTime& other) const;
    bool operator<=(const DBTime& other) const;
    bool operator>(const DBTime& other) const;
    bool operator>=(const DBTime& other) const;
    bool operator==(const DBTime& other) const;
    bool operator!=(const DBTime& other) const;
    // Compares the local year, month, day, hour, minute and second in this
    // order: 1 when this time is later, -1 when earlier, 0 when all are equal.
    int FullCompare(const DBTime& other) const;

    // Text forms of the local time; the empty time has fixed texts.
    DBString DatString() const;        // "05 марта 2024 г."
    DBString DatODBCString() const;    // "{ts '2024-03-05 14:07:09'}"
    DBString DatShortString() const;   // "05.03.2024"
    DBString DatShort2String() const;  // "05.03.24"
    DBString TimShortString() const;   // "14:07:09"
    DBString DatTimString() const;     // "05.03.2024 14:07:09 " (trailing blank)
    std::string DatTimStr() const;     // the same in UTF-8
    std::string DatTimForLog() const;  // "05.03.2024 14:07.09"

    // OLE automation date of this time; with `shift` true, of the time moved
    // by `bias` minutes (UTC wall-clock time when bias is Bias()). 0.0 when
    // the local date lies outside the years 1900 to 9999.
    double ToDATE(bool shift, int bias) const;

    // Test seam: replaces the clock behind CurDateTime, CurDate and
    // LastOperDay (null restores the system clock). Not for use while other
    // threads read the clock.
    static void SetClockForTest(std::time_t (*clock)());

private:
    // Local broken-down time of this value; the epoch's when the C library
    // cannot convert it.
    std::tm Local() const;
    // Local time from parts, daylight saving decided by the C library; the
    // empty time when before the epoch or not representable.
    static DBTime FromParts(std::int64_t year, std::int64_t month, std::int64_t day,
                            std::int64_t hour, std::int64_t minute, std::int64_t second);

    std::time_t m_Time = 0;
};

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeCalendar.h"

#include <typeinfo>

namespace
{
using namespace QoXSDateTimeText;

QoSymbol CalendarText(const std::string& text)
{
    return QoXSDatatypeText::FromAscii(text.data(), text.size());
}

// A two-digit field followed by the given separator (0: nothing required after it).
bool ReadTwoDigits(const char16_t* text, size_t& i, uint8_t& field, char16_t separator)
{
    uint32_t v = 0;
    size_t count = 0;
    if (!ScanDigitsField(text, i, v, count) || count != 2)
        return false;
    field = static_cast<uint8_t>(v);
    if (separator == 0)
        return true;
    if (text[i] != separator)
        return false;
    ++i;
    return true;
}

bool ReadYear(const char16_t* text, size_t& i, QoXSDateTimeFields& f)
{
    int32_t year = 0;
    size_t count = 0;
    const size_t start = i;
    if (!ScanSignedDigitsField(text, i, year, count) || !CheckYearDigits(year, text + start, count))
        return false;
    f.year = year;
    return true;
}

// Seconds with exactly two integer digits and, after a point, at least one digit.
bool ReadSeconds(const char16_t* text, size_t& i, double& seconds)
{
    const size_t start = i;
    size_t count = 0;
    if (!ScanSecondsField(text, i, seconds, count) || count < 2)
        return false;
    const char16_t after = text[start + 2];
    if (after != 0 && after != u'.' && after != u'-' && after != u'+' && after != u'Z')
        return false;
    return !(after == u'.' && count == 3);
}

// Texts have no year 0: -0001 is the year before 0001. A value that moves across that boundary
// (a zone, 24:00:00, a step) skips the year 0 of the arithmetic, so that its canonical text reads
// back. Records without a year (0 before the move) are left as the arithmetic leaves them.
void AddSkippingYearZero(QoXSDateTimeFields& f, const QoXSDurationFields& d)
{
    const int64_t from = f.year;
    AddDurationToDateTime(f, d);
    if (from > 0 && f.year <= 0)
        --f.year;
    else if (from < 0 && f.year >= 0)
        ++f.year;
}

template <typename T> void AddOne(QoXSDateTimeFields& f, bool up, T QoXSDurationFields::*field)
{
    QoXSDurationFields d;
    d.negative = !up;
    d.*field = 1;
    AddSkippingYearZero(f, d);
}

// Seconds rounded for printing; a value that rounds up to the next minute carries into it.
QoXSDateTimeFields RoundedForPrinting(QoXSDateTimeFields f, bool sixDecimals, double& rounded)
{
    rounded = RoundSeconds(f.seconds, sixDecimals);
    if ((rounded >= 60 && f.seconds < 60) || rounded >= 61)
    {
        f.seconds = 0;
        AddOne(f, true, &QoXSDurationFields::minutes);
        rounded -= 60;
    }
    return f;
}
} // namespace

// --- the common part -----------------------------------------------------------------------------------

bool QoXSDatatypeCalendar::IsValidText(const char16_t* text) const
{
    return TakesText(NewOfSameType(), text);
}

int QoXSDatatypeCalendar::Compare(const QoXSDatatype* other) const
{
    if (other == nullptr || typeid(*other) != typeid(*this))
        return QoXSIncomparable;
    return static_cast<int>(
        CompareDateTimes(CompareRecord(), static_cast<const QoXSDatatypeCalendar*>(other)->CompareRecord()));
}

QoSymbol QoXSDatatypeCalendar::GetSampleText() const
{
    QoXSDatatypeCalendar* probe = NewOfSameType();
    QoXSDateTimeFields f;
    probe->SetFields(GetSampleValue(f), true);
    QoSymbol text = probe->CachedValueText();
    delete probe;
    return text;
}

bool QoXSDatatypeCalendar::SetFields(const QoXSDateTimeFields& fields, bool clearLexical)
{
    if (clearLexical)
        ClearLexical();
    ClearCachedValueText();
    written = value = fields;
    SetValid(CheckValue(nullptr));
    return IsValid();
}

bool QoXSDatatypeCalendar::ParseZone(size_t& i, bool shiftValue, QoXSDurationFields* shift,
                                     const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    written.zone = NoTimeZone();
    if (text[i] == 0)
    {
        value = written;
        return true;
    }
    if (text[i] == u'Z')
    {
        written.zone.present = true;
        value = written;
        if (text[++i] != 0)
            return FailAtIndex(errorPosition, i);
        return true;
    }
    const char16_t sign = text[i];
    QoXSDurationFields s;
    if (!ParseTimeZoneSuffix(text, i, s))
        return FailAtIndex(errorPosition, i);
    written.zone.present = true;
    written.zone.negative = sign == u'-';
    written.zone.hours = static_cast<uint8_t>(s.hours);
    written.zone.minutes = static_cast<uint8_t>(s.minutes);
    value = written;
    if (shiftValue)
        AddSkippingYearZero(value, s);
    if (shift)
        *shift = s;
    return true;
}

void QoXSDatatypeCalendar::StepClock(bool up, const QoXSDatatype* limit, unsigned acceptMask, bool dropDays)
{
    const auto* l = dynamic_cast<const QoXSDatatypeCalendar*>(limit);
    auto moved = [&](auto field)
    {
        QoXSDatatypeCalendar* t = static_cast<QoXSDatatypeCalendar*>(Clone());
        AddOne(t->value, up, field);
        return t;
    };
    auto accepted = [&](const QoXSDatatypeCalendar* t)
    { return limit == nullptr || (static_cast<unsigned>(t->Compare(limit)) & acceptMask) != 0; };
    QoXSDatatypeCalendar* t = moved(&QoXSDurationFields::minutes);
    if (!accepted(t))
    {
        delete t;
        t = moved(&QoXSDurationFields::seconds);
        if (!accepted(t))
        {
            delete t;
            t = static_cast<QoXSDatatypeCalendar*>(Clone());
            if (l != nullptr)
                t->value.seconds = (value.seconds + l->value.seconds) / 2;
        }
    }
    QoXSDateTimeFields next = t->value;
    delete t;
    if (dropDays)
        next.year = value.year, next.month = value.month, next.day = value.day;
    value = next;
    ClearCachedValueText();
}

// --- gMonth ----------------------------------------------------------------------------------------------

bool QoXSDatatype_gMonth::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    written = QoXSDateTimeFields();
    if (text[0] != u'-')
        return FailAtIndex(errorPosition, 0);
    if (text[1] != u'-')
        return FailAtIndex(errorPosition, 1);
    size_t i = 2;
    if (!ReadTwoDigits(text, i, written.month, 0))
        return FailAtIndex(errorPosition, i);
    if (text[i] == u'-' && text[i + 1] == u'-')
        i += 2;
    return ParseZone(i, false, nullptr, errorPosition);
}

bool QoXSDatatype_gMonth::CheckValue(const char16_t**)
{
    return written.month >= 1 && written.month <= 12;
}

QoSymbol QoXSDatatype_gMonth::GetValueText() const
{
    std::string out = "--";
    AppendTwoDigits(out, written.month);
    AppendZoneAsWritten(out, written.zone);
    return CalendarText(out);
}

QoXSDateTimeFields QoXSDatatype_gMonth::CompareRecord() const
{
    QoXSDateTimeFields r;
    r.year = value.month;
    r.month = value.zone.present ? 1 : 0;
    return r;
}

void QoXSDatatype_gMonth::StepValue(bool up, const QoXSDatatype*, unsigned)
{
    const int m = value.month + (up ? 1 : -1);
    written.month = value.month = static_cast<uint8_t>(m > 12 ? 1 : m < 1 ? 12 : m);
    ClearCachedValueText();
}

QoXSDateTimeFields& QoXSDatatype_gMonth::GetSampleValue(QoXSDateTimeFields& f) const
{
    f = QoXSDateTimeFields();
    f.month = 12;
    return f;
}

// --- gDay ------------------------------------------------------------------------------------------------

bool QoXSDatatype_gDay::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    written = QoXSDateTimeFields();
    for (size_t k = 0; k < 3; ++k)
        if (text[k] != u'-')
            return FailAtIndex(errorPosition, k);
    size_t i = 3;
    if (!ReadTwoDigits(text, i, written.day, 0))
        return FailAtIndex(errorPosition, i);
    return ParseZone(i, false, nullptr, errorPosition);
}

bool QoXSDatatype_gDay::CheckValue(const char16_t**)
{
    return written.day >= 1 && written.day <= 31;
}

QoSymbol QoXSDatatype_gDay::GetValueText() const
{
    std::string out = "---";
    AppendTwoDigits(out, written.day);
    AppendZoneAsWritten(out, written.zone);
    return CalendarText(out);
}

QoXSDateTimeFields QoXSDatatype_gDay::CompareRecord() const
{
    QoXSDateTimeFields r;
    r.hour = value.day;
    r.zone.present = value.zone.present;
    return r;
}

void QoXSDatatype_gDay::StepValue(bool up, const QoXSDatatype*, unsigned)
{
    QoXSDateTimeFields f;
    f.day = value.day;
    AddOne(f, up, &QoXSDurationFields::days);
    written.day = value.day = f.day;
    ClearCachedValueText();
}

QoXSDateTimeFields& QoXSDatatype_gDay::GetSampleValue(QoXSDateTimeFields& f) const
{
    f = QoXSDateTimeFields();
    f.day = 17;
    return f;
}

// --- gMonthDay -------------------------------------------------------------------------------------------

bool QoXSDatatype_gMonthDay::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    written = QoXSDateTimeFields();
    for (size_t k = 0; k < 2; ++k)
        if (text[k] != u'-')
            return FailAtIndex(errorPosition, k);
    size_t i = 2;
    if (!ReadTwoDigits(text, i, written.month, u'-') || !ReadTwoDigits(text, i, written.day, 0))
        return FailAtIndex(errorPosition, i);
    return ParseZone(i, false, nullptr, errorPosition);
}

bool QoXSDatatype_gMonthDay::CheckValue(const char16_t**)
{
    return IsValidDate(4, written.month, written.day);
}

QoSymbol QoXSDatatype_gMonthDay::GetValueText() const
{
    std::string out = "--";
    AppendTwoDigits(out, written.month);
    out += '-';
    AppendTwoDigits(out, written.day);
    AppendZoneAsWritten(out, written.zone);
    return CalendarText(out);
}

QoXSDateTimeFields QoXSDatatype_gMonthDay::CompareRecord() const
{
    QoXSDateTimeFields r;
    r.year = value.month;
    r.month = value.day;
    r.day = value.zone.present ? 1 : 0;
    return r;
}

void QoXSDatatype_gMonthDay::StepValue(bool up, const QoXSDatatype*, unsigned)
{
    QoXSDateTimeFields f;
    f.month = value.month;
    f.day = value.day;
    AddOne(f, up, &QoXSDurationFields::days);
    written.month = value.month = f.month;
    written.day = value.day = f.day;
    ClearCachedValueText();
}

QoXSDateTimeFields& QoXSDatatype_gMonthDay::GetSampleValue(QoXSDateTimeFields& f) const
{
    f = QoXSDateTimeFields();
    f.month = 12;
    f.day = 17;
    return f;
}

// --- gYear -----------------------------------------------------------------------------------------------

bool QoXSDatatype_gYear::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    written = QoXSDateTimeFields();
    size_t i = 0;
    if (!ReadYear(text, i, written))
        return FailAtIndex(errorPosition, i);
    return ParseZone(i, false, nullptr, errorPosition);
}

bool QoXSDatatype_gYear::CheckValue(const char16_t**)
{
    // There is no year 0 in these calendars.
    return written.year != 0;
}

QoSymbol QoXSDatatype_gYear::GetValueText() const
{
    std::string out;
    AppendYear(out, written.year);
    AppendZoneAsWritten(out, written.zone);
    return CalendarText(out);
}

QoXSDateTimeFields QoXSDatatype_gYear::CompareRecord() const
{
    QoXSDateTimeFields r;
    r.year = value.year;
    r.zone.present = value.zone.present;
    return r;
}

void QoXSDatatype_gYear::StepValue(bool up, const QoXSDatatype*, unsigned)
{
    int64_t y = value.year + (up ? 1 : -1);
    if (y == 0)
        y += up ? 1 : -1;
    written.year = value.year = y;
    ClearCachedValueText();
}

QoXSDateTimeFields& QoXSDatatype_gYear::GetSampleValue(QoXSDateTimeFields& f) const
{
    f = QoXSDateTimeFields();
    f.year = 2001;
    return f;
}

// --- gYearMonth ------------------------------------------------------------------------------------------

bool QoXSDatatype_gYearMonth::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    written = QoXSDateTimeFields();
    size_t i = 0;
    if (!ReadYear(text, i, written) || text[i] != u'-')
        return FailAtIndex(errorPosition, i);
    ++i;
    if (!ReadTwoDigits(text, i, written.month, 0) || written.month < 1 || written.month > 12)
        return FailAtIndex(errorPosition, i);
    return ParseZone(i, false, nullptr, errorPosition);
}

bool QoXSDatatype_gYearMonth::CheckValue(const char16_t**)
{
    return written.year != 0;
}

QoSymbol QoXSDatatype_gYearMonth::GetValueText() const
{
    std::string out;
    AppendYear(out, written.year);
    out += '-';
    AppendTwoDigits(out, written.month);
    AppendZoneAsWritten(out, written.zone);
    return CalendarText(out);
}

QoXSDateTimeFields QoXSDatatype_gYearMonth::CompareRecord() const
{
    QoXSDateTimeFields r;
    r.year = value.year;
    r.month = value.month;
    r.zone.present = value.zone.present;
    return r;
}

void QoXSDatatype_gYearMonth::StepValue(bool up, const QoXSDatatype*, unsigned)
{
    int64_t y = value.year, m = value.month + (up ? 1 : -1);
    if (m > 12)
        m = 1, ++y;
    else if (m < 1)
        m = 12, --y;
    if (y == 0)
        y += up ? 1 : -1;
    written.year = value.year = y;
    written.month = value.month = static_cast<uint8_t>(m);
    ClearCachedValueText();
}

QoXSDateTimeFields& QoXSDatatype_gYearMonth::GetSampleValue(QoXSDateTimeFields& f) const
{
    f = QoXSDateTimeFields();
    f.year = 2001;
    f.month = 12;
    return f;
}

// --- date ------------------------------------------------------------------------------------------------

bool QoXSDatatype_date::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    written = QoXSDateTimeFields();
    size_t i = 0;
    if (!ReadYear(text, i, written) || text[i] != u'-')
        return FailAtIndex(errorPosition, i);
    ++i;
    if (!ReadTwoDigits(text, i, written.month, u'-') || !ReadTwoDigits(text, i, written.day, 0))
        return FailAtIndex(errorPosition, i);
    // A zone offset moves the date's first instant to UTC; the hour is dropped.
    if (!ParseZone(i, true, nullptr, errorPosition))
        return false;
    value.hour = value.minute = 0;
    value.seconds = 0;
    return true;
}

bool QoXSDatatype_date::CheckValue(const char16_t**)
{
    return IsValidDate(written.year, written.month, written.day);
}

QoSymbol QoXSDatatype_date::GetValueText() const
{
    std::string out;
    AppendYear(out, written.year);
    out += '-';
    AppendTwoDigits(out, written.month);
    out += '-';
    AppendTwoDigits(out, written.day);
    AppendZoneFolded(out, written.zone);
    return CalendarText(out);
}

QoXSDateTimeFields QoXSDatatype_date::CompareRecord() const
{
    QoXSDateTimeFields r;
    r.year = value.year;
    r.month = value.month;
    r.day = value.day;
    r.zone.present = value.zone.present;
    return r;
}

void QoXSDatatype_date::StepValue(bool up, const QoXSDatatype*, unsigned)
{
    AddOne(value, up, &QoXSDurationFields::days);
    AddOne(written, up, &QoXSDurationFields::days);
    ClearCachedValueText();
}

QoXSDateTimeFields& QoXSDatatype_date::GetSampleValue(QoXSDateTimeFields& f) const
{
    f = QoXSDateTimeFields();
    f.year = 1967;
    f.month = 8;
    f.day = 13;
    return f;
}

// --- time ------------------------------------------------------------------------------------------------

bool QoXSDatatype_time::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    written = QoXSDateTimeFields();
    size_t i = 0;
    if (!ReadTwoDigits(text, i, written.hour, u':') || !ReadTwoDigits(text, i, written.minute, u':') ||
        !ReadSeconds(text, i, written.seconds))
        return FailAtIndex(errorPosition, i);
    if (written.hour == 24 && (written.minute != 0 || written.seconds != 0))
        return FailAtIndex(errorPosition, i);
    if (written.hour == 24)
        written.hour = 0;
    if (!ParseZone(i, true, nullptr, errorPosition))
        return false;
    // The day carry of a zone offset is dropped.
    value.year = value.month = value.day = 0;
    return true;
}

bool QoXSDatatype_time::CheckValue(const char16_t**)
{
    return IsValidTimeOfDay(written.hour, written.minute, written.seconds) &&
           IsValidTimeOfDay(value.hour, value.minute, value.seconds);
}

QoSymbol QoXSDatatype_time::GetValueText() const
{
    double seconds = 0;
    const QoXSDateTimeFields f = RoundedForPrinting(value, true, seconds);
    std::string out;
    AppendTwoDigits(out, f.hour);
    out += ':';
    AppendTwoDigits(out, f.minute);
    out += ':';
    AppendSeconds(out, seconds, true, true);
    if (value.zone.present)
        out += 'Z';
    return CalendarText(out);
}

QoXSDateTimeFields QoXSDatatype_time::CompareRecord() const
{
    QoXSDateTimeFields r = value;
    r.year = r.month = r.day = 1;
    r.zone = NoTimeZone();
    r.zone.present = value.zone.present;
    return r;
}

void QoXSDatatype_time::StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask)
{
    StepClock(up, limit, acceptMask, true);
}

QoXSDateTimeFields& QoXSDatatype_time::GetSampleValue(QoXSDateTimeFields& f) const
{
    f = QoXSDateTimeFields();
    f.hour = 14;
    f.minute = 20;
    f.zone = {true, true, 5, 0};
    return f;
}

// --- dateTime --------------------------------------------------------------------------------------------

bool QoXSDatatype_dateTime::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    if (text[0] == 0)
        return false;
    written = QoXSDateTimeFields();
    size_t i = 0;
    if (!ReadYear(text, i, written) || text[i] != u'-')
        return FailAtIndex(errorPosition, i);
    ++i;
    if (!ReadTwoDigits(text, i, written.month, u'-') || !ReadTwoDigits(text, i, written.day, u'T') ||
        !ReadTwoDigits(text, i, written.hour, u':') || !ReadTwoDigits(text, i, written.minute, u':') ||
        !ReadSeconds(text, i, written.seconds))
        return FailAtIndex(errorPosition, i);
    if (written.hour == 24 && (written.minute != 0 || written.seconds != 0))
        return FailAtIndex(errorPosition, i);
    if (!ParseZone(i, true, nullptr, errorPosition))
        return false;
    if (written.hour == 24)
    {
        // 24:00:00 is the first instant of the next day, in both field sets.
        if (!value.zone.present || (value.zone.hours == 0 && value.zone.minutes == 0))
            AddSkippingYearZero(value, QoXSDurationFields());
        AddSkippingYearZero(written, QoXSDurationFields());
    }
    return true;
}

bool QoXSDatatype_dateTime::CheckValue(const char16_t**)
{
    return IsValidDate(written.year, written.month, written.day) &&
           IsValidTimeOfDay(written.hour, written.minute, written.seconds) &&
           IsValidTimeOfDay(value.hour, value.minute, value.seconds);
}

QoSymbol QoXSDatatype_dateTime::GetValueText() const
{
    double seconds = 0;
    const QoXSDateTimeFields f = RoundedForPrinting(value, false, seconds);
    std::string out;
    AppendYear(out, f.year);
    out += '-';
    AppendTwoDigits(out, f.month);
    out += '-';
    AppendTwoDigits(out, f.day);
    out += 'T';
    AppendTwoDigits(out, f.hour);
    out += ':';
    AppendTwoDigits(out, f.minute);
    out += ':';
    AppendSeconds(out, seconds, false, true);
    if (value.zone.present)
        out += 'Z';
    return CalendarText(out);
}

QoXSDateTimeFields QoXSDatatype_dateTime::CompareRecord() const
{
    QoXSDateTimeFields r = value;
    r.zone = NoTimeZone();
    r.zone.present = value.zone.present;
    return r;
}

void QoXSDatatype_dateTime::StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask)
{
    StepClock(up, limit, acceptMask, false);
}

QoXSDateTimeFields& QoXSDatatype_dateTime::GetSampleValue(QoXSDateTimeFields& f) const
{
    f = QoXSDateTimeFields();
    f.year = 2001;
    f.month = 12;
    f.day = 17;
    f.hour = 9;
    f.minute = 30;
    f.seconds = 47.0;
    f.zone = {true, true, 5, 0};
    return f;
}

void QoXSDatatype_dateTime::AddDuration(const QoXSDurationFields& duration)
{
    AddSkippingYearZero(value, duration);
    ClearCachedValueText();
}

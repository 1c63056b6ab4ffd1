/*
 * Parses, prints, compares and steps durations held as a sign, five whole counts and a seconds
 * value. Parse fills a local record, carries it into normal form and stores it only on success;
 * SetFields stores a record as given. Comparison adds both durations to fixed dates, because a
 * month has no fixed length in days, and so two durations may have no order. StepValue relies on
 * that comparison to find a value between the current one and a limit, and stores its result
 * through SetFields, which drops the old texts.
 */
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDuration.h"

#include <charconv>
#include <cmath>
#include <string>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeCalendar.h"

namespace
{
bool IsZeroDuration(const QoXSDurationFields& d)
{
    // The sign is not looked at, so a zero marked negative also counts as zero.
    return d.years == 0 && d.months == 0 && d.days == 0 && d.hours == 0 && d.minutes == 0 && d.seconds == 0;
}

// Carries seconds into minutes, minutes into hours, hours into days and months into years; days
// never into months. The seconds carry stops where 64-bit minutes end.
void NormaliseDuration(QoXSDurationFields& d)
{
    // The order matters, since each carry feeds the next: 3725 seconds become 62 minutes and 5
    // seconds, then 1 hour, 2 minutes and 5 seconds. The cap keeps the cast to a 64-bit integer in
    // range; seconds beyond it stay in the seconds field.
    if (d.seconds >= 60)
    {
        const double q = std::min(std::floor(d.seconds / 60), 1.0e15);
        d.minutes += static_cast<uint64_t>(q);
        d.seconds -= 60 * q;
    }
    if (d.minutes >= 60)
        d.hours += d.minutes / 60, d.minutes %= 60;
    if (d.hours >= 24)
        d.days += d.hours / 24, d.hours %= 24;
    if (d.months >= 12)
        d.years += d.months / 12, d.months %= 12;
}

void AppendCount(std::string& out, uint64_t n, char designator)
{
    // Zero counts are left out entirely, designator included.
    if (n == 0)
        return;
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, n);
    out.append(buffer, r.ptr);
    out += designator;
}

unsigned ShareBit(int result, unsigned mask)
{
    return static_cast<unsigned>(result) & mask;
}
} // namespace

bool QoXSDatatype_duration::IsValidText(const char16_t* text) const
{
    // Builds a temporary duration from the text and asks whether it came out valid; this object is
    // not touched.
    return QoXSDatatype_duration(QoSymbol(text)).IsValid();
}

const QoSymbol& QoXSDatatype_duration::GetTypeName() const
{
    return QoXSDatatypeText::TypeNameSymbol(QoXSDuration);
}

int QoXSDatatype_duration::Compare(const QoXSDatatype* other) const
{
    const auto* o = dynamic_cast<const QoXSDatatype_duration*>(other);
    // The result is passed on unchanged, so CompareDurations has to answer in the same codes as
    // the other Compare methods.
    return o == nullptr ? QoXSIncomparable : static_cast<int>(CompareDurations(fields, o->fields));
}

QoSymbol QoXSDatatype_duration::GetSampleText() const
{
    QoXSDatatype_duration sample;
    QoXSDurationFields record;
    // GetSampleValue fills the local record and returns a reference to it, which SetFields copies.
    // The text comes out as "P1Y2M3DT10H30M".
    sample.SetFields(GetSampleValue(record), true);
    return sample.CachedValueText();
}

QoXSDurationFields& QoXSDatatype_duration::GetSampleValue(QoXSDurationFields& record) const
{
    record = QoXSDurationFields();
    record.years = 1;
    record.months = 2;
    record.days = 3;
    record.hours = 10;
    record.minutes = 30;
    return record;
}

bool QoXSDatatype_duration::SetFields(const QoXSDurationFields& record, bool clearLexical)
{
    if (clearLexical)
        ClearLexical();
    // Counts are not normalised here: 90 minutes set this way print as "PT90M", whereas "PT90M"
    // read by Parse is stored as 1 hour 30 minutes.
    ClearCachedValueText();
    fields = record;
    SetValid(CheckValue(nullptr));
    return IsValid();
}

bool QoXSDatatype_duration::Parse(const char16_t** errorPosition)
{
    const char16_t* text = LexicalChars();
    // Empty text fails without reporting a position.
    if (text[0] == 0)
        return false;
    QoXSDurationFields d;
    size_t i = 0;
    if (text[i] == u'-')
        d.negative = true, ++i;
    if (text[i] != u'P')
        return FailAtIndex(errorPosition, i);
    ++i;
    if (text[i] == 0)
        return FailAtIndex(errorPosition, i);
    bool inTime = false;
    // The rank only grows within the date part or the time part, which forces the order of the
    // designators and forbids repeats. In "P1M1Y" the month sets it to 2, so the year, which needs
    // 0, fails at index 4.
    int rank = 0;
    while (text[i] != 0)
    {
        if (text[i] == u'T')
        {
            if (inTime)
                return FailAtIndex(errorPosition, i);
            ++i;
            if (text[i] == 0)
                return FailAtIndex(errorPosition, i);
            inTime = true;
            // The time part starts its own order, so 'M' can come again, now as minutes. A second
            // 'T', or a 'T' with nothing after it, is refused.
            rank = 0;
            continue;
        }
        const size_t start = i;
        uint32_t count = 0;
        size_t digits = 0;
        double seconds = 0;
        bool fractional = false;
        // A field that is not a plain whole number is rewound and read again as seconds, which is
        // allowed only after 'T' and before any seconds were read. A point with no digit after it,
        // as in "1.S", is refused.
        if (!ScanDigitsField(text, i, count, digits) || text[i] == u'.')
        {
            i = start;
            if (!inTime || rank > 2)
                return FailAtIndex(errorPosition, i);
            if (!ScanSecondsField(text, i, seconds, digits) || text[i - 1] == u'.' || text[i] != u'S')
                return FailAtIndex(errorPosition, i);
            fractional = true;
        }
        // Digits without a designator, as in "P1", end here.
        if (text[i] == 0)
            return FailAtIndex(errorPosition, i);
        const char16_t designator = text[i];
        if (designator == u'Y' && !inTime && rank == 0)
            d.years = count, rank = 1;
        else if (designator == u'M' && rank <= 1 && !inTime)
            d.months = count, rank = 2;
        else if (designator == u'M' && rank <= 1 && inTime)
            d.minutes = count, rank = 2;
        else if (designator == u'D' && !inTime && rank <= 2)
            d.days = count, rank = 3;
        else if (designator == u'H' && inTime && rank == 0)
            d.hours = count, rank = 1;
        else if (designator == u'S' && inTime && rank <= 2)
            d.seconds = fractional ? seconds : count, rank = 3;
        else
            return FailAtIndex(errorPosition, i);
        if (fractional && designator != u'S')
            return FailAtIndex(errorPosition, i);
        ++i;
    }
    NormaliseDuration(d);
    // Until this line only the local record was written, so a failed parse leaves the old value
    // intact. The lexical text is cleared last, once nothing reads from it any more.
    fields = d;
    ClearLexical();
    return true;
}

QoSymbol QoXSDatatype_duration::GetValueText() const
{
    QoXSDurationFields d = fields;
    // Seconds are rounded before printing, and a round minute carries into the minutes.
    double seconds = QoXSDateTimeText::RoundSeconds(d.seconds, false);
    // If the seconds round to 60 with 59 minutes set, the text gains an hour instead of showing 60
    // seconds. The stored fields are not changed.
    if (seconds >= 60)
    {
        d.seconds = seconds;
        NormaliseDuration(d);
        seconds = QoXSDateTimeText::RoundSeconds(d.seconds, false);
    }
    std::string out = d.negative ? "-P" : "P";
    const size_t start = out.size();
    AppendCount(out, d.years, 'Y');
    AppendCount(out, d.months, 'M');
    AppendCount(out, d.days, 'D');
    // Tests the rounded seconds, so a fraction that rounds to zero does not leave a bare 'T'
    // behind.
    if (d.hours != 0 || d.minutes != 0 || seconds > 0)
    {
        out += 'T';
        AppendCount(out, d.hours, 'H');
        AppendCount(out, d.minutes, 'M');
        if (seconds > 0)
        {
            QoXSDateTimeText::AppendSeconds(out, seconds, false, false);
            out += 'S';
        }
    }
    // Nothing was appended after the 'P', so zero is written as "PT0S".
    if (out.size() == start)
        out += "T0S";
    return QoXSDatatypeText::FromAscii(out.data(), out.size());
}

unsigned CompareDurations(const QoXSDurationFields& a, const QoXSDurationFields& b)
{
    // The start months differ in length. P1M equals P30D from September 1696 but is less from
    // February 1697, so the pair has no order; P1M against P32D is less from all four.
    static const int64_t references[4][2] = {{1696, 9}, {1697, 2}, {1903, 3}, {1903, 7}};
    unsigned first = 0;
    for (const auto& reference : references)
    {
        QoXSDateTimeFields x;
        x.year = reference[0];
        x.month = static_cast<uint8_t>(reference[1]);
        x.day = 1;
        QoXSDateTimeFields y = x;
        AddDurationToDateTime(x, a);
        AddDurationToDateTime(y, b);
        const unsigned r = CompareDateTimes(x, y);
        // Here first == 0 means that no reference has been tried yet. One unordered pair, or one
        // result that differs from the earlier ones, settles the answer as 1.
        if (r == 1 || (first != 0 && r != first))
            return 1;
        first = r;
    }
    return first;
}

void QoXSDatatype_duration::StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask)
{
    QoXSDurationFields t = fields;
    const auto* l = dynamic_cast<const QoXSDatatype_duration*>(limit);
    if (l == nullptr)
    {
        // Without a limit, a step away from zero keeps only the years plus one: P1Y2M3D goes up to
        // P2Y. A step towards zero takes one from the largest nonzero field, so P1Y2M goes down to
        // P2M.
        const bool awayFromZero = up != fields.negative && !IsZeroDuration(fields);
        if (awayFromZero)
        {
            t = QoXSDurationFields();
            t.negative = fields.negative;
            t.years = fields.years + 1;
        }
        else if (t.years)
            --t.years;
        else if (t.months)
            --t.months;
        else if (t.days)
            --t.days;
        else if (t.hours)
            --t.hours;
        else if (t.minutes)
            --t.minutes;
        else if (t.seconds == 0)
        {
            // Zero steps to one second, signed by the direction.
            t.seconds = 1;
            t.negative = !up;
        }
        else
            t.seconds = t.seconds == std::floor(t.seconds) ? t.seconds - 1 : std::floor(t.seconds);
    }
    else if (fields.negative != l->fields.negative)
        t = QoXSDurationFields();
    else
    {
        // The base is the end nearer to zero, provided the limit lies in the step direction, so
        // adding to a field always moves from it towards the other end. The first mask judges the
        // candidate against the base, the second against the other end; acceptMask goes to
        // whichever is the limit, and a strict order to whichever is the current value.
        const bool negative = fields.negative;
        const QoXSDurationFields& base = (up != negative) ? fields : l->fields;
        const QoXSDurationFields& otherRecord = (up != negative) ? l->fields : fields;
        unsigned firstMask, secondMask;
        if (!negative && up)
            firstMask = QoXSGreater, secondMask = acceptMask;
        else if (!negative)
            firstMask = acceptMask, secondMask = QoXSLess;
        else if (up)
            firstMask = acceptMask, secondMask = QoXSGreater;
        else
            firstMask = QoXSLess, secondMask = acceptMask;
        uint64_t QoXSDurationFields::*counts[] = {&QoXSDurationFields::years, &QoXSDurationFields::months,
                                                  &QoXSDurationFields::days, &QoXSDurationFields::hours,
                                                  &QoXSDurationFields::minutes};
        bool found = false;
        // Tries the largest unit first and takes the first that fits. From P1Y up to a limit of
        // P1Y6M, P2Y is too much, so P1Y1M is chosen. Seconds are a separate case because they are
        // not a 64-bit count.
        for (int k = 0; k < 6 && !found; ++k)
        {
            QoXSDurationFields candidate = base;
            if (k < 5)
                candidate.*counts[k] += 1;
            else
                candidate.seconds += 1;
            found = ShareBit(static_cast<int>(CompareDurations(candidate, base)), firstMask) &&
                    ShareBit(static_cast<int>(CompareDurations(candidate, otherRecord)), secondMask);
            if (found)
                t = candidate;
        }
        // No whole unit fits, so the seconds are halved between the ends: PT1S and PT1.5S give
        // 1.25. If the other end has zero seconds, 60 stands in for them: PT59.5S and PT1M give
        // 59.75.
        if (!found)
        {
            t = base;
            t.seconds =
                otherRecord.seconds != 0 ? (otherRecord.seconds + base.seconds) / 2 : (base.seconds + 60) / 2;
        }
    }
    // Stepping down to zero from the negative side would otherwise leave a negative zero.
    if (IsZeroDuration(t))
        t.negative = false;
    SetFields(t, true);
}

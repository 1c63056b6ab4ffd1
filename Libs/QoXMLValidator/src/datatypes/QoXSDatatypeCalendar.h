#pragma once

// The eight date and time types: gMonth, gDay, gMonthDay, gYear, gYearMonth, date, time and
// dateTime. Each keeps the fields as written and the value fields (for date, time and dateTime
// brought to UTC when a zone offset was written) and compares through dateTime records.

#include "Libs/QoXMLValidator/src/datatypes/QoXSDateTimeFields.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

// The common part of the eight classes; each class says how it reads, checks, prints and steps.
class QoXSDatatypeCalendar : public QoXSDatatype
{
public:
    bool IsValidText(const char16_t* text) const override;
    int Compare(const QoXSDatatype* other) const override;
    QoSymbol GetSampleText() const override;
    virtual QoXSDateTimeFields& GetSampleValue(QoXSDateTimeFields& fields) const = 0;

    // Both field sets take the record as given; no zone is applied.
    bool SetFields(const QoXSDateTimeFields& fields, bool clearLexical);
    const QoXSDateTimeFields& GetWrittenFields() const { return written; }
    const QoXSDateTimeFields& GetValueFields() const { return value; }

protected:
    virtual QoXSDatatypeCalendar* NewOfSameType() const = 0;
    // The dateTime record that comparisons use.
    virtual QoXSDateTimeFields CompareRecord() const = 0;
    // Reads an optional zone at position into written and value; shiftValue applies the offset.
    bool ParseZone(size_t& position, bool shiftValue, QoXSDurationFields* shift,
                   const char16_t** errorPosition);
    // The refining step of time and dateTime.
    void StepClock(bool up, const QoXSDatatype* limit, unsigned acceptMask, bool dropDays);

    QoXSDateTimeFields written;
    QoXSDateTimeFields value;
};

#define QOXS_CALENDAR_CLASS(Class, code)                                                                     \
    class Class : public QoXSDatatypeCalendar                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        Class() = default;                                                                                   \
        explicit Class(const QoSymbol& text) { AssignLexical(text); }                                        \
        const QoSymbol& GetTypeName() const override { return QoXSDatatypeText::TypeNameSymbol(code); }      \
        QoXSDatatype* Clone() const override { return new Class(*this); }                                    \
        int GetTypeCode() const override { return code; }                                                    \
        QoSymbol GetValueText() const override;                                                              \
        bool Parse(const char16_t** errorPosition) override;                                                 \
        bool CheckValue(const char16_t** errorPosition) override;                                            \
        void StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask) override;                    \
        QoXSDateTimeFields& GetSampleValue(QoXSDateTimeFields& fields) const override;                       \
        QOXS_CALENDAR_EXTRA_##Class                                                                          \
                                                                                                             \
            protected : QoXSDatatypeCalendar*                                                                \
                        NewOfSameType() const override                                                       \
        {                                                                                                    \
            return new Class();                                                                              \
        }                                                                                                    \
        QoXSDateTimeFields CompareRecord() const override;                                                   \
    };

#define QOXS_CALENDAR_EXTRA_QoXSDatatype_gMonth
#define QOXS_CALENDAR_EXTRA_QoXSDatatype_gDay
#define QOXS_CALENDAR_EXTRA_QoXSDatatype_gMonthDay
#define QOXS_CALENDAR_EXTRA_QoXSDatatype_gYear
#define QOXS_CALENDAR_EXTRA_QoXSDatatype_gYearMonth
#define QOXS_CALENDAR_EXTRA_QoXSDatatype_date
#define QOXS_CALENDAR_EXTRA_QoXSDatatype_time
// The duration order adds durations to dateTime values.
#define QOXS_CALENDAR_EXTRA_QoXSDatatype_dateTime void AddDuration(const QoXSDurationFields& duration);

QOXS_CALENDAR_CLASS(QoXSDatatype_gMonth, QoXSGMonth)
QOXS_CALENDAR_CLASS(QoXSDatatype_gDay, QoXSGDay)
QOXS_CALENDAR_CLASS(QoXSDatatype_gMonthDay, QoXSGMonthDay)
QOXS_CALENDAR_CLASS(QoXSDatatype_gYear, QoXSGYear)
QOXS_CALENDAR_CLASS(QoXSDatatype_gYearMonth, QoXSGYearMonth)
QOXS_CALENDAR_CLASS(QoXSDatatype_date, QoXSDate)
QOXS_CALENDAR_CLASS(QoXSDatatype_time, QoXSTime)
QOXS_CALENDAR_CLASS(QoXSDatatype_dateTime, QoXSDateTime)

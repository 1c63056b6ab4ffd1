/*
 * Declares the duration value, which reads and prints its own text and keeps a single record that
 * Parse and SetFields replace as a whole. The comparison is a free function on two records, so
 * stepping can test candidates without building value objects.
 */
#pragma once

// duration: a record of counts and seconds, ordered by the partial order that adding both
// durations to four reference date-times gives.

#include "Libs/QoXMLValidator/src/datatypes/QoXSDateTimeFields.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"

class QoXSDatatype_duration : public QoXSDatatype
{
public:
    QoXSDatatype_duration() = default;
    explicit QoXSDatatype_duration(const QoSymbol& text) { AssignLexical(text); }

    bool IsValidText(const char16_t* text) const override;
    const QoSymbol& GetTypeName() const override;
    QoXSDatatype* Clone() const override { return new QoXSDatatype_duration(*this); }
    int Compare(const QoXSDatatype* other) const override;
    int GetTypeCode() const override { return QoXSDuration; }
    QoSymbol GetSampleText() const override;
    QoSymbol GetValueText() const override;
    bool Parse(const char16_t** errorPosition) override;
    // Any record is accepted, so SetFields always ends up valid here.
    bool CheckValue(const char16_t**) override { return true; }
    void StepValue(bool up, const QoXSDatatype* limit, unsigned acceptMask) override;
    // Fills the caller's record and returns that same record, so the reference lives only as long
    // as the argument.
    virtual QoXSDurationFields& GetSampleValue(QoXSDurationFields& record) const;

    bool SetFields(const QoXSDurationFields& record, bool clearLexical);
    const QoXSDurationFields& GetFields() const { return fields; }

private:
    QoXSDurationFields fields;
};

unsigned CompareDurations(const QoXSDurationFields& a, const QoXSDurationFields& b);

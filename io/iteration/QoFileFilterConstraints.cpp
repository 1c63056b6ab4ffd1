/*
 * Carries a file search's filter settings to and from storage, with the same sequence of calls
 * serving both directions. The helpers turn attributes, dates and sizes into flags, texts and enum
 * values, hand them to the serializer and, when reading, convert the results back. A date or size
 * passes its text before its use flag, because the text decides whether there is a value to use at
 * all.
 */
#include "io/iteration/QoFileFilterConstraints.h"

#include "settings/Serializer.h"

using morvane::serialize::NoCheckers;
using morvane::serialize::Serializer;

namespace
{
// A new unit needs a pair here and a case in UnitFactor, whose default would otherwise count it as
// bytes.
const morvane::serialize::EnumName kQoFileSizeUnitNames[] = {
    {u"Bytes", QoFileSizeBytes}, {u"Kb", QoFileSizeKb}, {u"Mb", QoFileSizeMb}, {u"Gb", QoFileSizeGb}};

// An attribute stored as "elements with it are included": true keeps the field open, false
// requires it clear.
void QoFilterSerializeAttribute(Serializer& s, const char16_t* key, QoFileSystemAttributes& attributes,
                                QoFileSystemAttributes::Field field)
{
    // Only Clear counts as not included, so Set and Unknown are both written as true, and both
    // come back as Unknown.
    bool included = attributes.GetField(field) != QoFileSystemAttributes::Clear;
    s.SerializeBool(key, &included, false, s.GetOptions(), NoCheckers());
    if (s.IsReading())
        attributes.SetField(field,
                            included ? QoFileSystemAttributes::Unknown : QoFileSystemAttributes::Clear);
}

void QoFilterSerializeDate(Serializer& s, const char16_t* valueKey, const char16_t* useKey,
                           QoFileFilterConstraints::TDate& date)
{
    QoString text;
    // An invalid date leaves the text empty, which reads back as no date.
    if (s.IsWriting() && date.m_value.IsValid())
        date.m_value.ToString(text);
    s.SerializeString(valueKey, &text, u"", NoCheckers());
    if (s.IsReading())
    {
        if (text.IsEmpty())
        {
            date.m_value = QoDateTime();
            date.m_use = false;
        }
        else
        {
            const char16_t* position = text.c_str();
            date.m_value = QoDateTime();
            date.m_value.Parse(&position);
            if (!date.m_value.IsValid())
                date.m_use = false;
        }
    }
    // When writing, a date marked as used but not valid is stored as unused; m_use itself changes
    // only on reading.
    bool use = date.m_use && date.m_value.IsValid();
    s.SerializeBool(useKey, &use, false, s.GetOptions(), NoCheckers());
    if (s.IsReading())
        date.m_use = use;
}

// A signed decimal with leading blanks, as the stored texts were written; digits after the number
// are ignored, and a value beyond the range is clamped.
int64_t QoFilterParseInt64(const char16_t* text)
{
    while (*text == u' ' || *text == u'\t')
        ++text;
    bool negative = false;
    if (*text == u'-' || *text == u'+')
        negative = *text++ == u'-';
    uint64_t value = 0;
    // The negative range reaches one further, so 9223372036854775808 is accepted after a minus
    // sign but only 9223372036854775807 without one.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; *text >= u'0' && *text <= u'9'; ++text)
    {
        const uint64_t digit = static_cast<uint64_t>(*text - u'0');
        // Checked before multiplying, so the sum below cannot pass limit or wrap. With value at
        // 922337203685477580 and no minus sign, digit 7 gives a bound of 922337203685477580 and is
        // added, while digit 8 gives 922337203685477579 and clamps.
        if (value > (limit - digit) / 10)
        {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    // Negating as unsigned also reaches INT64_MIN, whose magnitude does not fit int64_t. Text
    // without digits gives 0.
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

void QoFilterSerializeSize(Serializer& s, const char16_t* valueKey, const char16_t* unitKey,
                           const char16_t* useKey, QoFileFilterConstraints::TSize& size)
{
    QoString text;
    if (s.IsWriting() && !size.m_empty)
        text.SetUInt64(size.m_value);
    s.SerializeString(valueKey, &text, u"", NoCheckers());
    if (s.IsReading())
    {
        if (text.IsEmpty())
        {
            // m_value keeps its earlier number; m_empty alone tells that none was given.
            size.m_empty = true;
            size.m_use = false;
        }
        else
        {
            size.m_value = static_cast<uint64_t>(QoFilterParseInt64(text.c_str()));
            size.m_empty = false;
        }
    }
    // Number and unit are stored apart, so 5 with Mb stays that pair and does not become 5000000.
    s.SerializeEnum(unitKey, &size.m_unit, QoFileSizeBytes, kQoFileSizeUnitNames,
                    std::size(kQoFileSizeUnitNames));
    bool use = size.m_use && !size.m_empty;
    s.SerializeBool(useKey, &use, false, s.GetOptions(), NoCheckers());
    if (s.IsReading())
        size.m_use = use;
}
} // namespace

QoFileFilterConstraints::QoFileFilterConstraints()
{
    // Serialize does not touch the Directory fields, so loading settings keeps this split between
    // files and folders.
    m_fileAttributes.SetField(QoFileSystemAttributes::Directory, QoFileSystemAttributes::Clear);
    m_dirAttributes.SetField(QoFileSystemAttributes::Directory, QoFileSystemAttributes::Set);
}

uint64_t QoFileFilterConstraints::UnitFactor(uint32_t unit)
{
    switch (unit)
    {
    case QoFileSizeKb:
        return 1000;
    case QoFileSizeMb:
        return 1000000;
    case QoFileSizeGb:
        return 1000000000;
    default:
        return 1;
    }
}

void QoFileFilterConstraints::Serialize(Serializer& s)
{
    using A = QoFileSystemAttributes;
    s.SerializeString(u"IncludeFiles", &m_includeFiles, u"", NoCheckers());
    s.SerializeString(u"IgnoreFiles", &m_ignoreFiles, u"", NoCheckers());
    s.SerializeString(u"IncludeDirs", &m_includeDirs, u"", NoCheckers());
    s.SerializeString(u"IgnoreDirs", &m_ignoreDirs, u"", NoCheckers());
    QoFilterSerializeAttribute(s, u"AttrFileSystem", m_fileAttributes, A::System);
    QoFilterSerializeAttribute(s, u"AttrFileHidden", m_fileAttributes, A::Hidden);
    QoFilterSerializeAttribute(s, u"AttrFileReadOnly", m_fileAttributes, A::ReadOnly);
    QoFilterSerializeAttribute(s, u"AttrFileArchive", m_fileAttributes, A::Archive);
    QoFilterSerializeAttribute(s, u"AttrDirSystem", m_dirAttributes, A::System);
    QoFilterSerializeAttribute(s, u"AttrDirHidden", m_dirAttributes, A::Hidden);
    QoFilterSerializeDate(s, u"DateFromValue", u"DateFromUse", m_dateFrom);
    QoFilterSerializeDate(s, u"DateTillValue", u"DateTillUse", m_dateTill);
    QoFilterSerializeSize(s, u"SizeFromValue", u"SizeFromUnit", u"SizeFromUse", m_sizeFrom);
    QoFilterSerializeSize(s, u"SizeTillValue", u"SizeTillUnit", u"SizeTillUse", m_sizeTill);
}

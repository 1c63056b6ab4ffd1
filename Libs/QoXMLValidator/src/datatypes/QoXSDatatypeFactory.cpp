// The two factories: value objects by type code and by type name.

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeBinary.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeBoolean.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeCalendar.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDecimal.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDouble.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDuration.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeInteger.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeQName.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeString.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/qocore/QoSymbolStringImpl.h"

// Returns a new object holding no text yet, which the caller owns and must delete. The classes
// answer GetTypeCode for themselves, so a case must pair a code with the class that reports it, as
// QoXSFloat does with QoXSDatatype_float.
QoXSDatatype* CreateDatatypeByCode(int code)
{
    switch (code)
    {
    case QoXSString:
        return new QoXSDatatype_string();
    case QoXSBoolean:
        return new QoXSDatatype_boolean();
    case QoXSDecimal:
        return new QoXSDatatype_decimal();
    // Float needs its own object although it derives from double: its Parse refuses numbers that
    // double accepts, and its sample value differs.
    case QoXSFloat:
        return new QoXSDatatype_float();
    case QoXSDouble:
        return new QoXSDatatype_double();
    case QoXSDuration:
        return new QoXSDatatype_duration();
    case QoXSDateTime:
        return new QoXSDatatype_dateTime();
    case QoXSTime:
        return new QoXSDatatype_time();
    case QoXSDate:
        return new QoXSDatatype_date();
    case QoXSGYearMonth:
        return new QoXSDatatype_gYearMonth();
    case QoXSGYear:
        return new QoXSDatatype_gYear();
    case QoXSGMonthDay:
        return new QoXSDatatype_gMonthDay();
    case QoXSGDay:
        return new QoXSDatatype_gDay();
    case QoXSGMonth:
        return new QoXSDatatype_gMonth();
    case QoXSHexBinary:
        return new QoXSDatatype_hexBinary();
    case QoXSBase64Binary:
        return new QoXSDatatype_base64Binary();
    case QoXSAnyURI:
        return new QoXSDatatype_anyURI();
    // Built without text here; CreateDatatypeByName replaces this object with one constructed from
    // the text.
    case QoXSQName:
        return new QoXSDatatype_QName();
    case QoXSNOTATION:
        return new QoXSDatatype_NOTATION();
    case QoXSNormalizedString:
        return new QoXSDatatype_normalizedString();
    case QoXSToken:
        return new QoXSDatatype_token();
    case QoXSLanguage:
        return new QoXSDatatype_language();
    case QoXSNMTOKEN:
        return new QoXSDatatype_NMTOKEN();
    case QoXSNMTOKENS:
        return new QoXSDatatype_NMTOKENS();
    case QoXSName:
        return new QoXSDatatype_Name();
    case QoXSNCName:
        return new QoXSDatatype_NCName();
    case QoXSID:
        return new QoXSDatatype_ID();
    case QoXSIDREF:
        return new QoXSDatatype_IDREF();
    case QoXSIDREFS:
        return new QoXSDatatype_IDREFS();
    case QoXSENTITY:
        return new QoXSDatatype_ENTITY();
    case QoXSENTITIES:
        return new QoXSDatatype_ENTITIES();
    case QoXSInteger:
        return new QoXSDatatype_integer();
    case QoXSNonPositiveInteger:
        return new QoXSDatatype_nonPositiveInteger();
    case QoXSNegativeInteger:
        return new QoXSDatatype_negativeInteger();
    case QoXSLong:
        return new QoXSDatatype_long();
    case QoXSInt:
        return new QoXSDatatype_int();
    case QoXSShort:
        return new QoXSDatatype_short();
    case QoXSByte:
        return new QoXSDatatype_byte();
    case QoXSNonNegativeInteger:
        return new QoXSDatatype_nonNegativeInteger();
    case QoXSUnsignedLong:
        return new QoXSDatatype_unsignedLong();
    case QoXSUnsignedInt:
        return new QoXSDatatype_unsignedInt();
    case QoXSUnsignedShort:
        return new QoXSDatatype_unsignedShort();
    case QoXSUnsignedByte:
        return new QoXSDatatype_unsignedByte();
    case QoXSPositiveInteger:
        return new QoXSDatatype_positiveInteger();
    // An unknown code gives null rather than a fallback type, so callers with unchecked codes have
    // to test the result.
    default:
        return nullptr;
    }
}

// Looks the name up, builds the object for its code and then hands it the text by the route its
// class needs. Null means that the name is not a built-in type; text that does not suit the type
// still gives an object, so the caller has to ask that object whether it is valid. The caller owns
// the result.
QoXSDatatype* CreateDatatypeByName(const QoSymbol& name, const QoSymbol& text, int xmlVersion)
{
    // Only a string names a type; its text (a view's own units, not to a zero) is looked up in the
    // table of names instead of compared with each of them.
    const bool isString = !name.IsNull() && name.IsKindOf(QoSymbolStringImpl::GetStringClass());
    // A null name, or one that is not a string, skips the lookup and carries 0 on to the range
    // check.
    const int found =
        isString ? FindBuiltInTypeCode(std::u16string_view(name.c_str(), static_cast<size_t>(name.GetCount()))) : 0;
    // The object is used below without a null test, so each code within these bounds needs its own
    // case in CreateDatatypeByCode.
    if (found < QoXSString || found > QoXSPositiveInteger)
        return nullptr;
    const int code = found;
    QoXSDatatype* value = CreateDatatypeByCode(code);
    // Has to come before the general string branch, which would pass xmlVersion on; a URI is
    // assigned with 0 whatever the caller's version. The cast relies on the anyURI class deriving
    // from QoXSDatatype_string.
    if (code == QoXSAnyURI)
        static_cast<QoXSDatatype_string*>(value)->AssignSymbol(text, 0);
    else if (auto* s = dynamic_cast<QoXSDatatype_string*>(value))
        s->AssignSymbol(text, xmlVersion);
    else if (code == QoXSQName)
    {
        // The XML version reaches a QName through its constructor, so the empty object made above
        // is deleted and a new one takes its place. Types that are neither strings nor QName take
        // the text through AssignLexical, without the version.
        delete value;
        value = new QoXSDatatype_QName(text, xmlVersion);
    }
    else
        value->AssignLexical(text);
    return value;
}

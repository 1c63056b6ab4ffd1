#include "Libs/QoXMLValidator/src/QoXMLValidatorException.h"

QoXMLValidatorExceptionValue QoXMLValidatorExceptionValue::Make(const QoSymbol& value, const QoSymbol& detail)
{
    return QoXMLValidatorExceptionValue{value, detail, 0};
}

QoXMLValidatorExceptionValue
QoXMLValidatorExceptionValue::MakeWithNumber(uint64_t number, const QoSymbol& value, const QoSymbol& detail)
{
    return QoXMLValidatorExceptionValue{value, detail, number};
}

QoXMLValidatorExceptionPosition QoXMLValidatorExceptionPosition::Make(const QoSymbol& symbol, uint64_t number)
{
    return QoXMLValidatorExceptionPosition{symbol.GetPointer(), number};
}

QoXMLValidatorException::QoXMLValidatorException(int32_t errorKind) noexcept
    : kind(errorKind), clause(u""), sourceFile(u"")
{
}

const QoXMLValidatorException& QoXMLValidatorException::GetEmpty()
{
    static const QoXMLValidatorException empty;
    return empty;
}

QoSymbol& QoXMLValidatorException::GetSubject(QoSymbol& out) const
{
    switch (subject)
    {
    case SubjectValue:
        out = value;
        break;
    case SubjectDetail:
        out = detail;
        break;
    case SubjectFirstComponent:
        out = firstComponent;
        break;
    case SubjectSecondComponent:
        out = secondComponent;
        break;
    default:
        out = QoSymbol::GetEmpty();
        break;
    }
    return out;
}

void QoXMLValidatorException::SetSubject(const QoSymbol& part)
{
    switch (subject)
    {
    case SubjectValue:
        value = part;
        break;
    case SubjectDetail:
        detail = part;
        break;
    case SubjectFirstComponent:
        firstComponent = part;
        break;
    case SubjectSecondComponent:
        secondComponent = part;
        break;
    default:
        break;
    }
}

void RaiseAbort()
{
    throw QoXMLValidatorException(k_Internal_Abort);
}

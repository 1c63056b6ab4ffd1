/*
 * Lets an XML data node travel wherever a symbol is expected: the symbol carries only the node
 * pointer, and its name and value text are empty.
 */
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionXMLDataSymbol.h"

#include "Libs/qocore/QoSymbolImplClass.h"

const QoSymbolImplClass* QoXMLValidatorExceptionXMLDataSymbolImpl::GetXMLDataSymbolClass()
{
    static const QoSymbolImplClass_T<QoXMLValidatorExceptionXMLDataSymbolImpl, QoSymbolImpl> record(
        QoSymbol::GetNullClass(), u"XMLData exception symbol");
    return &record;
}

QoSymbol& QoXMLValidatorExceptionXMLDataSymbolImpl::GetName(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}

QoSymbol& QoXMLValidatorExceptionXMLDataSymbolImpl::GetValueText(QoSymbol& out) const
{
    out = QoSymbol::GetEmpty();
    return out;
}

bool QoXMLValidatorExceptionXMLDataSymbolImpl::Equals(const QoSymbol& other) const
{
    // The class test must precede the cast, as other may hold a different implementation. Equality
    // is node identity, so two separate nodes with the same content stay unequal.
    return !other.IsNull() && other.IsClass(GetXMLDataSymbolClass()) &&
           static_cast<const QoXMLValidatorExceptionXMLDataSymbolImpl*>(other.GetPointer())->node == node;
}

QoSymbol& QoXMLValidatorExceptionXMLDataSymbolImpl::Create(QoSymbol& out, QoXMLData* node)
{
    out._SetImpl(new QoXMLValidatorExceptionXMLDataSymbolImpl(node));
    return out;
}

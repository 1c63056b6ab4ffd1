#pragma once

// What the tests of the analysers over hand-made records share: the record's parts as plain texts,
// so that an argument can be told by the object it is, a short text for each argument, and the
// arguments a line of a known class stores.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"

namespace qo_analyser_test
{
struct RecordParts
{
    QoSymbol c1{u"C1"};
    QoSymbol c2{u"C2"};
    QoSymbol value{u"v"};
    QoSymbol detail{u"d"};
};

inline RecordParts& Parts()
{
    static RecordParts parts;
    return parts;
}

// A record of the kind and clause with the parts as its value, detail and two components.
inline QoXMLValidatorException PartsRecord(int32_t kind, const char16_t* clause)
{
    QoXMLValidatorException record(kind);
    record.clause = clause;
    record.value = Parts().value;
    record.detail = Parts().detail;
    record.firstComponent = Parts().c1;
    record.secondComponent = Parts().c2;
    return record;
}

// What an argument is, as a short text: c1, c2, v, d, VS(x), Pair(x,y), G(x), U(x,y), W, 'text',
// "-" for none.
inline std::string Describe(const QoSymbol& s)
{
    if (s.IsNull())
        return "-";
    const RecordParts& p = Parts();
    if (s.GetPointer() == p.c1.GetPointer())
        return "c1";
    if (s.GetPointer() == p.c2.GetPointer())
        return "c2";
    if (s.GetPointer() == p.value.GetPointer())
        return "v";
    if (s.GetPointer() == p.detail.GetPointer())
        return "d";
    const QoSymbolImplClass* c = s.GetClass();
    if (c == QoXMLValidatorExceptionValueSymbolImpl::GetValueSymbolClass())
        return "VS(" + Describe(static_cast<QoXMLValidatorExceptionValueSymbolImpl*>(s.GetPointer())->value) +
               ")";
    if (c == QoSymbolSetPairImpl::GetClassRecord())
        return "Pair(" + Describe(GetWrappedSymbol(s)) + "," + Describe(GetWrappedSecondSymbol(s)) + ")";
    if (c == QoXMLValidatorExceptionGotoDefSymbolImpl::GetGotoDefSymbolClass())
        return "G(" + Describe(GetWrappedSymbol(s)) + ")";
    if (c == QoXMLValidatorExceptionUsageLinkRefSymbolImpl::GetUsageLinkRefSymbolClass())
    {
        auto* u = static_cast<QoXMLValidatorExceptionUsageLinkRefSymbolImpl*>(s.GetPointer());
        return "U(" + Describe(u->shown) + "," + Describe(u->linkBase) + ")";
    }
    if (c == QoInfoset_WrapperSymbolImpl::GetClassRecord())
        return "W";
    return "'" + (s.c_str() ? QoString(s.c_str()).ToUTF8String() : std::string()) + "'";
}

using StoredOf = const QoSymbol& (*)(QoXMLAppOutputMsgLine*, size_t);
template <class M> const QoSymbol& Stored(QoXMLAppOutputMsgLine* line, size_t k)
{
    return static_cast<M*>(line)->GetStoredArgument(k);
}
} // namespace qo_analyser_test

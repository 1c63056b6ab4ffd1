/*
 * Holds the datatype name table, the shared symbols for RDF terms and the tests that sort a URI by
 * its namespace. The tests work on plain text, compare case-sensitively and answer false for null.
 */
#include "rdf/model/QoRDFVocabulary.h"

#include <string_view>

// The declared size is count, so a surplus name does not compile, but a missing one leaves a null
// pointer at the end. Change count together with this list.
const char16_t* const QoRDFXSDDatatypes::localNames[QoRDFXSDDatatypes::count] = {
    u"string",
    u"normalizedString",
    u"token",
    u"language",
    u"NMTOKEN",
    u"Name",
    u"NCName",
    u"boolean",
    u"decimal",
    u"float",
    u"double",
    u"integer",
    u"positiveInteger",
    u"nonPositiveInteger",
    u"negativeInteger",
    u"nonNegativeInteger",
    u"long",
    u"int",
    u"short",
    u"byte",
    u"unsignedLong",
    u"unsignedInt",
    u"unsignedShort",
    u"unsignedByte",
    u"dateTime",
    u"time",
    u"date",
    u"gYearMonth",
    u"gYear",
    u"gMonthDay",
    u"gDay",
    u"gMonth",
    u"hexBinary",
    u"base64Binary",
    u"anyURI",
};

// Each accessor holds its symbol in a function-local static, which C++ initialises once, on the
// first call, even when several threads arrive together.
#define QO_RDF_SYMBOL(Function, Text)                                                                        \
    const QoSymbol& QoRDFSymbols::Function()                                                                 \
    {                                                                                                        \
        static const QoSymbol symbol(Text);                                                                  \
        return symbol;                                                                                       \
    }

QO_RDF_SYMBOL(Namespace, QoRDFVocabularyRDF::psz_Namespace)
QO_RDF_SYMBOL(Type, QoRDFVocabularyRDF::psz_type)
QO_RDF_SYMBOL(First, QoRDFVocabularyRDF::psz_first)
QO_RDF_SYMBOL(Rest, QoRDFVocabularyRDF::psz_rest)
QO_RDF_SYMBOL(Nil, QoRDFVocabularyRDF::psz_nil)
QO_RDF_SYMBOL(Statement, QoRDFVocabularyRDF::psz_Statement)
QO_RDF_SYMBOL(Subject, QoRDFVocabularyRDF::psz_subject)
QO_RDF_SYMBOL(Predicate, QoRDFVocabularyRDF::psz_predicate)
QO_RDF_SYMBOL(Object, QoRDFVocabularyRDF::psz_object)

#undef QO_RDF_SYMBOL

bool IsXSDNamespaceURI(const char16_t* text)
{
    if (!text)
        return false;
    // A text shorter than the namespace differs at its terminating null, so the loop returns there
    // and never reads past the end. The bare namespace with no local name passes.
    for (size_t i = 0; i < QoRDFXSDDatatypes::namespaceLength; ++i)
    {
        if (text[i] != QO_XSD_DATATYPE_NAMESPACE[i])
            return false;
    }
    return true;
}

bool IsForbiddenPropertyAttributeURI(const char16_t* uri)
{
    if (!uri)
        return false;
    const std::u16string_view text(uri);
    const std::u16string_view ns(QoRDFVocabularyRDF::psz_Namespace);
    // The length test accepts a text equal to the namespace; its local name is then empty and
    // matches no term below.
    if (text.size() < ns.size() || text.substr(0, ns.size()) != ns)
        return false;
    const std::u16string_view local = text.substr(ns.size());
    // The whole local name must match, so "aboutEach" needs its own entry beside "about". Ordinary
    // terms such as "type" are absent and therefore remain allowed as property attributes.
    for (const char16_t* term : {u"RDF", u"ID", u"about", u"parseType", u"resource", u"nodeID", u"datatype",
                                 u"Description", u"li", u"aboutEach", u"aboutEachPrefix", u"bagID"})
    {
        if (local == term)
            return true;
    }
    return false;
}

bool IsReservedSyntaxTermURI(const char16_t* uri)
{
    // Both names share one list, so a term added there is refused by both checks.
    return IsForbiddenPropertyAttributeURI(uri);
}

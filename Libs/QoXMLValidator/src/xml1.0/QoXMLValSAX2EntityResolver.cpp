/*
 * Answers the questions of a SAX2 parse about entities, character references and declared
 * attributes from an XML 1.0 validator. Prepare empties the validator, LoadExternalSubset feeds it
 * the declarations and leaves it in content mode, and the later calls read what was loaded, so
 * they depend on that order. Apart from the records, the state lives in the validator, which
 * therefore serves one parse at a time. A record thrown by the validator is turned into a scanner
 * error in Fail, so a false result means "not resolved" and not "failed".
 */
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLValSAX2EntityResolver.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace QoXMLValSAX2Detail
{
constexpr const char16_t* unit = u"Libs/QoXMLValidator/src/QoXMLValSAX2EntityResolver";

// The document type declaration under the DTD document the parse built.
QoXMLData* DoctypeOf(QoXMLData* dtdDocument)
{
    if (dtdDocument == nullptr)
        return nullptr;
    // The first doctype child is taken; positions without a node are passed over.
    for (QoXMLDataChildPos pos = dtdDocument->BeginChildren(); !dtdDocument->IsEnd(pos); pos = pos->next)
        if (pos->node != nullptr && pos->node->GetKind() == QoXMLDataKind::Doctype)
            return pos->node;
    return nullptr;
}

// The attribute declarations of an element, by attribute name.
QoSymbol DeclarationsOf(QoXMLVal_XMLValidator_1_0* validator, std::u16string_view elementName)
{
    const QoSymbol& spaces = validator->GetDeclarationSpaces();
    if (spaces.IsNull())
        return QoSymbol();
    // The view need not end in a NUL, so the name is copied before its c_str is handed on.
    const std::u16string name(elementName);
    return spaces.SetFindPath(u"/AttlistDeclNoElement", name.c_str(), nullptr);
}
} // namespace QoXMLValSAX2Detail

void QoXMLValSAX2EntityResolver::Fail(const QoXMLValidatorException& record, uint64_t line)
{
    // The record is stored before the throw, so the caller can still read it once the parse has
    // been unwound.
    records.push_back(record);
    const char16_t* kindName = GetValidatorExceptionKindName(record.kind);
    // The message is the kind's name, then a space and the clause where there is one; the value
    // travels as a separate argument.
    std::u16string what = kindName != nullptr ? kindName : u"";
    if (record.clause != nullptr && *record.clause != 0)
        what += std::u16string(u" ") + record.clause;
    // A loop of references is the scan's recursion error, as the scan itself reports it.
    const bool loop = record.kind == k_XMLWFC_NoRecursion || record.kind == k_Other_RecursionLimitReached;
    // The line is the one in this source where the failing call was made, not a place in the
    // document, hence NoPosition.
    throw QoXMLScannerError(QoXMLValSAX2Detail::unit, line, QoXMLScannerError::NoPosition, 0,
                            loop ? QoXMLScannerError::KindRecursionLimit : QoXMLScannerError::KindSyntax,
                            what.c_str(), record.value.IsNull() ? u"" : record.value.c_str());
}

intptr_t QoXMLValSAX2EntityResolver::Prepare(QoXMLSAX2ResolverContext* /*context*/,
                                             QoXMLData* /*dtdDocument*/)
{
    // GetRecords then covers the latest parse alone.
    records.clear();
    // A fresh run: the declarations of an earlier parse and its expansion budget go.
    validator->Reset();
    validator->SetMode(QoXMLVal_XMLValidator_1_0::ModeDocument);
    return 1;
}

void QoXMLValSAX2EntityResolver::LoadExternalSubset(QoXMLData* dtdDocument, uint32_t flags)
{
    // Without a document type declaration the validator stays in the document mode that Prepare
    // set.
    QoXMLData* doctype = QoXMLValSAX2Detail::DoctypeOf(dtdDocument);
    if (doctype == nullptr)
        return;
    // Declarations are read in the DTD's reference context.
    validator->SetFlags(validator->GetFlags() | QoXMLVal_XMLValidator_1_0::FlagDTD);
    validator->SetMode(QoXMLVal_XMLValidator_1_0::ModeDTD);
    try
    {
        // With the flag, the doctype node is validated as a whole; otherwise its children are
        // validated one by one, which needs the set-up done by hand in the other branch.
        if ((flags & FlagExternalSubset) != 0)
            validator->ValidateNode(doctype, 0);
        else
        {
            // The internal subset alone.
            validator->ResetDeclarations();
            // The state bit marks the declarations of this loop as belonging to the internal
            // subset, so it is set just before the loop and taken away after it; the other bits
            // are kept.
            validator->SetStateBits(static_cast<uint8_t>(validator->GetStateBits() |
                                                         QoXMLVal_XMLValidator_1_0::StateInternalSubset));
            // The external identifier is left out, as it is what leads to the external subset.
            for (QoXMLDataChildPos pos = doctype->BeginChildren(); !doctype->IsEnd(pos); pos = pos->next)
                if (pos->node->GetKind() != QoXMLDataKind::ExternalID)
                    validator->ValidateNode(pos->node, 0);
            validator->SetStateBits(static_cast<uint8_t>(validator->GetStateBits() &
                                                         ~QoXMLVal_XMLValidator_1_0::StateInternalSubset));
        }
    }
    catch (const QoXMLValidatorException& record)
    {
        Fail(record, __LINE__);
    }
    // Reached when no record was raised, since Fail does not return.
    validator->SetMode(QoXMLVal_XMLValidator_1_0::ModeContent);
}

bool QoXMLValSAX2EntityResolver::ResolveGeneralEntity(std::u16string_view name, int32_t mode,
                                                      std::u16string& out)
{
    const std::u16string reference = u"&" + std::u16string(name) + u";";
    std::u16string result;
    // The first call runs without reports, so an undeclared entity gives back its reference: for
    // the name e the result is "&e;", which the comparison below turns into false.
    Guarded([&] { validator->GetEntityResolver()->ResolveGeneralEntityRef(result, reference, mode, false); },
            __LINE__);
    if (result.empty())
    {
        // Without reports a declaration that cannot give its text (a loop, an unparsed entity)
        // answers with nothing; the reported call says why.
        std::u16string check;
        // An empty result may also be right, for an entity declared with empty text. The second
        // call tells the two apart: it raises a record for a bad declaration, and otherwise its
        // text is dropped and the empty result stands.
        Guarded([&]
                { validator->GetEntityResolver()->ResolveGeneralEntityRef(check, reference, mode, true); },
                __LINE__);
    }
    if (result == reference)
        return false;
    out = std::move(result);
    return true;
}

bool QoXMLValSAX2EntityResolver::ResolveCharRef(std::u16string_view reference, int32_t mode,
                                                std::u16string& out)
{
    const std::u16string written(reference);
    std::u16string result;
    Guarded([&] { validator->GetEntityResolver()->ResolveCharRef(result, written, mode, false); }, __LINE__);
    // An illegal character comes back as written.
    if (result == written)
        return false;
    out = std::move(result);
    return true;
}

bool QoXMLValSAX2EntityResolver::ExpandAttributeValue(std::u16string_view value, int32_t mode,
                                                      std::u16string& out)
{
    // The value comes with its quotes.
    std::u16string_view inner = value;
    // Quotes are taken off just when both ends carry the same one: "a" in double quotes gives a,
    // while a lone quote or an unequal pair stays in the text.
    if (inner.size() >= 2 && (inner[0] == u'"' || inner[0] == u'\'') && inner.back() == inner[0])
        inner = inner.substr(1, inner.size() - 2);
    const std::u16string text(inner);
    QoSymbol expanded;
    Guarded(
        [&] {
            // The call brings no element or attribute name, so no declared type is at hand and the
            // value is treated as CDATA.
            validator->NormalizeAttributeValue(expanded, text.c_str(), mode,
                                               QoXMLVal_XMLValidator_1_0::TypeCDATA);
        },
        __LINE__);
    out = expanded.IsNull() ? std::u16string() : std::u16string(expanded.c_str());
    return true;
}

void QoXMLValSAX2EntityResolver::SchemaLocationHint(QoXMLData* /*attribute*/,
                                                    QoXMLSAX2ResolverContext* /*context*/)
{
}

void QoXMLValSAX2EntityResolver::NoNamespaceSchemaLocationHint(QoXMLData* /*attribute*/,
                                                               QoXMLSAX2ResolverContext* /*context*/)
{
}

int32_t QoXMLValSAX2EntityResolver::GetElementTypeCode(std::u16string_view /*qualifiedName*/)
{
    // The answer is 0 for every element, declared or not.
    return 0;
}

void QoXMLValSAX2EntityResolver::GetAttributeCodes(std::u16string_view elementName,
                                                   std::u16string_view attributeName, int32_t& first,
                                                   int32_t& second)
{
    // Both results are cleared first, so each early way out leaves 0 and not what the caller had
    // there.
    first = 0;
    second = 0;
    const QoSymbol declarations = QoXMLValSAX2Detail::DeclarationsOf(validator, elementName);
    if (declarations.IsNull())
        return;
    const std::u16string name(attributeName);
    // GetAttlistDecl gives null for a null handle, so an undeclared attribute ends here with the
    // zeros.
    if (const QoXMLVal_AttlistDeclImpl* declaration = GetAttlistDecl(declarations.SetFindText(name.c_str())))
    {
        first = declaration->GetType();
        second = declaration->GetDefaultKind();
    }
}

void QoXMLValSAX2EntityResolver::GetDefaultedAttributes(std::u16string_view qualifiedName,
                                                        std::vector<std::u16string>& names,
                                                        std::vector<std::u16string>& values,
                                                        const std::vector<std::u16string>& present)
{
    const QoSymbol declarations = QoXMLValSAX2Detail::DeclarationsOf(validator, qualifiedName);
    if (declarations.IsNull())
        return;
    // The results are appended in pairs: the name and the value of one attribute get the same
    // position provided both vectors had equal length on entry.
    for (QoSymbol::Iterator it(declarations.NewIteratorImpl()); it.IsValid(); it.Next())
    {
        const QoXMLVal_AttlistDeclImpl* declaration = GetAttlistDecl(it.GetCurrent());
        // With a declared as CDATA "x" and b as CDATA #IMPLIED, only a can be added: #REQUIRED and
        // #IMPLIED supply no value.
        if (declaration == nullptr ||
            (declaration->GetDefaultKind() != QoXMLVal_AttlistDeclImpl::DefaultValue &&
             declaration->GetDefaultKind() != QoXMLVal_AttlistDeclImpl::DefaultFixed))
            continue;
        QoSymbol nameSymbol;
        declaration->GetName(nameSymbol);
        if (nameSymbol.IsNull())
            continue;
        const std::u16string name(nameSymbol.c_str());
        bool given = false;
        // Names are compared as written, prefix included, with no look at namespaces.
        for (const std::u16string& p : present)
            given = given || p == name;
        if (given)
            continue;
        names.push_back(name);
        // The value was already normalised when the declaration was loaded, so it is handed out as
        // it is.
        const QoSymbol& value = declaration->GetDefaultValue();
        values.push_back(value.IsNull() ? std::u16string() : std::u16string(value.c_str()));
    }
}

/*
 * Holds one attribute declaration of a DTD and checks attribute values against it. Load reads the
 * children of the declaration node into a type, a set of allowed tokens and a default, and
 * normalises and checks that default once the type is known. A value from a document is normalised
 * by ValidateValue and then goes to CheckNormalizedValue; a default taken over by an element skips
 * the first part, as it is stored normalised. IDs and references to them are entered in the
 * validator's ID table on the way. Violations leave as raised records, not as a false result. The
 * free functions at the end offer the same through symbol handles.
 */
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"

#include <string>
#include <string_view>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/qocore/QoSymbolImplClass.h"
#include "Libs/qocore/QoSymbolIterator.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataDefAttlist.h"

namespace qovalattlist_detail
{
constexpr const char16_t* SourceUnit = u"Libs\\QoXMLValidator\\src\\xml1.0\\QoXMLVal_AttlistDecl";

using V = QoXMLVal_XMLValidator_1_0;

// The type code of a child node's code 2 to 11.
int32_t TypeOfChildCode(int32_t code)
{
    // The order follows the child codes, as the index is the code less 2: code 2 gives types[0],
    // CDATA, and code 11 gives types[9], the enumeration. Codes outside that range give 0, which
    // stands for no type.
    static const int32_t types[] = {V::TypeCDATA,    V::TypeID,         V::TypeIDREF,   V::TypeIDREFS,
                                    V::TypeENTITY,   V::TypeENTITIES,   V::TypeNMTOKEN, V::TypeNMTOKENS,
                                    V::TypeNOTATION, V::TypeEnumeration};
    return code >= 2 && code <= 11 ? types[code - 2] : 0;
}

int32_t TypeOfKeyword(std::u16string_view keyword)
{
    // NOTATION is left out, because it cannot stand alone: a list of names has to follow it. The
    // comparison is exact, so "cdata" gives 0 as well.
    const std::pair<std::u16string_view, int32_t> keywords[] = {
        {u"CDATA", V::TypeCDATA},     {u"ID", V::TypeID},
        {u"IDREF", V::TypeIDREF},     {u"IDREFS", V::TypeIDREFS},
        {u"ENTITY", V::TypeENTITY},   {u"ENTITIES", V::TypeENTITIES},
        {u"NMTOKEN", V::TypeNMTOKEN}, {u"NMTOKENS", V::TypeNMTOKENS}};
    for (const auto& [word, code] : keywords)
        if (word == keyword)
            return code;
    return 0;
}

std::u16string TextOf(const QoSymbol& symbol)
{
    // A null symbol becomes an empty string, as a std::u16string must not be built from a null
    // pointer.
    return symbol.c_str() != nullptr ? std::u16string(symbol.c_str()) : std::u16string();
}

// The parts of a text between white space (and, with extra, the extra separators).
std::vector<std::u16string> SplitAt(const QoXMLCharsAndTokens* table, std::u16string_view text,
                                    std::u16string_view extra = {})
{
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : text)
    {
        // A separator closes the current part, and empty parts are dropped: "(a||b) c" with the
        // extra separators "|()" gives a, b and c.
        if (table->IsWhitespace(c) || extra.find(c) != std::u16string_view::npos)
        {
            if (!part.empty())
                parts.push_back(std::move(part));
            // A moved-from string holds an unspecified value, so it is cleared before it collects
            // the next part.
            part.clear();
        }
        else
        {
            part.push_back(c);
        }
    }
    // The last part has no separator after it and is added here.
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

std::u16string Trimmed(const QoXMLCharsAndTokens* table, std::u16string_view text)
{
    QoWideStringKey key;
    QoXMLCharsAndTokens_Trim(table, key, text.data(), static_cast<int64_t>(text.size()));
    return std::u16string(key.View());
}

bool IsName(const QoXMLCharsAndTokens* table, const std::u16string& text)
{
    // An empty text is refused before the table is asked.
    return !text.empty() && table->IsName(text.c_str(), static_cast<long long>(text.size()), nullptr);
}

bool IsNmtoken(const QoXMLCharsAndTokens* table, const std::u16string& text)
{
    return !text.empty() && table->IsNmtoken(text.c_str(), static_cast<long long>(text.size()), nullptr);
}
} // namespace qovalattlist_detail

namespace qva = qovalattlist_detail;

const QoSymbolImplClass* QoXMLVal_AttlistDeclImpl::GetAttlistDeclClass()
{
    // The record is built on the first call and shared from then on; GetAttlistDecl compares a
    // handle's class with it before casting.
    static const QoSymbolImplClass_T<QoXMLVal_AttlistDeclImpl, QoXMLVal_XMLValidationComponentImpl> record(
        GetXMLValidationComponentClass(), u"AttlistDecl");
    return &record;
}

void QoXMLVal_AttlistDeclImpl::Raise(QoXMLVal_XMLValidator_1_0* validator, int32_t kind, int32_t line,
                                     const char16_t* clause, const QoSymbol& value, uint64_t number)
{
    QoSymbol self;
    // The declaration sends itself along, so that the record can tell which attribute was
    // violated. The node is given as unknown here; the value checks tell the validator their node
    // through SetCurrentNode beforehand.
    self = static_cast<QoSymbolImpl*>(this);
    RaiseValidationError(kind, qva::SourceUnit, line, clause,
                         QoXMLValidatorExceptionValue::MakeWithNumber(number, value, QoSymbol()), validator,
                         GetUnknownNodeMarker(), self);
}

bool QoXMLVal_AttlistDeclImpl::Load(QoXMLData* declaration)
{
    // Without an argument the node kept since the declaration was made is read.
    QoXMLData* source = declaration != nullptr ? declaration : node;
    QoXMLVal_XMLValidator_1_0* dtd = GetDTDValidator();
    if (source == nullptr || dtd == nullptr)
        return false;

    if (IsOutsideFragment(source) && source->GetSourceStart() >= 0)
    {
        int32_t start = source->GetSourceStart();
        int32_t end = source->GetSourceEnd();
        if (source->HasChildren())
        {
            // The range runs from the first child's start to the last child's end, so it leaves
            // out whatever the declaration node covers around its children. The loop overwrites
            // end on each turn, and the last child's end remains.
            start = source->BeginChildren()->node->GetSourceStart();
            for (QoXMLDataChildPos pos = source->BeginChildren(); !source->IsEnd(pos); pos = pos->next)
                end = pos->node->GetSourceEnd();
        }
        sourceStart = start;
        // The end is inclusive: a start of 10 and an end of 24 give a length of 15. An end before
        // the start gives -1.
        sourceLength = end >= start ? end - start + 1 : -1;
        // The validator gets the range of the whole node, unlike the one kept here.
        dtd->SetDeclarationRange(source->GetSourceStart(),
                                 source->GetSourceEnd() - source->GetSourceStart() + 1);
    }
    else
    {
        // A node of a fragment, or one without a position, has no usable range of its own and
        // takes the one the validator holds.
        sourceStart = dtd->GetDeclarationStart();
        sourceLength = dtd->GetDeclarationLength();
    }

    QoXMLVal_EntityResolver_1_0* resolver = dtd->GetEntityResolver();
    const QoXMLCharsAndTokens* table = dtd->GetCharsAndTokens();
    // The default is held back as written until the loop ends, because how it is normalised
    // depends on the type and its check on the enumeration.
    QoSymbol rawDefault;
    bool hasDefault = false;
    // The children are read in order. The type has to come before the values, since
    // AddEnumerationValue picks its check by the type set so far.
    for (QoXMLDataChildPos pos = source->BeginChildren(); !source->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (child->GetKind() != QoXMLDataKind::DefAttlist)
            continue;
        const int32_t code = static_cast<QoXMLDataDefAttlist*>(child)->GetTypeCode();
        const char16_t* text = child->GetText();
        if (code >= QoXMLDataDefAttlist::TypeCDATA && code <= QoXMLDataDefAttlist::TypeEnumeration)
        {
            SetType(qva::TypeOfChildCode(code));
        }
        else if (code == QoXMLDataDefAttlist::TypeKeptAsText)
        {
            // The type was left as text, for example a parameter entity reference standing for "
            // CDATA "; it is expanded and trimmed before it is looked up. The inner code is the
            // attribute type and hides the child's code.
            QoSymbol expanded;
            resolver->ExpandFullyToSymbol(expanded, dtd->GetMode(), text, -1, true);
            const std::u16string keyword = qva::Trimmed(table, qva::TextOf(expanded));
            const int32_t code = qva::TypeOfKeyword(keyword);
            if (code == 0)
                Raise(dtd, k_XMLWFC_XMLProduction, __LINE__, u"AttType", QoSymbol(keyword));
            SetType(code);
        }
        else if (code == QoXMLDataDefAttlist::TypeValue)
        {
            // A value kept as text may stand for several (a parameter entity of "a|b").
            for (const std::u16string& token : qva::SplitAt(table, text != nullptr ? text : u""))
            {
                // For the text "%p; c", where p stands for "a|b", the outer split gives "%p;" and
                // "c", and the inner one adds a, b and c. Brackets brought in by the expansion are
                // dropped as separators.
                QoSymbol expanded;
                resolver->ExpandFullyToSymbol(expanded, dtd->GetMode(), token.c_str(), -1, true);
                for (const std::u16string& value : qva::SplitAt(table, qva::TextOf(expanded), u"|()"))
                    AddEnumerationValue(QoSymbol(value), child);
            }
        }
        else if (code == QoXMLDataDefAttlist::TypeDefault)
        {
            SetDefaultKind(DefaultValue);
            // The first default counts and later ones are passed over. Its length as written,
            // before references are expanded, is kept because ValidateDefault charges it to the
            // expansion budget.
            if (!hasDefault)
            {
                rawDefault = QoSymbol(text != nullptr ? text : u"");
                defaultWrittenUnits = text != nullptr ? std::u16string_view(text).size() : 0;
                hasDefault = true;
            }
        }
        else if (code == QoXMLDataDefAttlist::TypeRequired || code == QoXMLDataDefAttlist::TypeImplied ||
                 code == QoXMLDataDefAttlist::TypeFixed)
        {
            // The child's code is used directly as the default kind, so these three codes must
            // keep the same numbers in both enumerations.
            SetDefaultKind(code);
        }
    }
    if (hasDefault)
    {
        // The default is kept as the value that an instance would have.
        dtd->NormalizeAttributeValue(defaultValue, rawDefault.c_str(),
                                     QoXMLVal_XMLValidator_1_0::ModeAttributeValue,
                                     type != 0 ? type : QoXMLVal_XMLValidator_1_0::TypeCDATA);
        // The check reads the normalised value, so it has to follow the call above.
        CheckDefaultValue(dtd);
    }

    // What follows is checked under the validity flag alone; without it the declaration counts as
    // loaded here.
    if ((dtd->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagValidity) == 0)
        return true;
    if (type == QoXMLVal_XMLValidator_1_0::TypeID)
    {
        // An ID has to be unique in the document, which a value shared by every element that lacks
        // the attribute could not be.
        if (defaultKind != DefaultRequired && defaultKind != DefaultImplied)
            Raise(dtd, k_XMLVC_IDAttributeDefault, __LINE__, nullptr, name);
    }
    else
    {
        // #IMPLIED and #REQUIRED exclude a value, and a declaration needs one of the default
        // forms.
        if ((defaultKind == DefaultImplied || defaultKind == DefaultRequired) && hasDefault)
            Raise(dtd, k_XMLWFC_XMLProduction, __LINE__, u"DefaultDecl_implied_or_required_with_value", name);
        if (defaultKind == DefaultNone)
            Raise(dtd, k_XMLWFC_XMLProduction, __LINE__, u"DefaultDecl", name);
    }
    if (name.EqualsText(u"xml:space"))
    {
        // xml:space has to be an enumeration drawn from "default" and "preserve"; one of the two
        // alone is enough, and a third token is refused.
        if (type != QoXMLVal_XMLValidator_1_0::TypeEnumeration)
            Raise(dtd, k_XMLVC_AttributeValueType, __LINE__, u"xml:space", name);
        for (QoSymbol::Iterator it(enumeration.NewIteratorImpl()); it.IsValid(); it.Next())
            if (!it.GetCurrent().EqualsText(u"default") && !it.GetCurrent().EqualsText(u"preserve"))
                Raise(dtd, k_XMLVC_AttributeValueType, __LINE__, u"xml:space", name);
    }
    return true;
}

void QoXMLVal_AttlistDeclImpl::CheckDefaultValue(QoXMLVal_XMLValidator_1_0* dtd)
{
    const QoXMLCharsAndTokens* table = dtd->GetCharsAndTokens();
    const std::u16string value = qva::TextOf(defaultValue);
    const bool namespaces = (dtd->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagNamespaces) != 0;
    // Most misfits are gathered in fits and reported once at the end, under the validity flag. The
    // colon check below raises at once, as it hangs on the namespace flag instead.
    bool fits = true;
    if (!enumeration.IsNull())
    {
        // With a list of allowed tokens the whole value has to be one of them, which covers
        // NOTATION and enumerations alike.
        fits = !enumeration.SetFindText(value.c_str()).IsNull();
    }
    else
    {
        const std::vector<std::u16string> tokens = qva::SplitAt(table, value);
        switch (type)
        {
        case QoXMLVal_XMLValidator_1_0::TypeNMTOKEN:
            // The default "a b" gives two tokens: it fails for NMTOKEN and fits NMTOKENS. An empty
            // default gives none and fails for both.
            fits = tokens.size() == 1 && qva::IsNmtoken(table, tokens[0]);
            break;
        case QoXMLVal_XMLValidator_1_0::TypeNMTOKENS:
            fits = !tokens.empty();
            for (const std::u16string& token : tokens)
                fits = fits && qva::IsNmtoken(table, token);
            break;
        case QoXMLVal_XMLValidator_1_0::TypeID:
        case QoXMLVal_XMLValidator_1_0::TypeIDREF:
        case QoXMLVal_XMLValidator_1_0::TypeENTITY:
        case QoXMLVal_XMLValidator_1_0::TypeIDREFS:
        case QoXMLVal_XMLValidator_1_0::TypeENTITIES:
        {
            const bool list = type == QoXMLVal_XMLValidator_1_0::TypeIDREFS ||
                              type == QoXMLVal_XMLValidator_1_0::TypeENTITIES;
            // The list types need at least one name and the others exactly one. Whether an entity
            // of that name is declared is not looked at here.
            fits = list ? !tokens.empty() : tokens.size() == 1;
            for (const std::u16string& token : tokens)
            {
                fits = fits && qva::IsName(table, token);
                if (namespaces && token.find(u':') != std::u16string::npos)
                    Raise(dtd, k_XMLNC_NoColonInName, __LINE__, u"attribute_default", QoSymbol(token),
                          static_cast<uint64_t>(type));
            }
            break;
        }
        // CDATA takes any text.
        default:
            break;
        }
    }
    if (!fits && (dtd->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagValidity) != 0)
        Raise(dtd, k_XMLVC_AttributeDefaultValueSyntacticallyCorrect, __LINE__, u"token_default_value",
              defaultValue);
}

void QoXMLVal_AttlistDeclImpl::AddEnumerationValue(const QoSymbol& token, QoXMLData* /*node*/)
{
    QoXMLVal_XMLValidator_1_0* dtd = GetDTDValidator();
    if (dtd == nullptr)
        return;
    const QoXMLCharsAndTokens* table = dtd->GetCharsAndTokens();
    const std::u16string text = qva::TextOf(token);
    // NOTATION values have to be names, while enumeration values may be any name token, so "1a"
    // passes for an enumeration and not for NOTATION. These checks do not depend on the validity
    // flag.
    if (type == QoXMLVal_XMLValidator_1_0::TypeNOTATION && !qva::IsName(table, text))
        Raise(dtd, k_XMLVC_NotationAttributes, __LINE__, u"Name", token);
    if (type == QoXMLVal_XMLValidator_1_0::TypeEnumeration && !qva::IsNmtoken(table, text))
        Raise(dtd, k_XMLVC_Enumeration, __LINE__, u"Nmtoken", token);
    // The set is made with the first value, so a null enumeration means that no value was
    // declared.
    if (enumeration.IsNull())
        enumeration = QoSymbol::MakeSet(QoSymbol(u"enumeration"));
    // The set serves the look-ups, and the vector keeps the order of declaration. A null result
    // from the insertion is taken as "already there", so a repeated token enters neither.
    const bool added = !enumeration.SetInsert(token, false).IsNull();
    if (added)
        enumerationInOrder.push_back(token);
    // Without the validity flag a repeated token is dropped in silence.
    if (!added && (dtd->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagValidity) != 0)
        Raise(dtd, k_XMLVC_NoDuplicateTokens, __LINE__, nullptr, token, static_cast<uint64_t>(type));
}

bool QoXMLVal_AttlistDeclImpl::RegisterID(QoXMLVal_XMLValidator_1_0* dtd, const QoSymbol& value,
                                          QoXMLData* at)
{
    const std::u16string text = qva::TextOf(value);
    // The form is checked before the table is touched, so that a raised record keeps a malformed
    // ID out of it.
    if (!qva::IsName(dtd->GetCharsAndTokens(), text))
        Raise(dtd, k_XMLVC_ID, __LINE__, u"Name", value);
    if ((dtd->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagNamespaces) != 0 &&
        text.find(u':') != std::u16string::npos)
        Raise(dtd, k_XMLNC_NoColonInName, __LINE__, u"attribute_value", value, static_cast<uint64_t>(type));
    // The item ties the ID to the node that carries it; without a node the kind is 0.
    QoInfoset_InformationItem item;
    QoInfoset_InformationItem::AssignNodeOfKind(item, at, at != nullptr ? at->GetKind() : 0, nullptr);
    // A refusal by the table means that the ID was defined before.
    if (!dtd->GetIDTable().DefineID(text.c_str(), item, false))
        Raise(dtd, k_XMLVC_ID, __LINE__, u"duplicate", value);
    return true;
}

QoXMLData* QoXMLVal_AttlistDeclImpl::Validate(QoXMLData* attribute)
{
    // The result is dropped: a violation reaches the caller as a raised record.
    ValidateWith(attribute, nullptr);
    return attribute;
}

bool QoXMLVal_AttlistDeclImpl::ValidateWith(QoXMLData* attribute, QoXMLVal_XMLValidator_1_0* given)
{
    // A validator passed in goes before the declaration's own.
    QoXMLVal_XMLValidator_1_0* dtd = given != nullptr ? given : GetDTDValidator();
    if (attribute == nullptr || dtd == nullptr)
        return false;
    dtd->CheckName(attribute->GetName(), -1);
    // The last argument lets the value enter the ID table, as this is a real attribute of the
    // document.
    return ValidateValue(QoSymbol(attribute->GetText()), dtd, attribute, true);
}

bool QoXMLVal_AttlistDeclImpl::ValidateValue(const QoSymbol& value, QoXMLVal_XMLValidator_1_0* given,
                                             QoXMLData* at, bool enter)
{
    QoXMLVal_XMLValidator_1_0* dtd = given != nullptr ? given : GetDTDValidator();
    if (dtd == nullptr)
        return false;
    // The node is set before the first check so that a record raised further on can refer to it.
    dtd->SetCurrentNode(at);
    // A declaration without a type is treated as CDATA, here as in Load.
    const int32_t valueType = type != 0 ? type : QoXMLVal_XMLValidator_1_0::TypeCDATA;
    QoSymbol raw = value;
    if (valueType == QoXMLVal_XMLValidator_1_0::TypeCDATA)
        QoXMLVal_XMLValidator_1_0::NormalizeLineEnds(raw, value.c_str(), -1);
    QoSymbol normalized;
    const int32_t mode = valueType == QoXMLVal_XMLValidator_1_0::TypeENTITY ||
                                 valueType == QoXMLVal_XMLValidator_1_0::TypeENTITIES
                             ? QoXMLVal_XMLValidator_1_0::ModeAsAttributeValue
                             : QoXMLVal_XMLValidator_1_0::ModeAttributeValue;
    try
    {
        // A record raised in here does not know the declaration. The handler adds it for
        // production errors, and since the record is caught by reference, the plain throw passes
        // on the changed object.
        dtd->NormalizeAttributeValue(normalized, raw.c_str(), mode, valueType);
    }
    catch (QoXMLValidatorException& record)
    {
        if (record.kind == k_XMLWFC_XMLProduction)
            record.component = static_cast<QoSymbolImpl*>(this);
        throw;
    }
    const std::u16string text = qva::TextOf(normalized);
    const bool validity = (dtd->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagValidity) != 0;
    // Every type but CDATA is normalised further, enumerations and NOTATION values included.
    const bool tokenized = valueType != QoXMLVal_XMLValidator_1_0::TypeCDATA;
    // A standalone document must not depend on an external declaration for its values. If such a
    // declaration says NMTOKEN, the value " a " becomes "a", but as CDATA it would keep its
    // spaces; the two differ, and the record is raised. A value written as "a" gives the same text
    // both ways and passes.
    if (validity && tokenized && IsExternal() && dtd->IsStandaloneDocument())
    {
        QoSymbol asCDATA;
        dtd->NormalizeAttributeValue(asCDATA, value.c_str(), QoXMLVal_XMLValidator_1_0::ModeAttributeValue,
                                     QoXMLVal_XMLValidator_1_0::TypeCDATA);
        if (qva::TextOf(asCDATA) != text)
            Raise(dtd, k_XMLVC_StandaloneDocumentDeclaration, __LINE__, u"attribute_normalization",
                  normalized);
    }
    return CheckNormalizedValue(normalized, dtd, at, enter);
}

bool QoXMLVal_AttlistDeclImpl::ValidateDefault(QoXMLVal_XMLValidator_1_0* given, QoXMLData* element)
{
    QoXMLVal_XMLValidator_1_0* dtd = given != nullptr ? given : GetDTDValidator();
    if (dtd == nullptr)
        return false;
    dtd->SetCurrentNode(element);
    // The value an element takes from its declaration, normalised when the declaration loaded;
    // normalising it again would read a "&" that a character reference wrote as a reference. Each
    // element that takes it spends the budget: it produces the value from the default as written.
    if (dtd->GetExpansionDepth() == 0)
        dtd->NoteWrittenUnits(defaultWrittenUnits);
    // The name goes along with the count of units produced.
    QoSymbol attributeName;
    GetName(attributeName);
    // For a default written as "&e;" that expands to 100 units, 3 written units are noted above
    // when no expansion is under way, and 100 produced ones here, for each element that takes it.
    // A null default counts as 0.
    dtd->NoteProducedUnits(defaultValue.IsNull() ? 0 : std::u16string_view(defaultValue.c_str()).size(),
                           attributeName.IsNull() ? std::u16string_view() : attributeName.c_str());
    return CheckNormalizedValue(defaultValue, dtd, element, true);
}

bool QoXMLVal_AttlistDeclImpl::CheckNormalizedValue(const QoSymbol& normalized,
                                                    QoXMLVal_XMLValidator_1_0* dtd, QoXMLData* at, bool enter)
{
    const int32_t valueType = type != 0 ? type : QoXMLVal_XMLValidator_1_0::TypeCDATA;
    const std::u16string text = qva::TextOf(normalized);
    // An empty value suits CDATA alone; each other type has its own kind of record for it. The
    // cases have no break, so they rely on Raise leaving by an exception.
    if (text.empty())
    {
        switch (valueType)
        {
        case QoXMLVal_XMLValidator_1_0::TypeNOTATION:
            Raise(dtd, k_XMLVC_NotationAttributes, __LINE__, u"Name", normalized);
        case QoXMLVal_XMLValidator_1_0::TypeNMTOKEN:
        case QoXMLVal_XMLValidator_1_0::TypeNMTOKENS:
            Raise(dtd, k_XMLVC_NameToken, __LINE__, u"production", normalized);
        case QoXMLVal_XMLValidator_1_0::TypeID:
            Raise(dtd, k_XMLVC_ID, __LINE__, u"Name", normalized);
        case QoXMLVal_XMLValidator_1_0::TypeIDREF:
        case QoXMLVal_XMLValidator_1_0::TypeIDREFS:
            Raise(dtd, k_XMLVC_IDREF, __LINE__, u"Name", normalized);
        case QoXMLVal_XMLValidator_1_0::TypeENTITY:
        case QoXMLVal_XMLValidator_1_0::TypeENTITIES:
            Raise(dtd, k_XMLVC_EntityName, __LINE__, u"Name", normalized);
        case QoXMLVal_XMLValidator_1_0::TypeEnumeration:
            Raise(dtd, k_XMLVC_Enumeration, __LINE__, u"Nmtoken", normalized);
        default:
            break;
        }
    }
    // CDATA has no inner form to check and goes straight on to the #FIXED comparison.
    if (valueType != QoXMLVal_XMLValidator_1_0::TypeCDATA && !text.empty())
    {
        const QoXMLCharsAndTokens* table = dtd->GetCharsAndTokens();
        // The cases below read tokens[0] without a test, which relies on a normalised value that
        // is more than white space.
        const std::vector<std::u16string> tokens = qva::SplitAt(table, text);
        const bool namespaces = (dtd->GetFlags() & QoXMLVal_XMLValidator_1_0::FlagNamespaces) != 0;
        const auto number = static_cast<uint64_t>(valueType);
        switch (valueType)
        {
        case QoXMLVal_XMLValidator_1_0::TypeNOTATION:
            // The first token is looked up before the tokens are counted: where a is declared, "a
            // b" is reported as "only_one", while "x b" is reported for x with "not_enum".
            if (enumeration.SetFindText(tokens[0].c_str()).IsNull())
                Raise(dtd, k_XMLVC_NotationAttributes, __LINE__, u"not_enum", QoSymbol(tokens[0]));
            if (tokens.size() > 1)
                Raise(dtd, k_XMLVC_NotationAttributes, __LINE__, u"only_one", normalized);
            break;
        case QoXMLVal_XMLValidator_1_0::TypeNMTOKEN:
        case QoXMLVal_XMLValidator_1_0::TypeNMTOKENS:
            // The two types differ in this count alone; the form of each token is checked the same
            // way. The type goes into the record as its number.
            if (valueType == QoXMLVal_XMLValidator_1_0::TypeNMTOKEN && tokens.size() > 1)
                Raise(dtd, k_XMLVC_NameToken, __LINE__, u"only_one", normalized);
            for (const std::u16string& token : tokens)
                if (!qva::IsNmtoken(table, token))
                    Raise(dtd, k_XMLVC_NameToken, __LINE__, u"production", QoSymbol(token), number);
            break;
        case QoXMLVal_XMLValidator_1_0::TypeID:
            // The second token is the one named in the record, as the first could be a proper ID.
            if (tokens.size() > 1)
                Raise(dtd, k_XMLVC_ID, __LINE__, u"additional", QoSymbol(tokens[1]));
            // A value that is merely being tried must not define an ID, or the real attribute
            // would then count as a duplicate.
            if (enter)
                RegisterID(dtd, QoSymbol(tokens[0]), at);
            break;
        case QoXMLVal_XMLValidator_1_0::TypeIDREF:
        case QoXMLVal_XMLValidator_1_0::TypeIDREFS:
            if (valueType == QoXMLVal_XMLValidator_1_0::TypeIDREF && tokens.size() > 1)
                Raise(dtd, k_XMLVC_IDREF, __LINE__, u"only_one", normalized);
            for (const std::u16string& token : tokens)
            {
                if (!qva::IsName(table, token))
                    Raise(dtd, k_XMLVC_IDREF, __LINE__, u"Name", QoSymbol(token), number);
                if (namespaces && token.find(u':') != std::u16string::npos)
                    Raise(dtd, k_XMLNC_NoColonInName, __LINE__, u"attribute_value", QoSymbol(token), number);
                // The reference is just noted, since the ID it names may stand later in the
                // document; its absence is no error at this point.
                if (enter)
                {
                    QoInfoset_InformationItem item;
                    QoInfoset_InformationItem::AssignNodeOfKind(item, at, at != nullptr ? at->GetKind() : 0,
                                                                nullptr);
                    dtd->GetIDTable().AddIDReference(token.c_str(), item, false);
                }
            }
            break;
        case QoXMLVal_XMLValidator_1_0::TypeENTITY:
        case QoXMLVal_XMLValidator_1_0::TypeENTITIES:
            if (valueType == QoXMLVal_XMLValidator_1_0::TypeENTITY && tokens.size() > 1)
                Raise(dtd, k_XMLVC_EntityName, __LINE__, u"only_one", normalized);
            for (const std::u16string& token : tokens)
            {
                if (!qva::IsName(table, token))
                    Raise(dtd, k_XMLVC_EntityName, __LINE__, u"Name", QoSymbol(token), number);
                if (namespaces && token.find(u':') != std::u16string::npos)
                    Raise(dtd, k_XMLNC_NoColonInName, __LINE__, u"attribute_value", QoSymbol(token), number);
                // The name must belong to a declared, unparsed entity: a missing one is reported
                // first, and a parsed one cannot be the value of such an attribute.
                const QoSymbol entity = dtd->FindEntity(token.c_str(), at, false, false);
                if (entity.IsNull())
                    Raise(dtd, k_XMLVC_EntityName, __LINE__, u"undeclared", QoSymbol(token));
                if (IsParsedEntity(entity))
                    Raise(dtd, k_XMLVC_EntityName, __LINE__, u"parsed", QoSymbol(token));
            }
            break;
        case QoXMLVal_XMLValidator_1_0::TypeEnumeration:
            // The order is the one used for NOTATION: the first token has to be declared, then a
            // second one is refused.
            if (enumeration.SetFindText(tokens[0].c_str()).IsNull())
                Raise(dtd, k_XMLVC_Enumeration, __LINE__, u"Nmtoken", QoSymbol(tokens[0]));
            if (tokens.size() > 1)
                Raise(dtd, k_XMLVC_Enumeration, __LINE__, u"only_one", normalized);
            break;
        default:
            break;
        }
    }
    // Both sides are normalised, so spacing does not matter for tokenised types: with the fixed
    // value "a b" for NMTOKENS, a written " a  b " is accepted. A default checked by
    // ValidateDefault is compared with itself and passes.
    if (defaultKind == DefaultFixed && text != qva::TextOf(defaultValue))
        Raise(dtd, k_XMLVC_FixedAttributeDefault, __LINE__, nullptr, normalized);
    // A violation has already left by Raise, so the result just tells whether the default kind is
    // a known one. The range test needs the kinds to be numbered without a foreign value between
    // DefaultRequired and DefaultValue.
    return defaultKind == DefaultNone || (defaultKind >= DefaultRequired && defaultKind <= DefaultValue);
}

void CreateAttlistDecl(QoSymbol& out, const QoSymbol& name, QoXMLData* node,
                       QoXMLVal_XMLValidator_1_0* validator)
{
    // The new declaration is handed to the symbol, and nothing is read from the node yet: Load
    // does that.
    out._SetImpl(new QoXMLVal_AttlistDeclImpl(name, node, validator));
}

QoXMLVal_AttlistDeclImpl* GetAttlistDecl(const QoSymbol& handle)
{
    // The class is tested before the cast, as a handle may hold any kind of symbol; the functions
    // below lean on the null returned for a foreign one.
    if (handle.IsNull() || !handle.IsClass(QoXMLVal_AttlistDeclImpl::GetAttlistDeclClass()))
        return nullptr;
    return static_cast<QoXMLVal_AttlistDeclImpl*>(handle.GetPointer());
}

int32_t GetAttlistDeclType(const QoSymbol& handle)
{
    const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(handle);
    // The 0 for a foreign handle is also what a declaration without a type gives.
    return definition != nullptr ? definition->GetType() : 0;
}

int32_t GetAttlistDeclDefaultKind(const QoSymbol& handle)
{
    const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(handle);
    return definition != nullptr ? definition->GetDefaultKind() : 0;
}

QoSymbol GetAttlistDeclDefaultValue(const QoSymbol& handle)
{
    const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(handle);
    // A null symbol can mean a foreign handle as well as a declaration without a default.
    return definition != nullptr ? definition->GetDefaultValue() : QoSymbol();
}

bool IsAttlistDeclExternal(const QoSymbol& handle)
{
    const QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(handle);
    return definition != nullptr && definition->IsExternal();
}

bool CheckAttributeValue(const QoSymbol& handle, const QoSymbol& value, QoXMLData* node)
{
    QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(handle);
    // The value is tried without entering the ID table, so the same value can be checked
    // repeatedly. The declaration's own validator is used, and violations are still raised.
    return definition != nullptr && definition->ValidateValue(value, nullptr, node, false);
}

bool ValidateAttlistValue(const QoSymbol& handle, const QoSymbol& value, QoXMLVal_XMLValidator_1_0* validator,
                          QoXMLData* node)
{
    QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(handle);
    // Here the value does enter the ID table, so an ID passed a second time is raised as a
    // duplicate.
    return definition != nullptr && definition->ValidateValue(value, validator, node, true);
}

bool ValidateAttlistDefault(const QoSymbol& handle, QoXMLVal_XMLValidator_1_0* validator, QoXMLData* element)
{
    QoXMLVal_AttlistDeclImpl* definition = GetAttlistDecl(handle);
    // This is for an element that lacks the attribute; the element stands in as the node for
    // records and ID references.
    return definition != nullptr && definition->ValidateDefault(validator, element);
}

// The checks of the XML 1.0 validator on names, characters, namespace declarations and attribute
// values.

#include <cctype>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityResolver.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLValidatorWarning.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

namespace qovalchecks_detail
{
// Goes with __LINE__ into the error records raised here, as the unit in which the error was found.
constexpr const char16_t* SourceUnit = u"Libs\\QoXMLValidator\\src\\xml1.0\\QoXMLVal_XMLValidator_1_0";
constexpr std::u16string_view XMLNamespace = u"http://www.w3.org/XML/1998/namespace";
constexpr std::u16string_view XMLNSNamespace = u"http://www.w3.org/2000/xmlns/";

// Never returns, so callers need no return or else after it. A null node is replaced by the
// unknown-node marker, which lets a caller pass on whatever node it has. The number is for errors
// about a code point, as in CheckCharacters; the other callers leave it at 0.
[[noreturn]] void Raise(QoXMLValidatorImpl* validator, int32_t kind, int32_t line, const char16_t* clause,
                        const QoSymbol& value, QoXMLData* node, uint64_t number = 0,
                        const QoSymbol& detail = QoSymbol())
{
    RaiseValidationError(kind, SourceUnit, line, clause,
                         QoXMLValidatorExceptionValue::MakeWithNumber(number, value, detail), validator,
                         node != nullptr ? node : GetUnknownNodeMarker());
}

// A record about an attribute that names the attribute's information item, which the namespace
// messages show.
[[noreturn]] void RaiseAboutAttribute(QoXMLValidatorImpl* validator, int32_t kind, int32_t line,
                                      const char16_t* clause, const QoSymbol& value, QoXMLData* attribute)
{
    RaiseValidationError(kind, SourceUnit, line, clause,
                         QoXMLValidatorExceptionValue::Make(value, QoSymbol()), validator,
                         QoInfoset_InformationItem::FromAttributeNode(attribute), attribute);
}

// Building a string_view from a null pointer is undefined, so a missing text becomes an empty view
// here and the callers can compare and search without a test of their own.
std::u16string_view ViewOf(const char16_t* text)
{
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

bool NameIsChecked(int32_t kind)
{
    switch (kind)
    {
    case QoXMLDataKind::Element:
    case QoXMLDataKind::Attribute:
    case QoXMLDataKind::PI:
    case QoXMLDataKind::DefElement:
    case QoXMLDataKind::DefAttlist:
    case QoXMLDataKind::DefEntity:
    case QoXMLDataKind::DefNotation:
        return true;
    default:
        return false;
    }
}

// A fragment counts by its own text only while it has no children. Once it has some,
// CheckCharacters reaches the characters through them.
bool TextIsChecked(const QoXMLData* node)
{
    switch (node->GetKind())
    {
    case QoXMLDataKind::Element:
    case QoXMLDataKind::Attribute:
    case QoXMLDataKind::XMLDecl:
    case QoXMLDataKind::Text:
    case QoXMLDataKind::CData:
    case QoXMLDataKind::Comment:
    case QoXMLDataKind::Doctype:
    case QoXMLDataKind::ExternalID:
        return true;
    case QoXMLDataKind::DTDFragment:
    case QoXMLDataKind::XMLFragment:
        return !node->HasChildren();
    default:
        return false;
    }
}

// The first character that is no XML character, or -1. Surrogate pairs stand for one character; a
// lone surrogate is none. The text is read up to its terminator in one pass.
long long FindIllegalCharacter(const QoXMLCharsAndTokens* table, const char16_t* text, uint32_t& code)
{
    // A missing text has nothing illegal in it, so callers may pass names and texts that are null.
    if (text == nullptr)
        return -1;
    for (const char16_t* p = text;; ++p)
    {
        // Widened to 32 bits so that the subtraction below wraps for small values: a tab, 0x09,
        // becomes 0xFFFFFFE9, fails the comparison and goes on to the table, and so does the
        // terminator on its way to the next test.
        uint32_t c = *p;
        // The bulk of any text: characters of every XML version, no table needed. One comparison
        // also stops at the terminator.
        if (c - 0x20u < 0xD800u - 0x20u)
            continue;
        if (c == 0)
            return -1;
        // Reading p[1] stays inside the text, because *p is not the terminator; at worst p[1] is.
        // A high surrogate without its partner keeps its own value and is put to the table as it
        // stands.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
        {
            // For the units D83D DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        if (!table->IsXMLChar(c))
        {
            code = c;
            // For an illegal surrogate pair this is the index of its second unit, as p has already
            // moved on. The callers here test only for a result of 0 or more and take the
            // character from code.
            return static_cast<long long>(p - text);
        }
    }
}
// True when a CDATA value is its own normalised value: no reference and no white space but spaces.
// length receives the number of units read.
bool IsPlainCDATA(const QoXMLCharsAndTokens* table, const char16_t* value, size_t& length)
{
    // Stops at the first unit that rules a plain value out. "a b" is plain with length 3, while
    // "a&lt;b" ends the scan at index 1. When the answer is false, length is left as the caller
    // had it.
    const char16_t* p = value;
    for (;; ++p)
    {
        // The quick range test below passes 0x27 to 0x7F. Units under 0x27, among them '&', the
        // space and the controls, wrap to large numbers and get the closer look, as do those from
        // 0x80 on, where the table decides about white space.
        const char16_t c = *p;
        // ASCII after '&' needs no closer look; the terminator lies outside that range.
        if (static_cast<uint32_t>(c) - 0x27u < 0x80u - 0x27u)
            continue;
        if (c == 0)
            break;
        if (c == u'&' || c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x80 && table->IsWhitespace(c)))
            return false;
    }
    length = static_cast<size_t>(p - value);
    return true;
}

// Attributes Unique: true when an earlier attribute of the same element has the attribute's name. The
// few attributes of an element are compared in place; a long list moves into the set of names seen,
// which then holds every name checked so far.
bool IsRepeatedAttribute(QoXMLDataAttr* attribute, QoSymbol& seen)
{
    // Up to this many attributes, comparing in place costs at most 0 + 1 + ... + 15 = 120 name
    // comparisons and builds no set.
    constexpr size_t InPlaceLimit = 16;
    const char16_t* name = attribute->GetName();
    // An attribute outside an element has only the set to go by.
    QoXMLData* element = attribute->GetParent();
    // Callers start each element with a null seen and pass the same symbol for its attributes in
    // document order. While it is null, the earlier siblings are read from the tree; once it is a
    // set, this block is skipped and one insert answers.
    if (seen.IsNull() && element != nullptr)
    {
        size_t earlier = 0;
        bool repeated = false;
        for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos) && pos->node != attribute;
             pos = pos->next)
        {
            if (!pos->node->IsAttribute())
                continue;
            // The loop does not stop at a match, because the count decides below whether the
            // in-place answer is used or the set is built.
            ++earlier;
            const char16_t* other = pos->node->GetName();
            // Equal pointers settle the matter without reading the texts; different pointers may
            // still hold equal names.
            repeated = repeated || other == name || ViewOf(other) == ViewOf(name);
        }
        // With fewer than 16 earlier attributes the answer stands. The 17th attribute has 16
        // before it, so it is the first to build the set, which is filled with those 16 names
        // before its own name is tried below.
        if (earlier < InPlaceLimit)
            return repeated;
        seen = QoSymbol::MakeSet(QoSymbol(u"attributes"));
        for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos) && pos->node != attribute;
             pos = pos->next)
            if (pos->node->IsAttribute())
                seen.SetInsert(QoSymbol(pos->node->GetName()), false);
    }
    if (seen.IsNull())
        seen = QoSymbol::MakeSet(QoSymbol(u"attributes"));
    // A null result of the insert means that the name was there already. The same call files a new
    // name for the attributes that follow.
    return seen.SetInsert(QoSymbol(name), false).IsNull();
}
} // namespace qovalchecks_detail

namespace qvc = qovalchecks_detail;

// Goes through the subtree depth first: a node's name, then its text, then its children,
// attributes included. The first illegal character raises an error that carries its code point, so
// nothing after it is looked at. The recursion is as deep as the tree.
void QoXMLVal_XMLValidator_1_0::CheckCharacters(QoXMLData* node)
{
    if (node == nullptr)
        return;
    const QoXMLCharsAndTokens* table = GetCharsAndTokens();
    uint32_t code = 0;
    // The kind is tested first, so that names of other kinds are not scanned. The value of code is
    // meaningful only after a result of 0 or more, which is when Raise reads it.
    if (qvc::NameIsChecked(node->GetKind()) && qvc::FindIllegalCharacter(table, node->GetName(), code) >= 0)
        qvc::Raise(this, k_XMLWFC_LegalCharacter, __LINE__, nullptr, QoSymbol(), node, code);
    if (qvc::TextIsChecked(node) && qvc::FindIllegalCharacter(table, node->GetText(), code) >= 0)
        qvc::Raise(this, k_XMLWFC_LegalCharacter, __LINE__, nullptr, QoSymbol(), node, code);
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
        CheckCharacters(pos->node);
}

// A bad name, or a colon in the target when namespaces are on, ends the run with an error. A
// target that touches the reserved letters gives a warning and validation goes on.
void QoXMLVal_XMLValidator_1_0::Validate_PI(QoXMLData* node)
{
    const char16_t* target = node->GetName();
    CheckName(target, -1);
    const std::u16string_view name = qvc::ViewOf(target);
    if ((flags & FlagNamespaces) != 0 && name.find(u':') != std::u16string_view::npos)
        qvc::Raise(this, k_XMLNC_NoColonInName, __LINE__, u"PI", QoSymbol(target), node);
    // Known targets leave before the test for reserved letters, so they cause no warning.
    if (IsKnownPITarget(target))
        return;
    // A copy with ASCII letters raised makes the search blind to case: "xMl" becomes "XML". Other
    // letters stay as written. The warning shows this raised copy.
    std::u16string upper(name);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    if (upper.find(u"XML") == std::u16string::npos)
        return;
    QoSymbol warning;
    MakeValidatorWarning(warning, QoSymbol(u"QoXMLVal_XMLValidator_1_0::Validate_PI"),
                         QoSymbol(u"violation of XML-Production"),
                         QoSymbol(u"[17] PITarget ::= Name - ( ('X' | 'x' ) ( 'M' | 'm' ) ( 'L' | 'l' ) )"),
                         QoSymbol(upper), owner != nullptr ? owner->GetCurrentBaseLocation() : QoSymbol(),
                         QoSymbol(), node);
    AddWarning(warning);
}

// The order decides which error is reported when several apply: the name, then the namespace
// rules, then uniqueness, then the references in the value. The caller keeps seen from one
// attribute of an element to the next.
void QoXMLVal_XMLValidator_1_0::Validate_attribute(QoXMLDataAttr* attribute, QoSymbol& seen)
{
    SetCurrentNode(attribute);
    const char16_t* name = attribute->GetName();
    CheckScannedName(name, checkedParent != nullptr && attribute->GetParent() == checkedParent);
    if ((flags & FlagNamespaces) != 0)
        CheckNamespaceAttribute(attribute);
    if (qvc::IsRepeatedAttribute(attribute, seen))
        qvc::Raise(this, k_XMLWFC_UniqueAttSpec, __LINE__, nullptr, QoSymbol(name), attribute);
    // Expanded only for the errors of its references; the value itself is not kept.
    const char16_t* value = attribute->GetText();
    if (value != nullptr)
    {
        // Finds the first '&' or the end. Without an '&' the value cannot fail on a reference, so
        // the resolver and its list of pieces are not needed, which is the common case.
        const char16_t* end = value;
        while (*end != 0 && *end != u'&')
            ++end;
        // Units are noted as written only at expansion depth 0. Deeper down the value comes from a
        // replacement text, which is not part of what the document itself wrote.
        if (*end == 0)
        {
            // Nothing to resolve: only the written units count.
            if (expansionDepth == 0)
                NoteWrittenUnits(static_cast<uint64_t>(end - value));
            return;
        }
    }
    QoXMLValTextPieces pieces;
    resolver->ExpandFully(ModeAttributeValue, value, -1, true, pieces);
}

// Can run only after the whole content has been walked, because an IDREF may stand before the
// element that carries its ID.
void QoXMLVal_XMLValidator_1_0::CheckIdRefs(QoXMLData* /*document*/)
{
    const QoXMLValIDTable::Entry* missing = nullptr;
    idTable.ForEachEntry(
        [&](const QoXMLValIDTable::Entry& entry)
        {
            // The visit goes on over the remaining entries, so the null test is what keeps the
            // first undefined one.
            if (missing == nullptr && !entry.IsDefined())
                missing = &entry;
        });
    if (missing != nullptr)
    {
        // An entry without recorded references leaves the node null, for which Raise puts in the
        // unknown-node marker.
        QoXMLData* node = missing->references.empty() ? nullptr : missing->references.front().GetNode();
        qvc::Raise(this, k_XMLVC_IDREF, __LINE__, u"undeclared_id", QoSymbol(missing->id), node);
    }
}

// Remembers the answer for a prefix at this element, also the answer that no declaration exists,
// so that siblings and children with the same prefix skip the climb. The remembered entries hold
// only while the namespace declarations of the node and its ancestors stay unchanged.
QoXMLDataAttr* QoXMLVal_XMLValidator_1_0::PrefixScope::Resolve(const Key& key, const char16_t* text)
{
    for (uint8_t i = 0; i < count; ++i)
    {
        if (entries[i].key == key)
            return entries[i].declaration;
    }
    // As the walk up the tree: the node's own declaration, else the one in scope at its parent.
    QoXMLDataAttr* declaration = nullptr;
    if (const QoXMLDataScopeRecord* record = node->GetScopeRecord(); record != nullptr && node->IsElement())
        declaration = record->FindDeclaration(text);
    if (declaration == nullptr)
    {
        // When the outer scope belongs to the parent, the question goes to it and its answer is
        // remembered there too, so the next child finds it one level up. Otherwise the tree is
        // climbed directly.
        const QoXMLData* parent = node->GetParent();
        declaration = parent != nullptr && outer != nullptr && outer->node == parent
                          ? outer->Resolve(key, text)
                          : QoXMLData::FindNamespaceDeclaration(parent, text);
    }
    // A free slot is used as long as there is one. With a full table the slot at next is
    // overwritten and next moves on, wrapping to 0 after the last, so entries are replaced in
    // turn.
    size_t slot = count;
    if (count < entries.size())
        ++count;
    else
    {
        slot = next;
        next = static_cast<uint8_t>((next + 1) % entries.size());
    }
    entries[slot] = {key, declaration};
    return declaration;
}

QoXMLDataAttr* QoXMLVal_XMLValidator_1_0::FindPrefixDeclaration(const QoXMLData* element,
                                                                const QoXMLValNamePrefix& prefix)
{
    const std::u16string_view text = prefix.View();
    PrefixScope* scope = prefixScope;
    // "xml" and "xmlns" are bound without a declaration; the walk up the tree answers for them.
    const bool reserved = text.size() >= 3 && text[0] == u'x' && text[1] == u'm' && text[2] == u'l';
    if (scope == nullptr || element == nullptr || text.size() > PrefixScope::MaxPrefix || reserved)
        return QoXMLData::FindNamespaceDeclaration(element, prefix.c_str());
    // An element's own prefix is looked up before its scope is opened, so the open scope is then
    // still the parent's. In that case the element's own declarations are asked first, as they
    // hide those of the parent. An element further away gets the plain climb.
    if (element != scope->GetNode())
    {
        if (element->GetParent() != scope->GetNode())
            return QoXMLData::FindNamespaceDeclaration(element, prefix.c_str());
        if (const QoXMLDataScopeRecord* record = element->GetScopeRecord();
            record != nullptr && element->IsElement())
        {
            if (QoXMLDataAttr* own = record->FindDeclaration(prefix.c_str()))
                return own;
        }
    }
    return scope->Resolve(PrefixScope::KeyOf(text), prefix.c_str());
}

// Splits attributes in two: an ordinary one only needs its prefix declared, a namespace
// declaration has to keep the rules on the reserved names. For xmlns:a="u" the prefix is "xmlns"
// and the local name "a".
void QoXMLVal_XMLValidator_1_0::CheckNamespaceAttribute(QoXMLDataAttr* attribute)
{
    // Views of the node's own texts: this runs for every attribute.
    const QoXMLValNamePrefix prefix(attribute->GetName());
    const std::u16string_view p = prefix.View();
    const std::u16string_view l = qvc::ViewOf(attribute->GetLocalName());
    // Makes a symbol out of a view only when an error is raised, so that the usual path allocates
    // nothing.
    const auto symbol = [](std::u16string_view text) { return QoSymbol(std::u16string(text)); };
    if (p != u"xmlns" && l != u"xmlns")
    {
        // An attribute without a prefix is in no namespace and needs no declaration, so it is not
        // looked up.
        if (!p.empty() && FindPrefixDeclaration(attribute->GetParent(), prefix) == nullptr)
            qvc::RaiseAboutAttribute(this, k_XMLNC_PrefixDeclared, __LINE__, u"attribute", symbol(p),
                                     attribute);
        return;
    }
    const std::u16string_view v = qvc::ViewOf(attribute->GetText());
    // One of the two is "xmlns" at this point, so equality means the name xmlns:xmlns, an attempt
    // to declare the reserved prefix.
    if (p == l)
        qvc::RaiseAboutAttribute(this, k_XMLNC_LeadingXML, __LINE__, u"xmlns_declared", symbol(p), attribute);
    // The prefix "xml" may be declared, but only with its own namespace; the branch below keeps
    // other prefixes away from that namespace.
    if (l == u"xml")
    {
        if (v != qvc::XMLNamespace)
            qvc::RaiseAboutAttribute(this, k_XMLNC_LeadingXML, __LINE__, u"xml_wrong_namespace", symbol(v),
                                     attribute);
    }
    else
    {
        if (v == qvc::XMLNamespace && p != u"xml")
            qvc::RaiseAboutAttribute(this, k_XMLNC_LeadingXML, __LINE__, u"xml_wrong_prefix", symbol(l),
                                     attribute);
        if (v == qvc::XMLNSNamespace && l != u"xmlns")
            qvc::RaiseAboutAttribute(this, k_XMLNC_LeadingXML, __LINE__, u"xmlns_wrong_prefix", symbol(l),
                                     attribute);
    }
    // An empty value takes a prefix out of scope, which namespaces for XML 1.0 do not allow. Plain
    // xmlns="" is allowed, as it only ends the default namespace, hence the test on the local
    // name.
    if (v.empty() && l != u"xmlns" && GetVersion().EqualsText(u"1.0"))
        qvc::RaiseAboutAttribute(this, k_XMLNC_NoEmptyURI, __LINE__, nullptr, symbol(l), attribute);
}

// Appends the expanded value to pieces and returns whether it ended in a space. The caller one
// level up needs that to merge a space that follows the reference with one the replacement text
// ended in.
bool QoXMLVal_XMLValidator_1_0::ExpandAttributeValue(QoXMLValTextPieces& pieces, const char16_t* value,
                                                     int32_t mode, int32_t type)
{
    bool lastWasSpace = false;
    const std::u16string_view text = qvc::ViewOf(value);
    if (text.empty())
        return false;
    const QoXMLCharsAndTokens* table = GetCharsAndTokens();
    bool hasSpace = false;
    for (char16_t c : text)
        hasSpace = hasSpace || table->IsWhitespace(c);
    // A value without references and white space is one piece as it stands, and the tokenizer is
    // not set up.
    if (text.find(u'&') == std::u16string_view::npos && !hasSpace)
    {
        pieces.emplace_back(text);
        return false;
    }

    QoXMLTokenList list(table, text.data(), static_cast<int64_t>(text.size()), 0, 52);
    std::u16string delimiters(GetReferenceDelimiters());
    delimiters += table->GetWhitespaceChars();
    StoreShortName(&list, delimiters.c_str());
    std::u16string result;
    for (QoXMLTokenIterator it(&list, false); it != list.end; it.Next())
    {
        if (it.tokenLength == 0)
            continue;
        const std::u16string token(it.position, static_cast<size_t>(it.tokenLength));
        const auto tokenLength = static_cast<int64_t>(token.size());
        // "&#" ... ";" goes to the resolver, which judges its digits.
        if (token.size() >= 4 && token[0] == u'&' && token[1] == u'#' && token.back() == u';')
        {
            resolver->ResolveCharRef(result, token, mode, true);
            const bool pair = result.size() == 2 && result[0] >= 0xD800 && result[0] <= 0xDBFF &&
                              result[1] >= 0xDC00 && result[1] <= 0xDFFF;
            // A character reference gives its character as it is: in CDATA a referenced line feed
            // stays a line feed, while one written directly becomes a space in the white space
            // branch below.
            if (result.size() == 1 && result != token)
            {
                const char16_t c = result[0];
                if ((c == u'\t' || c == u'\n' || c == u'\r') &&
                    (type == TypeNMTOKENS || type == TypeENTITIES))
                    qvc::Raise(this, k_XMLWFC_XMLProduction, __LINE__, u"single_space_only", QoSymbol(result),
                               GetUnknownNodeMarker());
                // Outside CDATA a run of spaces is one space, also when references wrote them.
                if (c == u' ' && lastWasSpace && type != TypeCDATA)
                    continue;
                pieces.push_back(result);
                lastWasSpace = c == u' ';
            }
            else if (pair)
            {
                // A character above U+FFFF stays as its surrogate pair.
                pieces.push_back(result);
                lastWasSpace = false;
            }
            else
            {
                lastWasSpace = false;
            }
        }
        else if (QoXMLCharsAndTokens_IsEntityReference(table, token.c_str(), tokenLength))
        {
            resolver->ResolveGeneralEntityRef(result, token, mode, true);
            // A result equal to the token means that the reference was not replaced. It stays in
            // the value as written; expanding it again would never end.
            if (result == token)
            {
                pieces.push_back(token);
                continue;
            }
            // Marks one more level for as long as the recursion runs. The produced units are noted
            // before the replacement is expanded further, while result still holds it.
            ExpansionLevel level(*this, token);
            NoteProducedUnits(result.size(), token);
            // Taken out of result, because the nested call reads this string in place and it has
            // to outlive that call.
            const std::u16string replacement = std::move(result);
            lastWasSpace = ExpandAttributeValue(pieces, replacement.c_str(), mode, type);
        }
        else if (token[0] == u'&')
        {
            // An '&' that opens neither kind of reference is an error. The whole value goes along
            // as detail, since the token alone may say little.
            qvc::Raise(this, k_XMLWFC_XMLProduction, __LINE__, u"AttValue_OpenRef", QoSymbol(token),
                       GetUnknownNodeMarker(), 0, QoSymbol(std::u16string(text)));
        }
        else if (table->IsWhitespace(token[0]))
        {
            // In CDATA each white space unit becomes a space of its own, so a tab and a line feed
            // give two. For other types a run gives one, and none at all after a space.
            if (type == TypeCDATA)
                pieces.emplace_back(token.size(), u' ');
            else if (!lastWasSpace)
                pieces.emplace_back(u" ");
            lastWasSpace = true;
        }
        else
        {
            pieces.push_back(token);
            lastWasSpace = false;
        }
    }
    return lastWasSpace;
}

// True tells the caller that it can use the written text directly instead of a normalised copy.
// Null and empty values give false, which means no more than that the long way has to be taken.
bool QoXMLVal_XMLValidator_1_0::IsOwnNormalizedValue(const char16_t* value, int32_t type)
{
    size_t plainLength = 0;
    if (type != TypeCDATA || value == nullptr || value[0] == 0 ||
        !qvc::IsPlainCDATA(GetCharsAndTokens(), value, plainLength))
        return false;
    // The units are noted here just as NormalizeAttributeValue notes them, so calling both for one
    // value would count it twice.
    if (expansionDepth == 0)
        NoteWrittenUnits(plainLength);
    return true;
}

QoSymbol& QoXMLVal_XMLValidator_1_0::NormalizeAttributeValue(QoSymbol& out, const char16_t* value,
                                                             int32_t mode, int32_t type)
{
    if (value != nullptr && value[0] != 0)
    {
        size_t plainLength = 0;
        if (type == TypeCDATA && qvc::IsPlainCDATA(GetCharsAndTokens(), value, plainLength))
        {
            if (expansionDepth == 0)
                NoteWrittenUnits(plainLength);
            out = QoSymbol(value, plainLength);
            return out;
        }
    }
    // Counted before line ends are changed, so a written CR LF counts as two units.
    if (expansionDepth == 0 && value != nullptr)
        NoteWrittenUnits(std::u16string_view(value).size());
    // A written CR LF is one line end, so one space; a CR that a character reference writes stays.
    QoSymbol lineEnds;
    // value then points into lineEnds, which therefore has to live until the expansion below is
    // done.
    if (value != nullptr && std::u16string_view(value).find(u'\r') != std::u16string_view::npos)
        value = NormalizeLineEnds(lineEnds, value, -1).c_str();
    QoXMLValTextPieces pieces;
    ExpandAttributeValue(pieces, value, mode, type);
    JoinPieces(out, pieces);
    if (type == TypeCDATA || out.IsNull())
        return out;
    // Outside CDATA: no leading or trailing spaces, and one space between tokens.
    std::u16string collapsed;
    // Needed although the expansion merges runs already: a nested replacement starts without
    // knowing of a space before it, so "x &e;" with e being " y" yields two spaces. This pass
    // turns "  a  b " into "a b".
    for (const char16_t* c = out.c_str(); *c != 0; ++c)
    {
        if (*c == u' ' && (collapsed.empty() || collapsed.back() == u' '))
            continue;
        collapsed += *c;
    }
    if (!collapsed.empty() && collapsed.back() == u' ')
        collapsed.pop_back();
    // A value of nothing but spaces becomes the null symbol. When collapsing changed nothing, the
    // symbol made by the join is kept.
    if (collapsed.empty())
        out = QoSymbol();
    else if (collapsed != std::u16string_view(out.c_str()))
        out = QoSymbol(collapsed);
    return out;
}

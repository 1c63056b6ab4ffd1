/*
 * Builds the simple types, facets, annotations and notations of an XML Schema 1.0 grammar from
 * schema elements and checks values against facets. A type is read first (ReadAttributes,
 * ReadChildren), then ResolveReferences links it to its base, item and member types and gathers
 * inherited facets, and PropagateMark then gives the facets their datatypes and deals with
 * patterns. That order matters, because each phase uses what the one before left in the type.
 * Flags on the type mark how far it has come, and the validator's circularReference carries a
 * circle found deep in a resolution back to the caller that raises it.
 */
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaNamespace.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeDecimal.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeQName.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatypeUnion.h"
#include "Libs/QoXMLValidator/src/datatypes/QoXSDatatype_regexpImpl.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SymbolText.h"
#include "Libs/qocore/QoPointerSet.h"
#include "Libs/qocore/QoSymbolStringImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"

const char16_t* const XMLSchemaNamespace = u"http://www.w3.org/2001/XMLSchema";
// Namespace of the hasFacet elements that GetHasFacetKinds looks for inside appinfo.
const char16_t* const XMLSchemaHasFacetNamespace = u"http://www.w3.org/2001/XMLSchema-hasFacetAndProperty";

namespace
{
// Goes with __LINE__ into the errors raised or kept here, so that a record tells which place in
// the code produced it.
const char16_t* const simpleTypeUnit = u"libs\\qoxmlvalidator\\src\\schema1.0\\QoXMLVal_SimpleTypeDefinition";

// Pairs one facet bit with the local name of its schema element.
struct FacetName
{
    uint32_t kind;
    const char16_t* name;
};
// Serves lookups in both directions, name to bit and bit to name. A facet kind missing from here
// would read as FacetNone and be named by an empty text.
constexpr FacetName facetNames[] = {
    {FacetLength, u"length"},
    {FacetMinLength, u"minLength"},
    {FacetMaxLength, u"maxLength"},
    {FacetPattern, u"pattern"},
    {FacetEnumeration, u"enumeration"},
    {FacetWhiteSpace, u"whiteSpace"},
    {FacetMaxInclusive, u"maxInclusive"},
    {FacetMaxExclusive, u"maxExclusive"},
    {FacetMinExclusive, u"minExclusive"},
    {FacetMinInclusive, u"minInclusive"},
    {FacetTotalDigits, u"totalDigits"},
    {FacetFractionDigits, u"fractionDigits"},
};

// Whether a text of known length holds the zero-ended text b and nothing more.
bool SameUnits(std::u16string_view a, const char16_t* b)
{
    // The units of b are read no further than its closing zero, so b may be shorter than a. With a
    // = "min" and b = "minLength" the loop passes, and the last test then fails on the L.
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (b[i] == 0 || b[i] != a[i])
            return false;
    return b[i] == 0;
}

// Null counts as empty, so two nulls are equal and null equals u"". Callers rely on this when they
// pass an attribute, a namespace or a symbol's text without testing it first.
bool SameText(const char16_t* a, const char16_t* b)
{
    // Up to the first difference: neither length is counted first.
    return qoschema::SameZeroEndedText(a ? a : u"", b ? b : u"");
}

using qoschema::IsSchemaNamespace;

// The four white space characters of XML. Others, such as the no-break space, are ordinary
// characters and do not separate list items.
bool IsXMLSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Cuts a text at runs of white space. The items are views into the text itself, so the caller has
// to keep that text alive while it uses them; the resolving methods hold it in a local symbol for
// this reason.
std::vector<std::u16string_view> SplitItems(const char16_t* text)
{
    std::vector<std::u16string_view> items;
    if (!text)
        return items;
    const char16_t* p = text;
    while (*p)
    {
        while (*p && IsXMLSpace(*p))
            ++p;
        const char16_t* start = p;
        while (*p && !IsXMLSpace(*p))
            ++p;
        // White space at the end of the text leaves an empty stretch here, which is no item: " a
        // b " gives two items, and a text of blanks gives none.
        if (p > start)
            items.emplace_back(start, static_cast<size_t>(p - start));
    }
    return items;
}

// A count facet's value: digits only, within 32 bits; -1 otherwise.
int64_t ReadCount(const QoSymbol& text)
{
    const char16_t* p = text.c_str();
    // An empty text is no count. Signs and blanks are refused by the digit test below, so "+5"
    // gives -1 as well, while "007" reads as 7.
    if (!p || !*p)
        return -1;
    int64_t n = 0;
    for (; *p; ++p)
    {
        if (*p < u'0' || *p > u'9')
            return -1;
        n = n * 10 + (*p - u'0');
        // Tested after each digit, so n is at most 4294967295 before the next multiplication and
        // cannot overflow 64 bits. 4294967295 itself is accepted, 4294967296 gives -1.
        if (n > 0xFFFFFFFFll)
            return -1;
    }
    return n;
}

QoSymbol Collapsed(const QoSymbol& value)
{
    return NormalizeWhiteSpace(value, WhiteSpaceCollapse);
}

// The datatype a facet's own value is read in, by the facet's declaration in the schema for schemas.
QoXSDatatype* MakeFacetValueDatatype(uint32_t kind)
{
    // Hands a new object to the caller; PropagateMark keeps it in facetDatatypes. Range and
    // enumeration facets fall to the null default because their values are read in the datatype of
    // the type that owns them.
    switch (kind)
    {
    case FacetLength:
    case FacetMinLength:
    case FacetMaxLength:
    case FacetFractionDigits:
        return CreateDatatypeByCode(QoXSNonNegativeInteger);
    case FacetTotalDigits:
        return CreateDatatypeByCode(QoXSPositiveInteger);
    case FacetWhiteSpace:
    case FacetPattern:
        return CreateDatatypeByCode(QoXSString);
    default:
        return nullptr;
    }
}

// Walks a base chain at most this far; resolution has refused cycles by then, this only bounds a
// chain that was never resolved.
constexpr size_t chainLimit = 1u << 22;
} // namespace

uint32_t GetFacetKind(const char16_t* localName)
{
    // Asked for every schema element read: the first letter settles most names without a compare.
    if (!localName || !*localName)
        return FacetNone;
    for (const FacetName& f : facetNames)
        if (f.name[0] == localName[0] && SameText(f.name, localName))
            return f.kind;
    return FacetNone;
}

// An unknown kind yields an empty text and not null, so the result can be compared or put in a set
// untested.
const char16_t* GetFacetName(uint32_t kind)
{
    for (const FacetName& f : facetNames)
        if (f.kind == kind)
            return f.name;
    return u"";
}

// Checked downcast through the runtime class record. An empty symbol or a component of another
// kind gives null; anySimpleType passes, as its record is derived from that of simpleType.
QoXMLVal_SimpleTypeDefinitionImpl* AsSimpleType(const QoSymbol& component)
{
    if (!component.GetPointer() ||
        !component.IsKindOf(QoXMLVal_SimpleTypeDefinitionImpl::GetSimpleTypeClass()))
        return nullptr;
    return static_cast<QoXMLVal_SimpleTypeDefinitionImpl*>(component.GetPointer());
}

// Null for anything that is not a facet. Loops over singleFacets, enumerations and patterns use
// the result untested, which holds because OnAddChild lets nothing but facets into those lists.
QoXMLVal_FacetImpl* AsFacet(const QoSymbol& component)
{
    if (!component.GetPointer() || !component.IsKindOf(QoXMLVal_FacetImpl::GetFacetClass()))
        return nullptr;
    return static_cast<QoXMLVal_FacetImpl*>(component.GetPointer());
}

// ---- annotations and notations ----

const QoSymbolImplClass* QoXMLVal_AnnotationImpl::GetAnnotationClass()
{
    // Built once, on the first call. Its address is the identity of the class, so there must be
    // one record per class; IsAnySimpleType compares such addresses.
    static const QoSymbolImplClass record(GetSchemaComponentClass(), u"annotation");
    return &record;
}

void QoXMLVal_AnnotationImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    // An annotation keeps tree nodes and texts but no handles to other components, so marking the
    // phase is all there is to do.
    if (CanReleaseReferences(requester))
        phaseFlags |= PhaseReleased;
}

const char16_t* const ExampleValuesNamespace = u"urn:x-ontoforge:schema-extensions:example-values";

namespace
{
void AppendAttributes(QoXMLData* element, std::vector<QoXMLData*>& out)
{
    // Namespace declarations are left out, since they are not attributes of the annotation's
    // content. The pointers stay those of the tree, which therefore has to outlive the list.
    for (QoXMLDataKindIterator it = element->BeginChildrenOfKind(QoXMLDataKind::Attribute); !it.IsEnd();
         it.Next())
        if (QoXMLData* attribute = it.Node();
            attribute && !QoXMLData::IsNamespaceDeclarationName(attribute->GetName()))
            out.push_back(attribute);
}

// The string value of the element as written: its text and CDATA descendants in document order. The
// walk keeps its own stack: nesting costs no recursion.
void AppendText(QoXMLData* element, std::u16string& out)
{
    // An element without child nodes may still hold a text of its own, which the walk over
    // children below would miss.
    if (element->IsEnd(element->BeginChildren()))
    {
        if (const char16_t* own = element->GetText())
            out += own;
        return;
    }
    // One entry per open element: the element and the child to visit next. For "a<b>c</b>d" the
    // walk appends a, goes down for c, comes back and appends d.
    std::vector<std::pair<QoXMLData*, QoXMLDataChildPos>> stack{{element, element->BeginChildren()}};
    while (!stack.empty())
    {
        auto& [parent, pos] = stack.back();
        if (parent->IsEnd(pos))
        {
            stack.pop_back();
            continue;
        }
        QoXMLData* child = pos->node;
        // Advanced before anything is pushed: emplace_back may move the stack's entries, after
        // which the references parent and pos no longer point anywhere valid.
        pos = pos->next;
        if (!child)
            continue;
        // An element child adds no text directly but is gone down into. Children that are neither
        // elements, text nor CDATA, such as comments, add nothing.
        if (child->IsElement())
        {
            // An element holding nothing but text keeps it as its own.
            if (child->IsEnd(child->BeginChildren()))
            {
                if (const char16_t* own = child->GetText())
                    out += own;
            }
            else
                stack.emplace_back(child, child->BeginChildren());
        }
        else if (child->GetKind() == QoXMLDataKind::Text || child->GetKind() == QoXMLDataKind::CData)
            if (const char16_t* text = child->GetText())
                out += text;
    }
}
} // namespace

// Collects in document order and appends without clearing, so a second call would list everything
// twice.
void QoXMLVal_AnnotationImpl::ReadChildren()
{
    if (!node)
        return;
    AppendAttributes(node, attributes);
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child || !child->IsElement())
            continue;
        // Taken from every element child, whatever its name, and added to the same list as the
        // annotation's own attributes.
        AppendAttributes(child, attributes);
        const char16_t* local = child->GetLocalName();
        if (SameText(local, u"documentation"))
        {
            documentations.push_back(child);
            // The texts of several documentation elements are joined without a separator: "a" and
            // "b" become "ab".
            AppendText(child, documentationText);
        }
        else if (SameText(local, u"appinfo"))
        {
            for (QoXMLDataChildPos at = child->BeginChildren(); !child->IsEnd(at); at = at->next)
            {
                QoXMLData* list = at->node;
                // Both the local name and the namespace must match, so an element of the same name
                // from another vocabulary inside appinfo is passed over.
                if (!list || !list->IsElement() || !SameText(list->GetLocalName(), u"exampleValues") ||
                    !SameText(list->GetNamespaceURI(), ExampleValuesNamespace))
                    continue;
                for (QoXMLDataChildPos e = list->BeginChildren(); !list->IsEnd(e); e = e->next)
                {
                    QoXMLData* example = e->node;
                    if (example && example->IsElement() && SameText(example->GetLocalName(), u"example") &&
                        SameText(example->GetNamespaceURI(), ExampleValuesNamespace))
                    {
                        QoXMLDataAttr* value = example->FindAttribute(u"value");
                        // An example without a value attribute still adds an entry, made from
                        // null, so the list has one entry for each example element.
                        exampleValues.push_back(QoSymbol(value ? value->GetText() : nullptr));
                    }
                }
            }
            appinfos.push_back(child);
        }
    }
}

void QoXMLVal_AnnotationImpl::CopyTo(QoXMLVal_SchemaComponentImpl& target,
                                     QoXMLVal_SchemaComponentImpl* newSchema)
{
    QoXMLVal_SchemaComponentImpl::CopyTo(target, newSchema);
    // A target of another class gets just the base part. The lists hold node pointers, so the copy
    // refers to the same tree nodes and clones none of them.
    if (auto* copy = dynamic_cast<QoXMLVal_AnnotationImpl*>(&target))
    {
        copy->appinfos = appinfos;
        copy->documentations = documentations;
        copy->attributes = attributes;
    }
}

// Gathers, as one set of bits, the facets that the hasFacet elements of this annotation name.
// PropagateMark uses it to learn which facets a primitive type admits.
uint32_t QoXMLVal_AnnotationImpl::GetHasFacetKinds() const
{
    // No symbol is made: a facet name holds no white space, so a name collapses to a facet name
    // only when it is one once its ends are trimmed.
    uint32_t kinds = 0;
    if (!node)
        return kinds;
    // The elements' namespace texts are the tree's own, which this walk leaves as they are: the text
    // of the last one compared answers for its siblings that hold the same, without its 53 units.
    const char16_t* comparedNamespace = nullptr;
    bool comparedMatches = false;
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* appinfo = pos->node;
        if (!appinfo || !appinfo->IsElement() || !SameText(appinfo->GetLocalName(), u"appinfo"))
            continue;
        // A sibling of the element resolved last that has its qualified name text and declares no
        // namespace of its own is in its namespace: the walk up from their parent is not taken again.
        const char16_t* resolvedName = nullptr;
        // The remembered name starts empty for each appinfo, because an appinfo can declare
        // namespaces itself and so give the same prefix another meaning.
        for (QoXMLDataChildPos at = appinfo->BeginChildren(); !appinfo->IsEnd(at); at = at->next)
        {
            QoXMLData* e = at->node;
            if (!e || !e->IsElement() || !SameText(e->GetLocalName(), u"hasFacet"))
                continue;
            const char16_t* qualifiedName = e->GetName();
            // Compares addresses, not texts. Equal addresses mean equal names; different addresses
            // with equal text merely cost one more namespace lookup, so the shortcut cannot give a
            // wrong answer.
            if (!qualifiedName || qualifiedName != resolvedName || e->GetNamespaceDeclarations())
            {
                const char16_t* ns = e->GetNamespaceURI();
                // An element with declarations of its own may bind its prefix differently from its
                // siblings, so its namespace is not handed on to the next one.
                resolvedName = e->GetNamespaceDeclarations() ? nullptr : qualifiedName;
                // A null namespace is compared each time, because null is also the start value and
                // so cannot tell that a comparison was made. It reads as empty and does not match.
                if (!ns || ns != comparedNamespace)
                {
                    comparedNamespace = ns;
                    comparedMatches = SameText(ns, XMLSchemaHasFacetNamespace);
                }
            }
            if (!comparedMatches)
                continue;
            const char16_t* text = e->GetAttributeValue(u"name", nullptr);
            // A view is trimmed in place of a copy. A missing name attribute gives an empty view
            // and adds no bit; " length " is trimmed to "length" and adds that facet's bit.
            std::u16string_view name(text ? text : u"");
            while (!name.empty() && IsXMLSpace(name.front()))
                name.remove_prefix(1);
            while (!name.empty() && IsXMLSpace(name.back()))
                name.remove_suffix(1);
            // Compared unit by unit up to the first difference: no facet name is measured.
            if (!name.empty())
                for (const FacetName& f : facetNames)
                    if (SameUnits(name, f.name))
                        kinds |= f.kind;
        }
    }
    return kinds;
}

const QoSymbolImplClass* QoXMLVal_NotationImpl::GetNotationClass()
{
    static const QoSymbolImplClass record(GetSchemaComponentClass(), u"notation");
    return &record;
}

void QoXMLVal_NotationImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (CanReleaseReferences(requester))
        phaseFlags |= PhaseReleased;
}

void QoXMLVal_NotationImpl::ReadAttributes()
{
    if (!node)
        return;
    // Absent attributes are passed on as null and not refused here.
    publicId = QoSymbol(node->GetAttributeValue(u"public", nullptr));
    systemId = QoSymbol(node->GetAttributeValue(u"system", nullptr));
}

// ---- facets ----

const QoSymbolImplClass* QoXMLVal_FacetImpl::GetFacetClass()
{
    static const QoSymbolImplClass record(GetSchemaComponentClass(), u"facet");
    return &record;
}

QoXMLVal_FacetImpl::QoXMLVal_FacetImpl(QoXMLData* element, QoXMLVal_SchemaComponentImpl* owningSchema,
                                       QoXMLVal_SchemaValidator_1_0* schemaValidator)
    : QoXMLVal_SchemaComponentImpl(element, owningSchema, schemaValidator)
{
    if (element)
    {
        // An element that is no facet gets FacetNone, for which CheckValue answers false.
        kind = GetFacetKind(element->GetLocalName());
        // Patterns and enumerations start out as fixed. ReadAttributes replaces this if the
        // element writes a fixed attribute, and leaves it alone otherwise.
        fixed = kind == FacetPattern || kind == FacetEnumeration;
    }
}

QoXMLVal_FacetImpl::~QoXMLVal_FacetImpl() = default;

// Makes a facet that no schema element wrote. Its node stays null, which is how other methods
// recognise it, so errors about it have to be placed at some other element.
QoSymbol QoXMLVal_FacetImpl::CreateSyntheticFacet(QoXMLVal_SchemaComponentImpl* parentComponent,
                                                  QoXMLVal_SchemaValidator_1_0* schemaValidator,
                                                  uint32_t facetKind, const QoSymbol& text, bool isFixed)
{
    auto* facet = new QoXMLVal_FacetImpl();
    QoSymbol handle;
    // The handle takes the facet before its fields are filled, so the object has an owner from the
    // start.
    handle._SetImpl(facet);
    facet->validator = schemaValidator;
    // Without a parent component the facet belongs to no schema.
    facet->schema = facet->definingSchema = parentComponent ? parentComponent->GetSchema() : nullptr;
    facet->kind = facetKind;
    facet->value = text;
    facet->fixed = isFixed;
    return handle;
}

// For lists, whose white space is collapsed in any case; fixed, so that the facet states that no
// derived type may change it.
QoSymbol QoXMLVal_FacetImpl::CreateCollapseWhiteSpaceFacet(QoXMLVal_SchemaComponentImpl* parentComponent,
                                                           QoXMLVal_SchemaValidator_1_0* schemaValidator)
{
    return CreateSyntheticFacet(parentComponent, schemaValidator, FacetWhiteSpace, QoSymbol(u"collapse"),
                                true);
}

const char16_t* QoXMLVal_FacetImpl::GetFacetName() const
{
    return ::GetFacetName(kind);
}

QoSymbol& QoXMLVal_FacetImpl::GetName(QoSymbol& out) const
{
    out = QoSymbol(GetFacetName());
    return out;
}

QoSymbol& QoXMLVal_FacetImpl::GetValueText(QoSymbol& out) const
{
    out = value;
    return out;
}

// Facet elements belong to the XML Schema namespace whatever the target namespace of the schema
// that holds them.
const QoSymbol& QoXMLVal_FacetImpl::GetTargetNamespace() const
{
    static const QoSymbol ns(XMLSchemaNamespace);
    return ns;
}

void QoXMLVal_FacetImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    // A plain pointer, which must not outlive the type. Without an owner CheckLength accepts any
    // value, because it can no longer tell how to measure it.
    ownerType = nullptr;
}

void QoXMLVal_FacetImpl::ReadAttributes()
{
    if (!node)
        return;
    // An absent attribute keeps the constructor's default. The text is collapsed first, so " true
    // " counts as true; anything but "true" and "1" means not fixed.
    if (const char16_t* text = node->GetAttributeValue(u"fixed", nullptr))
    {
        const QoSymbol f = Collapsed(QoSymbol(text));
        fixed = SameText(f.c_str(), u"true") || SameText(f.c_str(), u"1");
    }
    value = ReadAttributeValue(node, u"value");
    kind = GetFacetKind(node->GetLocalName());
}

// Ties the facet to its type and rewrites its value with that type's white space rule. It has to
// run before SetValueDatatype, which reads the rewritten value.
void QoXMLVal_FacetImpl::AttachToType(QoXMLVal_SimpleTypeDefinitionImpl* type)
{
    ownerType = type;
    value = type->NormalizeValue(value, true);
}

// Reads a text into a copy, so the shared datatype keeps its state. Null means either that there
// is no datatype or that the text is outside its lexical space.
std::unique_ptr<QoXSDatatype> QoXMLVal_FacetImpl::ReadIn(const QoXSDatatype* datatype,
                                                         const QoSymbol& text) const
{
    if (!datatype)
        return nullptr;
    std::unique_ptr<QoXSDatatype> copy(datatype->Clone());
    if (!copy->AssignLexical(text))
        return nullptr;
    return copy;
}

// Tests the facet's own value before it is used as a limit, and then keeps the datatype for later
// checks. A null datatype skips the test.
void QoXMLVal_FacetImpl::SetValueDatatype(QoXSDatatype* datatype)
{
    if (datatype)
    {
        std::unique_ptr<QoXSDatatype> copy(datatype->Clone());
        bool valid = copy->AssignLexical(value);
        // A QName with the right shape may still have a prefix that is not declared at the facet's
        // element, so the prefix is looked up as well.
        if (valid && datatype->GetTypeCode() == QoXSQName)
        {
            QoSymbol local, ns;
            valid = QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(value, node, local, ns);
        }
        // The datatype of whiteSpace is a plain string and would accept any text, so the three
        // permitted words are tested here.
        if (valid && kind == FacetWhiteSpace)
            valid = SameText(value.c_str(), u"preserve") || SameText(value.c_str(), u"replace") ||
                    SameText(value.c_str(), u"collapse");
        if (!valid)
        {
            QoXMLVal_SimpleTypeDefinitionImpl* builtin =
                ownerType ? ownerType->GetBuiltinBaseType() : nullptr;
            RaiseComponentError(k_Schema_cvc_datatype_valid, simpleTypeUnit, __LINE__, nullptr,
                                QoXMLValidatorExceptionValue::Make(value, QoSymbol()), validator,
                                HoldSymbol(this), HoldSymbol(this), HoldSymbol(builtin));
        }
    }
    // Borrowed, not owned: either the type's own datatype or one from its facetDatatypes list, so
    // the facet must not use it after the type is gone.
    valueDatatype = datatype;
}

// Notes why a value failed without raising, so the check can return false and leave the decision
// to its caller. The value is collapsed for the record alone; the check has used it as given.
// Without a validator nothing is kept.
void QoXMLVal_FacetImpl::KeepCause(int32_t causeKind, const char16_t* clause, const QoSymbol& v, int line)
{
    if (validator)
        validator->KeepComponentError(causeKind, clause, simpleTypeUnit, line,
                                      QoXMLValidatorExceptionValue::Make(Collapsed(v), QoSymbol()),
                                      HoldSymbol(this));
}

// Expects a value already normalised by the type. Dispatches on the facet's kind, and the false
// branches leave their cause with the validator through KeepCause.
bool QoXMLVal_FacetImpl::CheckValue(const QoSymbol& v)
{
    switch (kind)
    {
    case FacetLength:
    case FacetMinLength:
    case FacetMaxLength:
        return CheckLength(v);
    case FacetPattern:
    case FacetWhiteSpace:
        // Patterns are compiled and kept by the type, and whiteSpace changes a value rather than
        // judging it, so neither can fail here.
        return true;
    case FacetEnumeration:
        if (!CheckEnumeration(v))
        {
            KeepCause(k_Schema_cvc_enumeration_valid, nullptr, v, __LINE__);
            return false;
        }
        return true;
    case FacetMaxInclusive:
    case FacetMaxExclusive:
    case FacetMinExclusive:
    case FacetMinInclusive:
        return CheckRange(v);
    case FacetTotalDigits:
    case FacetFractionDigits:
        return CheckDigits(v);
    default:
        // An unknown facet kind accepts no value.
        return false;
    }
}

bool QoXMLVal_FacetImpl::CheckLength(const QoSymbol& v)
{
    if (!ownerType)
        return true;
    const int64_t n = ReadCount(value);
    // Shared by atomic and list types, which differ in how they measure and in the clause they
    // report. With maxLength 3, a length of 3 passes and 4 fails with the maxLength cause.
    auto verdict = [&](int64_t length, const char16_t* clause)
    {
        const bool ok = kind == FacetLength      ? length == n
                        : kind == FacetMinLength ? length >= n
                                                 : length <= n;
        if (!ok)
        {
            const int32_t causeKind = kind == FacetLength      ? k_Schema_cvc_length_valid
                                      : kind == FacetMinLength ? k_Schema_cvc_minLength_valid
                                                               : k_Schema_cvc_maxLength_valid;
            KeepCause(causeKind, clause, v, __LINE__);
        }
        return ok;
    };
    switch (ownerType->GetVariety())
    {
    case VarietyAtomic:
    {
        // The unit of length depends on the primitive type at the root, not on the type's own
        // name, so a restriction of a restriction of string is measured as a string.
        QoXMLVal_SimpleTypeDefinitionImpl* primitive = ownerType->GetPrimitiveTypeDefinition();
        const int code = primitive ? GetBuiltinTypeCode(QoString(primitive->name.c_str())) : 0;
        // For these two the length facets accept every value, as the length of the written prefix
        // says nothing about the value.
        if (code == QoXSQName || code == QoXSNOTATION)
            return true;
        // Of the remaining primitives just these four have a length. A length facet on another
        // one, such as decimal, fails whatever the value is.
        if (code != QoXSString && code != QoXSAnyURI && code != QoXSHexBinary && code != QoXSBase64Binary)
        {
            if (kind == FacetLength)
                KeepCause(k_Schema_cvc_length_valid, u"1.3", v, __LINE__);
            return false;
        }
        // Characters are counted as the datatype counts them: a character beyond the Basic
        // Multilingual Plane is one character, not two code units.
        std::unique_ptr<QoXSDatatype> measured(CreateDatatypeByCode(code));
        measured->AssignLexical(v);
        return verdict(measured->GetLength(), kind == FacetLength ? u"1.1" : u"1");
    }
    case VarietyList:
        // A list is measured in items, so "a bb  ccc" has length 3.
        return verdict(static_cast<int64_t>(SplitItems(v.c_str()).size()), u"2");
    default:
        // Unions have no length of their own, so nothing is tested.
        return true;
    }
}

// Compares values and not spellings once a datatype is known: for a decimal type the enumeration
// value 1.0 admits 1.00. Texts that do not read in the datatype match nothing.
bool QoXMLVal_FacetImpl::CheckEnumeration(const QoSymbol& v)
{
    if (!valueDatatype)
        return SameText(v.c_str(), value.c_str());
    std::unique_ptr<QoXSDatatype> own(valueDatatype->Clone());
    std::unique_ptr<QoXSDatatype> given(valueDatatype->Clone());
    if (!own->AssignLexical(value) || !given->AssignLexical(v))
        return false;
    const int code = valueDatatype->GetTypeCode();
    // Prefixes are local names for namespaces, so they cannot be compared as written. The facet's
    // prefix is looked up at its schema element and the value's prefix in the instance; a:x and
    // b:x are then equal if both prefixes stand for the same namespace.
    if (code == QoXSQName || code == QoXSNOTATION)
    {
        auto* a = static_cast<QoXSDatatype_QName*>(own.get());
        auto* b = static_cast<QoXSDatatype_QName*>(given.get());
        QoXSQNameParts pa = a->GetParts();
        QoXSQNameParts pb = b->GetParts();
        QoSymbol local, ns;
        if (!QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(value, node, local, ns))
            return false;
        pa.namespaceName = ns;
        const char16_t* prefix = pb.prefix.c_str();
        auto* schemaValidator = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
        const char16_t* uri =
            schemaValidator ? schemaValidator->LookUpInstancePrefix(prefix ? prefix : u"") : nullptr;
        // A prefix without a namespace in the instance matches nothing. A value without a prefix
        // goes on even if no default namespace is found, as it then has no namespace.
        if (prefix && *prefix && !uri)
            return false;
        pb.namespaceName = QoSymbol(uri);
        // The parts are replaced on the private clones, so the shared datatype does not keep the
        // namespaces of this one comparison.
        a->SetPartsUnchecked(pa);
        b->SetPartsUnchecked(pb);
    }
    return given->Compare(own.get()) == QoXSEqual;
}

bool QoXMLVal_FacetImpl::CheckRange(const QoSymbol& v)
{
    // The limit is parsed once and reused for later values. The key is the datatype and the
    // address of the value's text, so attaching the facet to a type, which may give it a new text,
    // makes the limit be read again.
    if (rangeDatatype != valueDatatype || rangeText != value.GetPointer())
    {
        rangeLimit = ReadIn(valueDatatype, value);
        rangeScratch.reset(valueDatatype ? valueDatatype->Clone() : nullptr);
        rangeDatatype = valueDatatype;
        rangeText = value.GetPointer();
    }
    // One scratch object takes each value in turn, which saves a clone per check. Two checks on
    // the same facet must therefore not overlap.
    const bool read = rangeScratch && rangeScratch->AssignLexical(v);
    // An unreadable limit or value counts as incomparable, and that satisfies none of the tests
    // below, so the check fails and does not pass by accident.
    int order = rangeLimit && read ? rangeScratch->Compare(rangeLimit.get()) : QoXSIncomparable;
    bool ok = false;
    int32_t causeKind = 0;
    // With a limit of 10, the value 10 compares as equal: it passes the two inclusive facets and
    // fails the two exclusive ones.
    switch (kind)
    {
    case FacetMaxInclusive:
        ok = order == QoXSLess || order == QoXSEqual;
        causeKind = k_Schema_cvc_maxInclusive_valid;
        break;
    case FacetMaxExclusive:
        ok = order == QoXSLess;
        causeKind = k_Schema_cvc_maxExclusive_valid;
        break;
    case FacetMinExclusive:
        ok = order == QoXSGreater;
        causeKind = k_Schema_cvc_minExclusive_valid;
        break;
    default:
        ok = order == QoXSGreater || order == QoXSEqual;
        causeKind = k_Schema_cvc_minInclusive_valid;
        break;
    }
    if (!ok)
    {
        const int code = valueDatatype ? valueDatatype->GetTypeCode() : 0;
        const int primitive = GetPrimitiveBuiltinType(code);
        // The clause depends on whether the primitive is one of the date and time types. They are
        // recognised as one run of codes from QoXSDuration to QoXSGMonth, so reordering the
        // enumeration would change the reported clause.
        KeepCause(causeKind, primitive >= QoXSDuration && primitive <= QoXSGMonth ? u"2" : u"1", v, __LINE__);
    }
    return ok;
}

bool QoXMLVal_FacetImpl::CheckDigits(const QoSymbol& v)
{
    const int64_t n = ReadCount(value);
    QoXSDatatype_decimal number;
    // Always read as a decimal, whatever datatype the facet carries. A facet value that is no
    // count gives -1 and fails before the value is read. For totalDigits 3 the value 1234 has four
    // digits and fails.
    bool ok = n >= 0 && number.AssignLexical(v);
    if (ok)
        ok = (kind == FacetTotalDigits ? number.GetTotalDigits() : number.GetFractionDigits()) <= n;
    if (!ok)
        KeepCause(kind == FacetTotalDigits ? k_Schema_cvc_totalDigits_valid
                                           : k_Schema_cvc_fractionDigits_valid,
                  u"1", v, __LINE__);
    return ok;
}

// An enumeration value has to be a valid value of the base type, otherwise the restriction would
// add values that the base does not have.
bool QoXMLVal_FacetImpl::CheckEnumerationRestriction()
{
    QoXMLVal_SimpleTypeDefinitionImpl* base = ownerType ? ownerType->GetBaseType() : nullptr;
    if (!base)
        return true;
    // A base without a variety can be accepted only if it is anySimpleType, which places no limit
    // on the value.
    if (base->GetVariety() == VarietyNone)
        return base->IsAnySimpleType();
    auto* schemaValidator = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    // The base's check looks prefixes up in the validator's instance context. The enumeration
    // value was written in the schema, so the context is moved to the facet's element for this one
    // call.
    QoXMLData* saved = schemaValidator ? schemaValidator->GetInstanceNamespaceContext() : nullptr;
    if (schemaValidator)
        schemaValidator->SetInstanceNamespaceContext(node);
    const bool ok = base->ValidateSimpleValue(value, true, nullptr);
    // Put back before any error is raised, since the code after a raise may not be reached.
    if (schemaValidator)
        schemaValidator->SetInstanceNamespaceContext(saved);
    if (!ok)
        RaiseComponentError(k_Schema_enumeration_valid_restriction, simpleTypeUnit, __LINE__, nullptr,
                            QoXMLValidatorExceptionValue::Make(value, QoSymbol()), validator,
                            HoldSymbol(this));
    return true;
}

// Checks that this facet narrows the base type's facet and does not widen it. Breaches are raised
// with the code and clause of the rule, so a false result is left for facets that cannot be
// judged.
bool QoXMLVal_FacetImpl::IsValidRestrictionOf(QoXMLVal_FacetImpl* base)
{
    // Facets made without an element are not judged, except whiteSpace, which a list brings along
    // without one.
    if (!node && kind != FacetWhiteSpace)
        return false;
    auto raise = [&](int32_t k, const char16_t* clause)
    {
        RaiseComponentError(k, simpleTypeUnit, __LINE__, clause,
                            QoXMLValidatorExceptionValue::Make(value, QoSymbol()), validator,
                            HoldSymbol(this), HoldSymbol(this), HoldSymbol(base));
    };
    const int64_t d = ReadCount(value);
    // -1 stands both for a missing base facet and for an unreadable count. The three length kinds
    // and totalDigits raise in either case, whereas fractionDigits accepts a missing base.
    const int64_t b = base ? ReadCount(base->value) : -1;
    switch (kind)
    {
    case FacetLength:
        // An inherited length can be repeated but not changed.
        if (d < 0 || b < 0 || d != b)
            raise(k_Schema_length_valid_restriction, nullptr);
        return true;
    case FacetMinLength:
        // A minimum may only grow: over a base of 2, the value 3 is fine and 1 raises. The maximum
        // below works the other way round.
        if (d < 0 || b < 0 || d < b)
            raise(k_Schema_minLength_valid_restriction, nullptr);
        return true;
    case FacetMaxLength:
        if (d < 0 || b < 0 || d > b)
            raise(k_Schema_maxLength_valid_restriction, nullptr);
        return true;
    case FacetPattern:
        // Patterns of a base stay in effect next to the new ones, so a further pattern can only
        // narrow the type.
        return true;
    case FacetEnumeration:
        return CheckEnumerationRestriction();
    case FacetWhiteSpace:
    {
        const char16_t* bw = base ? base->value.c_str() : nullptr;
        // White space handling may only get stricter, from preserve through replace to collapse.
        // Without a base facet both comparisons fail and nothing is raised.
        const bool baseCollapse = SameText(bw, u"collapse");
        if (baseCollapse && (SameText(value.c_str(), u"replace") || SameText(value.c_str(), u"preserve")))
            raise(k_Schema_whiteSpace_valid_restriction, u"1");
        if (SameText(bw, u"replace") && SameText(value.c_str(), u"preserve"))
            raise(k_Schema_whiteSpace_valid_restriction, u"2");
        return true;
    }
    case FacetTotalDigits:
    {
        if (d < 1 || b < 1 || d > b)
            raise(k_Schema_totalDigits_valid_restriction, nullptr);
        // The digits after the point are part of all digits, so totalDigits 4 next to
        // fractionDigits 5 raises. The lookup includes inherited facets, because either of the two
        // may come from a base type.
        if (QoXMLVal_FacetImpl* fraction =
                ownerType ? ownerType->GetFacet(u"fractionDigits", false) : nullptr)
        {
            const int64_t f = ReadCount(fraction->value);
            if (f < 0 || f > d)
                raise(k_Schema_fractionDigits_totalDigits, nullptr);
        }
        return true;
    }
    case FacetFractionDigits:
    {
        if (base && (b < 0 || d > b))
            raise(k_Schema_fractionDigits_valid_restriction, nullptr);
        // The same rule seen from the other facet: the type may inherit totalDigits and write just
        // fractionDigits, in which case the test above does not run for it.
        if (QoXMLVal_FacetImpl* total = ownerType ? ownerType->GetFacet(u"totalDigits", false) : nullptr)
        {
            const int64_t t = ReadCount(total->value);
            if (t < 0 || t < d)
                raise(k_Schema_fractionDigits_totalDigits, nullptr);
        }
        return d >= 0;
    }
    case FacetMaxInclusive:
    case FacetMaxExclusive:
    case FacetMinExclusive:
    case FacetMinInclusive:
        break;
    default:
        return false;
    }
    // Range facets: D against B, then against the inherited facets of the other bounds.
    const QoXSDatatype* datatype = base ? base->valueDatatype : valueDatatype;
    // Both sides are read in one datatype, that of the base facet if there is one, so Compare is
    // given two values of the same kind.
    std::unique_ptr<QoXSDatatype> dv = ReadIn(datatype, value);
    // A missing facet gives order 0, which has no bits set and so breaks no rule. A text that
    // cannot be read is told apart through invalid, because 0 alone would pass.
    auto orderTo = [&](QoXMLVal_FacetImpl* other, bool& invalid)
    {
        invalid = false;
        if (!other)
            return 0;
        std::unique_ptr<QoXSDatatype> ov = ReadIn(datatype, other->value);
        if (!dv || !ov)
        {
            invalid = true;
            return 0;
        }
        return dv->Compare(ov.get());
    };
    // Starts at the base type, so a bound written on the type itself is not taken for an inherited
    // one.
    auto inherited = [&](const char16_t* n) { return ownerType ? ownerType->GetFacet(n, true) : nullptr; };
    struct Rule
    {
        QoXMLVal_FacetImpl* other;
        // Comparison results are bits, so one mask can name several forbidden outcomes, such as
        // greater or equal.
        int breaking; // order bits that break the rule
        const char16_t* clause;
    };
    int32_t k = 0;
    std::vector<Rule> rules;
    switch (kind)
    {
    case FacetMaxInclusive:
        k = k_Schema_maxInclusive_valid_restriction;
        // A bound must neither be wider than the inherited one nor leave an empty range. With an
        // inherited minExclusive of 10, a maxInclusive of 10 compares as equal and raises clause
        // 4, since no value is both above 10 and at most 10.
        rules = {{base, QoXSGreater, u"1"},
                 {inherited(u"maxExclusive"), QoXSGreater | QoXSEqual, u"2"},
                 {inherited(u"minInclusive"), QoXSLess, u"3"},
                 {inherited(u"minExclusive"), QoXSLess | QoXSEqual, u"4"}};
        break;
    case FacetMaxExclusive:
        k = k_Schema_maxExclusive_valid_restriction;
        // Equality with an inherited maxInclusive is allowed here, unlike the reverse case above:
        // "below 10" is narrower than "at most 10".
        rules = {{base, QoXSGreater, u"1"},
                 {inherited(u"maxInclusive"), QoXSGreater, u"2"},
                 {inherited(u"minInclusive"), QoXSLess | QoXSEqual, u"3"},
                 {inherited(u"minExclusive"), QoXSLess | QoXSEqual, u"4"}};
        break;
    case FacetMinExclusive:
        k = k_Schema_minExclusive_valid_restriction;
        // Mirrors the upper bounds. Equality with an inherited minInclusive is allowed, because
        // excluding the limit narrows the range; equality with either upper bound would leave no
        // value.
        rules = {{base, QoXSLess, u"1"},
                 {inherited(u"maxInclusive"), QoXSGreater | QoXSEqual, u"2"},
                 {inherited(u"minInclusive"), QoXSLess, u"3"},
                 {inherited(u"maxExclusive"), QoXSGreater | QoXSEqual, u"4"}};
        break;
    default:
        k = k_Schema_minInclusive_valid_restriction;
        rules = {{base, QoXSLess, u"1"},
                 {inherited(u"maxInclusive"), QoXSGreater, u"2"},
                 {inherited(u"minExclusive"), QoXSLess | QoXSEqual, u"3"},
                 {inherited(u"maxExclusive"), QoXSGreater | QoXSEqual, u"4"}};
        break;
    }
    if (!dv)
        raise(k, u"1");
    for (const Rule& rule : rules)
    {
        // A facet cannot conflict with itself.
        if (rule.other == this)
            continue;
        bool invalid = false;
        const int order = orderTo(rule.other, invalid);
        // An inherited limit that does not read in the datatype breaks the rule too, since the
        // order cannot be shown to be right.
        if (invalid || (order & rule.breaking))
            raise(k, rule.clause);
    }
    return true;
}

// ---- simple type definitions ----

const QoSymbolImplClass* QoXMLVal_RedefinableImpl::GetRedefinableClass()
{
    static const QoSymbolImplClass record(GetSchemaComponentClass(), u"redefineable");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_TypeDefinitionImpl::GetTypeDefinitionClass()
{
    static const QoSymbolImplClass record(GetRedefinableClass(), u"TypeDefinition");
    return &record;
}

// The copy refers to the same redefined component as the original and does not get a copy of it.
void QoXMLVal_RedefinableImpl::CopyTo(QoXMLVal_SchemaComponentImpl& target,
                                      QoXMLVal_SchemaComponentImpl* newSchema)
{
    QoXMLVal_SchemaComponentImpl::CopyTo(target, newSchema);
    if (auto* copy = dynamic_cast<QoXMLVal_RedefinableImpl*>(&target))
    {
        copy->redefined = redefined;
        copy->isRedefined = isRedefined;
    }
}

void QoXMLVal_RedefinableImpl::ReleaseRedefined()
{
    QoSymbol held;
    // Emptied before the release starts, so a release that comes back to this component finds
    // nothing left to do. The local handle keeps the redefined component alive until the end of
    // the method.
    std::swap(held, redefined);
    if (!held.IsKindOf(GetSchemaComponentClass()) || held.IsClass(QoXMLVal_FacetImpl::GetFacetClass()))
        return;
    auto* component = static_cast<QoXMLVal_SchemaComponentImpl*>(held.GetPointer());
    // A global component is left alone, because it can be reached by name and may be in use
    // elsewhere.
    if (component && !component->IsGlobal())
        component->ReleaseReferences(schema);
}

bool IsRedefinedComponent(const QoSymbol& component)
{
    return component.GetPointer() && component.IsKindOf(QoXMLVal_RedefinableImpl::GetRedefinableClass()) &&
           static_cast<const QoXMLVal_RedefinableImpl*>(component.GetPointer())->isRedefined != 0;
}

const QoSymbolImplClass* QoXMLVal_SimpleTypeDefinitionImpl::GetSimpleTypeClass()
{
    static const QoSymbolImplClass record(GetTypeDefinitionClass(), u"simpleType");
    return &record;
}

const QoSymbolImplClass* QoXMLVal_anySimpleTypeImpl::GetAnySimpleTypeClass()
{
    static const QoSymbolImplClass record(GetSimpleTypeClass(), u"anySimpleType");
    return &record;
}

// There is no schema element to read, so name, scope and derivation are set by hand.
QoXMLVal_anySimpleTypeImpl::QoXMLVal_anySimpleTypeImpl()
{
    name = QoSymbol(u"anySimpleType");
    phaseFlags |= PhaseGlobal;
    derivedByRestriction = true;
}

const QoSymbol& QoXMLVal_anySimpleTypeImpl::GetTargetNamespace() const
{
    static const QoSymbol ns(XMLSchemaNamespace);
    return ns;
}

// One shared instance, made on first use. It serves as the base of lists and unions that state
// none, and ends the walks along base chains.
const QoSymbol& QoXMLVal_anySimpleTypeImpl::Get()
{
    static const QoSymbol one = []
    {
        QoSymbol s;
        s._SetImpl(new QoXMLVal_anySimpleTypeImpl());
        return s;
    }();
    return one;
}

QoSymbol CreateSimpleTypeDefinition(QoXMLData* element, QoXMLVal_SchemaComponentImpl* schema,
                                    QoXMLVal_SchemaValidator_1_0* validator)
{
    QoSymbol handle;
    handle._SetImpl(new QoXMLVal_SimpleTypeDefinitionImpl(element, schema, validator));
    return handle;
}

QoXMLVal_SimpleTypeDefinitionImpl::QoXMLVal_SimpleTypeDefinitionImpl(
    QoXMLData* element, QoXMLVal_SchemaComponentImpl* owningSchema,
    QoXMLVal_SchemaValidator_1_0* schemaValidator)
    : QoXMLVal_TypeDefinitionImpl(element, owningSchema, schemaValidator)
{
    // A type without an element counts as a restriction. For one with an element, ReadChildren
    // decides by the child it finds.
    derivedByRestriction = element == nullptr;
    // The element is usually simpleType, but it may be the restriction itself, and then there is
    // no wrapping element to look through.
    fromRestrictionElement = element && SameText(element->GetLocalName(), u"restriction");
}

QoXMLVal_SimpleTypeDefinitionImpl::~QoXMLVal_SimpleTypeDefinitionImpl() = default;

QoSymbol& QoXMLVal_SimpleTypeDefinitionImpl::GetName(QoSymbol& out) const
{
    // An anonymous type answers with the name of its element, so messages have something to show.
    out = name.GetPointer() ? name : QoSymbol(u"simpleType");
    return out;
}

bool QoXMLVal_SimpleTypeDefinitionImpl::IsPrimitiveTypeName(const char16_t* text)
{
    const int code = FindBuiltInTypeCode(text);
    // A built-in name is primitive if it is its own primitive type: decimal is, integer is not, as
    // it leads to decimal. The first test keeps out names that are no such datatype.
    return code >= QoXSString && GetPrimitiveBuiltinType(code) == code;
}

bool QoXMLVal_SimpleTypeDefinitionImpl::IsBuiltinTypeName(const char16_t* text)
{
    return FindBuiltInTypeCode(text) >= QoXSString;
}

std::set<std::u16string> QoXMLVal_SimpleTypeDefinitionImpl::GetApplicableFacets() const
{
    std::set<std::u16string> names;
    // Visits the kinds by shifting one bit, so the facet constants have to be single bits between
    // these two ends.
    for (uint32_t kind = FacetLength; kind <= FacetFractionDigits; kind <<= 1)
        if (applicableFacets.GetKinds() & kind)
            names.insert(GetFacetName(kind));
    return names;
}

bool QoXMLVal_SimpleTypeDefinitionImpl::IsAnySimpleType() const
{
    // An exact class test: just the class of anySimpleType itself passes, not a type derived from
    // it by restriction.
    return GetClass() == QoXMLVal_anySimpleTypeImpl::GetAnySimpleTypeClass();
}

bool QoXMLVal_SimpleTypeDefinitionImpl::IsPrimitive() const
{
    // Both parts are needed, because a schema may define a type called string in its own
    // namespace.
    return IsSchemaNamespace(GetTargetNamespace()) && IsPrimitiveTypeName(name.c_str());
}

bool QoXMLVal_SimpleTypeDefinitionImpl::IsBuiltin() const
{
    return IsAnySimpleType() || (IsSchemaNamespace(GetTargetNamespace()) && IsBuiltinTypeName(name.c_str()));
}

QoXMLVal_SimpleTypeDefinitionImpl* QoXMLVal_SimpleTypeDefinitionImpl::GetBaseType() const
{
    return AsSimpleType(baseType);
}

// The nearest built-in type on the base chain, which may be the type itself. Null if the chain
// ends before one is met, as for a type not resolved yet.
QoXMLVal_SimpleTypeDefinitionImpl* QoXMLVal_SimpleTypeDefinitionImpl::GetBuiltinBaseType() const
{
    const QoXMLVal_SimpleTypeDefinitionImpl* at = this;
    for (size_t steps = 0; at && steps < chainLimit; ++steps, at = at->GetBaseType())
        if (at->IsBuiltin())
            return const_cast<QoXMLVal_SimpleTypeDefinitionImpl*>(at);
    return nullptr;
}

int QoXMLVal_SimpleTypeDefinitionImpl::GetBuiltinTypeCode() const
{
    if (IsAnySimpleType())
        return QoXSAnySimpleType;
    const QoXMLVal_SimpleTypeDefinitionImpl* builtin = GetBuiltinBaseType();
    // 0 means that no built-in type was reached.
    if (!builtin)
        return 0;
    return builtin->IsAnySimpleType() ? QoXSAnySimpleType
                                      : ::GetBuiltinTypeCode(QoString(builtin->name.c_str()));
}

uint32_t QoXMLVal_SimpleTypeDefinitionImpl::GetDerivationMethod() const
{
    // Asked before the variety, because a restriction of a list or union has that variety too but
    // was derived by restriction.
    if (derivedByRestriction)
        return DerivationRestriction;
    if (variety == VarietyUnion)
        return DerivationUnion;
    return variety == VarietyList ? uint32_t(DerivationList) : 0u;
}

// One field holds the item type of a list or the primitive type of an atomic type. The variety
// decides which, so it should be read through these two accessors.
QoXMLVal_SimpleTypeDefinitionImpl* QoXMLVal_SimpleTypeDefinitionImpl::GetPrimitiveTypeDefinition() const
{
    return GetVariety() == VarietyAtomic ? AsSimpleType(itemOrPrimitiveType) : nullptr;
}

QoXMLVal_SimpleTypeDefinitionImpl* QoXMLVal_SimpleTypeDefinitionImpl::GetItemTypeDefinition() const
{
    return GetVariety() == VarietyList ? AsSimpleType(itemOrPrimitiveType) : nullptr;
}

const std::vector<QoXMLVal_SimpleTypeDefinitionImpl*>&
QoXMLVal_SimpleTypeDefinitionImpl::GetMemberTypeDefinitions() const
{
    // The result is a reference, so types that are not unions share one empty list that lives on.
    static const std::vector<QoXMLVal_SimpleTypeDefinitionImpl*> none;
    return GetVariety() == VarietyUnion ? memberTypes : none;
}

// Looks at the facets that may occur once. Patterns and enumerations are kept in lists of their
// own and are not found here.
QoXMLVal_FacetImpl* QoXMLVal_SimpleTypeDefinitionImpl::GetOwnFacet(const char16_t* facetName) const
{
    for (const QoSymbol& f : singleFacets)
        if (SameText(AsFacet(f)->GetFacetName(), facetName))
            return AsFacet(f);
    return nullptr;
}

// The nearest type wins, so a facet written on a derived type hides the same facet of its bases.
// skipOwn starts one step further up, which gives the inherited facet.
QoXMLVal_FacetImpl* QoXMLVal_SimpleTypeDefinitionImpl::GetFacet(const char16_t* facetName, bool skipOwn) const
{
    if (IsAnySimpleType())
        return nullptr;
    const QoXMLVal_SimpleTypeDefinitionImpl* at = skipOwn ? GetBaseType() : this;
    for (size_t steps = 0; at && !at->IsAnySimpleType() && steps < chainLimit;
         ++steps, at = at->GetBaseType())
        if (QoXMLVal_FacetImpl* f = at->GetOwnFacet(facetName))
            return f;
    return nullptr;
}

// True if every type up to anySimpleType is resolved, not in the middle of a resolution and not
// released. Until then, facts read from the chain may still change.
bool QoXMLVal_SimpleTypeDefinitionImpl::IsChainSettled() const
{
    constexpr uint8_t resolving = uint8_t(ResolutionInProgress) | uint8_t(BeingResolved);
    const QoXMLVal_SimpleTypeDefinitionImpl* at = this;
    for (size_t steps = 0; at && !at->IsAnySimpleType(); ++steps, at = at->GetBaseType())
        if (steps >= chainLimit || !(at->stateFlags & StateResolved) || (at->stateFlags & resolving) ||
            (at->phaseFlags & PhaseReleased))
            return false;
    return true;
}

QoXMLVal_SimpleTypeDefinitionImpl::ValueFacts QoXMLVal_SimpleTypeDefinitionImpl::GetValueFacts() const
{
    const uint64_t generation = QoXMLVal_GrammarGeneration();
    // Facts are valid for one generation of the grammar. Once that number moves on they are worked
    // out again.
    if (valueFacts.generation == generation)
        return valueFacts;
    ValueFacts facts;
    facts.builtinCode = GetBuiltinTypeCode();
    facts.primitive = IsPrimitive();
    facts.hasPatterns = HasPatterns();
    if (const QoXMLVal_SimpleTypeDefinitionImpl* p = GetPrimitiveTypeDefinition();
        p && !p->IsAnySimpleType() && !SameText(p->name.c_str(), u"string"))
        facts.primitiveCollapses = true;
    // 0 stands for preserve, 1 for replace and 2 for collapse; no facet at all counts as preserve.
    // NormalizeValue reads these numbers.
    if (QoXMLVal_FacetImpl* ws = GetFacet(u"whiteSpace", false); ws && !SameText(ws->value.c_str(), u"preserve"))
        facts.whiteSpace = SameText(ws->value.c_str(), u"collapse") ? 2 : 1;
    // For an atomic type the search for facets stops at its nearest built-in type. Lists and
    // unions have no such end and are searched up to anySimpleType.
    if (GetVariety() == VarietyAtomic)
        facts.facetsEnd = GetBuiltinBaseType();
    const QoXMLVal_SimpleTypeDefinitionImpl* at = this;
    for (size_t steps = 0; at && at != facts.facetsEnd && !at->IsAnySimpleType() && !facts.testsFacets;
         ++steps, at = at->GetBaseType())
    {
        // Reaching the limit is answered with "has facets to test": the cautious reply costs time,
        // while the other could skip a check.
        facts.testsFacets = steps >= chainLimit || !at->enumerations.empty();
        // A whiteSpace facet does not count, as it is applied to the value beforehand and has
        // nothing to test.
        for (const QoSymbol& f : at->singleFacets)
            facts.testsFacets = facts.testsFacets || AsFacet(f)->kind != FacetWhiteSpace;
    }
    // Kept only if the chain is settled. Otherwise facts of a half resolved type would go on being
    // used for the whole generation.
    if (IsChainSettled())
    {
        facts.generation = generation;
        valueFacts = facts;
    }
    return facts;
}

QoSymbol QoXMLVal_SimpleTypeDefinitionImpl::NormalizeValue(const QoSymbol& v, bool apply) const
{
    if (!apply || !v.c_str())
        return v;
    // The items of a list are separated by white space, so the value is collapsed whatever the
    // facets say.
    if (GetVariety() == VarietyList)
        return Collapsed(v);
    const uint8_t ws = GetValueFacts().whiteSpace;
    // Preserve hands back the very same symbol, and no new text is made.
    if (ws == 0)
        return v;
    return NormalizeWhiteSpace(v, ws == 2 ? WhiteSpaceCollapse : WhiteSpaceReplace);
}

bool QoXMLVal_SimpleTypeDefinitionImpl::HasPatterns() const
{
    // The named datatypes of the XML Schema namespace check their own lexical space; the schema for
    // schemas' local types (the selector and field paths) have only their patterns.
    const bool named = name.c_str() && *name.c_str();
    if (IsAnySimpleType() || (named && IsSchemaNamespace(GetTargetNamespace())))
        return false;
    const QoXMLVal_SimpleTypeDefinitionImpl* at = this;
    for (size_t steps = 0; at && !at->IsAnySimpleType() && steps < chainLimit;
         ++steps, at = at->GetBaseType())
        if (!at->patterns.empty())
            return true;
    return false;
}

bool QoXMLVal_SimpleTypeDefinitionImpl::HasEnumerationFacets() const
{
    const QoXMLVal_SimpleTypeDefinitionImpl* at = this;
    for (size_t steps = 0; at && !at->IsAnySimpleType() && steps < chainLimit;
         ++steps, at = at->GetBaseType())
        if (at->CollectFacets(FacetEnumeration, nullptr))
            return true;
    return false;
}

// Gathers the facets of the kind asked for from the type and then from its item or member types.
// With a null out it only answers 1 or 0 and stops at the first hit. With a list it returns the
// size of that list, so entries already there are counted too.
size_t QoXMLVal_SimpleTypeDefinitionImpl::CollectFacets(uint32_t kindMask,
                                                        std::vector<QoXMLVal_FacetImpl*>* out) const
{
    if (IsAnySimpleType())
        return 0;
    std::vector<const QoXMLVal_SimpleTypeDefinitionImpl*> sources{this};
    std::unordered_set<std::u16string_view> seenNames;
    size_t found = 0;
    // Item and member types are asked after the type itself; memberships are flat, so one level does.
    for (size_t i = 0; i < sources.size() && i < 4096; ++i)
    {
        const QoXMLVal_SimpleTypeDefinitionImpl* t = sources[i];
        auto take = [&](QoXMLVal_FacetImpl* f)
        {
            // For facets that occur once, the first one with a name is taken, so the type's own
            // hides that of its item or members. The set holds views of names from the static
            // table, which do not expire.
            if (kindMask == SingleValuedFacetMask && !seenNames.insert(f->GetFacetName()).second)
                return;
            ++found;
            if (out)
                out->push_back(f);
        };
        switch (kindMask)
        {
        case FacetPattern:
            for (const QoSymbol& f : t->patterns)
                take(AsFacet(f));
            break;
        case FacetEnumeration:
            for (const QoSymbol& f : t->enumerations)
                take(AsFacet(f));
            break;
        case SingleValuedFacetMask:
            for (const QoSymbol& f : t->singleFacets)
                take(AsFacet(f));
            break;
        case AllFacetsMask:
            for (QoXMLVal_FacetImpl* f : t->facetsInEffect)
                take(f);
            break;
        default:
            // Other masks are not supported and find nothing, even if they combine valid bits.
            return 0;
        }
        if (!out && found)
            return 1;
        // Enumerations of the type itself stand in place of those of its item or member types, so
        // these are not queued.
        if (kindMask == FacetEnumeration && !t->enumerations.empty())
            continue;
        // Only the first source adds more, which keeps the walk one level deep.
        if (i == 0)
        {
            if (t->GetVariety() == VarietyList && t->GetItemTypeDefinition())
                sources.push_back(t->GetItemTypeDefinition());
            else if (t->GetVariety() == VarietyUnion)
                sources.insert(sources.end(), t->memberTypes.begin(), t->memberTypes.end());
        }
    }
    return out ? out->size() : (found ? 1 : 0);
}

// Made on first demand and kept. Null if an atomic or list type reaches no built-in type, or if
// the variety is not known yet.
QoXSDatatype* QoXMLVal_SimpleTypeDefinitionImpl::GetDatatype()
{
    if (datatype)
        return datatype.get();
    switch (GetVariety())
    {
    case VarietyAtomic:
    case VarietyList:
    {
        // A derived type uses the datatype of its nearest built-in type; its own facets are
        // checked separately.
        QoXMLVal_SimpleTypeDefinitionImpl* builtin = GetBuiltinBaseType();
        if (builtin)
            datatype.reset(CreateDatatypeByName(
                builtin->IsAnySimpleType() ? QoSymbol(u"anySimpleType") : builtin->name, QoSymbol(), 0));
        break;
    }
    case VarietyUnion:
    {
        auto* joined = new QoXSDatatypeUnion();
        // Owned by the type before the members are asked for theirs.
        datatype.reset(joined);
        for (QoXMLVal_SimpleTypeDefinitionImpl* member : memberTypes)
            if (QoXSDatatype* d = member->GetDatatype())
                joined->AddMemberType(d);
        break;
    }
    default:
        break;
    }
    return datatype.get();
}

bool QoXMLVal_SimpleTypeDefinitionImpl::IsDerivedFrom(const QoSymbol& localName, const QoSymbol& ns) const
{
    // Every type derives from the two ur-types: asked once, not at each step of the chain.
    if (IsSchemaNamespace(ns) &&
        (SameText(localName.c_str(), u"anySimpleType") || SameText(localName.c_str(), u"anyType")))
        return true;
    const QoXMLVal_SimpleTypeDefinitionImpl* at = this;
    for (size_t steps = 0; at && steps < chainLimit; ++steps)
    {
        // The type itself is tested first, so it counts as derived from its own name.
        if (at->name == localName && at->GetTargetNamespace() == ns)
            return true;
        // Goes beyond the base chain: a list counts as derived from whatever its item type derives
        // from, and a union from whatever any one of its members does.
        if (at->GetVariety() == VarietyList && at->GetItemTypeDefinition() &&
            at->GetItemTypeDefinition()->IsDerivedFrom(localName, ns))
            return true;
        if (at->GetVariety() == VarietyUnion)
            for (QoXMLVal_SimpleTypeDefinitionImpl* member : at->memberTypes)
                if (member->IsDerivedFrom(localName, ns))
                    return true;
        if (at->IsAnySimpleType())
            return false;
        at = at->GetBaseType();
    }
    return false;
}

// ---- reading ----

void QoXMLVal_SimpleTypeDefinitionImpl::ReadAttributes()
{
    if (!node)
        return;
    // An attribute on the type replaces the schema's finalDefault altogether, even if it is empty;
    // the two are not merged.
    const char16_t* text = node->GetAttributeValue(u"final", nullptr);
    bool fromDefault = false;
    if (!text)
        if (auto* s = QoXMLVal_SchemaImpl::From(schema); s && s->finalDefaultStated)
        {
            text = s->finalDefaultText.c_str();
            fromDefault = true;
        }
    final = 0;
    const QoSymbol collapsed = Collapsed(QoSymbol(text));
    // "#all" sets four bits and leaves out substitution, which can come only from a default that
    // names it.
    if (SameText(collapsed.c_str(), u"#all"))
        final = DerivationList | DerivationUnion | DerivationExtension | DerivationRestriction;
    else
        for (std::u16string_view token : SplitItems(collapsed.c_str()))
        {
            if (token == u"list")
                final |= DerivationList;
            else if (token == u"union")
                final |= DerivationUnion;
            else if (token == u"restriction")
                final |= DerivationRestriction;
            else if (fromDefault && token == u"extension")
                final |= DerivationExtension;
            else if (fromDefault && token == u"substitution")
                final |= DerivationSubstitution;
        }
    // A primitive type is its own datatype and can be made from its name at once. Other types wait
    // until GetDatatype is called, after their base is known.
    if (IsPrimitive())
        datatype.reset(CreateDatatypeByName(name, QoSymbol(), 0));
}

void QoXMLVal_SimpleTypeDefinitionImpl::ReadChildren()
{
    // Clears the constructor's default; ReadDerivation sets it again when a restriction is read.
    derivedByRestriction = false;
    if (!node)
        return;
    // The anonymous type of a complex type's simple content is its own restriction element.
    if (fromRestrictionElement)
    {
        ReadDerivation(node, VarietyNone);
        return;
    }
    for (QoXMLDataChildPos pos = node->BeginChildren(); !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        if (!child || !child->IsElement() || !SameText(child->GetNamespaceURI(), XMLSchemaNamespace))
            continue;
        const std::u16string_view local(child->GetLocalName());
        if (local == u"restriction")
            ReadDerivation(child, VarietyNone);
        else if (local == u"list")
            ReadDerivation(child, VarietyList);
        else if (local == u"union")
            ReadDerivation(child, VarietyUnion);
        else if (local == u"annotation")
        {
            // Leaves the loop turn early, so an annotation by itself does not count as a
            // derivation in the flag set below.
            AddChild(
                static_cast<QoXMLVal_SchemaValidator_1_0*>(validator)->CreateComponent(child, GetSchema()));
            continue;
        }
        else
            continue;
        // Tells later phases that a restriction, list or union child was there.
        phaseFlags |= PhaseDerivationChildRead;
    }
}

namespace
{
// A facet the type already has: the record names the type and the facet, and lies at the element
// that writes the facet again.
[[noreturn]] void RaiseRepeatedFacet(QoXMLVal_SimpleTypeDefinitionImpl* type, const QoXMLVal_FacetImpl& facet,
                                     QoXMLData* where)
{
    const QoSymbol facetName(facet.GetFacetName());
    // A facet without an element is reported at the element of the type, so the error has a place
    // in any case.
    RaiseValidationError(k_Schema_src_single_facet_value, simpleTypeUnit, __LINE__, u"",
                         QoXMLValidatorExceptionValue::Make(facetName, QoSymbol()), type->validator,
                         where ? where : type->node, HoldSymbol(type), facetName);
}
} // namespace

// Reads a restriction, list or union element into the type. VarietyNone stands for restriction:
// its variety is that of the base, which is not known until resolution.
void QoXMLVal_SimpleTypeDefinitionImpl::ReadDerivation(QoXMLData* element, SimpleTypeVariety kind)
{
    auto* factory = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    if (kind == VarietyNone)
    {
        derivedByRestriction = true;
        if (QoXMLDataAttr* base = element->FindAttribute(u"base"))
        {
            // The attribute is kept beside its text, because the prefix in the text has to be
            // looked up at the place where it was written.
            baseAttribute = base;
            baseReference = AttributeValueText(base);
        }
    }
    else
    {
        variety = kind;
        // One field serves both attributes; the variety set above tells which one it holds.
        typeReferenceAttribute = element->FindAttribute(kind == VarietyList ? u"itemType" : u"memberTypes");
    }
    for (QoXMLDataChildPos pos = element->BeginChildren(); !element->IsEnd(pos); pos = pos->next)
        if (pos->node && pos->node->IsElement())
            AddChild(factory->CreateComponent(pos->node, GetSchema()));
    if (kind == VarietyList)
    {
        // The whiteSpace facet a list brings has no element of its own: a second one is the fault of
        // the list element that brings it.
        const QoSymbol collapse = QoXMLVal_FacetImpl::CreateCollapseWhiteSpaceFacet(this, factory);
        // Tested here and not left to OnAddChild, which would place the error at the type's
        // element, as the made-up facet has none.
        if (GetOwnFacet(AsFacet(collapse)->GetFacetName()))
            RaiseRepeatedFacet(this, *AsFacet(collapse), element);
        AddChild(collapse);
    }
}

// Sorts a new child into the list for its kind. Enumerations and patterns may repeat, any other
// facet raises on its second occurrence, and children of other kinds are ignored. A later
// annotation replaces an earlier one.
void QoXMLVal_SimpleTypeDefinitionImpl::OnAddChild(const QoSymbol& child)
{
    if (child.IsKindOf(QoXMLVal_AnnotationImpl::GetAnnotationClass()))
        annotation = child;
    else if (QoXMLVal_FacetImpl* facet = AsFacet(child))
    {
        if (facet->kind == FacetEnumeration)
            enumerations.push_back(child);
        else if (facet->kind == FacetPattern)
            patterns.push_back(child);
        else if (GetOwnFacet(facet->GetFacetName()))
            RaiseRepeatedFacet(this, *facet, facet->node);
        else
            singleFacets.push_back(child);
    }
    else if (AsSimpleType(child))
        childTypes.push_back(child);
}

// Takes the type out of the grammar by dropping its links to other components. The type object
// remains, but cannot be used for validation afterwards.
void QoXMLVal_SimpleTypeDefinitionImpl::ReleaseReferences(QoXMLVal_ValidationComponentImpl* requester)
{
    if (!CanReleaseReferences(requester))
        return;
    phaseFlags |= PhaseReleased;
    // The cached facts came from the base chain that is about to be cut.
    valueFacts = ValueFacts();
    ReleaseRedefined();
    baseType = QoSymbol();
    // Holds plain pointers, some to facets of base types, so it is emptied before the handles that
    // keep facets alive.
    facetsInEffect.clear();
    for (auto* list : {&singleFacets, &enumerations, &patterns})
    {
        for (const QoSymbol& f : *list)
            AsFacet(f)->ReleaseReferences(nullptr);
        list->clear();
    }
    applicableFacets.clear();
    // Inline types belong to this one alone and are released with it. If nobody is named as
    // requester, the schema stands in.
    for (const QoSymbol& c : childTypes)
        if (QoXMLVal_SimpleTypeDefinitionImpl* t = AsSimpleType(c))
            t->ReleaseReferences(requester ? requester : schema);
    childTypes.clear();
    // The plain pointers go before the handles that keep the same members alive.
    memberTypes.clear();
    heldMembers.clear();
    if (QoXMLVal_SimpleTypeDefinitionImpl* item = AsSimpleType(itemOrPrimitiveType);
        item && !item->IsGlobal())
        item->ReleaseReferences(requester ? requester : schema);
    // A primitive type holds a handle to itself in this field, so emptying it also ends that
    // circle.
    itemOrPrimitiveType = QoSymbol();
    annotation = QoSymbol();
    compiledPatterns.clear();
    patternsDeferred = false;
    lastMatchedMember = nullptr;
}

// ---- resolution ----

QoXMLVal_SimpleTypeDefinitionImpl* QoXMLVal_SimpleTypeDefinitionImpl::ResolveTypeName(const QoSymbol& qname,
                                                                                      QoXMLData* attribute)
{
    auto* schemaValidator = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    QoSymbol local, ns;
    // A prefix without a namespace in scope: the QName itself is at fault, as for any other reference.
    if (!QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(qname, attribute, local, ns))
        RaiseValidationError(k_Schema_src_qname, simpleTypeUnit, __LINE__, u"1.1",
                             QoXMLValidatorExceptionValue::Make(qname, QoSymbol()), validator, attribute);
    QoSymbol found = schemaValidator->LookUpQName(GetSchema(), attribute, local, ns, SymbolSpaceTypes, true);
    // A name that leads to another kind of component gives null. The callers test for it and raise
    // the error that suits their attribute.
    return AsSimpleType(found);
}

// Resolves a type this one depends on, with both marked meanwhile. If the resolution comes back
// here, ResolveReferences sees the mark and sets circularReference. No error is raised at that
// point, so a caller that can meet a circle has to look at circularReference afterwards and clear
// it.
void QoXMLVal_SimpleTypeDefinitionImpl::ResolveGuarded(QoXMLVal_SimpleTypeDefinitionImpl* referenced)
{
    stateFlags |= ResolutionInProgress;
    referenced->stateFlags |= BeingResolved;
    referenced->ResolveReferences();
    stateFlags &= static_cast<uint8_t>(~ResolutionInProgress);
    referenced->stateFlags &= static_cast<uint8_t>(~BeingResolved);
}

void QoXMLVal_SimpleTypeDefinitionImpl::Raise(int32_t kind, const char16_t* clause, const QoSymbol& v,
                                              int line, const QoSymbol& where, const QoSymbol& other) const
{
    // The error is placed at this type unless the caller names another component.
    const QoSymbol self = HoldSymbol(const_cast<QoXMLVal_SimpleTypeDefinitionImpl*>(this));
    RaiseComponentError(kind, simpleTypeUnit, line, clause, QoXMLValidatorExceptionValue::Make(v, QoSymbol()),
                        validator, where.GetPointer() ? where : self, self, other);
}

// True for a union that names its members in an attribute. A restriction of a union does not
// qualify, since it takes its members from its base.
bool QoXMLVal_SimpleTypeDefinitionImpl::IsUnionOfNamedMembers() const
{
    return variety == VarietyUnion && !derivedByRestriction && typeReferenceAttribute;
}

// Settles the named members of a union with a stack of its own in place of recursion, so long
// chains of unions do not exhaust the call stack. For A naming B and B naming C, the unions finish
// in the order C, B, A.
void QoXMLVal_SimpleTypeDefinitionImpl::ResolveNamedUnionMembers()
{
    auto* schemaValidator = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    // The walk does what the nested resolutions would, in their order: each union on it reads its
    // member names, then takes its members one by one, going down into an unresolved union in place
    // of calling it, and is resolved itself once its named members are done. The unions on the walk
    // are marked as resolutions in progress, so that a reference back to one is found as a circle
    // by whichever resolution meets it, as when they nested.
    constexpr uint8_t walking = uint8_t(ResolutionStarted) | uint8_t(ResolutionInProgress);
    struct Step
    {
        QoXMLVal_SimpleTypeDefinitionImpl* type;
        std::vector<QoXMLVal_SimpleTypeDefinitionImpl*> members;
        // Index of the member to take next, which lets a union go on where it stopped once a
        // nested one is done.
        size_t next = 0;
    };
    // Looks up all member names of a union before any of them is resolved, so a bad name raises
    // before the walk goes deeper. The marks are set at the end, once every name has been found.
    auto enter = [](QoXMLVal_SimpleTypeDefinitionImpl* type)
    {
        Step step{type, {}};
        const QoSymbol text = AttributeValueText(type->typeReferenceAttribute);
        for (std::u16string_view token : SplitItems(text.c_str()))
        {
            QoXMLVal_SimpleTypeDefinitionImpl* member =
                type->ResolveTypeName(QoSymbol(std::u16string(token)), type->typeReferenceAttribute);
            if (!member)
                type->Raise(k_Schema_st_props_correct, u"1", text, __LINE__);
            step.members.push_back(member);
        }
        type->stateFlags |= walking;
        return step;
    };
    std::vector<Step> walk;
    walk.push_back(enter(this));
    while (!walk.empty())
    {
        Step& at = walk.back();
        QoXMLVal_SimpleTypeDefinitionImpl* type = at.type;
        if (at.next == at.members.size())
        {
            // The marks have to go before ResolveReferences is called, which would otherwise
            // return at once and report a circle.
            type->stateFlags &= static_cast<uint8_t>(~walking);
            walk.pop_back();
            // The first union goes on with its own resolution, which called the walk.
            if (!walk.empty())
                type->ResolveReferences();
            continue;
        }
        QoXMLVal_SimpleTypeDefinitionImpl* member = at.members[at.next++];
        // Set anew for each member, because ResolveGuarded clears the in-progress mark when it
        // returns.
        type->stateFlags |= walking;
        if (member == type)
            type->Raise(k_Schema_src_simple_type, u"4", type->name, __LINE__);
        // A member already on the walk carries the started mark, so it is not pushed again but
        // goes to ResolveGuarded, which finds the circle. With A naming B and B naming A, the
        // error is raised on B when it reaches A.
        if (!(member->stateFlags & ResolutionStarted) && member->IsUnionOfNamedMembers())
        {
            // Pushing may move the steps, so the reference at is dead from here on; the next turn
            // fetches it again.
            walk.push_back(enter(member));
            continue;
        }
        type->ResolveGuarded(member);
        if (schemaValidator->circularReference.GetPointer())
        {
            // Cleared before raising, so that a later resolution does not take this circle for its
            // own.
            schemaValidator->circularReference = QoSymbol();
            type->Raise(k_Schema_src_simple_type, u"4", type->name, __LINE__);
        }
    }
}

// Links the type to its base, item and member types, settles its variety and, for a restriction,
// gathers the facets in effect. Further calls return at once.
void QoXMLVal_SimpleTypeDefinitionImpl::ResolveReferences()
{
    auto* schemaValidator = static_cast<QoXMLVal_SchemaValidator_1_0*>(validator);
    if (stateFlags & ResolutionStarted)
    {
        // Reached again while still in progress means that the references lead back here. This is
        // noted for the caller, which knows the rule to raise.
        if ((stateFlags & ResolutionInProgress) && schemaValidator)
            schemaValidator->circularReference = HoldSymbol(this);
        return;
    }
    // A long chain of named bases is resolved from its far end, so that no resolution nests deeper
    // than one step whatever the chain's length.
    if (derivedByRestriction && baseReference.GetPointer() && schemaValidator)
    {
        // The named bases from the direct one outwards, without this type itself. The walk changes
        // nothing and stops quietly at a name it cannot follow, leaving the error to the ordinary
        // resolution below.
        std::vector<QoXMLVal_SimpleTypeDefinitionImpl*> chain;
        QoPointerSet seen{this};
        QoXMLVal_SimpleTypeDefinitionImpl* at = this;
        while (at->derivedByRestriction && at->baseReference.GetPointer() && chain.size() < chainLimit)
        {
            QoSymbol local, ns;
            if (!QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(at->baseReference, at->baseAttribute, local,
                                                                 ns))
                break;
            QoXMLVal_SimpleTypeDefinitionImpl* next = AsSimpleType(schemaValidator->LookUpQName(
                at->GetSchema(), at->baseAttribute, local, ns, SymbolSpaceTypes, false));
            if (!next || (next->stateFlags & ResolutionStarted))
                break;
            // The walk came back to a type it passed: the chain is a cycle, whatever its length.
            if (!seen.insert(next).second)
                Raise(k_Schema_st_props_correct, u"2", at->baseReference, __LINE__);
            chain.push_back(next);
            at = next;
        }
        // Runs from the far end but leaves out index 0. For the bases B, C and D it resolves D,
        // then C; B is resolved further down under ResolveGuarded, where a circle through it is
        // noticed.
        for (size_t i = chain.size(); i-- > 1;)
            chain[i]->ResolveReferences();
    }

    // A union naming unions among its member types (a chain of them, each naming the next) takes
    // their resolution in one loop of its own, so that each resolution finds its named members done.
    if (IsUnionOfNamedMembers() && schemaValidator)
        ResolveNamedUnionMembers();

    // Set before anything else is resolved, so a reference that leads back finds the type started
    // and does not begin again.
    stateFlags |= uint8_t(ResolutionStarted) | uint8_t(StateResolved);
    const QoSymbol self = HoldSymbol(this);
    if (derivedByRestriction)
    {
        QoXMLVal_SimpleTypeDefinitionImpl* base = nullptr;
        if (baseReference.GetPointer())
        {
            QoSymbol local, ns;
            QoXMLVal_SchemaValidator_1_0::ResolveQNameValue(baseReference, baseAttribute, local, ns);
            // A type named as its own base is the shortest cycle, unless it redefines the type of
            // that name.
            if (local == name && ns == GetTargetNamespace() && name.GetPointer() && !redefined.GetPointer())
                Raise(k_Schema_st_props_correct, u"2", baseReference, __LINE__);
            QoSymbol found =
                schemaValidator->LookUpQName(GetSchema(), baseAttribute, local, ns, SymbolSpaceTypes, true);
            base = AsSimpleType(found);
            if (!base)
                Raise(k_Schema_cos_st_restricts, u"1.1", baseReference, __LINE__, QoSymbol(), found);
            baseType = found;
            ResolveGuarded(base);
        }
        else if (!childTypes.empty())
        {
            // Without a base attribute the first inline type is the base.
            base = AsSimpleType(childTypes.front());
            baseType = childTypes.front();
            ResolveGuarded(base);
        }
        if (schemaValidator && schemaValidator->circularReference.GetPointer())
        {
            schemaValidator->circularReference = QoSymbol();
            Raise(k_Schema_st_props_correct, u"2", baseReference, __LINE__);
        }
        if (base)
        {
            // A primitive type is atomic by definition; its base, anySimpleType, has no variety to
            // pass on. Other restrictions take the variety of their base, which is why the base is
            // resolved first.
            if (IsPrimitive())
                variety = VarietyAtomic;
            else if (variety == VarietyNone)
                variety = base->GetVariety();
        }
        // Copies from the base's own list, so it has to come after the base is resolved.
        AssembleFacetsInEffect();
    }
    switch (variety)
    {
    case VarietyAtomic:
        // A primitive type is its own primitive. Any other atomic type copies the field from its
        // resolved base, so integer gets decimal, and so does every type derived from integer.
        if (IsPrimitive())
            itemOrPrimitiveType = self;
        else if (QoXMLVal_SimpleTypeDefinitionImpl* base = GetBaseType())
            itemOrPrimitiveType = base->itemOrPrimitiveType;
        break;
    case VarietyList:
        // A list made by a list element states no base, so it derives straight from anySimpleType.
        // Unions are treated alike below.
        if (!baseType.GetPointer())
            baseType = QoXMLVal_anySimpleTypeImpl::Get();
        if (!typeReferenceAttribute)
        {
            // A restriction of a list keeps the item type of its base. Otherwise the inline type
            // is the item type.
            if (derivedByRestriction && GetBaseType() && !GetBaseType()->IsAnySimpleType())
                itemOrPrimitiveType = GetBaseType()->itemOrPrimitiveType;
            else if (!childTypes.empty())
                itemOrPrimitiveType = childTypes.front();
        }
        else
        {
            const QoSymbol text = AttributeValueText(typeReferenceAttribute);
            for (std::u16string_view token : SplitItems(text.c_str()))
            {
                QoXMLVal_SimpleTypeDefinitionImpl* item =
                    ResolveTypeName(QoSymbol(std::u16string(token)), typeReferenceAttribute);
                if (!item)
                    Raise(k_Schema_st_props_correct, u"1", text, __LINE__);
                itemOrPrimitiveType = HoldSymbol(item);
            }
        }
        break;
    case VarietyUnion:
        if (!baseType.GetPointer())
            baseType = QoXMLVal_anySimpleTypeImpl::Get();
        if (derivedByRestriction && GetBaseType() && !GetBaseType()->IsAnySimpleType())
        {
            // A restriction of a union has the same members as its base, and these are already
            // flat.
            memberTypes = GetBaseType()->memberTypes;
            heldMembers = GetBaseType()->heldMembers;
            for (QoXMLVal_SimpleTypeDefinitionImpl* m : memberTypes)
                if (m == this)
                    Raise(k_Schema_cos_no_circular_unions, u"", name, __LINE__);
        }
        else
        {
            std::vector<std::pair<QoXMLVal_SimpleTypeDefinitionImpl*, bool>> candidates;
            if (typeReferenceAttribute)
            {
                const QoSymbol text = AttributeValueText(typeReferenceAttribute);
                for (std::u16string_view token : SplitItems(text.c_str()))
                {
                    QoXMLVal_SimpleTypeDefinitionImpl* member =
                        ResolveTypeName(QoSymbol(std::u16string(token)), typeReferenceAttribute);
                    if (!member)
                        Raise(k_Schema_st_props_correct, u"1", text, __LINE__);
                    candidates.emplace_back(member, true);
                }
            }
            // Inline members follow the named ones, and both keep the order in which they were
            // written.
            for (const QoSymbol& c : childTypes)
                candidates.emplace_back(AsSimpleType(c), false);
            for (auto [member, named] : candidates)
            {
                if (member == this)
                    Raise(k_Schema_src_simple_type, u"4", name, __LINE__);
                ResolveGuarded(member);
                if (schemaValidator->circularReference.GetPointer())
                {
                    schemaValidator->circularReference = QoSymbol();
                    Raise(k_Schema_src_simple_type, u"4", name, __LINE__);
                }
                // A union among the members is replaced by its own members, so a union of A and
                // (B, C) holds A, B and C. The member was resolved just above, so its list is
                // complete and flat itself.
                if (member->GetVariety() == VarietyUnion)
                {
                    for (QoXMLVal_SimpleTypeDefinitionImpl* inner : member->memberTypes)
                    {
                        memberTypes.push_back(inner);
                        // Two lists in step: plain pointers for quick walks, and handles that keep
                        // the same types alive.
                        heldMembers.push_back(HoldSymbol(inner));
                    }
                }
                else
                {
                    memberTypes.push_back(member);
                    heldMembers.push_back(HoldSymbol(member));
                }
            }
        }
        break;
    default:
        // Restricting anySimpleType directly is reserved for the primitive types, as there would
        // be no variety to restrict.
        if (GetBaseType() && GetBaseType()->IsAnySimpleType() && !IsPrimitive())
            Raise(k_Schema_cos_st_restricts, u"anySimpleType_restriction", baseReference, __LINE__,
                  QoSymbol(), HoldSymbol(GetBaseType()));
        break;
    }
    // Covers all ways in which the item type was found above. A list that reaches itself through
    // its item type is a circle.
    if (QoXMLVal_SimpleTypeDefinitionImpl* item = GetItemTypeDefinition())
    {
        ResolveGuarded(item);
        if (schemaValidator->circularReference.GetPointer())
        {
            schemaValidator->circularReference = QoSymbol();
            Raise(k_Schema_st_props_correct, u"2.list", name, __LINE__);
        }
    }
    // Members already resolved return at once.
    for (QoXMLVal_SimpleTypeDefinitionImpl* member : memberTypes)
        member->ResolveReferences();
}

// Lists the facets that apply, own before inherited. A base's list already contains what it
// inherited, so one step up is enough.
void QoXMLVal_SimpleTypeDefinitionImpl::AssembleFacetsInEffect()
{
    facetsInEffect.clear();
    QoXMLVal_SimpleTypeDefinitionImpl* base = GetBaseType();
    for (const QoSymbol& f : singleFacets)
        facetsInEffect.push_back(AsFacet(f));
    // A facet that may occur once is inherited unless the type writes it too: a maxLength of 5
    // over a base with 10 leaves just the 5. Enumerations and patterns below are added to those of
    // the base and do not replace them.
    if (base)
        for (QoXMLVal_FacetImpl* f : base->facetsInEffect)
            if (f->kind & SingleValuedFacetMask && !GetOwnFacet(f->GetFacetName()))
                facetsInEffect.push_back(f);
    for (const QoSymbol& f : enumerations)
        facetsInEffect.push_back(AsFacet(f));
    if (base)
        for (QoXMLVal_FacetImpl* f : base->facetsInEffect)
            if (f->kind == FacetEnumeration)
                facetsInEffect.push_back(f);
    for (const QoSymbol& f : patterns)
        facetsInEffect.push_back(AsFacet(f));
    if (base)
        for (QoXMLVal_FacetImpl* f : base->facetsInEffect)
            if (f->kind == FacetPattern)
                facetsInEffect.push_back(f);
}

// Completes the facets after resolution: finds out which are applicable, gives them datatypes and
// deals with the patterns. With mark the type is done once for all, and its item and member types
// are completed too; without it, the base chain and facets are worked through with no lasting
// mark.
void QoXMLVal_SimpleTypeDefinitionImpl::PropagateMark(bool mark)
{
    if (GetVariety() == VarietyNone || (phaseFlags & PhaseFacetsCompleted))
        return;
    // The base chain completes from its far end first, one step deep at a time.
    {
        std::vector<QoXMLVal_SimpleTypeDefinitionImpl*> chain;
        for (QoXMLVal_SimpleTypeDefinitionImpl* at = GetBaseType();
             at && !at->IsAnySimpleType() && !(at->phaseFlags & PhaseFacetsCompleted) &&
             chain.size() < chainLimit;
             at = at->GetBaseType())
            chain.push_back(at);
        // Set before other types are visited, so a way back to this type ends at the test at the
        // top.
        if (mark)
            phaseFlags |= PhaseFacetsCompleted;
        // Each base finds the one above it already completed, so the calls do not nest along the
        // chain.
        for (size_t i = chain.size(); i-- > 0;)
            chain[i]->PropagateMark(mark);
    }
    QoXMLVal_SimpleTypeDefinitionImpl* base = GetBaseType();
    switch (GetVariety())
    {
    case VarietyList:
        // The facets of lists and unions are fixed sets. Those of an atomic type come from its
        // base and, at the root, from the hasFacet entries in the primitive type's annotation,
        // which is why the bases are completed first.
        applicableFacets = {u"length", u"maxLength", u"minLength", u"enumeration", u"pattern", u"whiteSpace"};
        break;
    case VarietyUnion:
        applicableFacets = {u"pattern", u"enumeration"};
        break;
    default:
        if (base)
            applicableFacets = base->applicableFacets;
        if (IsPrimitive())
            if (auto* a = static_cast<QoXMLVal_AnnotationImpl*>(annotation.GetPointer()))
                applicableFacets.InsertKinds(a->GetHasFacetKinds());
        break;
    }
    if (mark)
    {
        if (QoXMLVal_SimpleTypeDefinitionImpl* item = GetItemTypeDefinition())
            item->PropagateMark(true);
        for (QoXMLVal_SimpleTypeDefinitionImpl* member : memberTypes)
            member->PropagateMark(true);
    }
    for (const QoSymbol& f : singleFacets)
    {
        QoXMLVal_FacetImpl* facet = AsFacet(f);
        // Also done for a facet that does not apply to this type; such a facet gets its owner and
        // normalised value but no datatype.
        facet->AttachToType(this);
        if (!applicableFacets.count(facet->GetFacetName()))
            continue;
        const uint32_t k = facet->kind;
        // Limits are values of the type itself: the maxInclusive of a date type is a date. The
        // other facets are read as counts or strings, whatever the type.
        if (k & (FacetMinInclusive | FacetMaxInclusive | FacetMinExclusive | FacetMaxExclusive))
            facet->SetValueDatatype(GetDatatype());
        else
        {
            // The facet's own datatype lives as long as the type: one per kind is kept here.
            facetDatatypes.emplace_back(MakeFacetValueDatatype(k));
            // The facet borrows the object. If the list grows, its pointers are moved but the
            // datatypes stay where they are, so facets served earlier are not affected.
            facet->SetValueDatatype(facetDatatypes.back().get());
        }
    }
    for (const QoSymbol& f : enumerations)
    {
        AsFacet(f)->AttachToType(this);
        // Set without the test in SetValueDatatype; CheckEnumerationRestriction holds the value
        // against the base type.
        AsFacet(f)->valueDatatype = GetDatatype();
    }
    if (mark)
    {
        compiledPatterns.clear();
        patternsDeferred = false;
        // The values are normalised before they are noted, looked up or compiled below, so all
        // three see the same text.
        for (const QoSymbol& f : patterns)
            AsFacet(f)->AttachToType(this);
        auto* reader = AsSchemaValidator10(validator);
        if (reader && reader->IsReadingBuiltIns())
        {
            // While the built-in types are read, patterns are just recorded and their compilation
            // is put off. The flag says that CompilePatterns is still to run for this type.
            patternsDeferred = !patterns.empty();
            for (const QoSymbol& f : patterns)
                reader->NoteBuiltInPattern(AsFacet(f)->value);
        }
        else if (reader && !patterns.empty() &&
                 std::all_of(patterns.begin(), patterns.end(),
                             [&](const QoSymbol& f) { return reader->IsBuiltInPattern(AsFacet(f)->value); }))
            patternsDeferred = true; // none of them can be a schema error
        else
            CompilePatterns();
    }
}

void QoXMLVal_SimpleTypeDefinitionImpl::CompilePatterns()
{
    // Starts from nothing, so it can run right after completion or later for deferred patterns.
    // compiledPatterns ends up in the same order as patterns.
    patternsDeferred = false;
    compiledPatterns.clear();
    for (const QoSymbol& f : patterns)
    {
        QoXMLVal_FacetImpl* facet = AsFacet(f);
        QoSymbol compiled;
        const char16_t* errorPos = nullptr;
        compiled._SetImpl(new QoXSDatatype_regexpImpl());
        // A pattern that does not compile is an error of the schema and is raised at its facet.
        if (!CompileRegexpSymbol(compiled, facet->value, &errorPos, false))
            RaiseComponentError(k_Schema_src_pattern_valid, simpleTypeUnit, __LINE__, u"",
                                QoXMLValidatorExceptionValue::Make(facet->value, QoSymbol()), validator, f);
        compiledPatterns.push_back(compiled);
    }
}

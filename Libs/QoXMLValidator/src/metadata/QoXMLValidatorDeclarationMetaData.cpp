// Element and attribute metadata: the properties, description rows, value proposals and value
// checks that editors ask of one declaration.

#include <string_view>

#include "Libs/QoXMLValidator/src/contentmodel/QoXMLVal_contentparticle.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidator.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorComponentMetaData.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorInfoImpl.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_AttlistDecl.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_elementdecl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataNamespaceQueries.h"

namespace qometadata_detail
{
std::u16string_view MetaView(const QoSymbol& s);
QoString ToQoString(std::u16string_view text);
}
using namespace qometadata_detail;

namespace
{
// FormatMessage fills the markers by position, so the argument list in the element's CheckValue
// must keep this order: value text, type name, element name, fixed value. Moving a marker here
// means moving its argument there.
constexpr const char16_t* kFixedMismatch =
    u"Invalid value %s for datatype %s in element %s (must match 'fixed' value constraint with value %s)";
// Takes two arguments, type name then element name; the offending value itself is not part of this
// message.
constexpr const char16_t* kInvalidForType = u"Invalid value for datatype %s in element %s";

QoString SymbolText(const QoSymbol& s)
{
    return ToQoString(MetaView(s));
}

// The text with each "%s" replaced by the next argument.
QoString FormatMessage(const char16_t* format, std::initializer_list<std::u16string_view> arguments)
{
    // The result is built apart from the format, so a "%s" inside an inserted argument is copied
    // as plain text and never filled in. With kInvalidForType and the arguments "int" and "po:qty"
    // the result is "Invalid value for datatype int in element po:qty".
    std::u16string out;
    auto next = arguments.begin();
    for (const char16_t* p = format; *p; ++p)
    {
        if (p[0] == u'%' && p[1] == u's')
        {
            // A marker without an argument left is dropped from the output; surplus arguments are
            // ignored.
            if (next != arguments.end())
                out += *next++;
            // Steps over the '%', and the loop's own increment then steps over the 's'.
            ++p;
            continue;
        }
        out += *p;
    }
    return ToQoString(out);
}

// The text with its references resolved: through the entry object of the validator's document when
// there is one (the grammar's entities; false, with its message, when the text cannot be resolved),
// else the predefined entities and numeric references, anything else staying as written.
bool ResolveReferences(QoXMLValidator* validator, const QoString& text, int32_t flags, QoString* message,
                       QoString& out)
{
    // The reference resolving below works in place on out, so the caller's text stays unchanged.
    // flags and message matter only on the path through the info object; the other path cannot
    // fail.
    out = text;
    if (QoXMLValidatorInfoImpl* info = validator ? AsInfoImpl(validator->GetInfo().GetPointer()) : nullptr)
        return info->ResolveValue(out, flags, message);
    out.UnescapeEntities(true, true);
    return true;
}

// Null for an empty symbol or another class, so callers can use the result as the test. The
// pointer is checked first because the class test may only be asked of an existing object.
QoXMLVal_contentparticle_nameImpl* AsNameParticle(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_contentparticle_nameImpl::GetNameParticleClass())
               ? static_cast<QoXMLVal_contentparticle_nameImpl*>(s.GetPointer())
               : nullptr;
}

// The simple type whose values an element of the type holds: the type itself, or the content type of
// a complex type with simple content.
QoXMLVal_SimpleTypeDefinitionImpl* ValueTypeOfElementType(const QoSymbol& type)
{
    if (QoXMLVal_SimpleTypeDefinitionImpl* s = AsSimpleType(type))
        return s;
    // Complex content has no value type and gives null. CheckTextAgainstType relies on this: such
    // a type falls through to its mixed or whitespace test, and MatchesFixed falls back to
    // comparing texts.
    if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(type))
        return c->HasComplexContent() ? nullptr : AsSimpleType(c->contentType);
    return nullptr;
}

// True for empty text as well. Only the four XML whitespace characters count, so a no-break space
// makes the answer false.
bool IsWhiteSpaceOnly(std::u16string_view text)
{
    for (char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    return true;
}

// The check of a text against a type, as far as the type answers it without a node.
bool CheckTextAgainstType(const QoSymbol& type, const QoString& text)
{
    const QoSymbol value(text.c_str());
    // Simple types and simple content must be tried before the complex type test below, which
    // would judge a simple content value by the mixed flag and not by its datatype.
    if (QoXMLVal_SimpleTypeDefinitionImpl* s = ValueTypeOfElementType(type))
        return s->ValidateValue(value, true, nullptr);
    // Mixed content takes any text. Element-only content takes just the whitespace between child
    // elements, so "\n  " passes and "x" does not.
    if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(type))
        return c->IsMixed() || IsWhiteSpaceOnly(text.View());
    if (const QoXMLVal_elementdeclImpl* d = GetElementDecl(type))
    {
        switch (d->GetContentType())
        {
        // EMPTY permits no characters at all: a single space passes for element-only content but
        // fails here.
        case QoXMLVal_contentspec::ContentEMPTY:
            return text.IsEmpty();
        case QoXMLVal_contentspec::ContentChildren:
            return IsWhiteSpaceOnly(text.View());
        // The remaining content kinds put no limit on character data, so the text cannot be wrong
        // in itself.
        default:
            return true;
        }
    }
    if (QoXMLVal_AttlistDeclImpl* a = GetAttlistDecl(type))
    {
        // The attribute check runs inside the DTD validator that owns the declaration; without one
        // the value cannot be confirmed and counts as invalid.
        QoXMLVal_XMLValidator_1_0* dtd = a->GetDTDValidator();
        if (!dtd)
            return false;
        // The check moves the validator's current node; it is put back.
        QoXMLData* current = dtd->GetCurrentNode();
        // An exception from the validator is the verdict "invalid" here and its message is
        // dropped. Catching it also lets control reach the line that restores the current node.
        bool ok = false;
        try
        {
            // The saved node also serves as the check's context. When the call comes through the
            // attribute's CheckNodeValue, that is the node being checked, since CheckNodeValue set
            // it beforehand.
            ok = a->ValidateValue(value, dtd, current, false);
        }
        catch (const QoXMLValidatorException&)
        {
            ok = false;
        }
        dtd->SetCurrentNode(current);
        return ok;
    }
    return false;
}

// Whether the text equals the fixed value as the validator compares them: as values of the type's
// simple type (whitespace normalised first), as texts for mixed content.
bool MatchesFixed(const QoSymbol& type, const QoString& text, const QoSymbol& fixed)
{
    const QoSymbol value(text.c_str());
    if (QoXMLVal_SimpleTypeDefinitionImpl* s = ValueTypeOfElementType(type))
        return SameValueOfType(s, value, fixed);
    // This comparison is exact: against a fixed value "a", the text "a " with a trailing space
    // does not match.
    return MetaView(value) == MetaView(fixed);
}

// The declaration's name with the prefix its schema document binds to its namespace; the plain name
// without a namespace or a prefix.
QoString PrefixedName(const QoXMLValidatorMetaData::Impl& declaration)
{
    // Both names are held as local strings because the prefix lookup needs a terminated namespace
    // text that lives through the call.
    const std::u16string local = declaration.GetNameText(), ns = declaration.GetNamespaceText();
    const QoXMLData* at = declaration.GetDefinitionNode();
    // The prefix is looked up from the node that defines the declaration, so the result shows the
    // schema author's prefix and not one from the instance document. A local name "item" with the
    // prefix "po" becomes "po:item"; with a null or empty prefix it stays "item".
    const char16_t* prefix = ns.empty() || !at ? nullptr : FindPrefixOfNamespace(at, ns.c_str());
    if (!prefix || !*prefix)
        return ToQoString(local);
    return ToQoString(std::u16string(prefix) + u":" + local);
}

// Gives empty text both for a missing annotation and for one holding only whitespace, so the
// caller needs a single emptiness test to leave the row out.
QoString TrimmedAnnotation(const QoXMLValidatorMetaData& annotation)
{
    auto* a = annotation.As<QoXMLValidatorAnnotationImpl>();
    if (!a)
        return QoString();
    // Kept in a local because the view taken next points into it.
    const QoString full = a->GetText();
    std::u16string_view text = full.View();
    const std::u16string_view space = u"\t\n\r ";
    const size_t first = text.find_first_not_of(space);
    if (first == std::u16string_view::npos)
        return QoString();
    // A non-space character is known to exist at this point, so the search cannot fail. For "\n
    // Price \n" first is 3 and last is 7, and the 5 characters from 3 on give "Price".
    const size_t last = text.find_last_not_of(space);
    return ToQoString(text.substr(first, last - first + 1));
}

// ---- waits for the type-definition descriptions ----
// The type's own description rows; the type definitions do not describe themselves yet, so no rows
// are added.
void AppendTypeRows(const QoXMLValidatorMetaData& /*type*/, std::vector<QoString>& /*labels*/,
                    std::vector<QoString>& /*values*/)
{
}
// The values the type proposes: a schema type's enumeration in force, a DTD attribute type's
// enumerated values.
void AppendTypeProposals(const QoXMLValidatorMetaData& type, std::vector<QoString>& values)
{
    if (type.IsNull())
        return;
    // For a DTD attribute the type object wraps the attribute declaration itself (see the
    // attribute's GetTypeDefinition), so the enumeration is read straight from that declaration.
    // Returning here keeps the schema branch from running on it.
    if (const QoXMLVal_AttlistDeclImpl* a = GetAttlistDecl(type->GetComponent()))
    {
        for (const QoSymbol& token : a->GetEnumerationInOrder())
            values.push_back(SymbolText(token));
        return;
    }
    if (auto* t = type.As<QoXMLValidatorTypeDefinitionImpl>())
        for (const QoString& v : t->GetEnumerationValues())
            values.push_back(v);
}
// ---- end ----

void AddRow(std::vector<QoString>& labels, std::vector<QoString>& values, const char16_t* label,
            const QoString& value)
{
    // The two vectors are parallel: row i is labels[i] with values[i]. Adding rows only through
    // this function keeps them the same length.
    labels.push_back(QoString(label));
    values.push_back(value);
}

// Rows 4 and 5 of element and attribute descriptions: the type's rows, then the annotation.
void AppendTypeAndAnnotationRows(const QoXMLValidatorDeclarationInterface& declaration,
                                 std::vector<QoString>& labels, std::vector<QoString>& values)
{
    AppendTypeRows(declaration.GetTypeDefinition(), labels, values);
    // The row appears only if text is left after trimming, so readers of the rows cannot rely on
    // an Annotation row being there.
    if (const QoString annotation = TrimmedAnnotation(declaration.GetAnnotation()); !annotation.IsEmpty())
        AddRow(labels, values, u"Annotation", annotation);
}

// Puts the validator's flags word and mode back however the check ends.
class DTDStateKeeper
{
public:
    // Reads the state to restore at once, so it must be created before the first change to the
    // validator. dtd must not be null; the callers test it beforehand.
    explicit DTDStateKeeper(QoXMLVal_XMLValidator_1_0* dtd)
        : dtd(dtd), flags(dtd->GetFlags()), mode(dtd->GetMode()), current(dtd->GetCurrentNode())
    {
    }
    // Not copyable, because a second keeper would write the old state back again at its own end,
    // possibly over a later change.
    DTDStateKeeper(const DTDStateKeeper&) = delete;
    DTDStateKeeper& operator=(const DTDStateKeeper&) = delete;
    // Runs on a normal return and during unwinding alike. A return expression that performs the
    // check is evaluated before this, so the check still sees the temporary state.
    ~DTDStateKeeper()
    {
        dtd->SetFlags(flags);
        dtd->SetMode(mode);
        dtd->SetCurrentNode(current);
    }

private:
    // Borrowed, not owned; the validator must outlive the keeper.
    QoXMLVal_XMLValidator_1_0* dtd;
    uint32_t flags;
    int32_t mode;
    QoXMLData* current;
};
} // namespace

// ---- shared by elements and attributes ----

size_t QoXMLValidatorDeclarationInterface::ProposeValues(bool escape, std::vector<QoString>* values) const
{
    // With a null component or vector nothing is touched, so values the caller already had in the
    // vector stay there. Past this test the vector is cleared and its old content is lost.
    if (!component.GetPointer() || !values)
        return 0;
    values->clear();
    // A fixed value leaves no choice, so the type is not even asked for its values in that case.
    const QoXMLValidatorMetaData type = IsFixed() ? QoXMLValidatorMetaData() : GetTypeDefinition();
    if (IsFixed())
        values->push_back(GetFixedValue());
    else
        AppendTypeProposals(type, *values);
    // The default is a last resort, offered only if the type proposes nothing. An enumeration of
    // "red" and "green" with default "red" gives those two values and no extra entry; a plain
    // string type with default "red" gives just "red".
    if (values->empty() && HasDefault())
        values->push_back(GetDefaultValue());
    // Escaping comes last so that it covers proposals from each of the three sources.
    if (escape)
        for (QoString& v : *values)
            v.EscapeXML(true);
    return values->size();
}

// The text a value check works on. Elements pass false for textChildOnly and accept a leading
// CDATA section; attributes pass true, so a CDATA child yields empty text.
QoString QoXMLValidatorDeclarationInterface::NodeValueText(QoXMLData* node, bool textChildOnly)
{
    if (!node)
        return QoString();
    // Text held by the node itself wins over its children; empty text counts as none and the
    // children are searched.
    if (const char16_t* own = node->GetText(); own && *own)
        return QoString(own);
    for (QoXMLDataChildEntry* pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* child = pos->node;
        // Attributes share the child list and are skipped, as they are no part of the content.
        if (!child || child->IsAttribute())
            continue;
        const int32_t kind = child->GetKind();
        if (kind == QoXMLDataKind::Text || (!textChildOnly && kind == QoXMLDataKind::CData))
            return QoString(child->GetText() ? child->GetText() : u"");
        // Only the first child that is not an attribute decides. For a node without text of its
        // own, content "12" followed by an element gives "12", while an element followed by "12"
        // gives empty text.
        break;
    }
    return QoString();
}

// ---- elements ----

namespace
{
// The schema validator resolves the prefixes of QName and NOTATION values at the node while a check
// of the node's value runs; its own setting comes back when the check ends.
class NodeNamespaceScope
{
public:
    // Does nothing for a null component or one whose validator is not the schema 1.0 validator, so
    // callers can create the scope without testing first. A DTD element passes null here.
    NodeNamespaceScope(const QoXMLVal_SchemaComponentImpl* component, QoXMLData* node)
        : schema(component ? dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(component->validator) : nullptr)
    {
        if (!schema)
            return;
        saved = schema->GetInstanceNamespaceContext();
        // Prefixes are looked up from an element, so for an attribute or another node the parent
        // is set. A null node is passed on as null.
        schema->SetInstanceNamespaceContext(node && !node->IsElement() ? node->GetParent() : node);
    }
    // The scope must be a named local that lives until the check has returned; a temporary would
    // restore the old context before the check starts.
    ~NodeNamespaceScope()
    {
        if (schema)
            schema->SetInstanceNamespaceContext(saved);
    }
    NodeNamespaceScope(const NodeNamespaceScope&) = delete;
    NodeNamespaceScope& operator=(const NodeNamespaceScope&) = delete;

private:
    QoXMLVal_SchemaValidator_1_0* schema;
    // Holds a meaningful value only while schema is not null, since null is also a possible
    // earlier setting.
    QoXMLData* saved = nullptr;
};

// The result of DecodeElementComponent. After it answers true exactly one of the three pointers is
// set, which lets callers treat the last one as given once the other two are ruled out. After
// false the struct is not to be used.
struct ElementSlots
{
    QoXMLVal_elementdeclImpl* dtd = nullptr;
    QoXMLVal_ElementDeclarationImpl* xsd = nullptr;
    QoXMLVal_WildcardImpl* wildcard = nullptr;
    QoSymbol declaration; // the component the slot points into
};

// Sorts the element component out; emptiness is tested before every class test.
bool DecodeElementComponent(const QoSymbol& component, ElementSlots& slots)
{
    if (!component.GetPointer())
        return false;
    if ((slots.dtd = GetElementDecl(component)) != nullptr)
    {
        slots.declaration = component;
        return true;
    }
    // A name in a DTD content model only refers to its declaration, so the declaration is what
    // gets decoded. A name whose declaration is missing counts as undecodable.
    if (const QoXMLVal_contentparticle_nameImpl* name = AsNameParticle(component))
    {
        slots.dtd = GetElementDecl(name->declaration);
        slots.declaration = name->declaration;
        return slots.dtd != nullptr;
    }
    if ((slots.xsd = AsElementDeclaration(component)) != nullptr)
    {
        slots.declaration = component;
        return true;
    }
    // A particle adds occurrence bounds around its term, and the slots describe the term. Callers
    // that need the bounds go back to the component itself, as GetMaxOccurs does.
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
    {
        if ((slots.xsd = AsElementDeclaration(p->term)) != nullptr)
        {
            slots.declaration = p->term;
            return true;
        }
        if ((slots.wildcard = AsWildcard(p->term)) != nullptr)
        {
            slots.declaration = p->term;
            return true;
        }
        // The term is neither an element nor a wildcard, such as a nested group, and cannot be
        // described as an element.
        return false;
    }
    if ((slots.wildcard = AsWildcard(component)) != nullptr)
    {
        slots.declaration = component;
        return true;
    }
    return false;
}

// Translates the unbounded marker into the -1 that the metadata interface uses; other bounds pass
// unchanged, so 5 stays 5.
int32_t OccursOf(uint32_t value)
{
    return value == OCCURS_UNBOUNDED ? -1 : static_cast<int32_t>(value);
}
} // namespace

// For a particle this is its term, for a DTD name the declaration it refers to, otherwise the
// component itself. The symbol is empty if the component does not decode.
QoSymbol QoXMLValidatorElementImpl::GetDefinition() const
{
    ElementSlots slots;
    return DecodeElementComponent(component, slots) ? slots.declaration : QoSymbol();
}

size_t QoXMLValidatorElementImpl::GetAnnotations(std::vector<QoXMLValidatorMetaData>* out) const
{
    return QoXMLValidatorMetaData::Impl::GetAnnotations(out);
}

QoString QoXMLValidatorElementImpl::GetDefaultValue() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    // A constraint is either a default or a fixed value, and a fixed one is left to GetFixedValue.
    // An element without a schema declaration gives empty text.
    return d && d->valueConstraint.GetPointer() && !IsFixedConstraint(d->valueConstraint)
               ? SymbolText(ValueConstraintValue(d->valueConstraint))
               : QoString();
}

QoString QoXMLValidatorElementImpl::GetFixedValue() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    return d && IsFixedConstraint(d->valueConstraint) ? SymbolText(ValueConstraintValue(d->valueConstraint))
                                                      : QoString();
}

bool QoXMLValidatorElementImpl::HasDefault() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    // Compares the variety and not the value, so a default of empty text still counts as a default
    // although GetDefaultValue then gives empty text.
    return d && MetaView(ValueConstraintVariety(d->valueConstraint)) == u"default";
}

bool QoXMLValidatorElementImpl::IsFixed() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    return d && IsFixedConstraint(d->valueConstraint);
}

bool QoXMLValidatorElementImpl::IsQualified() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    return d && MetaView(d->form) == u"qualified";
}

// Only a particle can be a reference, and it is one when its term is a global declaration. An
// element declared in place inside a content model has a local declaration and gives false.
bool QoXMLValidatorElementImpl::IsReference() const
{
    const QoXMLVal_ParticleImpl* p = AsParticle(component);
    const QoXMLVal_ElementDeclarationImpl* d = p ? AsElementDeclaration(p->term) : nullptr;
    return d && d->IsGlobal();
}

bool QoXMLValidatorElementImpl::IsGlobal() const
{
    ElementSlots slots;
    if (!DecodeElementComponent(component, slots))
        return false;
    // DTD declarations have no local scope, so each one is global.
    if (slots.dtd)
        return true;
    return slots.xsd ? slots.xsd->IsGlobal() : slots.wildcard->IsGlobal();
}

int32_t QoXMLValidatorElementImpl::GetFinal() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    // Moves bits 0x10 and 0x20 down to 1 and 2. Exclusions of 0x30 give 3; other bits are masked
    // off first.
    return d ? static_cast<int32_t>((d->substitutionGroupExclusions & 0x30) >> 4) : 0;
}

int32_t QoXMLValidatorElementImpl::GetBlock() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    if (!d)
        return 0;
    // The bits do not keep their distances here, so each is mapped by itself: 0x10 to 1, 0x20 to 2
    // and 0x08 to 16. A value of 0x28 therefore gives 2 + 16 = 18.
    const uint32_t b = d->disallowedSubstitutions;
    return ((b & 0x10) ? 1 : 0) | ((b & 0x20) ? 2 : 0) | ((b & 0x08) ? 16 : 0);
}

int32_t QoXMLValidatorElementImpl::GetMaxOccurs() const
{
    // The bounds sit on the particle and not on the declaration. A particle over a wildcard does
    // not pass this test and ends at the default at the bottom, as does a bare declaration.
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component); p && AsElementDeclaration(p->term))
        return OccursOf(p->maxOccurs);
    if (const QoXMLVal_contentparticle_nameImpl* name = AsNameParticle(component))
        return name ? QoXMLVal_contentparticle_name(component).GetMaxOccurs() : 0;
    return defaultMaxOccurs;
}

int32_t QoXMLValidatorElementImpl::GetMinOccurs() const
{
    // Follows the same order as GetMaxOccurs, so that both bounds come from the same source; a
    // change to one needs the same change in the other.
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component); p && AsElementDeclaration(p->term))
        return OccursOf(p->minOccurs);
    if (AsNameParticle(component))
        return QoXMLVal_contentparticle_name(component).GetMinOccurs();
    return defaultMinOccurs;
}

bool QoXMLValidatorElementImpl::IsNillable() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    return d && d->IsNillable();
}

bool QoXMLValidatorElementImpl::HasSubstitutes() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    if (!d)
        return false;
    return !SymbolMembers(d->GetSubstitutionGroup(true)).empty();
}

size_t QoXMLValidatorElementImpl::GetSubstitutes(std::vector<QoXMLValidatorMetaData>* out) const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    if (!d || !out)
        return 0;
    // Members that are not element declarations are skipped. The objects are appended behind
    // whatever the vector already holds, and each gets this object's validator.
    for (const QoSymbol& member : SymbolMembers(d->GetSubstitutionGroup(true)))
        if (AsElementDeclaration(member))
            out->push_back(new QoXMLValidatorElementImpl(member, GetValidator()));
    return 0;
}

bool QoXMLValidatorElementImpl::HasIdentityConstraints() const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    return d && !SymbolMembers(d->identityConstraints).empty();
}

size_t QoXMLValidatorElementImpl::GetIdentityConstraints(std::vector<QoXMLValidatorMetaData>* out) const
{
    const QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(GetDeclaration());
    if (!d || !out)
        return 0;
    for (const QoSymbol& c : SymbolMembers(d->identityConstraints))
        out->push_back(new QoXMLValidatorIdentityConstraintImpl(c, GetValidator()));
    return 0;
}

// Whether an element left without children would be incomplete. Wildcards answer true; otherwise
// it takes element content whose model cannot match an empty sequence. Missing text does not
// count, so mixed, simple and text content give false.
bool QoXMLValidatorElementImpl::RequiresContent() const
{
    ElementSlots slots;
    if (!DecodeElementComponent(component, slots))
        return false;
    if (slots.wildcard)
        return true;
    if (slots.dtd)
    {
        const QoXMLVal_contentspec* spec = slots.dtd->GetContentSpec();
        if (!spec || spec->GetContentType() != QoXMLVal_contentspec::ContentChildren)
            return false;
        // A model such as (a?, b*) can be satisfied by nothing and gives false; (a?, b) needs its
        // b and gives true.
        return !slots.dtd->GetParticle().IsEmptiable();
    }
    const QoXMLVal_ElementDeclarationImpl* d = slots.xsd;
    // A nillable element may be left empty by marking it nil, whatever its type asks for.
    if (d->IsNillable())
        return false;
    // A type set on this object takes precedence over the declared one, so the answer follows the
    // type in effect.
    const QoSymbol type = typeOverride.GetPointer() ? typeOverride : d->typeDefinition;
    const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(type);
    if (!c || !c->HasComplexContent())
        return false;
    // A complex type without a particle has empty content, so there is nothing to require.
    if (!AsParticle(c->contentType))
        return false;
    return !QoXMLVal_ParticleImpl::IsEmptiable(c->contentType);
}

void QoXMLValidatorElementImpl::GetInfo(std::vector<QoString>* labels, std::vector<QoString>* values) const
{
    if (!labels || !values)
        return;
    // Cleared before the component is decoded, so an unusable component leaves two empty vectors
    // and no stale rows.
    labels->clear();
    values->clear();
    ElementSlots slots;
    if (!DecodeElementComponent(component, slots))
        return;
    AddRow(*labels, *values, slots.wildcard ? u"Wildcard" : u"Element", ToQoString(GetNameText()));
    // The test is on the text, so a default or fixed value of empty text gets no row.
    if (const QoString v = GetDefaultValue(); !v.IsEmpty())
        AddRow(*labels, *values, u"Default", v);
    if (const QoString v = GetFixedValue(); !v.IsEmpty())
        AddRow(*labels, *values, u"Fixed", v);
    AppendTypeAndAnnotationRows(*this, *labels, *values);
}

bool QoXMLValidatorElementImpl::CheckValue(const QoString& text, bool normalize, QoString* message,
                                           int32_t flags) const
{
    ElementSlots slots;
    if (!DecodeElementComponent(component, slots))
        return false;
    const QoXMLValidatorMetaData type = GetTypeDefinition();
    const QoString typeName = type.IsNull() ? QoString() : ToQoString(type->GetNameText());
    const QoString elementName = PrefixedName(*this);
    // A fixed value settles the check alone: a match returns true without a separate type check,
    // and a mismatch reports the fixed value.
    if (slots.xsd && IsFixedConstraint(slots.xsd->valueConstraint))
    {
        QoString resolved = text;
        // If a reference cannot be resolved, the message from the resolving is kept and no
        // mismatch text replaces it.
        if (normalize && !ResolveReferences(validator, text, flags, message, resolved))
            return false;
        const QoSymbol fixed = ValueConstraintValue(slots.xsd->valueConstraint);
        const QoSymbol typeSymbol = type.IsNull() ? QoSymbol() : type->GetComponent();
        if (MatchesFixed(typeSymbol, resolved, fixed))
            return true;
        if (message)
            *message = FormatMessage(kFixedMismatch,
                                     {text.View(), typeName.View(), elementName.View(), MetaView(fixed)});
        return false;
    }
    QoString resolved = text;
    // Here the resolving gets no message pointer, because every failure on this path ends in the
    // general datatype message below. A missing type fails too, with an empty type name in that
    // message.
    if (!type.IsNull() && (!normalize || ResolveReferences(validator, text, flags, nullptr, resolved)) &&
        CheckTextAgainstType(type->GetComponent(), resolved))
        return true;
    if (message)
        *message = FormatMessage(kInvalidForType, {typeName.View(), elementName.View()});
    return false;
}

bool QoXMLValidatorElementImpl::CheckNodeValue(QoXMLData* node, bool resultIfMissing, QoString* message) const
{
    // resultIfMissing covers only a missing node or component. A component that is present but
    // does not decode gives false whatever the caller passed.
    if (!node || !component.GetPointer())
        return resultIfMissing;
    ElementSlots slots;
    if (!DecodeElementComponent(component, slots))
        return false;
    const QoString text = NodeValueText(node, false);
    QoXMLVal_XMLValidator_1_0* dtd = slots.dtd ? slots.dtd->GetDTDValidator() : nullptr;
    if (dtd && !IsOutsideFragment(node))
    {
        // The keeper comes before the node is set, so it records the node that was current until
        // now.
        DTDStateKeeper keep(dtd);
        dtd->SetCurrentNode(node);
        return CheckValue(text, true, message, node->IsAttribute() ? 3 : 2);
    }
    // Reached for schema elements, and for DTD elements without a usable validator position. For
    // the latter slots.xsd is null and the scope has no effect.
    const NodeNamespaceScope scope(slots.xsd, node);
    return CheckValue(text, true, message, node->IsAttribute() ? 3 : 2);
}

size_t QoXMLValidatorElementImpl::GetValueProposals(bool escape, std::vector<QoString>* values) const
{
    return ProposeValues(escape, values);
}

bool QoXMLValidatorElementImpl::CheckNode(QoXMLData* node, int32_t flags) const
{
    ElementSlots slots;
    if (!DecodeElementComponent(component, slots))
        return false;
    // Tested before the node, so a wildcard accepts even a null node.
    if (slots.wildcard)
        return true;
    if (!node)
        return false;
    QoXMLValidator* owner = GetValidator();
    // The validators report a violation by throwing, so reaching the end of a call means the node
    // passed.
    try
    {
        if (slots.dtd)
        {
            QoXMLVal_XMLValidator_1_0* dtd = slots.dtd->GetDTDValidator();
            if (!dtd)
                return false;
            // Lives inside the try block, so on a violation the validator's state is already
            // restored when the handler below records the exception.
            DTDStateKeeper keep(dtd);
            dtd->SetFlags(0x100040);
            dtd->SetMode(2);
            QoXMLData* offending = nullptr;
            slots.dtd->ValidateElement(node, dtd, &offending, 1);
            return true;
        }
        auto* schema = dynamic_cast<QoXMLVal_SchemaValidator_1_0*>(slots.xsd->validator);
        if (!schema)
            return false;
        (void)flags;
        // Takes the decoded declaration and not the component, since the component may be a
        // particle around it.
        schema->ValidateElementItem(slots.declaration, node);
        return true;
    }
    catch (const QoXMLValidatorException& record)
    {
        // The record goes to the owning validator, where callers find the reason; without an owner
        // only the false answer remains.
        if (owner)
            owner->RecordException(record, true);
        return false;
    }
}

// ---- attributes ----

QoSymbol QoXMLValidatorAttributeImpl::GetDefinition() const
{
    if (!component.GetPointer())
        return QoSymbol();
    if (GetAttlistDecl(component) || AsAttributeDeclaration(component))
        return component;
    // A use only adds occurrence and value constraint to a declaration, so the declaration is what
    // defines the attribute.
    if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(component))
        return use->attributeDeclaration;
    return QoSymbol();
}

size_t QoXMLValidatorAttributeImpl::GetAnnotations(std::vector<QoXMLValidatorMetaData>* out) const
{
    return QoXMLValidatorMetaData::Impl::GetAnnotations(out);
}

QoSymbol QoXMLValidatorAttributeImpl::ValueConstraint() const
{
    if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(component))
    {
        // A constraint on the use overrides the one on the declaration: with default "1" declared
        // and default "2" on the use, the result is "2". HasDefault, IsFixed and the value getters
        // go through here and so agree with each other.
        if (use->valueConstraint.GetPointer())
            return use->valueConstraint;
        const QoXMLVal_AttributeDeclarationImpl* d = use->GetDeclaration();
        return d ? d->valueConstraint : QoSymbol();
    }
    if (const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(component))
        return d->valueConstraint;
    return QoSymbol();
}

QoXMLValidatorMetaData QoXMLValidatorAttributeImpl::GetTypeDefinition() const
{
    // A DTD has no separate type component; the attribute declaration carries its type. The same
    // component is wrapped as the type, and CheckTextAgainstType and AppendTypeProposals recognise
    // it by that.
    if (GetAttlistDecl(component))
        return new QoXMLValidatorTypeDefinitionImpl(component, GetValidator());
    if (const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(GetDeclaration()))
        return d->typeDefinition.GetPointer() ? new QoXMLValidatorTypeDefinitionImpl(d->typeDefinition, GetValidator())
                                              : QoXMLValidatorMetaData();
    return QoXMLValidatorMetaData();
}

bool QoXMLValidatorAttributeImpl::HasDefault() const
{
    if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(component))
        return d->GetDefaultKind() == QoXMLVal_AttlistDeclImpl::DefaultValue;
    return MetaView(ValueConstraintVariety(ValueConstraint())) == u"default";
}

bool QoXMLValidatorAttributeImpl::IsFixed() const
{
    if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(component))
        return d->GetDefaultKind() == QoXMLVal_AttlistDeclImpl::DefaultFixed;
    return IsFixedConstraint(ValueConstraint());
}

QoString QoXMLValidatorAttributeImpl::GetDefaultValue() const
{
    // This guard is needed because a DTD declaration returns its fixed value through the same
    // getter as its default. Without it a fixed value would be reported as a default.
    if (!HasDefault())
        return QoString();
    if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(component))
        return SymbolText(d->GetDefaultValue());
    return SymbolText(ValueConstraintValue(ValueConstraint()));
}

QoString QoXMLValidatorAttributeImpl::GetFixedValue() const
{
    if (!IsFixed())
        return QoString();
    if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(component))
        return SymbolText(d->GetDefaultValue());
    return SymbolText(ValueConstraintValue(ValueConstraint()));
}

bool QoXMLValidatorAttributeImpl::IsQualified() const
{
    const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(GetDeclaration());
    return d && MetaView(d->form) == u"qualified";
}

bool QoXMLValidatorAttributeImpl::IsReference() const
{
    // Only a use can be a reference, so a global declaration asked directly gives false here and
    // true from IsGlobal.
    const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(component);
    const QoXMLVal_AttributeDeclarationImpl* d = use ? use->GetDeclaration() : nullptr;
    return d && d->IsGlobal();
}

bool QoXMLValidatorAttributeImpl::IsGlobal() const
{
    const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(GetDeclaration());
    return d && d->IsGlobal();
}

bool QoXMLValidatorAttributeImpl::IsOptional() const
{
    if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(component))
        return d->GetDefaultKind() == QoXMLVal_AttlistDeclImpl::DefaultImplied;
    // A schema attribute with a default or fixed value is not reported as optional, even if its
    // use says so. This matches the DTD side, where only the implied kind counts.
    if (!AsAttributeDeclaration(GetDeclaration()) || ValueConstraint().GetPointer())
        return false;
    if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(component))
        return use->use == UseOptional;
    // What is left is a bare declaration: GetDefinition leads to a schema declaration only from a
    // use, handled above, or from the declaration itself. The unchecked pointer depends on that
    // order.
    return AsAttributeDeclaration(component)->use == UseOptional;
}

bool QoXMLValidatorAttributeImpl::IsRequired() const
{
    if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(component))
        return use->use == UseRequired;
    if (const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(component))
        return d->use == UseRequired;
    if (const QoXMLVal_AttlistDeclImpl* d = GetAttlistDecl(component))
        return d->GetDefaultKind() == QoXMLVal_AttlistDeclImpl::DefaultRequired;
    return false;
}

// A DTD cannot prohibit an attribute, so its declarations reach the final false.
bool QoXMLValidatorAttributeImpl::IsProhibited() const
{
    if (const QoXMLVal_AttributeUseImpl* use = AsAttributeUse(component))
        return use->use == UseProhibited;
    if (const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(component))
        return d->use == UseProhibited;
    return false;
}

void QoXMLValidatorAttributeImpl::GetInfo(std::vector<QoString>* labels, std::vector<QoString>* values) const
{
    if (!labels || !values || !component.GetPointer())
        return;
    labels->clear();
    values->clear();
    AddRow(*labels, *values, u"Attribute", ToQoString(GetNameText()));
    // A component without a known declaration keeps its name row and gets no others.
    if (!GetAttlistDecl(component) && !AsAttributeDeclaration(GetDeclaration()))
        return;
    // An attribute that is neither prohibited nor required gets no Occurrence row, so the missing
    // row means it may be left out.
    if (IsProhibited())
        AddRow(*labels, *values, u"Occurrence", QoString(u"prohibited"));
    else if (IsRequired())
        AddRow(*labels, *values, u"Occurrence", QoString(u"required"));
    // Decided by the kind of constraint and not by its text, so unlike for elements an empty fixed
    // or default value still gets its row.
    if (IsFixed())
        AddRow(*labels, *values, u"Fixed", GetFixedValue());
    else if (HasDefault())
        AddRow(*labels, *values, u"Default", GetDefaultValue());
    AppendTypeAndAnnotationRows(*this, *labels, *values);
}

bool QoXMLValidatorAttributeImpl::CheckValue(const QoString& text, bool normalize, QoString* message,
                                             int32_t flags) const
{
    const bool dtd = GetAttlistDecl(component) != nullptr;
    const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(GetDeclaration());
    if (!dtd && !d)
        return false;
    // A DTD attribute's check expands and normalises the value itself.
    QoString resolved = text;
    if (normalize && !dtd && !ResolveReferences(validator, text, flags, message, resolved))
        return false;
    // Only schema attributes compare with the fixed value here; for a DTD attribute the whole
    // decision is left to the declaration's own check.
    if (!dtd && IsFixedConstraint(ValueConstraint()))
        return MatchesFixed(d->typeDefinition, resolved, ValueConstraintValue(ValueConstraint()));
    const QoXMLValidatorMetaData type = GetTypeDefinition();
    // For a DTD attribute the type's component is the attribute declaration again, which leads
    // CheckTextAgainstType to the DTD validator.
    return !type.IsNull() && CheckTextAgainstType(type->GetComponent(), resolved);
}

bool QoXMLValidatorAttributeImpl::CheckNodeValue(QoXMLData* node, bool resultIfMissing, QoString* message) const
{
    if (!node || !component.GetPointer())
        return resultIfMissing;
    if (!GetAttlistDecl(component) && !AsAttributeDeclaration(GetDeclaration()))
        return false;
    const QoString text = NodeValueText(node, true);
    const QoXMLVal_AttlistDeclImpl* a = GetAttlistDecl(component);
    QoXMLVal_XMLValidator_1_0* dtd = a ? a->GetDTDValidator() : nullptr;
    if (dtd && !IsOutsideFragment(node))
    {
        DTDStateKeeper keep(dtd);
        // CheckTextAgainstType reads the current node from the validator and hands it to the
        // declaration's check, so the node must be set before CheckValue runs.
        dtd->SetCurrentNode(node);
        return CheckValue(text, true, message, node->IsAttribute() ? 3 : 2);
    }
    // The validator is reached through the declaration, which also covers a use. For an attribute
    // node the scope sets the parent element as the namespace context.
    const NodeNamespaceScope scope(AsAttributeDeclaration(GetDeclaration()), node);
    return CheckValue(text, true, message, node->IsAttribute() ? 3 : 2);
}

size_t QoXMLValidatorAttributeImpl::GetValueProposals(bool escape, std::vector<QoString>* values) const
{
    return ProposeValues(escape, values);
}

bool QoXMLValidatorAttributeImpl::CheckNode(QoXMLData* node, int32_t /*flags*/) const
{
    // Nothing to check counts as valid here, whereas the element's CheckNode rejects a null node.
    if (!node || !component.GetPointer())
        return true;
    return CheckNodeValue(node, true, nullptr);
}

// The analysers of the records raised while an instance document is validated against a schema: bad
// attribute and element values, unexpected or missing attributes and elements, element declaration
// and type checks, identity constraints, wildcard namespaces and invalid defaults. Below a bad value
// they add the facets the value fails or an example of a value the type accepts; below element and
// type lines the schema's annotations.

#include <set>
#include <string>
#include <string_view>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisRows.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorInstanceAnalysis.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorImpl.h"
#include "Libs/QoXMLValidator/src/samplegen/QoXMLValidatorSampleXMLGenerator.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ModelGroupDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace qoinstanceanalysis
{
using qoanalysis::Build;
using qoanalysis::ItemOf;

// Gives null for a null symbol and for one of another class, so callers test the returned pointer
// instead of the symbol's class. The class test is also what makes the static cast below valid.
QoXMLVal_SchemaComponentImpl* SchemaComponentOf(const QoSymbol& s)
{
    if (s.IsNull() || !s.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass()))
        return nullptr;
    return static_cast<QoXMLVal_SchemaComponentImpl*>(s.GetPointer());
}

QoSymbol WrapItem(const QoInfoset_InformationItem& item)
{
    return qoanalysis::Wrap(item);
}

QoSymbol WrapOfRecord(const QoXMLValidatorException& r)
{
    return WrapItem(qoanalysis::ItemOf(r));
}

// Builds a value symbol with the last two arguments left empty. Without a type the value is shown
// untyped, and a null x still produces a symbol, which ConstraintValueShown uses to stand for an
// empty text.
QoSymbol ValueOf(const QoSymbol& x, const QoSymbol& type = QoSymbol())
{
    return MakeValueSymbol(x, type, QoSymbol(), QoSymbol());
}

QoSymbol ItemValueOf(const QoInfoset_InformationItem& item)
{
    return MakeItemValueSymbol(item, QoSymbol(), QoSymbol(), QoSymbol());
}

// Accepts both forms in which a record names its subject: a wrapper symbol around an information
// item, or a symbol that holds an XML node. Null symbols and nodes that are neither element nor
// attribute give a null item, so callers have to expect one.
QoInfoset_InformationItem ItemOfSymbol(const QoSymbol& s)
{
    QoInfoset_InformationItem item;
    if (s.IsNull())
        return item;
    if (s.GetClass() == QoInfoset_WrapperSymbolImpl::GetClassRecord())
        QoInfoset_WrapperSymbolImpl::GetItem(s, item);
    else if (QoXMLData* node = s.GetXMLData())
        // A record may name the element or attribute by its node.
        item = node->IsAttribute() ? QoInfoset_InformationItem::FromAttributeNode(node)
               : node->IsElement() ? QoInfoset_InformationItem::FromElementNode(node)
                                   : QoInfoset_InformationItem();
    return item;
}

// The value constraint of an attribute use, else of its declaration.
QoSymbol UseValueConstraint(const QoSymbol& use)
{
    const QoXMLVal_AttributeUseImpl* u = AsAttributeUse(use);
    if (u == nullptr)
        return QoSymbol();
    if (!u->valueConstraint.IsNull())
        return u->valueConstraint;
    // Reached when the use sets no constraint itself, so a value on the use overrides the one on
    // its declaration. A use without a declaration gives a null symbol.
    const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(u->attributeDeclaration);
    return d ? d->valueConstraint : QoSymbol();
}

// The default or fixed value of an element declaration; an empty text is a value all the same.
QoSymbol ConstraintValueShown(const QoSymbol& declaration)
{
    const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(declaration);
    // The bare null returned here means that the declaration has no default or fixed value at all.
    // It must stay distinct from the wrapped empty value made below.
    if (e == nullptr || e->valueConstraint.IsNull())
        return QoSymbol();
    const QoSymbol v = ValueConstraintValue(e->valueConstraint);
    // A null value, a symbol without text and a text of length zero all become a value symbol
    // around null. For fixed="" the caller therefore receives a symbol that is not null, while a
    // declaration without any constraint has already returned a null one.
    return v.IsNull() || v.c_str() == nullptr || *v.c_str() == 0 ? ValueOf(QoSymbol()) : v;
}

QoSymbol ContentTypeOf(const QoSymbol& type)
{
    // Any type that is not complex gives null here. AddValueCauseLines then has no type to
    // generate an example from and stops before the hint.
    const QoXMLVal_ComplexTypeDefinitionImpl* ct = AsComplexType(type);
    return ct ? ct->contentType : QoSymbol();
}

// The line and the lines below it point at the record's item.
void PointAtRecordItem(QoXMLValidatorAnalysisContext& context, QoXMLValidatorCommonMessageInfo& info,
                       const QoXMLValidatorException& record)
{
    const QoInfoset_InformationItem item = qoanalysis::ItemOf(record);
    const QoSymbol wrapped = item.IsNull() ? QoSymbol() : WrapItem(item);
    // Both the node of the line and the symbol of the context are overwritten even when the record
    // has no item, so the context of an earlier record is not carried over.
    info.ContextNode = wrapped.IsNull() ? nullptr : wrapped.GetXMLData();
    context.contextSymbol = wrapped;
}

// A reference to the clause test, which lets the analysers outside this namespace write qi::Is.
// They select their message by comparing the record's clause with literals such as 5.2.1.
constexpr auto& Is = qoanalysis::ClauseIs;

bool IsFacetValueKind(int32_t kind)
{
    // For these kinds the record's component is read as the violated facet, by FindFacetViolation
    // and by AddValueCauseLines. A kind added here must keep to that. Pattern and enumeration are
    // absent because AddValueCauseLines lists their values in a branch of its own, before it looks
    // for a single facet.
    switch (kind)
    {
    case k_Schema_cvc_fractionDigits_valid:
    case k_Schema_cvc_length_valid:
    case k_Schema_cvc_maxExclusive_valid:
    case k_Schema_cvc_maxInclusive_valid:
    case k_Schema_cvc_maxLength_valid:
    case k_Schema_cvc_minExclusive_valid:
    case k_Schema_cvc_minInclusive_valid:
    case k_Schema_cvc_minLength_valid:
    case k_Schema_cvc_totalDigits_valid:
        return true;
    default:
        return false;
    }
}

bool IsSubordinate(const QoXMLValidatorException& r)
{
    // A collected record still gets its main line, but AddValueCauseLines returns at once for it,
    // and the conflict line of a missing key sequence is left out as well.
    return (r.flags & QoXMLValidatorException::FlagCollected) != 0;
}

bool IsRepetition(const QoXMLValidatorException& r)
{
    // Marks a record that is one member of a grouped record. The search for a violated facet does
    // not descend below such a record.
    return (r.flags & QoXMLValidatorException::FlagMember) != 0;
}

// The annotation components a schema component carries.
std::vector<QoSymbol> AnnotationsOf(const QoSymbol& component)
{
    // Element, attribute and simple type components hold one annotation, which may be null and is
    // returned as a list of one all the same; complex types hold a list. CollectAnnotations skips
    // the null entries, so they need no test here.
    if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(component))
        return {e->annotation};
    if (const QoXMLVal_AttributeDeclarationImpl* a = AsAttributeDeclaration(component))
        return {a->annotation};
    if (const QoXMLVal_ComplexTypeDefinitionImpl* c = AsComplexType(component))
        return c->annotations;
    if (const QoXMLVal_SimpleTypeDefinitionImpl* s = AsSimpleType(component))
        return {s->annotation};
    return {};
}
} // namespace qoinstanceanalysis

namespace qi = qoinstanceanalysis;

QoSymbol ReferencedComponentOf(const QoSymbol& component)
{
    // Takes one step through the schema: from a particle to its term, from an attribute use to its
    // declaration, from a declaration to its type, from a facet to its value. Callers chain it to
    // go further: two calls lead from an attribute use through the declaration to the attribute's
    // type.
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
        return p->term;
    if (const QoXMLVal_AttributeUseImpl* u = AsAttributeUse(component))
        return u->attributeDeclaration;
    if (const QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(component))
        return e->typeDefinition;
    if (const QoXMLVal_AttributeDeclarationImpl* a = AsAttributeDeclaration(component))
        return a->typeDefinition;
    if (const QoXMLVal_FacetImpl* f = AsFacet(component))
        return f->value;
    // Components without a case above answer for themselves. The class test has to come first,
    // because the cast below is unchecked and the symbol may hold something that is not a
    // component.
    if (component.IsNull() ||
        !component.IsKindOf(QoXMLVal_ValidationComponentImpl::GetValidationComponentClass()))
        return QoSymbol();
    return static_cast<QoXMLVal_ValidationComponentImpl*>(component.GetPointer())->GetReferencedComponent();
}


// ---- shared helpers ----

QoSymbol GetProcessContentsSymbol(const QoSymbol& wildcard)
{
    const QoXMLVal_WildcardImpl* w = AsWildcard(wildcard);
    // Without a wildcard the message still gets a visible placeholder rather than an empty
    // argument.
    if (w == nullptr)
        return QoSymbol(u"???");
    const QoInfoset_InformationItem element =
        w->node ? QoInfoset_InformationItem::FromElementNode(w->node) : QoInfoset_InformationItem();
    if (!element.IsNull())
    {
        // The attribute as written in the schema is preferred, because its item lets the shown
        // value lead to its place in the source. When the schema omits the attribute, or the
        // wildcard has no node, the text is made from the stored setting instead.
        const QoInfoset_InformationItem attribute = element.FindAttribute(u"processContents", u"");
        if (!attribute.IsNull())
            return MakeGotoDefSymbol(qi::ItemValueOf(attribute), QoSymbol());
    }
    return QoXMLValidatorCommonMessageInfo::ProcessContentsText(w->processContents);
}

QoSymbol PairWithGlobalDeclaration(const QoSymbol& component, const QoSymbol& itemSymbol)
{
    const QoInfoset_InformationItem item = qi::ItemOfSymbol(itemSymbol);
    const QoXMLVal_SchemaComponentImpl* c = qi::SchemaComponentOf(component);
    // The component serves only to reach the schema that is searched; it is not part of the
    // result. A null component, or an owner of another class, leaves the pointer null and the item
    // symbol is returned unpaired.
    auto* schema = c ? dynamic_cast<QoXMLVal_SchemaImpl*>(c->GetSchema()) : nullptr;
    if (schema == nullptr || item.IsNull())
        return itemSymbol;
    int space = 0;
    if (item.IsOfType(QoInfoset_InformationItem::GetElementItemType()))
        space = SymbolSpaceElements;
    else if (item.IsOfType(QoInfoset_InformationItem::GetAttributeItemType()))
        space = SymbolSpaceAttributes;
    // Only elements and attributes have a symbol space to search here, so an item of another kind
    // is returned as it came.
    if (space == 0)
        return itemSymbol;
    // The search goes by local name alone, so a hit may belong to another namespace and is
    // compared below. An item price in namespace A does not pair with a global price declared for
    // namespace B.
    const QoSymbol& found = schema->Find(space, item.GetLocalName());
    const QoXMLVal_SchemaComponentImpl* declaration = qi::SchemaComponentOf(found);
    if (declaration == nullptr)
        return itemSymbol;
    const QoSymbol& ns = declaration->GetTargetNamespace();
    // A missing namespace is turned into an empty text. A string view must not be built from a
    // null pointer, and this way an item without a namespace matches a declaration without a
    // target namespace.
    const std::u16string_view itemNs(item.GetNamespaceName() ? item.GetNamespaceName() : u"");
    const std::u16string_view declNs(ns.c_str() ? ns.c_str() : u"");
    return itemNs == declNs ? QoSymbol::MakePair(itemSymbol, found) : itemSymbol;
}

QoSymbol MakeContainingElementArgument(const QoSymbol& value, const QoXMLValidatorException& record)
{
    if (record.nested.empty())
        return value;
    // Only the last nested record is looked at. If it is an element record with clause 5.2.1, its
    // component is paired with the value, so that the message can show the containing element
    // together with that component; otherwise the value stands alone.
    const QoXMLValidatorException& last = record.nested.back();
    if (last.kind != k_Schema_cvc_elt || !qi::Is(last, u"5.2.1"))
        return value;
    return QoSymbol::MakePair(value, qoanalysis::ComponentOf(last));
}

bool TypeAdmitsElement(const QoSymbol& type, const QoInfoset_InformationItem& elementItem)
{
    const std::u16string_view local(elementItem.GetLocalName() ? elementItem.GetLocalName() : u"");
    const std::u16string_view ns(elementItem.GetNamespaceName() ? elementItem.GetNamespaceName() : u"");
    // A broken schema may extend in a circle: a type met before answers no.
    std::set<const void*> visited;
    // Climbs from the type to its bases and answers whether the element could occur anywhere in
    // the content, whatever its position. The model group analyser uses the answer to choose
    // between "unexpected here" and "unexpected". A type that is not complex, or the end of the
    // chain, answers no.
    for (const QoXMLVal_ComplexTypeDefinitionImpl* ct = AsComplexType(type); ct != nullptr;
         ct = AsComplexType(ct->GetBaseType()))
    {
        if (!visited.insert(ct).second)
            return false;
        // The content of anyType is open to every element, so there is no need to look at its
        // automaton or its declarations.
        if (ct->IsAnyType())
            return true;
        // Each distinct token of the content automaton is tried regardless of order, since the
        // question is whether the name is possible at all and not whether it fits at this point.
        if (const QoDFA* automaton = ct->GetContentAutomaton())
            for (const QoDFAToken& token : automaton->GetUniqueTokens())
                if (token.Matches(local, ns))
                    return true;
        QoSymbol declaration;
        if (elementItem.GetLocalName() != nullptr &&
            ct->FindElementDeclaration(QoSymbol(std::u16string(local).c_str()), QoSymbol(std::u16string(ns).c_str()),
                                       declaration))
            return true;
        // An extension keeps the content of its base, so an element found there is admitted by the
        // derived type too. A restriction states its whole content anew: what only the base allows
        // may have been removed, and the climb must end here.
        if (ct->GetDerivationMethod() != DerivationExtension)
            return false;
    }
    return false;
}

QoSymbol GetSelectorOrFieldXPath(const QoSymbol& component)
{
    // A dynamic cast of a null pointer yields null, so a null symbol and a component that is no
    // XPath both end in a null symbol. The identity constraint analyser relies on this to tell a
    // field from another kind of component.
    const auto* path = dynamic_cast<const QoXMLVal_XPathComponentImpl*>(qi::SchemaComponentOf(component));
    return path ? path->GetXPathText() : QoSymbol();
}

QoSymbol JoinFieldXPaths(const QoSymbol& fields)
{
    if (fields.IsNull() || fields.GetCount() == 0)
        return QoSymbol();
    std::u16string joined;
    bool first = true;
    for (QoSymbol::Iterator it(fields.NewIteratorImpl()); it.IsValid(); it.Next())
    {
        // A field component, or the text of its XPath.
        const QoSymbol& field = it.GetCurrent();
        const QoSymbol text = qi::SchemaComponentOf(field) ? GetSelectorOrFieldXPath(field) : field;
        // The separator depends on the position and not on the text gathered so far. Fields @id
        // and name give "@id, name", and a field without text still keeps its place in the list.
        if (!first)
            joined += u", ";
        joined += text.c_str() ? text.c_str() : u"";
        first = false;
    }
    return QoSymbol(joined.c_str());
}

QoSymbol CollectAnnotations(const QoSymbol& component)
{
    // Stays null when nothing is found, and AddAnnotationLine takes that as a reason to add no
    // line.
    QoSymbol out;
    for (const QoSymbol& annotation : qi::AnnotationsOf(component))
    {
        const QoXMLVal_SchemaComponentImpl* a = qi::SchemaComponentOf(annotation);
        // Skips null entries and annotations that have no node, since the content is read from the
        // schema's XML and not from the component.
        if (a == nullptr || a->node == nullptr)
            continue;
        for (QoXMLDataChildPos pos = a->node->BeginChildren(); !a->node->IsEnd(pos); pos = pos->next)
        {
            QoXMLData* child = pos->node;
            // Text, comments and other nodes between the annotation's elements are passed over;
            // the local name has to exist before it is turned into a string view below.
            if (child == nullptr || !child->IsElement() || child->GetLocalName() == nullptr)
                continue;
            const std::u16string_view name(child->GetLocalName());
            if (name != u"documentation" && name != u"appinfo")
                continue;
            out.VectorAppend(qi::ItemValueOf(QoInfoset_InformationItem::FromElementNode(child)), true, true);
        }
    }
    return out;
}

bool FindFacetViolation(const QoXMLValidatorException& record, QoSymbol& facet)
{
    // Follows a single path, from the record to its first nested record and on to the first one of
    // that, until a facet kind turns up. Later siblings are not searched. With a record whose
    // first cause has a maxLength record as its own first cause, the result is the component of
    // that third record.
    for (const QoXMLValidatorException* r = &record;;)
    {
        if (qi::IsFacetValueKind(r->kind))
        {
            facet = qoanalysis::ComponentOf(*r);
            return true;
        }
        // The end of the path, or a member of a group, means that no single facet can be named.
        // The output argument is left as the caller set it, so it may be used only when the result
        // is true.
        if (qi::IsRepetition(*r) || r->nested.empty())
            return false;
        r = &r->nested.front();
    }
}

uint64_t CollectRecordValues(const QoXMLValidatorException& record, QoSymbol& values)
{
    // The subject read below is chosen while the record is analysed, so an unanalysed record must
    // be analysed first. The scratch context keeps the resulting line out of the caller's output.
    if (!record.analysed)
    {
        // Its analyser chooses the part the values are; the line is not wanted.
        QoXMLValidatorAnalysisContext scratch;
        record.Analyze(scratch);
    }
    // The part the record varies in; a record kept about a component holds it as its component.
    const auto part = [](const QoXMLValidatorException& r)
    {
        // The component is a fallback only: it is used when the subject is null and the record is
        // marked as varying in its first component.
        QoSymbol out;
        r.GetSubject(out);
        if (out.IsNull() && r.subject == QoXMLValidatorException::SubjectFirstComponent)
            out = qoanalysis::ComponentOf(r);
        return out;
    };
    const auto isMember = [](const QoXMLValidatorException& r)
    { return (r.flags & QoXMLValidatorException::FlagMember) != 0; };
    // A grouped record whose members vary in whole collections has no flat list of values to
    // offer. Nothing is added then, and the count of what the caller already had is returned.
    if (record.grouped)
        for (const QoXMLValidatorException& member : record.nested)
            if (isMember(member) && QoXMLValidatorException::IsCollection(part(member)))
                return values.IsNull() ? 0 : values.GetCount();
    const QoSymbol own = part(record);
    // A collection is spread into its elements, so the result holds single values and not lists
    // inside a list. A single value is taken only from a record that is not grouped, because a
    // group's values come from its members below.
    if (QoXMLValidatorException::IsCollection(own))
    {
        for (QoSymbol::Iterator it(own.NewIteratorImpl()); it.IsValid(); it.Next())
            values.VectorAppend(it.GetCurrent(), true, true);
    }
    else if (!own.IsNull() && !record.grouped)
        values.VectorAppend(own, true, true);
    // Only nested records flagged as members contribute. The others are skipped, so their subjects
    // do not mix with the values of the group.
    if (record.grouped)
        for (const QoXMLValidatorException& member : record.nested)
            if (isMember(member))
                CollectRecordValues(member, values);
    // The count covers the whole list, including entries the caller passed in. Starting with two
    // values and adding three returns 5, so a caller interested in this record alone passes an
    // empty symbol.
    return values.IsNull() ? 0 : values.GetCount();
}

void AddAnnotationLine(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& record,
                       AnnotationLine which, const QoSymbol& component)
{
    const QoSymbol annotations = CollectAnnotations(component);
    // The annotation line is added below the current line, so this has to be called after the
    // analyser has built one. Components without documentation or appinfo add nothing.
    if (annotations.IsNull() || annotations.GetCount() == 0 || !context.line)
        return;
    switch (which)
    {
    case AnnotationLine::Type:
        qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgSchema_Annotation_Type>(context, record, annotations)
            ->SetArguments(component);
        break;
    case AnnotationLine::BaseType:
        qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgSchema_Annotation_BaseType>(context, record,
                                                                                     annotations)
            ->SetArguments(component);
        break;
    case AnnotationLine::DerivedType:
        qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgSchema_Annotation_DerivedType>(context, record,
                                                                                        annotations)
            ->SetArguments(component);
        break;
    case AnnotationLine::ContainingElement:
        qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgSchema_Annotation_ContainingElement>(context, record,
                                                                                              annotations)
            ->SetArguments(component);
        break;
    }
}

// ---- cause and hint lines below a bad value ----

void QoXMLValidatorException::AddValueCauseLines(QoXMLValidatorAnalysisContext& context,
                                                 const QoSymbol& shownValue, const QoSymbol& type) const
{
    // Adds at most one line, trying three sources in turn: the patterns or enumeration values that
    // failed, then a single violated facet, then an example of a value the type accepts. It needs
    // the line it explains, so analysers call it after Build.
    if (qi::IsSubordinate(*this) || !context.line)
        return;
    QoSymbol values;
    if (!nested.empty())
    {
        const QoXMLValidatorException& first = nested.front();
        // The first nested record decides which kind is listed, and records of another kind are
        // skipped in the loop. This keeps patterns and enumeration values from being mixed under
        // one heading.
        if (first.kind == k_Schema_cvc_pattern_valid || first.kind == k_Schema_cvc_enumeration_valid)
        {
            // The same facet object met again is listed once, in the order of first appearance.
            std::set<const void*> seen;
            for (const QoXMLValidatorException& r : nested)
            {
                if (r.kind != first.kind)
                    continue;
                QoSymbol own;
                // Each record is collected into a fresh symbol, so that every one of its values
                // passes the test against those already seen before it joins the common list.
                CollectRecordValues(r, own);
                for (QoSymbol::Iterator it(own.NewIteratorImpl()); it.IsValid(); it.Next())
                    if (seen.insert(it.GetCurrent().GetPointer()).second)
                        values.VectorAppend(it.GetCurrent(), true, true);
            }
        }
        else if (first.kind == k_Schema_cvc_datatype_valid && qi::Is(first, u"2.enumerations"))
        {
            // A value outside an enumeration is kept as one summary about the type that holds the
            // enumeration facets: those are what the value fails.
            if (const QoXMLVal_SimpleTypeDefinitionImpl* t = AsSimpleType(qoanalysis::ComponentOf(first)))
                for (const QoSymbol& e : t->enumerations)
                    values.VectorAppend(e, true, true);
        }
        else
            CollectRecordValues(first, values);
    }
    // An empty list is no result: control goes on to the facet search below, and from there to the
    // example value.
    if (!values.IsNull() && values.GetCount() > 0)
    {
        QoSymbol list;
        bool patterns = false;
        bool firstValue = true;
        for (QoSymbol::Iterator it(values.NewIteratorImpl()); it.IsValid(); it.Next())
        {
            const QoSymbol& x = it.GetCurrent();
            if (firstValue)
            {
                // The heading is chosen by the first value alone. Anything other than a pattern
                // facet, including a value that is no facet, puts the list under the enumeration
                // heading.
                const QoXMLVal_FacetImpl* facet = AsFacet(x);
                patterns = facet != nullptr && facet->kind == FacetPattern;
                firstValue = false;
            }
            list.VectorAppend(MakeGotoDefSymbol(qi::ValueOf(x), QoSymbol()), true, true);
        }
        if (patterns)
            qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_patterns>(context, *this, list);
        else
            qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_enumerations>(context, *this, list);
        return;
    }
    QoSymbol facet;
    bool found = false;
    // A record of a facet kind is its own cause. Any other record is searched from its first
    // nested record down, unless it is a member of a group.
    if (qi::IsFacetValueKind(kind))
    {
        facet = qoanalysis::ComponentOf(*this);
        found = true;
    }
    else if (!qi::IsRepetition(*this) && !nested.empty())
        found = FindFacetViolation(nested.front(), facet);
    if (found)
    {
        const QoXMLVal_FacetImpl* f = AsFacet(facet);
        // The name stays empty when the component is not a facet or has no name; the line is still
        // added with the value and the facet.
        const QoSymbol name = f && f->GetFacetName() ? QoSymbol(f->GetFacetName()) : QoSymbol();
        qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_fixed_facet_violation>(context, *this,
                                                                                          QoSymbol())
            ->SetArguments(shownValue, name, qi::ValueOf(facet));
        return;
    }
    // Without a type no example can be generated. Callers pass null on purpose when the type is
    // unknown or is not a simple one.
    if (type.IsNull())
        return;
    // One example value; none made leaves no hint, and nothing the attempt collected stays pending.
    const QoXMLValidatorSampleXMLSettings settings;
    QoString text;
    if (GenerateSampleValue(settings, type, text))
    {
        // An empty text can be a valid example, for instance for a string type. The hint is then
        // still added, with a null argument, unlike a failed attempt, which adds no line.
        const QoSymbol shown = text.IsEmpty() ? QoSymbol() : QoSymbol(text.c_str());
        qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINHINT_example_values>(context, *this)
            ->SetArguments(shown);
    }
    else if (validator != nullptr)
        validator->ClearExceptionList();
}

// ---- the analysers ----

bool QoXMLValidatorException::Analyze_Schema_cvc_attribute(QoXMLValidatorAnalysisContext& context) const
{
    // Returning true means that no line was built for this clause; false follows once a line
    // exists. The analysers below keep to the same convention.
    if (!qi::Is(*this, u"3") && !qi::Is(*this, u"4"))
        return true;
    const QoSymbol& c = qoanalysis::ComponentOf(*this);
    // One step from the record's component to what it refers to, which for an attribute
    // declaration is its type. That type goes into the shown value and later serves to generate
    // the example.
    const QoSymbol t = ReferencedComponentOf(c);
    const QoInfoset_InformationItem i = qoanalysis::ItemOf(*this);
    const QoSymbol w = qi::WrapItem(i);
    auto& info = qi::Build<QoXMLValidatorErrorMsgMAIN_attribute_badvalue>(context, *this, qi::ValueOf(w, t),
                                                                          QoSymbol::MakePair(w, c));
    info.MarkSubjectAsValue();
    // Has to follow Build, because nothing is added while the context has no line.
    AddValueCauseLines(context, qi::ItemValueOf(i), t);
    qi::PointAtRecordItem(context, info, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cvc_au(QoXMLValidatorAnalysisContext& context) const
{
    if (!qi::Is(*this, u""))
        return true;
    const QoSymbol& c = qoanalysis::ComponentOf(*this);
    const QoInfoset_InformationItem a = QoInfoset_InformationItem::ToAttributeItem(qoanalysis::ItemOf(*this));
    // The third argument is the value the attribute was required to have. It comes from the use if
    // that sets one, else from the declaration.
    auto& info = qi::Build<QoXMLValidatorErrorMsgSchema_cvc_au>(
        context, *this, qi::ItemValueOf(a), MakeGotoDefSymbol(c, qi::WrapItem(a)),
        ValueConstraintValue(qi::UseValueConstraint(c)));
    info.MarkSubjectAsValue();
    qi::PointAtRecordItem(context, info, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cvc_complex_type(QoXMLValidatorAnalysisContext& context) const
{
    const QoSymbol& c = qoanalysis::ComponentOf(*this);
    const QoSymbol& c2 = secondComponent;
    const QoInfoset_InformationItem i = qoanalysis::ItemOf(*this);
    const QoSymbol w = qi::WrapItem(i);
    // Remains null until a clause is recognised. The last branch returns, so the pointer is set
    // wherever it is dereferenced at the end; a new branch must assign it too.
    QoXMLValidatorCommonMessageInfo* info = nullptr;
    if (qi::Is(*this, u"2.2.type"))
    {
        info = &qi::Build<QoXMLValidatorErrorMsgMAIN_element_badvalue>(context, *this, qi::ValueOf(w, c2),
                                                                       QoSymbol::MakePair(w, c));
        info->MarkSubjectAsValue();
        // The value is shown with the record's second component as its type, but the causes and
        // the example are drawn from the content type of the complex type, since that is what
        // constrains the text between the tags.
        AddValueCauseLines(context, qi::ItemValueOf(i), qi::ContentTypeOf(c));
    }
    else if (qi::Is(*this, u"3.1"))
    {
        // The second component is an attribute use here: the first step gives the declaration, the
        // second the type of the attribute.
        const QoSymbol t = ReferencedComponentOf(ReferencedComponentOf(c2));
        const QoSymbol v = qi::ValueOf(detail, t);
        info = &qi::Build<QoXMLValidatorErrorMsgMAIN_attribute_badvalue>(context, *this, v,
                                                                         QoSymbol::MakePair(detail, c2));
        // The attribute is held in detail and is not taken from the record's item, so the subject
        // is set to its value directly.
        info->Subject = v;
        AddValueCauseLines(context, qi::ValueOf(v), t);
    }
    else if (qi::Is(*this, u"3.1.prohibited") || qi::Is(*this, u"3.2.1"))
        info = &qi::Build<QoXMLValidatorErrorMsgMAIN_attribute_unexpected>(
            context, *this, PairWithGlobalDeclaration(c, w), MakeContainingElementArgument(value, *this));
    else if (qi::Is(*this, u"4"))
        info = &qi::Build<QoXMLValidatorErrorMsgMAIN_attribute_missing>(
            context, *this, MakeGotoDefSymbol(c2, QoSymbol()), MakeContainingElementArgument(value, *this));
    else
        return true;
    qi::PointAtRecordItem(context, *info, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cvc_elt(QoXMLValidatorAnalysisContext& context) const
{
    // The element and its declaration: the members of an element pair, else the element item the
    // value stands for and the declaration the record carries.
    QoSymbol elementSymbol = value;
    QoSymbol d;
    if (!value.IsNull() && value.GetClass() == QoSymbolSetPairImpl::GetClassRecord())
    {
        elementSymbol = value.GetPairFirst();
        d = value.GetPairSecond();
    }
    else if (AsElementDeclaration(detail) != nullptr)
        d = detail;
    else if (AsElementDeclaration(qoanalysis::ComponentOf(*this)) != nullptr)
        d = qoanalysis::ComponentOf(*this);
    // The element may arrive as a wrapped item or as a node. Both are brought to one item here,
    // which the branches for a nilled element use as the subject of their message.
    const QoInfoset_InformationItem e = QoInfoset_InformationItem::ToElementItem(qi::ItemOfSymbol(elementSymbol));
    const QoSymbol w = qi::WrapOfRecord(*this);
    QoXMLValidatorCommonMessageInfo* info = nullptr;
    if (qi::Is(*this, u"1"))
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_elt_1>(context, *this, w);
    else if (qi::Is(*this, u"2"))
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_elt_2>(context, *this, value);
    else if (qi::Is(*this, u"3.1"))
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_elt_3_1>(context, *this, value);
    else if (qi::Is(*this, u"3.2.1"))
    {
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_elt_3_2_1>(context, *this, value);
        // Clause 3.2.1 is about an element marked nil that still has content. The message points
        // at the first child as the offending content: for a nilled a that contains b, the subject
        // is b. If no child can be reached it falls back to the element.
        QoInfoset_InformationItemIterator children = e.GetChildren();
        if (!children.IsNull())
            children.First();
        info->Subject = children.IsValid() ? qi::WrapItem(children.Current()) : qi::WrapItem(e);
    }
    else if (qi::Is(*this, u"3.2.2"))
    {
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_elt_3_2_2>(context, *this, value);
        info->Subject = qi::WrapItem(e);
    }
    else if (qi::Is(*this, u"4.2"))
    {
        // The record's item is an attribute in this clause, the one that names the type, so the
        // message shows the attribute and its value and marks the value as subject.
        const QoInfoset_InformationItem a = QoInfoset_InformationItem::ToAttributeItem(qoanalysis::ItemOf(*this));
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_elt_4_2>(context, *this, qi::WrapItem(a),
                                                                    qi::ItemValueOf(a), value);
        info->MarkSubjectAsValue();
    }
    else if (qi::Is(*this, u"4.3"))
    {
        // Shows two types side by side: the one in the second component and the one the
        // declaration refers to, together with the element.
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_elt_4_3>(context, *this, secondComponent,
                                                                    ReferencedComponentOf(d), value);
    }
    else if (qi::Is(*this, u"5.1"))
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_elt_5_1>(context, *this, qi::ConstraintValueShown(d),
                                                                    value, qoanalysis::ComponentOf(*this));
    else if (qi::Is(*this, u"5.2.2") || qi::Is(*this, u"5.2.2.2.1") || qi::Is(*this, u"5.2.2.2.2"))
    {
        // The three clauses share the fixed value and differ only in the message. An empty fixed
        // value arrives as a wrapped empty value, so it can be told from a missing one.
        const QoSymbol fixed = qi::ConstraintValueShown(d);
        if (qi::Is(*this, u"5.2.2"))
            info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_elt_5_2_2>(context, *this, value, fixed);
        else if (qi::Is(*this, u"5.2.2.2.1"))
            info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_elt_5_2_2_2_1>(context, *this, value, fixed);
        else
            info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_elt_5_2_2_2_2>(context, *this, value, fixed);
    }
    else
        return true;
    qi::PointAtRecordItem(context, *info, *this);
    // Runs for every clause handled above. Where no declaration was found, or it has no
    // annotations, no line is added.
    AddAnnotationLine(context, *this, AnnotationLine::ContainingElement, d);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cvc_identity_constraint(QoXMLValidatorAnalysisContext& context) const
{
    const QoSymbol& c = qoanalysis::ComponentOf(*this);
    // A field has no name of its own: it is shown by its XPath.
    const QoSymbol fieldPath = GetSelectorOrFieldXPath(secondComponent);
    // Falls back to the second component itself when it is not an XPath, as when it is another
    // constraint. Both choices are const objects that outlive the reference, so nothing is copied.
    const QoSymbol& c2 = fieldPath.IsNull() ? secondComponent : fieldPath;
    const QoSymbol w = qi::WrapOfRecord(*this);
    QoXMLValidatorCommonMessageInfo* info = nullptr;
    if (qi::Is(*this, u"1"))
    {
        const QoXMLVal_IdentityConstraintDefinitionImpl* ic = AsIdentityConstraint(c);
        // The constraint is null when the component is of another class; the selector is then
        // shown as empty instead of being read through a null pointer.
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_identity_constraint_1>(
            context, *this, GetSelectorOrFieldXPath(ic ? ic->GetSelector() : QoSymbol()), c);
    }
    else if (qi::Is(*this, u"3.simple_type"))
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_identity_constraint_3_simple_type>(context, *this, c2,
                                                                                              c, value);
    else if (qi::Is(*this, u"3.more_than_one"))
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_identity_constraint_3_more_than_one>(context, *this,
                                                                                                c2, c);
    else if (qi::Is(*this, u"4.1"))
    {
        // The value is the subject of the message here, while the constraint and the wrapped item
        // say which rule was broken and where.
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_identity_constraint_4_1>(context, *this, value, c, w);
        info->MarkSubjectAsValue();
    }
    else if (qi::Is(*this, u"4.2.1"))
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_identity_constraint_4_2_1>(
            context, *this, JoinFieldXPaths(value), c, w);
    else if (qi::Is(*this, u"4.2.2"))
    {
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_identity_constraint_4_2_2>(context, *this, value, c, w);
        info->MarkSubjectAsValue();
    }
    else if (qi::Is(*this, u"4.2.3"))
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_identity_constraint_4_2_3>(
            context, *this, MakeGotoDefSymbol(value, w), c, detail);
    else if (qi::Is(*this, u"4.3-key-sequence-not-found"))
    {
        // The key sequence comes from detail and not from value, unlike in clauses 4.1 and 4.2.2,
        // because value carries the conflict that is reported in the line below.
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_identity_constraint_4_3_key_sequence_not_found>(
            context, *this, detail, c, c2, w);
        info->MarkSubjectAsValue();
        // The conflict line needs the two symbols wrapped in value. It is left out when there are
        // none, and for collected records, which get the main line only.
        if (!qi::IsSubordinate(*this) && !value.IsNull())
            qoanalysis::AppendChildLine<
                QoXMLValidatorErrorMsgSchema_cvc_identity_constraint_4_3_key_sequence_not_found_conflict_cause>(
                context, *this)
                ->SetArguments(GetWrappedSymbol(value), GetWrappedSecondSymbol(value));
    }
    else if (qi::Is(*this, u"4.3-referenced-key-not-found"))
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_identity_constraint_4_3_referenced_key_not_found>(
            context, *this, c, w, value);
    else
        return true;
    qi::PointAtRecordItem(context, *info, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cvc_model_group(QoXMLValidatorAnalysisContext& context) const
{
    const QoSymbol& c = qoanalysis::ComponentOf(*this);
    const QoSymbol& c2 = secondComponent;
    const QoInfoset_InformationItem i = qoanalysis::ItemOf(*this);
    const QoSymbol w = qi::WrapItem(i);
    // The record carries no declaration of the parent element: the pair shows the parent alone.
    const QoSymbol elementDeclaration;
    QoXMLValidatorCommonMessageInfo* info = nullptr;
    // Used when no element can be named that would satisfy the content. The cause line is followed
    // by a hint at an empty choice, since a choice without alternatives can never be fulfilled.
    // The flag selects the wording for a position after a child or for the present one.
    const auto unsatisfiable = [&](bool after)
    {
        if (after)
            qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_unsatisfiable_after>(context, *this);
        else
            qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_unsatisfiable_here>(context, *this);
        qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSEHINT_empty_choice>(context, *this);
    };
    const auto unexpectedLine = [&]() -> QoXMLValidatorCommonMessageInfo*
    {
        const QoSymbol first = PairWithGlobalDeclaration(c, w);
        const QoSymbol second = QoSymbol::MakePair(value, elementDeclaration);
        // If the type or a base it extends knows the element, the fault lies in its position and
        // the message says "unexpected here"; otherwise the element does not belong in this
        // content at all.
        if (TypeAdmitsElement(c, QoInfoset_InformationItem::ToElementItem(i)))
            return &qi::Build<QoXMLValidatorErrorMsgMAIN_element_unexpected_here>(context, *this, first, second);
        return &qi::Build<QoXMLValidatorErrorMsgMAIN_element_unexpected>(context, *this, first, second);
    };
    if (qi::Is(*this, u""))
    {
        // A record without a node has no parent either, and both symbols are built from null
        // pointers in that case.
        QoXMLData* parent = node ? node->GetParent() : nullptr;
        if (value.IsNull())
            info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_model_group_no_tokens>(
                context, *this, qoanalysis::NodeSymbol(node), qoanalysis::NodeSymbol(parent));
        else
            info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_model_group>(
                context, *this, qoanalysis::NodeSymbol(node), qoanalysis::NodeSymbol(parent), value);
    }
    else if (qi::Is(*this, u"3.duplicate"))
    {
        info = &qi::Build<QoXMLValidatorErrorMsgMAIN_element_duplicate>(
            context, *this, QoSymbol::MakePair(w, c2), QoSymbol::MakePair(value, elementDeclaration));
        // Detail lists the elements that could follow. Null means that the content is complete,
        // which calls for a different cause line than a list of choices.
        if (detail.IsNull())
            qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_no_more_elements>(context, *this,
                                                                                        QoSymbol());
        else
            qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_elements_here>(context, *this, detail);
    }
    else if (qi::Is(*this, u"3.missing"))
    {
        info = &qi::Build<QoXMLValidatorErrorMsgMAIN_element_missing>(context, *this,
                                                                      QoSymbol::MakePair(w, elementDeclaration));
        qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_elements_here>(context, *this, detail);
    }
    else if (qi::Is(*this, u"3.unexpected"))
    {
        info = &qi::Build<QoXMLValidatorErrorMsgMAIN_element_unexpected>(
            context, *this, PairWithGlobalDeclaration(c, w), QoSymbol::MakePair(value, elementDeclaration));
        if (detail.IsNull())
            qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_no_more_elements>(context, *this,
                                                                                        QoSymbol());
        else
            qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_elements>(context, *this, detail);
    }
    else if (qi::Is(*this, u"missing"))
    {
        info = &qi::Build<QoXMLValidatorErrorMsgMAIN_element_missing>(context, *this,
                                                                      QoSymbol::MakePair(w, elementDeclaration));
        // The subject moves to the element child after which the content stops being satisfied.
        const QoSymbol before = info->Subject;
        // The number counts element children from 1, and 0 means that no child precedes the gap.
        // With the children text, a, text, b and the number 2, the count is 1 at a and 2 at b, so
        // b becomes the subject and the cause is worded as "after".
        if (number > 0)
        {
            uint64_t count = 0;
            QoInfoset_InformationItemIterator children = QoInfoset_InformationItem::ToElementItem(i).GetChildren();
            if (!children.IsNull())
                for (children.First(); children.IsValid(); children.Next())
                {
                    const QoInfoset_InformationItem child = children.Current();
                    // Text, comments and other children must not advance the count, because the
                    // number refers to elements only.
                    if (!child.IsOfType(QoInfoset_InformationItem::GetElementItemType()))
                        continue;
                    if (++count == number)
                    {
                        info->Subject = qi::WrapItem(child);
                        break;
                    }
                }
        }
        // False when the number is 0 or larger than the count of element children. The subject
        // then stays as it was built, and the wording without "after" is used.
        const bool moved = !(info->Subject == before);
        const bool hasElements = !value.IsNull() && value.GetCount() > 0;
        if (hasElements && moved)
            qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_elements_after>(context, *this, value);
        else if (hasElements)
            qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_elements>(context, *this, value);
        else
            unsatisfiable(moved);
    }
    else if (qi::Is(*this, u"no_more"))
    {
        // The main line comes first, because the cause line on the next line is attached below it.
        info = unexpectedLine();
        qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_no_more_elements>(context, *this, QoSymbol());
    }
    else if (qi::Is(*this, u"unexpected"))
    {
        info = unexpectedLine();
        // A list that is missing or empty leaves nothing to suggest, so the content is reported as
        // unsatisfiable at this position. The subject has not moved, hence the argument false.
        if (!detail.IsNull() && detail.GetCount() > 0)
            qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINCAUSE_elements_here>(context, *this, detail);
        else
            unsatisfiable(false);
    }
    else
        return true;
    qi::PointAtRecordItem(context, *info, *this);
    // The type's annotations come after the cause lines, so the documentation stands below the
    // explanation of the error.
    AddAnnotationLine(context, *this, AnnotationLine::Type, c);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cvc_type(QoXMLValidatorAnalysisContext& context) const
{
    const QoSymbol& c = qoanalysis::ComponentOf(*this);
    const QoSymbol& c2 = secondComponent;
    const QoInfoset_InformationItem i = qoanalysis::ItemOf(*this);
    const QoSymbol w = qi::WrapItem(i);
    QoXMLValidatorCommonMessageInfo* info = nullptr;
    if (qi::Is(*this, u"1"))
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_type_1>(context, *this, c);
    else if (qi::Is(*this, u"3.1.1"))
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_type_3_1_1>(context, *this, c, w);
    else if (qi::Is(*this, u"3.1.2"))
        info = &qi::Build<QoXMLValidatorErrorMsgSchema_cvc_type_3_1_2>(context, *this, c);
    else if (qi::Is(*this, u"3.1.3"))
    {
        // The element is shown twice: as a value with the second component as its type, and as an
        // item paired with the record's component.
        info = &qi::Build<QoXMLValidatorErrorMsgMAIN_element_badvalue>(context, *this, qi::ValueOf(w, c2),
                                                                       QoSymbol::MakePair(w, c));
        info->MarkSubjectAsValue();
        // The second component is itself the type of the value here, so it is passed on directly,
        // without the step to a content type that the complex type analyser needs.
        AddValueCauseLines(context, qi::ItemValueOf(i), c2);
        AddAnnotationLine(context, *this, AnnotationLine::Type, c2);
    }
    else
        return true;
    qi::PointAtRecordItem(context, *info, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cvc_wildcard_namespace(QoXMLValidatorAnalysisContext& context) const
{
    const QoInfoset_InformationItem i = qoanalysis::ItemOf(*this);
    // Only attributes are handled. For an element that a wildcard refuses, no line is built here
    // and true is returned.
    if (!qi::Is(*this, u"") || !i.IsOfType(QoInfoset_InformationItem::GetAttributeItemType()))
        return true;
    const QoSymbol& c = qoanalysis::ComponentOf(*this);
    // The component is used only to reach its schema, in which both the attribute and its parent
    // element are looked up. Each is shown with its global declaration if one of the same name and
    // namespace exists.
    auto& info = qi::Build<QoXMLValidatorErrorMsgMAIN_attribute_unexpected>(
        context, *this, PairWithGlobalDeclaration(c, qi::WrapItem(i)),
        PairWithGlobalDeclaration(c, qi::WrapItem(i.GetParentElement())));
    qoanalysis::AppendChildLine<QoXMLValidatorErrorMsgMAINHINT_unmatched_by_wildcard>(context, *this)
        ->SetArguments(c);
    qi::PointAtRecordItem(context, info, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cos_valid_default(QoXMLValidatorAnalysisContext& context) const
{
    // Every clause: the declaration whose default its type does not accept.
    const QoSymbol& c = qoanalysis::ComponentOf(*this);
    const QoSymbol referenced = ReferencedComponentOf(c);
    // Only a simple type is kept. An attribute use leads to its declaration and an element may
    // have a complex type; in both cases the type stays null, and no example value is offered.
    const QoSymbol t = AsSimpleType(referenced) ? referenced : QoSymbol();
    auto& info = qi::Build<QoXMLValidatorErrorMsgMAIN_element_no_valid_default_value>(context, *this,
                                                                                       qi::ValueOf(c, t), c);
    AddValueCauseLines(context, qi::ValueOf(c), t);
    // The subject is the declaration and not an item of the instance document. For the same reason
    // the context is not pointed at the record's item, as the other analysers do.
    info.Subject = qi::ValueOf(c);
    return false;
}

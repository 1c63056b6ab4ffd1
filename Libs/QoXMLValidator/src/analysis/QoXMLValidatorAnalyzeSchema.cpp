// The analysers of the XML Schema records, kinds 60 to 190: a dispatch table by kind, and one analyser
// per kind that picks the message class by the record's clause and fills its arguments from the
// record's values and components.

#include <array>
#include <string_view>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisRows.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaComponent.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoInfoset_WrapperSymbolImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace qoschemaanalysis
{
using qoanalysis::Build;
using qoanalysis::ItemOf;
using qoanalysis::Val;
using qoanalysis::Wrap;

// The record's two components: the one the record is about, and the other one it is compared with.
const QoSymbol& C1(const QoXMLValidatorException& r)
{
    // The choice of component is left to ComponentOf, so the analysers below and the row tables'
    // helpers read the same first component of a record.
    return qoanalysis::ComponentOf(r);
}

// The reference points into the record itself and is good only as long as the record lives. The
// handle may be empty: st_props_correct, for one, tests it for null and falls back on the record's
// value.
const QoSymbol& C2(const QoXMLValidatorException& r)
{
    return r.secondComponent;
}

// A checked downcast: an empty handle and an object of another class both give a null pointer. The
// result is a plain pointer, and the functions here that call this test it before use.
QoXMLVal_SchemaComponentImpl* AsSchemaComponent(const QoSymbol& s)
{
    // The class test is what makes the static_cast below valid, and the null test has to come
    // before it, since an empty handle has no object to ask.
    if (s.IsNull() || !s.IsKindOf(QoXMLVal_ValidationComponentImpl::GetSchemaComponentClass()))
        return nullptr;
    return static_cast<QoXMLVal_SchemaComponentImpl*>(s.GetPointer());
}

// Makes a value symbol that carries the item alone, with the three further arguments left empty.
// There is no null test here; ShownNamespace and PlacedValue test the item before they call.
// src_resolve calls MakeItemValueSymbol directly because it has a value and a detail to add.
QoSymbol ItemValue(const QoInfoset_InformationItem& item)
{
    return MakeItemValueSymbol(item, QoSymbol(), QoSymbol(), QoSymbol());
}

// The element item of the schema element that defines a component; the null item without one.
QoInfoset_InformationItem ComponentItem(const QoSymbol& component)
{
    // Two things lead to the null item: a symbol that is no schema component, and a component
    // whose node is null because no element stands behind it. Callers have to test IsNull before
    // they look for attributes or wrap the result.
    const QoXMLVal_SchemaComponentImpl* c = AsSchemaComponent(component);
    return c && c->node ? QoInfoset_InformationItem::FromElementNode(c->node) : QoInfoset_InformationItem();
}

// Gives an empty symbol rather than a wrapper around a null item, so a message argument or the
// second half of a pair can be empty when the component has no element.
QoSymbol WrapComponentItem(const QoSymbol& component)
{
    const QoInfoset_InformationItem item = ComponentItem(component);
    return item.IsNull() ? QoSymbol() : Wrap(item);
}

// The location text of the schema document that holds a component.
QoSymbol SchemaLocation(const QoSymbol& component)
{
    // Anything that is not a schema component gives an empty symbol. sch_props_correct therefore
    // tests the text pointer of the result before it reads it.
    const QoXMLVal_SchemaComponentImpl* c = AsSchemaComponent(component);
    return c ? c->GetDocumentURI() : QoSymbol();
}

// This is the namespace the component object reports, not the attribute as it is written.
// ShownNamespace prefers the written attribute and comes here when there is none.
QoSymbol SchemaTargetNamespace(const QoSymbol& component)
{
    const QoXMLVal_SchemaComponentImpl* c = AsSchemaComponent(component);
    return c ? c->GetTargetNamespace() : QoSymbol();
}

// The namespace shown for a schema: its targetNamespace attribute where it has one, else the target
// namespace it has.
QoSymbol ShownNamespace(const QoSymbol& schema)
{
    // With targetNamespace="urn:a" on the schema's element the result is a value symbol tied to
    // that attribute, so the message has a place in the document. A schema without the attribute,
    // such as one included into a schema that has a namespace, falls through to the namespace held
    // by the component.
    const QoInfoset_InformationItem element = ComponentItem(schema);
    if (!element.IsNull())
    {
        // The test is on the presence of the attribute, not on its text: an attribute that is
        // written but empty is still the one shown.
        const QoInfoset_InformationItem attribute = element.FindAttribute(u"targetNamespace", u"");
        if (!attribute.IsNull())
            return ItemValue(attribute);
    }
    return SchemaTargetNamespace(schema);
}

// The owner type of a facet, as a symbol. The class must be exactly the facet class, since
// GetClass is compared instead of asking IsKindOf; an empty handle or any other object gives an
// empty symbol, which then stands as the message's argument.
QoSymbol FacetType(const QoSymbol& facet)
{
    if (facet.IsNull() || facet.GetClass() != QoXMLVal_FacetImpl::GetFacetClass())
        return QoSymbol();
    return HoldSymbol(static_cast<QoXMLVal_FacetImpl*>(facet.GetPointer())->ownerType);
}

// Whether a component is an identity-constraint definition; an empty handle counts as one.
bool IsIdentityConstraint(const QoSymbol& component)
{
    // For an empty handle the answer steers sch_props_correct into the branch that shows a name,
    // away from the one that builds a link to a definition.
    if (component.IsNull())
        return true;
    // The decision is made from the name of the defining element, not from the component's class.
    // A component without a node, or with a nameless one, is answered with false; the name test
    // also keeps a null pointer from reaching the string view, which may not be built from one.
    const QoXMLVal_SchemaComponentImpl* c = AsSchemaComponent(component);
    if (c == nullptr || c->node == nullptr || c->node->GetName() == nullptr)
        return false;
    // The prefix is cut off so that the schema author's choice of prefix does not matter: in
    // "xs:keyref" the colon is at 2, three characters are removed and "keyref" is left. A name
    // without a colon is compared whole.
    std::u16string_view name(c->node->GetName());
    const size_t colon = name.find(u':');
    if (colon != std::u16string_view::npos)
        name.remove_prefix(colon + 1);
    // Only the local name is compared; the namespace of the element plays no part in the answer.
    return name == u"key" || name == u"keyref" || name == u"unique";
}

// The attribute a of the element that defines a component, else the attribute b of its schema's
// element; the null item when neither is there.
QoInfoset_InformationItem AttributeOrDefault(const QoSymbol& component, const char16_t* a, const char16_t* b)
{
    // For the names final and finalDefault, a type that writes final="list" gives that attribute,
    // and a type without it gives finalDefault of the schema element. The component's own
    // attribute wins as soon as it is present, whatever it contains.
    const QoInfoset_InformationItem element = ComponentItem(component);
    if (!element.IsNull())
    {
        const QoInfoset_InformationItem own = element.FindAttribute(a, u"");
        if (!own.IsNull())
            return own;
    }
    // The way to the default goes through the component's schema. Each step may be missing: the
    // symbol may be no component, the component may have no schema, and the schema no node.
    const QoXMLVal_SchemaComponentImpl* c = AsSchemaComponent(component);
    const QoXMLVal_SchemaComponentImpl* schema = c ? c->GetSchema() : nullptr;
    if (schema == nullptr || schema->node == nullptr)
        return QoInfoset_InformationItem();
    // The outcome of this second lookup is returned untested, so a schema element without the
    // attribute also ends in the null item.
    return QoInfoset_InformationItem::FromElementNode(schema->node).FindAttribute(b, u"");
}

// The null test is what sets this apart from WrapItemOf. It is needed for the result of
// AttributeOrDefault, which may be the null item.
QoSymbol WrapOrNothing(const QoInfoset_InformationItem& item)
{
    return item.IsNull() ? QoSymbol() : Wrap(item);
}

// Follows one reference from a component to the one it refers to. The class asked for is the
// general validation component, wider than the one in AsSchemaComponent. ag_props_correct passes
// the record's value here, which need not be a component at all; an empty symbol is the answer
// then.
QoSymbol ReferencedComponent(const QoSymbol& component)
{
    if (component.IsNull() ||
        !component.IsKindOf(QoXMLVal_ValidationComponentImpl::GetValidationComponentClass()))
        return QoSymbol();
    return static_cast<QoXMLVal_ValidationComponentImpl*>(component.GetPointer())->GetReferencedComponent();
}

// Reads the item type off a list type's definition. The class has to match exactly before the
// cast, so a complex type or an empty handle gives an empty symbol.
QoSymbol ItemTypeOf(const QoSymbol& simpleType)
{
    if (simpleType.IsNull() ||
        simpleType.GetClass() != QoXMLVal_SimpleTypeDefinitionImpl::GetSimpleTypeClass())
        return QoSymbol();
    return HoldSymbol(
        static_cast<QoXMLVal_SimpleTypeDefinitionImpl*>(simpleType.GetPointer())->GetItemTypeDefinition());
}

// The record's item goes to Wrap as it is, with no null test of its own. PointAtItem looks at the
// same item but tests it first, because it needs an empty symbol to clear the context.
QoSymbol WrapItemOf(const QoXMLValidatorException& r)
{
    const QoInfoset_InformationItem item = ItemOf(r);
    return Wrap(item);
}

// A value that the record names by its text alone, placed where the schema document writes it: the
// named attribute of the record's element (the namespace or schemaLocation of an import, include or
// redefine), or the record's attribute itself; the text where the record has neither.
QoSymbol PlacedValue(const QoXMLValidatorException& r, const char16_t* attribute, const QoSymbol& shown)
{
    // For an import record whose item is the element and whose namespace attribute is "urn:x", the
    // attribute is found and becomes the value shown, with its place. If the item is an attribute
    // already, the name passed in is not used. If the element lacks the attribute, the text in
    // shown comes back unchanged.
    const QoInfoset_InformationItem item = ItemOf(r);
    QoInfoset_InformationItem written;
    if (item.IsOfType(QoInfoset_InformationItem::GetAttributeItemType()))
        written = item;
    else if (item.IsOfType(QoInfoset_InformationItem::GetElementItemType()))
        written = item.FindAttribute(attribute, u"");
    // Both ways of finding nothing, an item of another type and a failed attribute lookup, leave
    // the item null and end in the same fallback.
    return written.IsNull() ? shown : ItemValue(written);
}

// The line and the lines below it point at the record's item.
void PointAtItem(QoXMLValidatorAnalysisContext& context, QoXMLValidatorCommonMessageInfo& info,
                 const QoXMLValidatorException& record)
{
    // Sets two things together: the node of this line, and the context symbol that the lines below
    // it take their place from. It has to run after Build, as it changes the line that Build
    // returns.
    const QoInfoset_InformationItem item = ItemOf(record);
    const QoSymbol wrapped = item.IsNull() ? QoSymbol() : Wrap(item);
    // A record without an item clears the node and the context symbol alike, so no place left over
    // from an earlier record stays in the context.
    info.ContextNode = wrapped.IsNull() ? nullptr : wrapped.GetXMLData();
    context.contextSymbol = wrapped;
}

// A short name for ClauseIs. The reference binds to a single function, so an overload of ClauseIs
// or turning it into a template would stop this from compiling.
constexpr auto& Is = qoanalysis::ClauseIs;

// The six facet argument patterns.
enum class Facets
{
    // In each name the digit is the number of arguments the message takes, and f1 and f2 are the
    // record's two components. Here each facet is given in full: the facet, its value and the type
    // that owns it.
    P6,
    // f1 in full, then f2 with its value but without its owner type. Pairs such as minLength
    // against maxLength use it.
    P5a,
    // f1 in full, then the value and owner type of f2 without f2 itself. The comparisons of a
    // facet with the one it restricts mostly use it.
    P5b,
    // f2, the owner type of f1, the value of f2, and f1 last. The type is taken from the other
    // facet than the value.
    P4a,
    // As P4a, but the type is the owner of f2, so type and value belong to the same facet.
    P4b,
    // Both facets and the owner type of f1, with no values.
    P3,
};

// Builds a facet message with the arguments its class wants. The branch is picked at compile time
// from M::SetterParameters, and the pattern only tells the a form from the b form where two exist.
// The count therefore wins over the pattern: a class with six parameters gets the P6 arguments
// whatever is passed. Any count other than 6, 5 or 4 ends in the P3 arguments.
template <class M>
QoXMLValidatorCommonMessageInfo& BuildFacets(QoXMLValidatorAnalysisContext& context,
                                             const QoXMLValidatorException& r, Facets pattern)
{
    // Both are references to the record's components, so the order is fixed by the record: f1 is
    // what it is about and f2 what it is compared with.
    const QoSymbol& f1 = C1(r);
    const QoSymbol& f2 = C2(r);
    const QoSymbol vs1 = Val(f1);
    if constexpr (M::SetterParameters == 6)
        return Build<M>(context, r, f1, vs1, FacetType(f1), f2, Val(f2), FacetType(f2));
    else if constexpr (M::SetterParameters == 5)
    {
        // Only P5a is asked for, so any other pattern given for a message of five parameters is
        // treated as P5b.
        if (pattern == Facets::P5a)
            return Build<M>(context, r, f1, vs1, FacetType(f1), f2, Val(f2));
        return Build<M>(context, r, f1, vs1, FacetType(f1), Val(f2), FacetType(f2));
    }
    else if constexpr (M::SetterParameters == 4)
    {
        // The same holds here: whatever is not P4a is built as P4b.
        if (pattern == Facets::P4a)
            return Build<M>(context, r, f2, FacetType(f1), Val(f2), f1);
        return Build<M>(context, r, f2, FacetType(f2), Val(f2), f1);
    }
    else
        return Build<M>(context, r, f1, f2, FacetType(f1));
}

// A facet case whose subject becomes a value of the facet.
template <class M>
bool FacetCase(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& r, Facets pattern)
{
    // The subject is set after Build and replaces the one the line has at that point. The returned
    // false claims the record, so a facet analyser can return this call directly.
    QoXMLValidatorCommonMessageInfo& info = BuildFacets<M>(context, r, pattern);
    info.Subject = Val(C1(r));
    return false;
}
} // namespace qoschemaanalysis

namespace qs = qoschemaanalysis;

// Pastes the clause's name to the common prefix: QO_SCHEMA_MSG(cvc_id_1) is the class
// QoXMLValidatorErrorMsgSchema_cvc_id_1. The clause texts have dots where the class names have
// underscores, so clause "2.3.3" goes with cvc_particle_2_3_3, and the two have to be kept in step
// by hand.
#define QO_SCHEMA_MSG(name) QoXMLValidatorErrorMsgSchema_##name

// ---- instance validation ----

bool QoXMLValidatorException::Analyze_Schema_cvc_assess_attr(QoXMLValidatorAnalysisContext& context) const
{
    // The pattern of the analysers below: a clause that is not known here returns true before
    // anything is built, which passes the record on, while false says that the record has been
    // claimed.
    if (!qs::Is(*this, u"1.2"))
        return true;
    auto& info =
        qs::Build<QO_SCHEMA_MSG(cvc_assess_attr_1_2)>(context, *this, qs::C1(*this), qs::WrapItemOf(*this));
    // The instance analysers of this group end by pointing at the item. The records explained
    // below this line then refer to the same place in the document.
    qs::PointAtItem(context, info, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cvc_id(QoXMLValidatorAnalysisContext& context) const
{
    // A pointer, because two message classes share the steps at the end. It cannot be null there,
    // since an unknown clause has already returned.
    QoXMLValidatorCommonMessageInfo* info = nullptr;
    if (qs::Is(*this, u"1"))
        info = &qs::Build<QO_SCHEMA_MSG(cvc_id_1)>(context, *this, qs::ItemValue(qs::ItemOf(*this)), value);
    else if (qs::Is(*this, u"2"))
        info = &qs::Build<QO_SCHEMA_MSG(cvc_id_2)>(context, *this, qs::ItemValue(qs::ItemOf(*this)));
    else
        return true;
    // Applies to both clauses: the subject is the written value of the attribute or element, not
    // the item as a whole.
    info->MarkSubjectAsValue();
    qs::PointAtItem(context, *info, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cvc_particle(QoXMLValidatorAnalysisContext& context) const
{
    // Clause "2.3.3" is the only one with a message here; the record's item is its single
    // argument.
    if (!qs::Is(*this, u"2.3.3"))
        return true;
    auto& info = qs::Build<QO_SCHEMA_MSG(cvc_particle_2_3_3)>(context, *this, qs::WrapItemOf(*this));
    qs::PointAtItem(context, info, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cvc_resolve_instance(
    QoXMLValidatorAnalysisContext& context) const
{
    // The message needs nothing but the wrapped item, since the item is what could not be
    // resolved.
    if (!qs::Is(*this, u""))
        return true;
    auto& info = qs::Build<QO_SCHEMA_MSG(cvc_resolve_instance)>(context, *this, qs::WrapItemOf(*this));
    qs::PointAtItem(context, info, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cvc_wildcard(QoXMLValidatorAnalysisContext& context) const
{
    if (!qs::Is(*this, u"2"))
        return true;
    // Three arguments in the order the message expects: the component, the item that was tested
    // against it, and the record's value.
    auto& info =
        qs::Build<QO_SCHEMA_MSG(cvc_wildcard_2)>(context, *this, qs::C1(*this), qs::WrapItemOf(*this), value);
    qs::PointAtItem(context, info, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cvc_datatype_valid(QoXMLValidatorAnalysisContext& context) const
{
    if (!qs::Is(*this, u""))
        return true;
    // Used twice below, as the first argument and as the subject when no facet gives a better one,
    // so that text and subject show the same value.
    const QoSymbol shown = qs::Val(value);
    auto& info = qs::Build<QO_SCHEMA_MSG(cvc_datatype_valid)>(context, *this, shown, qs::C2(*this));
    // A facet's own value that its datatype refuses is where the facet writes it (its value
    // attribute); any other value has no place of its own.
    const QoSymbol& facet = qs::C1(*this);
    // A dynamic_cast, because the first component may be of any class here or be missing; both
    // cases end in a null pointer. FacetType in contrast compares the class exactly.
    const auto* f = facet.IsNull() ? nullptr : dynamic_cast<const QoXMLVal_FacetImpl*>(facet.GetPointer());
    info.Subject = f != nullptr && f->node != nullptr ? MakeValueSymbol(facet, QoSymbol(), QoSymbol(), QoSymbol())
                                                      : shown;
    // Independent of the subject chosen above: even when the subject is the facet's value in the
    // schema, the context stays with the record's item.
    qs::PointAtItem(context, info, *this);
    return false;
}

// ---- schema documents and their references ----

bool QoXMLValidatorException::Analyze_Schema_schema_reference(QoXMLValidatorAnalysisContext& context) const
{
    // The messages differ in the order of their arguments: clause "4" takes the detail first,
    // "not_found" the value first. Swapping them would still compile, since both are symbols, and
    // give a wrong sentence.
    if (qs::Is(*this, u"4"))
        qs::Build<QO_SCHEMA_MSG(schema_reference_4)>(context, *this, detail, value);
    else if (qs::Is(*this, u"not_found"))
        qs::Build<QO_SCHEMA_MSG(schema_reference_not_found)>(context, *this, value, detail);
    else if (qs::Is(*this, u"namespace_mismatch"))
    {
        // The component stands for the schema that was found. Its location text is paired with its
        // wrapped element, so the message can show the one and lead to the other; the namespace it
        // has and the record's value follow for comparison.
        const QoSymbol& c = qs::C1(*this);
        qs::Build<QO_SCHEMA_MSG(schema_reference_namespace_mismatch)>(
            context, *this, QoSymbol::MakePair(qs::Val(qs::SchemaLocation(c)), qs::WrapComponentItem(c)),
            qs::SchemaTargetNamespace(c), value);
    }
    else if (qs::Is(*this, u"s4s_not_found"))
        qs::Build<QO_SCHEMA_MSG(schema_reference_s4s_not_found)>(context, *this);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_src_expredef(QoXMLValidatorAnalysisContext& context) const
{
    // Every clause of the kind is one message.
    qs::Build<QO_SCHEMA_MSG(src_expredef)>(context, *this, qs::C1(*this), qs::ShownNamespace(qs::C2(*this)));
    // No clause is tested, so this analyser never passes a record of its kind on.
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_src_import(QoXMLValidatorAnalysisContext& context) const
{
    // The namespace of the schema that contains the import, used by clause "1.1" alone. The other
    // namespace arguments come from the detail in "3.1" and from the value in "3.2".
    const QoSymbol enclosing = qs::ShownNamespace(qs::C1(*this));
    // Serves as argument and as PlacedValue's fallback. In clause "3.2" the value is not a text
    // but a schema component, and is therefore passed to ShownNamespace as it is instead of
    // through this symbol.
    const QoSymbol shown = qs::Val(value);
    // The namespace the import prescribes is where its namespace attribute writes it.
    if (qs::Is(*this, u"1.1"))
        qs::Build<QO_SCHEMA_MSG(src_import_1_1)>(context, *this, shown, qs::WrapItemOf(*this), enclosing)
            .Subject = qs::PlacedValue(*this, u"namespace", shown);
    else if (qs::Is(*this, u"1.2"))
        qs::Build<QO_SCHEMA_MSG(src_import_1_2)>(context, *this, qs::WrapItemOf(*this));
    else if (qs::Is(*this, u"3.1"))
        qs::Build<QO_SCHEMA_MSG(src_import_3_1)>(context, *this, qs::ShownNamespace(detail), shown,
                                                 qs::WrapItemOf(*this))
            .Subject = qs::PlacedValue(*this, u"namespace", shown);
    else if (qs::Is(*this, u"3.1.empty"))
        qs::Build<QO_SCHEMA_MSG(src_import_3_1_empty)>(context, *this, shown, qs::WrapItemOf(*this)).Subject =
            qs::PlacedValue(*this, u"namespace", shown);
    else if (qs::Is(*this, u"3.2"))
        qs::Build<QO_SCHEMA_MSG(src_import_3_2)>(context, *this, qs::ShownNamespace(value),
                                                 qs::WrapItemOf(*this));
    else
        return true;
    // Reached from each known clause; the chain of tests returns early for the rest.
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_src_include(QoXMLValidatorAnalysisContext& context) const
{
    // The text of the value is the fallback for the subject in both clauses that show it. For
    // "1.2" the subject is the schemaLocation attribute when the include element has one, so the
    // message is tied to the written location.
    const QoSymbol shown = qs::Val(value);
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(src_include_1)>(context, *this, qs::WrapItemOf(*this));
    else if (qs::Is(*this, u"1.2"))
        qs::Build<QO_SCHEMA_MSG(src_include_1_2)>(context, *this, shown, qs::WrapItemOf(*this)).Subject =
            qs::PlacedValue(*this, u"schemaLocation", shown);
    else if (qs::Is(*this, u"2.1"))
        // The record is about the included schema's targetNamespace attribute.
        qs::Build<QO_SCHEMA_MSG(src_include_2_1)>(context, *this, shown, qs::ShownNamespace(qs::C1(*this)))
            .Subject = qs::PlacedValue(*this, u"targetNamespace", shown);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_src_qname(QoXMLValidatorAnalysisContext& context) const
{
    // A single clause is known; a record with any other goes on untouched.
    if (!qs::Is(*this, u"1.1"))
        return true;
    // The value of the item, as it is written, is the one argument, and the mark is set on the
    // line that Build returns. The context's item is left alone, unlike in the instance analysers.
    qs::Build<QO_SCHEMA_MSG(src_qname_1_1)>(context, *this, qs::ItemValue(qs::ItemOf(*this)))
        .MarkSubjectAsValue();
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_src_redefine(QoXMLValidatorAnalysisContext& context) const
{
    // From clause "5" on the messages are about the redefining component c1. Only "6.2.2" and
    // "7.2.2" compare it with another one and pass c2 as well, so c2 need not be set for the
    // others.
    const QoSymbol& c1 = qs::C1(*this);
    const QoSymbol& c2 = qs::C2(*this);
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(src_redefine_1)>(context, *this, qs::WrapItemOf(*this));
    else if (qs::Is(*this, u"2"))
    {
        // As for an include, the value is shown at the schemaLocation attribute if the element has
        // it, and as plain text if it does not.
        const QoSymbol shown = qs::Val(value);
        qs::Build<QO_SCHEMA_MSG(src_redefine_2)>(context, *this, qs::WrapItemOf(*this), shown).Subject =
            qs::PlacedValue(*this, u"schemaLocation", shown);
    }
    else if (qs::Is(*this, u"3.1"))
        qs::Build<QO_SCHEMA_MSG(src_redefine_3_1)>(context, *this, qs::Val(value), qs::ShownNamespace(c1));
    else if (qs::Is(*this, u"5"))
        qs::Build<QO_SCHEMA_MSG(src_redefine_5)>(context, *this, c1);
    else if (qs::Is(*this, u"6.1.1"))
        qs::Build<QO_SCHEMA_MSG(src_redefine_6_1_1)>(context, *this, c1);
    else if (qs::Is(*this, u"6.1.2"))
        qs::Build<QO_SCHEMA_MSG(src_redefine_6_1_2)>(context, *this, c1);
    else if (qs::Is(*this, u"6.2.1"))
        qs::Build<QO_SCHEMA_MSG(src_redefine_6_2_1)>(context, *this, c1);
    else if (qs::Is(*this, u"6.2.2"))
        qs::Build<QO_SCHEMA_MSG(src_redefine_6_2_2)>(context, *this, c1, c2);
    else if (qs::Is(*this, u"7.1"))
        qs::Build<QO_SCHEMA_MSG(src_redefine_7_1)>(context, *this, c1);
    else if (qs::Is(*this, u"7.2.1"))
        qs::Build<QO_SCHEMA_MSG(src_redefine_7_2_1)>(context, *this, c1);
    else if (qs::Is(*this, u"7.2.2"))
        qs::Build<QO_SCHEMA_MSG(src_redefine_7_2_2)>(context, *this, c1, c2);
    else
        return true;
    // The clauses without a subject of their own above keep the subject that the line has after
    // Build.
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_sch_props_correct(QoXMLValidatorAnalysisContext& context) const
{
    // Clause "2" is about two components of one schema with the same name; the analyser's work is
    // to say where the other one is.
    if (!qs::Is(*this, u"2"))
        return true;
    const QoSymbol& other = qs::C2(*this);
    const QoSymbol location = qs::SchemaLocation(other);
    // What the message shows is chosen in three steps: an identity constraint by its name, any
    // other component by a link to its definition if the record has no subject of its own, and by
    // the component itself if it has one.
    QoSymbol shown;
    QoSymbol recordSubject;
    // Fills the symbol with the record's own subject. It is only tested for null below and is not
    // shown itself.
    GetSubject(recordSubject);
    if (qs::IsIdentityConstraint(other))
    {
        // An identity constraint is shown by its name text paired with its defining element, and
        // not by a definition link as other components are.
        QoSymbol name;
        other.GetNameText(name);
        shown = QoSymbol::MakePair(name, qs::WrapComponentItem(other));
    }
    else if (recordSubject.IsNull())
        shown = QoSymbol::MakePair(MakeGotoDefSymbol(other, QoSymbol()), qs::WrapComponentItem(other));
    else
        shown = other;
    // The location is empty when the component is no schema component. Its text pointer is tested
    // because a string view may not be built from a null one; an empty view then stands for no
    // text.
    const std::u16string_view text = location.c_str() ? std::u16string_view(location.c_str()) : u"";
    // A location with this scheme is left out, and the message names the component alone. Any
    // other location is passed on as a further argument. The comparison is case-sensitive and
    // looks at the start of the text only.
    if (text.starts_with(u"morvane://"))
        qs::Build<QO_SCHEMA_MSG(sch_props_correct_2)>(context, *this, shown);
    else
        qs::Build<QO_SCHEMA_MSG(sch_props_correct_2_uri)>(context, *this, shown, location);
    return false;
}

// ---- representation of schema components ----

bool QoXMLValidatorException::Analyze_Schema_src_attribute(QoXMLValidatorAnalysisContext& context) const
{
    // Clauses "3.1" and "3.2" have messages of fixed text, so the component is used by the other
    // three only.
    const QoSymbol& c1 = qs::C1(*this);
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(src_attribute_1)>(context, *this, c1);
    else if (qs::Is(*this, u"2"))
        qs::Build<QO_SCHEMA_MSG(src_attribute_2)>(context, *this, c1);
    else if (qs::Is(*this, u"3.1"))
        qs::Build<QO_SCHEMA_MSG(src_attribute_3_1)>(context, *this);
    else if (qs::Is(*this, u"3.2"))
        qs::Build<QO_SCHEMA_MSG(src_attribute_3_2)>(context, *this);
    else if (qs::Is(*this, u"4"))
        qs::Build<QO_SCHEMA_MSG(src_attribute_4)>(context, *this, c1);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_src_attribute_group(QoXMLValidatorAnalysisContext& context) const
{
    // Clause "2" names two components and clause "3" one, so the second component matters to the
    // first message alone.
    if (qs::Is(*this, u"2"))
        qs::Build<QO_SCHEMA_MSG(src_attribute_group_2)>(context, *this, qs::C1(*this), qs::C2(*this));
    else if (qs::Is(*this, u"3"))
        qs::Build<QO_SCHEMA_MSG(src_attribute_group_3)>(context, *this, qs::C1(*this));
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_src_ct(QoXMLValidatorAnalysisContext& context) const
{
    // Mind the order: clauses "1" to "2.1.3" pass c2 before c1, while clause "4" passes c1 first.
    // Both are symbols, so the compiler does not notice a swap.
    const QoSymbol& c1 = qs::C1(*this);
    const QoSymbol& c2 = qs::C2(*this);
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(src_ct_1)>(context, *this, c2, c1);
    else if (qs::Is(*this, u"2.1"))
        qs::Build<QO_SCHEMA_MSG(src_ct_2_1)>(context, *this, c2, c1);
    else if (qs::Is(*this, u"2.1.2"))
        qs::Build<QO_SCHEMA_MSG(src_ct_2_1_2)>(context, *this, c2, c1);
    else if (qs::Is(*this, u"2.1.3"))
        qs::Build<QO_SCHEMA_MSG(src_ct_2_1_3)>(context, *this, c2, c1);
    else if (qs::Is(*this, u"2.2"))
        qs::Build<QO_SCHEMA_MSG(src_ct_2_2)>(context, *this, c1);
    else if (qs::Is(*this, u"4"))
        qs::Build<QO_SCHEMA_MSG(src_ct_4)>(context, *this, c1, c2);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_src_element(QoXMLValidatorAnalysisContext& context) const
{
    // Clause "2.1" has a fixed text, and "2.2" names the record's item in place of the component,
    // as the item is the element with the conflicting attributes.
    const QoSymbol& c1 = qs::C1(*this);
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(src_element_1)>(context, *this, c1);
    else if (qs::Is(*this, u"2.1"))
        qs::Build<QO_SCHEMA_MSG(src_element_2_1)>(context, *this);
    else if (qs::Is(*this, u"2.2"))
        qs::Build<QO_SCHEMA_MSG(src_element_2_2)>(context, *this, qs::WrapItemOf(*this));
    else if (qs::Is(*this, u"3"))
        qs::Build<QO_SCHEMA_MSG(src_element_3)>(context, *this, c1);
    else
        return true;
    return false;
}

// ---- properties of schema components ----

bool QoXMLValidatorException::Analyze_Schema_a_props_correct(QoXMLValidatorAnalysisContext& context) const
{
    // The three clauses share the same components but not their order: "1" and "2" begin with the
    // value, "3" ends with it.
    const QoSymbol& c1 = qs::C1(*this);
    const QoSymbol& c2 = qs::C2(*this);
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(a_props_correct_1)>(context, *this, value, c1);
    else if (qs::Is(*this, u"2"))
    {
        // The subject is replaced by the declaration and then marked as a value, so the line is
        // about its value constraint and not the declaration as a whole. The mark is set after the
        // assignment, on the subject that is kept.
        auto& info = qs::Build<QO_SCHEMA_MSG(a_props_correct_2)>(context, *this, value, c1, c2);
        info.Subject = c1;
        info.MarkSubjectAsValue();
    }
    else if (qs::Is(*this, u"3"))
    {
        // GetSubject writes straight into the line's own field, and its result is tested at once.
        // A record with a subject keeps it; without one, c1 steps in, and the mark is set in
        // either case.
        auto& info = qs::Build<QO_SCHEMA_MSG(a_props_correct_3)>(context, *this, c2, c1, value);
        // The raise names the value constraint by its kind alone: without a subject of the record's
        // own, the line is about the declaration's (or use's) default or fixed attribute.
        if (GetSubject(info.Subject).IsNull())
            info.Subject = c1;
        info.MarkSubjectAsValue();
    }
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cos_nonambig(QoXMLValidatorAnalysisContext& context) const
{
    // The clause tested first uses one of the MAIN message classes and names the type as the
    // subject explicitly. The extension of anyType has a schema message of its own and keeps the
    // subject it has after Build.
    const QoSymbol& c1 = qs::C1(*this);
    if (qs::Is(*this, u""))
        qs::Build<QoXMLValidatorErrorMsgMAIN_UPA_violation_complex_type_definition>(context, *this, c1)
            .Subject = c1;
    else if (qs::Is(*this, u"anyType_extension"))
        qs::Build<QO_SCHEMA_MSG(cos_nonambig_anyType_extension)>(context, *this, c1);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_ct_props_correct(QoXMLValidatorAnalysisContext& context) const
{
    // Most clauses pass c1 first; "1.local_simple_type" puts the second component before it.
    // Clause "2" reads the base type from c1 itself through QoXMLVal_TypeDefinition, so the record
    // need not carry it.
    const QoSymbol& c1 = qs::C1(*this);
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(ct_props_correct_1)>(context, *this, c1);
    else if (qs::Is(*this, u"1.attribute-value"))
    {
        // The record's value is a wrapper around the offending attribute. GetItem unpacks it into
        // this item, and the item is then narrowed to an attribute.
        QoInfoset_InformationItem wrapped;
        QoInfoset_WrapperSymbolImpl::GetItem(value, wrapped);
        // Gives the null item if the value wraps something else. The third argument is then left
        // empty, because a null item must not be wrapped.
        const QoInfoset_InformationItem attribute = QoInfoset_InformationItem::ToAttributeItem(wrapped);
        qs::Build<QO_SCHEMA_MSG(ct_props_correct_1_attribute_value)>(
            context, *this, c1, qs::ItemValue(attribute),
            attribute.IsNull() ? QoSymbol() : qs::Wrap(attribute));
    }
    else if (qs::Is(*this, u"1.simpleType"))
        qs::Build<QO_SCHEMA_MSG(ct_props_correct_1_simpleType)>(context, *this, c1);
    else if (qs::Is(*this, u"1.local_simple_type"))
        qs::Build<QO_SCHEMA_MSG(ct_props_correct_1_local_simple_type)>(context, *this, qs::C2(*this), c1);
    else if (qs::Is(*this, u"2"))
        qs::Build<QO_SCHEMA_MSG(ct_props_correct_2)>(context, *this, c1,
                                                     QoXMLVal_TypeDefinition(c1).GetBaseType());
    else if (qs::Is(*this, u"3"))
        qs::Build<QO_SCHEMA_MSG(ct_props_correct_3)>(context, *this, c1);
    else if (qs::Is(*this, u"4"))
        qs::Build<QO_SCHEMA_MSG(ct_props_correct_4)>(context, *this, c1, value);
    else if (qs::Is(*this, u"5"))
        qs::Build<QO_SCHEMA_MSG(ct_props_correct_5)>(context, *this, c1, value);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_e_props_correct(QoXMLValidatorAnalysisContext& context) const
{
    // Except in "1.attribute-value", where the attribute follows it, and in "4", where a link
    // does, the element declaration c1 is the only argument. For "4" the link stands for c2 as c1
    // refers to it by its substitutionGroup attribute.
    const QoSymbol& c1 = qs::C1(*this);
    if (qs::Is(*this, u"1.attribute-value"))
    {
        // As for a complex type: the value wraps the offending "block" or "final" attribute.
        QoInfoset_InformationItem wrapped;
        // Unpacks the value as in ct_props_correct; an item that is not an attribute becomes the
        // null item in the next step.
        QoInfoset_WrapperSymbolImpl::GetItem(value, wrapped);
        const QoInfoset_InformationItem attribute = QoInfoset_InformationItem::ToAttributeItem(wrapped);
        // The line is constructed here and stored in the context directly, with the record and the
        // context passed to the constructor. There is no returned reference to adjust afterwards.
        context.line = new QoXMLValidatorErrorMsgSchema_e_props_correct_1_attribute_value(
            context, *this, c1, qs::ItemValue(attribute), attribute.IsNull() ? QoSymbol() : qs::Wrap(attribute));
    }
    else if (qs::Is(*this, u"3"))
        qs::Build<QO_SCHEMA_MSG(e_props_correct_3)>(context, *this, c1);
    else if (qs::Is(*this, u"4"))
        qs::Build<QO_SCHEMA_MSG(e_props_correct_4)>(
            context, *this, c1, MakeUsageLinkRefSymbol(qs::C2(*this), c1, {u"@substitutionGroup"}));
    else if (qs::Is(*this, u"5"))
        qs::Build<QO_SCHEMA_MSG(e_props_correct_5)>(context, *this, c1);
    else if (qs::Is(*this, u"6"))
        qs::Build<QO_SCHEMA_MSG(e_props_correct_6)>(context, *this, c1);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_mgd_props_correct(QoXMLValidatorAnalysisContext& context) const
{
    // The message has no arguments: the sentence says all there is, and the place comes from the
    // record.
    if (!qs::Is(*this, u""))
        return true;
    qs::Build<QO_SCHEMA_MSG(mgd_props_correct)>(context, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_mg_props_correct(QoXMLValidatorAnalysisContext& context) const
{
    // Clause "2" is the only one with a message, about the model group in the first component.
    if (!qs::Is(*this, u"2"))
        return true;
    qs::Build<QO_SCHEMA_MSG(mg_props_correct_2)>(context, *this, qs::C1(*this));
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_no_xmlns(QoXMLValidatorAnalysisContext& context) const
{
    // Again a fixed text. The name that is refused is always the same one, xmlns, so there is
    // nothing to fill in.
    if (!qs::Is(*this, u""))
        return true;
    qs::Build<QO_SCHEMA_MSG(no_xmlns)>(context, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_no_xsi(QoXMLValidatorAnalysisContext& context) const
{
    // Here the declaration is passed, because many names can be declared in the refused namespace.
    if (!qs::Is(*this, u""))
        return true;
    qs::Build<QO_SCHEMA_MSG(no_xsi)>(context, *this, qs::C1(*this));
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_p_props_correct(QoXMLValidatorAnalysisContext& context) const
{
    // Three fixed texts: the clause alone picks the sentence, and neither values nor components of
    // the record are shown.
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(p_props_correct_1)>(context, *this);
    else if (qs::Is(*this, u"2.1"))
        qs::Build<QO_SCHEMA_MSG(p_props_correct_2_1)>(context, *this);
    else if (qs::Is(*this, u"2.2"))
        qs::Build<QO_SCHEMA_MSG(p_props_correct_2_2)>(context, *this);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cos_applicable_facets(
    QoXMLValidatorAnalysisContext& context) const
{
    // The two components go in the record's order, the one it is about first.
    if (!qs::Is(*this, u""))
        return true;
    qs::Build<QO_SCHEMA_MSG(cos_applicable_facets)>(context, *this, qs::C1(*this), qs::C2(*this));
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_enumeration_required_notation(
    QoXMLValidatorAnalysisContext& context) const
{
    // Clause "use" has a fixed text; the other message names the component that lacks the
    // enumeration.
    if (qs::Is(*this, u""))
        qs::Build<QO_SCHEMA_MSG(enumeration_required_notation)>(context, *this, qs::C1(*this));
    else if (qs::Is(*this, u"use"))
        qs::Build<QO_SCHEMA_MSG(enumeration_required_notation_use)>(context, *this);
    else
        return true;
    return false;
}

// ---- restriction of particles ----

bool QoXMLValidatorException::Analyze_Schema_range_ok(QoXMLValidatorAnalysisContext& context) const
{
    // Both clauses show the record's value and then its detail, the two numbers that were
    // compared. Components are not involved.
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(range_ok_1)>(context, *this, value, detail);
    else if (qs::Is(*this, u"2.2"))
        qs::Build<QO_SCHEMA_MSG(range_ok_2_2)>(context, *this, value, detail);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_rcase_NameAndTypeOK(
    QoXMLValidatorAnalysisContext& /*context*/) const
{
    // Clause 7 is explained by the records below it: claimed without a line of its own.
    return !qs::Is(*this, u"7");
}

bool QoXMLValidatorException::Analyze_Schema_rcase_NSRecurseCheckCardinality(
    QoXMLValidatorAnalysisContext& context) const
{
    // A fixed text for clause "1"; other clauses go on to the caller as unclaimed.
    if (!qs::Is(*this, u"1"))
        return true;
    qs::Build<QO_SCHEMA_MSG(rcase_NSRecurseCheckCardinality_1)>(context, *this);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_rcase_Recurse(QoXMLValidatorAnalysisContext& context) const
{
    // Clause "2.1" names both particles, while "2.2" names only the second one, the particle of
    // the base that was left without a partner.
    if (qs::Is(*this, u"2.1"))
        qs::Build<QO_SCHEMA_MSG(rcase_Recurse_2_1)>(context, *this, qs::C1(*this), qs::C2(*this));
    else if (qs::Is(*this, u"2.2"))
        qs::Build<QO_SCHEMA_MSG(rcase_Recurse_2_2)>(context, *this, qs::C2(*this));
    else
        return true;
    return false;
}

// ---- consistency of facets ----

#define QO_FACET_ONE(kindName, pattern)                                                                      \
    bool QoXMLValidatorException::Analyze_Schema_##kindName(QoXMLValidatorAnalysisContext& context) const    \
    {                                                                                                        \
        if (!qs::Is(*this, u""))                                                                             \
            return true;                                                                                     \
        return qs::FacetCase<QO_SCHEMA_MSG(kindName)>(context, *this, qs::Facets::pattern);                  \
    }

// Clause "1" with the base's facet alone, clauses "2" to "4" with both facets.
#define QO_FACET_FOUR(kindName, firstPattern)                                                                \
    bool QoXMLValidatorException::Analyze_Schema_##kindName(QoXMLValidatorAnalysisContext& context) const    \
    {                                                                                                        \
        if (qs::Is(*this, u"1"))                                                                             \
            return qs::FacetCase<QO_SCHEMA_MSG(kindName##_1)>(context, *this, qs::Facets::firstPattern);     \
        if (qs::Is(*this, u"2"))                                                                             \
            return qs::FacetCase<QO_SCHEMA_MSG(kindName##_2)>(context, *this, qs::Facets::P6);               \
        if (qs::Is(*this, u"3"))                                                                             \
            return qs::FacetCase<QO_SCHEMA_MSG(kindName##_3)>(context, *this, qs::Facets::P6);               \
        if (qs::Is(*this, u"4"))                                                                             \
            return qs::FacetCase<QO_SCHEMA_MSG(kindName##_4)>(context, *this, qs::Facets::P6);               \
        return true;                                                                                         \
    }

// Each line defines a whole member function. QO_FACET_ONE(length_valid_restriction, P5b) gives
// Analyze_Schema_length_valid_restriction, which builds the message class of the same name from
// the facet, its value and type, and the other facet's value and type. The kind's name thus has to
// match the member declared in the class, the message class and the entry in SchemaAnalysers.
// QO_FACET_FOUR needs four message classes, with the endings _1 to _4.
QO_FACET_ONE(fractionDigits_totalDigits, P6)
QO_FACET_ONE(fractionDigits_valid_restriction, P5b)
QO_FACET_ONE(length_valid_restriction, P5b)
QO_FACET_FOUR(maxExclusive_valid_restriction, P5b)
QO_FACET_ONE(maxInclusive_maxExclusive, P3)
QO_FACET_FOUR(maxInclusive_valid_restriction, P5b)
QO_FACET_ONE(maxLength_valid_restriction, P5b)
QO_FACET_ONE(minExclusive_less_than_equal_to_maxExclusive, P5a)
QO_FACET_ONE(minExclusive_less_than_maxInclusive, P5a)
QO_FACET_FOUR(minExclusive_valid_restriction, P6)
QO_FACET_ONE(minInclusive_less_than_equal_to_maxInclusive, P5a)
QO_FACET_ONE(minInclusive_less_than_maxExclusive, P5a)
QO_FACET_ONE(minInclusive_minExclusive, P3)
QO_FACET_FOUR(minInclusive_valid_restriction, P5b)
QO_FACET_ONE(minLength_less_than_equal_to_maxLength, P5a)
QO_FACET_ONE(minLength_valid_restriction, P5b)

#undef QO_FACET_ONE
#undef QO_FACET_FOUR

bool QoXMLValidatorException::Analyze_Schema_length_minLength_maxLength(
    QoXMLValidatorAnalysisContext& context) const
{
    // Fetched before the line is built, for clauses "1.1" and "2.1", whose subject is the value of
    // the record's own subject. FacetCase would use the value of the first component instead,
    // which is why these clauses call BuildFacets directly.
    QoSymbol recordSubject;
    GetSubject(recordSubject);
    if (qs::Is(*this, u"1.1"))
        qs::BuildFacets<QO_SCHEMA_MSG(length_minLength_maxLength_1_1)>(context, *this, qs::Facets::P5a)
            .Subject = qs::Val(recordSubject);
    else if (qs::Is(*this, u"1.2"))
        qs::BuildFacets<QO_SCHEMA_MSG(length_minLength_maxLength_1_2)>(context, *this, qs::Facets::P4a);
    else if (qs::Is(*this, u"2.1"))
        qs::BuildFacets<QO_SCHEMA_MSG(length_minLength_maxLength_2_1)>(context, *this, qs::Facets::P5a)
            .Subject = qs::Val(recordSubject);
    else if (qs::Is(*this, u"2.2"))
        qs::BuildFacets<QO_SCHEMA_MSG(length_minLength_maxLength_2_2)>(context, *this, qs::Facets::P4b);
    else
        return true;
    // Clauses "1.2" and "2.2" differ in whose type they show: "1.2" takes the owner of the first
    // facet (P4a), "2.2" that of the second (P4b). Neither sets a subject here.
    return false;
}

// ---- references, schema documents and simple types ----

bool QoXMLValidatorException::Analyze_Schema_src_resolve(QoXMLValidatorAnalysisContext& context) const
{
    // The number says what the name failed to resolve to; the clause is not looked at.
    QoInfoset_InformationItem at = item;
    // A reference read from a schema document comes with the attribute that writes it (ref, type,
    // base, ...) as its node: the line shows and leads to that attribute as it does an item.
    if (at.IsNull() && node != nullptr && node != GetUnknownNodeMarker() && node->IsAttribute())
        at = QoInfoset_InformationItem::FromAttributeNode(node);
    // The plain value is the last resort, for a record with neither an item nor an attribute node.
    // With an attribute, the symbol joins the place, the value and the detail; any other item is
    // simply wrapped.
    QoSymbol shown = value;
    if (!at.IsNull())
        shown = at.IsOfType(QoInfoset_InformationItem::GetAttributeItemType())
                    ? MakeItemValueSymbol(at, QoSymbol(), value, detail)
                    : qs::Wrap(at);
    // Set by each case of the switch, and the default returns, so it is not null when the subject
    // is assigned.
    QoXMLValidatorCommonMessageInfo* info = nullptr;
    // The numbers are an agreement with the code that raises the record: 1 type, 2 attribute, 3
    // element, 4 attribute group, 5 model group definition. A new number needs a case here, or its
    // records are passed on.
    switch (number)
    {
    case 1:
        info = &qs::Build<QoXMLValidatorErrorMsgMAIN_undefined_type>(context, *this, shown);
        break;
    case 2:
        info = &qs::Build<QoXMLValidatorErrorMsgMAIN_undefined_attribute>(context, *this, shown);
        break;
    case 3:
        info = &qs::Build<QoXMLValidatorErrorMsgMAIN_undefined_element>(context, *this, shown);
        break;
    case 4:
        info = &qs::Build<QoXMLValidatorErrorMsgMAIN_undefined_attribute_group>(context, *this, shown);
        break;
    case 5:
        info = &qs::Build<QoXMLValidatorErrorMsgMAIN_undefined_model_group_definition>(context, *this, shown);
        break;
    // An unknown number builds nothing, so the record goes on with the context unchanged.
    default:
        return true;
    }
    // Argument and subject are the same symbol, so the line is about the reference that failed and
    // leads to where it is written.
    info->Subject = shown;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_VersionNum(QoXMLValidatorAnalysisContext& context) const
{
    // The record's value is the only argument, the version text as it was found.
    if (!qs::Is(*this, u""))
        return true;
    qs::Build<QO_SCHEMA_MSG(VersionNum)>(context, *this, value);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_invalidTargetNamespace(
    QoXMLValidatorAnalysisContext& context) const
{
    if (!qs::Is(*this, u""))
        return true;
    // The message class is named valid_targetNamespace, unlike the kind, so the usual match
    // between the two names does not hold here.
    qs::Build<QO_SCHEMA_MSG(valid_targetNamespace)>(context, *this, value);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_schemaLocation(QoXMLValidatorAnalysisContext& context) const
{
    // For "schema-loc.4" the value is not shown; whether it is null decides which attribute is
    // named. Null stands for noNamespaceSchemaLocation, anything else for schemaLocation. For
    // "pairs" the value itself is the argument.
    if (qs::Is(*this, u"schema-loc.4"))
        qs::Build<QO_SCHEMA_MSG(schemaLocation_schema_loc_4)>(
            context, *this, QoSymbol(value.IsNull() ? u"noNamespaceSchemaLocation" : u"schemaLocation"));
    else if (qs::Is(*this, u"pairs"))
        qs::Build<QO_SCHEMA_MSG(schemaLocation_pairs)>(context, *this, value);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_src_simple_type(QoXMLValidatorAnalysisContext& context) const
{
    // Clauses "2" and "3" need the type definition alone; "4" also has to show the member type
    // through which a union comes back to itself.
    const QoSymbol& c1 = qs::C1(*this);
    if (qs::Is(*this, u"2"))
        qs::Build<QO_SCHEMA_MSG(src_simple_type_2)>(context, *this, c1);
    else if (qs::Is(*this, u"3"))
        qs::Build<QO_SCHEMA_MSG(src_simple_type_3)>(context, *this, c1);
    else if (qs::Is(*this, u"4"))
    {
        // Without a value the member is shown by its use inside the union element of c1. With one,
        // it is a link to the definition of c2 that bears the value's text. The same symbol is
        // argument and subject.
        const QoSymbol shown = value.IsNull() ? MakeUsageLinkRefSymbol(qs::C2(*this), c1, {u"union"})
                                              : MakeGotoDefSymbol(qs::C2(*this), qs::Val(value));
        qs::Build<QO_SCHEMA_MSG(src_simple_type_4)>(context, *this, shown, c1).Subject = shown;
    }
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_st_restrict_facets(QoXMLValidatorAnalysisContext& context) const
{
    // Both clauses take the same two components in the same order, so only the sentence differs.
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(st_restrict_facets_1)>(context, *this, qs::C1(*this), qs::C2(*this));
    else if (qs::Is(*this, u"2"))
        qs::Build<QO_SCHEMA_MSG(st_restrict_facets_2)>(context, *this, qs::C1(*this), qs::C2(*this));
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_st_props_correct(QoXMLValidatorAnalysisContext& context) const
{
    // c1 is the type definition the record is about, and it comes after the offending type in all
    // four messages except "3", where c2 follows it.
    const QoSymbol& c1 = qs::C1(*this);
    // The other type: a member, a base or an item type. In clause "3" it is the type that forbids
    // the derivation. AttributeOrDefault then looks for the reason: if c2 writes no final
    // attribute but its schema has finalDefault="restriction", that default is what the message
    // shows.
    const QoSymbol& c2 = qs::C2(*this);
    // A member or base that no simple type definition answers (no simple type, or a chain of bases
    // that comes back to itself) is named by the QName as the schema writes it.
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(st_props_correct_1)>(context, *this, c2.IsNull() ? qs::Val(value) : c2, c1);
    else if (qs::Is(*this, u"2"))
    {
        // The link goes from c1 to c2 by way of the base attribute of its restriction element. It
        // is the subject in either case, while the argument changes to the written name when c2 is
        // empty.
        const QoSymbol shown = MakeUsageLinkRefSymbol(c2, c1, {u"restriction", u"@base"});
        qs::Build<QO_SCHEMA_MSG(st_props_correct_2)>(context, *this, c2.IsNull() ? qs::Val(value) : shown, c1)
            .Subject = shown;
    }
    else if (qs::Is(*this, u"2.list"))
    {
        // The same for a list: the path names the itemType attribute of the list element in c1.
        const QoSymbol shown = MakeUsageLinkRefSymbol(c2, c1, {u"list", u"@itemType"});
        qs::Build<QO_SCHEMA_MSG(st_props_correct_2_list)>(context, *this, shown, c1).Subject = shown;
    }
    else if (qs::Is(*this, u"3"))
        qs::Build<QO_SCHEMA_MSG(st_props_correct_3)>(
            context, *this, qs::WrapOrNothing(qs::AttributeOrDefault(c2, u"final", u"finalDefault")), c1, c2);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_src_pattern_valid(QoXMLValidatorAnalysisContext& context) const
{
    // Every clause of the kind is one message about the pattern facet.
    const QoSymbol shown = qs::Val(qs::C1(*this));
    // The pattern's value, not the facet, is both the argument and the subject, so the line is
    // about the regular expression itself.
    qs::Build<QO_SCHEMA_MSG(src_pattern)>(context, *this, shown).Subject = shown;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_src_single_facet_value(
    QoXMLValidatorAnalysisContext& context) const
{
    // The two components are passed as the record has them, the one it is about first.
    if (!qs::Is(*this, u""))
        return true;
    qs::Build<QO_SCHEMA_MSG(src_single_facet_value)>(context, *this, qs::C1(*this), qs::C2(*this));
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_src_union_memberTypes_or_simpleTypes(
    QoXMLValidatorAnalysisContext& context) const
{
    if (!qs::Is(*this, u""))
        return true;
    // The type definition is enough: the conflict or gap is between parts of its own union
    // element.
    qs::Build<QO_SCHEMA_MSG(src_union_memberTypes_or_simpleTypes)>(context, *this, qs::C1(*this));
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cos_list_of_atomic(QoXMLValidatorAnalysisContext& context) const
{
    // The record brings only the list type; what is wrong with it has to be looked up in the type
    // itself.
    if (!qs::Is(*this, u""))
        return true;
    const QoSymbol& c1 = qs::C1(*this);
    // The item type is read from c1 by ItemTypeOf, which gives an empty symbol if c1 is no simple
    // type. The link places it at the itemType attribute of the list element.
    const QoSymbol shown = MakeUsageLinkRefSymbol(qs::ItemTypeOf(c1), c1, {u"list", u"@itemType"});
    qs::Build<QO_SCHEMA_MSG(cos_list_of_atomic)>(context, *this, c1, shown).Subject = shown;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cos_no_circular_unions(
    QoXMLValidatorAnalysisContext& context) const
{
    if (!qs::Is(*this, u""))
        return true;
    const QoSymbol& c1 = qs::C1(*this);
    // Here the record's value is the member type that closes the circle. The link places it at the
    // memberTypes attribute of the union element in c1.
    const QoSymbol shown = MakeUsageLinkRefSymbol(value, c1, {u"union", u"@memberTypes"});
    qs::Build<QO_SCHEMA_MSG(cos_no_circular_unions)>(context, *this, c1, shown).Subject = shown;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_totalDigits_valid_restriction(
    QoXMLValidatorAnalysisContext& context) const
{
    if (!qs::Is(*this, u""))
        return true;
    // Written out by hand, this passes the same arguments as pattern P5b and sets the same subject
    // as FacetCase. A change to the argument order there has to be repeated here.
    const QoSymbol& f1 = qs::C1(*this);
    const QoSymbol& f2 = qs::C2(*this);
    qs::Build<QO_SCHEMA_MSG(totalDigits_valid_restriction)>(context, *this, f1, qs::Val(f1),
                                                            qs::FacetType(f1), qs::Val(f2), qs::FacetType(f2))
        .Subject = qs::Val(f1);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_whiteSpace_valid_restriction(
    QoXMLValidatorAnalysisContext& context) const
{
    // Both clauses pass the P5b arguments and take the value of f1 as the subject; only the
    // message class differs.
    const QoSymbol& f1 = qs::C1(*this);
    const QoSymbol& f2 = qs::C2(*this);
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(whiteSpace_valid_restriction_1)>(
            context, *this, f1, qs::Val(f1), qs::FacetType(f1), qs::Val(f2), qs::FacetType(f2))
            .Subject = qs::Val(f1);
    else if (qs::Is(*this, u"2"))
        qs::Build<QO_SCHEMA_MSG(whiteSpace_valid_restriction_2)>(
            context, *this, f1, qs::Val(f1), qs::FacetType(f1), qs::Val(f2), qs::FacetType(f2))
            .Subject = qs::Val(f1);
    else
        return true;
    return false;
}

// ---- declarations, attribute groups and model groups ----

bool QoXMLValidatorException::Analyze_Schema_ag_props_correct(QoXMLValidatorAnalysisContext& context) const
{
    // In clause "3" the value is followed by the component it refers to, which ReferencedComponent
    // leaves empty when the value is not a validation component. The attribute group or type
    // stands last in both messages.
    if (qs::Is(*this, u"2"))
        qs::Build<QO_SCHEMA_MSG(ag_props_correct_2)>(context, *this, value, qs::C1(*this));
    else if (qs::Is(*this, u"3"))
        qs::Build<QO_SCHEMA_MSG(ag_props_correct_3)>(context, *this, value, qs::ReferencedComponent(value),
                                                     qs::C1(*this));
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cos_all_limited(QoXMLValidatorAnalysisContext& context) const
{
    // The extension has a clause of its own because its message names two components instead of
    // one.
    if (qs::Is(*this, u"1"))
        qs::Build<QO_SCHEMA_MSG(cos_all_limited_1)>(context, *this, qs::C1(*this));
    else if (qs::Is(*this, u"1-extension"))
        qs::Build<QO_SCHEMA_MSG(cos_all_limited_1_extension)>(context, *this, qs::C1(*this), qs::C2(*this));
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cos_element_consistent(
    QoXMLValidatorAnalysisContext& context) const
{
    // Every clause: the two declarations that disagree.
    qs::Build<QoXMLValidatorErrorMsgMAIN_element_declarations_consistent>(context, *this, value, detail);
    // The clause is not looked at, so a record of this kind is claimed in each case.
    return false;
}

// ---- the dispatch ----

namespace
{
using SchemaAnalyser = bool (QoXMLValidatorException::*)(QoXMLValidatorAnalysisContext&) const;

// The range is used three times: for the size of the table, for the offset of a kind in it, and
// for the test in AnalyzeSchemaValidation. Changing it here keeps the three in step.
constexpr int32_t kFirstSchemaKind = 60;
// The last kind is included, hence the 1 added in the table's size: 190 - 60 + 1 = 131 slots.
constexpr int32_t kLastSchemaKind = 190;

// Kind less 60 to its analyser; null passes the record on.
const std::array<SchemaAnalyser, kLastSchemaKind - kFirstSchemaKind + 1>& SchemaAnalysers()
{
    // The table is built once, on the first call, and is constant afterwards. The language makes
    // the initialisation of a local static run once even if several threads arrive together.
    static const auto table = []
    {
        // The empty braces set each slot to null. This is needed because the kinds without an
        // entry below are recognised by that null.
        std::array<SchemaAnalyser, kLastSchemaKind - kFirstSchemaKind + 1> t{};
        // Turns a kind into its slot: kind 60 goes to slot 0, kind 190 to slot 130. The index is
        // not checked, so a kind outside the range must not be entered here. A second entry for
        // the same kind would silently replace the first.
        const auto set = [&t](int32_t kind, SchemaAnalyser analyser)
        { t[kind - kFirstSchemaKind] = analyser; };
        using E = QoXMLValidatorException;
        set(k_Schema_cvc_assess_attr, &E::Analyze_Schema_cvc_assess_attr);
        set(k_Schema_cvc_id, &E::Analyze_Schema_cvc_id);
        set(k_Schema_cvc_particle, &E::Analyze_Schema_cvc_particle);
        set(k_Schema_cvc_resolve_instance, &E::Analyze_Schema_cvc_resolve_instance);
        set(k_Schema_cvc_wildcard, &E::Analyze_Schema_cvc_wildcard);
        set(k_Schema_schema_reference, &E::Analyze_Schema_schema_reference);
        set(k_Schema_src_attribute, &E::Analyze_Schema_src_attribute);
        set(k_Schema_src_attribute_group, &E::Analyze_Schema_src_attribute_group);
        set(k_Schema_src_ct, &E::Analyze_Schema_src_ct);
        set(k_Schema_src_element, &E::Analyze_Schema_src_element);
        set(k_Schema_src_expredef, &E::Analyze_Schema_src_expredef);
        set(k_Schema_src_import, &E::Analyze_Schema_src_import);
        set(k_Schema_src_include, &E::Analyze_Schema_src_include);
        set(k_Schema_src_qname, &E::Analyze_Schema_src_qname);
        set(k_Schema_src_redefine, &E::Analyze_Schema_src_redefine);
        set(k_Schema_a_props_correct, &E::Analyze_Schema_a_props_correct);
        set(k_Schema_cos_nonambig, &E::Analyze_Schema_cos_nonambig);
        set(k_Schema_ct_props_correct, &E::Analyze_Schema_ct_props_correct);
        set(k_Schema_e_props_correct, &E::Analyze_Schema_e_props_correct);
        set(k_Schema_mgd_props_correct, &E::Analyze_Schema_mgd_props_correct);
        set(k_Schema_mg_props_correct, &E::Analyze_Schema_mg_props_correct);
        set(k_Schema_no_xmlns, &E::Analyze_Schema_no_xmlns);
        set(k_Schema_no_xsi, &E::Analyze_Schema_no_xsi);
        set(k_Schema_p_props_correct, &E::Analyze_Schema_p_props_correct);
        set(k_Schema_range_ok, &E::Analyze_Schema_range_ok);
        set(k_Schema_rcase_NameAndTypeOK, &E::Analyze_Schema_rcase_NameAndTypeOK);
        set(k_Schema_rcase_NSRecurseCheckCardinality, &E::Analyze_Schema_rcase_NSRecurseCheckCardinality);
        set(k_Schema_rcase_Recurse, &E::Analyze_Schema_rcase_Recurse);
        set(k_Schema_sch_props_correct, &E::Analyze_Schema_sch_props_correct);
        set(k_Schema_cvc_datatype_valid, &E::Analyze_Schema_cvc_datatype_valid);
        set(k_Schema_cos_applicable_facets, &E::Analyze_Schema_cos_applicable_facets);
        set(k_Schema_enumeration_required_notation, &E::Analyze_Schema_enumeration_required_notation);
        set(k_Schema_fractionDigits_totalDigits, &E::Analyze_Schema_fractionDigits_totalDigits);
        set(k_Schema_fractionDigits_valid_restriction, &E::Analyze_Schema_fractionDigits_valid_restriction);
        set(k_Schema_length_minLength_maxLength, &E::Analyze_Schema_length_minLength_maxLength);
        set(k_Schema_length_valid_restriction, &E::Analyze_Schema_length_valid_restriction);
        set(k_Schema_maxExclusive_valid_restriction, &E::Analyze_Schema_maxExclusive_valid_restriction);
        set(k_Schema_maxInclusive_maxExclusive, &E::Analyze_Schema_maxInclusive_maxExclusive);
        set(k_Schema_maxInclusive_valid_restriction, &E::Analyze_Schema_maxInclusive_valid_restriction);
        set(k_Schema_maxLength_valid_restriction, &E::Analyze_Schema_maxLength_valid_restriction);
        set(k_Schema_minExclusive_less_than_equal_to_maxExclusive,
            &E::Analyze_Schema_minExclusive_less_than_equal_to_maxExclusive);
        set(k_Schema_minExclusive_less_than_maxInclusive,
            &E::Analyze_Schema_minExclusive_less_than_maxInclusive);
        set(k_Schema_minExclusive_valid_restriction, &E::Analyze_Schema_minExclusive_valid_restriction);
        set(k_Schema_minInclusive_less_than_equal_to_maxInclusive,
            &E::Analyze_Schema_minInclusive_less_than_equal_to_maxInclusive);
        set(k_Schema_minInclusive_less_than_maxExclusive,
            &E::Analyze_Schema_minInclusive_less_than_maxExclusive);
        set(k_Schema_minInclusive_minExclusive, &E::Analyze_Schema_minInclusive_minExclusive);
        set(k_Schema_minInclusive_valid_restriction, &E::Analyze_Schema_minInclusive_valid_restriction);
        set(k_Schema_minLength_less_than_equal_to_maxLength,
            &E::Analyze_Schema_minLength_less_than_equal_to_maxLength);
        set(k_Schema_minLength_valid_restriction, &E::Analyze_Schema_minLength_valid_restriction);
        set(k_Schema_src_resolve, &E::Analyze_Schema_src_resolve);
        set(k_Schema_VersionNum, &E::Analyze_Schema_VersionNum);
        set(k_Schema_invalidTargetNamespace, &E::Analyze_Schema_invalidTargetNamespace);
        set(k_Schema_schemaLocation, &E::Analyze_Schema_schemaLocation);
        set(k_Schema_src_simple_type, &E::Analyze_Schema_src_simple_type);
        set(k_Schema_st_restrict_facets, &E::Analyze_Schema_st_restrict_facets);
        set(k_Schema_st_props_correct, &E::Analyze_Schema_st_props_correct);
        set(k_Schema_src_pattern_valid, &E::Analyze_Schema_src_pattern_valid);
        set(k_Schema_src_single_facet_value, &E::Analyze_Schema_src_single_facet_value);
        set(k_Schema_src_union_memberTypes_or_simpleTypes,
            &E::Analyze_Schema_src_union_memberTypes_or_simpleTypes);
        set(k_Schema_cos_list_of_atomic, &E::Analyze_Schema_cos_list_of_atomic);
        set(k_Schema_cos_no_circular_unions, &E::Analyze_Schema_cos_no_circular_unions);
        set(k_Schema_totalDigits_valid_restriction, &E::Analyze_Schema_totalDigits_valid_restriction);
        set(k_Schema_whiteSpace_valid_restriction, &E::Analyze_Schema_whiteSpace_valid_restriction);
        set(k_Schema_ag_props_correct, &E::Analyze_Schema_ag_props_correct);
        set(k_Schema_cos_all_limited, &E::Analyze_Schema_cos_all_limited);
        set(k_Schema_cos_element_consistent, &E::Analyze_Schema_cos_element_consistent);
        set(k_Schema_cvc_attribute, &E::Analyze_Schema_cvc_attribute);
        set(k_Schema_cvc_au, &E::Analyze_Schema_cvc_au);
        set(k_Schema_cvc_complex_type, &E::Analyze_Schema_cvc_complex_type);
        set(k_Schema_cvc_elt, &E::Analyze_Schema_cvc_elt);
        set(k_Schema_cvc_identity_constraint, &E::Analyze_Schema_cvc_identity_constraint);
        set(k_Schema_cvc_model_group, &E::Analyze_Schema_cvc_model_group);
        set(k_Schema_cvc_type, &E::Analyze_Schema_cvc_type);
        set(k_Schema_cvc_wildcard_namespace, &E::Analyze_Schema_cvc_wildcard_namespace);
        set(k_Schema_cos_valid_default, &E::Analyze_Schema_cos_valid_default);
        set(k_Schema_au_props_correct, &E::Analyze_Schema_au_props_correct);
        set(k_Schema_c_fields_xpaths, &E::Analyze_Schema_c_fields_xpaths);
        set(k_Schema_cos_ct_derived_ok, &E::Analyze_Schema_cos_ct_derived_ok);
        set(k_Schema_cos_ct_extends, &E::Analyze_Schema_cos_ct_extends);
        set(k_Schema_cos_equiv_derived_ok_rec, &E::Analyze_Schema_cos_equiv_derived_ok_rec);
        set(k_Schema_cos_st_derived_ok, &E::Analyze_Schema_cos_st_derived_ok);
        set(k_Schema_cos_st_restricts, &E::Analyze_Schema_cos_st_restricts);
        set(k_Schema_c_props_correct, &E::Analyze_Schema_c_props_correct);
        set(k_Schema_c_selector_xpath, &E::Analyze_Schema_c_selector_xpath);
        set(k_Schema_derivation_ok_restriction, &E::Analyze_Schema_derivation_ok_restriction);
        set(k_Schema_rcase_NSSubset, &E::Analyze_Schema_rcase_NSSubset);
        set(k_Schema_enumeration_valid_restriction, &E::Analyze_Schema_enumeration_valid_restriction);
        return t;
    }();
    // The reference stays good after the return, as the static table lives on to the end of the
    // program.
    return table;
}
} // namespace

// The entry point for the schema kinds: it finds the analyser by the record's kind and hands over
// the context. A new analyser needs its line in SchemaAnalysers; without it the records of its
// kind are passed on unexplained.
bool QoXMLValidatorException::AnalyzeSchemaValidation(QoXMLValidatorAnalysisContext& context) const
{
    // This has to stand before the lookup. A kind of 59 would give -1, which the cast to size_t
    // turns into a huge index, and the array's operator does not check it.
    if (kind < kFirstSchemaKind || kind > kLastSchemaKind)
        return true;
    const SchemaAnalyser analyser = SchemaAnalysers()[static_cast<size_t>(kind - kFirstSchemaKind)];
    // The null test comes first and stops the evaluation, as a null member pointer must not be
    // called. A kind in the range without an analyser thus counts as not handled; otherwise the
    // analyser's own answer is returned.
    return analyser == nullptr || (this->*analyser)(context);
}

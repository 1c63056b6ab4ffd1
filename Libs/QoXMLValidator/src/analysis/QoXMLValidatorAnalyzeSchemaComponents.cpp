// The analysers of the records raised while a schema's components are checked: value constraints of
// attribute uses, identity-constraint XPaths and references, type derivations, substitution groups,
// wildcard subsets and enumerations that the base type does not accept. Each picks the message by the
// record's clause; the derivation lines add the annotations of the base and the derived type.

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisContext.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorAnalysisRows.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorArgumentSymbols.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorComponentConstraints.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorErrorMsg.h"
#include "Libs/QoXMLValidator/src/analysis/QoXMLValidatorInstanceAnalysis.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidationComponent.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorExceptionKind.h"
#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_AttributeUse.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_IdentityConstraintDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLData.h"

namespace qoschemacomponentanalysis
{
using qoanalysis::Build;

constexpr auto& Is = qoanalysis::ClauseIs;

const QoSymbol& C1(const QoXMLValidatorException& r)
{
    return qoanalysis::ComponentOf(r);
}

const QoSymbol& C2(const QoXMLValidatorException& r)
{
    return r.secondComponent;
}

using qoconstraintanalysis::AsComponent;
using qoconstraintanalysis::AttributeOrDefault;
using qoconstraintanalysis::BaseType;
using qoconstraintanalysis::DefiningItem;

uint32_t DerivationMethodOf(const QoSymbol& type)
{
    if (const QoXMLVal_ComplexTypeDefinitionImpl* ct = AsComplexType(type))
        return ct->GetDerivationMethod();
    if (const QoXMLVal_SimpleTypeDefinitionImpl* st = AsSimpleType(type))
        return st->GetDerivationMethod();
    return 0;
}

const char16_t* ContentStep(const QoSymbol& type)
{
    const QoXMLVal_ComplexTypeDefinitionImpl* ct = AsComplexType(type);
    return ct && ct->HasComplexContent() ? u"complexContent" : u"simpleContent";
}

// The first child element of a schema element with the local name; null without one.
const QoXMLData* SchemaChild(const QoXMLData* parent, std::u16string_view localName)
{
    if (parent == nullptr)
        return nullptr;
    for (QoXMLDataChildPos pos = parent->BeginChildren(); pos != nullptr && !parent->IsEnd(pos); pos = pos->next)
        if (pos->node != nullptr && pos->node->IsElement() && pos->node->GetLocalName() != nullptr &&
            localName == pos->node->GetLocalName())
            return pos->node;
    return nullptr;
}

// The base type shown where the derived type's definition refers to it: its content element, the
// restriction element in that and its base attribute, as far as the definition writes them. The
// content element is the one the definition writes, which need not be the base type's kind of
// content; a restriction of anyType may be implicit, with no restriction element or no content
// element at all. A type read from no element keeps the steps the base type's content gives.
QoSymbol RestrictionBaseReference(const QoSymbol& base, const QoSymbol& derived)
{
    const QoXMLVal_SchemaComponentImpl* d = AsComponent(derived);
    const QoXMLData* definition = d != nullptr ? d->node : nullptr;
    if (definition == nullptr)
        return MakeUsageLinkRefSymbol(base, derived, {ContentStep(base), u"restriction", u"@base"});
    const char16_t* content = u"complexContent";
    const QoXMLData* contentElement = SchemaChild(definition, content);
    if (contentElement == nullptr)
    {
        content = u"simpleContent";
        contentElement = SchemaChild(definition, content);
    }
    if (contentElement == nullptr)
        return MakeUsageLinkRefSymbol(base, derived, std::initializer_list<const char16_t*>{});
    const QoXMLData* restriction = SchemaChild(contentElement, u"restriction");
    if (restriction == nullptr)
        return MakeUsageLinkRefSymbol(base, derived, {content});
    if (restriction->FindAttribute(u"base") == nullptr)
        return MakeUsageLinkRefSymbol(base, derived, {content, u"restriction"});
    return MakeUsageLinkRefSymbol(base, derived, {content, u"restriction", u"@base"});
}

// The annotations of the base type, then those of the derived type, each a line of its own.
void AddDerivationAnnotations(QoXMLValidatorAnalysisContext& context, const QoXMLValidatorException& r,
                              const QoSymbol& base, const QoSymbol& derived)
{
    AddAnnotationLine(context, r, AnnotationLine::BaseType, base);
    AddAnnotationLine(context, r, AnnotationLine::DerivedType, derived);
}

// The schema of a component with the schemas it includes, redefines and imports.
std::set<QoXMLVal_SchemaImpl*> SchemasReachedFrom(const QoSymbol& component)
{
    std::set<QoXMLVal_SchemaImpl*> schemas;
    const QoXMLVal_SchemaComponentImpl* c = AsComponent(component);
    auto* schema = c ? dynamic_cast<QoXMLVal_SchemaImpl*>(c->GetSchema()) : nullptr;
    if (schema == nullptr)
        return schemas;
    schemas.insert(schema);
    schemas.insert(schema->GetIncludesClosure().begin(), schema->GetIncludesClosure().end());
    schemas.insert(schema->GetImportsClosure().begin(), schema->GetImportsClosure().end());
    return schemas;
}

// The XPath of a selector or field; an empty one is shown as the empty value of the xpath
// attribute, which it leads to.
QoSymbol XPathShown(const QoSymbol& component)
{
    const QoSymbol text = GetSelectorOrFieldXPath(component);
    if (text.c_str() != nullptr && *text.c_str() != 0)
        return text;
    const QoInfoset_InformationItem element = DefiningItem(AsComponent(component));
    const QoInfoset_InformationItem attribute =
        element.IsNull() ? QoInfoset_InformationItem() : element.FindAttribute(u"xpath", u"");
    return attribute.IsNull() ? MakeValueSymbol(QoSymbol(u""), QoSymbol(), QoSymbol(), QoSymbol())
                              : MakeItemValueSymbol(attribute, QoSymbol(), QoSymbol(), QoSymbol());
}

bool IsBuiltInNotation(const QoSymbol& type)
{
    const QoXMLVal_SimpleTypeDefinitionImpl* t = AsSimpleType(type);
    if (t == nullptr || !t->IsBuiltin())
        return false;
    const QoSymbol& name = t->GetComponentName();
    const QoSymbol& ns = t->GetTargetNamespace();
    return name.c_str() != nullptr && std::u16string_view(name.c_str()) == u"NOTATION" &&
           ns.c_str() != nullptr && std::u16string_view(ns.c_str()) == XMLSchemaNamespace;
}
} // namespace qoschemacomponentanalysis

namespace qsc = qoschemacomponentanalysis;

#define QO_SCHEMA_MSG(name) QoXMLValidatorErrorMsgSchema_##name

// ---- declarations and identity constraints ----

bool QoXMLValidatorException::Analyze_Schema_au_props_correct(QoXMLValidatorAnalysisContext& context) const
{
    if (!qsc::Is(*this, u"2"))
        return true;
    // The use's value constraint against its declaration's: each shown as its kind and its value.
    const QoSymbol& use = qsc::C1(*this);
    const QoXMLVal_AttributeUseImpl* u = AsAttributeUse(use);
    const QoSymbol declaration = u ? u->attributeDeclaration : QoSymbol();
    const QoXMLVal_AttributeDeclarationImpl* d = AsAttributeDeclaration(declaration);
    const QoSymbol uc = u ? u->valueConstraint : QoSymbol();
    const QoSymbol dc = d ? d->valueConstraint : QoSymbol();
    qsc::Build<QO_SCHEMA_MSG(au_props_correct_2)>(context, *this, ValueConstraintVariety(uc),
                                                  ValueConstraintValue(uc), ValueConstraintVariety(dc),
                                                  ValueConstraintValue(dc), declaration);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_c_fields_xpaths(QoXMLValidatorAnalysisContext& context) const
{
    if (!qsc::Is(*this, u"2.1"))
        return true;
    qsc::Build<QO_SCHEMA_MSG(c_fields_xpaths_2_1)>(context, *this, qsc::XPathShown(qsc::C1(*this)));
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_c_selector_xpath(QoXMLValidatorAnalysisContext& context) const
{
    if (!qsc::Is(*this, u"2.1"))
        return true;
    qsc::Build<QO_SCHEMA_MSG(c_selector_xpath_2_1)>(context, *this, qsc::XPathShown(qsc::C1(*this)));
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_c_props_correct(QoXMLValidatorAnalysisContext& context) const
{
    const QoSymbol& keyref = qsc::C1(*this);
    if (qsc::Is(*this, u"1"))
    {
        // The keyref's refer attribute, shown through its value.
        const QoInfoset_InformationItem element =
            QoInfoset_InformationItem::ToElementItem(qoanalysis::ItemOf(*this));
        const QoInfoset_InformationItem refer =
            element.IsNull() ? QoInfoset_InformationItem() : element.FindAttribute(u"refer", u"");
        const QoSymbol shown = MakeItemValueSymbol(refer, QoSymbol(), QoSymbol(), QoSymbol());
        qsc::Build<QO_SCHEMA_MSG(c_props_correct_1)>(context, *this, shown).Subject = shown;
    }
    else if (qsc::Is(*this, u"2"))
    {
        const QoXMLVal_IdentityConstraintDefinitionImpl* k = AsIdentityConstraint(keyref);
        const QoSymbol referenced = k ? k->GetReferencedKey() : QoSymbol();
        const QoXMLVal_IdentityConstraintDefinitionImpl* r = AsIdentityConstraint(referenced);
        const QoSymbol count(QoString::FromUTF8(std::to_string(r ? r->GetFields().size() : 0)).c_str());
        qsc::Build<QO_SCHEMA_MSG(c_props_correct_2)>(context, *this, keyref, referenced, count);
    }
    else
        return true;
    return false;
}

// ---- derivation of types ----

bool QoXMLValidatorException::Analyze_Schema_cos_ct_derived_ok(QoXMLValidatorAnalysisContext& context) const
{
    const QoSymbol& d = qsc::C1(*this);
    const QoSymbol base = qsc::BaseType(d);
    // The type the derivation was tested against; the direct base where the record names none.
    const QoSymbol& tested = qsc::C2(*this).IsNull() ? base : qsc::C2(*this);
    if (qsc::Is(*this, u"1"))
        qsc::Build<QO_SCHEMA_MSG(cos_ct_derived_ok_1)>(
            context, *this, d,
            QoSymbol(qsc::DerivationMethodOf(d) == DerivationRestriction ? u"restriction" : u"extension"),
            base);
    else if (qsc::Is(*this, u"2"))
        qsc::Build<QO_SCHEMA_MSG(cos_ct_derived_ok_2)>(context, *this, d, tested);
    else if (qsc::Is(*this, u"2.3.1"))
        qsc::Build<QO_SCHEMA_MSG(cos_ct_derived_ok_2_3_1)>(context, *this, d, tested);
    else
        return true;
    qsc::AddDerivationAnnotations(context, *this, base, d);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cos_ct_extends(QoXMLValidatorAnalysisContext& context) const
{
    // Every clause: the extension names the base it fails; the clause's own line comes from the copy
    // below the record.
    const QoSymbol& d = qsc::C1(*this);
    const QoSymbol base = qsc::BaseType(d);
    const QoSymbol shown = MakeUsageLinkRefSymbol(base, d, {qsc::ContentStep(d), u"extension", u"@base"});
    qsc::Build<QoXMLValidatorErrorMsgMAIN_no_valid_extension>(context, *this, d, shown).Subject = shown;
    qsc::AddDerivationAnnotations(context, *this, base, d);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_derivation_ok_restriction(
    QoXMLValidatorAnalysisContext& context) const
{
    // Every clause: the derivation names the base it fails where the derived type's definition does.
    const QoSymbol& d = qsc::C1(*this);
    const QoSymbol& base = qsc::C2(*this);
    const QoSymbol shown = qsc::RestrictionBaseReference(base, d);
    qsc::Build<QoXMLValidatorErrorMsgMAIN_no_valid_restriction>(context, *this, d, shown).Subject = shown;
    qsc::AddDerivationAnnotations(context, *this, base, d);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cos_st_derived_ok(QoXMLValidatorAnalysisContext& context) const
{
    const QoSymbol& d = qsc::C1(*this);
    const QoSymbol& base = qsc::C2(*this);
    if (qsc::Is(*this, u"2"))
        qsc::Build<QO_SCHEMA_MSG(cos_st_derived_ok_2)>(context, *this, d, base);
    else if (qsc::Is(*this, u"2.1"))
        qsc::Build<QO_SCHEMA_MSG(cos_st_derived_ok_2_1)>(
            context, *this, qsc::AttributeOrDefault(base, u"final", u"finalDefault"));
    else if (qsc::Is(*this, u"2.2"))
        qsc::Build<QO_SCHEMA_MSG(cos_st_derived_ok_2_2)>(context, *this, d, base);
    else if (qsc::Is(*this, u"2.2.4"))
        qsc::Build<QO_SCHEMA_MSG(cos_st_derived_ok_2_2_4)>(context, *this, d);
    else
        return true;
    qsc::AddDerivationAnnotations(context, *this, base, d);
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cos_st_restricts(QoXMLValidatorAnalysisContext& context) const
{
    // Every clause: the derivation names the base it fails, at the attribute of the derived type's
    // definition that names it.
    const QoSymbol& d = qsc::C1(*this);
    const QoSymbol& base = qsc::C2(*this);
    auto& line = qsc::Build<QoXMLValidatorErrorMsgMAIN_no_valid_restriction>(context, *this);
    QoXMLValidatorCommonMessageInfo& info = line;
    switch (qsc::DerivationMethodOf(d))
    {
    case DerivationList:
        info.Subject = MakeUsageLinkRefSymbol(base, d, {u"list", u"@itemType"});
        break;
    case DerivationUnion:
        info.Subject = MakeUsageLinkRefSymbol(base, d, {u"union", u"@memberTypes"});
        break;
    case DerivationRestriction:
        info.Subject = MakeUsageLinkRefSymbol(base, d, {u"restriction", u"@base"});
        break;
    default:
        break;
    }
    line.SetArguments(d, info.Subject);
    qsc::AddDerivationAnnotations(context, *this, base, d);
    // A subject that leads nowhere gives way to the derived type.
    if (info.Subject.IsNull() || info.Subject.GetXMLData() == nullptr)
        info.Subject = d;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_cos_equiv_derived_ok_rec(
    QoXMLValidatorAnalysisContext& context) const
{
    // The head of the substitution group and the member that may not stand for it.
    const QoSymbol& head = qsc::C1(*this);
    const QoSymbol& member = qsc::C2(*this);
    if (qsc::Is(*this, u"2.1"))
        qsc::Build<QO_SCHEMA_MSG(cos_equiv_derived_ok_rec_2_1)>(
            context, *this, qsc::AttributeOrDefault(head, u"block", u"blockDefault"));
    else if (qsc::Is(*this, u"2.2"))
        qsc::Build<QO_SCHEMA_MSG(cos_equiv_derived_ok_rec_2_2)>(context, *this, member, head);
    else if (qsc::Is(*this, u"2.3"))
        qsc::Build<QO_SCHEMA_MSG(cos_equiv_derived_ok_rec_2_3)>(context, *this, ReferencedComponentOf(member),
                                                                member, head);
    else
        return true;
    return false;
}

// ---- wildcards and enumerations ----

bool QoXMLValidatorException::Analyze_Schema_rcase_NSSubset(QoXMLValidatorAnalysisContext& context) const
{
    // The value is the derived wildcard, the detail the base's.
    if (qsc::Is(*this, u"2"))
        qsc::Build<QO_SCHEMA_MSG(rcase_NSSubset_2)>(context, *this, value, detail);
    else if (qsc::Is(*this, u"3"))
        qsc::Build<QO_SCHEMA_MSG(rcase_NSSubset_3)>(context, *this, value, GetProcessContentsSymbol(value),
                                                    GetProcessContentsSymbol(detail), detail);
    else
        return true;
    return false;
}

bool QoXMLValidatorException::Analyze_Schema_enumeration_valid_restriction(
    QoXMLValidatorAnalysisContext& context) const
{
    if (!qsc::Is(*this, u""))
        return true;
    const QoSymbol& facet = qsc::C1(*this);
    auto& line = qsc::Build<QO_SCHEMA_MSG(enumeration_valid_restriction)>(context, *this);
    // The lines of the records below point at the facet.
    context.contextSymbol = facet;
    const QoXMLVal_FacetImpl* f = AsFacet(facet);
    const QoSymbol owner = f && f->ownerType ? HoldSymbol(f->ownerType) : QoSymbol();
    const QoSymbol base = qsc::BaseType(owner);
    const QoSymbol shown = MakeValueSymbol(facet, QoSymbol(), QoSymbol(), QoSymbol());
    line.SetArguments(shown, base);
    if (qsc::IsBuiltInNotation(base))
    {
        // The notations the value could have named: those of the facet's schema and the schemas it
        // reaches.
        QoSymbol notations = QoSymbol::MakeSet(QoSymbol());
        for (QoXMLVal_SchemaImpl* schema : qsc::SchemasReachedFrom(facet))
        {
            const QoXMLVal_Schema handle(HoldSymbol(schema));
            const QoSymbol& declared = handle.GetNotations();
            if (declared.IsNull())
                continue;
            for (QoSymbol::Iterator it(declared.NewIteratorImpl()); it.IsValid(); it.Next())
                notations.SetInsert(it.GetCurrent(), true);
        }
        qoanalysis::AppendChildLine<QO_SCHEMA_MSG(enumeration_valid_restriction_notation_cause)>(
            context, *this, notations);
    }
    line.Subject = shown;
    return false;
}

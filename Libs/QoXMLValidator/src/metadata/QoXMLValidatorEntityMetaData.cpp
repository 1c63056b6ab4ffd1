// Entity, notation and annotation metadata beyond names, and the foreign attributes of a schema
// component.

#include <string_view>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/metadata/QoXMLValidatorMetaData.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SimpleTypeDefinition.h"
#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_EntityDecl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"

namespace qometadata_detail
{
std::u16string_view MetaView(const QoSymbol& s);
QoString ToQoString(std::u16string_view text);
QoXMLVal_SchemaComponentImpl* AsSchemaComponent(const QoSymbol& s);
}
using namespace qometadata_detail;

// A particle stands for its term, so the attributes read are those of the element, group or
// wildcard inside it. The scan goes over the node's child list, where attributes stand among the
// other children. The result is 0 both for a component with no schema node and for one with no
// foreign attribute, and the list is emptied in either case.
size_t QoXMLValidatorMetaData::Impl::GetForeignAttributes(std::vector<QoXMLData*>& out) const
{
    out.clear();
    QoSymbol c = component;
    if (const QoXMLVal_ParticleImpl* p = AsParticle(component))
        c = p->term;
    const QoXMLVal_SchemaComponentImpl* schema = AsSchemaComponent(c);
    QoXMLData* node = schema ? schema->node : nullptr;
    if (!node)
        return 0;
    for (QoXMLDataChildEntry* pos = node->BeginChildren(); pos && !node->IsEnd(pos); pos = pos->next)
    {
        QoXMLData* a = pos->node;
        if (!a || !a->IsAttribute() || QoXMLData::IsNamespaceDeclarationName(a->GetName()))
            continue;
        // A missing namespace becomes the empty view, so one test drops unqualified attributes
        // such as name or type, which are the schema's own vocabulary. What is left is qualified
        // by a namespace other than the schema one.
        const std::u16string_view ns = a->GetNamespaceURI() ? a->GetNamespaceURI() : u"";
        if (!ns.empty() && ns != u"http://www.w3.org/2001/XMLSchema")
            out.push_back(a);
    }
    return out.size();
}

// ---- entities ----

bool QoXMLValidatorEntityImpl::IsInternal() const
{
    const QoXMLVal_EntityDeclImpl* e = GetEntityDecl(component);
    return e && e->IsInternal();
}

bool QoXMLValidatorEntityImpl::IsParsed() const
{
    const QoXMLVal_EntityDeclImpl* e = GetEntityDecl(component);
    return e && e->IsParsed();
}

// An external entity is loaded on demand, so this read can change the declaration behind the
// component and can take time. A failed load is swallowed and gives the empty string, the same
// answer as for an entity whose text is empty.
QoString QoXMLValidatorEntityImpl::GetValue() const
{
    QoXMLVal_EntityDeclImpl* e = GetEntityDecl(component);
    if (!e)
        return QoString();
    // Predefined entities leave here, before the internal/external test, so no load is tried for
    // them.
    if (e->IsPredefined())
        return GetValueText();
    try
    {
        if (!e->IsInternal())
            e->LoadExternal(e->IsCheckPending());
        const QoSymbol value = GetEntityValue(component);
        return ToQoString(MetaView(value));
    }
    catch (const QoXMLValidatorException&)
    {
        return QoString();
    }
}

QoString QoXMLValidatorEntityImpl::GetSystemId() const
{
    const QoXMLVal_EntityDeclImpl* e = GetEntityDecl(component);
    return e ? ToQoString(MetaView(e->GetSystemLiteral())) : QoString();
}

QoString QoXMLValidatorEntityImpl::GetPublicId() const
{
    const QoXMLVal_EntityDeclImpl* e = GetEntityDecl(component);
    return e ? ToQoString(MetaView(e->GetPublicLiteral())) : QoString();
}

QoString QoXMLValidatorEntityImpl::GetNotationName() const
{
    // The cast below needs this kind test: a component of another class, a parameter entity's for
    // example, has no notation name to give and answers with the empty string.
    if (!component.GetPointer() || !component.IsKindOf(QoXMLVal_GEDeclImpl::GetGEDeclClass()))
        return QoString();
    return ToQoString(MetaView(static_cast<const QoXMLVal_GEDeclImpl*>(component.GetPointer())->GetNotationName()));
}

// ---- notations ----

QoXMLValidatorMetaData QoXMLValidatorNotationImpl::GetAnnotation() const
{
    // Schema notations keep no annotation of their own: the object stands for an empty one.
    if (component.GetPointer() && component.IsKindOf(QoXMLVal_NotationImpl::GetNotationClass()))
        return new QoXMLValidatorAnnotationImpl(QoSymbol(), GetValidator());
    // Other components give a null handle, which a caller can tell from the empty annotation
    // object made above.
    return QoXMLValidatorMetaData();
}

// ---- annotations ----

namespace
{
const QoXMLVal_AnnotationImpl* AnnotationComponent(const QoSymbol& s)
{
    return s.GetPointer() && s.IsKindOf(QoXMLVal_AnnotationImpl::GetAnnotationClass())
               ? static_cast<const QoXMLVal_AnnotationImpl*>(s.GetPointer())
               : nullptr;
}
} // namespace

QoSymbol QoXMLValidatorAnnotationImpl::GetName() const
{
    QoSymbol name;
    if (component.GetPointer())
        component.GetNameText(name);
    return name;
}

// Appends to the caller's list and returns the size of the whole list, not the number added: 2
// nodes already there and 3 app-info nodes here give 5. The nodes stay in the schema document; the
// list gets their pointers.
size_t QoXMLValidatorAnnotationImpl::GetAppInfo(std::vector<QoXMLData*>* out) const
{
    const QoXMLVal_AnnotationImpl* a = AnnotationComponent(component);
    if (!out || !a)
        return 0;
    out->insert(out->end(), a->appinfos.begin(), a->appinfos.end());
    return out->size();
}

size_t QoXMLValidatorAnnotationImpl::GetDocumentation(std::vector<QoXMLData*>* out) const
{
    const QoXMLVal_AnnotationImpl* a = AnnotationComponent(component);
    if (!out || !a)
        return 0;
    out->insert(out->end(), a->documentations.begin(), a->documentations.end());
    return out->size();
}

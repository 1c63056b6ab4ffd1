#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ContentQueries.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "Libs/QoXMLValidator/src/schema/QoXMLVal_SchemaValidator_1_0.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ComplexTypeDefinition.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ElementDeclaration.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Wildcard.h"
#include "Libs/qocore/QoSymbolSetImpl.h"

namespace
{
std::u16string Text(const QoSymbol& s)
{
    return s.GetPointer() && s.c_str() ? std::u16string(s.c_str()) : std::u16string();
}

class ParticleCollector
{
public:
    ParticleCollector(const QoXMLVal_ComplexTypeDefinitionImpl& type, bool includeWildcards, bool sorted)
        : type(type), includeWildcards(includeWildcards), sorted(sorted)
    {
    }

    void Walk(const QoSymbol& particle, uint32_t depth)
    {
        QoXMLVal_ParticleImpl* p = AsParticle(particle);
        if (!p || depth > 1024)
            return;
        if (QoXMLVal_ModelGroupImpl* group = AsModelGroup(p->term))
        {
            for (const QoSymbol& member : group->GetParticles())
                Walk(member, depth + 1);
        }
        else if (QoXMLVal_ElementDeclarationImpl* d = AsElementDeclaration(p->term))
        {
            if (!d->IsAbstract() && taken.insert(d).second)
                out.push_back(particle);
            std::vector<QoXMLVal_ElementDeclarationImpl*> members;
            for (const QoSymbol& m : SymbolMembers(d->GetSubstitutionGroup(true)))
                if (QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(m))
                    members.push_back(e);
            AppendNew(members, *p);
        }
        else if (QoXMLVal_WildcardImpl* w = AsWildcard(p->term); w && includeWildcards)
        {
            std::vector<QoXMLVal_ElementDeclarationImpl*> globals;
            QoXMLVal_SchemaComponentImpl* owner = type.GetSchema();
            if (owner && owner->GetClass() == QoXMLVal_SchemaImpl::GetSchemaClass())
                for (QoXMLVal_SchemaImpl* document :
                     static_cast<QoXMLVal_SchemaImpl*>(owner)->GetComposedDocuments())
                {
                    if (Text(document->GetTargetNamespace()) == XMLSchemaNamespace ||
                        !w->AllowsNamespace(document->GetTargetNamespace()))
                        continue;
                    for (const QoSymbol& component : document->GetGlobals())
                        if (QoXMLVal_ElementDeclarationImpl* e = AsElementDeclaration(component);
                            e && e->IsGlobal())
                            globals.push_back(e);
                }
            AppendNew(globals, *p);
        }
    }

    std::vector<QoSymbol> out;

private:
    void AppendNew(std::vector<QoXMLVal_ElementDeclarationImpl*>& candidates,
                   const QoXMLVal_ParticleImpl& range)
    {
        if (sorted)
            std::stable_sort(
                candidates.begin(), candidates.end(),
                [](QoXMLVal_ElementDeclarationImpl* a, QoXMLVal_ElementDeclarationImpl* b)
                {
                    return std::make_pair(Text(a->GetComponentName()), Text(a->GetTargetNamespace())) <
                           std::make_pair(Text(b->GetComponentName()), Text(b->GetTargetNamespace()));
                });
        for (QoXMLVal_ElementDeclarationImpl* e : candidates)
            if (taken.insert(e).second)
                out.push_back(QoXMLVal_ParticleImpl::Create(HoldSymbol(e), range.minOccurs, range.maxOccurs));
    }

    const QoXMLVal_ComplexTypeDefinitionImpl& type;
    bool includeWildcards;
    bool sorted;
    std::unordered_set<const void*> taken;
};
} // namespace

std::vector<QoSymbol> CollectElementParticles(const QoXMLVal_ComplexTypeDefinitionImpl& type,
                                              bool useContentType, bool includeWildcards, bool sorted)
{
    if (!type.HasComplexContent())
        return {};
    const QoSymbol& start = useContentType ? type.contentType : type.explicitParticle;
    if (!AsParticle(start))
        return {};
    ParticleCollector collector(type, includeWildcards, sorted);
    collector.Walk(start, 0);
    return std::move(collector.out);
}

std::vector<QoSymbol> SymbolMembers(const QoSymbol& s)
{
    std::vector<QoSymbol> out;
    if (!s.GetPointer())
        return out;
    if (s.IsKindOf(QoSymbolSetImpl::GetClassRecord()))
        for (const QoSymbol& m : *static_cast<const QoSymbolSetImpl*>(s.GetPointer()))
            out.push_back(m);
    else
        for (uint64_t i = 0, n = s.GetCount(); i < n; ++i)
            out.push_back(s.VectorGetAt(i));
    return out;
}

#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_ParticleDerivationSeam.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDFASeam.h"

// Least forms that hold until the particle derivation checks and the schema content automaton are
// joined: a restriction is accepted, an extension is the sequence the complex type builds around its
// base's particle, and no automaton is made.

bool ParticleIsValidRestriction(const QoSymbol& derived, const QoSymbol& base, bool)
{
    if (!derived.GetPointer())
        return QoXMLVal_ParticleImpl::IsEmptiableByRange(base);
    return true;
}

bool ParticleIsValidExtension(const QoSymbol& derived, const QoSymbol& base)
{
    const QoXMLVal_ParticleImpl* e = AsParticle(derived);
    const QoXMLVal_ParticleImpl* b = AsParticle(base);
    if (!b)
        return true;
    if (!e)
        return false;
    if (e->minOccurs == b->minOccurs && e->maxOccurs == b->maxOccurs && e->term == b->term)
        return true;
    const QoXMLVal_ModelGroupImpl* g = AsModelGroup(e->term);
    return e->minOccurs == 1 && e->maxOccurs == 1 && g && g->GetCompositor() == CompositorSequence &&
           !g->GetParticles().empty() && g->GetParticles().front().GetPointer() == base.GetPointer();
}

std::unique_ptr<QoDFA> CreateSchemaDFA(QoXMLVal_SchemaValidator*, const QoSymbol&)
{
    return nullptr;
}

bool SchemaDFANeedsCounters(const QoDFA&)
{
    return false;
}

void SchemaDFASetNeedsCounters(QoDFA&) {}

bool SchemaDFACheckSuccessor(QoDFA&, QoDFA*)
{
    return true;
}

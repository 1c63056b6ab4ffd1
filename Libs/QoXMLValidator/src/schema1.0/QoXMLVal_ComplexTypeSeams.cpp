#include "Libs/QoXMLValidator/src/contentmodel/QoDFA.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_SchemaDFASeam.h"

// Least forms that hold until the schema content automaton is joined: no automaton is made.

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

#pragma once

// Where complex types meet their content automata: the automaton of a content particle, made but
// not built (QoDFA::Build compiles it and runs the unique particle attribution checks), whether its
// content needs occurrence counters, and the check across the end of a base type's content and the
// start of an extension's.

#include <memory>

#include "Libs/qocore/QoSymbol.h"

class QoDFA;
class QoXMLVal_SchemaValidator;

// Null while no automaton can be made for schema content.
std::unique_ptr<QoDFA> CreateSchemaDFA(QoXMLVal_SchemaValidator* validator, const QoSymbol& particle);
bool SchemaDFANeedsCounters(const QoDFA& automaton);
void SchemaDFASetNeedsCounters(QoDFA& automaton);
// Unique particle attribution between what may end base's content and what may start next's;
// raises cos-nonambig, true otherwise.
bool SchemaDFACheckSuccessor(QoDFA& base, QoDFA* next);

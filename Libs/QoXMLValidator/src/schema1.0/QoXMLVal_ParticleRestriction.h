#pragma once

// What the particle derivation checks share: how they record a failure, how a group case sets the
// records of the run aside while it tries its members, and the member test.

#include <cstdint>
#include <vector>

#include "Libs/QoXMLValidator/src/facade/QoXMLValidatorException.h"
#include "Libs/QoXMLValidator/src/schema1.0/QoXMLVal_Particle.h"
#include "Libs/qocore/QoSymbol.h"

class QoXMLValidatorImpl;

namespace qoparticle_restriction
{
extern const char16_t* const particleUnit;

// The validator whose pending list receives the records of a check of derived against base.
QoXMLValidatorImpl* RecordingValidator(const QoSymbol& derived, const QoSymbol& base);

// Keeps a failure record about the pair (derived, base); with a node the record lies there.
void Record(const QoSymbol& derived, const QoSymbol& base, int32_t kind, const char16_t* clause, int line,
            const QoXMLValidatorExceptionValue& value = {}, QoXMLData* node = nullptr);

// The records kept before a group case starts, set aside while it tries its members. A failure puts
// them back in front of what the attempts left; a success drops them.
class SetAside
{
public:
    explicit SetAside(QoXMLValidatorImpl* validator);
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;
    void Restore();

private:
    QoXMLValidatorImpl* validator;
    std::vector<QoXMLValidatorException> saved;
};

// The particles of the reduced list of the particle's group; empty when the term is no group.
std::vector<QoSymbol> ReducedMembers(const QoSymbol& particle);

// m restricts b, with the range test; a null m restricts an emptiable b.
bool MemberRestricts(const QoSymbol& m, const QoSymbol& b);

// The text of a namespace or name symbol, null read as empty.
bool SameName(const QoSymbol& a, const QoSymbol& b);
} // namespace qoparticle_restriction

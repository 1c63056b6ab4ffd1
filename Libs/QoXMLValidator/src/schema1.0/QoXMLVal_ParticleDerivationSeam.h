#pragma once

// Where complex types enter the particle derivation checks: Particle Valid (Restriction), with or
// without the range test of the two particles themselves, and Particle Valid (Extension). A failed
// check leaves its causes among the validator's pending records and answers false; it does not raise.

#include "Libs/qocore/QoSymbol.h"

// A null derived particle restricts a base that is emptiable by its range.
bool ParticleIsValidRestriction(const QoSymbol& derived, const QoSymbol& base, bool rangeTest);
// A null derived particle extends nothing.
bool ParticleIsValidExtension(const QoSymbol& derived, const QoSymbol& base);

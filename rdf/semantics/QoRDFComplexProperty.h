#pragma once

// Tests that the syntax check runs beside the statement patterns: the values of cardinality
// restrictions, and whether a property is complex (functional, inverse functional or restricted by
// a cardinality, itself or through its inverses and super-properties), which a transitive property
// must not be.

#include <cstddef>
#include <cstdint>
#include <set>

#include "rdf/model/QoRDFModel.h"

class QoRDFProblemReporter;

// The record the syntax check passes to the cardinality-value test and reads back.
struct QoRDFCardinalityValueTest
{
    // The document's language level: 3 OWL DL or 4 OWL Lite.
    int32_t level = 3;
    // Starts equal to level; 3 once an OWL Lite value is neither 0 nor 1.
    int32_t species = 3;
    // False once a value is not a non-negative integer.
    bool valid = true;
    QoRDFProblemReporter* reporter = nullptr;
};

// Properties already walked by one complex-property test, by identity.
using QoRDFComplexPropertyVisited = std::set<const QoRDFResourceImpl*>;

// Runs CheckCardinalityValue on each statement of [first, last) whose object is a literal and whose
// predicate is one of the three cardinality terms (owl:cardinality, owl:minCardinality,
// owl:maxCardinality; any may be null).
QoRDFCardinalityValueTest&
CheckCardinalityValues(QoRDFStatementSet::const_iterator first, QoRDFStatementSet::const_iterator last,
                       const QoRDFResource& cardinality, const QoRDFResource& minCardinality,
                       const QoRDFResource& maxCardinality, QoRDFCardinalityValueTest& record);

// Tests the literal value of one cardinality statement: problem 5 for a value that is not a
// non-negative integer, problem 6 for an OWL Lite value other than 0 or 1. A text with a valid
// number followed by further characters is left alone (false, nothing changed).
bool CheckCardinalityValue(QoRDFCardinalityValueTest& record, const QoRDFStatement& statement);

// True when the property is functional or inverse functional, restricted by a cardinality, or has
// such an inverse (Q owl:inverseOf P) or super-property, at any distance. Every property is walked
// at most once (it goes into visited), so cycles of super-properties or inverses end and long
// chains take no stack.
bool IsComplexProperty(const QoRDFResource& property, QoRDFComplexPropertyVisited& visited);

// What one syntax check has learnt about properties: those known not to be complex (every property
// reachable from them was walked without finding one) and those known to be (a complex property is
// reachable). The model must not change while it is in use.
struct QoRDFComplexPropertyCache
{
    QoRDFComplexPropertyVisited simple;
    QoRDFComplexPropertyVisited complex;
};

// IsComplexProperty with the same answer, reusing what earlier tests of one check found, so that a
// long chain of transitive properties is walked once rather than once per property.
bool IsComplexPropertyCached(const QoRDFResource& property, QoRDFComplexPropertyCache& cache);

// True when some restriction in the predicate index, with the cardinality term as predicate, has
// the property as the object of its first owl:onProperty statement.
bool HasCardinalityRestrictionOn(const QoRDFResource& property, const QoRDFResource& cardinalityTerm,
                                 const QoRDFStatementSet& predicateIndex);

// True when some Q with "Q owl:inverseOf P" in the predicate index, not yet in visited, is complex.
bool HasComplexInverse(const QoRDFResource& property, const QoRDFResource& inverseOfTerm,
                       const QoRDFStatementSet& predicateIndex, QoRDFComplexPropertyVisited& visited);

// Number readers of the cardinality test. ReadUnsigned32 reads an unsigned 32-bit decimal number at
// position as the C library's unsigned conversion does (leading white space and "+" accepted); it
// fails on an empty text, a "-", overflow, no digits, or a "." right after the digits.
bool ReadUnsigned32(const char16_t* text, size_t length, size_t& position, uint32_t& value, size_t& count);
// Reads a non-negative integer of any length at position: an optional "+", or a "-" followed only by
// zeros, then decimal digits.
bool ReadNonNegativeInteger(const char16_t* text, size_t length, size_t& position);

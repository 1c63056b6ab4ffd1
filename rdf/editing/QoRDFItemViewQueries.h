#pragma once

// What the item views draw for a node: the characteristic boxes of a property and the literal of a
// statement with its language and datatype. The cardinality range of a restriction row is
// QoRDFGUINode::GetCardinalityBounds.

#include <cstdint>

#include "rdf/editing/QoRDFGUINode.h"

// Characteristic bits.
enum : uint32_t
{
    QO_CHARACTERISTIC_FUNCTIONAL = 1,
    QO_CHARACTERISTIC_INVERSE_FUNCTIONAL = 2,
    QO_CHARACTERISTIC_TRANSITIVE = 4,
    QO_CHARACTERISTIC_SYMMETRIC = 8,
};

// The characteristics the node's property may have: all at OWL Full and for object, ontology and
// annotation properties; only functional for a datatype property; none for a vocabulary term.
uint32_t GetApplicableCharacteristics(const QoRDFGUINode& node);
bool IsFunctionalShown(const QoRDFGUINode& node);
bool IsInverseFunctionalShown(const QoRDFGUINode& node);
bool IsTransitiveShown(const QoRDFGUINode& node);
bool IsSymmetricShown(const QoRDFGUINode& node);

// The literal object of the node's statement: its text, its language (empty unless it has one) and
// its datatype as a prefixed name of the subject's repository.
QoSymbol GetNodeLiteralText(const QoRDFGUINode& node);
QoSymbol GetNodeLiteralLanguage(const QoRDFGUINode& node);
QoSymbol GetNodeLiteralDatatype(const QoRDFGUINode& node);

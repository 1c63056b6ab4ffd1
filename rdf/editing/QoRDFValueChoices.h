#pragma once

// The candidate texts of the views' in-place editors: datatypes, language tags and, for a reference,
// the resources that fit the edited place at the document's level. Each fills a set of display texts
// (unique, in code-unit order) and answers its size.

#include <cstdint>

#include "rdf/editing/QoRDFGUIAction.h"
#include "rdf/editing/QoRDFResourceListing.h"

// The 35 XML Schema datatypes and rdf:XMLLiteral, as the document shows them.
int64_t GetDatatypeChoices(const QoRDFGUINode& node, QoRDFNameSet* set);
// The known language codes and every tag of the document's literals (the empty text for a literal
// without one); the set is emptied first.
int64_t GetLanguageChoices(const QoRDFGUINode& node, QoRDFNameSet* set);
// The resources a reference at the node's place may name: classes, properties (of a kind), individuals,
// ontologies or all named resources, by the node's type, its parent's predicate and the level.
int64_t GetResourceChoices(const QoRDFGUINode& node, QoRDFNameSet* set);

// The same for a value editor (an item action of the selected item): the lists of the node it edits;
// an empty handle offers nothing.
int64_t GetDatatypeChoices(const QoRDFGUIAction& editor, QoRDFNameSet* set);
int64_t GetLanguageChoices(const QoRDFGUIAction& editor, QoRDFNameSet* set);
int64_t GetResourceChoices(const QoRDFGUIAction& editor, QoRDFNameSet* set);

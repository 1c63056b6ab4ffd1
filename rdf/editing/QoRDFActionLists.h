#pragma once

// The action list of a resource node by its node type: which commands the context menu and the add
// commands of the RDF/OWL menu offer, in menu order, at the node's language level and for the
// statements its resource already has. Building a list never changes the model.

#include <cstdint>
#include <vector>

#include "rdf/editing/QoRDFGUIAction.h"

class QoRDFGUIResourceNodeImpl;

// A statement with the predicate may still be added to the resource: always for a predicate outside
// the level relation set, otherwise only while the resource has none (its group node adds more).
bool OffersAddStatement(const QoRDFResource& resource, uint32_t predicateCode, const char16_t* predicateURI,
                        int32_t level);
// The same for a property's own list: annotation and ontology properties take none below OWL Full,
// and each predicate has its levels.
bool OffersAddPropertyStatement(const QoRDFResource& property, uint32_t predicateCode,
                                const char16_t* predicateURI, int32_t level);

// The builders; each appends and answers the vector's size afterwards.
int64_t CollectClassActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                            int32_t level);
int64_t CollectPropertyActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                               int32_t level);
int64_t CollectIndividualActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                                 int32_t level);
int64_t CollectContainerActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                                int32_t level);
int64_t CollectConnectiveActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                                 int32_t level);
int64_t CollectScopeActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                            int32_t level);
int64_t CollectRelationActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                               int32_t level);
int64_t CollectPredicateActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                                int32_t level);
int64_t CollectRestrictionPropertyActions(QoRDFGUIResourceNodeImpl* node,
                                          std::vector<QoRDFGUIAction>& actions, int32_t level);
int64_t CollectOntologyActions(QoRDFGUIResourceNodeImpl* node, std::vector<QoRDFGUIAction>& actions,
                               int32_t level);

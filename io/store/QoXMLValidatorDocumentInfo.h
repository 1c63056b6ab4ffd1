#pragma once

// What the store and its records need of the validator's objects: the information the validator
// keeps about one stored document, and where the validator's pool of built-in documents is.

#include "settings/QoDependencies.h"

// The validator's information about one stored document. The record asks only its state and
// destroys it when it owns it.
class QoXMLValidatorDocumentInfo
{
public:
    QoXMLValidatorDocumentInfo() = default;
    QoXMLValidatorDocumentInfo(const QoXMLValidatorDocumentInfo&) = delete;
    QoXMLValidatorDocumentInfo& operator=(const QoXMLValidatorDocumentInfo&) = delete;
    virtual ~QoXMLValidatorDocumentInfo() = default;

    // The state bits of the information; the validator gives them their meaning.
    virtual int QueryState() = 0;
};

// A validator information object as a store creates it: the object (may be null) and whether the
// record that asked for it owns it.
struct QoXMLValidatorInfoRef
{
    QoXMLValidatorDocumentInfo* info = nullptr;
    bool owned = true;
};

// The validator's pool of built-in documents and grammars is a member of the dependency graph; the
// store knows it only as such. The pool publishes itself here while it lives.
void SetValidatorEntityPool(QoDependenciesElement* pool);
QoDependenciesElement* GetValidatorEntityPool();

class QoXMLFileStorage;
// The validator keeps what it read from a store's trees beyond one run (the schema for schemas, the
// schemas of the last load, the built-in documents of its pool). A store that ends calls the handler
// before its trees go, so that nothing kept points into them; the pool sets it while it lives.
using QoStoreEndingHandler = void (*)(QoXMLFileStorage* store);
void SetStoreEndingHandler(QoStoreEndingHandler handler);
QoStoreEndingHandler GetStoreEndingHandler();

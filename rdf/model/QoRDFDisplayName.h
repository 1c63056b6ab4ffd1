#pragma once

// What the user sees of a resource (in lists, dialogs, graph items and problem texts) and what the
// user types for it: display texts and names, and renaming a resource from a typed text.

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "rdf/model/QoRDFModel.h"

class QoRDFRepository;
class QoRDFUndoStep;

// The URI itself when the document expands prefixes, else its prefixed name (no prefix is made).
QoSymbol AbbreviateForDisplay(const QoSymbol& uri, QoRDFRepository* repository);
// The text in lists, dialogs and problem texts; isRaw is set for blank nodes and for URIs that no
// prefix shortens.
QoString GetResourceDisplayText(const QoRDFResource& resource, bool* isRaw = nullptr);
// The same text as a symbol, made without a string between for a name shown as it stands.
QoSymbol GetResourceDisplaySymbol(const QoRDFResource& resource, bool* isRaw = nullptr);
// "_:" and the node ID of a named blank node.
QoString GetBlankNodeLabel(const QoRDFResource& resource);
// The name on graph items and grid rows.
QoString GetResourceDisplayName(const QoRDFResource& resource);
// Renames the resource from a typed text (prefixed name, URI, relative reference, and with
// allowBlankForms "blank node N" or "_:id"); message is empty on success, else it says why nothing
// changed.
void SetResourceNameFromText(QoRDFRepository* repository, QoRDFResource& resource, const char16_t* text,
                             QoRDFUndoStep* step, bool allowBlankForms, QoString& message);

#pragma once

// The texts and locations of message arguments: what a message shows in place of a placeholder (a
// short form, and a long form kept beside it) and where an argument, and its definition, lie as
// entries of the renderer's location list. Everything here reads the nodes and components and
// changes none.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoXMLDataLocationPos.h"

class QoInfoset_InformationItem;
class QoXMLData;
class QoXMLDataLocationList;
class QoXMLValidator;

enum class QoArgumentTextForm
{
    Short, // shown in the message
    Full,  // the long form kept in the part
};

// The text of an argument; context chooses namespace prefixes (the null item for none).
QoString GetArgumentText(const QoSymbol& argument, QoArgumentTextForm form,
                         const QoInfoset_InformationItem& context);
// The prefix and colon under which the context's element, else the component's schema document,
// binds the namespace; empty where only a default namespace or nothing binds it.
QoString FindNamespacePrefix(const QoSymbol& component, const char16_t* namespaceName,
                             const QoInfoset_InformationItem& context);
// "{namespace}:local", or the local name alone without a namespace.
QoString FormatExpandedName(const char16_t* namespaceName, const char16_t* localName);

// Whether the part of an argument shows its text in single quotes (element names show as "<name>").
bool IsQuotedArgument(const QoSymbol& argument);
// Whether an argument has a long form apart from its short one.
bool HasFullText(const QoSymbol& argument);
// The offset in text at which the value stops being valid, or -1.
int64_t GetValueErrorPosition(const QoSymbol& argument, const QoString& text);

// Whether a location of the symbol points at a value (an attribute's value, an element's content).
bool PointsAtValue(const QoSymbol& symbol);
bool DefinitionPointsAtValue(const QoSymbol& symbol);

// Where the symbol is; no position when it cannot be located.
QoXMLDataLocationPos LocateSymbolCore(const QoXMLValidator* validator, QoXMLDataLocationList* list,
                                      const QoSymbol& symbol, bool valueFlag);
QoXMLDataLocationPos LocateValue(const QoXMLValidator* validator, QoXMLDataLocationList* list,
                                 const QoSymbol& valueSymbol);
// A DTD declaration: its node when it was read from its entity's own document by a facade in the
// ordinary mode, else its index among the namesakes declared in the same document.
QoXMLDataLocationPos LocateDTDComponent(QoXMLDataLocationList* list, const QoSymbol& component);
// A schema component: the element it was read from, in the document that holds that element (with
// valueAttribute, that attribute's value when the element writes it); no position for a component
// without an element or one of the built-in schema documents.
QoXMLDataLocationPos LocateSchemaComponent(const QoXMLValidator* validator, QoXMLDataLocationList* list,
                                           const QoSymbol& component,
                                           const char16_t* valueAttribute = nullptr);
// The 0-based index of the component's element among the same-named elements of its parent; 0 at
// the top, -1 for a component without an element.
int32_t GetPositionInParent(const QoSymbol& component);
// A node in the document the facade knows it by (else the URL of its store).
QoXMLDataLocationPos LocateNode(const QoXMLValidator* validator, QoXMLDataLocationList* list,
                                const QoXMLData* node, bool valueFlag);

// Whether two positions give different locations (URL or steps).
bool LocationsDiffer(const QoXMLDataLocationPos& first, const QoXMLDataLocationPos& second);

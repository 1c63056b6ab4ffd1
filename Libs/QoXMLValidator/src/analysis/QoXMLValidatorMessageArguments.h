#pragma once

// The texts and locations of message arguments: what a message shows in place of a placeholder (a
// short form, and a long form kept beside it) and where an argument, and its definition, lie as
// entries of the renderer's location list. Everything here reads the nodes and components and
// changes none.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "Libs/xmldata/src/QoXMLDataLocationPos.h"

class QoInfoset_InformationItem;
class QoXMLDataLocation;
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
// Both texts of an argument at once, its kind found once for both: the short one (context choosing
// namespace prefixes) and the full one.
void GetArgumentTexts(const QoSymbol& argument, const QoInfoset_InformationItem& context, QoString& shortText,
                      QoString& fullText);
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

// The locations that the lines of one report have made, by what they locate. The lines of a report
// point at the same nodes and components again and again (a line's subject is its causes' subject, a
// declaration is an argument of several lines): each is located once per location list, and the
// lines that follow share that entry of the list. The report's trees stay as they were while its
// lines live; the memo keeps the symbols it answers for, so none of them is mistaken for a newer one.
class QoXMLValidatorLocationMemo;
std::shared_ptr<QoXMLValidatorLocationMemo> NewLocationMemo();

// While it lives, the locating functions of this thread answer from the memo and fill it; a null memo
// locates everything anew.
class QoXMLValidatorLocationMemoScope
{
public:
    explicit QoXMLValidatorLocationMemoScope(QoXMLValidatorLocationMemo* memo);
    ~QoXMLValidatorLocationMemoScope();
    QoXMLValidatorLocationMemoScope(const QoXMLValidatorLocationMemoScope&) = delete;
    QoXMLValidatorLocationMemoScope& operator=(const QoXMLValidatorLocationMemoScope&) = delete;

private:
    QoXMLValidatorLocationMemo* previous;
};

// The first count steps of an entry of the list, as an entry of the list; under the memo, the entry
// (known by its address, which the list keeps while it lives) gives the same prefix entry again.
QoXMLDataLocationPos AddLocationPrefix(QoXMLDataLocationList* list, const QoXMLDataLocation& entry,
                                       size_t count);

// Whether two positions give different locations (URL or steps).
bool LocationsDiffer(const QoXMLDataLocationPos& first, const QoXMLDataLocationPos& second);

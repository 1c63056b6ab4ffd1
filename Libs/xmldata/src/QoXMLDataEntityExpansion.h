#pragma once

// Expanded values of a parsed document's texts and attribute values: character references, the five
// predefined entities and the internal general entities that its document type declaration
// declares are replaced, attribute values normalised. The tree keeps the texts as written; the
// results become the nodes' expanded values (GetValue).
//
// Replacement texts may refer to other entities, so a small document can ask for an enormous
// expansion ("billion laughs"). The expansion is therefore bounded in the units it produces and in
// how deeply entity references nest; crossing a bound ends it with an error before the memory goes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Libs/qocore/QoString.h"

class QoXMLData;

struct QoXMLDataEntityLimits
{
    // Units that entity references may produce in the whole document: the larger of the floor and
    // the amplification times the length of the texts and values as written.
    uint64_t floorUnits = uint64_t(1) << 22;
    uint64_t amplification = 10;
    // Entity references within replacement texts within ...
    uint32_t maxDepth = 40;
};

enum class QoXMLDataEntityResult
{
    Done,
    TooLarge,  // the expansion would produce more units than the limit
    TooDeep,   // references nest deeper than the limit
    Recursive, // an entity refers to itself, directly or through others
};

struct QoXMLDataEntityError
{
    QoXMLDataEntityResult result = QoXMLDataEntityResult::Done;
    QoString entityName;       // the entity being expanded when it stopped
    QoXMLData* node = nullptr; // the text or attribute whose value it was
};

// Sets the expanded value of every text and attribute (and the string value of every element that
// holds its text itself) of the document (or any subtree holding a
// document type declaration and content) that holds a reference or, for attributes, white space to
// normalise. References to undeclared or external entities, and to entities whose replacement holds
// markup, stay as written. On an error the values already set stay; error receives what stopped it.
QoXMLDataEntityResult QoXMLDataExpandEntities(QoXMLData* document, const QoXMLDataEntityLimits& limits,
                                              QoXMLDataEntityError* error);

// The same expansion for texts that arrive one at a time (a lazily scanned document): the entities
// are collected once from the document type declaration; each text then has a budget of its own,
// the larger of the floor and the amplification times its length as written.
class QoXMLDataEntityExpander
{
public:
    explicit QoXMLDataEntityExpander(const QoXMLDataEntityLimits& limits = QoXMLDataEntityLimits());
    ~QoXMLDataEntityExpander();
    QoXMLDataEntityExpander(const QoXMLDataEntityExpander&) = delete;
    QoXMLDataEntityExpander& operator=(const QoXMLDataEntityExpander&) = delete;

    // Adds the internal general entities declared below node; the first declaration of a name holds.
    void CollectDeclarations(QoXMLData* node);
    // Whether the text holds anything the expansion changes (a reference, a carriage return and,
    // in attribute values, white space to normalise).
    static bool NeedsExpansion(std::u16string_view text, bool attribute);
    // Appends the expanded text to out; on an error stoppedAt (may be null) names the entity whose
    // reference in the text stopped it.
    QoXMLDataEntityResult Expand(std::u16string_view text, bool attribute, std::u16string& out,
                                 QoString* stoppedAt);

private:
    struct Table;
    std::unique_ptr<Table> table;
    QoXMLDataEntityLimits limits;
};

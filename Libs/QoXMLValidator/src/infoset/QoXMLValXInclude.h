#pragma once

// XInclude over an information set that QoXMLValInfosetBuilder has built: every xi:include element
// that the builder registered is resolved (XML or text, an XPointer selection, a fallback when the
// resource cannot be used) and stays in the data tree, excluded from the information set, with the
// nodes that replace it as its members. Copies get base-URI, language and namespace fix-ups; IDs of
// included documents join the including document's table. What a document brings in counts against
// one budget for the whole run, and includes nest to a bounded depth.

#include <cstdint>
#include <set>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLDataIDTable.h"

class QoXMLData;
class QoXMLValInfosetBuilder;

// ID texts that an included document defines although the including document already does.
using QoXIncludeConflicts = std::set<QoString, QoXMLDataIDTextLess>;

// One node that replaces an include, with the language in scope where it came from.
struct QoXIncludeResult
{
    QoXMLData* node = nullptr;
    QoString language;
    bool isElement = false;
};
using QoXIncludeResults = std::vector<QoXIncludeResult>;

// The copied attributes of type ID, IDREF or IDREFS of one inclusion.
using QoXIncludePredicateMap = std::vector<QoXMLData*>;

struct QoXIncludeLimits
{
    // Nodes that inclusions may copy in one run: the larger of the floor and the amplification times
    // the nodes of the documents that take part.
    uint64_t floorNodes = uint64_t(1) << 18;
    uint64_t amplification = 10;
    // Includes being processed inside one another.
    uint32_t maxNesting = 128;
};

// The pass over the document; the document item, or the null item when an error ended it (the error
// is then the facade's record, unless the builder re-throws).
QoInfoset_InformationItem ProcessXIncludes(QoXMLValInfosetBuilder& builder,
                                           const QoInfoset_InformationItem& document);
void ProcessXIncludeElements(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& element,
                             QoXIncludeConflicts& conflicts);
void ProcessInclude(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& include,
                    QoXIncludeConflicts& conflicts);
void ProcessFallback(QoXMLValInfosetBuilder& builder, const QoInfoset_InformationItem& fallback,
                     const QoInfoset_InformationItem& include, QoXIncludeResults& results,
                     QoXIncludeConflicts& conflicts);
void RegisterIncludedIds(const QoInfoset_InformationItem& document, const QoXIncludePredicateMap& collected,
                         QoXIncludeConflicts& conflicts);
void FixUpIdTable(const QoInfoset_InformationItem& document, const QoXIncludeConflicts& conflicts);

// The limits of the runs that start from now on (tests narrow them).
void SetXIncludeLimits(const QoXIncludeLimits& limits);
const QoXIncludeLimits& GetXIncludeLimits();

class QoXMLValidator;

// The loaded document's information set with its inclusions: the facade builds the set when it has
// not been built, then every xi:include is resolved. The document item, or the null item when the
// set cannot be built or an inclusion fails (the facade then holds the record).
QoInfoset_InformationItem QoXIncludeResolveDocument(QoXMLValidator& facade, QoXMLData* document);

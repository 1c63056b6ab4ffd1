#pragma once

// Options of the one-shot XML writer of data nodes (QoXMLData::WriteXML). The same call measures (write
// clear: only the position advances) or appends to the output string (write set).

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"

struct QoXMLDataWriteOptions
{
    // The top bit of a level: write the inside of an element without its tags.
    static constexpr uint32_t ContentOnly = 0x80000000u;

    QoXMLDataWriteOptions(int32_t markedOnly, const char16_t* indent, bool emptyElementTags,
                          bool spaceBeforeSlash, const char16_t* lineBreak,
                          const qovector<QoString>* noIndentNames, bool recordRanges, bool omitXMLDeclaration,
                          int32_t growStep, bool write)
        : markedOnly(markedOnly), indent(indent ? indent : u""), emptyElementTags(emptyElementTags),
          spaceBeforeSlash(spaceBeforeSlash), lineBreak(lineBreak ? lineBreak : u""),
          noIndentNames(noIndentNames), recordRanges(recordRanges), omitXMLDeclaration(omitXMLDeclaration),
          growStep(growStep), write(write)
    {
    }

    int32_t markedOnly; // tested as a byte: only children marked for output are written
    QoString indent;    // once per level; empty: no indentation
    bool emptyElementTags;
    bool spaceBeforeSlash;
    QoString lineBreak;
    const qovector<QoString>* noIndentNames; // elements inside which nothing is formatted; may be null
    bool prettyPrint = true;
    bool recordRanges; // set every written node's source range to its offsets in the output
    bool omitXMLDeclaration;
    int32_t growStep; // 0: grow to twice the need, at least 1024 units; else the need plus this
    bool write;       // false: measure only
};

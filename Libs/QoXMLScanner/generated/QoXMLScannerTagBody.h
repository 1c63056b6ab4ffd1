#pragma once

// The part of a start tag or an empty-element tag after the element name: white space, attributes
// (name, Eq, quoted value with references) and the end of the tag, with the tag-end event. STag,
// EmptyElemTag, element, content and the document's root element share it; a form says which ends
// the tag may have and what its failures name.

#include <cstdint>

class QoXMLScannerState;

enum class QoXMLScannerTagEnd
{
    Failed,
    Empty, // "/>": OnEmptyElementTagEnd was reported
    Start, // ">": OnStartTagEnd was reported
};

struct QoXMLScannerTagForm
{
    int32_t production;              // named by the failures of the tag itself
    const int32_t* ownScope;         // the scope of the production run alone
    const int32_t* afterNameOrValue; // neither an end of the tag nor white space
    const int32_t* afterSpace;       // neither an end of the tag nor an attribute name
    bool emptyEnd;                   // "/>" ends the tag
    bool startEnd;                   // ">" ends the tag
    bool offerAtEnd;                 // an empty expectation after the final '>', as a production alone

    // Inside element, content and document: either end, failures naming element.
    static const QoXMLScannerTagForm Element;
    // The productions STag and EmptyElemTag run alone.
    static const QoXMLScannerTagForm STag;
    static const QoXMLScannerTagForm EmptyElemTag;
};

// The position is on the last character of the element name, whose OnName has been reported; the
// tag starts at tagStart. On success the position is on the final '>' and the last match is STag or
// EmptyElemTag from tagStart; on failure the failure has been offered under sourceUnit and the caller
// restores the position and the scope stack.
QoXMLScannerTagEnd QoXMLScanner_TagBody(uint64_t* position, QoXMLScannerState* state, uint64_t tagStart,
                                        const QoXMLScannerTagForm& form, const char16_t* sourceUnit);

// A whole tag of the form ('<', Name, OnName, the body) as a production of its own: its scope,
// restored position and scope stack on failure.
bool QoXMLScanner_WholeTag(uint64_t* position, QoXMLScannerState* state, const QoXMLScannerTagForm& form,
                           const char16_t* sourceUnit);

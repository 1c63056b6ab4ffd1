#pragma once

// The records a message line hands to its renderer: the arguments of its text, the location a line
// or an argument points to, and the steps of a line's location path.

#include <cstdint>

#include "Libs/qocore/QoString.h"

class QoXMLDataLocation;
class QoXMLDataLocationList;

// A location entry of a QoXMLDataLocationList (owned by the list) and a flag. The null reference
// means that there is no location.
struct QoXMLAppOutputMsgLocationRef
{
    const QoXMLDataLocation* entry = nullptr;
    bool flag = false;

    bool IsNull() const { return entry == nullptr && !flag; }
};

// One argument of a line's text, or one list item.
class QoXMLAppOutputMsgTextPart
{
public:
    enum : uint8_t
    {
        FlagQuoted = 1,    // rendered between apostrophes
        FlagShortened = 2, // rendered flattened and cut (ShortenArgumentText)
    };

    QoXMLAppOutputMsgTextPart() = default;
    QoXMLAppOutputMsgTextPart(const char16_t* text, bool quoted, bool shortened);
    // Copies carry bits 0 and 1 of the flags only; the other bits belong to the part itself.
    QoXMLAppOutputMsgTextPart(const QoXMLAppOutputMsgTextPart& other);
    QoXMLAppOutputMsgTextPart& operator=(const QoXMLAppOutputMsgTextPart& other);

    bool IsQuoted() const { return (flags & FlagQuoted) != 0; }
    bool IsShortened() const { return (flags & FlagShortened) != 0; }

    QoString text;
    QoString detailText;
    int64_t errorPosition = -1; // first offending character of the text, -1 for none
    int64_t count = 1;
    QoXMLAppOutputMsgLocationRef link;
    QoXMLAppOutputMsgLocationRef definitionLink;
    uint8_t flags = 0;
};

// Makes part a fresh part of the text (null gives the empty text).
void InitMsgLineTextPart(QoXMLAppOutputMsgTextPart& part, const char16_t* text, bool quoted, bool shortened);

// One step of the location path shown under a line.
class QoXMLAppOutputMsgLocationPart
{
public:
    QoXMLAppOutputMsgLocationPart(const char16_t* text, const char16_t* secondText,
                                  const QoXMLAppOutputMsgLocationRef& location);

    QoString text;
    QoString secondText;
    QoXMLAppOutputMsgLocationRef location;
};

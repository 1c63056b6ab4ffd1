#pragma once

// Settings of the streaming XML text generator and of the frame buffers built on it: what goes
// between lines and levels, which elements keep their content untouched, and four switches. The
// defaults are the ones every caller of the program uses: one TAB per level, a single CR as line
// break, childless elements as empty-element tags, pretty printing.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"

struct QoXMLDataTextOptions
{
    enum : uint8_t
    {
        EmptyElementTags = 1, // a childless element without text as "<a/>"
        SpaceBeforeSlash = 2, // "<a />"
        PrettyPrint = 4,      // line breaks and indentation between element-level siblings
        InfosetMode = 8,      // values escaped from the information set instead of texts as written
        DefaultFlags = EmptyElementTags | PrettyPrint,
    };

    QoString indentation = u"\t";
    QoString lineBreak = u"\r";
    // Elements by exact name inside which nothing is formatted.
    qovector<QoString> unformattedNames;
    uint8_t flags = DefaultFlags;
};

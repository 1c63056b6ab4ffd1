#pragma once

// The base addresses of the specifications that message lines cite, one per specification, in the
// order of the Entry values. The output window fills them.

#include "Libs/qocore/QoString.h"

struct QoXMLSpecBaseURLs
{
    enum Entry
    {
        XML10 = 0,
        Namespaces = 1,
        SchemaStructures = 2,
        SchemaDatatypes = 3,
        XInclude = 4,
        XPointerFramework = 5,
        XPointerXmlnsScheme = 6,
        XPointerElementScheme = 7,
        JSON = 8,
        Count = 9,
    };

    QoString urls[Count];
};

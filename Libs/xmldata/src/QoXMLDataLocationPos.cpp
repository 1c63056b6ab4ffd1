/*
 * Provides one shared, constant "no position" that can be returned by reference.
 */
#include "Libs/xmldata/src/QoXMLDataLocationPos.h"

const QoXMLDataLocationPos& QoXMLDataLocationPos::GetNull()
{
    static const QoXMLDataLocationPos none;
    return none;
}

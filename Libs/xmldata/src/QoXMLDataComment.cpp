/*
 * Copies a comment node through CloneLeaf, passing dropViewState on.
 */
#include "Libs/xmldata/src/QoXMLDataComment.h"

QoXMLData* QoXMLDataComment::Clone(bool dropViewState) const
{
    return CloneLeaf(*this, dropViewState);
}

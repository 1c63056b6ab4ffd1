/*
 * Hands name and byte order to ResolveByteOrder, leaving the spec unchanged.
 */
#include "io/resolver/QoIOEncodingSpec.h"

#include "io/resolver/QoIOEncodingNames.h"

QoString QoIOEncodingSpec::GetResolvedName() const
{
    return ResolveByteOrder(name, byteOrder);
}

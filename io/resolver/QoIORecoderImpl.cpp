/*
 * Gives a recoder created without a handler the shared default one, so handler is never null after
 * construction, and forwards encoding name checks.
 */
#include "io/resolver/QoIORecoderImpl.h"

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/resolver/QoIOEncodingNames.h"

QoIORecoderImpl::QoIORecoderImpl(const QoResourceIdentifier& location, QoIOEventHandler* handler)
    : location(location), handler(handler ? handler : &QoIODefaultEventHandler::Instance())
{
}

bool QoIORecoderImpl::IsKnownEncoding(const char16_t* name)
{
    return IsKnownEncodingName(name);
}

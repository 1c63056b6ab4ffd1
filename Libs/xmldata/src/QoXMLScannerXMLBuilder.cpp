#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"

void QoXMLScannerXMLBuilder::SkipToMarkupBoundary(QoXMLScannerState* state, uint64_t* position)
{
    SkipToMarkupBoundaryIn(state != nullptr ? state->buffer.GetPointer() : nullptr, position);
}

void QoXMLScannerXMLBuilder::SkipToMarkupBoundaryIn(QoFrameBufferImpl<char16_t>* buffer, uint64_t* position)
{
    // A delimiter inside a quoted literal belongs to the literal; the other quote character inside it
    // is ordinary text.
    char16_t quote = 0;
    for (;; ++*position)
    {
        const char16_t c = buffer != nullptr ? buffer->CharAt(*position) : char16_t(0);
        if (c == 0)
            return;
        if (quote == 0 && (c == u'<' || c == u'>'))
            return;
        if (c == u'"' || c == u'\'')
        {
            if (quote == 0)
                quote = c;
            else if (c == quote)
                quote = 0;
        }
    }
}

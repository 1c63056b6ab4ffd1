#pragma once

// A test file decoded to UTF-16 by the input layer (byte-order mark or encoding declaration, default
// UTF-8), whole, for tests that compare what the scanner makes of real files. Only test programs that
// link the input layer (qoio) include it.

#include <filesystem>
#include <string>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIORecodingBufferImpl.h"

// False when the input layer cannot decode the file.
inline bool QoDecodeTestFile(const std::filesystem::path& path, std::u16string& out)
{
    QoIODefaultEventHandler handler;
    const QoString location = QoString::FromUTF8(path.string());
    try
    {
        QoIORecoder decoder;
        CreateIODecoder(decoder, QoResourceIdentifier(location.c_str()), &handler, QoIODecoderOptions());
        QoTextFrameBuffer text;
        CreateRecodingFileBuffer(text, decoder, location.c_str(), &handler, QoIOAccessOptions());
        out.clear();
        for (const char16_t* window = text->First(); window != nullptr; window = text->Next())
            out.append(window, text->windowEnd - text->windowStart);
        return true;
    }
    catch (const QoIOError&)
    {
        return false;
    }
}

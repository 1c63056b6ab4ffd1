#pragma once

// A frame buffer over a text that it shares: the text stays alive, and unchanged, while the buffer
// does. A document and its file record can hold one text this way instead of a copy each.

#include <memory>
#include <string>
#include <utility>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"

class QoFrameBufferSharedTextImpl final : public QoFrameBufferMemoryImpl<char16_t>
{
public:
    explicit QoFrameBufferSharedTextImpl(std::shared_ptr<const std::u16string> shared)
        : QoFrameBufferMemoryImpl<char16_t>(shared->data(), shared->size(), false), text(std::move(shared))
    {
    }

    // The shared text while the buffer still reads it; null once an append has made the buffer
    // copy its content into chunks of its own.
    std::shared_ptr<const std::u16string> GetSharedText()
    {
        const int64_t units = GetByteSize() / int64_t(sizeof(char16_t));
        if (units != int64_t(text->size()) || (units != 0 && First() != text->data()))
            return nullptr;
        return text;
    }

private:
    std::shared_ptr<const std::u16string> text;
};

#pragma once

// Helpers of the recoding tests: a handler that keeps what it hears, a byte source that cuts its
// content into windows of any size (reusing one window block, as the file buffer does), and a
// decode of a whole byte text through the recoding buffer.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIOMessageLines.h"
#include "io/resolver/QoIORecodingBufferImpl.h"

namespace RecodingTest
{
// Keeps every reported line; answers the invalid-characters question as told.
class RecordingHandler : public QoIODefaultEventHandler
{
public:
    void ReportMessage(const QoResourceIdentifier& /*resource*/, QoXMLAppOutputMsgLine* line) override
    {
        reported.push_back(QoXMLAppOutputMsgLineHandle(line));
    }
    int32_t& OnWarning(int32_t& answer, const QoResourceIdentifier& resource,
                       QoXMLAppOutputMsgLine* line) override
    {
        asked.push_back(QoXMLAppOutputMsgLineHandle(line));
        if (refuseInvalidCharacters)
            return answer = 0;
        ReportMessage(resource, line);
        return answer = 1;
    }
    bool GetDefaultEncoding(const QoResourceIdentifier& resource, QoString& name) override
    {
        if (declineDefault)
            return false;
        return QoIODefaultEventHandler::GetDefaultEncoding(resource, name);
    }
    bool ShouldWriteByteOrderMark(const QoResourceIdentifier& resource, bool isUTF8, bool current) override
    {
        bomQuestions.push_back(isUTF8);
        return QoIODefaultEventHandler::ShouldWriteByteOrderMark(resource, isUTF8, current);
    }

    // The reported lines of one kind.
    template <class Line> std::vector<const Line*> Lines() const
    {
        std::vector<const Line*> out;
        for (const QoXMLAppOutputMsgLineHandle& line : reported)
            if (auto* p = dynamic_cast<const Line*>(line.GetPointer()))
                out.push_back(p);
        return out;
    }

    std::vector<QoXMLAppOutputMsgLineHandle> reported;
    std::vector<QoXMLAppOutputMsgLineHandle> asked;
    std::vector<bool> bomQuestions;
    bool refuseInvalidCharacters = false;
    bool declineDefault = false;
};

// A byte source over a string in windows of a fixed size; each window is copied into the same
// block, so a reader that keeps a pointer to an old window sees it overwritten.
class SlicedByteBuffer : public QoFrameBufferImpl<unsigned char>
{
public:
    SlicedByteBuffer(std::string content, uint64_t windowSize)
        : content(std::move(content)), windowSize(windowSize), block(windowSize ? windowSize : 1)
    {
    }

    const unsigned char* First() override
    {
        ++firstCalls;
        windowEnd = 0;
        return Next();
    }
    const unsigned char* Next() override
    {
        windowStart = windowEnd;
        windowEnd = std::min<uint64_t>(windowStart + windowSize, content.size());
        std::fill(block.begin(), block.end(), 0xEE);
        std::memcpy(block.data(), content.data() + windowStart, windowEnd - windowStart);
        window = block.data();
        return windowEnd > windowStart ? window : nullptr;
    }
    bool Load(uint64_t position) override
    {
        while (position >= windowEnd)
            if (Next() == nullptr)
                return false;
        return true;
    }
    int32_t GetSourceKind() override { return SourceLocation; }
    int64_t GetByteSize() override { return static_cast<int64_t>(content.size()); }
    const unsigned char* Restart() override { return First(); }

    std::string content;
    uint64_t windowSize;
    std::vector<unsigned char> block;
    int firstCalls = 0;
};

struct Decoded
{
    std::u16string text;
    QoIOEncodingSpec encoding;
    std::u16string lineEnd;
    uint64_t windows = 0;
};

inline QoResourceIdentifier Location(const char16_t* text = u"/data/test.xml")
{
    return QoResourceIdentifier(text);
}

// Decodes the whole content through a recoding buffer over windows of the given size.
inline Decoded DecodeBytes(const std::string& bytes, uint64_t windowSize, QoIOEventHandler* handler,
                           const QoIODecoderOptions& options = QoIODecoderOptions(),
                           QoIORecoder* keepDecoder = nullptr)
{
    QoIORecoder decoder;
    CreateIODecoder(decoder, Location(), handler, options);
    QoByteFrameBuffer source = new SlicedByteBuffer(bytes, windowSize);
    QoTextFrameBuffer text = new QoIORecodingBufferImpl(source, decoder);
    Decoded out;
    for (const char16_t* w = text->First(); w != nullptr; w = text->Next())
    {
        out.text.append(w, text->windowEnd - text->windowStart);
        ++out.windows;
    }
    out.encoding = GetDecoderEncoding(decoder);
    out.lineEnd = GetDecoderLineEnd(decoder);
    if (keepDecoder)
        *keepDecoder = decoder;
    return out;
}

inline std::u16string U(const QoString& s)
{
    return std::u16string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

// UTF-8 text of a test source as UTF-16.
inline std::u16string FromUTF8(const std::string& utf8)
{
    return U(QoString::FromUTF8(utf8));
}

inline std::string Hex(const std::u16string& s, size_t max = 80)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < s.size() && i < max; ++i)
    {
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(s[i] >> shift) & 0xF];
        out += ' ';
    }
    return out;
}
} // namespace RecodingTest

#pragma once

// Inputs for scanner tests: a text seen through windows of a chosen size, either over memory (every
// window can be loaded again) or as a stream behind the history-keeping buffer, as the driver hands
// it to the productions. Every table of scanner cases runs over each of these inputs and must give
// the same results.

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/xmldata/src/QoFrameBufferCachedImpl.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace scannertest
{
// A text in windows of a fixed number of units. A stream cannot load a window before the current one
// again and keeps no history of its own (CharBefore answers 0), so only a cache in front of it makes
// backtracking possible.
class WindowedBuffer : public QoFrameBufferImpl<char16_t>
{
public:
    WindowedBuffer(std::u16string content, uint64_t windowLength, bool stream)
        : text(std::move(content)), size(windowLength ? windowLength : (text.empty() ? 1 : text.size())),
          isStream(stream)
    {
        Load(0);
    }

    const char16_t* First() override { return Load(0) ? window : nullptr; }
    const char16_t* Next() override { return Load(windowEnd) ? window : nullptr; }
    bool Load(uint64_t position) override
    {
        if (isStream && position < windowStart)
            return false;
        if (position >= text.size())
        {
            windowStart = windowEnd = text.size();
            window = nullptr;
            return false;
        }
        windowStart = position - position % size;
        windowEnd = std::min<uint64_t>(windowStart + size, text.size());
        window = text.data() + windowStart;
        ++loads;
        return true;
    }
    int32_t GetSourceKind() override { return SourceInMemory; }
    int64_t GetByteSize() override { return static_cast<int64_t>(text.size() * 2); }
    const char16_t* Restart() override
    {
        windowStart = windowEnd = 0;
        window = nullptr;
        return First();
    }
    bool CanSeekBack(uint64_t) override { return !isStream; }

    std::u16string text;
    uint64_t size;
    bool isStream;
    int loads = 0;
};

struct InputKind
{
    uint64_t windowLength; // 0: one window over the whole text
    bool stream;
};

// Windows of 1, 2, 3 and 7 units and the whole text, over memory and as a cached stream.
inline std::vector<InputKind> AllInputKinds()
{
    std::vector<InputKind> kinds;
    for (uint64_t length : {1, 2, 3, 7, 0})
        for (bool stream : {false, true})
            kinds.push_back({length, stream});
    return kinds;
}

inline std::string Describe(const InputKind& kind)
{
    return (kind.stream ? std::string("cached stream") : std::string("memory")) + ", window " +
           (kind.windowLength ? std::to_string(kind.windowLength) : std::string("whole"));
}

inline QoTextFrameBuffer MakeInput(const std::u16string& text, const InputKind& kind)
{
    QoTextFrameBuffer source(new WindowedBuffer(text, kind.windowLength, kind.stream));
    if (!kind.stream)
        return source;
    auto* cached = new QoFrameBufferCachedImpl<char16_t>(source.GetPointer());
    cached->SetKeepFromMark(0);
    return QoTextFrameBuffer(cached);
}

// One recorded builder event: which, the position it was given, the last match at that moment.
struct Event
{
    std::string name;
    uint64_t position;
    QoXMLScannerMatch match;

    bool operator==(const Event& o) const
    {
        return name == o.name && position == o.position && match.production == o.match.production &&
               match.start == o.match.start && match.end == o.match.end;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << e.name << "@" << e.position << " (" << e.match.production << ", " << e.match.start << ", "
               << e.match.end << ")";
}

class RecordingBuilder : public QoXMLScannerXMLBuilder
{
public:
    void OnNmtoken(QoXMLScannerState* state, uint64_t* position) override
    {
        Record("Nmtoken", state, position);
    }
    void OnXPathNCName(QoXMLScannerState* state, uint64_t* position) override
    {
        Record("XPathNCName", state, position);
    }
    void OnName(QoXMLScannerState* state, uint64_t* position) override { Record("Name", state, position); }
    void OnPEReference(QoXMLScannerState* state, uint64_t* position) override
    {
        Record("PEReference", state, position);
    }
    // Not used by these productions; overridden so the tests need no other body of the interface.
    void SkipToMarkupBoundary(QoXMLScannerState*, uint64_t*) override {}

    std::vector<Event> events;

private:
    void Record(const char* name, QoXMLScannerState* state, uint64_t* position)
    {
        events.push_back({name, *position, state->lastMatch});
    }
};
} // namespace scannertest

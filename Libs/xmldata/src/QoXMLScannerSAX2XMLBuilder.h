#pragma once

// QoXMLScannerSAX2XMLBuilder: turns the scanner's events into calls on a SAX2 content handler. Start
// and end tags become StartElement and EndElement with the names resolved against the namespace
// declarations in scope (the prefix "xml" is always bound), declarations become prefix mappings and
// leave the attribute list unless asked to stay, character data goes to Characters or, when it is
// white space only, IgnorableWhitespace; references in element content are reported unexpanded
// (SkippedEntity). An end tag that names another element than its start tag ends the scan with a
// kind-3 error.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Libs/xmldata/src/QoFrameBufferCachedImpl.h"
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

struct QoXMLScannerSAX2Options
{
    bool namespaces = true;        // resolve names and report prefix mappings
    bool keepDeclarations = false; // leave namespace declarations in the attribute list
};

// A list whose entries outlive their removal: an entry added again takes the storage of the one removed
// before it, so that a stream of tags copies names and values without allocating for each.
template <class T> class QoXMLScannerSAX2ReusedList
{
public:
    // The new last entry, emptied (its texts keep their capacity).
    T& emplace_back()
    {
        if (count == items.size())
            items.emplace_back();
        else
            items[count].Empty();
        return items[count++];
    }
    void push_back(T&& item) { emplace_back() = std::move(item); }
    void pop_back() { --count; }
    void clear() { count = 0; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T& back() { return items[count - 1]; }
    const T& back() const { return items[count - 1]; }
    T& operator[](size_t index) { return items[index]; }
    const T& operator[](size_t index) const { return items[index]; }
    T* begin() { return items.data(); }
    T* end() { return items.data() + count; }
    const T* begin() const { return items.data(); }
    const T* end() const { return items.data() + count; }

private:
    std::vector<T> items;
    size_t count = 0;
};

class QoXMLScannerSAX2XMLBuilder : public QoXMLScannerXMLBuilder
{
public:
    QoXMLScannerSAX2XMLBuilder(QoXMLSAX2ContentHandler* handler, const QoXMLScannerSAX2Options* options);

    void OnPITarget(QoXMLScannerState* state, uint64_t* position) override;
    void OnPIData(QoXMLScannerState* state, uint64_t* position) override;
    void OnPIEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnCommentEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnStartTagStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttributeStart(QoXMLScannerState* state, uint64_t* position) override;
    void OnAttValueEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnStartTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnEmptyElementTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnEndTagEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnElementEnd(QoXMLScannerState* state, uint64_t* position) override;
    void OnCharData(QoXMLScannerState* state, uint64_t* position) override;
    void OnReference(QoXMLScannerState* state, uint64_t* position) override;
    void OnVersionNum(QoXMLScannerState* state, uint64_t* position) override;
    void OnEncName(QoXMLScannerState* state, uint64_t* position) override;
    void OnDoctypeEnd(QoXMLScannerState* state, uint64_t* position) override;

    struct Item
    {
        std::u16string text;
        uint64_t start = 0;
        uint64_t end = 0; // one past the last character
        size_t local = 0; // of an element's name: where the local name starts
        // An attribute's name or value is kept as its range until its start tag ends, and then read
        // in place from the window (view) unless it must be copied.
        bool deferred = false;
        std::u16string_view view;

        std::u16string_view Text() const { return deferred ? view : std::u16string_view(text); }
        void Empty()
        {
            text.clear();
            start = end = 0;
            local = 0;
            deferred = false;
            view = {};
        }
    };
    struct Declaration
    {
        std::u16string prefix;
        std::u16string uri;
        // How deep the declaring element stands (1: the root); a position would not tell apart
        // elements that replacement texts bring in.
        uint64_t elementDepth = 0;
    };
    struct Attribute
    {
        Item name;
        Item value; // as written, with its quotes

        void Empty()
        {
            name.Empty();
            value.Empty();
        }
    };

    // The namespace bound to a prefix at this point ("" for none).
    const std::u16string* LookUp(std::u16string_view prefix) const;
    const QoXMLScannerSAX2ReusedList<Attribute>& GetAttributes() const { return attributes; }
    // The resolver's two codes of attribute i, when a resolving builder asked for them; else 0.
    int32_t GetAttributeCode(size_t index, bool second) const
    {
        return index < attributeCodes.size()
                   ? (second ? attributeCodes[index].second : attributeCodes[index].first)
                   : 0;
    }

    // What the attributes view of one start tag reads besides the attributes: the local name and the
    // namespace of each, as views into the builder's own texts.
    struct AttributeName
    {
        std::u16string_view local;
        const std::u16string* uri = nullptr;
    };

protected:
    static Item RangeItem(QoXMLScannerState* state, uint64_t first, uint64_t last);
    // Fills item in place: its text keeps its storage from event to event.
    static void RangeItem(QoXMLScannerState* state, uint64_t first, uint64_t last, Item& item);
    // A text reported at once: a view into the window when the range lies in it and holds no carriage
    // return, else copied into item with its line ends read.
    QoXMLSAX2Text ReportedText(QoXMLScannerState* state, uint64_t first, uint64_t last, Item& item);
    // A copied range whose line ends XML reads as line feeds (none of a replacement text's).
    void ContentItem(QoXMLScannerState* state, uint64_t first, uint64_t last, Item& item);
    void ReportStartTag();
    // The names and values of the start tag that are still ranges become texts: views into the
    // window where they lie in it and hold nothing to rewrite, else copies.
    void ResolveDeferredAttributes(QoXMLScannerState* state);
    // What has been reported need not stay readable: a streamed input is read in bounded memory.
    void AdvanceKeepFromMark(QoXMLScannerState* state);

    QoXMLSAX2ContentHandler* handler;
    QoXMLScannerSAX2Options options;
    QoXMLScannerSAX2ReusedList<Item>
        elements; // names of the open elements, with the range of their start tags' '<'
    QoXMLScannerSAX2ReusedList<Attribute> attributes;
    std::vector<Declaration> declarations;
    size_t reported = 0;
    std::vector<AttributeName> attributeNames;
    Item scratch; // a text reported at once (character data, comments, references, end tags)
    Item piTarget;
    Item piData;
    std::vector<std::pair<int32_t, int32_t>> attributeCodes;
    QoFrameBufferImpl<char16_t>* seenBuffer = nullptr;
    QoFrameBufferCachedImpl<char16_t>* cachedBuffer = nullptr;
    int replacedTexts = 0; // how many replacement texts the scan is inside
    // Attribute texts are read at the end of their start tag; a builder that edits the attribute list
    // before it is reported wants copies at once.
    bool deferAttributeTexts = true;
};

#pragma once

// The N-Triples reader: one statement per line into a repository, with the comment lines before
// each statement and its line kept as source-form information for the writer. The first syntax
// error ends the read and becomes one error entry of the problem list.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFProblem.h"
#include "rdf/readers/QoRDFReaderCommon.h"
#include "rdf/readers/QoRDFTextSource.h"

class QoRDFRepository;

namespace QoRDFNTDetail
{
// A hash of 16-bit units, read four at a time.
uint64_t HashUnits(const char16_t* text, size_t length) noexcept;
// The first '>' or line end in [p, end) (end when there is none), with the hash that HashUnits
// gives the text before it: a URI reference scanned and hashed in one pass.
const char16_t* ScanURIText(const char16_t* p, const char16_t* end, uint64_t& hash) noexcept;
// The first unit in [p, end) equal to a, b or c; end when there is none.
const char16_t* FindUnit(const char16_t* p, const char16_t* end, char16_t a, char16_t b, char16_t c) noexcept;

// Names met before in one read, found by the hash taken when the name was scanned, so that a name is
// hashed once whether it is found or added. An entry's text is a view of text that its value keeps
// alive; Clear drops every entry.
template <class Value> class NameTable
{
public:
    struct Entry
    {
        const char16_t* text = nullptr;
        uint32_t length = 0;
        // The low half of the hash, which also picks the slot.
        uint32_t tag = 0;
        Value value{};
    };

    const Entry* Find(const char16_t* text, size_t length, uint64_t hash) const
    {
        if (count == 0)
            return nullptr;
        const uint32_t tag = static_cast<uint32_t>(hash);
        for (size_t i = tag & mask;; i = (i + 1) & mask)
        {
            const Entry& slot = slots[i];
            if (slot.text == nullptr)
                return nullptr;
            if (slot.tag == tag && slot.length == length &&
                std::memcmp(slot.text, text, length * sizeof(char16_t)) == 0)
                return &slot;
        }
    }
    // Keeps the first value of a name.
    void Add(const char16_t* text, size_t length, uint64_t hash, const Value& value)
    {
        if (Find(text, length, hash))
            return;
        if ((count + 1) * 4 > slots.size() * 3)
            Grow();
        Place(Entry{text, static_cast<uint32_t>(length), static_cast<uint32_t>(hash), value});
        ++count;
    }
    void Clear()
    {
        slots.clear();
        slots.shrink_to_fit();
        count = 0;
        mask = 0;
    }

private:
    void Place(Entry&& slot)
    {
        size_t i = slot.tag & mask;
        while (slots[i].text != nullptr)
            i = (i + 1) & mask;
        slots[i] = std::move(slot);
    }
    void Grow()
    {
        std::vector<Entry> old(slots.size() < 64 ? 64 : slots.size() * 2);
        old.swap(slots);
        mask = slots.size() - 1;
        for (Entry& slot : old)
            if (slot.text != nullptr)
                Place(std::move(slot));
    }

    std::vector<Entry> slots;
    size_t count = 0;
    size_t mask = 0;
};
} // namespace QoRDFNTDetail

class QoRDFNTLoader
{
public:
    QoRDFNTLoader(QoRDFRepository* repository_, QoRDFProblemList* problems_)
        : repository(repository_), problems(problems_)
    {
    }

    // The editor reads its main document with isImport false and renameSingleUseBlankNodes true.
    bool Load(const QoRDFTextSource& source, bool isImport, bool renameSingleUseBlankNodes);

    QoString message;
    unsigned line = 0;
    QoRDFRepository* repository = nullptr;
    QoRDFProblemList* problems = nullptr;
};

// The state of one read.
class QoRDFNTLoaderImpl
{
public:
    struct Error
    {
    };

    QoRDFNTLoaderImpl(QoRDFRepository* repository_, bool isImport_, bool renameSingleUseBlankNodes_)
        : repository(repository_), importScope(repository_), isImport(isImport_),
          renameSingleUseBlankNodes(renameSingleUseBlankNodes_)
    {
    }

    bool ReadText(const QoRDFTextSource& source);
    // Reads the lines of [begin, stop), whose last unit ends a line.
    void ReadLines(const char16_t* begin, const char16_t* stop);
    void RenameSingleUseBlankNodes();
    void ResetPrefixes();

    QoString message;
    unsigned line = 0;

private:
    // A URI reference as it was scanned: its text up to the '>', and for one not met before in this
    // read the hash under which it is remembered once its statement is in.
    struct URIRead
    {
        bool isNew = false;
        // Answered by the last name of its place, which then stays.
        bool asLast = false;
        uint64_t hash = 0;
        // For a name met before: its text as the resource holds it.
        const char16_t* held = nullptr;
        size_t length = 0;
    };
    // The resource of the URI reference read last in one place of the statement, with the text it
    // was read from (its URI's, held by the resource): lines of one subject or one predicate in a
    // row are answered without a look-up.
    struct LastURI
    {
        QoRDFResource resource;
        const char16_t* text = nullptr;
        size_t length = 0;
    };

    // One line from the position, which is then past its line end.
    void ReadLine();
    // Each reader takes the position after the character that introduced the part.
    // Answers a resource read before in this document as it was registered; read.isNew tells which
    // resource is still to be remembered once its statement is in.
    QoRDFResource ReadURIRef(URIRead& read, const LastURI* last = nullptr);
    // The URI text up to close, the position of its '>', checked; the position then past the '>'.
    QoSymbol ReadURIText(const char16_t* close);
    QoSymbol ReadInternedURIText();
    // The position of the '>' that ends the URI text at the position, and the hash of the text;
    // fails when the line has none.
    const char16_t* ScanURIClose(uint64_t& hash);
    QoSymbol ReadQuotedText();
    QoRDFResource ReadNodeID(bool asObject);
    std::u16string ReadQuotedString();
    void ReadLiteralSuffix(QoSymbol& language, QoSymbol& datatype);
    void SkipWhiteSpace();
    char16_t Peek() const { return at < end ? *at : 0; }
    [[noreturn]] void Fail(unsigned id, const QoString* argument = nullptr);
    [[noreturn]] void FailText(const char16_t* text);
    void TrackObjectBlankNode(QoRDFResource& node);
    // Remembers a resource read for the first time and makes it the last of its place (if any).
    void InternResource(const QoRDFResource& resource, uint64_t hash, LastURI* last = nullptr);
    static void Remember(LastURI& last, const QoRDFResource& resource, const URIRead& read);
    void SkipLineEnd();

    QoRDFRepository* repository = nullptr;
    QoSymbol pendingComments;
    QoSymbol headerComments;
    unsigned statementIndex = 0;
    QoRDFImportScope importScope;
    QoSymbol documentURI;
    bool isImport = false;
    bool renameSingleUseBlankNodes = false;
    bool inHeader = true;
    std::vector<QoRDFResource> trackedBlankNodes;
    // Names met before, each checked once: URI resources by the text of their URI, and datatype URIs
    // and language tags as one shared symbol each. The keys are views of the held symbols' text.
    QoRDFNTDetail::NameTable<QoRDFResource> uriResources;
    QoRDFNTDetail::NameTable<QoSymbol> internedTexts;
    LastURI lastSubject;
    LastURI lastPredicate;

    const char16_t* at = nullptr;
    const char16_t* end = nullptr;
};

// White space as the reader knows it, the same in every locale: the C white-space controls, the space
// and the Unicode spaces that are not no-break spaces.
bool QoRDFNTIsWhiteSpace(char16_t c);
// Reads count characters as one base-16 number, all of them used up: leading white space, a "+" and a
// "0x" are allowed as the usual unsigned conversion allows them; false for anything else.
bool QoRDFNTParseHex(const char16_t* text, size_t count, uint32_t& value);

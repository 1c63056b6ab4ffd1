#pragma once

// The N-Triples reader: one statement per line into a repository, with the comment lines before
// each statement and its line kept as source-form information for the writer. The first syntax
// error ends the read and becomes one error entry of the problem list.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/QoSymbol.h"
#include "rdf/model/QoRDFModel.h"
#include "rdf/model/QoRDFProblem.h"
#include "rdf/readers/QoRDFReaderCommon.h"
#include "rdf/readers/QoRDFTextSource.h"

class QoRDFRepository;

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
    void ReadLine(const char16_t* text, size_t length);
    void RenameSingleUseBlankNodes();
    void ResetPrefixes();

    QoString message;
    unsigned line = 0;

private:
    // Each reader takes the position after the character that introduced the part.
    // Answers a resource read before in this document as it was registered; isNew tells which
    // resource is still to be remembered once its statement is in.
    QoRDFResource ReadURIRef(bool& isNew);
    QoSymbol ReadURIText();
    QoSymbol ReadInternedURIText();
    // The entry for the URI text up to the next '>' when it was met before, the position then past
    // the '>'; null, the position unmoved, for a text not met yet.
    template <class Value>
    const Value* FindMetBefore(const std::unordered_map<std::u16string_view, Value>& map)
    {
        const char16_t* close = std::find(at, end, u'>');
        if (close == end)
            return nullptr;
        auto found = map.find(std::u16string_view(at, static_cast<size_t>(close - at)));
        if (found == map.end())
            return nullptr;
        at = close + 1;
        return &found->second;
    }
    QoSymbol ReadQuotedText();
    QoRDFResource ReadNodeID(bool asObject);
    std::u16string ReadQuotedString();
    void ReadLiteralSuffix(QoSymbol& language, QoSymbol& datatype);
    void SkipWhiteSpace();
    char16_t Peek() const { return at < end ? *at : 0; }
    [[noreturn]] void Fail(unsigned id, const QoString* argument = nullptr);
    [[noreturn]] void FailText(const char16_t* text);
    void TrackObjectBlankNode(QoRDFResource& node);
    void InternResource(const QoRDFResource& resource);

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
    std::unordered_map<std::u16string_view, QoRDFResource> uriResources;
    std::unordered_map<std::u16string_view, QoSymbol> internedTexts;

    const char16_t* at = nullptr;
    const char16_t* end = nullptr;
};

// White space as the reader knows it, the same in every locale: the C white-space controls, the space
// and the Unicode spaces that are not no-break spaces.
bool QoRDFNTIsWhiteSpace(char16_t c);
// Reads count characters as one base-16 number, all of them used up: leading white space, a "+" and a
// "0x" are allowed as the usual unsigned conversion allows them; false for anything else.
bool QoRDFNTParseHex(const char16_t* text, size_t count, uint32_t& value);

#pragma once

// Replacement of entity and character references by where they stand (XML 1.0 section 4.4). The
// context number says which references are replaced, which stay as written and which are errors:
//
//   context                     general entity           parameter entity     character ref
//   1 elsewhere                 as written               as written           as written
//   2 content                   replaced                 as written           replaced
//   3 in an attribute value     replaced (no external,   as written           replaced
//                               no "<")
//   4 as an attribute value     error                    as written           as written
//   5 in an entity value        as written               replaced, unpadded   replaced
//   6 in the DTD                error                    replaced, padded     error
//
// Without report nothing is raised: a failed reference stays as written or gives nothing. The
// expansion limits of the validator hold in both cases.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Libs/QoXMLValidator/src/xml1.0/QoXMLVal_XMLValidator.h"
#include "Libs/qocore/QoSymbol.h"

#include "Libs/QoXMLScanner/generated/QoXMLTokenList.h"

class QoXMLVal_EntityResolver
{
public:
    virtual ~QoXMLVal_EntityResolver() = default;

    virtual void ExpandOnce(QoXMLValTextPieces& pieces, int32_t context, const char16_t* text,
                            long long length, bool report) = 0;
    virtual std::u16string& ExpandOnceToText(std::u16string& out, int32_t context, const char16_t* text,
                                             long long length, bool report) = 0;
    virtual std::u16string& ResolveCharRef(std::u16string& out, const std::u16string& reference,
                                           int32_t context, bool report) = 0;
    virtual std::u16string& ResolveGeneralEntityRef(std::u16string& out, const std::u16string& reference,
                                                    int32_t context, bool report) = 0;
    virtual std::u16string& ResolveParameterEntityRef(std::u16string& out, const std::u16string& reference,
                                                      int32_t context, bool report) = 0;
    virtual QoSymbol& ExpandFullyToSymbol(QoSymbol& out, int32_t context, const char16_t* text,
                                          long long length, bool report) = 0;
    virtual bool ExpandFully(int32_t context, const char16_t* text, long long length, bool report,
                             QoXMLValTextPieces& pieces) = 0;
    virtual QoSymbol& ResolveCharRefsOnly(QoSymbol& out, const char16_t* text, bool& isCharRef,
                                          long long length) = 0;
    // An empty token list; callers set the text and the delimiters "%&;".
    virtual std::unique_ptr<QoXMLTokenList> MakeReferenceScanner() = 0;
};

class QoXMLVal_EntityResolver_1_0 final : public QoXMLVal_EntityResolver
{
public:
    explicit QoXMLVal_EntityResolver_1_0(QoXMLVal_XMLValidator_1_0* validator) : validator(validator) {}

    void ExpandOnce(QoXMLValTextPieces& pieces, int32_t context, const char16_t* text, long long length,
                    bool report) override;
    std::u16string& ExpandOnceToText(std::u16string& out, int32_t context, const char16_t* text,
                                     long long length, bool report) override;
    // A legal code point above U+FFFF gives its surrogate pair.
    std::u16string& ResolveCharRef(std::u16string& out, const std::u16string& reference, int32_t context,
                                   bool report) override;
    std::u16string& ResolveGeneralEntityRef(std::u16string& out, const std::u16string& reference,
                                            int32_t context, bool report) override;
    std::u16string& ResolveParameterEntityRef(std::u16string& out, const std::u16string& reference,
                                              int32_t context, bool report) override;
    QoSymbol& ExpandFullyToSymbol(QoSymbol& out, int32_t context, const char16_t* text, long long length,
                                  bool report) override;
    bool ExpandFully(int32_t context, const char16_t* text, long long length, bool report,
                     QoXMLValTextPieces& pieces) override;
    QoSymbol& ResolveCharRefsOnly(QoSymbol& out, const char16_t* text, bool& isCharRef,
                                  long long length) override;
    std::unique_ptr<QoXMLTokenList> MakeReferenceScanner() override;

    // The tokens of a text split at references, for callers that walk them themselves.
    static void SplitReferences(std::vector<std::u16string>& tokens, const char16_t* text, long long length);
    // The first of those tokens, taken off the front of `rest`, for walks that copy none of them; empty
    // once `rest` is.
    static std::u16string_view NextReferenceToken(std::u16string_view& rest);

private:
    // One level of ExpandFully below the entry, which counts the text as written.
    bool ExpandLevel(int32_t context, std::u16string_view text, bool report, QoXMLValTextPieces& pieces,
                     std::u16string_view whole, const std::u16string& reference);
    void Append(QoXMLValTextPieces& pieces, std::u16string&& piece, const std::u16string& reference);

    QoXMLVal_XMLValidator_1_0* validator;
};

#pragma once

// The message lines of a failed scan: a main line saying what went wrong where, with reason and detail
// lines under it saying what was expected and which grammar rule or well-formedness constraint of the
// XML recommendation (or of JSON) was broken. QoXMLScannerError::CreateMessageLines builds them.

#include <cstdint>
#include <utility>

#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"
#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"

// The roles of the scanner's lines (the level of each line).
enum : int
{
    QoXMLScannerMsgLevelMain = 0,
    QoXMLScannerMsgLevelReason = 1,
    QoXMLScannerMsgLevelDetail = 3,
};

// What every scanner line shares: the document it is about and the stretch of text it marks. Reason
// and detail lines have no document address and mark nothing.
class QoXMLAppOutputScannerErrorMsg : public QoXMLAppOutputValidationErrorMsgLine
{
public:
    // A null address is the empty one.
    QoXMLAppOutputScannerErrorMsg(const char16_t* documentAddress, uint64_t position, uint64_t length);

    // With an address, a location entry (address, position, length) added to the list; else none.
    QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* list) const override;
    void AppendLocationParts(QoXMLDataLocationList* list,
                             QoXMLAppOutputMsgLocationParts& parts) const override;

    const QoString& GetDocumentAddress() const { return documentAddress; }
    uint64_t GetPosition() const { return position; }
    uint64_t GetLength() const { return length; }

private:
    QoString documentAddress;
    uint64_t position;
    uint64_t length;
};

// A character that the grammar does not allow where it stands.
class QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter : public QoXMLAppOutputScannerErrorMsg
{
public:
    QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter(char16_t character, const char16_t* documentAddress,
                                                     uint64_t position, uint64_t length);
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

    char16_t GetCharacter() const { return character; }

private:
    char16_t character;
};

// The input ended where the grammar needs more.
class QoXMLAppOutputScannerMsgMAIN_MoreCharactersRequired : public QoXMLAppOutputScannerErrorMsg
{
public:
    QoXMLAppOutputScannerMsgMAIN_MoreCharactersRequired(const char16_t* documentAddress, uint64_t position,
                                                        uint64_t length);
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;
};

// The tokens that could have stood at the failure position, shown as the line's list.
class QoXMLAppOutputScannerMsgREASON_ExpectedTokens : public QoXMLAppOutputScannerErrorMsg
{
public:
    using TokenVector = qovector<QoXMLScannerToken>;

    explicit QoXMLAppOutputScannerMsgREASON_ExpectedTokens(TokenVector tokens);
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;
    // One part per token, in order; literals quoted.
    void CollectListParts(void* context, QoXMLAppOutputMsgTextParts& parts) const override;

    const TokenVector& GetTokens() const { return tokens; }

private:
    TokenVector tokens;
};

// The grammar production that was not satisfied, linked to its definition.
class QoXMLAppOutputScannerMsgDETAIL_ProductionError : public QoXMLAppOutputScannerErrorMsg
{
public:
    explicit QoXMLAppOutputScannerMsgDETAIL_ProductionError(int32_t production);
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;
    std::pair<QoString, QoString> GetSpecReference(const QoXMLSpecBaseURLs& urls) const override;

    int32_t GetProduction() const { return production; }

private:
    int32_t production;
};

// An end tag whose name differs from its start tag's.
class QoXMLAppOutputScannerMsgMAIN_STagETagMismatch : public QoXMLAppOutputScannerErrorMsg
{
public:
    QoXMLAppOutputScannerMsgMAIN_STagETagMismatch(const char16_t* endTagName, const char16_t* documentAddress,
                                                  uint64_t position, uint64_t length);
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

private:
    QoString endTagName;
};

class QoXMLAppOutputScannerMsgREASON_STagETagMismatch : public QoXMLAppOutputScannerErrorMsg
{
public:
    explicit QoXMLAppOutputScannerMsgREASON_STagETagMismatch(const char16_t* startTagName);
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

private:
    QoString startTagName;
};

class QoXMLAppOutputScannerMsgDETAIL_STagETagMismatch : public QoXMLAppOutputScannerErrorMsg
{
public:
    QoXMLAppOutputScannerMsgDETAIL_STagETagMismatch(const char16_t* endTagName, const char16_t* startTagName);
    uint32_t GetMessageId(int level) const override;
    // The end-tag name, then the start-tag name.
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;
    std::pair<QoString, QoString> GetSpecReference(const QoXMLSpecBaseURLs& urls) const override;

private:
    QoString startTagName;
    QoString endTagName;
};

// A parameter-entity reference inside a declaration of the internal subset.
class QoXMLAppOutputScannerMsgMAIN_IntSubsetPEInMarkup : public QoXMLAppOutputScannerErrorMsg
{
public:
    QoXMLAppOutputScannerMsgMAIN_IntSubsetPEInMarkup(const char16_t* referenceName,
                                                     const char16_t* documentAddress, uint64_t position,
                                                     uint64_t length);
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

private:
    QoString referenceName;
};

class QoXMLAppOutputScannerMsgDETAIL_IntSubsetPEInMarkup : public QoXMLAppOutputScannerErrorMsg
{
public:
    explicit QoXMLAppOutputScannerMsgDETAIL_IntSubsetPEInMarkup(const char16_t* referenceName);
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;
    std::pair<QoString, QoString> GetSpecReference(const QoXMLSpecBaseURLs& urls) const override;

private:
    QoString referenceName;
};

// Elements nested deeper than the scanner follows.
class QoXMLAppOutputScannerMsgMAIN_RecursionLimitReached : public QoXMLAppOutputScannerErrorMsg
{
public:
    QoXMLAppOutputScannerMsgMAIN_RecursionLimitReached(const char16_t* documentAddress, uint64_t position,
                                                       uint64_t length);
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;
};

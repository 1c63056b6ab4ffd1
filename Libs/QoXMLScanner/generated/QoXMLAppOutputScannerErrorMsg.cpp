/*
 * Turns the facts of a failed scan into the pieces of displayable message lines: a text resource
 * id, the arguments for that text, an optional location and an optional specification link. Each
 * concrete class stores its facts and sets its level on construction; the remaining methods are
 * const and derive their results from those facts on each call. Main lines pass a document address
 * and position to the shared base class, while reason and detail lines pass a null address, which
 * makes the base report no location. The helpers at the top decide quoting and link building for
 * the classes below.
 */
#include "Libs/QoXMLScanner/generated/QoXMLAppOutputScannerErrorMsg.h"

#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"
#include "Libs/xmldata/src/QoXMLSpecBaseURLs.h"
#include "resources/resource.h"

namespace
{
// The JSON productions link to the JSON specification, every other one to the XML recommendation.
constexpr int32_t FirstJSONProduction = 108;
// Both bounds are inclusive: 108 and 132 link to JSON, while 107 and 133 link to XML. The range
// has to follow the numbering that GetProductionName uses.
constexpr int32_t LastJSONProduction = 132;

// Every argument and list item starts out quoted and shortened; only the quoting changes afterwards.
void AppendPart(QoXMLAppOutputMsgTextParts& parts, const char16_t* text, bool quoted)
{
    parts.emplace_back();
    // The reference is good only until the next append, which may move the elements, so the part
    // is finished here before anything else is added.
    QoXMLAppOutputMsgTextPart& part = parts.back();
    InitMsgLineTextPart(part, text, true, true);
    // Clears just the quoting bit and leaves the other flags as they were set. The cast is there
    // because the complement is computed as an int.
    if (!quoted)
        part.flags = static_cast<uint8_t>(part.flags & ~QoXMLAppOutputMsgTextPart::FlagQuoted);
}

// A Latin-1 character from the space on shows as itself, quoted; any other as its code in hexadecimal.
void AppendCharacterPart(QoXMLAppOutputMsgTextParts& parts, char16_t character)
{
    // Both ends are included: U+00E9 appears as the letter itself, whereas a tab becomes #x0009
    // and U+0100 becomes #x0100.
    if (character >= 0x20 && character <= 0xFF)
    {
        // AppendPart takes a terminated string, so the single unit needs a zero after it.
        const char16_t text[2] = {character, 0};
        AppendPart(parts, text, true);
        return;
    }
    QoString text;
    // A 16-bit unit never needs more than four hexadecimal digits, so the code is padded to
    // exactly four. Half of a surrogate pair is shown as its own unit value, such as #xD83D, not
    // as the full code point.
    text.Format(u"#x%04X", static_cast<unsigned>(character));
    AppendPart(parts, text, false);
}

// The anchor serves as the format string, so it must contain exactly one %s, which receives the
// XML 1.0 base address; a literal percent sign in it would have to be doubled.
std::pair<QoString, QoString> XMLReference(const QoXMLSpecBaseURLs& urls, unsigned labelId,
                                           const char16_t* anchor)
{
    std::pair<QoString, QoString> reference;
    reference.first.LoadString(labelId);
    reference.second.Format(anchor, urls.urls[QoXMLSpecBaseURLs::XML10].c_str());
    return reference;
}
} // namespace

QoXMLAppOutputScannerErrorMsg::QoXMLAppOutputScannerErrorMsg(const char16_t* documentAddress,
                                                             uint64_t position, uint64_t length)
    : documentAddress(documentAddress ? documentAddress : u""), position(position), length(length)
{
}

// Although const, this changes the list passed in. The position and length are used only when
// there is an address, so the zeros given by reason and detail lines never reach a location.
QoXMLAppOutputMsgLocationRef QoXMLAppOutputScannerErrorMsg::GetSubjectPart(QoXMLDataLocationList* list) const
{
    // Without a list there is nowhere to keep the entry, so there is no location either.
    if (documentAddress.IsEmpty() || list == nullptr)
        return {};
    // The location is built with the pointer the list returns, not with this message's own string
    // buffer.
    const char16_t* address = QoXMLDataLocationList::InternString(list, documentAddress);
    QoXMLDataLocationPos pos;
    // Add has to run before GetEntry, because pos identifies the new entry only after it. The
    // casts preserve values up to the largest signed 64-bit number.
    QoXMLDataLocationList::Add(
        list, pos, QoXMLDataLocation(address, static_cast<int64_t>(position), static_cast<int64_t>(length)));
    // The result holds the address of an entry in the list, so it must not be used after the list
    // has dropped that entry.
    return {&QoXMLDataLocationList::GetEntry(pos), false};
}

// Contributes nothing and leaves parts as received: the subject is the one location these lines
// supply.
void QoXMLAppOutputScannerErrorMsg::AppendLocationParts(QoXMLDataLocationList* /*list*/,
                                                        QoXMLAppOutputMsgLocationParts& /*parts*/) const
{
}

QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter::QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter(
    char16_t character, const char16_t* documentAddress, uint64_t position, uint64_t length)
    : QoXMLAppOutputScannerErrorMsg(documentAddress, position, length), character(character)
{
    // The scanner base constructor sets no level, so each concrete class has to do so itself.
    SetLevel(QoXMLScannerMsgLevelMain);
}

uint32_t QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter::GetMessageId(int /*level*/) const
{
    return IDS_SCANNER_UNEXPECTED_CHARACTER;
}

void QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter::CollectArguments(
    int /*level*/, QoXMLDataLocationList* /*list*/, QoXMLAppOutputMsgTextParts& parts) const
{
    // Appends without clearing, so whatever the caller already has in parts stays in front.
    AppendCharacterPart(parts, character);
}

QoXMLAppOutputScannerMsgMAIN_MoreCharactersRequired::QoXMLAppOutputScannerMsgMAIN_MoreCharactersRequired(
    const char16_t* documentAddress, uint64_t position, uint64_t length)
    : QoXMLAppOutputScannerErrorMsg(documentAddress, position, length)
{
    SetLevel(QoXMLScannerMsgLevelMain);
}

uint32_t QoXMLAppOutputScannerMsgMAIN_MoreCharactersRequired::GetMessageId(int /*level*/) const
{
    return IDS_SCANNER_MORE_CHARACTERS_REQUIRED;
}

void QoXMLAppOutputScannerMsgMAIN_MoreCharactersRequired::CollectArguments(
    int /*level*/, QoXMLDataLocationList* /*list*/, QoXMLAppOutputMsgTextParts& /*parts*/) const
{
}

// The parameter hides the member of the same name. Once it has been moved from, code in this body
// that reads tokens would see the emptied parameter, not the stored list.
QoXMLAppOutputScannerMsgREASON_ExpectedTokens::QoXMLAppOutputScannerMsgREASON_ExpectedTokens(
    TokenVector tokens)
    : QoXMLAppOutputScannerErrorMsg(nullptr, 0, 0), tokens(std::move(tokens))
{
    SetLevel(QoXMLScannerMsgLevelReason);
}

uint32_t QoXMLAppOutputScannerMsgREASON_ExpectedTokens::GetMessageId(int /*level*/) const
{
    return IDS_SCANNER_EXPECTED_TOKENS;
}

// The tokens are delivered through CollectListParts, so the message text itself gets no argument.
void QoXMLAppOutputScannerMsgREASON_ExpectedTokens::CollectArguments(
    int /*level*/, QoXMLDataLocationList* /*list*/, QoXMLAppOutputMsgTextParts& /*parts*/) const
{
}

void QoXMLAppOutputScannerMsgREASON_ExpectedTokens::CollectListParts(void* /*context*/,
                                                                     QoXMLAppOutputMsgTextParts& parts) const
{
    // Unlike CollectArguments, this replaces the previous contents; with no tokens the list ends
    // up empty.
    parts.clear();
    for (const QoXMLScannerToken& token : tokens)
        AppendPart(parts, token.text, token.kind == QoXMLScannerToken::KindLiteral);
}

QoXMLAppOutputScannerMsgDETAIL_ProductionError::QoXMLAppOutputScannerMsgDETAIL_ProductionError(
    int32_t production)
    : QoXMLAppOutputScannerErrorMsg(nullptr, 0, 0), production(production)
{
    // Detail is level 3, not 2, so the levels are not consecutive.
    SetLevel(QoXMLScannerMsgLevelDetail);
}

uint32_t QoXMLAppOutputScannerMsgDETAIL_ProductionError::GetMessageId(int /*level*/) const
{
    return IDS_SCANNER_PRODUCTION_ERROR;
}

void QoXMLAppOutputScannerMsgDETAIL_ProductionError::CollectArguments(int /*level*/,
                                                                      QoXMLDataLocationList* /*list*/,
                                                                      QoXMLAppOutputMsgTextParts& parts) const
{
    // The name is looked up from the number on each call, and the XML link below uses the same
    // lookup, so a changed name alters both the text and the link.
    AppendPart(parts, GetProductionName(production), true);
}

std::pair<QoString, QoString>
QoXMLAppOutputScannerMsgDETAIL_ProductionError::GetSpecReference(const QoXMLSpecBaseURLs& urls) const
{
    std::pair<QoString, QoString> reference;
    if (production >= FirstJSONProduction && production <= LastJSONProduction)
    {
        reference.first.LoadString(IDS_SCANNER_JSON_PRODUCTION);
        // JSON links carry no anchor, so every production in the range leads to the same address.
        reference.second = urls.urls[QoXMLSpecBaseURLs::JSON];
        return reference;
    }
    reference.first.LoadString(IDS_SCANNER_XML_PRODUCTION);
    // A production named AttDef yields the base address followed by #NT-AttDef. The name goes into
    // the anchor unchanged, so its spelling and case must match the specification's.
    reference.second.Format(u"%s#NT-%s", urls.urls[QoXMLSpecBaseURLs::XML10].c_str(),
                            GetProductionName(production));
    return reference;
}

QoXMLAppOutputScannerMsgMAIN_STagETagMismatch::QoXMLAppOutputScannerMsgMAIN_STagETagMismatch(
    const char16_t* endTagName, const char16_t* documentAddress, uint64_t position, uint64_t length)
    : QoXMLAppOutputScannerErrorMsg(documentAddress, position, length), endTagName(endTagName)
{
    SetLevel(QoXMLScannerMsgLevelMain);
}

uint32_t QoXMLAppOutputScannerMsgMAIN_STagETagMismatch::GetMessageId(int /*level*/) const
{
    return IDS_SCANNER_STAG_ETAG_MISMATCH;
}

void QoXMLAppOutputScannerMsgMAIN_STagETagMismatch::CollectArguments(int /*level*/,
                                                                     QoXMLDataLocationList* /*list*/,
                                                                     QoXMLAppOutputMsgTextParts& parts) const
{
    AppendPart(parts, endTagName, true);
}

QoXMLAppOutputScannerMsgREASON_STagETagMismatch::QoXMLAppOutputScannerMsgREASON_STagETagMismatch(
    const char16_t* startTagName)
    : QoXMLAppOutputScannerErrorMsg(nullptr, 0, 0), startTagName(startTagName)
{
    SetLevel(QoXMLScannerMsgLevelReason);
}

uint32_t QoXMLAppOutputScannerMsgREASON_STagETagMismatch::GetMessageId(int /*level*/) const
{
    return IDS_SCANNER_STAG_ETAG_MISMATCH_REASON;
}

void QoXMLAppOutputScannerMsgREASON_STagETagMismatch::CollectArguments(
    int /*level*/, QoXMLDataLocationList* /*list*/, QoXMLAppOutputMsgTextParts& parts) const
{
    AppendPart(parts, startTagName, true);
}

// Both parameters have the same type, so swapped arguments would compile and simply exchange the
// names in the message. Their order is also the reverse of the field order.
QoXMLAppOutputScannerMsgDETAIL_STagETagMismatch::QoXMLAppOutputScannerMsgDETAIL_STagETagMismatch(
    const char16_t* endTagName, const char16_t* startTagName)
    : QoXMLAppOutputScannerErrorMsg(nullptr, 0, 0), startTagName(startTagName), endTagName(endTagName)
{
    SetLevel(QoXMLScannerMsgLevelDetail);
}

uint32_t QoXMLAppOutputScannerMsgDETAIL_STagETagMismatch::GetMessageId(int /*level*/) const
{
    return IDS_SCANNER_STAG_ETAG_MISMATCH_DETAIL;
}

void QoXMLAppOutputScannerMsgDETAIL_STagETagMismatch::CollectArguments(
    int /*level*/, QoXMLDataLocationList* /*list*/, QoXMLAppOutputMsgTextParts& parts) const
{
    // For <a> closed by </b>, the parts receive b and then a.
    AppendPart(parts, endTagName, true);
    AppendPart(parts, startTagName, true);
}

std::pair<QoString, QoString>
QoXMLAppOutputScannerMsgDETAIL_STagETagMismatch::GetSpecReference(const QoXMLSpecBaseURLs& urls) const
{
    // The result is the XML 1.0 base address followed by #GIMatch.
    return XMLReference(urls, IDS_SCANNER_WFC_ELEMENT_TYPE_MATCH, u"%s#GIMatch");
}

QoXMLAppOutputScannerMsgMAIN_IntSubsetPEInMarkup::QoXMLAppOutputScannerMsgMAIN_IntSubsetPEInMarkup(
    const char16_t* referenceName, const char16_t* documentAddress, uint64_t position, uint64_t length)
    : QoXMLAppOutputScannerErrorMsg(documentAddress, position, length), referenceName(referenceName)
{
    SetLevel(QoXMLScannerMsgLevelMain);
}

uint32_t QoXMLAppOutputScannerMsgMAIN_IntSubsetPEInMarkup::GetMessageId(int /*level*/) const
{
    return IDS_SCANNER_INT_SUBSET_PE_IN_MARKUP;
}

void QoXMLAppOutputScannerMsgMAIN_IntSubsetPEInMarkup::CollectArguments(
    int /*level*/, QoXMLDataLocationList* /*list*/, QoXMLAppOutputMsgTextParts& parts) const
{
    AppendPart(parts, referenceName, true);
}

// The main line also shows the reference name, so both lines need to be created with the same one
// to agree.
QoXMLAppOutputScannerMsgDETAIL_IntSubsetPEInMarkup::QoXMLAppOutputScannerMsgDETAIL_IntSubsetPEInMarkup(
    const char16_t* referenceName)
    : QoXMLAppOutputScannerErrorMsg(nullptr, 0, 0), referenceName(referenceName)
{
    SetLevel(QoXMLScannerMsgLevelDetail);
}

uint32_t QoXMLAppOutputScannerMsgDETAIL_IntSubsetPEInMarkup::GetMessageId(int /*level*/) const
{
    return IDS_SCANNER_INT_SUBSET_PE_IN_MARKUP_DETAIL;
}

void QoXMLAppOutputScannerMsgDETAIL_IntSubsetPEInMarkup::CollectArguments(
    int /*level*/, QoXMLDataLocationList* /*list*/, QoXMLAppOutputMsgTextParts& parts) const
{
    AppendPart(parts, referenceName, true);
}

std::pair<QoString, QoString>
QoXMLAppOutputScannerMsgDETAIL_IntSubsetPEInMarkup::GetSpecReference(const QoXMLSpecBaseURLs& urls) const
{
    // Fragments are case-sensitive, so the mixed case of this anchor has to stay as it is.
    return XMLReference(urls, IDS_SCANNER_WFC_PES_IN_INTERNAL_SUBSET, u"%s#wfc-PEinInternalSubset");
}

QoXMLAppOutputScannerMsgMAIN_RecursionLimitReached::QoXMLAppOutputScannerMsgMAIN_RecursionLimitReached(
    const char16_t* documentAddress, uint64_t position, uint64_t length)
    : QoXMLAppOutputScannerErrorMsg(documentAddress, position, length)
{
    SetLevel(QoXMLScannerMsgLevelMain);
}

uint32_t QoXMLAppOutputScannerMsgMAIN_RecursionLimitReached::GetMessageId(int /*level*/) const
{
    return IDS_SCANNER_RECURSION_LIMIT_REACHED;
}

// The text takes no argument: the depth reached is not stored, and only the location tells where
// scanning stopped.
void QoXMLAppOutputScannerMsgMAIN_RecursionLimitReached::CollectArguments(
    int /*level*/, QoXMLDataLocationList* /*list*/, QoXMLAppOutputMsgTextParts& /*parts*/) const
{
}

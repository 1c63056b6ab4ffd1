// What a failure record becomes for the user: its message lines and their one-line text.

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"

#include "Libs/QoXMLScanner/generated/QoXMLAppOutputScannerErrorMsg.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerTokenTable.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLineHelper.h"
#include "Libs/xmldata/src/QoXMLDataLocationList.h"

namespace
{
// Failures in the pull steps are shown as failures of the productions they stand for.
int32_t ReportedProduction(int32_t production)
{
    // Only the three pull steps are mapped, for example 103 to 69; any other number is reported
    // unchanged.
    switch (production)
    {
    case 97:
        return 33; // content
    case 103:
        return 69; // STag
    case 105:
        return 76; // Misc
    default:
        return production;
    }
}

// The location list of one rendering, freed with it.
class ScopedLocationList
{
public:
    ScopedLocationList() : list(QoXMLDataLocationList::Create()) {}
    ~ScopedLocationList() { QoXMLDataLocationList::Destroy(list); }
    // Not copyable, because a second owner of the same list would destroy it twice.
    ScopedLocationList(const ScopedLocationList&) = delete;
    ScopedLocationList& operator=(const ScopedLocationList&) = delete;

    QoXMLDataLocationList* list;
};
} // namespace

// Appends at most one main line to out, with its reason and detail as child lines; lines already
// in out stay. The main line gets the address, position and length, the child lines only texts,
// tokens or the production number.
void QoXMLScannerError::CreateMessageLines(QoXMLAppOutputMsgLineVector& out,
                                           const char16_t* documentAddress) const
{
    QoXMLAppOutputMsgLineHandle main;
    switch (kind)
    {
    case KindSyntax:
    {
        const int32_t reported = ReportedProduction(production);
        // A character of 0 normally means that no character was there, so more input is asked for.
        // zeroUnit marks the case where the unexpected character is itself a zero unit, which must
        // be reported as a character.
        if (character != 0 || zeroUnit)
            main = new QoXMLAppOutputScannerMsgMAIN_UnexpectedCharacter(character, documentAddress, position,
                                                                        length);
        else
            main = new QoXMLAppOutputScannerMsgMAIN_MoreCharactersRequired(documentAddress, position, length);
        QoXMLAppOutputScannerMsgREASON_ExpectedTokens::TokenVector tokens;
        // The list has no count and is read up to TokenListEnd. Without a list the production
        // itself is named as the one expected symbol: a failure in 105 without tokens names
        // production 76.
        if (expectedTokens != nullptr)
            for (const int32_t* index = expectedTokens; *index != TokenListEnd; ++index)
                tokens.push_back(GetExpectedToken(*index));
        else
            tokens.push_back({GetProductionName(reported), QoXMLScannerToken::KindSymbol});
        // The reason goes in before the detail, as in the tag mismatch case.
        main->GetChildLines().push_back(new QoXMLAppOutputScannerMsgREASON_ExpectedTokens(std::move(tokens)));
        main->GetChildLines().push_back(new QoXMLAppOutputScannerMsgDETAIL_ProductionError(reported));
        break;
    }
    case KindPEReferenceInMarkup:
        main = new QoXMLAppOutputScannerMsgMAIN_IntSubsetPEInMarkup(firstText, documentAddress, position,
                                                                    length);
        main->GetChildLines().push_back(new QoXMLAppOutputScannerMsgDETAIL_IntSubsetPEInMarkup(firstText));
        break;
    // The first text appears in the main line and the detail, the second in the reason and the
    // detail.
    case KindTagMismatch:
        main =
            new QoXMLAppOutputScannerMsgMAIN_STagETagMismatch(firstText, documentAddress, position, length);
        main->GetChildLines().push_back(new QoXMLAppOutputScannerMsgREASON_STagETagMismatch(secondText));
        main->GetChildLines().push_back(
            new QoXMLAppOutputScannerMsgDETAIL_STagETagMismatch(firstText, secondText));
        break;
    case KindRecursionLimit:
        main = new QoXMLAppOutputScannerMsgMAIN_RecursionLimitReached(documentAddress, position, length);
        break;
    default:
        // Returns before the append, so a kind without a message, such as a handler's stop, adds
        // no empty handle to out.
        return;
    }
    out.push_back(main);
}

// Replaces out instead of adding to it, and renders without a document address. The location list
// has to live until the rendering is done, hence the local owner.
void QoXMLScannerError::GetMessageText(QoString& out) const
{
    QoXMLAppOutputMsgLineVector lines;
    CreateMessageLines(lines, nullptr);
    ScopedLocationList locations;
    out = RenderMessageLinesAsText(lines, locations.list);
}

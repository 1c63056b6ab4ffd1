#include "Libs/xmldata/src/QoXMLScannerDriver.h"

#include <memory>
#include <string>

#include "Libs/QoXMLScanner/generated/QoXMLScannerImpl.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLDataDTDDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLSAX2ContentHandler.h"
#include "Libs/xmldata/src/QoXMLScannerSAX2XMLBuilder.h"
#include "Libs/xmldata/src/QoXMLScannerXMLBuilder.h"

namespace
{
// The expected tokens of a failure that no production described: nothing in particular.
constexpr int32_t NoExpectedTokens[] = {QoXMLScannerError::TokenListEnd};

// The length of a text, counting at most limit units.
size_t BoundedLength(const char16_t* text, size_t limit)
{
    size_t n = 0;
    while (n < limit && text[n] != 0)
        ++n;
    return n;
}

size_t TextLength(const char16_t* text)
{
    return text ? std::char_traits<char16_t>::length(text) : 0;
}

// A buffer over a text that the caller keeps alive for the call; a null text is an empty input.
QoTextFrameBuffer BufferOverText(const char16_t* text, size_t length)
{
    return QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text, length, false));
}

// The end of the input: the character reads as 0 because the buffer has nothing at the position.
// A 0 stored in the text lies inside the window, and a 0 read from a history that no longer holds
// the position lies before it; neither ends the input.
bool IsEndOfInput(QoXMLScannerState& state, uint64_t position)
{
    if (state.CharAt(position) != 0)
        return false;
    const QoFrameBufferImpl<char16_t>* buffer = state.buffer.GetPointer();
    return buffer == nullptr || (position >= buffer->windowStart && position == buffer->windowEnd);
}

// A document made for ParseEntityDocument that goes again unless the parse succeeds.
struct DocumentDeleter
{
    void operator()(QoXMLDataBaseStruct* document) const { document->DeleteSelf(); }
};
using OwnedDocument = std::unique_ptr<QoXMLDataBaseStruct, DocumentDeleter>;
} // namespace

QoXMLScannerDriver::QoXMLScannerDriver(bool acceptBlankInput) : acceptBlankInput(acceptBlankInput) {}

int32_t QoXMLScannerDriver::ResolveProduction(int32_t production) const
{
    if (production != 0)
        return production;
    switch (mode)
    {
    case ModeExternalSubset:
        return ProductionExternalSubset;
    case ModeDocument:
        return ProductionDocument;
    case ModeExternalEntity:
        return ProductionExternalEntity;
    default:
        return 0;
    }
}

int32_t QoXMLScannerDriver::ProductionOfKind(int32_t kind)
{
    switch (kind)
    {
    case ModeExternalSubset:
        return ProductionExternalSubset;
    case ModeExternalEntity:
        return ProductionExternalEntity;
    default:
        return ProductionDocument;
    }
}

bool QoXMLScannerDriver::RunProduction(const QoTextFrameBufferCached& buffer, QoXMLScannerXMLBuilder* builder,
                                       QoXMLScannerProductionFunction production, bool peReferences,
                                       bool nameTables)
{
    if (production == nullptr)
        return false;
    QoXMLScannerState state;
    state.Init(QoTextFrameBuffer(buffer.GetPointer()), builder);
    if (nameTables)
        state.SetFlag(QoXMLScannerState::FlagNameTables);
    if (peReferences)
        state.parameterEntityDepth = 1;
    try
    {
        uint64_t position = state.origin;
        uint64_t reached = 0;
        if (production(&position, &state))
        {
            reached = ++position;
            if (IsEndOfInput(state, position))
            {
                if (builder != nullptr)
                    builder->OnFlushCharData(&state, false);
                return true;
            }
        }
        if (acceptBlankInput && buffer->windowStart == buffer->windowEnd && buffer->GetKeepFromMark() == 0)
        {
            uint64_t blank = 0;
            if (QoXMLScanner_S(&blank, &state))
                ++blank;
            if (IsEndOfInput(state, blank))
            {
                lastError.kind = QoXMLScannerError::KindNone;
                return true;
            }
        }
        lastError = state.failure;
        if (lastError.kind == QoXMLScannerError::KindNone)
        {
            // No production said why (a token-level start production followed by more text): the
            // failure is where the run stopped, so that the caller still has something to show.
            lastError.kind = QoXMLScannerError::KindSyntax;
            lastError.production = 0;
            lastError.expectedTokens = NoExpectedTokens;
            lastError.position = reached;
        }
        else if (lastError.position == 0)
        {
            lastError.position = reached;
        }
        return false;
    }
    catch (const QoXMLScannerError& error)
    {
        lastError = error;
        return false;
    }
}

bool QoXMLScannerDriver::ParseWithBuilder(const QoTextFrameBuffer& buffer, QoXMLScannerXMLBuilder* builder,
                                          QoXMLScannerProductionFunction production, bool peReferences,
                                          bool nameTables)
{
    if (production == nullptr)
        return false;
    const QoTextFrameBufferCached cached = WrapInput(buffer);
    return RunProduction(cached, builder, production, peReferences, nameTables);
}

QoTextFrameBufferCached QoXMLScannerDriver::WrapInput(const QoTextFrameBuffer& buffer)
{
    // No buffer reads as an empty input.
    const QoTextFrameBuffer input = buffer ? buffer : BufferOverText(nullptr, 0);
    input->First();
    QoTextFrameBufferCached cached(new QoFrameBufferCachedImpl<char16_t>(input.GetPointer()));
    // Every character read stays available until a builder moves the mark.
    cached->SetKeepFromMark(0);
    return cached;
}

bool QoXMLScannerDriver::RunNumbered(const QoTextFrameBuffer& buffer, int32_t production, bool peReferences,
                                     bool nameTables, QoXMLData* target, QoXMLDataInitializer* initializer,
                                     bool dropBlankText)
{
    const QoXMLScannerProductionFunction function = GetProductionFunction(ResolveProduction(production));
    if (function == nullptr)
        return false;
    const QoTextFrameBufferCached cached = WrapInput(buffer);
    bool matched;
    if (target != nullptr)
    {
        matched =
            RunIntoXMLData(cached, function, peReferences, nameTables, target, initializer, dropBlankText);
    }
    else
    {
        // A syntax check: the SAX2 builder checks what only a builder can (an end tag naming
        // another element than its start tag) without building anything.
        QoXMLSAX2DefaultHandler handler;
        QoXMLScannerSAX2XMLBuilder builder(&handler, nullptr);
        matched = RunProduction(cached, &builder, function, peReferences, nameTables);
    }
    if (!matched)
    {
        // Read through the wrapper: it still holds the history of a stream that cannot go back.
        lastError.SetCharacterFromBuffer(QoTextFrameBuffer(cached.GetPointer()));
        if (target != nullptr)
            target->DeleteAllChildren();
    }
    return matched;
}

bool QoXMLScannerDriver::ParseBufferIntoXMLData(QoXMLData* target, const QoTextFrameBuffer& buffer,
                                                int32_t production, bool peReferences, bool nameTables,
                                                bool dropBlankText)
{
    return RunNumbered(buffer, production, peReferences, nameTables, target, nullptr, dropBlankText);
}

bool QoXMLScannerDriver::ParseIntoXMLDataByKind(QoXMLData* target, const QoTextFrameBuffer& buffer,
                                                int32_t kind, bool nameTables, bool dropBlankText)
{
    return RunNumbered(buffer, ProductionOfKind(kind), false, nameTables, target, nullptr, dropBlankText);
}

bool QoXMLScannerDriver::ParseStringIntoXMLData(QoXMLData* target, const char16_t* text, int32_t production,
                                                bool peReferences, QoXMLDataInitializer* initializer,
                                                bool nameTables, bool dropBlankText)
{
    return RunNumbered(BufferOverText(text, TextLength(text)), production, peReferences, nameTables, target,
                       initializer, dropBlankText);
}

bool QoXMLScannerDriver::ParseStringIntoXMLDataByKind(QoXMLData* target, const char16_t* text, int32_t kind,
                                                      QoXMLDataInitializer* initializer, bool nameTables,
                                                      bool dropBlankText)
{
    return RunNumbered(BufferOverText(text, TextLength(text)), ProductionOfKind(kind), false, nameTables,
                       target, initializer, dropBlankText);
}

bool QoXMLScannerDriver::CheckStringPrefix(const char16_t* text, size_t length, int32_t production,
                                           bool peReferences, bool nameTables)
{
    if (text == nullptr)
        return false;
    // The buffer ends after the prefix, so the text needs no copy; a length beyond the terminator
    // stops at the terminator.
    return RunNumbered(BufferOverText(text, BoundedLength(text, length)), production, peReferences,
                       nameTables, nullptr, nullptr, true);
}

QoXMLDataBaseStruct* QoXMLScannerDriver::ParseEntityDocument(const QoTextFrameBuffer& buffer, int32_t kind,
                                                             bool nameTables, QoXMLDataStore* store,
                                                             bool dropBlankText)
{
    OwnedDocument document;
    switch (kind)
    {
    case ModeExternalSubset:
        document.reset(new QoXMLDataDTDDocStruct(store));
        break;
    case ModeDocument:
        document.reset(new QoXMLDataXMLDocStruct(store));
        break;
    case ModeExternalEntity:
        document.reset(new QoXMLDataXMLEntityDocStruct(store));
        break;
    default:
        break;
    }
    if (!RunNumbered(buffer, ProductionOfKind(kind), false, nameTables, document.get(), nullptr,
                     dropBlankText))
        return nullptr;
    // Every node of the new document came from text the scanner matched.
    if (QoXMLDataStore* documentStore = document ? document->GetStore() : nullptr)
        documentStore->MarkScannerChecked(document.get());
    return document.release();
}

QoXMLDataBaseStruct* QoXMLScannerDriver::ParseStringToEntityDocument(const char16_t* text, int32_t kind,
                                                                     bool nameTables, QoXMLDataStore* store,
                                                                     bool dropBlankText)
{
    return ParseEntityDocument(BufferOverText(text, TextLength(text)), kind, nameTables, store,
                               dropBlankText);
}

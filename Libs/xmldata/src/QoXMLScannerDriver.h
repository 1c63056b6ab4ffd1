#pragma once

// QoXMLScannerDriver: the front end through which text is parsed. A caller makes a driver on its
// stack, may choose a parse mode, and calls one entry point with a UTF-16 frame buffer or a
// NUL-terminated string. The entry point picks the start production, wraps the input in a
// history-keeping buffer, picks or takes a builder and runs the production over a fresh scanner
// state. A run succeeds only when the production matched the whole input. After a failed run the
// driver keeps the failure as its last error, which the caller turns into message lines
// (QoXMLScannerError::CreateMessageLines) or one text (QoXMLScannerError::GetMessageText).
//
// Builders, states and wrapped buffers live for one call; between calls the driver keeps only its
// mode and its last error, which a successful call leaves as it was.

#include <cstddef>
#include <cstdint>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/QoXMLScanner/generated/QoXMLScannerProductionTable.h"
#include "Libs/xmldata/src/QoFrameBufferCachedImpl.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"

class QoXMLData;
class QoXMLDataBaseStruct;
class QoXMLDataInitializer;
class QoXMLDataStore;
class QoXMLScannerXMLBuilder;
class QoXMLScannerPullXMLDataXMLDocStruct;
class QoXMLScannerJSONPullXMLDataDocStruct;
class QoXMLSAX2ContentHandler;
class QoXMLSAX2EntityResolver;
class QoXMLSAX2ResolverContext;

using QoTextFrameBufferCached = QoRefHandle<QoFrameBufferCachedImpl<char16_t>>;

class QoXMLScannerDriver
{
public:
    // Parse modes, and the parse kinds of the by-kind entry points (the same numbers).
    enum : int32_t
    {
        ModeExternalSubset = 0, // production 57, extSubset
        ModeDocument = 1,       // production 89, document
        ModeExternalEntity = 2, // production 54, extParsedEnt
        ModeNone = 5,           // production 0: an entry point asked for production 0 fails at once
    };
    // Start productions of the modes, and of content alone (an internal entity's replacement text).
    enum : int32_t
    {
        ProductionExternalSubset = 57,
        ProductionExternalEntity = 54,
        ProductionDocument = 89,
        ProductionContent = 33,
    };

    // With acceptBlankInput a failed run succeeds after all when the production read to the end of
    // the input, no builder moved the keep-from mark, and the input is empty or white space only.
    explicit QoXMLScannerDriver(bool acceptBlankInput);
    QoXMLScannerDriver(const QoXMLScannerDriver&) = delete;
    QoXMLScannerDriver& operator=(const QoXMLScannerDriver&) = delete;

    void SetMode(int32_t newMode) { mode = newMode; }
    int32_t GetMode() const { return mode; }
    // The failure of the last failed run; meaningful only after a call that returned false or null.
    const QoXMLScannerError& GetLastError() const { return lastError; }
    QoXMLScannerError& GetLastError() { return lastError; }

    // Parses the buffer from its start with the production (0: by mode) into target, whose children
    // a failed parse deletes; without a target the text is only checked. peReferences recognises
    // parameter-entity references between declarations from the start; nameTables selects the
    // second name-character tables; dropBlankText leaves out character data of white space only.
    bool ParseBufferIntoXMLData(QoXMLData* target, const QoTextFrameBuffer& buffer, int32_t production,
                                bool peReferences, bool nameTables, bool dropBlankText);
    // The same with the start production of a parse kind and no parameter-entity references.
    bool ParseIntoXMLDataByKind(QoXMLData* target, const QoTextFrameBuffer& buffer, int32_t kind,
                                bool nameTables, bool dropBlankText);
    // A new document of the kind over the store, parsed from the buffer (kind 0 a DTD document, 1 an
    // XML document, 2 an external-entity document); null when the parse fails. Any other kind only
    // checks the text as a document and gives null.
    QoXMLDataBaseStruct* ParseEntityDocument(const QoTextFrameBuffer& buffer, int32_t kind, bool nameTables,
                                             QoXMLDataStore* store, bool dropBlankText);
    QoXMLDataBaseStruct* ParseStringToEntityDocument(const char16_t* text, int32_t kind, bool nameTables,
                                                     QoXMLDataStore* store, bool dropBlankText);
    // ParseBufferIntoXMLData over a NUL-terminated text, with the node factory given.
    bool ParseStringIntoXMLData(QoXMLData* target, const char16_t* text, int32_t production,
                                bool peReferences, QoXMLDataInitializer* initializer, bool nameTables,
                                bool dropBlankText);
    bool ParseStringIntoXMLDataByKind(QoXMLData* target, const char16_t* text, int32_t kind,
                                      QoXMLDataInitializer* initializer, bool nameTables, bool dropBlankText);
    // Whether the first length characters of the text are exactly one match of the production;
    // nothing is built. A null text gives false.
    bool CheckStringPrefix(const char16_t* text, size_t length, int32_t production, bool peReferences,
                           bool nameTables);
    // Parses a JSON text into target (may be null: a syntax check only): keys name the elements,
    // a single element left under target is replaced by its children (the element around a root
    // object). A failed parse leaves target without children. convert makes keys XML names and
    // string escapes XML text.
    bool ParseJSON(const QoTextFrameBuffer& buffer, QoXMLData* target, bool convert);
    // Parses the buffer with the production (0: by mode) into SAX2 events for the handler, names
    // resolved against the namespace declarations. A document parse (89) is framed by the handler's
    // StartDocument, and EndParse with the result and EndDocument. A handler that throws a kind-5
    // error stops the parse with success.
    bool ParseSAX2(QoXMLSAX2ContentHandler* handler, const QoTextFrameBuffer& buffer, int32_t production,
                   bool peReferences, bool nameTables);
    bool ParseStringSAX2(QoXMLSAX2ContentHandler* handler, const char16_t* text, int32_t production,
                         bool peReferences, bool nameTables);
    // Parses a document into SAX2 events with references expanded, defaulted attributes added and the
    // document type declaration built for the resolver, which is asked as a validating reader asks
    // (QoXMLScannerSAX2ResolvingXMLBuilder); the context is handed through to it.
    bool ParseResolving(QoXMLSAX2ContentHandler* handler, const QoTextFrameBuffer& buffer,
                        QoXMLSAX2EntityResolver* resolver, QoXMLSAX2ResolverContext* context,
                        bool reportSchemaLocations, bool nameTables);
    bool ParseStringResolving(QoXMLSAX2ContentHandler* handler, const char16_t* text,
                              QoXMLSAX2EntityResolver* resolver, QoXMLSAX2ResolverContext* context,
                              bool reportSchemaLocations, bool nameTables);
    // A lazily scanned document over the buffer: the prolog and the root element's start tag are read
    // now, the rest as walks ask for it. Null when that fails (the reason is the last error);
    // placeholderText gives comments the text "." and every token of character data one character.
    QoXMLScannerPullXMLDataXMLDocStruct* CreatePullDocument(const QoTextFrameBuffer& buffer,
                                                            bool placeholderText);
    // A lazily scanned JSON text (an object or an array at the top): the root's opening bracket is read
    // now, its values as walks ask for them. Null when that fails (the reason is the last error).
    QoXMLScannerJSONPullXMLDataDocStruct* CreateJSONPullDocument(const QoTextFrameBuffer& buffer);
    // Runs the production from the start of the buffer with the caller's builder (may be null).
    bool ParseWithBuilder(const QoTextFrameBuffer& buffer, QoXMLScannerXMLBuilder* builder,
                          QoXMLScannerProductionFunction production, bool peReferences, bool nameTables);

    // The core of every run: a fresh state over the wrapped buffer and the builder, the production
    // from position 0, and the decision whether it matched the whole input. A QoXMLScannerError
    // thrown during the run becomes the last error; any other exception passes on.
    bool RunProduction(const QoTextFrameBufferCached& buffer, QoXMLScannerXMLBuilder* builder,
                       QoXMLScannerProductionFunction production, bool peReferences, bool nameTables);

private:
    // The start production of a number, 0 standing for the mode's.
    int32_t ResolveProduction(int32_t production) const;
    // The start production of a parse kind: 0 extSubset, 2 extParsedEnt, any other document.
    static int32_t ProductionOfKind(int32_t kind);
    // The input from its start, wrapped so that every character read stays readable.
    static QoTextFrameBufferCached WrapInput(const QoTextFrameBuffer& buffer);
    // What the entry points that take a production number share: resolve, wrap, run with the
    // builder that target asks for (a syntax check without one), and clean up after a failure.
    bool RunNumbered(const QoTextFrameBuffer& buffer, int32_t production, bool peReferences, bool nameTables,
                     QoXMLData* target, QoXMLDataInitializer* initializer, bool dropBlankText);
    // The run that builds nodes under target.
    bool RunIntoXMLData(const QoTextFrameBufferCached& buffer, QoXMLScannerProductionFunction function,
                        bool peReferences, bool nameTables, QoXMLData* target,
                        QoXMLDataInitializer* initializer, bool dropBlankText);

    int32_t mode = ModeNone;
    QoXMLScannerError lastError;
    bool acceptBlankInput;
};

#pragma once

// The roads by which whole documents pass between a location and memory: loading a location into a
// new document tree, saving a text buffer or a tree through an encoder, copying a byte buffer, and a
// trial encoding that tells before a save whether a text fits its encoding.
//
// The four operations that take a QoXMLFileError catch every QoIOError and answer with the record
// filled (null or false); the others let QoIOError pass on. Any other exception passes through all
// of them. The option records are required. Everything opened is released before returning.

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "io/resolver/QoIOAccessOptions.h"
#include "io/resolver/QoIORecoderImpl.h"
#include "io/resolver/QoIORecoderOptions.h"

class QoIOEventHandler;
class QoIOOutput;
class QoXMLData;
class QoXMLFileError;
struct QoXMLDataTextOptions;

// Parse modes of a load: a DTD document, an XML document, an external parsed entity, or the mode
// the event handler chooses from the location.
enum : int
{
    QoXMLLoadModeDTD = 0,
    QoXMLLoadModeDocument = 1,
    QoXMLLoadModeEntity = 2,
    QoXMLLoadModeByLocation = 5,
};

// Reads the location through a decoder made for it and parses the text into a new document, owned
// by the caller; null with error filled on failure.
QoXMLData* LoadXMLDocumentFromLocation(const char16_t* location, int mode, QoIOEventHandler* handler,
                                       QoXMLFileError& error, const QoIOAccessOptions& access,
                                       const QoIODecoderOptions& decode);
// The same with the caller's decoder. The handler's reporting is off for the whole load.
QoXMLData* LoadXMLDocument(const QoIORecoder& decoder, const char16_t* location, int mode,
                           QoIOEventHandler* handler, QoXMLFileError& error, const QoIOAccessOptions& access);

// Writes the text to the location, with every line end turned into lineEnd (null keeps them), through
// an encoder made from encode. False with error filled on failure. The handler's reporting is off
// for the whole save.
bool SaveBufferToLocation(const QoTextFrameBuffer& buffer, const char16_t* location,
                          QoIOEventHandler* handler, QoXMLFileError& error, const QoIOAccessOptions& access,
                          const QoIOEncoderOptions& encode, const char16_t* lineEnd);
// Writes the XML text of the tree, produced window by window with the serialiser settings.
bool SaveXMLDataToLocation(QoXMLData* tree, const char16_t* location, QoIOEventHandler* handler,
                           QoXMLFileError& error, const QoIOAccessOptions& access,
                           const QoIOEncoderOptions& encode, const QoXMLDataTextOptions& settings,
                           const char16_t* lineEnd);

// Opens an output for the location and writes the text through the encoder, between BeginWrite and
// exactly one EndWrite of the handler.
void WriteTextToLocation(const QoTextFrameBuffer& buffer, const QoResourceIdentifier& location,
                         QoIOEventHandler* handler, const QoIORecoder& encoder,
                         const QoIOAccessOptions& access);
// The same for bytes, copied unchanged.
void WriteBytesToLocation(const QoByteFrameBuffer& buffer, const QoResourceIdentifier& location,
                          QoIOEventHandler* handler, const QoIOAccessOptions& access);

// Opens the output, writes every window of the buffer through the encoder and closes the output.
void WriteBufferText(const QoTextFrameBuffer& buffer, QoIOOutput& output, const QoIORecoder& encoder);
void WriteBufferBytes(const QoByteFrameBuffer& buffer, QoIOOutput& output);

// Runs the encoder over the whole text and drops its output, so that every character the encoding
// cannot hold is reported before anything is written. Nothing with an empty encoder handle. The
// encoder must be reset before it writes.
void CheckEncodable(const QoTextFrameBuffer& buffer, const QoIORecoder& encoder);

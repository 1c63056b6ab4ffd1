/*
 * Loads run location text through a decoder into a frame buffer that the scanner driver parses,
 * while saves pull windows from a frame buffer and push them through a writer into an output. The
 * save functions are layered: a tree becomes a text buffer, the buffer save adds the line-end
 * converter and the encoder, WriteTextToLocation opens the output, and WriteBufferText moves the
 * windows. Errors travel up these layers as exceptions, and the destructors met on the way close
 * what was open. The outer load and save functions turn a QoIOError into the caller's record.
 */
#include "io/resolver/QoXMLDocumentPipelines.h"

#include <memory>

#include "Libs/QoXMLScanner/generated/QoXMLScannerError.h"
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoIOEventHandler.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataFrameBufferImpl.h"
#include "Libs/xmldata/src/QoXMLDataStore.h"
#include "Libs/xmldata/src/QoXMLDataTextOptions.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "io/resolver/QoFrameBufferEOLImpl.h"
#include "io/resolver/QoIODecoderICUImpl.h"
#include "io/resolver/QoIOEncoderICUImpl.h"
#include "io/resolver/QoIOOutput.h"
#include "io/resolver/QoIORawWriter.h"
#include "io/resolver/QoIORecodingBufferImpl.h"
#include "io/resolver/QoIOResolver.h"
#include "io/resolver/QoIOTextWriter.h"
#include "io/resolver/QoXMLFileError.h"

namespace
{
// Window of the line-end converter a save writes through.
constexpr uint64_t LineEndWindow = 65536;

// Gives a null handler the shared default one, so the code behind it can call the handler without
// a check. Applying it twice changes nothing, which lets each layer call it for itself.
QoIOEventHandler* HandlerOrDefault(QoIOEventHandler* handler)
{
    return handler != nullptr ? handler : &QoIODefaultEventHandler::Instance();
}

// Keeps the handler from logging what the layers below report while a load or save runs; the
// caller reports the outcome once, from the file-error record. The old setting comes back on every
// way out.
class LoggingOff
{
public:
    // The old setting is read in the initialiser list, before the body switches reporting off. The
    // handler must not be null, so callers pass it through HandlerOrDefault first.
    explicit LoggingOff(QoIOEventHandler* handler) : handler(handler), was(handler->IsReportingEnabled())
    {
        handler->SetReportingEnabled(false);
    }
    ~LoggingOff() { handler->SetReportingEnabled(was); }
    LoggingOff(const LoggingOff&) = delete;
    LoggingOff& operator=(const LoggingOff&) = delete;

private:
    QoIOEventHandler* handler;
    bool was;
};

// Lets a unique_ptr hold a document, which is released through DeleteSelf and not through delete.
struct DocumentDeleter
{
    void operator()(QoXMLData* document) const { document->DeleteSelf(); }
};

uint64_t TextLength(const char16_t* text)
{
    uint64_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// The length, in the buffer's own units, of the window the buffer stands at now, so it must be
// asked before the next Next. A null window gives 0 without touching the buffer, which may then be
// an empty handle.
uint64_t WindowLength(const QoTextFrameBuffer& buffer, const char16_t* window)
{
    return window != nullptr ? buffer->windowEnd - buffer->windowStart : 0;
}

// Opens an output for the location and runs write between BeginWrite and one EndWrite, which says
// whether the write went through. The output is destroyed after EndWrite, before an error passes on.
template <class Write>
void WriteToLocation(const QoResourceIdentifier& location, QoIOEventHandler* handler,
                     const QoIOAccessOptions& access, Write write)
{
    handler = HandlerOrDefault(handler);
    std::unique_ptr<QoIOOutput> output(OpenIOOutput(location, handler, access));
    // Comes after the open: when no layer serves the location, OpenIOOutput throws and the handler
    // hears neither BeginWrite nor EndWrite.
    handler->BeginWrite(location);
    try
    {
        write(*output);
    }
    catch (...)
    {
        // Whoever heard BeginWrite waits for its end, whatever stopped the write.
        handler->EndWrite(location, false);
        output.reset();
        throw;
    }
    // Stands outside the try block, so an exception from this call cannot lead to a second
    // EndWrite with false.
    handler->EndWrite(location, true);
    output.reset();
}
} // namespace

QoXMLData* LoadXMLDocumentFromLocation(const char16_t* location, int mode, QoIOEventHandler* handler,
                                       QoXMLFileError& error, const QoIOAccessOptions& access,
                                       const QoIODecoderOptions& decode)
{
    handler = HandlerOrDefault(handler);
    int ignored = 0;
    // Serves only the choice of the decoder. A parse error is not looked at here; the load goes on
    // with the location's text.
    const QoResourceIdentifier identifier(location, &ignored);
    QoIORecoder decoder;
    CreateIODecoder(decoder, identifier, handler, decode);
    return LoadXMLDocument(decoder, location, mode, handler, error, access);
}

QoXMLData* LoadXMLDocument(const QoIORecoder& decoder, const char16_t* location, int mode,
                           QoIOEventHandler* handler, QoXMLFileError& error, const QoIOAccessOptions& access)
{
    handler = HandlerOrDefault(handler);
    // Declared outside the try block, so reporting is still off while the catch block fills the
    // record and comes back only on return.
    const LoggingOff logging(handler);
    try
    {
        // The handler's answer replaces the mode before anything is opened, so the driver is not
        // given QoXMLLoadModeByLocation unless the handler itself returns it.
        if (mode == QoXMLLoadModeByLocation)
        {
            int ignored = 0;
            mode = handler->QueryResourceKind(QoResourceIdentifier(location, &ignored));
        }
        // Declared before the driver and the document, so the text buffer outlives both on every
        // way out.
        QoTextFrameBuffer text;
        CreateRecodingFileBuffer(text, decoder, location, handler, access);
        QoXMLScannerDriver driver(false);
        std::unique_ptr<QoXMLData, DocumentDeleter> document(
            driver.ParseEntityDocument(text, mode, false, nullptr, true));
        if (!document)
        {
            // A run that failed without recording why (a mode no parser serves) still fails.
            if (driver.GetLastError().kind == QoXMLScannerError::KindNone)
                driver.GetLastError() =
                    QoXMLScannerError(nullptr, 0, 0, 0, QoXMLScannerError::KindSyntax, nullptr, nullptr);
            // A scanner error of KindNone would leave the record at KindNone too, and the caller
            // would get null with no error. The replacement above rules that out.
            error.SetFromScannerError(driver.GetLastError());
            return nullptr;
        }
        // The document stays in the unique_ptr until this call is done, so an exception here still
        // frees it; release then hands it to the caller.
        document->GetStore()->SetSourceURL(location);
        return document.release();
    }
    catch (const QoIOError& failure)
    {
        error.SetFromIOError(failure);
        return nullptr;
    }
}

bool SaveBufferToLocation(const QoTextFrameBuffer& buffer, const char16_t* location,
                          QoIOEventHandler* handler, QoXMLFileError& error, const QoIOAccessOptions& access,
                          const QoIOEncoderOptions& encode, const char16_t* lineEnd)
{
    handler = HandlerOrDefault(handler);
    const LoggingOff logging(handler);
    try
    {
        QoResourceIdentifier identifier;
        // Parsed inside the try block, so an invalid location ends as a filled record, before any
        // output is opened.
        ParseIOLocation(identifier, location, handler, QoIOError::KindOpenOutput);
        QoTextFrameBuffer text = buffer;
        // Only null leaves the text as it is. An empty string is not null and still installs the
        // converter, with a line end of length 0.
        if (lineEnd != nullptr)
            text = new QoFrameBufferEOLImpl(buffer, lineEnd, TextLength(lineEnd), LineEndWindow);
        // Made before WriteTextToLocation opens the output, so a failure to create the encoder
        // leaves the location unopened.
        QoIORecoder encoder;
        CreateIOEncoder(encoder, identifier, handler, encode);
        WriteTextToLocation(text, identifier, handler, encoder, access);
        return true;
    }
    catch (const QoIOError& failure)
    {
        error.SetFromIOError(failure);
        return false;
    }
}

// To the rest of the save a tree is just another text buffer, so line ends, encoding and the error
// record are all left to SaveBufferToLocation.
bool SaveXMLDataToLocation(QoXMLData* tree, const char16_t* location, QoIOEventHandler* handler,
                           QoXMLFileError& error, const QoIOAccessOptions& access,
                           const QoIOEncoderOptions& encode, const QoXMLDataTextOptions& settings,
                           const char16_t* lineEnd)
{
    // The tree's text is produced window by window while it is written.
    const QoTextFrameBuffer text(new QoXMLDataFrameBufferImpl(tree, settings));
    return SaveBufferToLocation(text, location, handler, error, access, encode, lineEnd);
}

void WriteTextToLocation(const QoTextFrameBuffer& buffer, const QoResourceIdentifier& location,
                         QoIOEventHandler* handler, const QoIORecoder& encoder,
                         const QoIOAccessOptions& access)
{
    // WriteBufferText closes its writer before it returns, so an error in delivering the last
    // bytes still counts as a failed write and EndWrite gets false.
    WriteToLocation(location, handler, access,
                    [&](QoIOOutput& output) { WriteBufferText(buffer, output, encoder); });
}

void WriteBytesToLocation(const QoByteFrameBuffer& buffer, const QoResourceIdentifier& location,
                          QoIOEventHandler* handler, const QoIOAccessOptions& access)
{
    WriteToLocation(location, handler, access, [&](QoIOOutput& output) { WriteBufferBytes(buffer, output); });
}

void WriteBufferText(const QoTextFrameBuffer& buffer, QoIOOutput& output, const QoIORecoder& encoder)
{
    // Destroyed while an error unwinds, the writer closes the output without completing it, so a
    // local file keeps its old content.
    QoIOTextWriter writer(&output, encoder);
    // An empty handle writes nothing, but the output is still opened and closed. Since the encoder
    // begins with the first WriteChars, an empty text gets no byte-order mark either.
    if (buffer)
    {
        // A null or an empty window ends the text. Windows of 65536, 65536 and 100 units make
        // three WriteChars calls, with the encoder's state carried from one to the next by the
        // writer.
        for (const char16_t* window = buffer->First(); window != nullptr; window = buffer->Next())
        {
            const uint64_t length = WindowLength(buffer, window);
            if (length == 0)
                break;
            writer.WriteChars(window, length);
        }
    }
    // Reached only when every window went through. Closing here raises delivery errors from an
    // ordinary call and leaves the destructor nothing to deliver.
    writer.Close();
}

void WriteBufferBytes(const QoByteFrameBuffer& buffer, QoIOOutput& output)
{
    QoIORawWriter writer(&output);
    if (buffer)
    {
        for (const unsigned char* window = buffer->First(); window != nullptr; window = buffer->Next())
        {
            // Counted in bytes, so it goes to the writer as it is, whereas text lengths are
            // doubled on their way to bytes.
            const uint64_t length = buffer->windowEnd - buffer->windowStart;
            if (length == 0)
                break;
            writer.WriteBytes(window, length);
        }
    }
    writer.Close();
}

void CheckEncodable(const QoTextFrameBuffer& buffer, const QoIORecoder& encoder)
{
    // Without an encoder the UTF-16 units are written unchanged, so there is nothing that could
    // fail to fit.
    if (encoder.IsNull())
        return;
    const char16_t* window = buffer ? buffer->First() : nullptr;
    uint64_t length = WindowLength(buffer, window);
    QoIORecodeCursor cursor;
    // The cursor counts input in bytes: a window of 1000 units is 2000 bytes. It starts without
    // output space, and the output memory goes to the encoder in Begin.
    cursor.Set(reinterpret_cast<const uint8_t*>(window), reinterpret_cast<const uint8_t*>(window), 2 * length,
               nullptr, nullptr, 0, 0);
    QoMemoryRefCounted output;
    encoder->Begin(cursor, output);
    // An empty text gets Begin but no Recode.
    bool more = length != 0;
    while (more)
    {
        if (cursor.InputRemaining() == 0)
        {
            // The next window is fetched only when the old one is used up, because SetInput would
            // drop what is left of it. For a text of one window, the call after it finds length 0,
            // clears more, and the Recode below runs a last time with no input.
            window = buffer->Next();
            length = WindowLength(buffer, window);
            cursor.SetInput(reinterpret_cast<const uint8_t*>(window));
            cursor.SetInputLength(2 * length);
            // The empty window at the end still goes through once.
            more = length != 0;
        }
        // Drops what Begin or the previous Recode produced, so the same output space serves the
        // whole text.
        cursor.RewindOutput();
        const uint8_t* before = cursor.inputCurrent;
        encoder->Recode(cursor);
        // A converter that neither takes input nor gives output would hold us here for ever.
        if (more && cursor.inputCurrent == before && cursor.OutputProduced() == 0)
            break;
    }
}

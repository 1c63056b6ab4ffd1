#pragma once

// The message lines of the streams and the recoders: each names its string-table text and supplies
// the arguments of its placeholders (the location's path first). All are errors except the two
// "resorting to" warnings of the decoder.

#include <cstdint>

#include "Libs/qocore/QoResourceIdentifier.h"
#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLAppOutputMsgLine.h"
#include "resources/resource.h"

// What every line of this layer shares: no subject, no location path, not about document content.
class QoIOMessageLineBase : public QoXMLAppOutputErrorMsgLine
{
public:
    QoXMLAppOutputMsgLocationRef GetSubjectPart(QoXMLDataLocationList* list) const override;
    void AppendLocationParts(QoXMLDataLocationList* list,
                             QoXMLAppOutputMsgLocationParts& parts) const override;
    bool IsContentMessage() const override { return false; }
};

// A location text that is neither a path nor a URI.
class QoIOErrorMessageLine_InvalidURI : public QoIOMessageLineBase
{
public:
    explicit QoIOErrorMessageLine_InvalidURI(const QoResourceIdentifier& location) : location(location) {}
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

private:
    QoResourceIdentifier location;
};

// The base of the lines about one location (none for the detail lines).
class QoIOErrorMessageLine : public QoIOMessageLineBase
{
public:
    QoIOErrorMessageLine() = default;
    explicit QoIOErrorMessageLine(const QoResourceIdentifier& location) : location(location) {}

    // A null identifier for the detail lines.
    const QoResourceIdentifier& GetLocation() const { return location; }

protected:
    // The location as the user sees it: the path of a local file, the URL of anything else, never
    // with a password.
    QoString GetDisplayPath() const;
    // Appends the display path as a quoted argument.
    void AppendPathArgument(QoXMLAppOutputMsgTextParts& parts) const;

private:
    QoResourceIdentifier location;
};

// Lines whose only argument is the location.
template <uint32_t Id> class QoIOPathMessageLine : public QoIOErrorMessageLine
{
public:
    explicit QoIOPathMessageLine(const QoResourceIdentifier& location) : QoIOErrorMessageLine(location) {}
    uint32_t GetMessageId(int /*level*/) const override { return Id; }
    void CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                          QoXMLAppOutputMsgTextParts& parts) const override
    {
        AppendPathArgument(parts);
    }
};

// Lines with the location and an error text from the system.
template <uint32_t Id> class QoIOPathErrorTextMessageLine : public QoIOErrorMessageLine
{
public:
    QoIOPathErrorTextMessageLine(const QoResourceIdentifier& location, const char16_t* errorText)
        : QoIOErrorMessageLine(location), errorText(errorText)
    {
    }
    uint32_t GetMessageId(int /*level*/) const override { return Id; }
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

    const QoString& GetErrorText() const { return errorText; }

private:
    QoString errorText;
};

// Lines with the location and an encoding name.
template <uint32_t Id> class QoIOPathEncodingMessageLine : public QoIOErrorMessageLine
{
public:
    QoIOPathEncodingMessageLine(const QoResourceIdentifier& location, const char16_t* encoding)
        : QoIOErrorMessageLine(location), encoding(encoding)
    {
    }
    uint32_t GetMessageId(int /*level*/) const override { return Id; }
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

private:
    QoString encoding;
};

// Warnings with the location and two encoding names: the one that failed and the one used instead.
template <uint32_t Id> class QoIOPathTwoEncodingsMessageLine : public QoIOErrorMessageLine
{
public:
    QoIOPathTwoEncodingsMessageLine(const QoResourceIdentifier& location, const char16_t* first,
                                    const char16_t* second)
        : QoIOErrorMessageLine(location), first(first), second(second)
    {
    }
    uint32_t GetMessageId(int /*level*/) const override { return Id; }
    int GetSeverity() const override { return SeverityWarning; }
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

private:
    QoString first;
    QoString second;
};

// The lines about a location alone.
class QoIOMessageLine_LocalFileNotFound : public QoIOPathMessageLine<IDS_IO_LOCAL_FILE_NOT_FOUND>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_RemoteBadURI : public QoIOPathMessageLine<IDS_IO_REMOTE_BAD_URI>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_RemoteReadError : public QoIOPathMessageLine<IDS_IO_REMOTE_READ_ERROR>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_RemoteWriteError : public QoIOPathMessageLine<IDS_IO_REMOTE_WRITE_ERROR>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_RemoteWriteLimit4GB : public QoIOPathMessageLine<IDS_IO_REMOTE_WRITE_LIMIT_4GB>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_RemoteAuthorizationReadError
    : public QoIOPathMessageLine<IDS_IO_REMOTE_AUTHORIZATION_READ_ERROR>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_RemoteAuthorizationWriteError
    : public QoIOPathMessageLine<IDS_IO_REMOTE_AUTHORIZATION_WRITE_ERROR>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_RemoteProxyAuthorizationError
    : public QoIOPathMessageLine<IDS_IO_REMOTE_PROXY_AUTHORIZATION_ERROR>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_RemoteFileForbidden : public QoIOPathMessageLine<IDS_IO_REMOTE_FILE_FORBIDDEN>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_RemoteFileNotFound : public QoIOPathMessageLine<IDS_IO_REMOTE_FILE_NOT_FOUND>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_RemoteConnectionFailed : public QoIOPathMessageLine<IDS_IO_REMOTE_CONNECTION_FAILED>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_YStreamFileNotFound : public QoIOPathMessageLine<IDS_IO_YSTREAM_FILE_NOT_FOUND>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_DecodeBinaryFile : public QoIOPathMessageLine<IDS_IO_DECODE_BINARY_FILE>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

class QoIOMessageLine_DecodeInternalError : public QoIOPathMessageLine<IDS_IO_DECODE_INTERNAL_ERROR>
{
public:
    using QoIOPathMessageLine::QoIOPathMessageLine;
};

// The lines with the location and an error text (the HTTP request lines: the status code and text).
class QoIOMessageLine_LocalFileOtherOpenError
    : public QoIOPathErrorTextMessageLine<IDS_IO_LOCAL_FILE_OPEN_ERROR>
{
public:
    using QoIOPathErrorTextMessageLine::QoIOPathErrorTextMessageLine;
};

class QoIOMessageLine_LocalFileReadError : public QoIOPathErrorTextMessageLine<IDS_IO_LOCAL_FILE_READ_ERROR>
{
public:
    using QoIOPathErrorTextMessageLine::QoIOPathErrorTextMessageLine;
};

class QoIOMessageLine_LocalFileCreateError
    : public QoIOPathErrorTextMessageLine<IDS_IO_LOCAL_FILE_CREATE_ERROR>
{
public:
    using QoIOPathErrorTextMessageLine::QoIOPathErrorTextMessageLine;
};

class QoIOMessageLine_LocalFileWriteError : public QoIOPathErrorTextMessageLine<IDS_IO_LOCAL_FILE_WRITE_ERROR>
{
public:
    using QoIOPathErrorTextMessageLine::QoIOPathErrorTextMessageLine;
};

class QoIOMessageLine_RemoteOtherConnectionError
    : public QoIOPathErrorTextMessageLine<IDS_IO_REMOTE_OTHER_CONNECTION_ERROR>
{
public:
    using QoIOPathErrorTextMessageLine::QoIOPathErrorTextMessageLine;
};

class QoIOMessageLine_RemoteOpenHTTPRequestFailed
    : public QoIOPathErrorTextMessageLine<IDS_IO_REMOTE_HTTP_REQUEST_FAILED>
{
public:
    using QoIOPathErrorTextMessageLine::QoIOPathErrorTextMessageLine;
};

class QoIOMessageLine_RemoteSendHTTPRequestFailed
    : public QoIOPathErrorTextMessageLine<IDS_IO_REMOTE_HTTP_REQUEST_FAILED>
{
public:
    using QoIOPathErrorTextMessageLine::QoIOPathErrorTextMessageLine;
};

class QoIOMessageLine_RemoteUnexpectedHTTPResponse
    : public QoIOPathErrorTextMessageLine<IDS_IO_REMOTE_HTTP_REQUEST_FAILED>
{
public:
    using QoIOPathErrorTextMessageLine::QoIOPathErrorTextMessageLine;
};

class QoIOMessageLine_RemoteOtherFTPError : public QoIOPathErrorTextMessageLine<IDS_IO_REMOTE_OTHER_FTP_ERROR>
{
public:
    using QoIOPathErrorTextMessageLine::QoIOPathErrorTextMessageLine;
};

// The lines with the location and an unknown encoding name.
class QoIOMessageLine_DecodeUnknownEncoding
    : public QoIOPathEncodingMessageLine<IDS_IO_DECODE_UNKNOWN_ENCODING>
{
public:
    using QoIOPathEncodingMessageLine::QoIOPathEncodingMessageLine;
};

class QoIOMessageLine_EncodeUnknownEncoding
    : public QoIOPathEncodingMessageLine<IDS_IO_ENCODE_UNKNOWN_ENCODING>
{
public:
    using QoIOPathEncodingMessageLine::QoIOPathEncodingMessageLine;
};

// The warnings of a decoder that resorts to another encoding.
class QoIOMessageLine_DecodeEncodingCharWidthMismatch
    : public QoIOPathTwoEncodingsMessageLine<IDS_IO_DECODE_CHAR_WIDTH_MISMATCH>
{
public:
    using QoIOPathTwoEncodingsMessageLine::QoIOPathTwoEncodingsMessageLine;
};

class QoIOMessageLine_DecodeUnknownContentDeterminedEncoding
    : public QoIOPathTwoEncodingsMessageLine<IDS_IO_DECODE_UNKNOWN_DECLARED_ENCODING>
{
public:
    using QoIOPathTwoEncodingsMessageLine::QoIOPathTwoEncodingsMessageLine;
};

// The main line of the characters that did not fit an encoding. The recoder raises the count once
// per distinct sequence and attaches one detail line per sequence.
class QoIOInvalidCharSequenceMainLine : public QoIOErrorMessageLine
{
public:
    QoIOInvalidCharSequenceMainLine(const QoResourceIdentifier& location, uint64_t count,
                                    const char16_t* encoding)
        : QoIOErrorMessageLine(location), encoding(encoding), count(count)
    {
    }

    uint64_t GetCount() const { return count; }
    void SetCount(uint64_t newCount) { count = newCount; }
    void IncrementCount() { ++count; }
    const QoString& GetEncoding() const { return encoding; }

protected:
    QoString encoding;
    uint64_t count;
};

// Decoding: until the first sequence is counted the text names no number.
class QoIOMessageLineMain_DecodeInvalidCharSequence : public QoIOInvalidCharSequenceMainLine
{
public:
    using QoIOInvalidCharSequenceMainLine::QoIOInvalidCharSequenceMainLine;
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;
};

// Encoding: the text always names the count, 0 included.
class QoIOMessageLineMain_EncodeInvalidCharSequence : public QoIOInvalidCharSequenceMainLine
{
public:
    using QoIOInvalidCharSequenceMainLine::QoIOInvalidCharSequenceMainLine;
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;
};

// One invalid byte sequence, shown as upper-case hexadecimal bytes ("C3 28"). At most 8 bytes are
// kept.
class QoIOMessageLineDetail_DecodeInvalidCharSequence : public QoIOErrorMessageLine
{
public:
    static constexpr uint64_t MaxBytes = 8;

    QoIOMessageLineDetail_DecodeInvalidCharSequence(const unsigned char* bytes, uint64_t length);
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

private:
    uint64_t length;
    unsigned char bytes[MaxBytes];
};

// One character that did not fit, shown as upper-case hexadecimal UTF-16 units ("D83D DE00"). At
// most 2 units are kept.
class QoIOMessageLineDetail_EncodeInvalidCharSequence : public QoIOErrorMessageLine
{
public:
    static constexpr uint64_t MaxUnits = 2;

    QoIOMessageLineDetail_EncodeInvalidCharSequence(const char16_t* units, uint64_t length);
    uint32_t GetMessageId(int level) const override;
    void CollectArguments(int level, QoXMLDataLocationList* list,
                          QoXMLAppOutputMsgTextParts& parts) const override;

private:
    uint64_t length;
    char16_t units[MaxUnits];
};

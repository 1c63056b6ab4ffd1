/*
 * Turns the stored facts about a stream or recoding problem into a string-table id and the ordered
 * arguments for its text. GetMessageId and CollectArguments work as a pair: the appended parts
 * fill the placeholders of the chosen text, so their number and order must match it. Small helpers
 * decide whether an argument is quoted and print counts and hexadecimal sequences. The detail
 * lines hold a clipped copy of the offending characters, so their text can be built after the
 * recoder has moved on.
 */
#include "io/resolver/QoIOMessageLines.h"

namespace
{
// Every argument of these lines is shortened; paths, locations and encoding names are quoted,
// error texts, counts and hexadecimal sequences are not.
void AppendQuoted(QoXMLAppOutputMsgTextParts& parts, const char16_t* text)
{
    parts.emplace_back(text, true, true);
}

void AppendPlain(QoXMLAppOutputMsgTextParts& parts, const char16_t* text)
{
    parts.emplace_back(text, false, true);
}

QoString CountText(uint64_t count)
{
    // %Iu reads an argument as wide as size_t, hence the cast; the 64-bit value itself would not
    // match in a 32-bit build.
    QoString text;
    text.Format(u"%Iu", static_cast<size_t>(count));
    return text;
}

// The values as upper-case hexadecimal numbers of the given width, one space between them.
template <class T> QoString HexSequence(const T* values, uint64_t length, const char16_t* format)
{
    QoString text;
    for (uint64_t i = 0; i < length; ++i)
    {
        if (i > 0)
            text.AppendChar(u' ');
        QoString number;
        number.Format(format, static_cast<size_t>(values[i]));
        text.Append(number);
    }
    return text;
}
} // namespace

QoXMLAppOutputMsgLocationRef QoIOMessageLineBase::GetSubjectPart(QoXMLDataLocationList* /*list*/) const
{
    return {};
}

void QoIOMessageLineBase::AppendLocationParts(QoXMLDataLocationList* /*list*/,
                                              QoXMLAppOutputMsgLocationParts& /*parts*/) const
{
}

uint32_t QoIOErrorMessageLine_InvalidURI::GetMessageId(int /*level*/) const
{
    return IDS_IO_INVALID_URI;
}

void QoIOErrorMessageLine_InvalidURI::CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                                                       QoXMLAppOutputMsgTextParts& parts) const
{
    // Without a location the argument is still appended, as empty text, so that the placeholder
    // has its part.
    QoString text;
    if (location)
        location.ToDisplayString(text, true);
    AppendQuoted(parts, text);
}

// An identifier that tests false gives an empty path.
QoString QoIOErrorMessageLine::GetDisplayPath() const
{
    QoString path;
    if (location)
        location.GetDisplayPath(path);
    return path;
}

void QoIOErrorMessageLine::AppendPathArgument(QoXMLAppOutputMsgTextParts& parts) const
{
    AppendQuoted(parts, GetDisplayPath());
}

// The bodies of this template and the next two are in this source file, so other sources can link
// only the ids instantiated explicitly below.
template <uint32_t Id>
void QoIOPathErrorTextMessageLine<Id>::CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                                                        QoXMLAppOutputMsgTextParts& parts) const
{
    AppendPathArgument(parts);
    AppendPlain(parts, errorText);
}

template <uint32_t Id>
void QoIOPathEncodingMessageLine<Id>::CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                                                       QoXMLAppOutputMsgTextParts& parts) const
{
    AppendPathArgument(parts);
    AppendQuoted(parts, encoding);
}

template <uint32_t Id>
void QoIOPathTwoEncodingsMessageLine<Id>::CollectArguments(int /*level*/, QoXMLDataLocationList* /*list*/,
                                                           QoXMLAppOutputMsgTextParts& parts) const
{
    // The encoding that failed comes before the one used instead; swapping them would reverse the
    // meaning of the warning.
    AppendPathArgument(parts);
    AppendQuoted(parts, first);
    AppendQuoted(parts, second);
}

// A new id for one of these three templates needs its own line here, or its users fail to link.
// QoIOPathMessageLine needs none, since its methods are defined inside the class.
template class QoIOPathErrorTextMessageLine<IDS_IO_LOCAL_FILE_OPEN_ERROR>;
template class QoIOPathErrorTextMessageLine<IDS_IO_LOCAL_FILE_READ_ERROR>;
template class QoIOPathErrorTextMessageLine<IDS_IO_LOCAL_FILE_CREATE_ERROR>;
template class QoIOPathErrorTextMessageLine<IDS_IO_LOCAL_FILE_WRITE_ERROR>;
template class QoIOPathErrorTextMessageLine<IDS_IO_REMOTE_OTHER_CONNECTION_ERROR>;
template class QoIOPathErrorTextMessageLine<IDS_IO_REMOTE_HTTP_REQUEST_FAILED>;
template class QoIOPathErrorTextMessageLine<IDS_IO_REMOTE_OTHER_FTP_ERROR>;
template class QoIOPathEncodingMessageLine<IDS_IO_DECODE_UNKNOWN_ENCODING>;
template class QoIOPathEncodingMessageLine<IDS_IO_ENCODE_UNKNOWN_ENCODING>;
template class QoIOPathTwoEncodingsMessageLine<IDS_IO_DECODE_CHAR_WIDTH_MISMATCH>;
template class QoIOPathTwoEncodingsMessageLine<IDS_IO_DECODE_UNKNOWN_DECLARED_ENCODING>;

// The text is chosen by the same test that shapes the list in CollectArguments: with count 0 the
// parts are path and encoding, with count 3 they are path, 3 and encoding. Changing one test alone
// would put the encoding in the wrong placeholder.
uint32_t QoIOMessageLineMain_DecodeInvalidCharSequence::GetMessageId(int /*level*/) const
{
    return count != 0 ? IDS_IO_DECODE_INVALID_CHARS_COUNTED : IDS_IO_DECODE_INVALID_CHARS;
}

void QoIOMessageLineMain_DecodeInvalidCharSequence::CollectArguments(int /*level*/,
                                                                     QoXMLDataLocationList* /*list*/,
                                                                     QoXMLAppOutputMsgTextParts& parts) const
{
    AppendPathArgument(parts);
    if (count != 0)
        AppendPlain(parts, CountText(count));
    AppendQuoted(parts, encoding);
}

uint32_t QoIOMessageLineMain_EncodeInvalidCharSequence::GetMessageId(int /*level*/) const
{
    return IDS_IO_ENCODE_INVALID_CHARS;
}

void QoIOMessageLineMain_EncodeInvalidCharSequence::CollectArguments(int /*level*/,
                                                                     QoXMLDataLocationList* /*list*/,
                                                                     QoXMLAppOutputMsgTextParts& parts) const
{
    AppendPathArgument(parts);
    // Appended without a test, since a single text serves every count.
    AppendPlain(parts, CountText(count));
    AppendQuoted(parts, encoding);
}

// Copies the sequence, so the caller's buffer need not outlive the call. A null sequence gives
// length 0, and a long one is clipped: of 12 bytes the first 8 are kept. The clipped length also
// bounds the copy loop.
QoIOMessageLineDetail_DecodeInvalidCharSequence::QoIOMessageLineDetail_DecodeInvalidCharSequence(
    const unsigned char* sequence, uint64_t sequenceLength)
    : length(sequence == nullptr         ? 0
             : sequenceLength < MaxBytes ? sequenceLength
                                         : MaxBytes),
      bytes{}
{
    for (uint64_t i = 0; i < length; ++i)
        bytes[i] = sequence[i];
}

uint32_t QoIOMessageLineDetail_DecodeInvalidCharSequence::GetMessageId(int /*level*/) const
{
    return IDS_IO_DECODE_INVALID_CHARS_DETAIL;
}

void QoIOMessageLineDetail_DecodeInvalidCharSequence::CollectArguments(
    int /*level*/, QoXMLDataLocationList* /*list*/, QoXMLAppOutputMsgTextParts& parts) const
{
    // Two digits for each byte, with a leading zero: 0x0A and 0xFF give "0A FF".
    AppendPlain(parts, HexSequence(bytes, length, u"%02IX"));
}

// Two units hold any one character, as a surrogate pair is two UTF-16 units; whatever follows them
// is dropped.
QoIOMessageLineDetail_EncodeInvalidCharSequence::QoIOMessageLineDetail_EncodeInvalidCharSequence(
    const char16_t* sequence, uint64_t sequenceLength)
    : length(sequence == nullptr         ? 0
             : sequenceLength < MaxUnits ? sequenceLength
                                         : MaxUnits),
      units{}
{
    for (uint64_t i = 0; i < length; ++i)
        units[i] = sequence[i];
}

uint32_t QoIOMessageLineDetail_EncodeInvalidCharSequence::GetMessageId(int /*level*/) const
{
    return IDS_IO_ENCODE_INVALID_CHARS_DETAIL;
}

void QoIOMessageLineDetail_EncodeInvalidCharSequence::CollectArguments(
    int /*level*/, QoXMLDataLocationList* /*list*/, QoXMLAppOutputMsgTextParts& parts) const
{
    // Four digits for each unit, so the letter A, 0x41, prints as 0041.
    AppendPlain(parts, HexSequence(units, length, u"%04IX"));
}

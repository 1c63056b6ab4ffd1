#include "io/resolver/QoIOMessageLines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Libs/xmldata/src/QoIOError.h"
#include "tests/support/Utf8.h"

// A namespace of its own, so that the file shares a unity batch with sources that use the
// same file-local names.
namespace qoiomessagelinestest
{
namespace
{
std::u16string Render(QoXMLAppOutputMsgLine* line)
{
    QoXMLAppOutputMsgLineHandle keep(line);
    QoString text;
    line->RenderAsText(text, nullptr);
    return std::u16string(text.View());
}

struct Case
{
    std::function<QoXMLAppOutputMsgLine*(const QoResourceIdentifier&)> make;
    uint32_t id;
    std::u16string expected; // for the location /data/a b.xml
};

const QoResourceIdentifier Local(u"/data/a b.xml");

TEST(QoIOMessageLinesTest, EveryLineRendersItsTextWithTheLocationsPath)
{
    using L = const QoResourceIdentifier&;
    const Case cases[] = {
        {[](L l) { return new QoIOErrorMessageLine_InvalidURI(l); }, 25932,
         u"'file:///data/a%20b.xml' is not a valid windows path or URI."},
        {[](L l) { return new QoIOMessageLine_LocalFileNotFound(l); }, 25901,
         u"Local file '/data/a b.xml' was not found."},
        {[](L l) { return new QoIOMessageLine_LocalFileOtherOpenError(l, u"Is a directory"); }, 25902,
         u"Error opening local file '/data/a b.xml': Is a directory"},
        {[](L l) { return new QoIOMessageLine_LocalFileReadError(l, u"I/O error"); }, 25903,
         u"Error reading local file '/data/a b.xml': I/O error"},
        {[](L l) { return new QoIOMessageLine_LocalFileCreateError(l, u"Permission denied"); }, 25904,
         u"Error creating local file '/data/a b.xml': Permission denied"},
        {[](L l) { return new QoIOMessageLine_LocalFileWriteError(l, u"No space left on device"); }, 25905,
         u"Error writing local file '/data/a b.xml': No space left on device"},
        {[](L l) { return new QoIOMessageLine_RemoteBadURI(l); }, 25906,
         u"URI '/data/a b.xml' is not suitable for remote I/O."},
        {[](L l) { return new QoIOMessageLine_RemoteReadError(l); }, 25907,
         u"Error receiving data from remote resource '/data/a b.xml'."},
        {[](L l) { return new QoIOMessageLine_RemoteWriteError(l); }, 25908,
         u"Error sending data to remote resource '/data/a b.xml'."},
        {[](L l) { return new QoIOMessageLine_RemoteAuthorizationReadError(l); }, 25909,
         u"Not authorized to read from remote resource '/data/a b.xml'."},
        {[](L l) { return new QoIOMessageLine_RemoteAuthorizationWriteError(l); }, 25910,
         u"Not authorized to write to remote resource '/data/a b.xml'."},
        {[](L l) { return new QoIOMessageLine_RemoteProxyAuthorizationError(l); }, 25911,
         u"Proxy authorization failed for remote resource '/data/a b.xml'."},
        {[](L l) { return new QoIOMessageLine_RemoteFileNotFound(l); }, 25912,
         u"Remote resource '/data/a b.xml' was not found."},
        {[](L l) { return new QoIOMessageLine_RemoteConnectionFailed(l); }, 25913,
         u"TCP/IP connection failed for remote resource '/data/a b.xml'."},
        {[](L l) { return new QoIOMessageLine_RemoteOtherConnectionError(l, u"timed out"); }, 25914,
         u"Error connecting to remote resource '/data/a b.xml': timed out"},
        {[](L l) { return new QoIOMessageLine_RemoteOpenHTTPRequestFailed(l, u"no handle"); }, 25916,
         u"Error submitting HTTP request for '/data/a b.xml': no handle."},
        {[](L l) { return new QoIOMessageLine_RemoteSendHTTPRequestFailed(l, u"reset"); }, 25916,
         u"Error submitting HTTP request for '/data/a b.xml': reset."},
        {[](L l)
         { return new QoIOMessageLine_RemoteUnexpectedHTTPResponse(l, u"500 Internal Server Error"); },
         25916, u"Error submitting HTTP request for '/data/a b.xml': 500 Internal Server Error."},
        {[](L l) { return new QoIOMessageLine_RemoteOtherFTPError(l, u"550 denied"); }, 25918,
         u"Error opening FTP resource '/data/a b.xml': 550 denied"},
        {[](L l) { return new QoIOMessageLine_RemoteFileForbidden(l); }, 25931,
         u"Access to remote resource '/data/a b.xml' was forbidden."},
        {[](L l) { return new QoIOMessageLine_RemoteWriteLimit4GB(l); }, 25934,
         u"Error sending more than 4 gigabytes of data to remote resource '/data/a b.xml'."},
        {[](L l) { return new QoIOMessageLine_YStreamFileNotFound(l); }, 25919,
         u"Embedded file '/data/a b.xml' does not exist."},
        {[](L l) { return new QoIOMessageLineMain_DecodeInvalidCharSequence(l, 0, u"US-ASCII"); }, 25933,
         u"File '/data/a b.xml' contains one or more characters which do not fit encoding 'US-ASCII'."},
        {[](L l) { return new QoIOMessageLineMain_DecodeInvalidCharSequence(l, 12, u"US-ASCII"); }, 25920,
         u"File '/data/a b.xml' contains 12 character(s) which do not fit encoding 'US-ASCII'."},
        {[](L l) { return new QoIOMessageLine_DecodeBinaryFile(l); }, 25922,
         u"Can't load binary file '/data/a b.xml'."},
        {[](L l) { return new QoIOMessageLine_DecodeUnknownEncoding(l, u"x-klingon"); }, 25923,
         u"Can't load file '/data/a b.xml' with unknown encoding 'x-klingon'."},
        {[](L l) { return new QoIOMessageLine_DecodeInternalError(l); }, 25924,
         u"Internal error while decoding file '/data/a b.xml'."},
        {[](L l) { return new QoIOMessageLine_DecodeEncodingCharWidthMismatch(l, u"UTF-16", u"UTF-8"); },
         25925, u"File '/data/a b.xml' cannot be decoded as 'UTF-16' - resorting to 'UTF-8'."},
        {[](L l) { return new QoIOMessageLineMain_EncodeInvalidCharSequence(l, 0, u"ISO-8859-1"); }, 25926,
         u"File '/data/a b.xml' cannot be saved properly because 0 character(s) do not fit target encoding "
         u"'ISO-8859-1'."},
        {[](L l) { return new QoIOMessageLineMain_EncodeInvalidCharSequence(l, 3, u"ISO-8859-1"); }, 25926,
         u"File '/data/a b.xml' cannot be saved properly because 3 character(s) do not fit target encoding "
         u"'ISO-8859-1'."},
        {[](L l) { return new QoIOMessageLine_EncodeUnknownEncoding(l, u"x-klingon"); }, 25928,
         u"Can't save file '/data/a b.xml' with unknown encoding 'x-klingon'."},
        {[](L l)
         { return new QoIOMessageLine_DecodeUnknownContentDeterminedEncoding(l, u"x-klingon", u"UTF-8"); },
         25929,
         u"File '/data/a b.xml' cannot be decoded with unknown encoding 'x-klingon' - resorting to 'UTF-8'."},
    };
    for (const Case& c : cases)
    {
        QoXMLAppOutputMsgLineHandle line(c.make(Local));
        EXPECT_EQ(line->GetMessageId(line->GetLevel()), c.id);
        EXPECT_EQ(Render(line.GetPointer()), c.expected) << Utf8(c.expected);
        const bool warning = c.id == 25925 || c.id == 25929;
        EXPECT_EQ(line->GetSeverity(), warning ? 1 : 2) << c.id;
        EXPECT_FALSE(line->IsContentMessage()) << c.id;
        EXPECT_TRUE(line->GetSubjectPart(nullptr).IsNull());
        QoXMLAppOutputMsgLocationParts parts;
        line->AppendLocationParts(nullptr, parts);
        EXPECT_TRUE(parts.empty());

        // A file: URL shows the same decoded path.
        EXPECT_EQ(Render(c.make(QoResourceIdentifier(u"file:///data/a%20b.xml"))), c.expected) << c.id;
    }
}

TEST(QoIOMessageLinesTest, RemoteLocationsShowTheirURLAsWritten)
{
    EXPECT_EQ(Render(new QoIOMessageLine_RemoteFileNotFound(
                  QoResourceIdentifier(u"http://example.org/o/a.owl?x=1"))),
              u"Remote resource 'http://example.org/o/a.owl?x=1' was not found.");
    EXPECT_EQ(Render(new QoIOMessageLine_RemoteOtherFTPError(
                  QoResourceIdentifier(u"ftp://example.org/pub/a.rdf"), u"530 Login incorrect.")),
              u"Error opening FTP resource 'ftp://example.org/pub/a.rdf': 530 Login incorrect.");
}

TEST(QoIOMessageLinesTest, APasswordInTheLocationIsNeverShown)
{
    const QoResourceIdentifier ftp(u"ftp://anna:s3cret@example.org/pub/a.rdf");
    const QoResourceIdentifier http(u"https://anna:s3cret@example.org:8443/a.owl");
    const std::u16string ftpShown = u"'ftp://anna:***@example.org/pub/a.rdf'";
    const std::u16string httpShown = u"'https://anna:***@example.org:8443/a.owl'";
    const QoXMLAppOutputMsgLineHandle lines[] = {
        QoXMLAppOutputMsgLineHandle(new QoIOMessageLine_RemoteAuthorizationReadError(ftp)),
        QoXMLAppOutputMsgLineHandle(new QoIOMessageLine_RemoteOtherFTPError(ftp, u"530")),
        QoXMLAppOutputMsgLineHandle(new QoIOErrorMessageLine_InvalidURI(ftp)),
        QoXMLAppOutputMsgLineHandle(new QoIOMessageLineMain_DecodeInvalidCharSequence(ftp, 2, u"UTF-8")),
        QoXMLAppOutputMsgLineHandle(new QoIOMessageLine_RemoteFileNotFound(http)),
        QoXMLAppOutputMsgLineHandle(
            new QoIOMessageLine_RemoteUnexpectedHTTPResponse(http, u"502 Bad Gateway")),
    };
    for (size_t i = 0; i < std::size(lines); ++i)
    {
        const std::u16string text = Render(lines[i].GetPointer());
        EXPECT_EQ(text.find(u"s3cret"), std::u16string::npos) << Utf8(text);
        EXPECT_NE(text.find(i < 4 ? ftpShown : httpShown), std::u16string::npos) << Utf8(text);
    }
    // Nor in the error that carries such a line.
    const QoIOError error(QoIOError::KindOpenInput, ftp, 8,
                          new QoIOMessageLine_RemoteAuthorizationReadError(ftp));
    EXPECT_EQ(std::u16string(error.GetMessageText().View()),
              u"Not authorized to read from remote resource " + ftpShown + u".");
    // The location itself keeps the password for the connection.
    QoString full;
    error.GetResource().ToString(full, true);
    EXPECT_EQ(full, u"ftp://anna:s3cret@example.org/pub/a.rdf");
}

TEST(QoIOMessageLinesTest, DetailLinesShowTheSequenceInHexadecimal)
{
    struct ByteCase
    {
        std::basic_string<unsigned char> bytes;
        std::u16string expected;
    };
    const ByteCase byteCases[] = {
        {{0xC3, 0x28}, u"C3 28"},
        {{0x00}, u"00"},
        {{0xFF, 0x0A, 0xBC}, u"FF 0A BC"},
        {{}, u""},
        // Only the first eight bytes are kept.
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, u"01 02 03 04 05 06 07 08"},
    };
    for (const ByteCase& c : byteCases)
    {
        QoXMLAppOutputMsgLineHandle line(
            new QoIOMessageLineDetail_DecodeInvalidCharSequence(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(line->GetMessageId(3), 25921u);
        EXPECT_EQ(Render(line.GetPointer()), c.expected);
        EXPECT_EQ(line->GetSeverity(), 2);
    }
    struct UnitCase
    {
        std::u16string units;
        std::u16string expected;
    };
    const UnitCase unitCases[] = {
        {u"\u20AC", u"20AC"},
        {u"\U0001F600", u"D83D DE00"},
        {u"\x0009", u"0009"},
        {u"abc", u"0061 0062"}, // at most two units
    };
    for (const UnitCase& c : unitCases)
    {
        QoXMLAppOutputMsgLineHandle line(
            new QoIOMessageLineDetail_EncodeInvalidCharSequence(c.units.data(), c.units.size()));
        EXPECT_EQ(line->GetMessageId(3), 25927u);
        EXPECT_EQ(Render(line.GetPointer()), c.expected);
    }
}

TEST(QoIOMessageLinesTest, TheDecodingMainLineSwitchesItsTextWhenItsCountRises)
{
    // The first sequence is reported before it is counted; its detail line follows.
    QoXMLAppOutputMsgLineHandle main(new QoIOMessageLineMain_DecodeInvalidCharSequence(Local, 0, u"UTF-8"));
    auto* decodeMain = static_cast<QoIOMessageLineMain_DecodeInvalidCharSequence*>(main.GetPointer());
    EXPECT_EQ(decodeMain->GetMessageId(3), 25933u);
    const unsigned char bytes[] = {0xC3, 0x28};
    main->GetChildLines().emplace_back(new QoIOMessageLineDetail_DecodeInvalidCharSequence(bytes, 2));
    decodeMain->IncrementCount();
    EXPECT_EQ(Render(main.GetPointer()),
              u"File '/data/a b.xml' contains 1 character(s) which do not fit encoding 'UTF-8'.");
    decodeMain->SetCount(100);
    EXPECT_EQ(decodeMain->GetCount(), 100u);
    EXPECT_EQ(Render(main.GetPointer()),
              u"File '/data/a b.xml' contains 100 character(s) which do not fit encoding 'UTF-8'.");
}

TEST(QoIOMessageLinesTest, ArgumentsAreShortenedAndQuotedOnlyWhereTheyNameSomething)
{
    QoIOMessageLine_LocalFileReadError line(Local, u"bad\tthing");
    QoXMLAppOutputMsgTextParts parts;
    line.CollectArguments(3, nullptr, parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0].IsQuoted());
    EXPECT_TRUE(parts[0].IsShortened());
    EXPECT_FALSE(parts[1].IsQuoted());
    EXPECT_TRUE(parts[1].IsShortened());
    QoString text;
    line.RenderAsText(text, nullptr);
    EXPECT_EQ(text, u"Error reading local file '/data/a b.xml': bad thing");
}
} // namespace

} // namespace qoiomessagelinestest

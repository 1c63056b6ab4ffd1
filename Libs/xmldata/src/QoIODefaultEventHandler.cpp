/*
 * Answers the questions of the input/output layer without asking anybody, so that reading and
 * writing can run with no application behind them. The error questions store 0 in the caller's own
 * variable and return a reference to it, so the result lives exactly as long as that variable.
 * DetectEncoding hands the text to the XML detector, and GetDefaultEncoding supplies a name when
 * nothing was declared. This class adds no data; the reported lines and the reporting flag stay in
 * the base class.
 */
#include "Libs/xmldata/src/QoIODefaultEventHandler.h"

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoIOEncodingDetectorXML.h"

QoIODefaultEventHandler& QoIODefaultEventHandler::Instance()
{
    // A local static is constructed once even when several threads make the first call. Users of
    // this instance share the message lists that the base keeps.
    static QoIODefaultEventHandler instance;
    return instance;
}

int32_t& QoIODefaultEventHandler::OnError(int32_t& answer, const QoIOError& /*error*/)
{
    // Overwrites whatever the variable held, so a leftover value from the caller cannot turn into
    // a retry.
    answer = 0;
    return answer;
}

int32_t& QoIODefaultEventHandler::OnQuestion(int32_t& answer)
{
    answer = 0;
    return answer;
}

int32_t& QoIODefaultEventHandler::OnConnectionError(int32_t& answer, const QoIOError& /*error*/,
                                                    QoString& /*proxyHost*/, uint16_t& /*proxyPort*/,
                                                    QoString& /*proxyUser*/, QoString& /*proxyPassword*/)
{
    // The proxy settings stay as they came: with no further try there is nothing to change them
    // for.
    answer = 0;
    return answer;
}

int32_t& QoIODefaultEventHandler::OnProxyError(int32_t& answer, const QoIOError& /*error*/,
                                               QoString& /*proxyHost*/, uint16_t& /*proxyPort*/,
                                               QoString& /*proxyUser*/, QoString& /*proxyPassword*/)
{
    answer = 0;
    return answer;
}

int32_t& QoIODefaultEventHandler::OnAuthorizationError(int32_t& answer, const QoIOError& /*error*/,
                                                       QoString& /*user*/, QoString& /*password*/)
{
    answer = 0;
    return answer;
}

bool QoIODefaultEventHandler::DetectEncoding(const QoResourceIdentifier& /*resource*/, const char16_t* text,
                                             uint64_t length, QoString& name)
{
    // Null text counts as a text without a declaration, and name stays untouched.
    if (text == nullptr)
        return false;
    // The buffer and the detector live for this call only. The positions that the detector records
    // are lost with it, and just the name gets out.
    QoTextFrameBuffer buffer(new QoFrameBufferMemoryImpl<char16_t>(text, length, false));
    QoIOEncodingDetectorXML detector;
    return detector.Detect(buffer, name);
}

bool QoIODefaultEventHandler::GetDefaultEncoding(const QoResourceIdentifier& /*resource*/, QoString& name)
{
    name = u"UTF-8";
    return true;
}

int32_t& QoIODefaultEventHandler::QueryCodes(int32_t& answer, const QoResourceIdentifier& /*resource*/,
                                             QoString& /*name*/, int32_t& code)
{
    // Clears both the answer and the code but leaves name alone, so the unknown encoding gets no
    // substitute.
    answer = 0;
    code = 0;
    return answer;
}

const char16_t* QoIODefaultEventHandler::GetLineBreak(const char16_t* proposed)
{
    // Only null is replaced. An empty proposed text is not null and comes back as it is, as the
    // caller's own pointer and not a copy.
    return proposed ? proposed : psz_CRLF;
}

bool QoIODefaultEventHandler::ShouldWriteByteOrderMark(const QoResourceIdentifier& /*resource*/, bool isUTF8,
                                                       bool /*current*/)
{
    // The current setting has no say: for UTF-8 the answer is false even when current is true.
    return !isUTF8;
}

int32_t& QoIODefaultEventHandler::QueryContinue(int32_t& answer, const QoResourceIdentifier& /*resource*/)
{
    // 1 lets the save go on after its trial encoding, whatever the resource.
    answer = 1;
    return answer;
}

// The base declares these notifications pure virtual, so the class needs the empty bodies to be
// instantiable.
void QoIODefaultEventHandler::NotifyResource(const QoResourceIdentifier& /*resource*/) {}
void QoIODefaultEventHandler::EndRead(const QoResourceIdentifier& /*resource*/) {}
void QoIODefaultEventHandler::BeginWrite(const QoResourceIdentifier& /*resource*/) {}
void QoIODefaultEventHandler::EndWrite(const QoResourceIdentifier& /*resource*/, bool /*success*/) {}
void QoIODefaultEventHandler::BeginArchiveUpdate(const QoResourceIdentifier& /*resource*/) {}
void QoIODefaultEventHandler::EndArchiveUpdate(const QoResourceIdentifier& /*resource*/, bool /*success*/) {}

int QoIODefaultEventHandler::QueryResourceKind(const QoResourceIdentifier& resource)
{
    const char16_t* extension = resource.GetExtension();
    if (extension == nullptr)
        return 1;
    static constexpr char16_t Dtd[] = u"dtd";
    // Stops at the first difference, so a short extension is not read past its terminator: for
    // "dt" the zero at index 2 already differs from 'd'.
    for (int i = 0; i < 3; ++i)
    {
        char16_t ch = extension[i];
        // Folds the letters A to Z only and ignores the locale: 'D' - 'A' + 'a' gives 'd'.
        if (ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch - u'A' + u'a');
        if (ch != Dtd[i])
            return 1;
    }
    // The first three units matched, so index 3 can be read. "DTD" ends there and gives 0, while
    // "dtdx" gives 1.
    return extension[3] == 0 ? 0 : 1;
}

// WebDAV versioning of the URL dialogs: a check-in comment, check-out, check-in and undoing a
// check-out, and the version state that tells which of them apply.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "io/url/QoURLPrompts.h"
#include "io/url/QoURLResponse.h"
#include "io/url/QoURLUtil.h"
#include "settings/QoSettings.h"

namespace qo_url_versioning_detail
{
// The wait cursor for the length of a command (no cursor without a window layer).
class WaitCursor
{
public:
    // The destructor undoes this on every way out of a scope, so the early returns of
    // GetVersionState cannot leave the cursor on.
    WaitCursor() { GetURLPrompts().ShowWaitCursor(true); }
    ~WaitCursor() { GetURLPrompts().ShowWaitCursor(false); }
    // A copy would switch the cursor off once more, while the first object still wants it.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
} // namespace qo_url_versioning_detail

// Sends the comment as a WebDAV property in a PROPPATCH request of its own. CheckIn carries no
// comment, so a caller who wants one stored calls both.
bool QoURLUtil::SetComment(const char16_t* location, const char16_t* comment)
{
    // Operate has parsed the location by the time the lambda runs, so service and IsHttp() speak
    // of this location and target holds its proxy login and flags.
    return Operate(
        location,
        [&](Target& target)
        {
            // No comment goes to an FTP location: its folder listing answers for it.
            if (service == QoURLServiceFtp)
                return FtpOperation(1, nullptr, 0);
            if (!IsHttp())
            {
                ReportUnsupported(location);
                return false;
            }
            // A null comment goes out as an empty one. Without the escaping, a comment such as
            // "a<b" would break the markup of the body.
            QoString escaped(comment != nullptr ? comment : u"");
            escaped.EscapeXML(true);
            const QoString headers = QoString(u"Accept: text/*\r\nUser-Agent: ") +
                                     QoSettings::GetApplicationName() + u"\r\nContent-Type: text/xml";
            // The body is UTF-8, as its declaration says; its length is the encoded one.
            const std::string body =
                "<?xml version='1.0'?>\n<a:propertyupdate xmlns:a='DAV:'>\n\t<a:set>\n\t\t<a:prop>\n"
                "\t\t\t<a:comment>" +
                escaped.ToUTF8String() + "</a:comment>\n\t\t</a:prop>\n\t</a:set>\n</a:propertyupdate>\n";
            // The body is a local string, so the pointer holds only until this call returns.
            return SendHttpRequest(
                u"PROPPATCH", headers, target.flags, target.proxyUser, target.proxyPassword, 2, true,
                reinterpret_cast<const uint8_t*>(body.data()), static_cast<uint32_t>(body.size()));
        });
}

// The common road of the three commands below, which differ only in their verb. It sends neither
// headers nor a body of its own, and unlike SetComment it has no separate answer for FTP.
bool QoURLUtil::VersionCommand(const char16_t* location, const char16_t* verb)
{
    return Operate(location,
                   [&](Target& target)
                   {
                       if (!IsHttp())
                       {
                           ReportUnsupported(location);
                           return false;
                       }
                       return SendHttpRequest(verb, QoString(), target.flags, target.proxyUser,
                                              target.proxyPassword, 2, true, nullptr, 0);
                   });
}

bool QoURLUtil::CheckOut(const char16_t* location)
{
    return VersionCommand(location, u"CHECKOUT");
}

bool QoURLUtil::CheckIn(const char16_t* location)
{
    return VersionCommand(location, u"CHECKIN");
}

// In WebDAV versioning, UNCHECKOUT gives up the check-out and brings back the state before it, so
// changes made in between are lost.
bool QoURLUtil::UndoCheckOut(const char16_t* location)
{
    return VersionCommand(location, u"UNCHECKOUT");
}

// Asks for the properties with PROPFIND and turns them into VS_ flags. 0 stands both for a
// document without a known state and for a failed request or a reply that cannot be read.
int32_t QoURLUtil::GetVersionState(const char16_t* location, int parseMode)
{
    const qo_url_versioning_detail::WaitCursor waitCursor;
    int32_t flags = 0;
    const bool ok = Operate(location,
                            [&](Target& target)
                            {
                                if (service == QoURLServiceFtp)
                                    return FtpOperation(1, nullptr, 0);
                                if (IsHttp())
                                    return PropfindRequest(target, false);
                                ReportUnsupported(location);
                                return false;
                            });
    // Read before TakeData gives the buffer away, so the length does not depend on what detaching
    // does to the object.
    const uint32_t length = received;
    // The detached buffer belongs to this method and came with the rule to use free(). Taking it
    // before the success test also releases the body of a failed request.
    const std::unique_ptr<uint8_t, decltype(&std::free)> bytes(TakeData(true), &std::free);
    // The error body of a failed request says nothing of the state.
    if (!ok || bytes == nullptr)
        return 0;
    const char* start = reinterpret_cast<const char*>(bytes.get());
    // Stops at the first zero byte but never runs past the received length: "<a/>" followed by a
    // zero byte has length 5 and gives size 4.
    const size_t size = strnlen(start, length);
    // Keeps other text, such as the listing an FTP location answers with, away from the parser.
    if (!QoURLIsXMLResponse(start, size))
        return 0;
    const QoURLDocument document(QoURLParseResponseBytes(parseMode, start, size));
    bool counted = false;
    QoURLForEachElement(
        document.get(), u"multistatus",
        [&](const QoXMLData* multistatus)
        {
            // Only the first multistatus with a usable response counts. The test stands outside
            // the inner loop, so all responses of that one multistatus still add their flags.
            if (counted)
                return;
            QoURLForEachElement(multistatus, u"response",
                                [&](const QoXMLData* response)
                                {
                                    QoURLVersionProperties state;
                                    const QoString href =
                                        QoURLReadResponse(response, [&](const QoXMLData* property)
                                                          { QoURLReadVersionProperty(property, state); });
                                    // A response with neither a display name nor an href names no
                                    // document. It leaves counted unset, so a later multistatus
                                    // can still answer.
                                    if (state.displayName.IsEmpty() && href.IsEmpty())
                                        return;
                                    counted = true;
                                    // The flags add up: checked in alone gives 1 + 8 = 9, checked
                                    // out gives 2 + 8 = 10, and checked out with an undo allowed
                                    // gives 14. An undo without a check-out adds nothing.
                                    if (state.checkedIn)
                                        flags |= VS_CHECKED_IN | VS_DELTAV;
                                    if (state.checkedOut)
                                        flags |= VS_CHECKED_OUT | VS_DELTAV;
                                    if (state.checkedOut && state.undoable)
                                        flags |= VS_UNDO_CHECKOUT | VS_DELTAV;
                                });
        });
    return flags;
}

// Document libraries on a web-service site: the Lists and SiteData SOAP requests, the discovery of
// the site and list that hold a document, check-out states read from list items, and the check-out,
// check-in and undo commands.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "Libs/xmldata/src/QoXMLData.h"
#include "io/url/QoURLResponse.h"
#include "io/url/QoURLUtil.h"
#include "settings/QoSettings.h"

namespace qo_soap
{
// The published namespaces of the web services and of the envelope.
constexpr const char16_t* kSchemaInstanceNamespace = u"http://www.w3.org/2001/XMLSchema-instance";
constexpr const char16_t* kSchemaNamespace = u"http://www.w3.org/2001/XMLSchema";
constexpr const char16_t* kEnvelopeNamespace = u"http://schemas.xmlsoap.org/soap/envelope/";
// The closing slash matters: SoapActionHeader appends the operation name directly to this text.
constexpr const char16_t* kServiceNamespace = u"http://schemas.microsoft.com/sharepoint/soap/";

// The declared encoding holds because PostSoapRequest converts every body to UTF-8 before sending
// it.
constexpr const char16_t* kXmlDeclaration = u"<?xml version='1.0' encoding='utf-8'?>";

// Leaves the Envelope element open for the caller to close. The soap prefix declared here is the
// one the bodies use in their literal soap:Body tags. Single and double quotes mean the same in
// XML, but both ends of a value need the same one.
QoString EnvelopeStart(char16_t quote)
{
    QoString tag(u"<soap:Envelope");
    const std::pair<const char16_t*, const char16_t*> declarations[] = {
        {u" xmlns:xsi=", kSchemaInstanceNamespace},
        {u" xmlns:xsd=", kSchemaNamespace},
        {u" xmlns:soap=", kEnvelopeNamespace}};
    for (const auto& [name, value] : declarations)
    {
        tag.Append(name);
        tag.AppendChar(quote);
        tag.Append(value);
        tag.AppendChar(quote);
    }
    tag.AppendChar(u'>');
    return tag;
}

// "<name xmlns='...'>" with the service namespace as default; gap is what stands before xmlns.
QoString OperationStart(const char16_t* name, const char16_t* gap, char16_t quote)
{
    // The gap must hold at least one space, or the name and "xmlns" would run together into one
    // element name.
    QoString tag(u"<");
    tag.Append(name);
    tag.Append(gap);
    tag.Append(u"xmlns=");
    tag.AppendChar(quote);
    // As the default namespace it also covers the children, so listName, pageUrl and the others
    // are written without a prefix.
    tag.Append(kServiceNamespace);
    tag.AppendChar(quote);
    tag.AppendChar(u'>');
    return tag;
}

// The line has no line break at its end, so both callers put it last among their headers.
QoString SoapActionHeader(const char16_t* operation)
{
    return QoString(u"SOAPAction: \"") + kServiceNamespace + operation + u"\"";
}

// The headers of the Lists and SiteData requests; the check-out request has its own.
QoString ServiceHeaders(const char16_t* operation)
{
    return QoString(u"Accept: text/*\r\nUser-Agent: ") + QoSettings::GetApplicationName() +
           u"\r\nContent-Type: text/xml\r\n" + SoapActionHeader(operation);
}

// Names, folders, locations and comments go into element content as text, never as markup.
QoString Escaped(const QoString& text)
{
    // Works on a copy, so the caller's text stays as it was. A folder "R&D" put in unescaped would
    // make the whole body ill-formed.
    QoString escaped(text);
    escaped.EscapeXML(false);
    return escaped;
}

// A check-in or undo body up to the end of its page element.
QoString CommandBodyStart(const char16_t* operation, const char16_t* gap, const QoString& page)
{
    // Leaves the operation, Body and Envelope elements open. The caller appends the remaining
    // parameters and the closing tags, and its closing tag must carry the same operation name.
    QoString body(kXmlDeclaration);
    body.Append(EnvelopeStart(u'\''));
    body.Append(u"\n<soap:Body>\n");
    body.Append(OperationStart(operation, gap, u'\''));
    body += QoString(u"<pageUrl>") + Escaped(page) + u"</pageUrl>\n";
    return body;
}

// The elements reached from node through element children of these local names, in document
// order; upper compares the names upper-cased, else exactly.
std::vector<const QoXMLData*> ElementsAt(const QoXMLData* node,
                                         std::initializer_list<std::u16string_view> path, bool upper)
{
    // Holds the elements matched so far, starting with the node itself. Each name of the path
    // replaces them by their matching children, so the node's own name is never tested. A null
    // node gives an empty result, which lets callers pass a document that did not parse.
    std::vector<const QoXMLData*> level;
    if (node != nullptr)
        level.push_back(node);
    for (const std::u16string_view name : path)
    {
        std::vector<const QoXMLData*> next;
        for (const QoXMLData* parent : level)
            QoURLForEachElement(parent, nullptr,
                                [&](const QoXMLData* child)
                                {
                                    // The local name leaves out the prefix, so "soap:Body" and
                                    // "s:Body" both match BODY. With upper set, the names in the
                                    // path must be written in capitals, or nothing matches.
                                    QoString local(child->GetLocalName());
                                    if (upper)
                                        local.MakeUpper(true);
                                    if (local.View() == name)
                                        next.push_back(child);
                                });
        // Once a level is empty it stays empty for the rest of the path, and the result is simply
        // an empty vector.
        level.swap(next);
    }
    return level;
}

QoString ElementText(const QoXMLData* element)
{
    return QoURLNodeText(element);
}

QoString AttributeText(const QoXMLData* element, const char16_t* name)
{
    return QoURLUnescaped(element->GetAttributeValue(name, u""));
}

// The name of a list row's file: the reference after its "id;#" part, then after its last separator.
QoString RowFileName(const QoString& reference)
{
    // For "12;#Docs/Plans/a.docx" the ";#" is found at 2, which leaves "Docs/Plans/a.docx", and
    // the last separator then leaves "a.docx". A text without either mark comes back whole.
    std::u16string_view name = reference.View();
    const size_t separator = name.find(u";#");
    if (separator != std::u16string_view::npos && separator > 0)
        name.remove_prefix(separator + 2);
    const size_t last = name.find_last_of(u"/\\");
    if (last != std::u16string_view::npos)
        name.remove_prefix(last + 1);
    // The view points into the caller's text, so the result is made as a string of its own.
    return QoString(name.data(), static_cast<long long>(name.size()));
}

// The site, list and folder of the last discovery; later queries of one folder view reuse them.
struct DiscoveredSite
{
    // After a successful search it ends in "/_vti_bin/", so that a service file name can follow
    // directly.
    QoString siteBase;
    QoString listName;
    // Starts with the list's name as the location has it and uses backslashes between the levels,
    // as FindSharePointSite builds it.
    QoString folder;
};

// One object for the whole process, shared by all QoURLUtil objects. It holds only the latest
// search, so a search for another folder replaces what a cached query would use.
DiscoveredSite& LastDiscovery()
{
    static DiscoveredSite site;
    return site;
}

// Switches an option for one call and restores it afterwards.
class ScopedFlag
{
public:
    // The old value is saved before the body overwrites it. The object keeps a reference, so the
    // flag must outlive it.
    ScopedFlag(bool& flag, bool value) : target(flag), saved(flag) { flag = value; }
    // Puts back the saved value and not simply the opposite one, so a flag that was already set
    // stays set and nested uses work.
    ~ScopedFlag() { target = saved; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& target;
    bool saved;
};
} // namespace qo_soap

bool QoURLUtil::PostSoapRequest(const QoString& siteBase, const char16_t* serviceFile,
                                const QoString& headers, const QoString& body)
{
    const QoString location = siteBase + serviceFile;
    return Operate(location.c_str(),
                   [&](Target& target)
                   {
                       // FTP and file locations cannot hold a web service and fail without a
                       // message; another unsupported service is reported below.
                       if (service == QoURLServiceFtp || service == QoURLServiceFile)
                           return false;
                       if (!IsHttp())
                       {
                           ReportUnsupported(location.c_str());
                           return false;
                       }
                       // The body declares utf-8 and goes out so.
                       const std::string bytes = body.ToUTF8String();
                       return SendHttpRequest(u"POST", headers, target.flags, target.proxyUser,
                                              target.proxyPassword, 1, true,
                                              reinterpret_cast<const uint8_t*>(bytes.data()),
                                              static_cast<uint32_t>(bytes.size()));
                   });
}

// Only asks whether the site answers and ignores the list name and folder. The reply is left in
// place, and QoXMLURLUtil's override reads the internal list name from it.
bool QoURLUtil::GetListCollection(QoString siteBase, QoString*, QoString*)
{
    QoString body(qo_soap::kXmlDeclaration);
    body.Append(qo_soap::EnvelopeStart(u'\''));
    body.Append(u"<soap:Body>");
    body += QoString(u"<GetListCollection xmlns='") + qo_soap::kServiceNamespace + u"' />";
    body.Append(u"</soap:Body></soap:Envelope>");
    return PostSoapRequest(siteBase, u"sitedata.asmx", qo_soap::ServiceHeaders(u"GetListCollection"), body);
}

// On entry listName is the name as it stands in the location; on a match it becomes the list's
// internal name. The return value tells only that the site answered: without a match it is still
// true and listName keeps its text. The folder must be given but is not changed.
bool QoXMLURLUtil::GetListCollection(QoString siteBase, QoString* listName, QoString* folder)
{
    const bool result = QoURLUtil::GetListCollection(siteBase, listName, folder);
    if (!result || folder == nullptr || listName == nullptr || listName->IsEmpty())
        return result;

    // A list belongs to the name when its default view lies below the site path and the name.
    uint32_t siteService = 0;
    QoString siteServer, sitePath;
    INTERNET_PORT sitePort = 0;
    QoCrackURL(siteBase.c_str(), siteService, siteServer, sitePath, sitePort);
    // Brings the path to one kind of separator before the marker is searched and the prefix
    // compared.
    sitePath.Replace(u"\\", 1, u"/", 1);
    // A site at the server root has its marker at index 0: its lists lie below "/".
    const size_t marker = sitePath.View().rfind(u"/_vti_bin");
    // The + 1 keeps the slash before the marker. "/sites/team/_vti_bin/" has it at 11 and becomes
    // "/sites/team/", so the list "Docs" gives the prefix "/sites/team/Docs". At the server root,
    // "/_vti_bin/" becomes "/" and the prefix is "/Docs".
    if (marker != std::u16string_view::npos)
        sitePath.Truncate(static_cast<long long>(marker) + 1);
    else
        sitePath.Clear();
    // Built once before the loop, because the loop overwrites listName and later lists must still
    // be compared with the name from the location.
    const QoString prefix = sitePath + *listName;

    // Takes the reply out of the object. If it does not parse, the loop finds no lists and
    // listName stays as it is.
    const QoURLDocument document(ParseDetachedResponse(1));
    for (const QoXMLData* list : qo_soap::ElementsAt(
             document.get(), {u"ENVELOPE", u"BODY", u"GETLISTCOLLECTIONRESPONSE", u"VLISTS", u"_SLIST"},
             true))
    {
        const std::vector<const QoXMLData*> views = qo_soap::ElementsAt(list, {u"DEFAULTVIEWURL"}, true);
        const std::vector<const QoXMLData*> names = qo_soap::ElementsAt(list, {u"INTERNALNAME"}, true);
        const QoString viewURL = views.empty() ? QoString() : qo_soap::ElementText(views.front());
        // "Documents" is not the list of "Documents Archive/...".
        const std::u16string_view view = viewURL.View();
        // The view "/sites/team/Docs/Forms/AllItems.aspx" fits the prefix "/sites/team/Docs",
        // since a slash follows it. The size test comes first, so the index is never past the end.
        // If several lists fit, the last one wins, and a fitting list without an internal name
        // empties listName.
        if (view.starts_with(prefix.View()) &&
            (view.size() == prefix.View().size() || view[prefix.View().size()] == u'/'))
            *listName = names.empty() ? QoString() : qo_soap::ElementText(names.front());
    }
    return result;
}

// Builds the text from the SOAP fault in the reply, one line for each part found, each starting
// with a line break so that it can follow a message. It detaches the reply, so a second call finds
// nothing; a body without a fault gives an empty text.
QoString QoXMLURLUtil::GetServerErrorDetails()
{
    QoString details;
    const QoURLDocument document(ParseDetachedResponse(1));
    auto append = [&](const char16_t* label, const QoString& text)
    {
        // An empty part is left out together with its label.
        if (!text.IsEmpty())
            details += QoString(label) + text;
    };
    for (const QoXMLData* fault : qo_soap::ElementsAt(document.get(), {u"ENVELOPE", u"BODY", u"FAULT"}, true))
        QoURLForEachElement(
            fault, nullptr,
            [&](const QoXMLData* part)
            {
                QoString name(part->GetLocalName());
                name.MakeUpper(true);
                if (name.View() == u"FAULTCODE")
                    append(u"\r\nFaultcode: ", qo_soap::ElementText(part));
                else if (name.View() == u"FAULTSTRING")
                    append(u"\r\nFaultstring: ", qo_soap::ElementText(part));
                else if (name.View() == u"DETAIL")
                    for (const QoXMLData* error : qo_soap::ElementsAt(part, {u"ERRORSTRING"}, true))
                        details += QoString(u"\r\nErrorstring: ") + qo_soap::ElementText(error);
            });
    return details;
}

// Asks the Lists service for the rows of one folder by their check-out: filter 0 gives those
// checked out to the current user, 1 those whose check-out user is another, and any other value
// those with no check-out user. The same number is later the kind for ParseListItemsResponse.
bool QoURLUtil::GetListItems(QoString siteBase, const QoString& listName, const QoString& folder, int filter)
{
    const char16_t* query =
        filter == 0 ? u"<Query><Where><Eq><FieldRef Name='CheckoutUser' /><Value Type='Integer'><UserID "
                      u"Type='Integer' /></Value></Eq></Where></Query>"
        : filter == 1 ? u"<Query><Where><Neq><FieldRef Name='CheckoutUser' /><Value Type='Integer'><UserID "
                        u"Type='Integer' /></Value></Neq></Where></Query>"
                      : u"<Query><Where><IsNull><FieldRef Name='CheckoutUser' /></IsNull></Where></Query>";
    QoString body(qo_soap::kXmlDeclaration);
    body.Append(qo_soap::EnvelopeStart(u'\''));
    body.Append(u"\n<soap:Body>\n");
    body.Append(qo_soap::OperationStart(u"GetListItems", u" ", u'\''));
    body += QoString(u"<listName>") + qo_soap::Escaped(listName) + u"</listName>";
    // The query goes in unescaped because it is markup itself, unlike the list name and the
    // folder.
    body += QoString(u"<query>") + query + u"</query>";
    body.Append(u"<queryOptions><QueryOptions>");
    if (!folder.IsEmpty())
        body += QoString(u"<Folder>") + qo_soap::Escaped(folder) + u"</Folder>";
    body.Append(u"</QueryOptions></queryOptions></GetListItems></soap:Body></soap:Envelope>");
    return PostSoapRequest(siteBase, u"lists.asmx", qo_soap::ServiceHeaders(u"GetListItems"), body);
}

// Tries each level of the path as the site, from the server root down, and stops at the first
// where both the list collection and the items of the list can be read. The returned text alone
// does not tell whether a site was found, since after the last failed level the text built last is
// returned; the caller's next request shows it.
QoString QoURLUtil::FindSharePointSite(const char16_t* location, QoString* listName, QoString* folder)
{
    const QoString undecoded(location != nullptr ? location : u"");
    QoString decoded(undecoded);
    decoded.UnescapeURI();

    // Scheme and host come from the location as written, so that a "//" in the decoded path or query
    // never makes a candidate on another server; the path segments are decoded.
    QoString host;
    std::u16string_view path;
    const size_t schemeEnd = undecoded.View().find(u"//");
    const size_t hostEnd =
        schemeEnd == std::u16string_view::npos ? schemeEnd : undecoded.View().find(u'/', schemeEnd + 2);
    if (hostEnd != std::u16string_view::npos && hostEnd > 0)
    {
        host.Assign(undecoded.c_str(), static_cast<long long>(hostEnd));
        // Decoding can shorten the host, so its decoded length is needed to find where the path
        // starts in the decoded text. The + 1 then skips the slash between them.
        QoString hostDecoded(host);
        hostDecoded.UnescapeURI();
        if (decoded.View().starts_with(hostDecoded.View()) &&
            decoded.View().size() > hostDecoded.View().size())
            path = decoded.View().substr(hostDecoded.View().size() + 1);
        else
            path = std::u16string_view();
    }

    // Every level from the server root down to the document itself, and no further.
    const long long slashes = undecoded.CountChar(u'/');
    const long long limit = std::max(0LL, slashes - 2);
    QoString candidate;
    const bool savedShow = showMessages;
    for (long long count = 0; count <= limit; ++count)
    {
        candidate = host;
        std::u16string_view rest = path;
        long long taken = 0;
        // Moves count segments from rest to the candidate. For "sites/team/Docs/a.docx" and count
        // 2 the candidate ends in "/sites/team" and rest is "Docs/a.docx". An empty segment uses
        // up a count but adds no second slash.
        for (; taken < count && !rest.empty(); ++taken)
        {
            const size_t slash = rest.find(u'/');
            const std::u16string_view segment = rest.substr(0, slash);
            rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
            if (!segment.empty())
            {
                candidate.AppendChar(u'/');
                candidate.Append(segment.data(), static_cast<long long>(segment.size()));
            }
        }
        // Past the document's own path, every further count names the same site again.
        if (taken < count)
            break;
        candidate.Append(u"/_vti_bin/");

        const size_t nameEnd = rest.find_first_of(u"/\\");
        // The first segment below the supposed site is taken as the list, "Docs" in
        // "Docs/Plans/a.docx"; without a separator it is all that is left.
        QoString list = nameEnd != std::u16string_view::npos && nameEnd > 0
                            ? QoString(rest.data(), static_cast<long long>(nameEnd))
                            : QoString(rest.data(), static_cast<long long>(rest.size()));
        // The folder keeps the list's name in front: "Docs/Plans/" becomes "Docs\Plans".
        QoString inFolder(rest.data(), static_cast<long long>(rest.size()));
        inFolder.TrimRightChars(u"/\\");
        inFolder.Replace(u"/", 1, u"\\", 1);
        if (listName != nullptr)
            *listName = list;
        if (folder != nullptr)
            *folder = inFolder;

        // Most levels are expected to refuse, so no message is shown while they are tried. The
        // caller's setting is put back before each return.
        showMessages = false;
        // This call is virtual: in a QoXMLURLUtil it may turn list into the internal name, which
        // is why the results are copied out again after it succeeds.
        bool found = GetListCollection(candidate, &list, &inFolder);
        if (found)
        {
            if (listName != nullptr)
                *listName = list;
            if (folder != nullptr)
                *folder = inFolder;
            // A parent site can answer for its collection without having this list, so the items
            // are asked for as well before the level is accepted.
            found = GetListItems(candidate, list, inFolder, 0);
        }
        showMessages = savedShow;
        if (found)
            return candidate;
        if (host.IsEmpty())
            break; // no server to ask
    }
    return candidate;
}

// With useCached the location is ignored and the last search is used again, so a call without it
// for the same folder must come first. A search that found no site shows as a failure of the
// request itself.
bool QoURLUtil::GetListItemsForURL(const char16_t* location, int filter, bool useCached)
{
    qo_soap::DiscoveredSite& site = qo_soap::LastDiscovery();
    if (!useCached)
        site.siteBase = FindSharePointSite(location, &site.listName, &site.folder);
    return GetListItems(site.siteBase, site.listName, site.folder, filter);
}

// The kind must be the filter of the query just answered, as the reply does not say it. Flags are
// added to states, which is not cleared, so several replies can be gathered in one map.
void QoURLUtil::ParseListItemsResponse(int kind, std::map<std::u16string, int32_t>& states)
{
    // Detaches the reply, so it has to be read before the next query and can be read only once.
    const QoURLDocument document(ParseDetachedResponse(1));
    for (const QoXMLData* response :
         qo_soap::ElementsAt(document.get(), {u"ENVELOPE", u"BODY", u"GETLISTITEMSRESPONSE"}, true))
        for (const QoXMLData* row :
             qo_soap::ElementsAt(response, {u"GetListItemsResult", u"listitems", u"data", u"row"}, false))
        {
            const QoString name = qo_soap::RowFileName(qo_soap::AttributeText(row, u"ows_FileRef"));
            const bool otherUser = !qo_soap::AttributeText(row, u"ows_CheckoutUser").IsEmpty();
            // Kind 0 gives 16 + 4 + 2 = 22, kind 2 gives 16 + 1 = 17, and kind 1 gives 16 + 64 =
            // 80. A row of kind 1 without a check-out user gets 0, but its name still enters the
            // map.
            const int32_t value = kind == 0                ? VS_SHAREPOINT | VS_UNDO_CHECKOUT | VS_CHECKED_OUT
                                  : kind == 2              ? VS_SHAREPOINT | VS_CHECKED_IN
                                  : kind == 1 && otherUser ? VS_SHAREPOINT | VS_OTHER_USER
                                                           : 0;
            // A name several queries list gets the flags of each.
            states[std::u16string(name.View())] |= value;
        }
}

// Puts three queries together into one entry for each name, sorted by name. Only the first has to
// succeed; if a later one fails, its flags are just absent. A false return leaves entries empty.
bool QoURLUtil::GetCheckoutStates(const char16_t* folder, std::vector<QoURLFolderEntry>& entries)
{
    entries.clear();
    std::map<std::u16string, int32_t> states;
    const qo_soap::ScopedFlag quiet(showMessages, false);
    // This first query searches for the site and stores it. The other two pass true and rely on
    // it, so it has to stay first.
    if (!GetListItemsForURL(folder, 0, false))
        return false;
    ParseListItemsResponse(0, states);
    if (GetListItemsForURL(folder, 2, true))
        ParseListItemsResponse(2, states);
    if (GetListItemsForURL(folder, 1, true))
        ParseListItemsResponse(1, states);
    for (const auto& [name, flags] : states)
        entries.push_back({QoString(name.c_str()), flags});
    return true;
}

// Lists the document's folder and looks for its name there, at the cost of a full search and three
// queries. 0 means a failed query, a name not found or no flags.
int32_t QoURLUtil::GetCheckoutState(const char16_t* location)
{
    const QoString text(location != nullptr ? location : u"");
    const size_t separator = text.View().find_last_of(u"/\\");
    const size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
    QoString name(text.c_str() + nameStart);
    name.UnescapeURI();
    const QoString folder(text.c_str(), static_cast<long long>(nameStart));
    std::vector<QoURLFolderEntry> entries;
    if (!GetCheckoutStates(folder.c_str(), entries))
        return 0;
    for (QoURLFolderEntry& entry : entries)
    {
        // Both names are decoded before they are compared, so "a%20b.docx" and "a b.docx" are the
        // same; letter case must agree.
        QoString entryName(entry.text);
        entryName.UnescapeURI();
        if (entryName.View() == name.View())
            return entry.value;
    }
    return 0;
}

// Sends the location as it was given, escaped for XML, as the page. The search supplies only the
// site base, because this command names the document and needs no list.
bool QoURLUtil::SharePointCheckOut(const char16_t* location)
{
    const QoString page(location != nullptr ? location : u"");
    const QoString siteBase = FindSharePointSite(page.c_str());
    const QoString headers = QoString(u"User-Agent: ") + QoSettings::GetApplicationName() +
                             u"\r\nContent-Type: text/xml; charset=utf-8\r\n" +
                             qo_soap::SoapActionHeader(u"CheckOutFile");
    QoString body(qo_soap::kXmlDeclaration);
    body.Append(qo_soap::EnvelopeStart(u'"'));
    body.Append(u"<soap:Body>");
    body.Append(qo_soap::OperationStart(u"CheckOutFile", u" ", u'"'));
    body += QoString(u"<pageUrl>") + qo_soap::Escaped(page) + u"</pageUrl>";
    body.Append(u"<checkoutToLocal>true</checkoutToLocal></CheckOutFile></soap:Body></soap:Envelope>");
    // Set after the site search, so the search runs with the setting the caller had, and put back
    // once the command is done.
    const qo_soap::ScopedFlag details(detailedServerErrors, true);
    return PostSoapRequest(siteBase, u"lists.asmx", headers, body);
}

// Follows the same steps as the check-out: find the site, build the body, send it with detailed
// errors on. A null comment is sent as an empty element.
bool QoURLUtil::SharePointCheckIn(const char16_t* location, const char16_t* comment, int checkinType)
{
    const QoString page(location != nullptr ? location : u"");
    const QoString siteBase = FindSharePointSite(page.c_str());
    QoString body = qo_soap::CommandBodyStart(u"CheckInFile", u" ", page);
    body += QoString(u"<comment>") + qo_soap::Escaped(comment != nullptr ? comment : u"") + u"</comment>";
    body.Append(u"<CheckinType>");
    // A negative type becomes 0; other values go out unchanged.
    body.AppendInt(checkinType > 0 ? checkinType : 0);
    body.Append(u"</CheckinType></CheckInFile></soap:Body></soap:Envelope>");
    const qo_soap::ScopedFlag details(detailedServerErrors, true);
    return PostSoapRequest(siteBase, u"lists.asmx", qo_soap::ServiceHeaders(u"CheckInFile"), body);
}

bool QoURLUtil::SharePointUndoCheckOut(const char16_t* location)
{
    const QoString page(location != nullptr ? location : u"");
    const QoString siteBase = FindSharePointSite(page.c_str());
    // The operation has no parameter besides the page, so only the closing tags follow. The second
    // space in the gap changes nothing for an XML parser.
    QoString body = qo_soap::CommandBodyStart(u"UndoCheckOut", u"  ", page);
    body.Append(u"</UndoCheckOut></soap:Body></soap:Envelope>");
    const qo_soap::ScopedFlag details(detailedServerErrors, true);
    return PostSoapRequest(siteBase, u"lists.asmx", qo_soap::ServiceHeaders(u"UndoCheckOut"), body);
}

// Folder listings of the URL dialogs: a WebDAV PROPFIND, an FTP folder find or a local folder
// read into the response, the entries made of it, the recursive walk and delete, and the dates of
// HTTP replies.

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "io/url/QoURLResponse.h"
#include "io/url/QoURLUtil.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/FindFiles.h"
#include "platform/win32/Handles.h"
#include "platform/win32/PathText.h"
#include "settings/QoSettings.h"

namespace qo_url_listing_detail
{
// A file time (UTC) as the local calendar time of the listing callback; a time that does not
// convert gives year, month and day 0 and hour, minute and second -1.
QoDateTime LocalDateTimeOf(const FILETIME& time)
{
    // A FILETIME keeps one 64-bit count of 100-nanosecond ticks since 1601 in two 32-bit halves.
    // The high half is widened before the shift, because a 32-bit shift would lose it.
    const unsigned long long ticks =
        (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // The subtracted constant is the tick count from 1601 to 1970, so 116444736010000000 leaves
    // 10000000 ticks, which is 1 second of Unix time. The difference is taken signed so that a
    // time before 1970 turns negative instead of wrapping to a huge value.
    const std::time_t seconds =
        static_cast<std::time_t>((static_cast<long long>(ticks) - 116444736000000000LL) / 10000000LL);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr)
        return QoDateTime(QoDate(0, 0, 0), QoTime(-1, -1, -1));
    return QoDateTime(QoDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                      QoTime(local.tm_hour % 24, local.tm_min, local.tm_sec));
}

// The whole name is compared, so ".git" is an ordinary entry. The two names skipped stand for the
// folder itself and its parent, which a recursive walk would enter again and again.
bool IsDotEntry(const char16_t* name)
{
    const std::u16string_view text(name);
    return text == u"." || text == u"..";
}

// Writes one line of the text form that ListEntries reads back: the kind letter, the name in
// UTF-8, a line feed. A folder "src" becomes "Dsrc". Writer and reader must change together.
void AppendListingLine(std::string& text, const WIN32_FIND_DATAW& data)
{
    text += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 'D' : 'F';
    text += QoUTF16ToUTF8(std::u16string_view(data.cFileName));
    text += '\n';
}

// The leading decimal digits of a text; none give 0.
uint64_t LeadingNumber(const QoString& text)
{
    uint64_t value = 0;
    for (char16_t c : text.View())
    {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - u'0');
    }
    return value;
}
} // namespace qo_url_listing_detail

// The choice by scheme works because Operate has already cracked the location into the members.
// Codes 1 and 7 are the listing branches of FtpOperation and LocalFileOperation; the listing
// itself goes to the response or the callback.
bool QoURLUtil::ListFolder(const char16_t* location)
{
    return Operate(location,
                   [&](Target& target)
                   {
                       if (service == QoURLServiceFtp)
                           return FtpOperation(1, nullptr, 0);
                       if (service == QoURLServiceFile)
                           return LocalFileOperation(7);
                       if (!IsHttp())
                       {
                           ReportUnsupported(location);
                           return false;
                       }
                       // Dates and sizes are requested only when a callback will receive them,
                       // since the entries that ListEntries returns hold just a location and a
                       // folder mark.
                       return PropfindRequest(target, static_cast<bool>(listingCallback));
                   });
}

// Depth 1 asks for the folder and its direct children, so the reply also describes the folder
// itself and ListEntries has to drop that answer.
bool QoURLUtil::PropfindRequest(Target& target, bool listingProperties)
{
    const QoString headers = QoString(u"Accept: text/*\r\nUser-Agent: ") + QoSettings::GetApplicationName() +
                             u"\r\nDepth: 1\r\nContent-Type: text/xml";
    std::string body =
        "<?xml version='1.0'?>\n<a:propfind xmlns:a='DAV:'>\n\t<a:prop>\n\t\t<a:displayname/>\n"
        "\t\t<a:resourcetype/>\n\t\t<a:checked-in/>\n\t\t<a:checked-out/>\n"
        "\t\t<a:supported-method-set/>\n";
    if (listingProperties)
        body += "\t\t<a:getlastmodified/>\n\t\t<a:getcontentlength/>\n";
    body += "\t</a:prop>\n</a:propfind>\n";
    return SendHttpRequest(u"PROPFIND", headers, target.flags, target.proxyUser, target.proxyPassword, 2,
                           true, reinterpret_cast<const uint8_t*>(body.data()),
                           static_cast<uint32_t>(body.size()));
}

// The copy comes from malloc because StoreResponse and the destructor release the buffer with
// free. The final zero is not counted: a text of 3 bytes takes 4 and sets received to 3.
void QoURLUtil::StoreTextListing(const std::string& text)
{
    auto* bytes = static_cast<uint8_t*>(std::malloc(text.size() + 1));
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = 0;
    StoreResponse(bytes);
    received = static_cast<uint32_t>(text.size());
}

bool QoURLUtil::FtpList(HINTERNET connection)
{
    using namespace qo_url_listing_detail;
    // "/" lists the folder the login starts in.
    QoString folder(object);
    if (folder.View() == u"/")
    {
        char16_t current[1024] = {};
        DWORD length = 1024;
        if (FtpGetCurrentDirectoryW(connection, current, &length))
            folder = current;
    }
    QoString pattern(folder);
    if (!pattern.IsEmpty() && pattern.View().back() != u'/')
        pattern.Append(u"/");
    pattern.Append(u"*.*");
    WIN32_FIND_DATAW data{};
    HINTERNET find = FtpFindFirstFileW(connection, pattern.c_str(), &data, INTERNET_FLAG_RELOAD, 1);
    if (find == nullptr)
        return false;
    bool result = true;
    if (listingCallback)
    {
        QoString base = QoURLLocationBase(QoURLServiceFtp, server, port) + folder;
        if (base.View().back() != u'/')
            base.Append(u"/");
        // The find call has already delivered the first entry, hence the test at the end. A
        // continue jumps to that test, so a skipped entry still moves the search on.
        do
        {
            if (IsDotEntry(data.cFileName))
                continue;
            const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            listingCallback(base + data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                            LocalDateTimeOf(data.ftLastWriteTime), size);
        } while (InternetFindNextFileW(find, &data));
    }
    else
    {
        std::string text;
        do
            if (!IsDotEntry(data.cFileName))
                AppendListingLine(text, data);
        while (InternetFindNextFileW(find, &data));
        // A folder with nothing but dot entries counts as a failed listing here, whereas LocalList
        // answers true for an empty folder.
        result = !text.empty();
        if (result)
            StoreTextListing(text);
    }
    InternetCloseHandle(find);
    return result;
}

bool QoURLUtil::LocalList()
{
    using namespace qo_url_listing_detail;
    QoString path(object);
    path.UnescapeURI();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // Ruling out a missing path and a plain file here is what lets the failed search below be
    // taken for an empty folder.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    QoString pattern(path);
    if (pattern.IsEmpty() || pattern.View().back() != u'/')
        pattern.Append(u"/");
    pattern.Append(u"*.*");
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return true; // an empty folder
    std::string text;
    do
        if (!IsDotEntry(data.cFileName))
            AppendListingLine(text, data);
    while (FindNextFileW(find, &data));
    FindClose(find);
    if (!text.empty())
        StoreTextListing(text);
    return true;
}

// Runs ListFolder, takes the reply out of the response and reads it as XML or as lines of text,
// depending on how it begins. A failed listing and an empty folder both give an empty vector.
std::vector<QoURLFolderEntry> QoURLUtil::ListEntries(const char16_t* location, int parseMode)
{
    using namespace qo_url_listing_detail;
    std::vector<QoURLFolderEntry> entries;
    // The caller's spelling is kept beside the working copy, because text entries are built on it
    // and a server may answer with either form. It is a view, so the caller's text must outlive
    // the call.
    const std::u16string_view passed(location != nullptr ? location : u"");
    uint32_t listedService = 0;
    QoString listedServer, listedObject;
    INTERNET_PORT listedPort = 0;
    QoString base;
    if (QoCrackURL(location, listedService, listedServer, listedObject, listedPort))
        base = QoURLLocationBase(listedService, listedServer, listedPort);
    QoString working(location != nullptr ? location : u"");
    const bool http = listedService == QoURLServiceHttp || listedService == QoURLServiceHttps;
    if (http && working.GetLength() > 1 && working.View().back() != u'/')
        working.Append(u"/");

    if (!ListFolder(working.c_str()))
        return entries;
    const uint32_t length = received;
    // Detached, so the block belongs to this call, is freed on every return, and cannot be freed
    // by a later StoreResponse while the views below still read it.
    const std::unique_ptr<uint8_t, decltype(&std::free)> bytes(TakeData(true), &std::free);
    if (bytes == nullptr)
        return entries;
    const char* start = reinterpret_cast<const char*>(bytes.get());
    const std::string_view reply(start, strnlen(start, length));

    if (!QoURLIsXMLResponse(reply.data(), reply.size()))
    {
        // A text listing: "D" or "F", the name, a line end; the names are UTF-8, whatever their length.
        size_t lineStart = 0;
        while (lineStart < reply.size())
        {
            size_t lineEnd = reply.find('\n', lineStart);
            if (lineEnd == std::string_view::npos)
                lineEnd = reply.size();
            const std::string_view line = reply.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 1;
            if (line.size() < 2)
                continue;
            const QoString name = QoString::FromUTF8(line.substr(1));
            if (IsDotEntry(name.c_str()))
                continue;
            entries.push_back(
                {QoString(std::u16string(passed).c_str()) + u"/" + name, line[0] == 'D' ? 1 : 0});
        }
        return entries;
    }

    // A reply that does not parse gives a null document; the walk accepts that and visits nothing,
    // so the result is empty.
    const QoURLDocument document(QoURLParseResponseBytes(parseMode, reply.data(), reply.size()));
    QoURLForEachResponse(
        document.get(),
        [&](const QoXMLData* response)
        {
            // Set afresh for each response, so that a property one answer leaves out does not
            // inherit the value of the answer before it.
            bool folder = false;
            QoDateTime modified;
            uint64_t size = 0;
            QoString href = QoURLReadResponse(
                response,
                [&](const QoXMLData* property)
                {
                    if (QoURLHasLocalName(property, u"resourcetype"))
                        folder = QoURLHasLocalName(QoURLFirstElement(property), u"collection");
                    else if (listingCallback && QoURLHasLocalName(property, u"getlastmodified"))
                        ParseHTTPDate(QoURLNodeText(property).c_str(), modified);
                    else if (listingCallback && QoURLHasLocalName(property, u"getcontentlength"))
                        size = LeadingNumber(QoURLNodeText(property));
                });
            if (href.IsEmpty())
                return;
            if (href.View().front() == u'/')
                href = base + href;
            // The folder's own answer, written with or without the final "/": followed, it
            // would list the folder inside itself without end.
            if (href.View() == passed || href.View() == working.View() ||
                (working.View().ends_with(u'/') &&
                 href.View() == working.View().substr(0, working.GetLength() - 1)))
                return;
            // An entry elsewhere is not this folder's: it is neither listed nor followed
            // with this folder's login.
            if (!QoURLOnSameTarget(href, listedService, listedServer, listedPort))
                return;
            if (folder && href.GetLength() > 1 && href.View().back() == u'/')
                href.Truncate(href.GetLength() - 1);
            if (listingCallback)
                listingCallback(href, folder, modified, size);
            else
                entries.push_back({href, folder ? 1 : 0});
        });
    return entries;
}

// Goes depth first, with each folder directly before its own contents: a, a/x, b. Every folder
// costs one more request, and one that cannot be listed contributes only itself.
std::vector<QoURLFolderEntry> QoURLUtil::ListEntriesRecursive(const char16_t* location, int parseMode)
{
    std::vector<QoURLFolderEntry> result;
    for (QoURLFolderEntry& entry : ListEntries(location, parseMode))
    {
        const bool folder = entry.value == 1;
        const QoString entryLocation = entry.text;
        result.push_back(std::move(entry));
        if (!folder)
            continue;
        std::vector<QoURLFolderEntry> inner = ListEntriesRecursive(entryLocation.c_str(), parseMode);
        result.insert(result.end(), std::make_move_iterator(inner.begin()),
                      std::make_move_iterator(inner.end()));
    }
    return result;
}

// WebDAV deletes a collection with its contents in one request, but an FTP folder must be emptied
// first. The nested DeleteURL calls crack their own locations into the same members, so from then
// on this lambda relies on location and not on object.
bool QoURLUtil::DeleteRecursive(const char16_t* location, int parseMode)
{
    return Operate(location,
                   [&](Target& target)
                   {
                       if (IsHttp())
                           return HttpCommand(target, u"DELETE", QoString(), 3);
                       if (service != QoURLServiceFtp)
                           return false;
                       // A location that is a link to a folder goes as a link.
                       QoString asFile(location);
                       while (asFile.GetLength() > 0 && asFile.View().back() == u'/')
                           asFile.Truncate(asFile.GetLength() - 1);
                       if (DeleteFtpEntryQuietly(asFile))
                           return true;
                       // The folder itself in any case, also when some of its contents stayed.
                       DeleteFtpContents(location, parseMode);
                       return DeleteURL(location);
                   });
}

// A refusal is an expected answer here and is not shown. The previous setting is put back, not
// simply true, so a silent caller stays silent. Login dialogs depend on allowPrompt and may still
// appear.
bool QoURLUtil::DeleteFtpEntryQuietly(const QoString& location)
{
    const bool shown = showMessages;
    showMessages = false;
    const bool deleted = DeleteURL(location.c_str());
    showMessages = shown;
    return deleted;
}

bool QoURLUtil::DeleteFtpContents(const char16_t* location, int parseMode)
{
    // The last listed first. An entry listed as a folder is deleted as a file first: a link to a
    // folder (which listings show as the folder it names) goes that way, as does an empty folder,
    // and only a folder that refuses is entered. So the walk never follows a link out of the tree.
    const std::vector<QoURLFolderEntry> entries = ListEntries(location, parseMode);
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    {
        if (entry->value == 1)
        {
            if (DeleteFtpEntryQuietly(entry->text))
                continue;
            // Once the contents are gone, control falls through to DeleteURL, which removes the
            // emptied folder, now with messages as the caller set them.
            if (!DeleteFtpContents(entry->text.c_str(), parseMode))
                return false;
        }
        if (!DeleteURL(entry->text.c_str()))
            return false;
    }
    return true;
}

// Compares three characters in exact case: "Nov 1994" gives 11, "nov" gives 0. The && chain stops
// at the first difference, so a shorter text is not read past its terminating zero.
int MonthFromName(const char16_t* name)
{
    static const char16_t* const names[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                            u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    if (name == nullptr)
        return 0;
    for (int i = 0; i < 12; ++i)
        if (name[0] == names[i][0] && name[1] == names[i][1] && name[2] == names[i][2])
            return i + 1;
    return 0;
}

// Tells the three date forms apart by length and by the character at index 3, checks each
// separator at its fixed place, then reads the fields. out is reset first, so a text that fits no
// form leaves the default value. Fields are stored as written, without a shift to local time.
void ParseHTTPDate(const char16_t* text, QoDateTime& out)
{
    out = QoDateTime();
    if (text == nullptr)
        return;
    const std::u16string_view s(text);
    if (s.size() < 4)
        return;
    auto is = [&](size_t i, char16_t c) { return i < s.size() && s[i] == c; };
    // A field of digits; anything else counts as 0.
    auto number = [&](size_t i, size_t count)
    {
        int value = 0;
        for (size_t k = 0; k < count; ++k)
        {
            const char16_t c = i + k < s.size() ? s[i + k] : 0;
            if (c < u'0' || c > u'9')
                return 0;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (s[3] == u' ' && s.size() == 24)
    {
        // asctime: "Sun Nov  6 08:49:37 1994"
        if (!is(7, u' ') || !is(10, u' ') || !is(19, u' ') || !is(13, u':') || !is(16, u':'))
            return;
        // asctime pads a one-digit day with a blank, so " 6" is read from index 9 alone and "16"
        // from index 8.
        day = s[8] == u' ' ? number(9, 1) : number(8, 2);
        month = MonthFromName(text + 4);
        hour = number(11, 2);
        minute = number(14, 2);
        second = number(17, 2);
        year = number(20, 4);
    }
    else if (s[3] == u',' && s.size() == 29)
    {
        // RFC 1123: "Sun, 06 Nov 1994 08:49:37 GMT"
        if (!is(4, u' ') || !is(7, u' ') || !is(11, u' ') || !is(16, u' ') || !is(25, u' ') ||
            !is(19, u':') || !is(22, u':') || !is(26, u'G') || !is(27, u'M') || !is(28, u'T'))
            return;
        day = number(5, 2);
        month = MonthFromName(text + 8);
        year = number(12, 4);
        hour = number(17, 2);
        minute = number(20, 2);
        second = number(23, 2);
    }
    else if (s.size() >= 30 && s.size() <= 33)
    {
        // RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT", the comma after the full weekday name.
        const size_t c = s.size() - 24;
        // From the comma on this form is 24 characters long, so c is the comma's index: 30 - 24 =
        // 6 for "Sunday", 33 - 24 = 9 for "Wednesday". Those two names bound the accepted lengths.
        if (!is(c, u',') || !is(c + 1, u' ') || !is(c + 4, u'-') || !is(c + 8, u'-') || !is(c + 11, u' ') ||
            !is(c + 14, u':') || !is(c + 17, u':') || !is(c + 20, u' ') || !is(c + 21, u'G') ||
            !is(c + 22, u'M') || !is(c + 23, u'T'))
            return;
        day = number(c + 2, 2);
        month = MonthFromName(text + c + 5);
        // Two digits fall into 1950 to 2049: 94 gives 1994, 50 gives 1950, 49 gives 2049.
        const int shortYear = number(c + 9, 2);
        year = shortYear < 50 ? 2000 + shortYear : 1900 + shortYear;
        hour = number(c + 12, 2);
        minute = number(c + 15, 2);
        second = number(c + 18, 2);
    }
    else
        return;
    // Correct separators do not make a date: an unknown month or a field with a stray letter
    // arrives here as 0. out changes only for a valid value.
    const QoDateTime value(QoDate(year, month, day), QoTime(hour, minute, second));
    if (value.IsValid())
        out = value;
}

/*
 * Turns an archive's directory into an XML listing and reads entry names back out of such a
 * listing. BuildZipListingDocument creates the root folder entry, puts the Info summary first and
 * then walks the folder tree, adding the subfolders of a level before its files.
 * CollectZipListingNames goes the other way and rebuilds full paths from the nested Name elements.
 * Entry names are escaped on the way in and unescaped on the way out, so the two directions must
 * change together.
 */
#include "io/zip/QoZipListing.h"

#include <ctime>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "io/store/QoXMLFileStorage.h"

namespace qoziplisting
{
QoString Number(uint32_t value)
{
    // The cast makes the argument match %lu, because a variadic call does not widen uint32_t to
    // unsigned long by itself.
    QoString text;
    text.Format(u"%lu", static_cast<unsigned long>(value));
    return text;
}

QoString Escaped(const QoString& text)
{
    QoString escaped(text);
    if (!escaped.IsEmpty())
        escaped.EscapeXML(true);
    return escaped;
}

// The element text as the document keeps it, with the escapes of the written text undone, so that
// a name like 'a&b.xml' reads back as itself.
QoString ElementText(const QoXMLData* element)
{
    QoString text(const_cast<QoXMLData*>(element)->GetValue());
    text.UnescapeEntities(true, true);
    return text;
}

const QoXMLData* FirstChildElementNamed(const QoXMLData* element, const char16_t* name)
{
    return element->FindChildOfKindAndName(QoXMLDataKind::Element, name);
}
} // namespace qoziplisting

QoXMLDataElement* MakeZipListingEntry(QoXMLData* parent, const char16_t* name, const char16_t* date,
                                      uint32_t size, bool encrypted, bool isFolder)
{
    QoXMLDataElement* entry = parent->AppendNewElement(u"Entry", nullptr);
    entry->AppendNewAttribute(u"type", isFolder ? u"Folder" : u"File");
    entry->AppendNewElement(u"Name", name);
    entry->AppendNewElement(u"Date", date);
    // A folder gets neither Size nor Encrypted, so both arguments are ignored when isFolder is
    // true.
    if (!isFolder)
    {
        entry->AppendNewElement(u"Size", qoziplisting::Number(size).c_str());
        entry->AppendNewElement(u"Encrypted", encrypted ? u"true" : u"false");
    }
    return entry;
}

QoXMLDataElement* MakeZipListingInfo(QoXMLData* parent, const char16_t* uri, const char16_t* comment,
                                     uint32_t files, uint32_t compressedTotal, uint32_t uncompressedTotal,
                                     uint32_t ratio, bool containsEncrypted)
{
    QoXMLDataElement* info = parent->AppendNewElement(u"Info", nullptr);
    info->AppendNewElement(u"URI", uri);
    info->AppendNewElement(u"Comment", comment);
    info->AppendNewElement(u"Files", qoziplisting::Number(files).c_str());
    info->AppendNewElement(u"CompressedSize", qoziplisting::Number(compressedTotal).c_str());
    info->AppendNewElement(u"UncompressedSize", qoziplisting::Number(uncompressedTotal).c_str());
    info->AppendNewElement(u"Ratio", qoziplisting::Number(ratio).c_str());
    info->AppendNewElement(u"ContainsEncryptedFiles", containsEncrypted ? u"true" : u"false");
    return info;
}

// Each new entry becomes the parent of the next level: img/a.png inside docs is written as Entry
// docs, in it Entry img, in it the file's Entry. The files of folder itself are left to the
// caller.
void AppendZipListingFolders(QoXMLData* element, const QoZip::ZipFolder& folder)
{
    for (const auto& [key, sub] : folder.subfolders)
    {
        QoXMLDataElement* entry =
            MakeZipListingEntry(element, qoziplisting::Escaped(sub->name).c_str(), u"", 0, false, true);
        AppendZipListingFolders(entry, *sub);
        AppendZipListingFiles(entry, *sub);
    }
}

QoString FormatZipListingDate(const QoZip::ZipFile& file)
{
    // mktime would shift values outside their range instead of refusing them, so month 0 would
    // become December of the year before. Such dates give an empty text.
    if (file.year < 1900 || file.month < 1 || file.month > 12 || file.day < 1 || file.day > 31 ||
        file.hour < 0 || file.hour > 23 || file.minute < 0 || file.minute > 59 || file.second < 0 ||
        file.second > 59)
        return QoString();
    std::tm time{};
    // std::tm counts years from 1900 and months from 0: 15 March 2024 is stored as 124, 2 and 15.
    time.tm_year = file.year - 1900;
    time.tm_mon = file.month - 1;
    time.tm_mday = file.day;
    time.tm_hour = file.hour;
    time.tm_min = file.minute;
    time.tm_sec = file.second;
    // With -1 mktime works out itself whether summer time applies; a fixed 0 would move the hour
    // of summer dates.
    time.tm_isdst = -1;
    // mktime normalises a day past the month's end into the next month.
    if (std::mktime(&time) == static_cast<std::time_t>(-1))
        return QoString();
    char buffer[32];
    const size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &time);
    return QoString::FromUTF8(std::string_view(buffer, length));
}

void AppendZipListingFiles(QoXMLData* element, const QoZip::ZipFolder& folder)
{
    for (const QoZip::ZipFile& file : folder.files)
        MakeZipListingEntry(element, qoziplisting::Escaped(file.name).c_str(),
                            FormatZipListingDate(file).c_str(), file.uncompressedSize, file.encrypted, false);
}

QoXMLData* BuildZipListingDocument(QoZip& zip, const char16_t* archiveFileName)
{
    QoZip::ZipInfo info;
    if (!zip.GetZipInfo(info))
        return nullptr;
    QoXMLData* document = CreateDocumentNodeForKind(1);
    QoXMLData* declaration = QoXMLData::CreateNodeOfKind(QoXMLDataKind::XMLDecl, document->GetStore());
    declaration->AppendNewAttribute(u"version", u"1.0");
    declaration->AppendNewAttribute(u"encoding", u"UTF-8");
    document->AppendChild(declaration);
    // The root's empty name adds nothing to the paths that CollectZipListingNames builds, so
    // top-level entries keep their bare names.
    QoXMLDataElement* root = MakeZipListingEntry(document, u"", u"", 0, false, true);
    const QoString uri = qoziplisting::Escaped(QoString(archiveFileName ? archiveFileName : u""));
    MakeZipListingInfo(root, uri.c_str(), info.comment.c_str(), info.fileCount, info.compressedTotal,
                       info.uncompressedTotal, info.ratio, info.containsEncrypted);
    AppendZipListingFolders(root, info);
    AppendZipListingFiles(root, info);
    return document;
}

// Walks depth first and passes the path so far as the prefix. File a.txt in folder docs gives
// 'docs/a.txt'; folder docs without entries gives 'docs/'. An element without a Name is skipped
// together with everything below it.
void CollectZipListingNames(const QoString& prefix, const QoXMLData* element, QoZip::NameSet& names)
{
    if (element == nullptr)
        return;
    const QoXMLData* name = qoziplisting::FirstChildElementNamed(element, u"Name");
    if (name == nullptr)
        return;
    const QoString type(element->GetAttributeValue(u"type", u""));
    QoString path(prefix);
    path.Append(qoziplisting::ElementText(name));
    // The length test turns the prefix test into a comparison of the whole word, so a longer type
    // that begins with File counts as a folder.
    if (type.View().size() == 4 && QoString::StringStartsWith(type.c_str(), u"File", true))
    {
        names.insert(path);
        return;
    }
    if (!path.IsEmpty())
        path.AppendChar(u'/');
    bool anyEntry = false;
    for (const QoXMLData* child = qoziplisting::FirstChildElementNamed(element, u"Entry"); child != nullptr;
         child = element->FindChildOfKindAndName(QoXMLDataKind::Element, u"Entry", child))
    {
        anyEntry = true;
        CollectZipListingNames(path, child, names);
    }
    // A folder with entries is implied by their paths, so it gets a name of its own only when it
    // holds none.
    if (!anyEntry)
        names.insert(path);
}

bool IsZipListingDocument(const QoXMLData* document)
{
    const QoXMLData* root = document ? document->GetFirstChildElement() : nullptr;
    return root != nullptr && QoString(root->GetName()).View() == u"Entry" &&
           qoziplisting::FirstChildElementNamed(root, u"Name") != nullptr;
}

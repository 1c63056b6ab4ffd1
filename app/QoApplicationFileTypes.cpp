/*
 * Answers questions about files from two sources: a fixed icon table and the user's file-type
 * settings. Names are reduced to an extension, which leads to a settings entry, and the entry's
 * conform and fileType values decide the view kind, the fallback icon and membership in an open
 * filter. The settings groups are fetched again on every call and not cached here, because
 * QoSettings may release them in between. The encoding helpers at the end turn configured names
 * into ids and ids into a description record.
 */
#include "app/QoApplicationFileTypes.h"

#include <string_view>

#include "Libs/qocore/QoEncodingNames.h"
#include "Libs/qocore/QoResourceIdentifier.h"
#include "app/QoSettingsGroupInstance.h"
#include "resources/resource.h"
#include "settings/QoSettings.h"
#include "settings/QoSettingsGroups.h"
#include "settings/QoXMLSettingsFileExtensions.h"

namespace
{
struct IconRow
{
    // Written with its leading dot and in lower case, the form that GetFileIconId builds before it
    // compares.
    const char16_t* extension;
    int iconId;
};

// Searched from the top; extensions compare with their case.
const IconRow IconRows[] = {
    {u".asp", 8602},  {u".biz", 8603},    {u".cml", 8604},   {u".css", 8621},   {u".dcd", 8605},
    {u".dtd", 8600},  {u".ent", 8606},    {u".fo", 8620},    {u".htm", 8607},   {u".html", 8607},
    {u".jsp", 8622},  {u".math", 8608},   {u".mml", 8608},   {u".qddp", 8772},  {u".smil", 8611},
    {u".svg", 8612},  {u".txt", 8613},    {u".tld", 8623},   {u".vml", 8619},   {u".vxml", 8619},
    {u".wml", 8614},  {u".wsdl", 8625},   {u".xdr", 8615},   {u".xhtml", 8616}, {u".xml", 8601},
    {u".xsd", 8617},  {u".xsl", 8618},    {u".xslt", 8618},  {u".xq", 8667},    {u".xqr", 8667},
    {u".xql", 8667},  {u".xquery", 8667}, {u".nt", 8670},    {u".rdf", 8610},   {u".rdfs", 8610},
    {u".owl", 8669},  {u".sql", 8698},    {u".zip", 8747},   {u".docx", 8748},  {u".xlsx", 8749},
    {u".pptx", 8750}, {u".qdbp", 8638},   {u".qdcmp", 8639}, {u".qscmp", 8770}, {u".qform", 8626},
    {u".xbrl", 8769}, {u".json", 8709},   {u".xsig", 8773},  {u".epub", 8774},  {u"", 8626},
};
// Positions in this table are the indexes that GetIconIndex returns, so inserting or reordering
// rows changes the index of the icons after them.
static_assert(std::size(IconRows) == 50);

constexpr int GenericXMLIcon = 8601;
constexpr size_t DescriptionLimit = 30;

// Both outputs are set on every path, so callers need no defaults. BuildOpenFilter relies on the
// same mapping as GetViewKindForFile, which keeps a file in the filter of the view that opens it.
void ViewKindOf(const QoXMLSettingsFileExtGroup& entry, int32_t& kind, bool& documentFlag)
{
    // Tested before fileType: an entry with conform 3 gets kind 3 even when its fileType is 1 or
    // 2.
    if (entry.conform == 3)
        kind = 3, documentFlag = true;
    else if (entry.fileType == 1)
        kind = 1, documentFlag = true;
    else if (entry.fileType == 2)
        kind = 0, documentFlag = false;
    else
        kind = 0, documentFlag = true;
}
} // namespace

QoURLParams* GetURLParams()
{
    return QoGetSettingsGroupInstance<QoURLParams>();
}

QoXMLSettingsFileExtensions* GetFileExtensions()
{
    return QoGetSettingsGroupInstance<QoXMLSettingsFileExtensions>();
}

QoUtilXMLEncodingSettings* GetEncodingSettings()
{
    return QoGetSettingsGroupInstance<QoUtilXMLEncodingSettings>();
}

// A name with neither dot nor slash is itself taken as the extension, "xml" and "readme" alike,
// while "dir/readme" keeps the empty one.
QoXMLSettingsFileExtGroup* GetFileTypeGroup(const QoString& name)
{
    QoString extension = name.GetExtension(true);
    // A bare extension has no dot to find, or only its leading one; a path without an extension
    // gets the entry of the empty extension.
    if (extension.IsEmpty() && name.View().find_first_of(u"./\\") == std::u16string_view::npos)
        extension = name;
    return GetFileExtensions()->FindGroup(extension.c_str());
}

void GetViewKindForFile(const QoString& name, int32_t& kind, bool& documentFlag)
{
    ViewKindOf(*GetFileTypeGroup(name), kind, documentFlag);
}

int GetFileIconId(const QoString& location)
{
    const QoResourceIdentifier identifier(location.c_str());
    if (!identifier.IsValid())
        return GenericXMLIcon;
    QoString extension(identifier.GetExtension() ? identifier.GetExtension() : u"");
    // Trailing blanks and asterisks are dropped, so "a.xml *" still ends up as ".xml" once the dot
    // is put back.
    extension.TrimRightChars(u" *");
    extension = QoString(QoString(u".") + extension);
    for (const IconRow& row : IconRows)
        if (extension == row.extension)
            return row.iconId;
    // Reached by extensions outside the table, including other spellings such as ".XML". The
    // settings entry then picks one of the table's icons: the one of .zip, .txt or .dtd, or the
    // generic XML one.
    const QoXMLSettingsFileExtGroup* entry = GetFileTypeGroup(extension);
    if (entry->conform == 2)
        return 8747;
    if (entry->conform != 0)
        return 8613;
    return entry->fileType == 1 ? 8600 : GenericXMLIcon;
}

int GetIconIndex(int iconId)
{
    // Several extensions share an icon and the first row wins: 8607 gives 8, the row of .htm, and
    // not 9, the row of .html.
    for (size_t i = 0; i < std::size(IconRows); ++i)
        if (IconRows[i].iconId == iconId)
            return static_cast<int>(i);
    return 0;
}

int GetFileIconCount()
{
    return static_cast<int>(std::size(IconRows));
}

void BuildOpenFilter(QoString& filter, int32_t kind, bool documentFlag, int32_t& bufferSize)
{
    QoString filters;
    QoString patterns;
    for (const QoXMLSettingsFileExtGroup* entry : GetFileExtensions()->userList)
    {
        // A negative kind skips this test and lets all the user's entries in.
        if (kind >= 0)
        {
            int32_t entryKind = 0;
            bool entryDocument = false;
            ViewKindOf(*entry, entryKind, entryDocument);
            if (entryKind != kind || entryDocument != documentFlag)
                continue;
        }
        QoString description = entry->userName;
        // A description of 40 characters becomes its first 30 and three dots, 33 in all; one of
        // exactly 30 stays whole.
        if (description.GetLength() > static_cast<long long>(DescriptionLimit))
            description = QoString(description.Left(DescriptionLimit) + u"...");
        // An entry named "Style" with extension ".xsl" adds "Style (*.xsl)|*.xsl|". The closing
        // bar lets the next entry follow directly.
        filters += QoString(description + u" (*" + entry->extension + u")|*" + entry->extension + u"|");
        if (!patterns.IsEmpty())
            patterns += u";";
        // Joined by semicolons without a trailing one, as in "*.xsl;*.xslt", since this text
        // serves both as a filter pattern and inside the label.
        patterns += QoString(QoString(u"*") + entry->extension);
    }
    QoString label;
    if (kind == -1)
        label.LoadStringOrClear(IDS_OPEN_FILTER_ALL_FILES);
    else
    {
        label.LoadStringOrClear(IDS_OPEN_FILTER_SELECTED_FILES);
        label += QoString(QoString(u" (") + patterns + u")");
    }
    filter = QoString(label + u"|" + patterns + u"|" + filters);
    // Counts the label and twice the patterns, but not the entries in filters: a label of 20
    // characters with patterns of 12 gives 20 + 24 + 5 = 49.
    bufferSize = static_cast<int32_t>(label.GetLength() + 2 * patterns.GetLength() + 5);
}

bool IsXSLTExtension(const char16_t* extension)
{
    if (extension == nullptr)
        return false;
    // Lowered in a copy, so the caller's text stays as it is. The extension is expected without
    // its dot: ".xsl" does not match.
    QoString lower(extension);
    lower.MakeLower(true);
    return lower == u"xsl" || lower == u"xslt";
}

int GetEncodingIdForOpen(bool isXML)
{
    const QoUtilXMLEncodingSettings* settings = GetEncodingSettings();
    return GetEncodingIdFromName((isXML ? settings->encodingOpen : settings->encodingNonXML).c_str());
}

void DescribeEncoding(QoXMLEncodingDescription& record, int32_t value, uint32_t byteOrderFlags,
                      int encodingId)
{
    const char16_t* name = GetEncodingName(encodingId);
    record.name = name ? name : u"";
    // Must come before the ranges, since 31 is below 2000 and would otherwise get family 0. Each
    // limit belongs to the range above it: 1999 gives 0, 2000 gives 1, 4000 gives 2 and 7000 gives
    // 4.
    if (encodingId == 31)
        record.family = 3;
    else if (encodingId < 2000)
        record.family = 0;
    else if (encodingId < 4000)
        record.family = 1;
    else if (encodingId < 7000)
        record.family = 2;
    else
        record.family = 4;
    // Matches a single flag only; a combination such as 3 falls to the default and gives 0.
    switch (byteOrderFlags)
    {
    case 1:
        record.byteOrder = 1;
        break;
    case 2:
        record.byteOrder = 2;
        break;
    case 4:
        record.byteOrder = 3;
        break;
    case 8:
        record.byteOrder = 4;
        break;
    default:
        record.byteOrder = 0;
    }
    record.value = value;
}

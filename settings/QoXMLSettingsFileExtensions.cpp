/*
 * Builds and stores the settings entry for each file extension, in layers: names derived from the
 * extension, then the built-in tables, then the file association or stored values. FindGroup is
 * the lookup that chooses between the two lists; a miss goes through GetGroup to AddGroup, which
 * creates, sorts in and fills the entry. Both lists own their entries, and lookups compare text
 * exactly, so extensions must have passed NormalizeExtension. Serialize of the table rebuilds the
 * user's list from the stored extensions and lets each entry serialise itself. The program version
 * must be set before entries are made if the associations are to carry it, because making an entry
 * already reads its association.
 */
#include "settings/QoXMLSettingsFileExtensions.h"

#include <algorithm>

#include "settings/QoFileTypeAssociation.h"
#include "settings/QoSettings.h"
#include "settings/ToRegistryT.h"

using morvane::serialize::EnumName;
using morvane::serialize::NoCheckers;
using morvane::serialize::Serializer;

namespace
{
// Both SerializeEnum calls pass the count 6 as a plain number, so it has to change together with
// this table.
const EnumName ConformNames[] = {{u"XML", 0}, {u"XQuery", 1}, {u"SQL", 5},
                                 {u"ZIP", 2}, {u"JSON", 3},   {u"", 4}};

// Lies outside the values used in the table, so that 0 remains a real setting, as in the conform
// column of ".xml" or the gridAutoTables column of ".asp".
constexpr int32_t Keep = -1;

// One row of the built-in table; Keep (or null) leaves a field as it is.
struct FileTypeRow
{
    const char16_t* extension;
    const char16_t* userName;
    const char16_t* contentType;
    int32_t conform;
    int32_t fileType;
    int32_t defaultView;
    // This and the next two columns are flags: Keep leaves the entry's bool alone, 0 clears it and
    // any other number sets it.
    int32_t gridAutoTables;
    int32_t textSyntaxColoring;
    int32_t disableAutoValid;
};

// Keys must be lower case with the leading dot, because they are compared exactly with a
// normalised extension. For example, ".wsdl" sets view 4 and turns gridAutoTables off, while
// conform and fileType stay at what the entry had.
const FileTypeRow FileTypeRows[] = {
    {u".asp", u"Active Server Page", nullptr, 4, Keep, 1, 0, Keep, Keep},
    {u".biz", u"BizTalk Schema", u"text/xml", Keep, Keep, Keep, Keep, Keep, Keep},
    {u".css", u"Cascading Style Sheet", nullptr, 4, Keep, 1, 0, Keep, Keep},
    {u".csv", u"Comma Separated Value", nullptr, 4, Keep, 1, 0, Keep, Keep},
    {u".cvs", nullptr, nullptr, Keep, Keep, Keep, Keep, 0, Keep},
    {u".dcd", u"Document Content Description", u"text/xml", Keep, Keep, Keep, Keep, Keep, Keep},
    {u".docx", u"MS Office Word OpenXML", nullptr, 2, Keep, 8, 0, Keep, Keep},
    {u".dtd", u"Document Type Definition", u"application/xml-dtd", Keep, 1, Keep, Keep, Keep, Keep},
    {u".ent", u"External Entity", nullptr, Keep, 2, Keep, Keep, Keep, Keep},
    {u".epub", u"Electronic Publication", nullptr, 2, Keep, 8, 0, Keep, 1},
    {u".fo", u"Formatting Objects", u"text/xml", Keep, Keep, 1, 0, Keep, Keep},
    {u".htm", u"Hypertext Markup Language", nullptr, 4, Keep, 2, 0, Keep, Keep},
    {u".html", u"Hypertext Markup Language", nullptr, 4, Keep, 2, 0, Keep, Keep},
    {u".json", u"JavaScript Object Notation", nullptr, 3, Keep, Keep, Keep, Keep, Keep},
    {u".jsp", u"JavaServer Page", nullptr, 4, Keep, 1, 0, Keep, Keep},
    {u".kmz", nullptr, nullptr, 2, Keep, 8, 0, Keep, Keep},
    {u".pptx", u"MS Office PowerPoint OpenXML", nullptr, 2, Keep, 8, 0, Keep, Keep},
    {u".rdf", u"Resource Description Framework", u"text/xml", Keep, Keep, Keep, Keep, Keep, Keep},
    {u".sql", u"SQL-Document", nullptr, 5, Keep, Keep, Keep, Keep, Keep},
    {u".txt", u"Text file", nullptr, 4, Keep, 1, 0, 0, Keep},
    {u".wsdl", u"Web Services Description Language", u"text/xml", Keep, Keep, 4, 0, Keep, Keep},
    {u".xbrl", u"XBRL Instance", u"text/xml", Keep, Keep, 1, Keep, Keep, Keep},
    {u".xdr", u"XML-Data Reduced Schema", u"text/xml", Keep, Keep, Keep, Keep, Keep, Keep},
    {u".xhtml", u"Extensible Hypertext Markup Language", nullptr, Keep, Keep, 2, 0, Keep, Keep},
    {u".xlsx", u"MS Office Excel OpenXML", nullptr, 2, Keep, 8, 0, Keep, Keep},
    {u".xml", u"Extensible Markup Language", u"text/xml", 0, 0, Keep, Keep, Keep, Keep},
    {u".xq", u"XML Query Language", nullptr, 1, Keep, Keep, Keep, Keep, Keep},
    {u".xql", u"XML Query Language", nullptr, 1, Keep, Keep, Keep, Keep, Keep},
    {u".xqr", u"XML Query Language for DB2", nullptr, 1, Keep, Keep, Keep, Keep, Keep},
    {u".xquery", u"XML Query Language", nullptr, 1, Keep, Keep, Keep, Keep, Keep},
    {u".xsd", u"W3C XML Schema", u"text/xml", Keep, Keep, 3, 0, Keep, Keep},
    {u".xsig", u"XML Signature", u"text/xml", Keep, Keep, Keep, Keep, Keep, Keep},
    {u".xsl", u"Extensible Stylesheet Language", u"text/xml", Keep, Keep, 1, 0, Keep, Keep},
    {u".xslt", u"Extensible Stylesheet Language", u"text/xml", Keep, Keep, 1, 0, Keep, Keep},
    {u".zip", u"ZIP Archive", nullptr, 2, Keep, 8, 0, Keep, Keep},
    // The maker's database tools and form documents.
    {u".qdbp", u"Database Project", nullptr, Keep, Keep, Keep, Keep, Keep, Keep},
    {u".qddp", u"Database Design Project", nullptr, Keep, Keep, Keep, Keep, Keep, Keep},
    {u".qdcmp", u"Data Comparison", nullptr, Keep, Keep, Keep, Keep, Keep, Keep},
    {u".qscmp", u"Schema Comparison", nullptr, Keep, Keep, Keep, Keep, Keep, Keep},
    {u".qform", u"Form Document", nullptr, 4, Keep, Keep, Keep, Keep, Keep},
};

// Display names for extensions that need no other special treatment. They are applied after
// FileTypeRows, so a name given here would win over one in a row.
const std::pair<const char16_t*, const char16_t*> DisplayNames[] = {
    {u".accdb", u"Microsoft Access 2007"},
    {u".avi", u"Video Clip"},
    {u".bmp", u"Bitmap Image"},
    {u".chm", u"Compiled HTML Help file"},
    {u".cml", u"Chemical Markup Language"},
    {u".com", u"MS-DOS Application"},
    {u".dll", u"Application Extension"},
    {u".doc", u"Microsoft Word Document"},
    {u".dot", u"Microsoft Word Template"},
    {u".exe", u"Application"},
    {u".gif", u"Graphic Interchange Format image file"},
    {u".gz", u"GZ Archive"},
    {u".hlp", u"Help File"},
    {u".ico", u"Icon"},
    {u".ilk", u"Incremental Linker File"},
    {u".jar", u"Executable Jar File"},
    {u".jpeg", u"JPEG image file"},
    {u".jpg", u"JPEG image file"},
    {u".lib", u"Object File Library"},
    {u".math", u"Mathematical Markup Language"},
    {u".mml", u"Mathematical Markup Language"},
    {u".mdb", u"Microsoft Access"},
    {u".mid", u"MIDI Sequence"},
    {u".mp2", u"Movie Clip"},
    {u".mpeg", u"Movie Clip"},
    {u".mp3", u"MP3 Format Sound"},
    {u".mp4", u"MP4 Format Sound"},
    {u".msi", u"Windows Installer Package"},
    {u".obj", u"Object File"},
    {u".ogg", u"Ogg Audio Container File"},
    {u".pdb", u"Program Debug Database"},
    {u".pdf", u"Adobe Acrobat Document"},
    {u".png", u"Portable Network Graphic image file"},
    {u".pps", u"Microsoft PowerPoint Slide Show"},
    {u".ppt", u"Microsoft PowerPoint Presentation"},
    {u".rar", u"RAR Archive"},
    {u".smil", u"Sync. Multimedia Integ. Language"},
    {u".snd", u"AU Format Sound"},
    {u".svg", u"Scalable Vector Graphics"},
    {u".tar", u"TAR Archive"},
    {u".tif", u"Microsoft Office Document Imaging File"},
    {u".tiff", u"Microsoft Office Document Imaging File"},
    {u".tlb", u"Type Library"},
    {u".tld", u"JSP 1.2 Tag Library Descriptor"},
    {u".ttf", u"TrueType Font file"},
    {u".vml", u"VoiceXML Document"},
    {u".vxml", u"VoiceXML Document"},
    {u".wav", u"Wave Sound"},
    {u".wma", u"Windows Media Audio file"},
    {u".wmf", u"Windows Metafile"},
    {u".wml", u"Wireless Markup Language"},
    {u".wmv", u"Windows Media Audio/Video file"},
    {u".xls", u"Microsoft Excel Worksheet"},
};

// ApplyBuiltInDefaults gives "text/xml" to the extensions in this list, so a further XML type has
// to be added here to get that content type.
const char16_t* const XMLContentTypes[] = {u".biz", u".dcd", u".fo",  u".rdf",  u".wsdl", u".xdr",
                                           u".xml", u".xsd", u".xsl", u".xslt", u".xbrl", u".xsig"};

// A local static is constructed on the first call, so the text can be used whatever the order in
// which other statics are initialised. It is empty until SetVersionNumberText has been called.
QoString& ProgramVersion()
{
    static QoString version;
    return version;
}

// The product name under which the maker's products register their associations.
QoString AssociationProductName()
{
    QoString name = QoSettings::GetApplicationName();
    // The first comparison needs the whole name in exact case. The second is a prefix test without
    // regard to case, and its trailing blank keeps a longer word that merely begins the same from
    // matching.
    if (name == u"Formwell Desktop")
        name = u"Formwell";
    else if (name.StartsWithNoCase(u"Markwright "))
        name = u"Markwright";
    return name;
}

bool SameText(const QoString& a, const char16_t* b)
{
    return a == b;
}
} // namespace

// Changes the argument in place and returns the same reference. " XML\n" becomes ".xml", and "xml"
// and ".xml" end up equal. Empty or blank text becomes ".", which SerializeFileAssociation treats
// as a case of its own.
QoString& NormalizeExtension(QoString& extension)
{
    extension.TrimLeftChars(u"\t\n\r ");
    extension.TrimRightChars(u"\t\n\r ");
    extension.MakeLower(false);
    // For an empty text this reads the terminating zero, so the dot is added there as well.
    if (extension.c_str()[0] != u'.')
        extension = QoString(QoString(u".") + extension);
    return extension;
}

// Strict order by UTF-16 code units, as std::sort requires. Both pointers must be valid.
bool CompareGroupsByExtension(const QoXMLSettingsFileExtGroup* a, const QoXMLSettingsFileExtGroup* b)
{
    return std::u16string_view(a->extension.c_str()) < std::u16string_view(b->extension.c_str());
}

void QoXMLSettingsFileExtensions::SetVersionNumberText(const QoString& text)
{
    ProgramVersion() = text;
}

const QoString& QoXMLSettingsFileExtensions::GetVersionNumberText()
{
    return ProgramVersion();
}

// Fills openWith and openDefault from the association of this extension. The serializer is asked
// for its direction and nothing else; no value passes through it. When writing, or without an
// extension, the fields stay as they are.
void QoXMLSettingsFileExtGroup::SerializeFileAssociation(Serializer& serializer)
{
    if (serializer.IsWriting() || extension.IsEmpty())
        return;
    QoFileTypeAssociation association(AssociationProductName(), extension);
    association.SetVersion(ProgramVersion());
    // This is what NormalizeExtension makes of an empty text. There is no real extension to ask
    // about, so both flags keep their values.
    if (extension == u".")
    {
        association.CleanUp();
        return;
    }
    openWith = association.IsOffered();
    openDefault = association.IsDefault();
    association.CleanUp();
}

// Lets callers without a serializer refresh the two association flags. The registry reader is
// created merely to tell SerializeFileAssociation that this is a read.
void QoXMLSettingsFileExtGroup::ReadFileAssociation()
{
    morvane::serialize::ToRegistryT<Serializer> reader(0, HKEY_CURRENT_USER,
                                                       QoSettings::RegistryPathFor(nullptr).c_str());
    SerializeFileAssociation(reader);
}

// Unlike the members handled in Serialize, these have fixed defaults, and the caller's
// omitDefaults setting applies to them. The defaults for openDefault and openWith match the member
// initialisers in the class.
void QoXMLSettingsFileExtGroup::SerializeTexts(Serializer& s)
{
    s.SerializeString(u"Extension", &extension, u"", NoCheckers());
    s.SerializeString(u"Group", &group, u"", NoCheckers());
    s.SerializeString(u"UserName", &userName, u"", NoCheckers());
    s.SerializeString(u"ContentType", &contentType, u"", NoCheckers());
    s.SerializeBool(u"OpenDefault", &openDefault, false, s.GetOptions(), NoCheckers());
    s.SerializeBool(u"OpenWith", &openWith, true, s.GetOptions(), NoCheckers());
}

void QoXMLSettingsFileExtGroup::Serialize(Serializer& s)
{
    // Every member is written, and a missing one keeps the built-in value it has.
    const bool omitDefaults = s.GetOptions().omitDefaults;
    // Each call below passes the member's current value as its own default. With omitDefaults on,
    // every value would equal its default when writing and could be left out, so the option is
    // switched off here and restored afterwards.
    s.GetOptions().omitDefaults = false;
    s.SerializeEnum(u"Conform2", &conform, conform, ConformNames, 6);
    // "Conform2" takes precedence; "Conform" is consulted when the first name is missing. If both
    // are missing, the value from the built-in defaults remains.
    if (s.IsReading() && s.IsMissing())
        s.SerializeEnum(u"Conform", &conform, conform, ConformNames, 6);
    if (s.IsWriting())
        s.SerializeUInt(u"DefaultView2", &defaultView, defaultView, NoCheckers());
    else
    {
        s.SerializeUIntOrDefault(u"DefaultView2", &defaultView, defaultView);
        // The fallback name numbers the view of ".wsdl" differently: a 3 found under "DefaultView"
        // becomes 4, which is also the built-in view for that extension. A 3 under "DefaultView2"
        // is taken as it is.
        if (s.IsMissing() && s.SerializeUIntOrDefault(u"DefaultView", &defaultView, defaultView) &&
            extension == u".wsdl" && defaultView == 3)
            defaultView = 4;
    }
    s.SerializeUIntOrDefault(u"FileType", &fileType, fileType);
    s.SerializeBool(u"DisableAutoValid", &disableAutoValid, disableAutoValid, s.GetOptions(), NoCheckers());
    s.SerializeBool(u"GridAutoTables", &gridAutoTables, gridAutoTables, s.GetOptions(), NoCheckers());
    s.SerializeBool(u"SaveStructShortForm", &saveStructShortForm, saveStructShortForm, s.GetOptions(),
                    NoCheckers());
    QoString lower(extension);
    lower.MakeLower(false);
    // The key depends on the extension, so the extension must be set before this call.
    // SerializeTexts, which can read it, comes later.
    s.SerializeBool(lower == u".css" ? u"TextSyntaxColoring2" : u"TextSyntaxColoring", &textSyntaxColoring,
                    textSyntaxColoring, s.GetOptions(), NoCheckers());
    s.GetOptions().omitDefaults = omitDefaults;
    // For kind 4 the texts are skipped, the extension among them, so the entry must already have
    // its extension; the two flags then come from the association when reading.
    if (s.GetKind() == 4)
        SerializeFileAssociation(s);
    else
        SerializeTexts(s);
}

// An entry must not be in both lists, or it would be deleted twice.
QoXMLSettingsFileExtensions::~QoXMLSettingsFileExtensions()
{
    for (auto* list : {&userList, &onDemandList})
        for (QoXMLSettingsFileExtGroup* entry : *list)
            delete entry;
}

// Normalises just the text asked for. Entries are compared as they are, so theirs must be
// normalised already.
bool QoXMLSettingsFileExtensions::ContainsExtension(const GroupList& list, const char16_t* extension)
{
    QoString wanted(extension);
    NormalizeExtension(wanted);
    return std::any_of(list.begin(), list.end(), [&](auto* entry) { return entry->extension == wanted; });
}

// A user's entry takes precedence over one made on demand. The check comes first because GetGroup
// adds what it doesn't find, and a mere lookup would otherwise extend the user's list. The result
// is not null and stays owned by the table; a pointer to a user's entry is dead once Serialize has
// emptied that list.
QoXMLSettingsFileExtGroup* QoXMLSettingsFileExtensions::FindGroup(const char16_t* extension)
{
    if (ContainsExtension(userList, extension))
        return GetGroup(userList, extension);
    return GetGroup(onDemandList, extension);
}

// Finds or creates. AddGroup calls back here just when the extension is already present, so the
// two can't call each other endlessly.
QoXMLSettingsFileExtGroup* QoXMLSettingsFileExtensions::GetGroup(GroupList& list, const char16_t* extension)
{
    QoString wanted(extension);
    NormalizeExtension(wanted);
    for (QoXMLSettingsFileExtGroup* entry : list)
        if (entry->extension == wanted)
            return entry;
    return AddGroup(list, wanted.c_str());
}

QoXMLSettingsFileExtGroup* QoXMLSettingsFileExtensions::AddGroup(GroupList& list, const char16_t* extension)
{
    QoString wanted(extension);
    NormalizeExtension(wanted);
    if (ContainsExtension(list, wanted.c_str()))
        return GetGroup(list, wanted.c_str());
    auto* entry = new QoXMLSettingsFileExtGroup();
    entry->extension = wanted;
    list.push_back(entry);
    // Sorting moves the pointers and not the objects, so "entry" still points to the new one.
    std::sort(list.begin(), list.end(), CompareGroupsByExtension);
    // The defaults must come before the stored values, since members missing in the registry keep
    // what they hold at that moment.
    ApplyBuiltInDefaults(entry);
    // The list is recognised by its address: entries of the user's list get their stored values,
    // other entries get just the association state.
    if (&list == &userList)
        LoadStoredGroup(entry);
    else
        entry->ReadFileAssociation();
    return entry;
}

// Returns false for an empty extension and changes nothing then. An unlisted ".foo" gets the group
// "foofile", the name "FOO-Document" and an empty content type. The numeric members and switches
// are not reset first, so without a table value they stay as they were, which for a new entry
// means the member initialisers.
bool QoXMLSettingsFileExtensions::ApplyBuiltInDefaults(QoXMLSettingsFileExtGroup* entry)
{
    if (entry->extension.IsEmpty())
        return false;
    QoString& e = NormalizeExtension(entry->extension);
    const QoString bare = e.Mid(1);
    entry->group = QoString(bare + u"file");
    QoString upper(bare);
    upper.MakeUpper(false);
    entry->userName = QoString(upper + u"-Document");
    entry->contentType.Clear();
    for (const char16_t* xml : XMLContentTypes)
        if (SameText(e, xml))
            entry->contentType = u"text/xml";
    if (SameText(e, u".dtd"))
        entry->contentType = u"application/xml-dtd";
    const FileTypeRow* row = nullptr;
    for (const FileTypeRow& candidate : FileTypeRows)
        if (SameText(e, candidate.extension))
            row = &candidate;
    if (row)
    {
        if (row->conform != Keep)
            entry->conform = static_cast<uint32_t>(row->conform);
        if (row->fileType != Keep)
            entry->fileType = static_cast<uint32_t>(row->fileType);
        if (row->defaultView != Keep)
            entry->defaultView = static_cast<uint32_t>(row->defaultView);
        if (row->gridAutoTables != Keep)
            entry->gridAutoTables = row->gridAutoTables != 0;
        if (row->textSyntaxColoring != Keep)
            entry->textSyntaxColoring = row->textSyntaxColoring != 0;
        if (row->disableAutoValid != Keep)
            entry->disableAutoValid = row->disableAutoValid != 0;
    }
    // Tests the member and not the row, so it also covers an entry that already had conform 2 and
    // whose extension has no row.
    if (entry->conform == 2)
    {
        entry->defaultView = 8;
        entry->gridAutoTables = false;
    }
    if (SameText(e, u".txt") || SameText(e, u".cvs"))
        entry->textSyntaxColoring = false;
    if (row && row->userName)
        entry->userName = row->userName;
    for (const auto& [extension, name] : DisplayNames)
        if (SameText(e, extension))
            entry->userName = name;
    // Comes last and reads openWith and openDefault from the association, which the tables above
    // don't supply.
    entry->ReadFileAssociation();
    return true;
}

// Reads one entry from the "FileExt" key under this object's registry path. False means that the
// key could not be entered and the defaults remain. True says nothing about whether the extension
// had a key of its own.
bool QoXMLSettingsFileExtensions::LoadStoredGroup(QoXMLSettingsFileExtGroup* entry)
{
    morvane::serialize::ToRegistryT<Serializer> reader(0, HKEY_CURRENT_USER,
                                                       QoSettings::RegistryPathFor(this).c_str());
    Serializer::ChildScope scope(reader, u"FileExt");
    if (!scope.IsEntered())
        return false;
    // A copy, because the entry may read its own extension while the name is still in use, which
    // could invalidate a pointer into that string.
    const QoString name = entry->extension;
    reader.SerializeChildObject(name.c_str(), entry);
    return true;
}

void QoXMLSettingsFileExtensions::Serialize(Serializer& s)
{
    // The old entries are deleted before the new list is read, so pointers obtained earlier from
    // the user's list become invalid. Kind 3 empties it in either direction.
    if (s.IsReading() || s.GetKind() == 3)
    {
        for (QoXMLSettingsFileExtGroup* entry : userList)
            delete entry;
        userList.clear();
    }
    qovector<QoString> list;
    if (s.IsWriting())
    {
        for (QoXMLSettingsFileExtGroup* entry : userList)
            list.push_back(entry->extension);
        // Gives the stored array at least one element even when the user has no entries. The empty
        // text is removed again below; otherwise GetGroup would turn it into an entry named ".".
        list.push_back(QoString());
    }
    s.SerializeStringArray(u"UseExt", list);
    list.erase(std::remove_if(list.begin(), list.end(), [](const QoString& t) { return t.IsEmpty(); }),
               list.end());
    for (const QoString& text : list)
    {
        // When reading, this creates the entry and, through AddGroup, loads what the registry
        // holds for it. The built-in defaults are then put over that before the serializer
        // delivers its own values. Texts that normalise alike, such as "XML" and ".xml", share one
        // entry.
        QoXMLSettingsFileExtGroup* entry = GetGroup(userList, text.c_str());
        if (s.IsReading())
            ApplyBuiltInDefaults(entry);
        s.SerializeChildObject(text.c_str(), entry);
    }
}

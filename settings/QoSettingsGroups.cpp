/*
 * Lists the stored values of each group once, with name and default, and leaves it to the
 * serializer passed in whether that list clears, reads, writes or becomes text. The quoted names
 * are the storage format: a member can be renamed freely, but a changed name no longer finds what
 * was saved under the old one. QoURLParams converts two values through locals on the way, and the
 * encoding group takes one default from the user's locale. The other groups pass their members
 * straight through.
 */
#include "settings/QoSettingsGroups.h"

#include <cstdlib>
#include <cstring>

#include "Libs/qocore/QoEncodingNames.h"

using morvane::serialize::NoCheckers;
using morvane::serialize::Serializer;

void QoURLParams::Serialize(Serializer& s)
{
    // Stored as 0, 1 or 2 for -1, 0 or 1, so the default 0 stands for -1.
    int32_t storedDocType = docType + 1;
    // Reading starts from the empty text: a missing or undecodable password reads as empty.
    QoString storedPassword = s.IsWriting() && savePassword ? password : QoString();
    s.SerializeInt(u"DocType", &storedDocType, 0, NoCheckers());
    s.SerializeBool(u"NoCache", &noCache, false, s.GetOptions(), NoCheckers());
    s.SerializeBool(u"SavPswd", &savePassword, false, s.GetOptions(), NoCheckers());
    s.SerializeString(u"UsrName", &userName, u"", NoCheckers());
    // When writing without savePassword this hands over an empty text, while the password member
    // keeps its value, because only reading copies the local back.
    s.SerializePassword(u"Passwrd", &storedPassword, u"", NoCheckers());
    s.SerializeStringArray(u"URL", urls);
    {
        // Both lists use the value name "URL"; the child keeps them apart. If it cannot be
        // entered, serverURLs stays as it is.
        Serializer::ChildScope server(s, u"ServerURL");
        if (server.IsEntered())
            s.SerializeStringArray(u"URL", serverURLs);
    }
    if (s.IsReading())
    {
        // A stored 2 gives 1; a number outside 0 to 2, such as 7, falls back to -1.
        docType = (storedDocType >= 0 && storedDocType <= 2) ? storedDocType - 1 : -1;
        password = storedPassword;
    }
}

// This group and the automatic appending one share the class name "Settings", so the prefixes
// matter: the optimization member of each is stored under its own name, with default 0 here and 1
// there.
void QoXMLGenerateXMLSettings::Serialize(Serializer& s)
{
    const auto& texts = s.GetOptions();
    s.SerializeBool(u"GenSampleXMLNonMandAttr", &nonMandatoryAttributes, false, texts, NoCheckers());
    s.SerializeInt(u"GenSampleXMLOptimization", &optimization, 0, NoCheckers());
    s.SerializeInt(u"GenSampleXMLRepeatCount", &repeatCount, 1, NoCheckers());
    s.SerializeBool(u"GenSampleXMLFillElementsWithData2", &fillElementsWithData, true, texts, NoCheckers());
    s.SerializeBool(u"GenSampleXMLFillAttributesWithData2", &fillAttributesWithData, true, texts,
                    NoCheckers());
    s.SerializeBool(u"GenSampleXMLNillablesNonMandatory", &nillablesNonMandatory, false, texts, NoCheckers());
    s.SerializeBool(u"GenSampleXMLTryToUseNonAbstractTypes", &tryNonAbstractTypes, true, texts, NoCheckers());
    s.SerializeInt(u"GenSampleXMLSchemaDTDAssignment", &schemaDTDAssignment, 0, NoCheckers());
    s.SerializeBool(u"GenSampleXMLConsiderSampleValueHints", &considerSampleValueHints, true, texts,
                    NoCheckers());
    s.SerializeInt(u"GenSampleXMLSampleValueHints", &sampleValueHints, 1, NoCheckers());
}

void QoXMLAutoAppendXMLSettings::Serialize(Serializer& s)
{
    const auto& texts = s.GetOptions();
    s.SerializeBool(u"AutoAppendChildren", &children, true, texts, NoCheckers());
    s.SerializeBool(u"AutoAppendNonMandAttr", &nonMandatoryAttributes, false, texts, NoCheckers());
    s.SerializeInt(u"AutoAppendOptimization", &optimization, 1, NoCheckers());
    s.SerializeBool(u"AutoAppendNillableIsNonMandatory", &nillableIsNonMandatory, false, texts, NoCheckers());
    s.SerializeBool(u"AutoAppendTryToUseNonAbstractTypes", &tryNonAbstractTypes, true, texts, NoCheckers());
}

QoString QoUtilXMLEncodingSettings::LocaleEncodingName()
{
    // The first variable that is set and not empty wins; one set to an empty text is passed over.
    // If none qualifies, the name ends up empty and the id stays 52.
    const char* locale = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if ((locale = std::getenv(variable)) != nullptr && *locale)
            break;
    std::string name = locale ? locale : "";
    // "zh_TW.UTF-8" splits into "zh" and "TW", "sr@latin" gives "sr" without a territory, and "C"
    // stays whole and matches no row.
    const std::string language = name.substr(0, name.find_first_of("_.@"));
    const std::string territory =
        name.find('_') != std::string::npos ? name.substr(name.find('_') + 1, 2) : "";
    struct Row
    {
        const char* languages;
        int id;
    };
    // Encoding ids of the legacy code pages, by the languages that use them.
    static const Row rows[] = {
        {" pl cs sk hu sl hr ro sq bs ", 50},
        {" ru uk bg be sr mk ", 51},
        {" el ", 53},
        {" tr az ", 54},
        {" he yi ", 55},
        {" ar fa ur ", 56},
        {" lt lv et ", 57},
        {" vi ", 58},
        {" th ", 80},
        {" ja ", 92},
        {" ko ", 94},
    };
    // Chinese is decided by territory: "zh_HK" gives 95, "zh_CN" and plain "zh" give 93. For the
    // rest, the spaces around the language make only whole codes match. The loop does not stop at
    // a match, so a language listed in two rows would take the later one.
    int id = 52;
    if (language == "zh")
        id = (territory == "TW" || territory == "HK" || territory == "MO") ? 95 : 93;
    else if (!language.empty())
        for (const Row& row : rows)
            if (std::strstr(row.languages, (" " + language + " ").c_str()))
                id = row.id;
    return QoString(GetEncodingName(id));
}

void QoUtilXMLEncodingSettings::Serialize(Serializer& s)
{
    // The member starts out empty and gets its real default only through this call. The local must
    // live until then, because its c_str() is passed on.
    const QoString nonXMLDefault = LocaleEncodingName();
    s.SerializeString(u"EncodingNew", &encodingNew, u"UTF-8", NoCheckers());
    s.SerializeUIntOrDefault(u"ByteOrderNew", &byteOrderNew, 1);
    s.SerializeString(u"EncodingOpen", &encodingOpen, u"UTF-8", NoCheckers());
    s.SerializeString(u"EncodingNonXML", &encodingNonXML, nonXMLDefault.c_str(), NoCheckers());
    s.SerializeBool(u"PreserveBOM", &preserveBOM, false, s.GetOptions(), NoCheckers());
}

void QoUtilSettingFileAlert::Serialize(Serializer& s)
{
    // The defaults given here repeat the member initialisers in the class; change both together,
    // or a reset group will differ from a newly constructed one.
    s.SerializeBool(u"WatchForFileChanges", &watchForFileChanges, true, s.GetOptions(), NoCheckers());
    s.SerializeBool(u"AskBeforeAutoFileReload", &askBeforeAutoFileReload, true, s.GetOptions(), NoCheckers());
}

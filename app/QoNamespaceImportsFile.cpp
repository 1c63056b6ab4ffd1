/*
 * Loads and saves the process-wide list of namespace imports as an XML file. Loading prefers the
 * user's copy and turns to the one beside the program only when the user has none; saving writes
 * to the user's path alone. LoadSaveNSImports drives both directions and remembers, in one static
 * record, what the user's copy last held. A save compares the list with that record and skips the
 * write when nothing changed, so a load should come first for the skip to work at the first save.
 */
#include "app/QoNamespaceImportsFile.h"

#include <memory>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include <string_view>

#include "Libs/xmldata/src/QoIODefaultEventHandler.h"
#include "Libs/xmldata/src/QoIOError.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataTextOptions.h"
#include "app/QoXMLDeclarationNode.h"
#include "io/resolver/QoIOMessageLines.h"
#include "io/resolver/QoXMLDocumentPipelines.h"
#include "io/resolver/QoXMLFileError.h"
#include "platform/shell/ShellFolders.h"
#include "rdf/readers/QoRDFImports.h"
#include "settings/QoEnvironment.h"
#include "settings/QoSettings.h"
#include "settings/QoShellVariablesResolver.h"
#include "settings/xml/ToXMLT.h"

namespace
{
constexpr char16_t FileName[] = u"NSImports.xml";

// Tree nodes are destroyed through DeleteSelf, so a plain unique_ptr with its default delete would
// not do.
struct DeleteTree
{
    void operator()(QoXMLData* node) const
    {
        if (node)
            node->DeleteSelf();
    }
};
using Tree = std::unique_ptr<QoXMLData, DeleteTree>;

// False with the error filled when the file exists and cannot be read; notFound tells a missing one.
bool LoadFrom(QoRDFView_SettingsNSImports& list, const QoString& path, QoXMLFileError& error, bool& notFound)
{
    notFound = false;
    // Kept apart from the caller's error, so that a missing file, which is no failure here, leaves
    // that error untouched.
    QoXMLFileError failure;
    Tree tree(LoadXMLDocumentFromLocation(path.c_str(), QoXMLLoadModeDocument,
                                          &QoIODefaultEventHandler::Instance(), failure, QoIOAccessOptions(),
                                          QoIODecoderOptions()));
    if (!tree)
    {
        notFound = failure.GetKind() == QoXMLFileError::KindNotFound;
        if (!notFound)
            error = failure;
        // A missing file returns true with notFound set; one that exists but cannot be read
        // returns false.
        return notFound;
    }
    // A file without a document element leaves the list alone.
    if (QoXMLData* root = tree->GetFirstChildElement())
    {
        // Mode 0 makes Serialize read from the element into the list; SaveNSImports passes 1 to
        // run the same Serialize as a writer.
        morvane::serialize::ToXMLT<morvane::serialize::Serializer> reader(0);
        reader.SetCurrentElement(root);
        list.Serialize(reader);
    }
    return true;
}

// The list as the user's copy last held it, read at start-up or written since: an exit that leaves
// the list as it was writes no file.
struct UserCopy
{
    QoString path;
    // Namespace and import text in list order, so a mere reordering also counts as a change.
    std::vector<std::pair<QoString, QoString>> entries;
};

std::optional<UserCopy>& KnownUserCopy()
{
    // Empty means that the content of the user's copy is unknown, which forces the next save to
    // write.
    static std::optional<UserCopy> copy;
    return copy;
}

std::vector<std::pair<QoString, QoString>> EntriesOf(const QoRDFView_SettingsNSImports& list)
{
    std::vector<std::pair<QoString, QoString>> entries;
    entries.reserve(list.entries.size());
    for (const QoRDFView_SettingsNSImportsEntry& entry : list.entries)
        entries.emplace_back(entry.namespaceText, entry.importText);
    return entries;
}
} // namespace

QoString GetNSImportsProgramPath()
{
    return GetModuleFolder() + FileName;
}

QoString GetNSImportsUserPath()
{
    WCHAR folder[MAX_PATH] = {};
    // FALSE asks for the path without creating the folder; SaveNSImports creates what is missing
    // when it writes.
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_LOCAL_APPDATA, FALSE))
        return QoString();
    return QoString(folder) + u"/morvane/" + QoSettings::GetApplicationName() + u"/" + FileName;
}

bool LoadNSImports(QoRDFView_SettingsNSImports& list, const QoString& userPath, const QoString& programPath,
                   QoXMLFileError& error)
{
    bool notFound = true;
    // Only a missing user's copy, or an empty path, goes on to the program's copy. A user's copy
    // that exists but cannot be read ends the load with its error and is not replaced by the
    // program's list. The error must come in clear, because a kind left from an earlier call would
    // turn a good read into false.
    if (!userPath.IsEmpty() && (!LoadFrom(list, userPath, error, notFound) || !notFound))
        return !notFound && error.GetKind() == QoXMLFileError::KindNone;
    if (programPath.IsEmpty())
        return true;
    // With neither copy present this still returns true, and the list keeps what it held.
    return LoadFrom(list, programPath, error, notFound);
}

bool SaveNSImports(QoRDFView_SettingsNSImports& list, const QoString& path, QoXMLFileError& error)
{
    QoXMLDataInitializer& initializer = QoXMLDataInitializer::Instance();
    Tree tree(initializer.CreateXMLDocStruct());
    // Goes in before the root element is appended, since an XML declaration has to stand at the
    // very start of a document.
    tree->InsertChild(nullptr, CreateXMLDeclaration(u"UTF-8"));
    QoXMLData* root = tree->AppendNewElement(u"root", nullptr);
    morvane::serialize::ToXMLT<morvane::serialize::Serializer> writer(1);
    writer.SetCurrentElement(root);
    list.Serialize(writer);

    const size_t slash = path.View().rfind(u'/');
    // A slash at position 0 leaves no folder name to create.
    if (slash != std::u16string_view::npos && slash > 0)
        QoShellVariablesResolver::CreateFolderPath(path.Left(static_cast<long long>(slash)));
    QoIOEncoderOptions encode;
    // Has to agree with the encoding named in the declaration above, or readers would decode the
    // file wrongly.
    encode.spec.name = u"UTF-8";
    QoXMLDataTextOptions text;
    text.indentation = u"\t";
    return SaveXMLDataToLocation(tree.get(), path.c_str(), &QoIODefaultEventHandler::Instance(), error,
                                 QoIOAccessOptions(), encode, text, u"\r\n");
}

bool LoadSaveNSImports(bool save, QoXMLFileError& error)
{
    QoRDFView_SettingsNSImports& list = QoRDFView_SettingsNSImports::Instance();
    std::optional<UserCopy>& known = KnownUserCopy();
    if (!save)
    {
        // Forgotten before reading, so that a failed load leaves no stale record to compare with.
        known.reset();
        const QoString userPath = GetNSImportsUserPath();
        const bool loaded = LoadNSImports(list, userPath, GetNSImportsProgramPath(), error);
        // The user's copy is read whenever it exists: read whole, it holds what the list holds now.
        struct stat info;
        // A load also succeeds from the program's copy alone. The stat then finds no user's file,
        // nothing is recorded, and the next save creates one.
        if (loaded && !userPath.IsEmpty() && stat(userPath.ToUTF8String().c_str(), &info) == 0)
            known = UserCopy{userPath, EntriesOf(list)};
        return loaded;
    }
    const QoString path = GetNSImportsUserPath();
    if (path.IsEmpty())
    {
        // Nowhere of the user's own to write to: said as a failure, not skipped.
        const QoXMLAppOutputMsgLineHandle line(new QoIOMessageLine_LocalFileWriteError(
            QoResourceIdentifier(FileName), u"no data folder is set"));
        error.SetFromIOError(
            QoIOError(QoIOError::KindWrite, QoResourceIdentifier(FileName), 1, line.GetPointer()));
        return false;
    }
    std::vector<std::pair<QoString, QoString>> entries = EntriesOf(list);
    struct stat info;
    // Equal entries are not enough: the path must be the same and the file must still exist, so a
    // copy deleted during the run is written again.
    if (known.has_value() && known->path == path && known->entries == entries &&
        stat(path.ToUTF8String().c_str(), &info) == 0)
        return true;
    // Cleared before the write, because a failed one may leave the file in an unknown state; the
    // next save then writes again instead of skipping.
    known.reset();
    if (!SaveNSImports(list, path, error))
        return false;
    known = UserCopy{path, std::move(entries)};
    return true;
}

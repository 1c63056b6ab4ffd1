/*
 * Turns plug-in registrations in the registry into live COM objects and merged UI. LoadAllPlugIns
 * reads the class ids into plugIns, and LoadPlugIn creates each object, asks it for its
 * description and UI text and hands both to ApplyPlugInUI, which parses the text and merges the
 * resulting set into the manager. The class id is the link throughout: it names the stored UI
 * data, the owner of a command id and the list entry. Orphaned UI data is looked for last, because
 * it is whatever has no entry in plugIns once loading is over.
 */
#include "gui/uimanager/QoPlugInHost.h"

#include <cstdio>

#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "gui/uimanager/QoUIManagerBCG.h"
#include "gui/uimanager/QoUIRegistry.h"
#include "gui/uimanager/QoUIWorkspace.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/ToolBar.h"
#include "platform/win32/Resources.h"

namespace
{
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

QoString LoadText(UINT id)
{
    // The zeroed buffer makes a missing string come out empty; a longer one is cut at 1023
    // characters.
    char16_t text[1024] = {};
    if (HINSTANCE module = AfxFindStringResourceHandle(id))
        LoadStringW(module, id, text, 1024);
    return QoString(text);
}

// The message with its "%s" places filled in order; "%0.8x" takes the code.
QoString Format(UINT id, std::initializer_list<QoString> texts, uint32_t code = 0)
{
    const QoString pattern = LoadText(id);
    QoString out;
    auto next = texts.begin();
    const char16_t* at = pattern.c_str();
    while (*at != 0)
    {
        if (at[0] == u'%' && at[1] == u's')
        {
            // A place with no text left is dropped. Inserted text goes to out and is not scanned
            // again, so a "%s" inside a name stays as it is.
            if (next != texts.end())
                out += *next++;
            at += 2;
        }
        else if (at[0] == u'%' && at[1] == u'0' && at[2] == u'.' && at[3] == u'8' && at[4] == u'x')
        {
            char hex[16];
            // 0x80004005 gives "80004005", and 5 gives "00000005".
            std::snprintf(hex, sizeof hex, "%08x", code);
            for (const char* c = hex; *c != 0; ++c)
                out += static_cast<char16_t>(*c);
            at += 5;
        }
        else
            out += *at++;
    }
    return out;
}

QoString ToText(const std::u16string& text)
{
    return QoString(text.c_str(), static_cast<long long>(text.size()));
}

QoUIWorkspace* Workspace()
{
    return dynamic_cast<QoUIWorkspace*>(AfxGetApp());
}

// Empty when the application is no QoUIWorkspace, which CollectOrphanedUIData takes as nothing to
// remove.
QoString UIDataSection()
{
    QoUIWorkspace* workspace = Workspace();
    return workspace != nullptr ? workspace->GetRegSectionPath(u"") + u"PlugInsUIData\\" : QoString();
}
} // namespace

QoString QoPlugInDisplayName(const QoString& description)
{
    const char16_t* semicolon = description.FindChar(u';');
    // "Viewer;2.1" gives "Viewer", while ";2.1" comes back whole, so the name is empty only when
    // the description is.
    if (semicolon == nullptr || semicolon == description.c_str())
        return description;
    return QoString(description.c_str(), static_cast<long long>(semicolon - description.c_str()));
}

// A non-null object in the list stands for one reference, taken over in LoadPlugIn. Copies of a
// CPlugInData share the pointer without a reference, so they must not release it too.
QoPlugInHost::~QoPlugInHost()
{
    for (CPlugInData& data : plugIns)
        if (data.object != nullptr)
        {
            data.object->Release();
            data.object = nullptr;
        }
}

// Only tells whether a listed plug-in owns the id; running the command is left to the override.
bool QoPlugInHost::ExecuteCommand(UINT id)
{
    CLocalCommand command;
    return FindCommandOwner(id, command) != nullptr;
}

int QoPlugInHost::ShowMessage(const QoString& text, UINT style)
{
    QoUIWorkspace* workspace = Workspace();
    if (workspace != nullptr)
        return workspace->ShowMessage(text, style);
    return MessageBoxW(nullptr, text.c_str(), nullptr, style);
}

QoString QoPlugInHost::GetPlugInsKey()
{
    return ToText(QoGetRegPath(u"PlugIns"));
}

QoString QoPlugInHost::GetProgId(const QoString& classId)
{
    CLSID clsid{};
    if (FAILED(CLSIDFromString(classId.c_str(), &clsid)))
        return QoString();
    LPOLESTR progId = nullptr;
    // On an empty answer RegisterPlugIn and LoadPlugIn fall back to the class id, while
    // LoadAllPlugIns leaves the entry out of its message.
    if (FAILED(ProgIDFromCLSID(clsid, &progId)) || progId == nullptr)
        return QoString();
    // COM allocated the string, so it is copied before CoTaskMemFree gives it back.
    QoString text(progId);
    CoTaskMemFree(progId);
    return text;
}

bool QoPlugInHost::RegisterPlugIn(const QoString& classId)
{
    QoUIRegistryKey key;
    if (!key.Create(GetPlugInsKey()))
        return false;
    const QoString progId = GetProgId(classId);
    return key.WriteText(progId.IsEmpty() ? classId.c_str() : progId.c_str(), classId);
}

void QoPlugInHost::UnregisterPlugIn(const QoString& classId)
{
    QoUIRegistryKey key;
    if (!key.Open(GetPlugInsKey(), true))
        return;
    // Searches by data, because RegisterPlugIn names the value by ProgID or, without one, by class
    // id. The unnamed default value is skipped, and the loop ends with the first match.
    for (const QoString& name : key.ValueNames())
    {
        QoString text;
        if (!name.IsEmpty() && key.ReadText(name.c_str(), text) && text == classId)
        {
            key.DeleteValue(name.c_str());
            return;
        }
    }
}

void QoPlugInHost::ReadRegisteredPlugIns()
{
    QoUIRegistryKey key;
    if (!key.Open(GetPlugInsKey(), false))
        return;
    for (const QoString& name : key.ValueNames())
    {
        QoString text;
        // Two values with the same class id, say one named by ProgID and one by class id, give one
        // entry, so the plug-in is not created twice.
        if (!name.IsEmpty() && key.ReadText(name.c_str(), text) && !IsPlugInListed(text))
            plugIns.emplace_back(text);
    }
}

bool QoPlugInHost::IsPlugInListed(const QoString& classId) const
{
    for (const CPlugInData& data : plugIns)
        if (data.classId == classId)
            return true;
    return false;
}

bool QoPlugInHost::RegisterCommandOwner(uint32_t id, const QoString& classId)
{
    // emplace leaves an existing entry alone: the first owner of an id keeps it, and a later claim
    // gets false.
    return commandOwners.emplace(id, classId).second;
}

CPlugInData* QoPlugInHost::FindCommandOwner(uint32_t id, CLocalCommand& command)
{
    // Goes from the id to a class id and from there to the list entry. The second step can fail as
    // well, when that class is not in plugIns or its own map lacks the id.
    const auto owner = commandOwners.find(id);
    if (owner == commandOwners.end())
        return nullptr;
    for (CPlugInData& data : plugIns)
        if (data.classId == owner->second && data.idToLocalCommand.Find(id, command))
            return &data;
    return nullptr;
}

bool QoPlugInHost::LoadPlugIn(CPlugInData& data, bool showOnly, bool batch, const char16_t* module)
{
    // Done before the object is created: if the process ends during the attempt, the next start
    // does not find the plug-in. A path that keeps the plug-in therefore has to call
    // RegisterPlugIn again.
    UnregisterPlugIn(data.classId);
    bool keepRegistered = true;
    bool declined = false;
    bool result = false;
    QoString error;
    HRESULT code = S_OK;
    bool codeFailed = false;
    IUnknown* object = nullptr;
    CLSID clsid{};
    code = CLSIDFromString(data.classId.c_str(), &clsid);
    if (FAILED(code))
    {
        error = Format(10244, {data.classId});
        codeFailed = true;
    }
    else
    {
        const QoString progId = GetProgId(data.classId);
        const QoString component = progId.IsEmpty() ? data.classId : progId;
        code =
            CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object));
        if (FAILED(code) || object == nullptr)
        {
            error = Format(10217, {component});
            codeFailed = true;
            object = nullptr;
        }
        else
        {
            bool go = true;
            // Asks the user when the module found as loaded differs from the one given. No counts
            // as declined, not as failed: the plug-in stays unregistered and no error is shown.
            // LoadAllPlugIns passes null, so it never puts this question.
            if (module != nullptr)
            {
                const std::u16string loaded = QoFindLoadedModule(module);
                if (!loaded.empty() && loaded != module)
                {
                    const QoString question = Format(10242, {component, ToText(loaded)});
                    if (ShowMessage(question, MB_YESNO) == kIdNo)
                    {
                        keepRegistered = false;
                        declined = true;
                        go = false;
                    }
                }
            }
            if (go)
            {
                void* plugIn = nullptr;
                code = object->QueryInterface(GetInterfaceId(), &plugIn);
                if (FAILED(code) || plugIn == nullptr)
                {
                    error = Format(10216, {component, interfaceName});
                    // A successful call that gave no pointer has no error code worth showing, so
                    // the code's text is added only for a real failure.
                    codeFailed = FAILED(code);
                }
                else
                {
                    // The query only tests for the interface. The calls below take the IUnknown
                    // pointer, so this extra reference is given back at once.
                    static_cast<IUnknown*>(plugIn)->Release();
                    QoString description, text;
                    code = GetDescription(object, description);
                    if (FAILED(code))
                        error = Format(10243, {QoString(u"GetPluginDescription"), component});
                    else
                    {
                        code = GetUIModifications(object, text);
                        if (FAILED(code))
                            error = Format(10243, {QoString(u"GetUIModifications"), component});
                    }
                    codeFailed = FAILED(code);
                    if (!codeFailed)
                    {
                        // The reference moves to data first, because ApplyPlugInUI works on
                        // data.object. Clearing object keeps the Release near the end from
                        // dropping it.
                        data.object = object;
                        object = nullptr;
                        QoUIManagerBCG* manager = GetUIManager();
                        if (batch && manager != nullptr)
                            manager->SetMainWindowRedraw(false);
                        const bool applied = ApplyPlugInUI(data, description, text, showOnly);
                        // Redraw comes back on before the answer is looked at, so a failed merge
                        // does not leave the main window without drawing.
                        if (batch && manager != nullptr)
                            manager->SetMainWindowRedraw(true);
                        if (applied)
                            result = true;
                        else
                        {
                            // The plug-in answered, but with nothing the manager can use.
                            error = Format(10243, {QoString(u"GetUIModifications"), component});
                            // A failed entry must not keep its object, since LoadAllPlugIns erases
                            // it without a Release.
                            data.object->Release();
                            data.object = nullptr;
                        }
                    }
                }
            }
        }
    }
    if (object != nullptr)
        object->Release();
    // Success and a declined question both end without a message; the declined one returns false,
    // so LoadAllPlugIns would drop the entry.
    if (declined || (result && error.IsEmpty()))
    {
        if (keepRegistered)
            RegisterPlugIn(data.classId);
        return result;
    }
    // When the plug-in answered but its UI text was unusable, code still holds a success, and the
    // error line stands without a code.
    if (codeFailed)
        error += Format(10245, {ToText(QoComErrorText(code))}, static_cast<uint32_t>(code));
    // With showOnly there is no choice: the plug-in stays unregistered.
    if (showOnly)
        ShowMessage(error, MB_OK);
    else
    {
        // The registration is already gone, so agreeing to deactivate needs no step and only No
        // writes it back. The result is false either way; a plug-in that is kept is tried again
        // the next time the registered ones are loaded.
        error += LoadText(10246);
        if (ShowMessage(error, MB_YESNO) == kIdNo)
            RegisterPlugIn(data.classId);
    }
    return result;
}

bool QoPlugInHost::ApplyPlugInUI(CPlugInData& data, const QoString& description, const QoString& text,
                                 bool apply)
{
    QoUIManagerBCG* manager = GetUIManager();
    if (manager == nullptr || data.object == nullptr)
        return false;
    // Whether the object is also an OLE control decides about the dialog bar below. The reference
    // from this query is held until the end of the method.
    void* control = nullptr;
    const bool isControl =
        SUCCEEDED(data.object->QueryInterface(IID_IOleControl, &control)) && control != nullptr;
    const QoString name = QoPlugInDisplayName(description);

    QoXMLData* document = QoXMLDataInitializer::Instance().CreateXMLDocStruct();
    QoXMLScannerDriver driver(false);
    const bool parsed =
        driver.ParseStringIntoXMLData(document, text.c_str(), QoXMLScannerDriver::ProductionDocument, false,
                                      &QoXMLDataInitializer::Instance(), false, false);
    // Takes the first ConfigurationData element directly below the document. The pointer leads
    // into the document, so DeleteSelf has to wait until the import is done.
    const QoXMLData* configuration = nullptr;
    if (parsed && document->HasChildren())
        for (QoXMLDataChildPos pos = document->BeginChildren(); !document->IsEnd(pos); pos = pos->next)
            if (pos->node != nullptr && pos->node->GetKind() == QoXMLDataKind::Element &&
                QoUINodeNameIs(pos->node, u"ConfigurationData"))
            {
                configuration = pos->node;
                break;
            }
    // CollectOrphanedUIData compares this key name with the class ids in plugIns; under another
    // name the data would count as orphaned and be removed.
    const QoString section = QoString(u"PlugInsUIData\\") + data.classId;
    bool isNew = true;
    uint32_t barId = 0;
    std::unique_ptr<QoUIModificationSet> set(
        configuration != nullptr ? manager->ImportModificationSet(section, configuration, isNew, barId)
                                 : nullptr);
    if (set != nullptr)
    {
        set->name = data.classId;
        // FindCommandOwner needs both: the entry in commandOwners and the id in the plug-in's own
        // map, copied below.
        for (const auto& [id, command] : set->idToLocalCommand.entries)
            RegisterCommandOwner(id, data.classId);
        data.idToLocalCommand.entries = set->idToLocalCommand.entries;
        const QoUIElementCommand commands;
        for (QoUIModification* entry = set->modifications.FindFirst(commands); entry != nullptr;
             entry = set->modifications.FindNext())
            RegisterCommand(entry->element.get());
        data.barId = static_cast<int32_t>(barId);
        // A control also gets a dialog bar. Its element joins the set before the set is copied,
        // saved and merged, so all three include it. When the bar or its element is missing,
        // data.barId stays the id from the import.
        if (isControl)
        {
            UINT bar = barId;
            if (manager->CreatePlugInDialogBar(nullptr, name, bar) != nullptr)
            {
                const QoUIElementDialogBar pattern(static_cast<int32_t>(bar));
                if (QoUIElement* element = manager->FindBarElement(pattern))
                {
                    set->modifications.Add(QoUIModification(QoUIModification::Add, *element));
                    data.barId = static_cast<int32_t>(bar);
                }
            }
        }
        data.modifications = set->modifications;
        manager->SaveModificationSetMaps(set.get(), section, name, static_cast<uint32_t>(data.barId));
        // Neither the menus nor the bars a set makes are part of the stored state here, so the
        // modifications of a plug-in seen before are applied again as those of a new one are (the
        // bars do not double what their stored state already holds).
        (void)isNew, (void)apply;
        manager->MergeExternalModifications({}, set->modifications, true, true, true);
    }
    document->DeleteSelf();
    if (control != nullptr)
        static_cast<IUnknown*>(control)->Release();
    return set != nullptr;
}

void QoPlugInHost::CollectOrphanedUIData(std::vector<std::pair<QoString, QoString>>& orphans)
{
    const QoString path = UIDataSection();
    QoUIRegistryKey key;
    if (path.IsEmpty() || !key.Open(path, true))
        return;
    for (const QoString& sub : key.SubKeyNames())
    {
        if (sub.IsEmpty() || IsPlugInListed(sub))
            continue;
        // The inner block ends the life of entry before the same key's tree is deleted. Data
        // without a readable name goes by its class id.
        QoString name;
        {
            QoUIRegistryKey entry;
            if (!entry.Open(path + sub, false) || !entry.ReadText(u"Name", name) || name.IsEmpty())
                name = sub;
        }
        orphans.emplace_back(sub, name);
        QoUIDeleteKeyTree(path + sub);
    }
}

void QoPlugInHost::LoadAllPlugIns(const char16_t* name, bool report)
{
    if (name != nullptr)
        interfaceName = name;
    else if (CWinApp* app = AfxGetApp())
        interfaceName = ToText(app->m_pszAppName);
    // A disabled host reads nothing from the registry, but entries put into plugIns beforehand are
    // still loaded.
    if (IsEnabled())
        ReadRegisteredPlugIns();
    for (auto it = plugIns.begin(); it != plugIns.end();)
    {
        // erase returns the following entry, so the iterator is advanced only after a success.
        if (LoadPlugIn(*it, false, false, nullptr))
            ++it;
        else
            it = plugIns.erase(it);
    }
    std::vector<std::pair<QoString, QoString>> orphans;
    // Runs after the loop, so plug-ins that have just failed are no longer listed and their stored
    // UI data goes as well.
    CollectOrphanedUIData(orphans);
    // Without report the data has been removed all the same, only silently.
    if (orphans.empty() || !report)
        return;
    QoString lines;
    for (const auto& [classId, stored] : orphans)
    {
        const QoString progId = GetProgId(classId);
        // A class without a ProgID is left out of the message; if that holds for all of them, no
        // message appears.
        if (progId.IsEmpty())
            continue;
        lines += stored.IsEmpty() ? progId : stored;
        lines += u"\n";
    }
    if (!lines.IsEmpty())
        ShowMessage(Format(10219, {lines}), MB_ICONINFORMATION);
}

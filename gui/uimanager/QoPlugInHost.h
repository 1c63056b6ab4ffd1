#pragma once

// The host of COM plug-ins registered for the user under "PlugIns": each is created by its class
// id, asked for its description and its UI description, which becomes a modification set with
// command ids kept from run to run; the stored UI data of plug-ins that are gone is removed. Every
// failure is told to the user, with the choice to deactivate the plug-in. How a plug-in object is
// asked (its interface and the two calls) is the concrete host's.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"
#include "gui/uimanager/QoUIModificationSet.h"
#include "platform/com/Com.h"

class QoUIManagerBCG;

class CPlugInData
{
public:
    CPlugInData() = default;
    explicit CPlugInData(const QoString& classId) : classId(classId) {}
    // The object pointer is copied without a reference of its own.
    CPlugInData(const CPlugInData& other) = default;
    CPlugInData& operator=(const CPlugInData& other) = default;
    virtual ~CPlugInData() = default;

    QoString classId;
    IUnknown* object = nullptr;
    int32_t barId = 0;
    CMapTypeIDToLocalCommand idToLocalCommand;
    QoUIModificationVec modifications;
};

class QoPlugInHost
{
public:
    QoPlugInHost() = default;
    // Releases the plug-in objects.
    virtual ~QoPlugInHost();
    QoPlugInHost(const QoPlugInHost&) = delete;
    QoPlugInHost& operator=(const QoPlugInHost&) = delete;

    virtual void Reserved() {}
    virtual bool IsEnabled() { return true; }
    virtual QoUIManagerBCG* GetUIManager() = 0;
    virtual const IID& GetInterfaceId() = 0;
    virtual HRESULT GetDescription(IUnknown* plugIn, QoString& text) = 0;
    virtual HRESULT GetUIModifications(IUnknown* plugIn, QoString& text) = 0;
    // Once per menu item and tool-bar item of a loaded plug-in.
    virtual void RegisterCommand(QoUIElement* element) = 0;
    // A command of a plug-in was chosen: the concrete host passes it on. False when no plug-in owns it.
    virtual bool ExecuteCommand(UINT id);

    // Reads the registered plug-ins and loads them; a plug-in that fails leaves the list. The UI
    // data of plug-ins no longer registered is removed and, with report, the user told (10219).
    void LoadAllPlugIns(const char16_t* interfaceName, bool report);
    void ReadRegisteredPlugIns();
    // Unregisters the plug-in for the attempt and registers it again when it loads or the user keeps
    // it. showOnly: a failure is only shown; otherwise the user is asked to deactivate it.
    bool LoadPlugIn(CPlugInData& data, bool showOnly, bool batch, const char16_t* module);
    // False, with nothing applied, for a text that is no usable UI description: not well-formed,
    // without "ConfigurationData", naming a kind no element has, or needing more command ids than
    // are left.
    bool ApplyPlugInUI(CPlugInData& data, const QoString& description, const QoString& text, bool apply);
    bool IsPlugInListed(const QoString& classId) const;
    bool RegisterCommandOwner(uint32_t id, const QoString& classId);
    // The plug-in that owns a command and the command's own id; null when none.
    CPlugInData* FindCommandOwner(uint32_t id, CLocalCommand& command);
    void CollectOrphanedUIData(std::vector<std::pair<QoString, QoString>>& orphans);
    bool RegisterPlugIn(const QoString& classId);
    void UnregisterPlugIn(const QoString& classId);
    static QoString GetProgId(const QoString& classId);
    // The key of "PlugIns" below HKEY_CURRENT_USER.
    static QoString GetPlugInsKey();

    qolist<CPlugInData> plugIns;
    std::map<uint32_t, QoString> commandOwners;
    QoString interfaceName;

protected:
    // The question or message of a failure, through the application; the answer's id.
    virtual int ShowMessage(const QoString& text, UINT style);
};

// The display name of a description: the text before its first ";" unless that comes first.
QoString QoPlugInDisplayName(const QoString& description);

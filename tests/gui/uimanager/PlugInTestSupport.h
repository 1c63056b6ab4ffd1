#pragma once

// What the tests of plug-ins share: the host that speaks the test plug-ins' interface, the classes of
// the test plug-in library registered for the user, a plug-in's UI description, and the menus and
// toolbars read back as text. The program that includes it defines QO_TEST_PLUGIN, the library's path.

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "gui/uimanager/QoPlugInHost.h"
#include "gui/uimanager/QoUIBars.h"
#include "gui/uimanager/QoUIManagerBCG.h"
#include "gui/uimanager/QoUIModification.h"
#include "platform/mfc/MenuBar.h"
#include "platform/win32/PathText.h"
#include "tests/gui/uimanager/UIManagerTestSupport.h"
#include "tests/platform/com/TestPlugIn.h"

namespace plugin_test
{
// The plug-ins of the tests speak ITestPlugIn.
class TestHost : public QoPlugInHost
{
public:
    explicit TestHost(QoUIManagerBCG* manager) : manager(manager) {}
    QoUIManagerBCG* GetUIManager() override { return manager; }
    const IID& GetInterfaceId() override { return IID_ITestPlugIn; }
    HRESULT GetDescription(IUnknown* object, QoString& text) override { return Call(object, text, true); }
    HRESULT GetUIModifications(IUnknown* object, QoString& text) override
    {
        return Call(object, text, false);
    }
    void RegisterCommand(QoUIElement* element) override { registered.push_back(element->id); }
    bool ExecuteCommand(UINT id) override
    {
        CLocalCommand command;
        CPlugInData* owner = FindCommandOwner(id, command);
        ITestPlugIn* plugIn = nullptr;
        if (owner == nullptr ||
            FAILED(owner->object->QueryInterface(IID_ITestPlugIn, reinterpret_cast<void**>(&plugIn))))
            return false;
        plugIn->OnCommand(command.localId);
        plugIn->Release();
        return true;
    }

    std::vector<int32_t> registered;

private:
    HRESULT Call(IUnknown* object, QoString& text, bool description)
    {
        ITestPlugIn* plugIn = nullptr;
        HRESULT result = object->QueryInterface(IID_ITestPlugIn, reinterpret_cast<void**>(&plugIn));
        if (FAILED(result))
            return result;
        char16_t* block = nullptr;
        result = description ? plugIn->GetPluginDescription(&block) : plugIn->GetUIModifications(&block);
        plugIn->Release();
        if (block != nullptr)
        {
            text = block;
            CoTaskMemFree(block);
        }
        return result;
    }
    QoUIManagerBCG* manager;
};

// The registry of a class of the test plug-in library and the answers of its objects.
class PlugIns
{
public:
    PlugIns() : library(dlopen(QO_TEST_PLUGIN, RTLD_NOW))
    {
        EXPECT_NE(nullptr, library) << dlerror();
        configure = reinterpret_cast<TestPlugInConfigureFn>(dlsym(library, "TestPlugInConfigure"));
        lastCommand = reinterpret_cast<TestPlugInLastCommandFn>(dlsym(library, "TestPlugInLastCommand"));
    }
    ~PlugIns() { dlclose(library); }
    PlugIns(const PlugIns&) = delete;
    PlugIns& operator=(const PlugIns&) = delete;
    static QoString ClassText(uint32_t key) { return QoString(QoGuidText(TestPlugInClass(key)).c_str()); }
    // The class in HKEY_CLASSES_ROOT (with a ProgID when one is given).
    static void RegisterClass(uint32_t key, const char16_t* progId)
    {
        const QoString clsid = ClassText(key);
        SetText(QoString(u"Software\\Classes\\CLSID\\") + clsid + u"\\InprocServer32", u"",
                QoUTF8ToUTF16(QO_TEST_PLUGIN).c_str());
        if (progId != nullptr)
        {
            SetText(QoString(u"Software\\Classes\\CLSID\\") + clsid + u"\\ProgID", u"", progId);
            SetText(QoString(u"Software\\Classes\\") + progId + u"\\CLSID", u"", clsid.c_str());
        }
    }
    // The user's list of plug-ins: value name, class id text.
    static std::vector<std::string> Registered()
    {
        std::vector<std::string> values;
        QoUIRegistryKey key;
        if (key.Open(QoPlugInHost::GetPlugInsKey(), false))
            for (const QoString& name : key.ValueNames())
            {
                QoString text;
                key.ReadText(name.c_str(), text);
                values.push_back(Narrow(name) + "=" + Narrow(text));
            }
        return values;
    }

    void* library;
    TestPlugInConfigureFn configure = nullptr;
    TestPlugInLastCommandFn lastCommand = nullptr;
};

// A plug-in's description as the host receives it: a menu, a Tools item, a toolbar with two buttons;
// commands more items in its menu.
inline std::u16string PlugInDescription(const std::string& imageFile = "", int commands = 0)
{
    std::u16string text = u"<ConfigurationData>";
    if (!imageFile.empty())
        text += u"<ImageFile>" + QoUTF8ToUTF16(imageFile) + u"</ImageFile>";
    text +=
        u"<Modifications>"
        u"<Modification><Action>Add</Action><UIElement type='Menu' Name='Checks' Place='3'/></Modification>"
        u"<Modification><Action>Add</Action>"
        u"<UIElement type='MenuItem' ID='1' Name='Run check' MacroName='RunCheck' Parent=':Checks'/>"
        u"</Modification>"
        u"<Modification><Action>Add</Action>"
        u"<UIElement type='MenuItem' ID='2' Name='Check settings' Parent=':Tools' ImageID='1'/>"
        u"</Modification>"
        u"<Modification><Action>Add</Action><UIElement type='ToolBar' ID='10' Name='Checks'/></Modification>"
        u"<Modification><Action>Add</Action>"
        u"<UIElement type='ToolBarItem' ID='1' Name='Run check' ToolBarID='10' ImageID='0'/></Modification>"
        u"<Modification><Action>Add</Action>"
        u"<UIElement type='ToolBarItem' ID='2' Name='Check settings' ToolBarID='10' ImageID='1'/>"
        u"</Modification>";
    for (int i = 0; i < commands; ++i)
        text += u"<Modification><Action>Add</Action><UIElement type='MenuItem' ID='" +
                QoUTF8ToUTF16(std::to_string(100 + i)) + u"' Name='More' Parent=':Checks'/></Modification>";
    text += u"</Modifications></ConfigurationData>";
    return text;
}

// The plug-ins that fail to load, registered, and what each gives: its class text, the answer to the
// deactivation question (Yes and No by turns) and the message before the question.
struct FailingPlugIn
{
    QoString classText;
    int answer;
    std::string message;
};

inline std::vector<FailingPlugIn> RegisterFailingPlugIns(PlugIns& plugIns)
{
    PlugIns::RegisterClass(2, u"Test.NoInterface");
    PlugIns::RegisterClass(3, u"Test.BadDescription");
    PlugIns::RegisterClass(4, nullptr);
    const std::u16string description = PlugInDescription();
    plugIns.configure(3, u"Bad", E_FAIL, description.c_str(), S_OK);
    plugIns.configure(4, u"Bad", S_OK, nullptr, E_OUTOFMEMORY);
    const std::string four = Narrow(PlugIns::ClassText(4));
    return {
        {PlugIns::ClassText(9), IDYES,
         "Unable to create an instance of the component '" + Narrow(PlugIns::ClassText(9)) +
             "'.\n\nError: 0x80040154 (Class not registered.)"},
        {PlugIns::ClassText(2), IDNO,
         "The component 'Test.NoInterface' does not implement the Ontoforge plug-in interface!"
         "\n\nError: 0x80004002 (No such interface supported.)"},
        {PlugIns::ClassText(3), IDYES,
         "'GetPluginDescription' failed for component 'Test.BadDescription'.\n\nError: 0x80004005 "
         "(Unspecified error.)"},
        {PlugIns::ClassText(4), IDNO,
         "'GetUIModifications' failed for component '" + four +
             "'.\n\nError: 0x8007000e (Not enough memory resources are available to complete this "
             "operation.)"},
        {QoString(u"{not a class id}"), IDYES,
         "Cannot get CLSID from string '{not a class id}'.\n\nError: 0x800401f3 (Invalid class string.)"},
    };
}

// Modifications read from their XML form; the menu items get their buttons as the manager gives them.
inline QoUIModificationVec ReadList(const char16_t* text)
{
    Description description(text);
    QoUIModificationVec list;
    const QoXMLData* root = description.Root();
    EXPECT_NE(nullptr, root);
    for (QoXMLDataChildPos pos = root->BeginChildren(); root != nullptr && !root->IsEnd(pos); pos = pos->next)
    {
        QoUIModification modification;
        if (modification.ReadFromXML(pos->node))
        {
            if (auto* item = dynamic_cast<QoUIElementMenuItem*>(modification.element.get()))
                item->CreateButton(false);
            list.Add(modification);
        }
    }
    return list;
}

// Debian's Adwaita icons that the plug-ins' buttons show, joined by ImageMagick into a strip.
inline const std::string kIconFolder = "/usr/share/icons/Adwaita/16x16/places/";
inline const char* const kIcons[2] = {"user-trash.png", "folder-open.png"};

inline bool HaveIconTools()
{
    return std::filesystem::exists(kIconFolder + kIcons[0]) &&
           std::filesystem::exists(kIconFolder + kIcons[1]) &&
           std::system("convert -version > /dev/null 2>&1") == 0 &&
           std::system("compare -version > /dev/null 2>&1") == 0;
}

// The strip of both icons (convert +append) at the path given; false when it could not be made.
inline bool MakeIconStrip(const std::string& strip)
{
    return std::system(
               ("convert " + kIconFolder + kIcons[0] + " " + kIconFolder + kIcons[1] + " +append " + strip)
                   .c_str()) == 0;
}

// Whether a button's image, laid over the grey of button images, equals the icon laid over the same
// grey (ImageMagick compare); the two files are written at stem + ".png" and stem + "-icon.png".
inline bool ShowsIconOnGrey(const wxBitmap& bitmap, const std::string& icon, const std::string& stem)
{
    const wxImage shown = bitmap.ConvertToImage();
    if (!shown.IsOk() || shown.GetWidth() != 16 || shown.GetHeight() != 16)
        return false;
    wxImage flat(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const bool masked = shown.HasMask() && shown.GetRed(x, y) == shown.GetMaskRed() &&
                                shown.GetGreen(x, y) == shown.GetMaskGreen() &&
                                shown.GetBlue(x, y) == shown.GetMaskBlue();
            const unsigned alpha = shown.HasAlpha() ? shown.GetAlpha(x, y) : masked ? 0 : 255;
            auto blend = [alpha](unsigned char v)
            { return static_cast<unsigned char>((v * alpha + 192 * (255 - alpha) + 127) / 255); };
            flat.SetRGB(x, y, blend(shown.GetRed(x, y)), blend(shown.GetGreen(x, y)),
                        blend(shown.GetBlue(x, y)));
        }
    const std::string actual = stem + ".png";
    const std::string expected = stem + "-icon.png";
    if (!flat.SaveFile(actual, wxBITMAP_TYPE_PNG) ||
        std::system(("convert " + icon + " -background 'rgb(192,192,192)' -flatten " + expected).c_str()) !=
            0)
        return false;
    // Rounding of the partly clear edge pixels may differ by one step.
    return std::system(
               ("compare -metric AE -fuzz 1% " + expected + " " + actual + " null: 2>/dev/null").c_str()) ==
           0;
}

// The captions of the bar's popups, and the items of one popup as "id:text" (sub-popups ">text").
inline std::vector<std::string> Titles(CMFCToolBar& bar)
{
    std::vector<std::string> titles;
    for (int i = 0; i < bar.GetCount(); ++i)
        titles.push_back(QoUTF16ToUTF8(bar.GetButton(i)->m_strText));
    return titles;
}

inline const CMFCToolBarMenuButton* Popup(CMFCToolBar& bar, const std::u16string& title)
{
    for (int i = 0; i < bar.GetCount(); ++i)
        if (bar.GetButton(i)->m_strText == title)
            return dynamic_cast<const CMFCToolBarMenuButton*>(bar.GetButton(i));
    return nullptr;
}

inline std::vector<std::string> Items(CMFCToolBar& bar, const std::u16string& title)
{
    std::vector<std::string> items;
    if (const CMFCToolBarMenuButton* popup = Popup(bar, title))
        for (const QoMenuItem& item : popup->m_items)
            items.push_back(item.id == 0 && !item.text.empty()
                                ? ">" + QoUTF16ToUTF8(item.text)
                                : std::to_string(item.id) + ":" + QoUTF16ToUTF8(item.text));
    return items;
}

inline bool HasItem(CMFCToolBar& bar, const std::u16string& title, UINT id)
{
    if (const CMFCToolBarMenuButton* popup = Popup(bar, title))
        for (const QoMenuItem& item : popup->m_items)
            if (item.id == id)
                return true;
    return false;
}

// A toolbar's command ids, 0 for a separator.
inline std::vector<UINT> Ids(CMFCToolBar* bar)
{
    std::vector<UINT> ids;
    for (int i = 0; bar != nullptr && i < bar->GetCount(); ++i)
        ids.push_back(bar->GetButton(i)->IsSeparator() ? 0 : bar->GetItemID(i));
    return ids;
}
} // namespace plugin_test

#pragma once

// Descriptions of the pieces of the user interface that the toolbar and menu manager builds or
// changes: the menu bar, a menu, a menu item, a tool bar and its buttons, a dialog bar, a context
// menu. An element is a search pattern (Matches), the target of a modification read from XML, and
// the record of a built piece (the bar, pane or button made for it).

#include <cstdint>

#include "Libs/qocore/QoString.h"

class QoXMLData;
class QoUIToolBar;
class QoUIMenuBar;
class CBasePane;
class CMFCToolBarButton;
class CMFCToolBarMenuButton;
class CCmdUI;
class CFrameWnd;
class QoUIElementCommand;

// Type codes of the kinds.
struct QoUIElementType
{
    enum : int32_t
    {
        MenuBar = 0,
        Menu = 1,
        MenuItem = 2,
        ToolBar = 3,
        ToolBarItem = 4,
        DialogBar = 5,
        Command = 6,
        Any = 7,
        ContextMenu = 8,
    };
};

using QoUIExecuteHandler = void (*)(QoUIElementCommand* element);
using QoUIUpdateHandler = void (*)(CCmdUI* update);

// The text a description node gives: an attribute's value, an element's text.
QoString QoUINodeText(const QoXMLData* node);
// Whether the node's name is exactly the given one.
bool QoUINodeNameIs(const QoXMLData* node, const char16_t* name);

class QoUIElement
{
public:
    QoUIElement() = default;
    explicit QoUIElement(int32_t id) : id(id) {}
    virtual ~QoUIElement() = default;

    // Whether other fits this element taken as a pattern: type 7 here takes any kind, an id-less
    // other element is found by its name.
    bool Matches(const QoUIElement* other) const;
    // A new element of the same kind; the caller owns it.
    virtual QoUIElement* Clone() const;
    // False, leaving the element as it was, for a missing node, a node that is not an element or
    // one without children.
    virtual bool ReadFromXML(const QoXMLData* node);
    virtual void Reset();
    // True when the child's name is one of the kind's keys.
    virtual bool ReadProperty(const QoXMLData* child);

    int32_t type = QoUIElementType::Any;
    int32_t id = 0;
    QoString name;

protected:
    QoUIElement(const QoUIElement&) = default;
    QoUIElement& operator=(const QoUIElement&) = default;
};

class QoUIElementMenu : public QoUIElement
{
public:
    QoUIElementMenu() { type = QoUIElementType::Menu; }
    QoUIElement* Clone() const override { return new QoUIElementMenu(*this); }
    void Reset() override;
    bool ReadProperty(const QoXMLData* child) override;

    int32_t place = -1;
};

class QoUIElementToolBar : public QoUIElement
{
public:
    QoUIElementToolBar() { type = QoUIElementType::ToolBar; }
    QoUIElementToolBar(int32_t id, QoUIToolBar* bar, const char16_t* name);
    // The bar belongs to the frame: only Reset deletes it.
    QoUIElement* Clone() const override { return new QoUIElementToolBar(*this); }
    void Reset() override;
    // Makes the bar as a hidden child of the frame, docked there, with its defaults saved and,
    // unless customizeCommand is -1, the customise button; nothing without a frame or with a bar.
    void CreateToolBar(CFrameWnd* frame, int32_t customizeCommand);

    QoUIToolBar* bar = nullptr;
};

class QoUIElementMenuBar : public QoUIElement
{
public:
    QoUIElementMenuBar(int32_t id, QoUIMenuBar* bar) : QoUIElement(id), bar(bar)
    {
        type = QoUIElementType::MenuBar;
    }
    QoUIElement* Clone() const override { return new QoUIElementMenuBar(*this); }

    QoUIMenuBar* bar = nullptr;
};

class QoUIElementDialogBar : public QoUIElement
{
public:
    QoUIElementDialogBar() { type = QoUIElementType::DialogBar; }
    explicit QoUIElementDialogBar(int32_t id) : QoUIElement(id) { type = QoUIElementType::DialogBar; }
    QoUIElement* Clone() const override { return new QoUIElementDialogBar(*this); }
    void Reset() override;

    CBasePane* pane = nullptr;
};

class QoUIElementContextMenu : public QoUIElement
{
public:
    QoUIElementContextMenu() { type = QoUIElementType::ContextMenu; }
    QoUIElement* Clone() const override { return new QoUIElementContextMenu(*this); }
    void Reset() override;
};

// A command: a menu item or a tool-bar button. Cloning a plain command gives a QoUIElement.
class QoUIElementCommand : public QoUIElement
{
public:
    QoUIElementCommand() { type = QoUIElementType::Command; }
    void Reset() override;
    bool ReadProperty(const QoXMLData* child) override;

    QoUIExecuteHandler execute = nullptr;
    QoUIUpdateHandler update = nullptr;
    QoString macroName;
    QoString info;
    int32_t imageId = -1;

protected:
    QoUIElementCommand(const QoUIElementCommand&) = default;
    QoUIElementCommand& operator=(const QoUIElementCommand&) = default;
};

class QoUIElementMenuItem : public QoUIElementCommand
{
public:
    QoUIElementMenuItem() { type = QoUIElementType::MenuItem; }
    QoUIElementMenuItem(const QoUIElementMenuItem& other);
    QoUIElementMenuItem& operator=(const QoUIElementMenuItem& other);
    ~QoUIElementMenuItem() override;
    QoUIElement* Clone() const override { return new QoUIElementMenuItem(*this); }
    void Reset() override;
    // A menu button of the item, unless it has one.
    void CreateButton(bool userButton);
    bool ReadProperty(const QoXMLData* child) override;

    int32_t menuId = 0;
    QoString parent;
    int32_t place = -1;
    // Owned.
    CMFCToolBarMenuButton* button = nullptr;
};

class QoUIElementToolBarItem : public QoUIElementCommand
{
public:
    QoUIElementToolBarItem() { type = QoUIElementType::ToolBarItem; }
    QoUIElementToolBarItem(int32_t id, int32_t toolBarId) : QoUIElementToolBarItem()
    {
        this->id = id;
        this->toolBarId = toolBarId;
    }
    QoUIElementToolBarItem(const QoUIElementToolBarItem& other);
    QoUIElementToolBarItem& operator=(const QoUIElementToolBarItem& other);
    ~QoUIElementToolBarItem() override;
    QoUIElement* Clone() const override { return new QoUIElementToolBarItem(*this); }
    void Reset() override;
    // A button of the item (a separator for id 0) for the toolbar, unless it has one.
    void CreateButton(int32_t toolBarId, bool userButton, bool locked);
    bool ReadProperty(const QoXMLData* child) override;

    int32_t place = -1;
    int32_t toolBarId = 0;
    QoString toolBarName;
    // Owned.
    CMFCToolBarButton* button = nullptr;
};

// The live objects of the elements belong to the bar classes; these are the places where they are
// deleted and copied.
void QoUIDeleteToolBar(QoUIToolBar*& bar);
void QoUIDeletePane(CBasePane*& pane);
void QoUIDeleteButton(CMFCToolBarButton*& button);
void QoUIDeleteButton(CMFCToolBarMenuButton*& button);
CMFCToolBarButton* QoUICopyButton(const CMFCToolBarButton* button);
CMFCToolBarMenuButton* QoUICopyButton(const CMFCToolBarMenuButton* button);

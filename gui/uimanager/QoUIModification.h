#pragma once

// A UI modification: add, hide, remove or disable a UI element at a position; and the list of
// modifications with its search cursor.

#include <cstdint>
#include <memory>

#include "Libs/qocore/qocontainers.h"
#include "gui/uimanager/QoUIElement.h"

class QoUIModification
{
public:
    // Action bits.
    enum : uint32_t
    {
        Add = 1,
        Hide = 2,
        Remove = 4,
        Disable = 8,
        // Dock the element's tool bar next to the position's; never read from XML.
        DockNextTo = 16,
    };

    QoUIModification() = default;
    // The dialog bar of a plug-in: a dialog-bar element carrying the given element's type, id and
    // name, without a position.
    QoUIModification(uint32_t action, const QoUIElement& element);
    // Clones of element and position; action and applied flag as they are.
    QoUIModification(const QoUIModification& other);
    QoUIModification& operator=(const QoUIModification& other);
    virtual ~QoUIModification() = default;

    // This modification taken as a pattern: equal actions, and element and position absent here or
    // matching the other's.
    virtual bool Equals(const QoUIModification& other) const;
    // False for a missing node, a node that is not an element, one without children or one not
    // named "Modification".
    virtual bool ReadFromXML(const QoXMLData* node);
    virtual bool ReadChild(const QoXMLData* child);

    // The action bits of a text of words separated by commas or spaces.
    static uint32_t ParseAction(const QoString& text);
    // A new element of the kind that a description names; null for a kind it cannot name.
    static QoUIElement* CreateElement(const QoString& kind);

    uint32_t action = 0;
    std::unique_ptr<QoUIElement> element;
    std::unique_ptr<QoUIElement> position;
    int32_t applied = 0;

private:
    // Reads a "UIElement" or "Position" child into the slot.
    bool ReadElement(const QoXMLData* child, std::unique_ptr<QoUIElement>& slot);
};

// Modifications in insertion order, each a copy, with one search cursor.
class QoUIModificationVec : public qolist<QoUIModification>
{
public:
    QoUIModificationVec() = default;
    QoUIModificationVec(const QoUIModificationVec& other) : qolist<QoUIModification>(other) {}
    QoUIModificationVec& operator=(const QoUIModificationVec& other)
    {
        Assign(other);
        return *this;
    }

    void Add(const QoUIModification& modification) { push_back(modification); }
    void Clear();
    void Assign(const QoUIModificationVec& other);
    // The entries whose element is of the pattern's type (6 also takes menu items and tool-bar
    // items, 7 every kind); the pattern's id and name do not narrow the walk. Null at the end.
    QoUIModification* FindFirst(const QoUIElement& pattern);
    QoUIModification* FindNext();
    // The first entry whose element the pattern matches.
    QoUIModification* FindMatching(const QoUIElement& pattern);
    // The first entry that, taken as the pattern, equals the modification.
    QoUIModification* FindEqual(const QoUIModification& modification);
    // Puts back the default buttons of every live tool bar that the list names.
    void RestoreToolBars();

private:
    QoUIModification* Scan(iterator from);

    int32_t cursorType = QoUIElementType::Any;
    int32_t cursorId = 0;
    QoString cursorName;
    iterator cursor{};
    bool searching = false;
};

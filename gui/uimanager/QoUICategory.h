#pragma once

// A named list of user-defined tool-bar buttons, kept in the registry as a serialised button stream
// ("Count" and the binary "Buttons").

#include <cstdint>
#include <vector>

#include "Libs/qocore/qocontainers.h"
#include "gui/uimanager/QoUIElement.h"
#include "platform/win32/WinTypes.h"

class QoUICategory : public qovector<QoUIElementToolBarItem>
{
public:
    QoUICategory() = default;
    explicit QoUICategory(const QoString& name) : name(name) {}

    // The first item that, taken as the pattern, matches the given one.
    QoUIElementToolBarItem* Find(const QoUIElementToolBarItem& item);
    // Under basePath followed by the name (opened or created). A category without items removes
    // "Count" and "Buttons" and answers false; true when "Buttons" was written.
    bool SaveToRegistry(const QoString& basePath) const;
    // Appends the stored buttons; false, leaving the items, when the key, "Count" or "Buttons" is
    // missing or the bytes do not hold "Count" buttons.
    bool LoadFromRegistry(const QoString& basePath);

    QoString name;
};

// The byte stream of a category's buttons: command id, image and text of each, in order. The one
// place that knows the layout, so that the bar classes' own button stream can take its place.
std::vector<BYTE> QoUIWriteButtons(const std::vector<QoUIElementToolBarItem>& items);
// count items, or false when the bytes end early; trailing bytes are left unread.
bool QoUIReadButtons(const std::vector<BYTE>& bytes, uint32_t count,
                     std::vector<QoUIElementToolBarItem>& items);

// The command handlers of user buttons: they run and update macros while the process-wide macro
// switch is on; otherwise the button does nothing and is shown disabled.
void QoUIUserButtonExecute(QoUIElementCommand* element);
void QoUIUserButtonUpdate(CCmdUI* update);
extern bool g_uiMacrosEnabled;

#pragma once

// The list-box interface through which the editing component drives an external completion list:
// it makes the window at the caret, asks for its size, moves the selection, asks for the chosen text
// and passes on the word typed so far.

#include "platform/mfc/GdiTypes.h"
#include "platform/mfc/Wnd.h"

namespace ScintillaNS
{
class ListBox
{
public:
    using DoubleClickAction = void (*)(void*);

    virtual ~ListBox() = default;
    virtual void SetFont(void* font) = 0;
    virtual bool Create(CWnd* parent, int controlId, POINT location, int lineHeight, bool unicodeMode) = 0;
    virtual void SetAverageCharWidth(int width) = 0;
    virtual void SetVisibleRows(int rows) = 0;
    virtual RECT GetDesiredRect() = 0;
    virtual int CaretFromEdge() = 0;
    virtual void Clear() = 0;
    virtual void Append(const char16_t* text, int type) = 0;
    virtual int Length() = 0;
    virtual void Select(int row) = 0;
    virtual int GetSelection() = 0;
    virtual int Find(const char16_t* prefix) = 0;
    virtual void GetValue(int row, char16_t* buffer, int size) = 0;
    virtual void RegisterImage(int type, const char* xpm) = 0;
    virtual void ClearRegisteredImages() = 0;
    virtual void SetDoubleClickAction(DoubleClickAction action, void* data) = 0;
    virtual void SetList(const char16_t* list, char separator, char typeSeparator) = 0;
    virtual int GetListCount() = 0;
    virtual void SelectByText(const char16_t* text) = 0;
    virtual void SetRowHeight(int height) = 0;
    virtual void SetMaxListWidth(int width) = 0;
    virtual void GetListWindowRect(RECT* rect) = 0;
    virtual void SetIconSize(int size) = 0;
    virtual void SetTypeSeparator(char separator) = 0;

    CWnd* GetWindow() const { return window; }

protected:
    CWnd* window = nullptr;
};
} // namespace ScintillaNS

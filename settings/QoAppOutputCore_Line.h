#pragma once

// The model of one line of the output window, apart from any window: rows of text and icon parts, the
// link targets of the line and of its parts, its display attributes and its child lines. The window
// draws, hit-tests and tips from what is stored here.

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"

// The icon handle of the drawing layer; the model only stores it and never destroys it.
struct HICON__;
using HICON = HICON__*;

class QoAppOutputCore_Line;

// What clicking a line or a part leads to. Every symbol takes a number of its own from one counter of
// the process.
class QoAppOutputCore_SymbolBase
{
public:
    QoAppOutputCore_SymbolBase();
    virtual ~QoAppOutputCore_SymbolBase() = default;
    QoAppOutputCore_SymbolBase(const QoAppOutputCore_SymbolBase&) = delete;
    QoAppOutputCore_SymbolBase& operator=(const QoAppOutputCore_SymbolBase&) = delete;

    // A new symbol for the same target, or null when the target cannot be copied.
    virtual QoAppOutputCore_SymbolBase* Clone() const { return nullptr; }
    virtual int GetKind() const = 0;

    int GetId() const { return id; }

private:
    int id;
};

// Kind 1: a location to open, as text.
class QoAppOutputCore_SymbolURL : public QoAppOutputCore_SymbolBase
{
public:
    explicit QoAppOutputCore_SymbolURL(const QoString& text) : text(text) {}

    static constexpr int kKind = 1;
    QoAppOutputCore_SymbolBase* Clone() const override { return new QoAppOutputCore_SymbolURL(text); }
    int GetKind() const override { return kKind; }
    const QoString& GetText() const { return text; }

private:
    QoString text;
};

// Kind 0: a line whose children are shown when the link is followed (an expand placeholder).
class QoAppOutputCore_SymbolLine : public QoAppOutputCore_SymbolBase
{
public:
    explicit QoAppOutputCore_SymbolLine(QoAppOutputCore_Line* line) : line(line) {}

    static constexpr int kKind = 0;
    int GetKind() const override { return kKind; }
    QoAppOutputCore_Line* GetLine() const { return line; }

private:
    // Not owned: the line holds the symbol.
    QoAppOutputCore_Line* line;
};

using QoAppOutputCore_SharedSymbol = boost::shared_ptr<QoAppOutputCore_SymbolBase>;

// Cell margins in pixels.
struct QoAppOutputCore_Margins
{
    int32_t left = -1;
    int32_t top = -1;
    int32_t right = -1;
    int32_t bottom = -1;

    // (-1, -1, -1, -1) stands for "no margins of the part's own".
    bool IsUnset() const { return left == -1 && top == -1 && right == -1 && bottom == -1; }
    bool operator==(const QoAppOutputCore_Margins&) const = default;
};

// An icon's drawing size in pixels.
struct QoAppOutputCore_IconSize
{
    int32_t width = 0;
    int32_t height = 0;
};

// Measures an icon's picture: true with its width and height. The drawing layer installs it, as the
// model lies below it; without one, icons given no size stay 0 x 0.
using QoAppOutputCore_IconMeasure = bool (*)(HICON icon, int& width, int& height);
void QoAppOutputCore_SetIconMeasure(QoAppOutputCore_IconMeasure measure);

// One cell of a line.
class QoAppOutputCore_LinePart
{
public:
    // One row of a line; it owns its parts.
    class ptrVector : public qovector<QoAppOutputCore_LinePart*>
    {
    public:
        ptrVector() = default;
        ptrVector(const ptrVector&) = delete;
        ptrVector& operator=(const ptrVector&) = delete;
        virtual ~ptrVector();
    };

    virtual ~QoAppOutputCore_LinePart();
    QoAppOutputCore_LinePart& operator=(const QoAppOutputCore_LinePart&) = delete;

    virtual QoAppOutputCore_LinePart* Clone() const = 0;
    // The text's characters of a text part, the icon handle of an icon part.
    virtual const void* GetContent() const = 0;
    virtual bool IsIcon() const = 0;
    virtual void SetSharedSymbol(const QoAppOutputCore_SharedSymbol& symbol) { sharedSymbol = symbol; }
    virtual void SetRange(int16_t start, int16_t end)
    {
        rangeStart = start;
        rangeEnd = end;
    }

    uint8_t GetFlags() const { return flags; }
    uint8_t GetAttribute() const { return attribute; }
    int16_t GetRangeStart() const { return rangeStart; }
    int16_t GetRangeEnd() const { return rangeEnd; }
    // Null when the part has no margins of its own.
    const QoAppOutputCore_Margins* GetMargins() const { return margins.get(); }
    const QoString& GetTooltip() const { return tooltip; }
    QoAppOutputCore_SymbolBase* GetSymbol() const { return symbol; }
    const QoAppOutputCore_SharedSymbol& GetSharedSymbol() const { return sharedSymbol; }

protected:
    // The part takes the owned symbol (it may be null).
    QoAppOutputCore_LinePart(QoAppOutputCore_SymbolBase* symbol, const char16_t* tooltip, uint8_t flags,
                             uint8_t attribute, const QoAppOutputCore_Margins& margins);
    // A copy with the owned symbol cloned and the shared one shared.
    QoAppOutputCore_LinePart(const QoAppOutputCore_LinePart& other);

private:
    uint8_t flags;
    uint8_t attribute;
    int16_t rangeStart = -1;
    int16_t rangeEnd = -1;
    std::unique_ptr<QoAppOutputCore_Margins> margins;
    QoString tooltip;
    QoAppOutputCore_SymbolBase* symbol;
    QoAppOutputCore_SharedSymbol sharedSymbol;
};

class QoAppOutputCore_LinePart_Text : public QoAppOutputCore_LinePart
{
public:
    // A null text or tooltip is the empty text.
    QoAppOutputCore_LinePart_Text(const char16_t* text, QoAppOutputCore_SymbolBase* symbol = nullptr,
                                  int style = 0, const char16_t* tooltip = nullptr, uint8_t flags = 0,
                                  uint8_t attribute = 0, const QoAppOutputCore_Margins& margins = {});

    QoAppOutputCore_LinePart* Clone() const override { return new QoAppOutputCore_LinePart_Text(*this); }
    const void* GetContent() const override { return text.c_str(); }
    bool IsIcon() const override { return false; }

    // 0 plain, 1 bold, 2 to 10 colour classes of the window.
    int GetStyle() const { return style; }
    const QoString& GetText() const { return text; }

private:
    QoAppOutputCore_LinePart_Text(const QoAppOutputCore_LinePart_Text&) = default;

    int style;
    QoString text;
};

class QoAppOutputCore_LinePart_Icon : public QoAppOutputCore_LinePart
{
public:
    using Size = QoAppOutputCore_IconSize;

    // A real icon given the size 0 x 0 is measured; any other size is kept as given.
    QoAppOutputCore_LinePart_Icon(HICON icon, QoAppOutputCore_SymbolBase* symbol = nullptr,
                                  const char16_t* tooltip = nullptr, uint8_t flags = 0, uint8_t attribute = 0,
                                  const QoAppOutputCore_Margins& margins = {}, Size size = {},
                                  int alignment = 4);

    QoAppOutputCore_LinePart* Clone() const override { return new QoAppOutputCore_LinePart_Icon(*this); }
    const void* GetContent() const override { return icon; }
    bool IsIcon() const override { return true; }

    HICON GetIcon() const { return icon; }
    // The icon's place in its cell, 0 to 8 row by row from the top left.
    int GetAlignment() const { return alignment; }
    Size GetSize() const { return size; }

private:
    QoAppOutputCore_LinePart_Icon(const QoAppOutputCore_LinePart_Icon&) = default;

    HICON icon;
    int alignment;
    Size size;
};

class QoAppOutputCore_Line
{
public:
    // Child lines, shared by pointer: a line in two lists lives until both let it go.
    class ptrList : public qolist<boost::shared_ptr<QoAppOutputCore_Line>>
    {
    public:
        virtual ~ptrList() = default;
        virtual void PushBack(const boost::shared_ptr<QoAppOutputCore_Line>& line) { push_back(line); }
        // The list takes the line.
        virtual void PushBackNew(QoAppOutputCore_Line* line)
        {
            push_back(boost::shared_ptr<QoAppOutputCore_Line>(line));
        }
        virtual const_iterator Find(const QoAppOutputCore_Line* line) const;
        // Whether a line of the list or below it has the kind.
        bool ContainsKind(int kind) const;
    };

    // The line takes the owned symbol (it may be null).
    explicit QoAppOutputCore_Line(QoAppOutputCore_SymbolBase* symbol = nullptr, int kind = -1);
    QoAppOutputCore_Line(const QoAppOutputCore_Line&) = delete;
    QoAppOutputCore_Line& operator=(const QoAppOutputCore_Line&) = delete;

    // A deep copy: rows of part clones, children cloned with the copy as their parent; the copy itself
    // has no parent.
    virtual QoAppOutputCore_Line* Clone() const;
    virtual ~QoAppOutputCore_Line();
    virtual void SetSharedSymbol(const QoAppOutputCore_SharedSymbol& symbol) { sharedSymbol = symbol; }

    void NewRow();
    // Both append to the last row, making the first row when there is none yet.
    QoAppOutputCore_LinePart_Text* AddTextPart(const char16_t* text,
                                               QoAppOutputCore_SymbolBase* symbol = nullptr, int style = 0,
                                               const char16_t* tooltip = nullptr, uint8_t flags = 0,
                                               uint8_t attribute = 0,
                                               const QoAppOutputCore_Margins& margins = {});
    QoAppOutputCore_LinePart_Icon*
    AddIconPart(HICON icon, QoAppOutputCore_SymbolBase* symbol = nullptr, const char16_t* tooltip = nullptr,
                uint8_t flags = 0, uint8_t attribute = 0, const QoAppOutputCore_Margins& margins = {},
                QoAppOutputCore_LinePart_Icon::Size size = {}, int alignment = 4);

    // A position packs the column into the low 32 bits and the row into the high 32 bits.
    static int64_t MakePosition(int32_t row, int32_t column)
    {
        return int64_t((uint64_t(uint32_t(row)) << 32) | uint32_t(column));
    }
    // Null for a negative row or column, or one beyond the last.
    QoAppOutputCore_LinePart* GetPartAt(int64_t position) const;
    QoAppOutputCore_LinePart* GetPartAt(int32_t row, int32_t column) const
    {
        return GetPartAt(MakePosition(row, column));
    }

    bool HasKind(int kind) const { return this->kind == kind || children.ContainsKind(kind); }
    // Makes every line below this one point to the line whose list holds it.
    void SetParentOfChildren();

    int GetPartsInLastRow() const { return partsInLastRow; }
    // The number of columns: the parts of the widest row.
    int GetColumnCount() const { return maxParts; }
    int GetRowCount() const { return int(rows.size()); }
    const QoAppOutputCore_LinePart::ptrVector& GetRow(int row) const { return *rows[size_t(row)]; }
    ptrList& GetChildren() { return children; }
    const ptrList& GetChildren() const { return children; }
    QoAppOutputCore_SymbolBase* GetSymbol() const { return symbol; }
    const QoAppOutputCore_SharedSymbol& GetSharedSymbol() const { return sharedSymbol; }

    int kind;
    bool framed = false;
    bool hover = false;
    // Collapsed lines hide their children.
    bool expanded = true;
    // The line whose child list holds this one (not owned).
    QoAppOutputCore_Line* parent = nullptr;
    uint32_t frameColour = 0;
    // How much of a selected line is highlighted: 0 all, 1 the cell, 2 the row, 4 the column.
    int selectionMode = 0;

private:
    template <class Part> Part* AppendPart(std::unique_ptr<Part> part);

    int partsInLastRow = 0;
    int maxParts = 0;
    qovector<QoAppOutputCore_LinePart::ptrVector*> rows;
    ptrList children;
    QoAppOutputCore_SymbolBase* symbol;
    QoAppOutputCore_SharedSymbol sharedSymbol;
};

class QoAppOutputCore_LinePtrList : public QoAppOutputCore_Line::ptrList
{
};

/*
 * Builds, copies and searches lines of the output window as trees of raw and shared pointers. A
 * line owns its rows, a row owns its parts, and a line or part owns the symbol given to its
 * constructor, while child lines and shared symbols are counted by their pointers. Parts enter a
 * line through AppendPart, which also keeps the column counts. Clone copies the whole tree with
 * fresh owned symbols, and the destructors take it apart along the same ownership.
 */
#include "settings/QoAppOutputCore_Line.h"

#include <atomic>

namespace
{
// Taken by an atomic increment, so symbols made on different threads get different numbers. The
// first symbol gets 0, and a cloned symbol gets a new number because it is constructed anew.
std::atomic<int> appOutputNextSymbolId{0};
std::atomic<QoAppOutputCore_IconMeasure> appOutputIconMeasure{nullptr};
} // namespace

QoAppOutputCore_SymbolBase::QoAppOutputCore_SymbolBase() : id(appOutputNextSymbolId++) {}

void QoAppOutputCore_SetIconMeasure(QoAppOutputCore_IconMeasure measure)
{
    // Affects icon parts constructed from now on; the sizes of existing parts are not measured
    // again.
    appOutputIconMeasure = measure;
}

// --- parts ---

QoAppOutputCore_LinePart::ptrVector::~ptrVector()
{
    for (QoAppOutputCore_LinePart* part : *this)
        delete part;
    clear();
}

QoAppOutputCore_LinePart::QoAppOutputCore_LinePart(QoAppOutputCore_SymbolBase* symbol,
                                                   const char16_t* tooltip, uint8_t flags, uint8_t attribute,
                                                   const QoAppOutputCore_Margins& margins)
    : flags(flags), attribute(attribute), tooltip(tooltip != nullptr ? tooltip : u""), symbol(symbol)
{
    // One side other than -1 is enough to store all four, so (-1, -1, -1, 0) is kept while the
    // default leaves the pointer null.
    if (!margins.IsUnset())
        this->margins = std::make_unique<QoAppOutputCore_Margins>(margins);
}

// The owned symbol has to be cloned, since both parts delete theirs. A symbol class that does not
// override Clone, such as QoAppOutputCore_SymbolLine, yields null, so the copy then has no owned
// symbol.
QoAppOutputCore_LinePart::QoAppOutputCore_LinePart(const QoAppOutputCore_LinePart& other)
    : flags(other.flags), attribute(other.attribute), rangeStart(other.rangeStart), rangeEnd(other.rangeEnd),
      tooltip(other.tooltip), symbol(other.symbol != nullptr ? other.symbol->Clone() : nullptr),
      sharedSymbol(other.sharedSymbol)
{
    if (other.margins != nullptr)
        margins = std::make_unique<QoAppOutputCore_Margins>(*other.margins);
}

QoAppOutputCore_LinePart::~QoAppOutputCore_LinePart()
{
    delete symbol;
}

QoAppOutputCore_LinePart_Text::QoAppOutputCore_LinePart_Text(const char16_t* text,
                                                             QoAppOutputCore_SymbolBase* symbol, int style,
                                                             const char16_t* tooltip, uint8_t flags,
                                                             uint8_t attribute,
                                                             const QoAppOutputCore_Margins& margins)
    : QoAppOutputCore_LinePart(symbol, tooltip, flags, attribute, margins), style(style),
      text(text != nullptr ? text : u"")
{
}

QoAppOutputCore_LinePart_Icon::QoAppOutputCore_LinePart_Icon(HICON icon, QoAppOutputCore_SymbolBase* symbol,
                                                             const char16_t* tooltip, uint8_t flags,
                                                             uint8_t attribute,
                                                             const QoAppOutputCore_Margins& margins,
                                                             Size size, int alignment)
    : QoAppOutputCore_LinePart(symbol, tooltip, flags, attribute, margins), icon(icon), alignment(alignment),
      size(size)
{
    // A single non-zero side counts as a given size: 0 x 16 stays 0 x 16 and is not measured.
    if (icon == nullptr || size.width != 0 || size.height != 0)
        return;
    int width = 0;
    int height = 0;
    // Read once, so that the null test and the call use the same function even if another one is
    // installed in between.
    const QoAppOutputCore_IconMeasure measure = appOutputIconMeasure;
    if (measure != nullptr && measure(icon, width, height))
        this->size = Size{width, height};
}

// --- lines ---

QoAppOutputCore_Line::ptrList::const_iterator
QoAppOutputCore_Line::ptrList::Find(const QoAppOutputCore_Line* line) const
{
    for (auto it = begin(); it != end(); ++it)
        if (it->get() == line)
            return it;
    return end();
}

bool QoAppOutputCore_Line::ptrList::ContainsKind(int kind) const
{
    // HasKind calls back into this method for the children, so the search goes depth first and
    // stops at the first match.
    for (const auto& line : *this)
        if (line != nullptr && line->HasKind(kind))
            return true;
    return false;
}

QoAppOutputCore_Line::QoAppOutputCore_Line(QoAppOutputCore_SymbolBase* symbol, int kind)
    : kind(kind), symbol(symbol)
{
}

QoAppOutputCore_Line::~QoAppOutputCore_Line()
{
    delete symbol;
    children.clear();
    for (QoAppOutputCore_LinePart::ptrVector* row : rows)
        delete row;
}

QoAppOutputCore_Line* QoAppOutputCore_Line::Clone() const
{
    // The null symbol and kind -1 are overwritten below. Until release() the smart pointer
    // destroys the half-built copy if a later step throws.
    auto copy = std::make_unique<QoAppOutputCore_Line>(nullptr, -1);
    copy->partsInLastRow = partsInLastRow;
    copy->maxParts = maxParts;
    copy->kind = kind;
    copy->framed = framed;
    copy->hover = hover;
    copy->expanded = expanded;
    copy->frameColour = frameColour;
    copy->selectionMode = selectionMode;
    copy->sharedSymbol = sharedSymbol;
    copy->symbol = symbol != nullptr ? symbol->Clone() : nullptr;
    copy->rows.reserve(rows.size());
    for (const QoAppOutputCore_LinePart::ptrVector* row : rows)
    {
        copy->rows.push_back(new QoAppOutputCore_LinePart::ptrVector);
        // Reserved first, so that a clone is never lost to a failing push.
        copy->rows.back()->reserve(row->size());
        for (const QoAppOutputCore_LinePart* part : *row)
            copy->rows.back()->push_back(part->Clone());
    }
    for (const auto& child : children)
    {
        // The recursion copies the whole subtree. The parent pointer stays valid after release(),
        // which hands out the same object.
        boost::shared_ptr<QoAppOutputCore_Line> childCopy(child->Clone());
        childCopy->parent = copy.get();
        copy->children.PushBack(childCopy);
    }
    return copy.release();
}

void QoAppOutputCore_Line::NewRow()
{
    // The smart pointer lets go only after the vector holds the row, so a failing push does not
    // leak it.
    auto row = std::make_unique<QoAppOutputCore_LinePart::ptrVector>();
    rows.push_back(row.get());
    row.release();
    partsInLastRow = 0;
}

// The row owns the part from the push on; the returned pointer is for further setup by the caller.
// The widest count survives a new row: after rows of 3 and 2 parts, partsInLastRow is 2 and
// maxParts is 3.
template <class Part> Part* QoAppOutputCore_Line::AppendPart(std::unique_ptr<Part> part)
{
    if (rows.empty())
        NewRow();
    rows.back()->push_back(part.get());
    ++partsInLastRow;
    if (partsInLastRow > maxParts)
        maxParts = partsInLastRow;
    return part.release();
}

QoAppOutputCore_LinePart_Text* QoAppOutputCore_Line::AddTextPart(const char16_t* text,
                                                                 QoAppOutputCore_SymbolBase* symbol,
                                                                 int style, const char16_t* tooltip,
                                                                 uint8_t flags, uint8_t attribute,
                                                                 const QoAppOutputCore_Margins& margins)
{
    return AppendPart(std::make_unique<QoAppOutputCore_LinePart_Text>(text, symbol, style, tooltip, flags,
                                                                      attribute, margins));
}

QoAppOutputCore_LinePart_Icon*
QoAppOutputCore_Line::AddIconPart(HICON icon, QoAppOutputCore_SymbolBase* symbol, const char16_t* tooltip,
                                  uint8_t flags, uint8_t attribute, const QoAppOutputCore_Margins& margins,
                                  QoAppOutputCore_LinePart_Icon::Size size, int alignment)
{
    return AppendPart(std::make_unique<QoAppOutputCore_LinePart_Icon>(icon, symbol, tooltip, flags, attribute,
                                                                      margins, size, alignment));
}

QoAppOutputCore_LinePart* QoAppOutputCore_Line::GetPartAt(int64_t position) const
{
    // Undoes MakePosition: 0x0000000200000001 gives column 1 and row 2. A column of -1 was packed
    // as 0xFFFFFFFF and comes back as -1, which the test below rejects.
    const auto column = int32_t(uint32_t(uint64_t(position)));
    const auto row = int32_t(uint32_t(uint64_t(position) >> 32));
    if (row < 0 || column < 0 || size_t(row) >= rows.size())
        return nullptr;
    const QoAppOutputCore_LinePart::ptrVector& parts = *rows[size_t(row)];
    // Rows may differ in length, so the column is checked against its own row and not against
    // maxParts.
    return size_t(column) < parts.size() ? parts[size_t(column)] : nullptr;
}

void QoAppOutputCore_Line::SetParentOfChildren()
{
    // Needed after lines were added through PushBack or PushBackNew, which leave the parent
    // pointer alone. The lists must hold no null line here.
    for (const auto& child : children)
    {
        child->parent = this;
        child->SetParentOfChildren();
    }
}

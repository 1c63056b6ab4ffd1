/*
 * Reads a tree of message objects out of an automation server and rebuilds it as output lines with
 * text parts, links and children. ImportOutputLines walks the top-level collection and hands each
 * item to ImportLineTree, which keeps its own stack of open levels and asks ImportOutputLine for
 * one line at a time. A failed call or an answer of an unexpected type costs only the piece
 * concerned, such as a link, a cell or a list of children. One QoAppOutputImport runs through the
 * whole import, so links are shared and an object is not turned into a line twice.
 */
#include "globalresources/QoAppOutputImport.h"

#include <string_view>

#include "globalresources/QoCOMApplication.h"

namespace
{
QoComPtr<IDispatch> AsDispatch(IUnknown* object)
{
    QoComPtr<IDispatch> dispatch;
    if (object != nullptr)
        object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Out()));
    return dispatch;
}

// Row and cell travel in automation order: the cell first.
struct Arguments
{
    // Fills the array from the back, since automation takes the last argument first: for {3, 5},
    // at goes from 2 to 1 for the 3 and to 0 for the 5, leaving values[0] = 5 and values[1] = 3.
    // There is room for two numbers at most.
    explicit Arguments(std::initializer_list<int32_t> inOrder)
    {
        count = UINT(inOrder.size());
        UINT at = count;
        for (int32_t number : inOrder)
        {
            --at;
            values[at].vt = VT_I4;
            values[at].lVal = number;
        }
    }
    QoVariant values[2];
    UINT count = 0;
};

HRESULT Call(IDispatch* object, const char16_t* name, WORD kind, Arguments&& arguments, VARIANT& result)
{
    return QoAutomationCall(object, name, kind, arguments.count ? arguments.values : nullptr, arguments.count,
                            result);
}

// The integer of any type that carries one, error codes included.
bool AnyInteger(const VARIANT& value, int32_t& number)
{
    int64_t wide = 0;
    if (!QoAutomationInteger(value, wide, true))
        return false;
    // Narrowing keeps the low 32 bits, so an unsigned 4294967295 arrives as -1.
    number = int32_t(wide);
    return true;
}

// A nonzero integer is not taken for true, only a VT_BOOL other than VARIANT_FALSE.
bool IsTrue(const VARIANT& value)
{
    return value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
}

// "Count" of a collection, whatever its type; 0 when it cannot be read.
int32_t CountOf(IDispatch* collection)
{
    QoVariant count;
    int32_t number = 0;
    if (FAILED(Call(collection, u"Count", DISPATCH_PROPERTYGET, Arguments({}), count)) || !AnyInteger(count, number))
        return 0;
    return number;
}

// Indexes start at 1. A failed call and an item that is not an object both give an empty pointer.
QoComPtr<IDispatch> ItemOf(IDispatch* collection, int32_t index)
{
    QoVariant item;
    if (FAILED(Call(collection, u"Item", DISPATCH_PROPERTYGET, Arguments({index}), item)))
        return QoComPtr<IDispatch>();
    return QoAutomationObject(item);
}

// The collection of a line's children.
QoComPtr<IDispatch> ChildLinesOf(IDispatch* line)
{
    QoVariant children;
    if (FAILED(Call(line, u"ChildLines", DISPATCH_PROPERTYGET, Arguments({}), children)))
        return QoComPtr<IDispatch>();
    return QoAutomationObject(children);
}

// One line and everything below it, depth first in the product's order, without recursion.
void ImportLineTree(IDispatch* top, QoAppOutputCore_Line::ptrList& list, QoAppOutputImport& import)
{
    QoAppOutputCore_Line* line = ImportOutputLine(top, import);
    if (line == nullptr)
        return;
    list.PushBackNew(line);
    // A line whose children are being read. next is the index of the child read last, 0 before the
    // first, and depth is the level of the line itself.
    struct Level
    {
        QoAppOutputCore_Line* line;
        QoComPtr<IDispatch> children;
        int32_t count;
        int32_t next;
        int depth;
    };
    std::vector<Level> open;
    // Opens a line's children for reading. A line at level 64 is kept but not entered, so nothing
    // of level 65 is read. A count of 0 or less still pushes a level, which the loop pops on its
    // next turn.
    const auto enter = [&](QoAppOutputCore_Line* entered, IDispatch* object, int depth)
    {
        if (depth >= QoAppOutputImportMaxLevels)
            return;
        QoComPtr<IDispatch> children = ChildLinesOf(object);
        if (!children)
            return;
        const int32_t count = CountOf(children.Get());
        open.push_back(Level{entered, children, count, 0, depth});
    };
    enter(line, top, 1);
    while (!open.empty())
    {
        Level& level = open.back();
        if (level.next >= level.count)
        {
            open.pop_back();
            continue;
        }
        const int32_t index = ++level.next;
        // Copied because enter may push onto open, which can move the levels in memory and leave
        // the reference dangling.
        QoAppOutputCore_Line* parent = level.line;
        const int depth = level.depth;
        const QoComPtr<IDispatch> item = ItemOf(level.children.Get(), index);
        if (!item)
            continue;
        QoAppOutputCore_Line* child = ImportOutputLine(item.Get(), import);
        if (child == nullptr)
            continue;
        parent->GetChildren().PushBackNew(child);
        child->parent = parent;
        enter(child, item.Get(), depth + 1);
    }
}
} // namespace

QoAppOutputCore_SharedSymbol SymbolFromDispatch(IUnknown* symbol, QoAppOutputImport& import)
{
    const QoComPtr<IDispatch> object = AsDispatch(symbol);
    if (!object)
        return {};
    QoVariant answer;
    int32_t id = 0;
    if (FAILED(Call(object.Get(), u"GetSymbolID", DISPATCH_METHOD, Arguments({}), answer)) ||
        !AnyInteger(answer, id) || id == 0)
        return {};
    // Only links get into the cache, so a symbol that is not one is asked again each time it turns
    // up.
    if (const auto cached = import.symbols.find(id); cached != import.symbols.end())
        return cached->second;
    if (FAILED(Call(object.Get(), u"IsSymbolHREF", DISPATCH_METHOD, Arguments({}), answer)) || !IsTrue(answer))
        return {};
    if (FAILED(Call(object.Get(), u"GetSymbolHREF", DISPATCH_METHOD, Arguments({}), answer)) ||
        answer.vt != VT_BSTR)
        return {};
    QoString text;
    text.Format(u"%s", QoAutomationText(answer).c_str());
    QoAppOutputCore_SharedSymbol made(new QoAppOutputCore_SymbolURL(text));
    import.symbols.emplace(id, made);
    return made;
}

QoAppOutputCore_Line* ImportOutputLine(IUnknown* object, QoAppOutputImport& import)
{
    const QoComPtr<IDispatch> line = AsDispatch(object);
    if (!line)
        return nullptr;
    // The same object once: a line that is its own child, or a child of its own children, ends.
    QoComPtr<IUnknown> identity;
    // COM gives one IUnknown pointer per object, whatever interface it was reached by, so that
    // pointer serves as the key. The reference in held keeps the address from being reused by a
    // later object, which would then look like a repeat.
    if (FAILED(line->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.Out()))) || !identity ||
        !import.lines.insert(identity.Get()).second)
        return nullptr;
    import.held.push_back(identity);

    auto* made = new QoAppOutputCore_Line(nullptr, -1);
    QoVariant answer;
    int32_t number = 0;
    if (SUCCEEDED(Call(line.Get(), u"GetLineSeverity", DISPATCH_METHOD, Arguments({}), answer)) &&
        AnyInteger(answer, number))
        made->kind = number;
    if (SUCCEEDED(Call(line.Get(), u"GetLineSymbol", DISPATCH_METHOD, Arguments({}), answer)))
        if (const QoComPtr<IDispatch> symbol = QoAutomationObject(answer))
            if (QoAppOutputCore_SharedSymbol shared = SymbolFromDispatch(symbol.Get(), import))
                made->SetSharedSymbol(shared);
    if (FAILED(Call(line.Get(), u"GetLineCount", DISPATCH_METHOD, Arguments({}), answer)) || answer.vt != VT_I4)
        return made;
    const int32_t rows = answer.lVal;
    for (int32_t row = 0; row < rows; ++row)
    {
        // Row 0 needs no call, so three rows take two. The row is added before its cells are
        // counted, so one that cannot be read stays as an empty row and later rows keep their
        // positions.
        if (row > 0)
            made->NewRow();
        if (FAILED(Call(line.Get(), u"GetCellCountInLine", DISPATCH_METHOD, Arguments({row}), answer)) ||
            answer.vt != VT_I4)
            continue;
        const int32_t cells = answer.lVal;
        for (int32_t cell = 0; cell < cells; ++cell)
        {
            if (FAILED(Call(line.Get(), u"GetIsCellText", DISPATCH_METHOD, Arguments({row, cell}), answer)) ||
                !IsTrue(answer))
                continue;
            if (FAILED(Call(line.Get(), u"GetCellText", DISPATCH_METHOD, Arguments({row, cell}), answer)) ||
                answer.vt != VT_BSTR)
                continue;
            const QoString text = QoAutomationText(answer);
            // Text whose decoration cannot be read is still kept, with decoration 0.
            int32_t decoration = 0;
            if (FAILED(Call(line.Get(), u"GetCellTextDecoration", DISPATCH_METHOD, Arguments({row, cell}),
                            answer)) ||
                !AnyInteger(answer, decoration))
                decoration = 0;
            QoAppOutputCore_LinePart_Text* part = made->AddTextPart(text.c_str(), nullptr, decoration);
            if (SUCCEEDED(
                    Call(line.Get(), u"GetCellSymbol", DISPATCH_METHOD, Arguments({row, cell}), answer)))
                if (const QoComPtr<IDispatch> symbol = QoAutomationObject(answer))
                    if (QoAppOutputCore_SharedSymbol shared = SymbolFromDispatch(symbol.Get(), import))
                        part->SetSharedSymbol(shared);
        }
    }
    return made;
}

void ImportOutputLines(IUnknown* messages, QoAppOutputCore_LinePtrList& lines)
{
    const QoComPtr<IDispatch> collection = AsDispatch(messages);
    if (!collection)
        return;
    // Shared by all top-level messages: an object already met as a child of an earlier one is not
    // imported again when the collection reaches it.
    QoAppOutputImport import;
    const int32_t count = CountOf(collection.Get());
    for (int32_t i = 1; i <= count; ++i)
        if (const QoComPtr<IDispatch> item = ItemOf(collection.Get(), i))
            ImportLineTree(item.Get(), lines, import);
}

#pragma once

// Breakpoints of the XML views: marks that a stylesheet debugger places on elements and attributes.
// A structure view keeps them bound to data nodes; the text view keeps them as ranges of its text
// together with the text they stood on, moves them with every edit and drops one whose text changed.
// Nothing in the program places breakpoints yet, so the lists stay empty in ordinary use.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Libs/qocore/QoString.h"

class QoDocument;
class QoXMLData;
class QoXMLView;
class QoXMLTextView;

class MarkwrightXMLBreakpoint
{
public:
    virtual ~MarkwrightXMLBreakpoint() = default;
    // 0 a data breakpoint, 1 a text breakpoint.
    virtual int GetKind() const = 0;
    // The data-tree kind code of what it stands on; -1 when unknown.
    virtual int GetNodeKind() const = 0;
    virtual QoString GetName() const = 0;
    virtual QoXMLData* GetNode() const = 0;
    // The document's location; the text breakpoint adds its line and column.
    virtual QoString GetLocation(const QoDocument* document) const;
    // "  (" + location + ")".
    QoString GetLocationSuffix(const QoDocument* document) const;

    // Bit 0 the breakpoint, bit 1 the trace point: which are set, and which of them are enabled.
    int32_t setFlags = 0;
    int32_t enabledFlags = 0;
    QoString name;
};

// Bound to a node of a structure view; binding is the object its source made for the view.
class MarkwrightXMLBreakpointData : public MarkwrightXMLBreakpoint
{
public:
    explicit MarkwrightXMLBreakpointData(QoXMLData* node, void* binding = nullptr)
        : node(node), binding(binding)
    {
    }
    int GetKind() const override { return 0; }
    int GetNodeKind() const override;
    QoString GetName() const override;
    QoXMLData* GetNode() const override { return node; }
    void* GetBinding() const { return binding; }

private:
    QoXMLData* node;
    void* binding;
};

class MarkwrightXMLBreakpointText : public MarkwrightXMLBreakpoint
{
public:
    MarkwrightXMLBreakpointText(QoXMLTextView* view, long long start, long long end);
    // Onto a view, from a breakpoint of any list: a data breakpoint covers its node's name (with the
    // "<" of an element), a text breakpoint is copied and shares its text.
    MarkwrightXMLBreakpointText(QoXMLTextView* view, const MarkwrightXMLBreakpoint& other);

    int GetKind() const override { return 1; }
    // 4 (element) when the text begins with "<", else 5 (attribute).
    int GetNodeKind() const override;
    // The text without its last unit and without a leading "<", then the location suffix.
    QoString GetName() const override;
    QoXMLData* GetNode() const override;
    // The document's location, ": " and "Ln %ld, Col %ld" of the mark's start.
    QoString GetLocation(const QoDocument* document) const override;

    // Takes the range and the view's text of it; the view sets the drawn range from it.
    void SetRange(long long newStart, long long newEnd);
    QoString GetText() const;
    // Whether the view's text of the range is still the text it was set on.
    bool IsTextUnchanged() const;

    long long GetStart() const { return start; }
    long long GetEnd() const { return end; }
    long long markStart = 0;
    long long markEnd = 0;

private:
    QoXMLTextView* view;
    long long start = 0;
    long long end = 0;
    // Shared between copies; absent counts as empty.
    std::shared_ptr<const std::u16string> text;
};

class QoXMLViewBreakpoints
{
public:
    explicit QoXMLViewBreakpoints(QoXMLView* view) : view(view) {}
    QoXMLViewBreakpoints(const QoXMLViewBreakpoints&) = delete;
    QoXMLViewBreakpoints& operator=(const QoXMLViewBreakpoints&) = delete;

    size_t GetCount() const { return records.size(); }
    MarkwrightXMLBreakpoint* GetAt(size_t index) const
    {
        return index < records.size() ? records[index].get() : nullptr;
    }
    // Deletes the record and closes the gap; an index outside the list does nothing.
    void RemoveAt(size_t index);
    void Append(std::unique_ptr<MarkwrightXMLBreakpoint> record) { records.push_back(std::move(record)); }
    // The record taken out, alive, for its caller.
    std::unique_ptr<MarkwrightXMLBreakpoint> TakeAt(size_t index);
    void Clear() { records.clear(); }
    QoXMLView* GetView() const { return view; }

private:
    QoXMLView* view;
    std::vector<std::unique_ptr<MarkwrightXMLBreakpoint>> records;
};

// Where a text breakpoint that stood on [start, end) of the text stands now: on the element name
// after the nearest "<" before it (with that "<"), or on the attribute name that follows white
// space in that tag, searched on the breakpoint's line. False when nothing valid lies there or the
// new start left the old range: the breakpoint then goes.
bool QoReanchorBreakpointRange(std::u16string_view text, long long start, long long end, long long& newStart,
                               long long& newEnd);

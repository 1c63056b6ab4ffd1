#pragma once

// A node location: a node described by the path of steps that leads to it from a root, so that the same
// node can be recognised in a tree parsed again later. A step names the kind of a node on the way, its
// name where the kind has one and its index among its namesakes. Step names are pooled texts, so two
// locations built with one pool compare step by step with pointer comparisons.

#include <cstddef>
#include <cstdint>

#include "Libs/qocore/qocontainers.h"

class QoStringPool;
class QoXMLData;

struct QoXMLDataLocationStep
{
    // What a step addresses.
    enum : int32_t
    {
        KindElement = 1,
        KindAttributeName = 3,
        KindAttributeValue = 4,
        KindText = 5,
        KindCData = 6,
        KindPI = 7,
        KindComment = 8,
        KindXMLDecl = 9,
        KindDefElement = 10,
        KindDefAttlist = 11,
        KindDefEntity = 13,
        KindDefNotation = 14,
        KindDoctype = 15,
    };

    const char16_t* pooledName; // interned in the pool the location was built with, or null
    const char16_t* name;       // the same pointer, or a lazily scanned node's own name text
    int32_t kind;
    int32_t index; // among the earlier siblings of the same kind and name

    // All four fields, the names as pointers.
    bool operator==(const QoXMLDataLocationStep& other) const = default;
};

// The steps already built for nodes, by node, so that the locations of many nodes of one tree walk each
// ancestor they share once (its name interned and its namesakes counted once). Only steps built with
// indexes and not addressing a value are kept. Its user empties it before a tree changes or the pool
// that the names were interned in goes.
class QoXMLDataLocationStepCache
{
public:
    const QoXMLDataLocationStep* Find(const QoXMLData* node) const;
    void Add(const QoXMLData* node, const QoXMLDataLocationStep& step);
    // Forgets every step; the room the table grew to stays for the next user.
    void Clear();

private:
    struct Slot
    {
        const QoXMLData* node = nullptr;
        QoXMLDataLocationStep step{};
    };
    size_t Start(const QoXMLData* node) const;

    qovector<Slot> slots; // open addressing; the size is zero or a power of two
    size_t count = 0;
};

class QoXMLDataLocation
{
public:
    using StepVector = qovector<QoXMLDataLocationStep>;

    // No steps. The name is kept by pointer; position -1 means that the steps alone give the location.
    explicit QoXMLDataLocation(const char16_t* name = nullptr, int64_t position = -1, int64_t length = 0);
    ~QoXMLDataLocation();
    QoXMLDataLocation(const QoXMLDataLocation&) = default;
    QoXMLDataLocation& operator=(const QoXMLDataLocation&) = default;
    QoXMLDataLocation(QoXMLDataLocation&&) noexcept = default;
    QoXMLDataLocation& operator=(QoXMLDataLocation&&) noexcept = default;

    const char16_t* GetName() const noexcept { return name; }
    int64_t GetPosition() const noexcept { return position; }
    int64_t GetLength() const noexcept { return length; }
    const StepVector& GetSteps() const noexcept { return steps; }

    // Stores the pointer itself: no copy, no interning.
    void SetName(const char16_t* newName) noexcept { name = newName; }
    // Equal names as texts (null reads as empty) and equal steps; position and length do not count.
    bool Equals(const QoXMLDataLocation& other) const;
    void AddStep(const QoXMLDataLocationStep& step);
    // Cuts to count steps, or extends with steps whose fields are all zero.
    void ResizeSteps(size_t count);
    // A copy with the first count steps (all of them when there are fewer), name, position and length.
    QoXMLDataLocation Prefix(size_t count) const;
    // For callers that collect the steps from the node upwards.
    void ReverseSteps();

    // Name null, position -1, length 0, no steps; lives until the process ends.
    static const QoXMLDataLocation& GetEmpty();

    // Appends the steps that lead from root (exclusive) to node; names are interned in the pool. A
    // document node ends the path: nothing above it contributes. addressesValue points at the value of
    // an attribute and adds a step to the text content of an element; withIndex counts namesakes. A
    // cache, when given, answers the steps it holds and keeps those it may.
    void BuildSteps(QoStringPool& pool, const QoXMLData* node, const QoXMLData* root, bool addressesValue,
                    bool withIndex, QoXMLDataLocationStepCache* cache = nullptr);
    // Appends the step of node itself; kinds that have no step append nothing.
    void AppendStep(QoStringPool& pool, const QoXMLData* node, bool addressesValue, bool withIndex,
                    QoXMLDataLocationStepCache* cache = nullptr);

private:
    const char16_t* name;
    int64_t position;
    int64_t length;
    StepVector steps;
};

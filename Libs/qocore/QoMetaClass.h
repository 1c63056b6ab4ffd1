#pragma once

// A run-time class record: classes form a tree through their parent links, and a class is
// identified by the address of its one record, never by its name (two classes may share a name).
// A record also keeps its depth in the tree and its first ancestors by depth, so that a test of
// kind against a class near the root is one comparison instead of a walk up the chain.

#include <cstdint>

class QoMetaClass
{
public:
    // Ancestors kept by depth (the class itself among them); a deeper class is found by a walk.
    static constexpr uint32_t kKeptDepths = 8;

    constexpr QoMetaClass(const QoMetaClass* parentClass, const char16_t* className) noexcept
        : parent(parentClass), name(className), depth(parentClass ? parentClass->depth + 1 : 0)
    {
        for (uint32_t i = 0; i < kKeptDepths; ++i)
            ancestors[i] = parentClass && i < depth ? parentClass->ancestors[i] : nullptr;
        if (depth < kKeptDepths)
            ancestors[depth] = this;
    }
    QoMetaClass(const QoMetaClass&) = delete;
    QoMetaClass& operator=(const QoMetaClass&) = delete;

    // Whether this class is cls or derives from it.
    bool IsKindOf(const QoMetaClass* cls) const noexcept
    {
        const uint32_t at = cls->depth;
        if (at > depth)
            return false;
        if (at < kKeptDepths)
            return ancestors[at] == cls;
        const QoMetaClass* c = this;
        for (uint32_t steps = depth - at; steps != 0; --steps)
            c = c->parent;
        return c == cls;
    }

    const QoMetaClass* const parent; // null for the root
    const char16_t* const name;
    const uint32_t depth; // 0 for the root

private:
    const QoMetaClass* ancestors[kKeptDepths];
};

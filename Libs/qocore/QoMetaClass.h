#pragma once

// A run-time class record: classes form a tree through their parent links, and a class is
// identified by the address of its one record, never by its name (two classes may share a name).

class QoMetaClass
{
public:
    constexpr QoMetaClass(const QoMetaClass* parentClass, const char16_t* className) noexcept
        : parent(parentClass), name(className)
    {
    }
    QoMetaClass(const QoMetaClass&) = delete;
    QoMetaClass& operator=(const QoMetaClass&) = delete;

    const QoMetaClass* const parent; // null for the root
    const char16_t* const name;
};

#pragma once

// Serialisable objects, the namers that give a child its name and make objects for names read,
// and the containers that hand out objects to write and take in objects read.

#include <memory>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"
#include "settings/Serializer.h"

namespace morvane::serialize
{
class Class
{
public:
    virtual ~Class() = default;
    virtual void Serialize(Serializer& serializer) = 0;
    virtual const char16_t* GetClassName() const { return nullptr; }
    virtual bool IsReplaceable() const { return false; }
};

class ClassCreatorBase
{
public:
    virtual ~ClassCreatorBase() = default;
    virtual ClassCreatorBase* CloneCreator() const = 0;
    virtual Class* Create() const = 0;
    virtual void Destroy(Class* object) const { delete object; }
};

template <class T> class ClassCreator : public ClassCreatorBase
{
public:
    ClassCreatorBase* CloneCreator() const override { return new ClassCreator<T>(); }
    Class* Create() const override { return new T(); }
};

// A creator and the class name of its objects, asked once.
struct CreatorEntry
{
    std::unique_ptr<ClassCreatorBase> creator;
    QoString className;
};

class ClassToName
{
public:
    virtual bool IsFixed() const = 0;
    virtual const char16_t* FixedName() const = 0;
    virtual const char16_t* NameOf(Class* object) const = 0;
    virtual Class* CreateByName(const char16_t* name) = 0;
    virtual bool KnowsName(const char16_t* name) = 0;

protected:
    ~ClassToName() = default;
};

class ClassToNameFix final : public ClassToName
{
public:
    explicit ClassToNameFix(const char16_t* name) : name(name) {}
    bool IsFixed() const override { return true; }
    const char16_t* FixedName() const override { return name; }
    const char16_t* NameOf(Class*) const override { return name; }
    Class* CreateByName(const char16_t*) override { return nullptr; }
    bool KnowsName(const char16_t*) override { return true; }

private:
    const char16_t* name;
};

class ClassToNameVariable : public ClassToName
{
public:
    bool IsFixed() const override { return false; }
    const char16_t* FixedName() const override { return nullptr; }

protected:
    ~ClassToNameVariable() = default;
};

class ClassToNameVariableWithCreators final : public ClassToNameVariable
{
public:
    ClassToNameVariableWithCreators(CreatorEntry* table, size_t count) : table(table), count(count) {}
    const char16_t* NameOf(Class* object) const override { return object->GetClassName(); }
    Class* CreateByName(const char16_t* name) override;
    bool KnowsName(const char16_t* name) override { return Find(name) != nullptr; }

private:
    CreatorEntry* Find(const char16_t* name);
    CreatorEntry* table;
    size_t count;
};

class ClassContainer
{
public:
    virtual Class* Next() = 0;
    virtual bool WantsMore() const = 0;
    virtual bool IsArray() const = 0;
    virtual void Clear() = 0;
    virtual Class* AddCreated(Serializer& serializer, Class* object) = 0;
    virtual Class* ReadNext(Serializer& serializer) = 0;
    virtual void SetReplacement(Class* /*object*/, Class* /*replacement*/) {}
    virtual Class* Forward(Class* object, void* /*a*/, void* /*b*/) { return object; }

protected:
    ~ClassContainer() = default;
};

// Exactly one borrowed object.
class ClassContainerSingle final : public ClassContainer
{
public:
    explicit ClassContainerSingle(Class* object) : object(object) {}
    Class* Next() override
    {
        Class* next = pending ? object : nullptr;
        pending = false;
        return next;
    }
    bool WantsMore() const override { return false; }
    bool IsArray() const override { return false; }
    void Clear() override {}
    Class* AddCreated(Serializer&, Class*) override { return nullptr; }
    Class* ReadNext(Serializer& serializer) override
    {
        object->Serialize(serializer);
        return object;
    }

private:
    bool pending = true;
    Class* object;
};

// A vector of objects held by value; every child read appends a new element.
template <class V> class ClassContainerArr final : public ClassContainer
{
public:
    explicit ClassContainerArr(V* vector) : vector(vector) {}
    Class* Next() override { return position < vector->size() ? &(*vector)[position++] : nullptr; }
    bool WantsMore() const override { return true; }
    bool IsArray() const override { return true; }
    void Clear() override
    {
        vector->clear();
        position = 0;
    }
    Class* AddCreated(Serializer& serializer, Class*) override { return ReadNext(serializer); }
    Class* ReadNext(Serializer& serializer) override
    {
        vector->emplace_back();
        reading = &vector->back();
        replacement = reading;
        reading->Serialize(serializer);
        Class* result = replacement;
        if (replacement != reading)
            vector->pop_back();
        reading = nullptr;
        return result;
    }
    void SetReplacement(Class* object, Class* with) override
    {
        if (object == reading)
            replacement = with;
    }

private:
    V* vector;
    size_t position = 0;
    Class* reading = nullptr;
    Class* replacement = nullptr;
};

// A vector of owned pointers to objects of registered classes, each stored under its class name.
template <class V> class ClassContainerPtrArrVariableNames final : public ClassContainer
{
public:
    explicit ClassContainerPtrArrVariableNames(V* vector) : vector(vector) {}
    Class* Next() override { return position < vector->size() ? (*vector)[position++] : nullptr; }
    bool WantsMore() const override { return true; }
    bool IsArray() const override { return true; }
    void Clear() override
    {
        for (auto* object : *vector)
            delete object;
        vector->clear();
        position = 0;
    }
    Class* AddCreated(Serializer& serializer, Class* object) override
    {
        reading = replacement = object;
        object->Serialize(serializer);
        Class* result = replacement;
        if (replacement == object)
            vector->push_back(static_cast<typename V::value_type>(object));
        else
            delete object;
        reading = nullptr;
        return result;
    }
    Class* ReadNext(Serializer&) override { return nullptr; }
    void SetReplacement(Class* object, Class* with) override
    {
        if (object == reading)
            replacement = with;
    }

private:
    V* vector;
    size_t position = 0;
    Class* reading = nullptr;
    Class* replacement = nullptr;
};
} // namespace morvane::serialize

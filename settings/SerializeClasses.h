/*
 * Separates three concerns of storing object lists: what an object contains, what its child is
 * called, and where objects come from or go to. SerializeList shows the pattern, building a namer
 * and a container on the stack and passing both to SerializeObjects. Containers supply existing
 * objects through Next, and fill read ones through ReadNext or AddCreated, which call the object's
 * own Serialize. The two vector containers let an object be replaced while it is being read, and
 * differ in ownership: one holds elements by value, the other deletes the objects its pointers
 * refer to.
 */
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
    // One method serves both directions; the serializer decides whether members are read or
    // written.
    virtual void Serialize(Serializer& serializer) = 0;
    virtual const char16_t* GetClassName() const { return nullptr; }
    virtual bool IsReplaceable() const { return false; }
};

class ClassCreatorBase
{
public:
    virtual ~ClassCreatorBase() = default;
    // Returns a new object that the caller has to own.
    virtual ClassCreatorBase* CloneCreator() const = 0;
    virtual Class* Create() const = 0;
    // Counterpart of Create. A creator that doesn't use plain new must override this as well.
    virtual void Destroy(Class* object) const { delete object; }
};

// T needs a default constructor and must derive from Class.
template <class T> class ClassCreator : public ClassCreatorBase
{
public:
    ClassCreatorBase* CloneCreator() const override { return new ClassCreator<T>(); }
    Class* Create() const override { return new T(); }
};

// A creator and the class name of its objects, asked once.
struct CreatorEntry
{
    // Owns the creator, which makes an entry movable but not copyable.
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
    // Protected and not virtual: namers can't be deleted through this base, so they are held as
    // objects of their concrete type.
    ~ClassToName() = default;
};

class ClassToNameFix final : public ClassToName
{
public:
    // Keeps the pointer without copying the text, which must therefore outlive the namer.
    explicit ClassToNameFix(const char16_t* name) : name(name) {}
    bool IsFixed() const override { return true; }
    const char16_t* FixedName() const override { return name; }
    const char16_t* NameOf(Class*) const override { return name; }
    // A fixed name says nothing about a class, so no object can be made from it; the container has
    // to supply the element.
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
    // The table is borrowed and must outlive the namer.
    ClassToNameVariableWithCreators(CreatorEntry* table, size_t count) : table(table), count(count) {}
    // Calls the object directly, so null is not allowed here. Classes stored this way need to
    // override GetClassName, whose default is null.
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
    // Null marks the end, so a null pointer stored in a vector would look like the end of the
    // list.
    virtual Class* Next() = 0;
    virtual bool WantsMore() const = 0;
    virtual bool IsArray() const = 0;
    virtual void Clear() = 0;
    // Fills and stores an object made by a namer. The pointer container takes ownership of it,
    // whereas the other two ignore the argument.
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
        // Hands the object out once; further calls give null, which ends the pass.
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

// What the two vector containers share: the write position and the element being read with the
// object that is to be kept in its place.
template <class V> class ClassContainerVectorBase : public ClassContainer
{
public:
    explicit ClassContainerVectorBase(V* vector) : vector(vector) {}
    bool WantsMore() const override { return true; }
    bool IsArray() const override { return true; }
    void SetReplacement(Class* object, Class* with) override
    {
        // Counts just for the element being read at this moment, so calls about other objects,
        // such as nested ones, have no effect.
        if (object == reading)
            replacement = with;
    }

protected:
    ~ClassContainerVectorBase() = default;

    V* vector;
    size_t position = 0;
    Class* reading = nullptr;
    Class* replacement = nullptr;
};

// A vector of objects held by value; every child read appends a new element.
template <class V> class ClassContainerArr final : public ClassContainerVectorBase<V>
{
public:
    using ClassContainerVectorBase<V>::ClassContainerVectorBase;
    Class* Next() override
    {
        // The address points into the vector and becomes invalid when the vector grows or is
        // cleared.
        return this->position < this->vector->size() ? &(*this->vector)[this->position++] : nullptr;
    }
    void Clear() override
    {
        this->vector->clear();
        this->position = 0;
    }
    Class* AddCreated(Serializer& serializer, Class*) override { return ReadNext(serializer); }
    Class* ReadNext(Serializer& serializer) override
    {
        this->vector->emplace_back();
        // The address is taken after the element was appended, since appending may move the whole
        // vector. For the same reason the vector must not change while Serialize runs.
        this->reading = this->replacement = &this->vector->back();
        this->reading->Serialize(serializer);
        Class* result = this->replacement;
        // If a replacement was set, the element just read is removed again and the replacement is
        // returned: a vector of 3 grows to 4 and goes back to 3.
        if (this->replacement != this->reading)
            this->vector->pop_back();
        this->reading = nullptr;
        return result;
    }
};

// A vector of owned pointers to objects of registered classes, each stored under its class name.
template <class V> class ClassContainerPtrArrVariableNames final : public ClassContainerVectorBase<V>
{
public:
    using ClassContainerVectorBase<V>::ClassContainerVectorBase;
    Class* Next() override
    {
        return this->position < this->vector->size() ? (*this->vector)[this->position++] : nullptr;
    }
    void Clear() override
    {
        // The vector owns its objects, so they are deleted before the pointers are dropped.
        for (auto* object : *this->vector)
            delete object;
        this->vector->clear();
        this->position = 0;
    }
    Class* AddCreated(Serializer& serializer, Class* object) override
    {
        this->reading = this->replacement = object;
        object->Serialize(serializer);
        Class* result = this->replacement;
        // The object joins the vector after it was read, and just when nothing replaced it;
        // otherwise it is deleted and the replacement is returned without being stored here. The
        // cast is unchecked, so the namer must create objects of the vector's element type.
        if (this->replacement == object)
            this->vector->push_back(static_cast<typename V::value_type>(object));
        else
            delete object;
        this->reading = nullptr;
        return result;
    }
    // Without a class name there is nothing to tell which class to create, so elements arrive
    // through AddCreated.
    Class* ReadNext(Serializer&) override { return nullptr; }
};

// Stores the elements as children of listName, each under the same itemName. When reading, a list
// that can't be entered empties the vector, and that counts as success unless the serializer
// reports an error.
template <class V>
bool Serializer::SerializeList(const char16_t* listName, const char16_t* itemName, V& vector)
{
    ChildScope scope(*this, listName);
    if (!scope.IsEntered())
    {
        if (IsReading())
            vector.clear();
        return !HasError();
    }
    ClassToNameFix names(itemName);
    ClassContainerArr<V> container(&vector);
    return SerializeObjects(names, container, nullptr);
}
} // namespace morvane::serialize

/*
 * Adapts a serializer base S to an XML tree by overriding its value, child and iteration hooks.
 * They all work on one cursor, which SetCurrentElement must set first. The stacks and the unread
 * map hold plain pointers into the tree, so its nodes must stay alive while these are in use.
 */
#pragma once

// The XML form: members are attributes of the current element, child scopes and list objects are
// child elements. The user owns the document and hands the writer the element of the object.

#include <map>

#include "Libs/xmldata/src/QoXMLData.h"
#include "settings/SerializeClasses.h"

namespace morvane::serialize
{
template <class S> class ToXMLT : public S
{
public:
    explicit ToXMLT(uint8_t mode) : S(mode) {}

    void SetCurrentElement(QoXMLData* element) { current = element; }
    QoXMLData* GetCurrentElement() const { return current; }

    // Drops scopes and walks left open, but keeps the cursor and the unread records.
    void Reset(uint8_t mode) override
    {
        S::Reset(mode);
        elementStack.clear();
        walks.clear();
    }
    int32_t GetKind() const override { return 0; }
    bool SerializeObjects(ClassToName& names, ClassContainer& container, const char16_t* listName) override
    {
        // Tested before S starts, so a missing element gives one error and false.
        if (current == nullptr)
        {
            S::ReportError(0, names.FixedName(), nullptr);
            return false;
        }
        return S::SerializeObjects(names, container, listName);
    }
    void WriteValue(const char16_t* name, const char16_t* text) override;
    void ReadValue(const char16_t* name) override;
    void ListValueNames(qovector<QoString>& names) override;
    void BeginChild(const char16_t* name) override;
    void EndChild() override;
    void BeginChildIteration() override;
    const char16_t* GetCurrentChildName() override;
    bool NextChild(bool matched) override;
    bool EnterCurrentChild() override;
    bool LeaveCurrentChild() override;
    void EndChildIteration() override;
    void* BeginUnreadTracking() override;
    // Erasing an absent key does nothing, so the null from a refused BeginUnreadTracking may be
    // passed.
    void EndUnreadTracking(void* node) override { unread.erase(static_cast<QoXMLData*>(node)); }
    bool HasUnread(void* node) override;
    void GetUnreadValues(void* node, qovector<QoString>* names, qovector<QoString>* texts) override;
    void GetUnreadChildren(void* node, qovector<QoString>* names) override;

private:
    struct Walk
    {
        QoXMLData* element;
        qovector<QoXMLData*> children;
        // May run past the end of children; users compare it with the size first.
        size_t index = 0;
    };
    struct Unread
    {
        qovector<QoXMLData*> attributes;
        qovector<QoXMLData*> elements;
    };
    void MarkRead(QoXMLData* node);

    // Not owned; null until the user sets it.
    QoXMLData* current = nullptr;
    QoString textBuffer;
    // The way back up for BeginChild and EndChild; walks does the same for reading.
    qovector<QoXMLData*> elementStack;
    qovector<Walk> walks;
    std::map<QoXMLData*, Unread> unread;
};
extern template class ToXMLT<Serializer>;
} // namespace morvane::serialize

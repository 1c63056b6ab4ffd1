#pragma once

// The reset form: a reader that finds no value at all, so that every member takes its default.
// Named child scopes are not entered: their members keep their values.

#include "settings/SerializeClasses.h"

namespace morvane::serialize
{
template <class S> class ToClearAllT : public S
{
public:
    ToClearAllT() : S(0) {}
    void Reset(uint8_t mode) override
    {
        if (mode == 0)
            S::Reset(mode);
    }
    int32_t GetKind() const override { return 3; }
    void ReadValue(const char16_t*) override
    {
        this->missing = 1;
        this->currentText = nullptr;
    }
    void WriteValue(const char16_t*, const char16_t*) override {}
    void BeginChild(const char16_t*) override {}
    void EndChild() override {}
    void ListValueNames(qovector<QoString>& names) override { names.clear(); }
    bool EnterChild(const char16_t*) override { return false; }
    void ReadObjects(ClassToName&, ClassContainer& container) override
    {
        if (!container.IsArray())
            if (Class* object = container.Next())
                object->Serialize(*this);
    }
};
extern template class ToClearAllT<Serializer>;
} // namespace morvane::serialize

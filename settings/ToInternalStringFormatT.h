#pragma once

// The flat-text form: one text per object, tokens of a marker unit and a text, no separators.
// U+0001 value name, U+0002 value text, U+0003 child name, U+0004 end of a child. Members equal to
// their defaults are left out, so two objects with the same values give the same text.

#include "settings/SerializeClasses.h"

namespace morvane::serialize
{
template <class S> class ToInternalStringFormatT : public S
{
public:
    explicit ToInternalStringFormatT(uint8_t mode) : S(mode) {}

    // The text to write or read; the user calls ResetText after setting it.
    void SetTarget(QoString* text, long long step)
    {
        target = text;
        growthStep = step;
        ResetText();
    }
    void ResetText();
    bool HasFailed() const { return failed; }

    void Reset(uint8_t mode) override
    {
        S::Reset(mode);
        ResetText();
    }
    int32_t GetKind() const override { return 2; }
    bool ReadsInAnyOrder() const override { return false; }
    void PushReadPosition() override
    {
        if (this->IsReading())
            savedPositions.push_back(position);
    }
    void PopReadPosition() override
    {
        if (this->IsReading() && !savedPositions.empty())
        {
            position = savedPositions.back();
            savedPositions.pop_back();
        }
    }
    void WriteValue(const char16_t* name, const char16_t* text) override
    {
        AppendToken(u'\x01', name);
        AppendToken(u'\x02', text);
    }
    void BeginChild(const char16_t* name) override
    {
        AppendToken(u'\x03', name);
        childStarts.push_back(position);
    }
    void EndChild() override;
    void ReadValue(const char16_t* name) override;
    const char16_t* GetCurrentChildName() override;
    bool NextChild(bool matched) override
    {
        if (matched)
            return true;
        position = tokenStart;
        return false;
    }
    bool LeaveCurrentChild() override;
    void ListValueNames(qovector<QoString>& names) override;

private:
    // The marker of the token at the position (0 for none), its text in tokenText.
    char16_t ReadToken();
    void AppendToken(char16_t marker, const char16_t* text);
    void Grow(long long need);

    QoString* target = nullptr;
    long long position = 0;
    long long tokenStart = 0;
    long long length = 0;
    long long growthStep = 0;
    bool failed = false;
    QoString tokenText;
    qovector<long long> childStarts;
    qovector<long long> savedPositions;
};
extern template class ToInternalStringFormatT<Serializer>;
} // namespace morvane::serialize

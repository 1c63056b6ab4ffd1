#include "Libs/xmldata/src/QoXMLDataLocation.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

// Locations are compared in tight loops over a list, so a step must stay four plain fields.
static_assert(sizeof(QoXMLDataLocationStep) == 24);

namespace
{
std::u16string_view TextOf(const char16_t* text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}
} // namespace

QoXMLDataLocation::QoXMLDataLocation(const char16_t* name, int64_t position, int64_t length)
    : name(name), position(position), length(length)
{
}

QoXMLDataLocation::~QoXMLDataLocation() = default;

bool QoXMLDataLocation::Equals(const QoXMLDataLocation& other) const
{
    if (this == &other)
        return true;
    // The steps mostly tell two locations apart before the names are read as texts.
    return steps == other.steps && (name == other.name || TextOf(name) == TextOf(other.name));
}

void QoXMLDataLocation::AddStep(const QoXMLDataLocationStep& step)
{
    steps.push_back(step);
}

QoXMLDataLocation QoXMLDataLocation::Prefix(size_t count) const
{
    QoXMLDataLocation prefix(name, position, length);
    if (count > steps.size())
        count = steps.size();
    prefix.steps.assign(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(count));
    return prefix;
}

void QoXMLDataLocation::ResizeSteps(size_t count)
{
    steps.resize(count, QoXMLDataLocationStep{nullptr, nullptr, 0, 0});
}

void QoXMLDataLocation::ReverseSteps()
{
    std::reverse(steps.begin(), steps.end());
}

const QoXMLDataLocation& QoXMLDataLocation::GetEmpty()
{
    static const QoXMLDataLocation empty;
    return empty;
}

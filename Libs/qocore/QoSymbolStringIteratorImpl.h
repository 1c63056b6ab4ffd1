#pragma once

// Walks the white-space separated tokens of a string symbol (separators: space, line feed,
// carriage return, tab).

#include <cstdint>

#include "Libs/qocore/QoSymbol.h"

class QoSymbolStringImpl;

class QoSymbolStringIteratorImpl : public QoSymbolIteratorImpl
{
public:
    // Holds a reference to the string.
    explicit QoSymbolStringIteratorImpl(QoSymbolStringImpl* string);
    ~QoSymbolStringIteratorImpl() override;

    void Reset() override;
    bool AtEnd() const override { return position == length; }
    void Next() override;
    // The current token as a copy string, kept in one symbol that every string iterator shares
    // and replaces on each call: valid until the next GetCurrent of any string iterator.
    const QoSymbol& GetCurrent() const override;
    // The empty symbol.
    QoSymbol& GetContainer(QoSymbol& out) const override;

private:
    QoSymbolStringImpl* string;
    const char16_t* chars;
    uint64_t position = 0; // start of the current token
    uint64_t tokenLength = 0;
    uint64_t length;
};

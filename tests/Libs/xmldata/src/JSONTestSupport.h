/*
 * Turns UTF-16 text into a tree through the scanner driver, and turns trees and text back into
 * UTF-8 strings that a test can compare or print. Parse wraps its input with BufferOver and hands
 * the target node to the driver, and Dump then walks that node's children, passing names and texts
 * through Narrow. DecodeUTF8 goes the other way and checks its input, where Narrow accepts
 * whatever units it gets.
 */
#pragma once

// Helpers of the JSON tests: documents that clean up after themselves, a parse over a text, a
// compact rendering of a tree and UTF-8 conversion for messages and suite files.

#include <memory>
#include <string>

#include "Libs/xmldata/src/QoFrameBufferMemoryImpl.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataInitializer.h"
#include "Libs/xmldata/src/QoXMLDataXMLDocStruct.h"
#include "Libs/xmldata/src/QoXMLScannerDriver.h"
#include "tests/support/NodeHolder.h"

namespace JSONTest
{
using ::DeleteNode;
using ::NewDocument;
using ::NodeHolder;

inline QoTextFrameBuffer BufferOver(const std::u16string& text)
{
    return QoTextFrameBuffer(new QoFrameBufferMemoryImpl<char16_t>(text.data(), text.size(), true));
}

inline bool Parse(QoXMLScannerDriver& driver, const char16_t* text, QoXMLData* target)
{
    // The pointer converts to a temporary u16string that lives until this full expression ends, so
    // its units outlast the whole ParseJSON call. The text must be non-null and ends at its first
    // zero unit.
    return driver.ParseJSON(BufferOver(text), target, false);
}

inline std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t c = text[i];
        // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. An unpaired surrogate keeps its value and takes the three-byte branch, which
        // yields bytes that DecodeUTF8 rejects.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::string Narrow(const char16_t* text)
{
    return Narrow(std::u16string_view(text ? text : u""));
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
inline bool DecodeUTF8(const std::string& bytes, std::u16string& out)
{
    // On failure, out keeps the units decoded before the bad sequence.
    out.clear();
    for (size_t i = 0; i < bytes.size();)
    {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        uint32_t c = 0;
        uint32_t min = 0;
        if (b < 0x80)
            c = b, extra = 0;
        else if ((b & 0xE0) == 0xC0)
            c = b & 0x1F, extra = 1, min = 0x80;
        else if ((b & 0xF0) == 0xE0)
            c = b & 0x0F, extra = 2, min = 0x800;
        else if ((b & 0xF8) == 0xF0)
            c = b & 0x07, extra = 3, min = 0x10000;
        else
            return false;
        // A sequence cut off by the end of the input fails here, before the loop reads past the
        // last byte.
        if (i + extra >= bytes.size() && extra > 0)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        // The minimum catches overlong forms: C0 AF decodes to 0x2F, below 0x80.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        if (c >= 0x10000)
        {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
        {
            out += static_cast<char16_t>(c);
        }
        i += 1 + extra;
    }
    return true;
}

// name=text for a leaf, name{children} for a node with children, "_" for the empty name; siblings
// separated by one blank.
inline std::string Dump(const QoXMLData* node)
{
    // The node's own name is not written, and a node without children gives an empty string.
    std::string out;
    for (QoXMLDataChildPos pos = node->BeginChildren(); pos != nullptr && pos != node->EndChildren();
         pos = pos->next)
    {
        const QoXMLData* child = pos->node;
        if (!out.empty())
            out += ' ';
        const char16_t* name = child->GetName();
        out += (name == nullptr || *name == 0) ? std::string("_") : Narrow(name);
        // Text of a child that has children is left out. A leaf a with text 1 beside b holding a
        // leaf c with text 2 gives "a=1 b{c=2}".
        if (child->HasChildren())
            out += "{" + Dump(child) + "}";
        else
            out += "=" + Narrow(child->GetText());
    }
    return out;
}
} // namespace JSONTest

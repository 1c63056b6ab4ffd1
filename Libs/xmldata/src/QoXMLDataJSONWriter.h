#pragma once

// Writes a data tree of the shape the JSON data builder makes back as JSON text, a piece at a time:
// each Generate call fills the caller's array as far as it goes and the next call continues exactly
// where the last one stopped, so the text does not depend on the size of the arrays.
//
// The tree does not record JSON kinds; they are recovered from it: a run of siblings with the same
// name is an array, an element with children an object, and the text of a leaf decides between
// number, literal, null and string. Every node on the path to the node being written has a frame;
// its step function writes one part of the node (separator, name, value) in stages. A stage that
// finds the array full is run again by the next call, skipping the units it had already produced.
// Line breaks are one carriage return, and each open level indents by one tab.

#include <cstdint>
#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"

class QoXMLData;
class QoXMLDataJSONWriter;

struct QoXMLDataJSONWriterFrame;
using QoXMLDataJSONWriterStep = bool (QoXMLDataJSONWriter::*)(QoXMLDataJSONWriterFrame& frame);

struct QoXMLDataJSONWriterFrame
{
    QoXMLDataChildPos childPos = nullptr;
    QoXMLData* node = nullptr;
    int32_t stage = 0;
    QoXMLDataJSONWriterStep current = nullptr;
    QoXMLDataJSONWriterStep next = nullptr;
    QoXMLDataJSONWriterStep value = nullptr;
    QoString text;
    int64_t written = 0;
    int64_t skip = 0;
    bool hasChildren = false;
    bool childStarted = false;
    int32_t sameNameCache = 2;    // 2 not known yet, 1 all siblings share the node's name, 0 not
    int32_t childrenSameName = 2; // the same for this node's children among themselves
    bool inArray = false;
    bool firstOfArray = false;
    bool lastOfArray = false;
    bool previousSame = false;
    bool quoted = false;
};

class QoXMLDataJSONWriter
{
public:
    // A writer over root (may be null: an empty text).
    static std::unique_ptr<QoXMLDataJSONWriter> Create(QoXMLData* root);

    // Names and texts are XML text and are turned into JSON escapes (off for trees the JSON builder
    // made without conversion).
    void SetConvert(bool on) { convert = on; }
    // Nothing is written: the source ranges that the normal text would have are stored into the
    // nodes. value is kept for the caller.
    void SetPositionsOnly(bool on, int64_t value)
    {
        positionsOnly = on;
        positionsValue = value;
    }
    bool IsPositionsOnly() const { return positionsOnly; }
    // Starts the text again from the beginning; a non-null root replaces the current one.
    void Reset(QoXMLData* newRoot);
    // Writes up to capacity units; 0 when the text is finished (in positions-only mode one call
    // runs the whole tree and answers 0).
    uint64_t Generate(char16_t* output, uint64_t capacity);
    bool IsFinished() const { return frames.empty(); }

    // Whether the whole text reads as a JSON number, optionally after leading white space.
    static bool IsJSONNumber(const char16_t* text, bool leadingWhitespace);
    // The JSON form of an XML text: entity and character references resolved, JSON escapes added.
    static void XMLTextToJSON(const char16_t* text, QoString& out);

private:
    QoXMLDataJSONWriter() = default;

    void PushRoot();
    // entry is the node's entry in its parent's list (null: looked up).
    void InitFrame(QoXMLData* node, bool followsSibling, QoXMLDataChildPos entry);
    void ComputeArrayFlags(QoXMLDataJSONWriterFrame& frame, QoXMLDataChildPos entry);
    bool AllSiblingsHaveSameName(QoXMLDataJSONWriterFrame& frame);
    static bool HaveSameName(const QoXMLData* a, const QoXMLData* b);
    QoXMLDataJSONWriterStep ChooseValueWriter(QoXMLDataJSONWriterFrame& frame, const char16_t* text);
    // Pushes the frame of the next child; false when there is none left.
    bool PushNextChild(QoXMLDataJSONWriterFrame& frame);
    void Pop();

    // Writing: true when the output array filled up before the text ended.
    bool Write(QoXMLDataJSONWriterFrame& frame, const char16_t* text, int64_t length);
    bool Write(QoXMLDataJSONWriterFrame& frame, const char16_t* text);
    bool WriteIndentation(QoXMLDataJSONWriterFrame& frame);
    void Indent();
    void Dedent();
    // The name or text as written: as stored, or converted into the scratch text.
    const char16_t* OutputText(const char16_t* text);
    void StoreStart(QoXMLData* node);
    void StoreEnd(QoXMLData* node);

    bool WriteSeparator(QoXMLDataJSONWriterFrame& frame);
    bool WriteMemberName(QoXMLDataJSONWriterFrame& frame);
    bool WriteArrayStart(QoXMLDataJSONWriterFrame& frame);
    bool WriteObject(QoXMLDataJSONWriterFrame& frame);
    bool WriteSequence(QoXMLDataJSONWriterFrame& frame);
    bool WriteLiteral(QoXMLDataJSONWriterFrame& frame);
    bool WriteString(QoXMLDataJSONWriterFrame& frame);
    bool WriteNull(QoXMLDataJSONWriterFrame& frame);
    bool SkipNode(QoXMLDataJSONWriterFrame& frame);
    // The closing bracket of an array, for the last node of one; runs in two stages from base.
    bool WriteArrayEnd(QoXMLDataJSONWriterFrame& frame, int32_t base);

    std::vector<std::unique_ptr<QoXMLDataJSONWriterFrame>> frames;
    QoXMLData* root = nullptr;
    char16_t* outCursor = nullptr;
    char16_t* outEnd = nullptr;
    QoString scratch;
    bool convert = false;
    bool positionsOnly = false;
    int64_t positionsValue = 0;
    int64_t counter = 0;
    QoString indentation;
};

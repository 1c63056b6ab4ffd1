#pragma once

// Lazily scanned JSON texts. Every value is an element named after its kind ("object", "array",
// "string", "number", "bool", "null"); a member's key is the attribute "name" of its value's element,
// and a scalar member's text a text child after it (an array item's text is the element's own). The
// children of a container are read one step at a time when a walk asks for them, and a child that the
// walk leaves is deleted and replaced in its slot by the next one. After the root only white space may
// follow: leaving the root checks it. Steps and deletions never recurse, so deep nesting costs no
// stack.

#include <cstdint>
#include <vector>

#include "Libs/QoXMLScanner/generated/QoXMLScannerState.h"
#include "Libs/QoXMLScanner/src/QoXMLScannerPullXMLData.h"
#include "Libs/xmldata/src/QoXMLScannerJSONXMLBuilderBase.h"

class QoXMLScannerJSONPullXMLDataDocStruct;

class QoXMLScannerJSONPullXMLDataElement : private QoXMLScannerPullXMLDataStrings, public QoXMLDataElement
{
public:
    QO_PULL_NODE_STORAGE
    enum : uint8_t
    {
        FlagObject = 1,   // its children are members
        FlagMember = 2,   // it is a member of an object
        FlagComplete = 4, // no children are left to read
    };

    explicit QoXMLScannerJSONPullXMLDataElement(QoXMLScannerJSONPullXMLDataDocStruct* document);
    ~QoXMLScannerJSONPullXMLDataElement() override;

    bool IsLazyJSONNode() const override { return true; }
    bool HasChildren() const override;
    const char16_t* GetText() const override;
    bool HasText() const override;
    bool HasContent() const override;
    QoXMLDataChildPos BeginChildren() const override;
    QoXMLDataKindIterator BeginChildrenOfKind(int32_t kind) const override;
    long long CountChildrenOfKind(int32_t kind) const override;
    bool ReleaseAfterVisit(QoXMLData** slot) override;
    void UnloadScannedContent() override;
    // Restarts the content of a container: its children are read again from its opening bracket.
    void AttachScanContext(void* validationContext) override;
    const char16_t* GetValue() override { return GetText(); }
    QoXMLData* Clone(bool dropViewState) const override;

    // The builder's part.
    void SetKind(const char16_t* kindName, uint8_t flag);
    void SetOwnText(const QoString& text);
    void SetDepth(uint32_t newDepth) { depth = newDepth; }
    void SetFlag(uint8_t flag) { flags = static_cast<uint8_t>(flags | flag); }
    void SetUnscanned() { childrenScanned = false; }
    void SetContentStart(uint64_t position) { contentStart = position; }
    uint8_t GetFlags() const { return flags; }
    // Whether the input has passed the end of the value.
    bool IsFinished() const;

private:
    friend class QoXMLScannerJSONPullXMLDataDocStruct;
    void EnsureScanned() const;

    QoXMLScannerJSONPullXMLDataDocStruct* document;
    QoXMLDataChildPos parked = nullptr;
    uint32_t depth = 0;
    // Just after the opening bracket: where a restart reads again.
    uint64_t contentStart = 0;
    uint8_t flags = 0;
    // Set until the step that made the element is over.
    bool childrenScanned = true;
};

// The text of a scalar member: a plain leaf that keeps its text.
class QoXMLScannerJSONPullXMLDataText : private QoXMLScannerPullXMLDataStrings, public QoXMLDataText
{
public:
    QO_PULL_NODE_STORAGE
    void SetOwnText(const QoString& text)
    {
        ownText = text;
        SetTextPointer(ownText.c_str());
    }
    QoXMLData* Clone(bool dropViewState) const override
    {
        QoXMLData* copy = QoXMLDataText::Clone(dropViewState);
        copy->SetTextN(GetText(), TextLength(GetText()));
        return copy;
    }
};

using QoXMLScannerJSONPullXMLDataAttr = QoXMLScannerPullXMLDataAttr;

class QoXMLScannerJSONPullXMLDataBuilder : public QoXMLScannerJSONXMLBuilderBase
{
public:
    QoXMLScannerJSONPullXMLDataBuilder(QoXMLScannerJSONPullXMLDataDocStruct* document, bool keyExpected)
        : document(document), keyExpected(keyExpected)
    {
    }
    ~QoXMLScannerJSONPullXMLDataBuilder() override;

    void OnJSONArrayItems(QoXMLScannerState* state, uint64_t* position) override;
    void OnJSONObjectMembers(QoXMLScannerState* state, uint64_t* position) override;
    void OnJSONBoolean(QoXMLScannerState* state, uint64_t* position) override;
    void OnJSONNull(QoXMLScannerState* state, uint64_t* position) override;
    void OnJSONNumber(QoXMLScannerState* state, uint64_t* position) override;
    void OnJSONString(QoXMLScannerState* state, uint64_t* position) override;

    // The node made in this step; the builder forgets it.
    QoXMLScannerJSONPullXMLDataElement* TakeNode();

private:
    QoXMLScannerJSONPullXMLDataElement* Node();
    void OpenContainer(const char16_t* kindName, bool object);
    void PlaceText(const QoString& text);
    static QoString CopyTokenText(QoXMLScannerState* state);

    QoXMLScannerJSONPullXMLDataDocStruct* document;
    QoXMLScannerJSONPullXMLDataElement* node = nullptr;
    bool keyExpected;
    bool textAsChild = false;
    bool containerOpened = false;
};

class QoXMLScannerJSONPullXMLDataDocStruct : public QoXMLDataXMLDocStruct
{
public:
    explicit QoXMLScannerJSONPullXMLDataDocStruct(const QoTextFrameBuffer& input);
    ~QoXMLScannerJSONPullXMLDataDocStruct() override;

    // Reads the root's opening bracket; false with the failure in error.
    bool Open(QoXMLScannerError& error);
    // The next child of the innermost open container, or null when the step closed it.
    QoXMLScannerJSONPullXMLDataElement* ScanNext();
    bool LeaveChild(QoXMLScannerJSONPullXMLDataElement* child, QoXMLData** slot);
    void SkipContentOf(QoXMLScannerJSONPullXMLDataElement* element);
    // Leaving the root: the rest of the text must be white space.
    void CheckAfterRoot();
    // Back to the container's content start; the open containers are it and its ancestors.
    void RestartAt(QoXMLScannerJSONPullXMLDataElement* element);
    // Restarts the root's content.
    void AttachScanContext(void* validationContext) override;

    // The builder's part: a container begins; its element records the new depth.
    uint32_t OpenContainer(bool object);
    uint32_t GetDepth() const { return static_cast<uint32_t>(open.size()); }

    // Deletes a node and the chain of elements below it one by one, without recursion.
    static void DeleteDeep(QoXMLData* node);
    // Deletes the content of a container the same way; attributes and the member text stay.
    static void DropContent(QoXMLData* node);

private:
    struct OpenContainerRecord
    {
        bool object;
        bool started;
    };
    [[noreturn]] void ThrowFailure(int32_t production);

    QoRefHandle<QoFrameBufferCachedImpl<char16_t>> input;
    QoXMLScannerState state;
    uint64_t resume = 0;
    std::vector<OpenContainerRecord> open;
    QoXMLScannerJSONPullXMLDataElement* root = nullptr;
    QoXMLDataChildPos parked = nullptr;
    bool rootChecked = false;
};

#pragma once

// QoXMLDataFinder: writes a data tree back as XML text a piece at a time. Each Match fills as much of
// the caller's array as it can and the next one continues exactly there, so a text of any size goes
// through a fixed window. While writing it sets every visited node's source range to the offsets of
// its text in the generated output. The tree must not change between two Match calls; Reset starts
// over.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"
#include "Libs/xmldata/src/QoXMLDataChildList.h"
#include "Libs/xmldata/src/QoXMLDataInfosetIterator.h"
#include "Libs/xmldata/src/QoXMLDataTextOptions.h"

class QoXMLData;

class QoXMLDataFinder
{
public:
    // A generator over the root (or none yet), options applied; null when memory runs out.
    static QoXMLDataFinder* Create(QoXMLData* root, const QoXMLDataTextOptions& options);
    static void Destroy(QoXMLDataFinder* finder);

    void SetOptions(const QoXMLDataTextOptions& options);
    // Starts the text from the beginning again; a given root replaces the current one.
    void Reset(QoXMLData* root);
    // Writes up to capacity units into out; the number written, 0 once the tree is finished (or for a
    // capacity of 0).
    uint64_t Match(char16_t* out, uint64_t capacity);

    QoXMLData* GetRoot() const noexcept { return root; }
    // Units written since the last Reset.
    uint64_t GetCount() const noexcept { return count; }

    QoXMLDataFinder(const QoXMLDataFinder&) = delete;
    QoXMLDataFinder& operator=(const QoXMLDataFinder&) = delete;

private:
    // One node on the path from the root to the node being written.
    struct Frame
    {
        QoXMLData* node = nullptr;
        QoXMLData* parent = nullptr;
        // Entries of the siblings around this node in the parent's list (null or the end when none).
        QoXMLDataChildPos previous = nullptr;
        QoXMLDataChildPos next = nullptr;
        // The walk over this node's children, and the entry pushed last.
        QoXMLDataChildPos child = nullptr;
        QoXMLDataChildPos lastChild = nullptr;
        // In information-set mode the children come from this walk instead.
        QoXMLDataInfosetIterator walk;
        // Where the copy of the current piece stands; null between pieces.
        const char16_t* cursor = nullptr;
        uint64_t start = 0;
        uint64_t indentLeft = 0;
        uint64_t depth = 0;
        uint64_t increment = 1;
        int32_t state = 0;
        int32_t kind = 0;
        uint8_t bits = 0;
    };

    enum Result
    {
        Continue,
        Full,
        Pushed,
    };

    QoXMLDataFinder() = default;
    ~QoXMLDataFinder() = default;

    void PushFrame(QoXMLData* node, QoXMLDataChildPos previous, QoXMLDataChildPos next);
    // Pushes the frame of the next child of the walk and steps the walk on.
    Result PushNextChild(Frame& frame);
    Result Step(Frame& frame);
    Result Write(Frame& frame);
    Result WriteElement(Frame& frame);
    Result WriteAttribute(Frame& frame);
    Result WriteDoctype(Frame& frame);
    Result WriteElementDecl(Frame& frame);
    Result WriteAttlist(Frame& frame);
    Result WriteAttlistDefinition(Frame& frame);
    // Writes the pieces of a simple node: a literal before, the name, a literal, the text, a literal after.
    Result WriteLeaf(Frame& frame, const char16_t* before, bool withName, const char16_t* between,
                     const char16_t* text, const char16_t* after);

    // Copy routines: they continue from the frame's cursor and answer false when the output filled up
    // first. Literals are copied as they are; names and texts with each line end as one line break.
    bool Put(Frame& frame, const char16_t* literal);
    bool PutText(Frame& frame, const char16_t* text);
    // The text escaped for the information set (quotes and the extra characters as references).
    bool PutEscaped(Frame& frame, const char16_t* raw, bool quotes, const char16_t* extraChars);
    bool IsUnformattedName(const char16_t* name) const;
    bool IsCharacterData(const Frame& frame, const QoXMLData* child) const;
    // The child walk of a frame, by the child list or, in information-set mode, by the walk.
    bool ChildDone(const Frame& frame) const;
    QoXMLData* CurrentChild(const Frame& frame) const;
    void SkipChild(Frame& frame);

    qovector<Frame> frames;
    QoXMLData* root = nullptr;
    char16_t* out = nullptr;
    char16_t* outEnd = nullptr;
    QoString lineBreak;
    QoString indentation;
    QoString scratch;
    uint64_t count = 0;
    qovector<QoString> names;
    uint8_t flags = 0;
    // Whether the attribute-list declaration being written has definitions so far.
    bool attlistHasPieces = false;
    // The unit written last (0 at the start): a piece that needs a separator before it looks here.
    char16_t lastUnit = 0;
};

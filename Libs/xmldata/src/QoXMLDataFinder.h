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

    struct Frame;

private:
    QoXMLDataFinder() = default;
    ~QoXMLDataFinder() = default;

    void PushFrame(QoXMLData* node, Frame* parentFrame, QoXMLDataChildPos previous, QoXMLDataChildPos next);
    // Writer results.
    enum Result
    {
        Continue = 0,
        Full = 1,
        Pushed = 2,
    };
    Result Step(Frame& frame);
    Result Write(Frame& frame);
    Result WriteElement(Frame& frame);
    Result WriteDoctype(Frame& frame);
    Result WriteElementDecl(Frame& frame);
    Result WriteAttlist(Frame& frame);
    Result WriteSimple(Frame& frame);
    // Copies the text from the frame's cursor on; false when the output filled up first.
    bool CopyPlain(Frame& frame);
    bool CopyLineEnds(Frame& frame);
    bool Put(Frame& frame, const char16_t* literal);
    bool PutText(Frame& frame, const char16_t* text);
    bool PutEscaped(Frame& frame, const char16_t* raw, bool quotes);
    bool IsUnformattedName(const char16_t* name) const;

    qovector<Frame*> frames;
    QoXMLData* root = nullptr;
    char16_t* out = nullptr;
    char16_t* outEnd = nullptr;
    QoString lineBreak;
    QoString indentation;
    QoString scratch;
    uint64_t count = 0;
    qovector<QoString> names;
    uint8_t flags = 0;
    // A CR written as the end of a text: an LF starting the next piece of that text belongs to it.
    bool pendingCR = false;
};

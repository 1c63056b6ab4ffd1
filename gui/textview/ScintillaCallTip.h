#pragma once

// The call tip that the text view holds for its editor. The plain tip shows nothing; the XQuery tip
// shows the signatures of a built-in function once its opening parenthesis is typed, one at a time
// with a counter when there are several, and a click on the tip shows the next one.

#include <cstdint>
#include <map>
#include <string_view>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"

class ScintillaAccessor;

class ScintillaCallTip
{
public:
    ScintillaCallTip() = default;
    ScintillaCallTip(const ScintillaCallTip&) = delete;
    ScintillaCallTip& operator=(const ScintillaCallTip&) = delete;
    virtual ~ScintillaCallTip() = default;

    // Keeps the accessor (not owned) and loads the table; the only place the accessor is set.
    void Attach(ScintillaAccessor* editor);

    // The editor styled a range.
    virtual void OnStyled() {}
    // A click on the shown tip.
    virtual void OnTipClicked(bool /*backwards*/) {}
    virtual void LoadSignatures() { table.clear(); }
    virtual QoString GetText() const { return QoString(); }

    // Function names ordered by their UTF-16 units as unsigned numbers; signatures of one name in the
    // order they were added.
    struct NameOrder
    {
        bool operator()(const QoString& a, const QoString& b) const { return a.View() < b.View(); }
    };
    using SignatureTable = std::multimap<QoString, QoString, NameOrder>;

    const SignatureTable& GetTable() const { return table; }
    const qovector<QoString>& GetOffered() const { return offered; }
    int32_t GetIndex() const { return index; }
    ScintillaAccessor* GetAccessor() const { return accessor; }
    // The tip's text for the signature at the index: the signature alone, or with several on offer
    // the down-arrow mark, the counter and the signature. Empty when nothing is on offer.
    QoString FormatTip() const;

protected:
    void AddSignature(std::u16string_view name, std::u16string_view signature);

    ScintillaAccessor* accessor = nullptr;
    SignatureTable table;
    qovector<QoString> offered;
    int32_t index = 0;
};

class ScintillaCallTipXQuery : public ScintillaCallTip
{
public:
    static constexpr int FunctionStyle = 22;

    void OnStyled() override;
    void OnTipClicked(bool backwards) override;
    void LoadSignatures() override;

    // The function-styled name that stands before the parenthesis left of caret (blanks in the
    // default style skipped); empty when there is none.
    QoString FindNameBefore(int64_t caret) const;
};

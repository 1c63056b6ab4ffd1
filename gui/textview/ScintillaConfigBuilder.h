#pragma once

// The set-up of one editing component for one language: the common appearance, the view settings,
// the lexer with its keyword lists and properties, and the style colours from the user's colour
// settings. A builder listens to its colour group and applies the colours again when they change.

#include <cstdint>

#include "Libs/qocore/QoString.h"
#include "Libs/qocore/qocontainers.h"
#include "settings/QoSettings.h"

class QoXMLTextViewSettings;
class QoTextViewColorSettings;

// What a builder needs of the editor it configures: the one message path and the margin operations
// of the editor's accessor. Texts (keywords, properties) go as UTF-8, the component's own form.
class ScintillaConfigTarget
{
public:
    virtual ~ScintillaConfigTarget() = default;
    virtual int64_t Send(uint32_t message, uint64_t wParam, int64_t lParam) = 0;
    virtual const QoXMLTextViewSettings& GetViewSettings() const = 0;
    virtual void ShowLineNumberMargin() = 0;
    virtual void ShowBookmarkMargin() = 0;
    virtual void ShowFoldMargin() = 0;
    // Shows every line and marks every fold expanded.
    virtual void ExpandAll() = 0;
    // The line end that Enter makes: the one the text already uses (0 CR LF, 1 CR, 2 LF).
    virtual int32_t GetLineEndMode() { return 2; }
    // One of the program's own lexers: the component leaves styling to its container, which runs
    // the lexer of that identifier (none for the catalogued ones without a body).
    virtual void SetProgramLexer(int identifier)
    {
        (void)identifier;
        Send(4001, 0, 0); // the container lexer
    }
    // A standard lexer whose fold is the program's: the component colours, the program folds.
    virtual void SetProgramFold(int identifier) { (void)identifier; }
};

class ScintillaConfigBuilder : public QoSettingsUpdateReceiver
{
public:
    static constexpr int KeywordListCount = 8;

    explicit ScintillaConfigBuilder(bool useTextViewBackColor);
    ~ScintillaConfigBuilder() override = default;
    ScintillaConfigBuilder(const ScintillaConfigBuilder&) = delete;
    ScintillaConfigBuilder& operator=(const ScintillaConfigBuilder&) = delete;

    void SettingsUpdated() override { OnSettingsChanged(); }
    virtual void OnSettingsChanged();
    virtual void SetLexer();
    virtual void SetProperties() {}
    virtual void ApplyColours();
    virtual void ApplyPlainColours();
    virtual void SetKeywords() {}
    virtual QoString GetKeywordText(int index) const;
    virtual qovector<QoString> GetKeywordList(int index) const;
    virtual void SetKeywordText(int /*index*/, const QoString& /*text*/) {}

    // The common set-up; keeps the target.
    void Attach(ScintillaConfigTarget* target);
    void ApplyViewSettings();
    // Gives the fixed styles (all styles when all is set or the user asks for it) the text view's
    // background; true when that one colour now covers every style.
    bool ApplyTextViewBackColor(bool all);

    int GetLexerId() const { return lexerId; }
    bool AreColoursOn() const { return coloursOn; }
    bool UsesTextViewBackColor() const { return useTextViewBackColor; }

protected:
    // One style's colours: the group entry of its foreground and background, or -1 for black on
    // the base colour.
    struct StyleColour
    {
        int style;
        int entry;
    };
    ScintillaConfigBuilder(bool useTextViewBackColor, int lexerId);
    int64_t Send(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0);
    void SendText(uint32_t message, uint64_t wParam, const QoString& text);
    void SetProperty(const char* name, const char* value);
    // Stores a keyword text, splits it into its words and sends it.
    void StoreKeywords(int index, const QoString& text, bool send = true);
    // Foregrounds by the table, then the background rule with the table's backgrounds.
    void ApplyStyleTable(QoTextViewColorSettings& group, const StyleColour* table, size_t count);
    // Black foregrounds for the styles; with backgrounds, the background rule with the base colour.
    void ApplyBlack(const int* styles, size_t count, bool backgrounds);
    // The background of style 0 and of the plain styles: the text view's when used, else white.
    uint32_t GetBaseColour() const;

    ScintillaConfigTarget* target = nullptr;
    QoString keywordTexts[KeywordListCount];
    qovector<QoString> keywordLists[KeywordListCount];
    bool coloursOn = true;
    bool useTextViewBackColor;
    int lexerId;
};

class ScintillaConfigBuilderXML : public ScintillaConfigBuilder
{
public:
    explicit ScintillaConfigBuilderXML(bool useTextViewBackColor)
        : ScintillaConfigBuilderXML(useTextViewBackColor, 54)
    {
    }
    void SetProperties() override;
    void ApplyColours() override;
    void ApplyPlainColours() override;

protected:
    ScintillaConfigBuilderXML(bool useTextViewBackColor, int lexerId);
};

class ScintillaConfigBuilderXMLNoFold : public ScintillaConfigBuilderXML
{
public:
    explicit ScintillaConfigBuilderXMLNoFold(bool useTextViewBackColor)
        : ScintillaConfigBuilderXML(useTextViewBackColor, 55)
    {
    }
    void SetProperties() override {}
};

class ScintillaConfigBuilderXQuery : public ScintillaConfigBuilder
{
public:
    explicit ScintillaConfigBuilderXQuery(bool useTextViewBackColor);
    void SetProperties() override;
    void ApplyColours() override;
    void ApplyPlainColours() override;
    void SetKeywords() override;
    void SetKeywordText(int index, const QoString& text) override;
};

class ScintillaConfigBuilderCSS : public ScintillaConfigBuilder
{
public:
    explicit ScintillaConfigBuilderCSS(bool useTextViewBackColor);
    void SetProperties() override;
    void ApplyColours() override;
    void ApplyPlainColours() override;
    void SetKeywords() override;
};

class ScintillaConfigBuilderCSS3 : public ScintillaConfigBuilderCSS
{
public:
    explicit ScintillaConfigBuilderCSS3(bool useTextViewBackColor)
        : ScintillaConfigBuilderCSS(useTextViewBackColor)
    {
    }
    void SetKeywords() override;
};

class ScintillaConfigBuilderJS : public ScintillaConfigBuilder
{
public:
    explicit ScintillaConfigBuilderJS(bool useTextViewBackColor)
        : ScintillaConfigBuilder(useTextViewBackColor, 3)
    {
    }
    void SetProperties() override;
    void ApplyColours() override;
    void ApplyPlainColours() override;
    void SetKeywords() override;

protected:
    void ApplyCppColours();
    void ApplyCppPlainColours();
};

class ScintillaConfigBuilderJSON : public ScintillaConfigBuilder
{
public:
    explicit ScintillaConfigBuilderJSON(bool useTextViewBackColor);
    void SetProperties() override;
    void ApplyColours() override;
    void ApplyPlainColours() override;
    void SetKeywords() override;
};

class ScintillaConfigBuilderCPP : public ScintillaConfigBuilderJS
{
public:
    explicit ScintillaConfigBuilderCPP(bool useTextViewBackColor);
    void ApplyColours() override;
    void ApplyPlainColours() override;
    void SetKeywords() override;
};

#pragma once

// The seven kinds of boxes of the detail diagram: each adds its outline, its symbol and a few rows
// to the common item view.

#include "rdf/views/QoRDFView_RelDispVB_Common.h"

class QoRDFView_RelDispVB_Class : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    void DrawOutline(CDC* dc, const RECT& rect) override;
};

// Properties, also a property inside a restriction (drawn as "restr. " with its cardinalities).
class QoRDFView_RelDispVB_Property : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    bool HasDataTip(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point) override;
    bool GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point, QoString& text,
                        QoString& title, int& icon, COLORREF& textColor, COLORREF& backColor) override;
    bool OnLButtonDown(QoRelDispItem item, UINT flags, POINT point) override;
    RECT GetCellMargins(QoRelDispItem item, const QoRelDispCell& cell) override;
    int GetImageExtent(QoRelDispItem item, const QoRelDispCell& cell) override;
    void DrawOutline(CDC* dc, const RECT& rect) override;
    void DrawDecoration(CDC* dc, ItemData* data, POINT origin) override;
    bool GetTypeText(const QoRDFGUINode& node, QoString& text) override;
    int32_t CountExtraCells(const QoRDFGUINode& node) override;
    void LayoutExtraRows(const QoRDFGUINode& node, LayoutState& state) override;
    void GetCardinalityTexts(const QoRDFGUINode& node, QoString& minimum, QoString& maximum) override;
    // The characteristic row (11 to 14) of the icon under the point; -1 for none.
    virtual int32_t GetCharacteristicAt(ItemData* data, POINT point);
    // The 8 x 8 icon of a characteristic row, in its "_DISABLED" form when the property has it.
    HICON GetCharacteristicIcon(int32_t row, bool set) const;
};

class QoRDFView_RelDispVB_Literal : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    // The icon of the literal's top line: with a datatype or with a language.
    HICON GetLiteralIcon(bool typed) const;
    bool OnLButtonDown(QoRelDispItem item, UINT flags, POINT point) override;
    int GetCellElementKind(const QoRDFGUINode& node, const QoRelDispCell& cell) override;
    void CommitCellText(const QoRDFGUINode& node, const QoRelDispCell& cell, const QoString& text) override;
    int FillCellChoices(const QoRDFGUINode& node, const QoRelDispCell& cell) override;
    bool CanEditCell(const QoRDFGUINode& node, const QoRelDispCell& cell) override;
    QoRelDispCell StepEditableCell(const QoRDFGUINode& node, const QoRelDispCell& cell, bool forward) override;
    void DrawOutline(CDC* dc, const RECT& rect) override;
    POINT GetDecorationOffset(const QoRDFGUINode& node, LONG& extraHeight) override;
    bool GetTypeText(const QoRDFGUINode& node, QoString& text) override;
    void GetTitle(const QoRDFGUINode& node, QoString& text, CFont*& font, COLORREF& colour) override;
    bool ShowsNamePrefix() override { return false; }
    int32_t CountExtraCells(const QoRDFGUINode&) override { return 2; }
    void LayoutExtraRows(const QoRDFGUINode& node, LayoutState& state) override;
    bool GetTitleLanguage(const QoRDFGUINode&, QoString& language) override
    {
        language = QoString();
        return false;
    }
};

// Instances, ontologies and every other node type.
class QoRDFView_RelDispVB_Individual : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    void DrawOutline(CDC* dc, const RECT& rect) override;
    POINT GetDecorationOffset(const QoRDFGUINode& node, LONG& extraHeight) override;
    void DrawDecoration(CDC* dc, ItemData* data, POINT origin) override;
};

class QoRDFView_RelDispVB_Container : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    void DrawOutline(CDC* dc, const RECT& rect) override;
    POINT GetDecorationOffset(const QoRDFGUINode& node, LONG& extraHeight) override;
    void DrawDecoration(CDC* dc, ItemData* data, POINT origin) override;
    SIZE GetDecorationSize() override;
    void GetTitle(const QoRDFGUINode& node, QoString& text, CFont*& font, COLORREF& colour) override;
    bool HasNameRow(const QoRDFGUINode& node) override;
    bool GetCellTip(const QoRDFGUINode& node, const QoRelDispCell& cell, QoString& tip) override;
};

class QoRDFView_RelDispVB_Connective : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    bool HasDataTip(QoRelDispItem, QoRelDispRenderItemDataBase*, POINT) override { return true; }
    bool GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point, QoString& text,
                        QoString& title, int& icon, COLORREF& textColor, COLORREF& backColor) override;
    int32_t CountComments(const QoRDFGUINode&) override { return 0; }
    void LayoutCommentRows(const QoRDFGUINode&, LayoutState&, int32_t, POINT) override {}
    void DrawOutline(CDC* dc, const RECT& rect) override;
    int32_t GetMinItemWidth() override;
    POINT GetDecorationOffset(const QoRDFGUINode& node, LONG& extraHeight) override;
    void DrawDecoration(CDC* dc, ItemData* data, POINT origin) override;
    void GetTitle(const QoRDFGUINode& node, QoString& text, CFont*& font, COLORREF& colour) override;
    bool HasNameRow(const QoRDFGUINode&) override { return false; }
};

class QoRDFView_RelDispVB_RestrictionAndRelation : public QoRDFView_RelDispVB_Common
{
public:
    using QoRDFView_RelDispVB_Common::QoRDFView_RelDispVB_Common;
    bool HasDataTip(QoRelDispItem, QoRelDispRenderItemDataBase*, POINT) override { return true; }
    bool GetDataTipText(QoRelDispItem item, QoRelDispRenderItemDataBase* data, POINT point, QoString& text,
                        QoString& title, int& icon, COLORREF& textColor, COLORREF& backColor) override;
    UINT GetCellTextFormat(QoRelDispItem item, const QoRelDispCell& cell) override;
    bool CanEditCell(const QoRDFGUINode& node, const QoRelDispCell& cell) override;
    void DrawOutline(CDC* dc, const RECT& rect) override;
    POINT GetDecorationOffset(const QoRDFGUINode& node, LONG& extraHeight) override;
    void DrawDecoration(CDC* dc, ItemData* data, POINT origin) override;
    SIZE GetDecorationSize() override;
    void GetTitle(const QoRDFGUINode& node, QoString& text, CFont*& font, COLORREF& colour) override;
    bool HasNameRow(const QoRDFGUINode& node) override;
    bool ShowsNamePrefix() override { return false; }
};

#pragma once

// The bases of the document views: what the document, the application and the commands ask of a
// view without knowing which one it is. Update scopes nest; only the end of the outermost one tells
// the panes and the document. The classes hold no window: a concrete view adds one.

#include <memory>
#include <vector>

#include "Libs/qocore/QoString.h"
#include "Libs/xmldata/src/QoFrameBufferImpl.h"
#include "app/shell/QoXMLViewBreakpoints.h"
#include "settings/undo/QoUndoManager.h"

class QoDocument;
class QoXMLDataMaintainer;
class CWnd;

class QoViewInterface : public QoUndoProvider
{
};

// Where a view's side panes are shown; none in this program.
class QoViewPaneHost
{
public:
    virtual ~QoViewPaneHost() = default;
    virtual bool ShowsPanes() = 0;
    virtual void HidePanePlaces() = 0;
};

// A side window that a view shows in the pane host while it is active.
class QoViewPane
{
public:
    virtual ~QoViewPane() = default;
    virtual CWnd* GetWindow() { return window; }
    virtual void Update() = 0;
    virtual void Clear() = 0;
    // Shown: it has a parent and a window, both visible.
    bool IsShown() const;

    QoString title;
    CWnd* window = nullptr;
    CWnd* parent = nullptr;
};

class QoView : public QoViewInterface
{
public:
    QoView() = default;
    QoView(const QoView&) = delete;
    QoView& operator=(const QoView&) = delete;
    ~QoView() override;

    virtual void OnUndoStepClosed(morvane::utility::UndoStep* /*step*/) {}
    virtual int GetViewKind() = 0;
    virtual void Invalidate(bool erase) = 0;
    virtual void SuspendRedraw() = 0;
    virtual void ResumeRedraw(bool redrawNow) = 0;
    virtual bool RemoveBreakpointFor(void* /*object*/) { return false; }
    virtual void UpdatePanes(bool /*clear*/) {}
    virtual bool HoldsOwnText() { return false; }
    virtual bool SetText(const QoString& /*text*/) { return false; }
    virtual QoString GetText() { return QoString(); }
    virtual bool IsStructureView() { return false; }
    virtual bool CommitToDocument(bool& failed)
    {
        failed = false;
        return false;
    }
    virtual bool EnableWindows(bool enable) = 0;
    virtual bool OffersTextEditing() { return false; }
    virtual void InsertText(const QoString& /*text*/, bool /*selectIt*/) {}
    virtual void SelectRange(long long /*start*/, long long /*end*/) {}
    virtual void GotoLineOffset(long long /*line*/, long long /*offset*/, long long /*length*/) {}
    virtual bool ReplaceInLine(long long /*line*/, long long /*column*/, long long /*length*/,
                               const QoString& /*text*/, int /*mode*/)
    {
        return false;
    }
    virtual long long PositionFromLineNumber(long long /*line*/) { return -1; }
    virtual bool FindNamespacePrefixOnRootElement(QoString& /*prefix*/, const QoString& /*uri*/)
    {
        return false;
    }
    virtual QoViewPaneHost* GetPaneHost(bool activating);
    virtual bool IsFullEditor() { return true; }
    // When the outermost update scope has ended.
    virtual void OnUpdateEnded() {}
    virtual void DeleteAllPanes();

    void BeginUpdate() { ++updateDepth; }
    void EndUpdate();
    void NotifyUpdated();
    void RefreshPanes(bool visibleOnly);
    void ClearPanes();
    bool AnyPaneVisible() const;
    void OnActivate(bool activate, bool otherViewInvolved);

    QoDocument* GetViewDocument() const { return document; }
    void SetDocument(QoDocument* shown) { document = shown; }
    int GetUpdateDepth() const { return updateDepth; }

protected:
    std::vector<std::unique_ptr<QoViewPane>> panes;
    int32_t updateDepth = 0;
    QoDocument* document = nullptr;
    bool refreshVisibleOnly = true;
};

class QoXSLInspector;

class QoXSLInspectorEvents
{
public:
    virtual ~QoXSLInspectorEvents() = default;
    virtual void OnInspectorReport(QoXSLInspector* inspector, bool finished, int argument) = 0;
    virtual void OnInspectorDestroyed(QoXSLInspector* inspector) = 0;
};

// The document's XSL inspector as the views see it.
class QoXSLInspector
{
public:
    virtual ~QoXSLInspector() = default;
    virtual void FillValues(std::vector<QoString>& values, int argument) = 0;
    virtual void FillResults(std::vector<QoString>& results) = 0;
    virtual void Unregister(QoXSLInspectorEvents* events) = 0;
};

class QoXMLView : public QoView, public QoXSLInspectorEvents
{
public:
    QoXMLView() = default;
    ~QoXMLView() override;

    // The first data breakpoint bound to the object leaves the list (and is deleted).
    bool RemoveBreakpointFor(void* object) override;
    // Replaces the list with breakpoints made from the source's; answers their number.
    virtual size_t SetBreakpoints(const std::vector<const MarkwrightXMLBreakpoint*>& source);
    // The document's file record takes the encoding of the name (none when it names no encoding).
    virtual void SetEncoding(const QoString& encodingName);
    QoXMLViewBreakpoints& GetBreakpoints() { return breakpoints; }

    QoUndoManager* GetUndoManager() override;
    void UpdatePanes(bool clear) override;
    QoString GetText() override;
    bool IsStructureView() override { return true; }
    bool CommitToDocument(bool& failed) override;

    // A frame buffer over the view's text; over the data maintainer here.
    virtual QoTextFrameBuffer GetTextBuffer();
    virtual QoXMLDataMaintainer* GetDataMaintainer() { return dataMaintainer.get(); }
    virtual bool Rebuild() { return true; }
    virtual void EnableAndClearPanes();
    virtual void GetTextInto(QoString& out);
    virtual bool IsKindSupported();
    virtual void* ActivateDataMaintainer();

    void SetDataMaintainer(QoXMLDataMaintainer* maintainer);
    void OnInspectorReport(QoXSLInspector* reporting, bool finished, int argument) override;
    void OnInspectorDestroyed(QoXSLInspector* destroyed) override;
    void SetInspector(QoXSLInspector* registered) { inspector = registered; }
    QoXSLInspector* GetInspector() const { return inspector; }
    const std::vector<QoString>& GetInspectorValues() const { return inspectorValues; }

protected:
    QoXMLViewBreakpoints breakpoints{this};
    QoXSLInspector* inspector = nullptr;
    std::vector<QoString> inspectorValues;
    std::vector<QoString> inspectorResults;
    void* activeSource = nullptr;
    std::unique_ptr<QoXMLDataMaintainer> dataMaintainer;
};

// Opens an update scope of a view for its lifetime.
class QoViewUpdateCmdUIBegin
{
public:
    QoViewUpdateCmdUIBegin(QoView* view, bool count);
    ~QoViewUpdateCmdUIBegin();
    QoViewUpdateCmdUIBegin(const QoViewUpdateCmdUIBegin&) = delete;
    QoViewUpdateCmdUIBegin& operator=(const QoViewUpdateCmdUIBegin&) = delete;

private:
    QoView* view;
    bool counted = false;
};

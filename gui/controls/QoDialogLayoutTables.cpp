/*
 * Builds the control trees of six resizable dialogs and keeps one long-lived layout object for
 * each. The tree functions nest factory calls, so a child exists and carries its weight before its
 * container adopts it; the finished root goes to a QoDialogLayout, which owns it. These objects
 * are constructed during static initialization, so the accessors at the end may be used only once
 * that has run for this file. Through the returned reference a dialog binds its controls with
 * Init, picks switch pages and passes its growth to Place.
 */
#include "gui/controls/QoDialogLayoutTables.h"

#include "gui/controls/QoDialogLayout.h"

namespace
{
// Control ids of the dialog templates.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// Init finds controls by these numbers, so each must equal the id in the dialog template; a change
// on one side alone leaves the layout without that control.
constexpr int kFilealertComment1 = 18126;
constexpr int kFilealertList = 18123;
constexpr int kFilealertListChecked = 18122;
constexpr int kFilealertComment2 = 18127;
constexpr int kFilealertComment3 = 18128;
constexpr int kFilealertReload = 18119;
constexpr int kFilealertClose = 18120;

constexpr int kUrlLabel = 18203;
constexpr int kUrlCombo = 15503;
constexpr int kUrlOpenasGroup = 15516;
constexpr int kUrlOpenasAuto = 15506;
constexpr int kUrlOpenasXml = 15501;
constexpr int kUrlOpenasDtd = 15502;
constexpr int kUrlLoadGroup = 15512;
constexpr int kUrlLoadCache = 15504;
constexpr int kUrlLoadReload = 15505;
constexpr int kUrlIdGroup = 18204;
constexpr int kUrlUserLabel = 18212;
constexpr int kUrlUser = 15514;
constexpr int kUrlPasswordLabel = 18206;
constexpr int kUrlPassword = 15511;
constexpr int kUrlSavePassword = 15515;
constexpr int kUrlFilesGroup = 18205;
constexpr int kUrlServerLabel = 18208;
constexpr int kUrlServer = 15507;
constexpr int kUrlBrowse = 15517;
constexpr int kUrlFiles = 15513;
constexpr int kUrlSharePoint = 18219;
constexpr int kUrlNewFolder = 15500;
constexpr int kUrlDelete = 15518;
constexpr int kUrlToFileDialog = 18215;
constexpr int kUrlToGlobalResources = 18214;
constexpr int kUrlToFileDialogOnly = 18216;

// One grid id serves three dialogs. That causes no clash, because each layout looks the id up in
// its own dialog.
constexpr int kTableGridPlaceholder = 15559;
// Used by both the namespace colors and the namespace imports layout, so a change here affects
// both dialogs.
constexpr int kNscolorsAdd = 15582;
constexpr int kNscolorsDelete = 15583;
constexpr int kAbbreviationAdd = 15527;
constexpr int kAbbreviationDelete = 15560;

// Every switch of these layouts has the id -1.
constexpr int kLayoutSwitchId = -1;

// Takes over buttonRow, which becomes the last child of the column. A row that already has a
// parent would be refused, so every call needs a newly built one.
QoDialogLayoutElem* FileAlertTree(QoDialogLayoutElem* buttonRow)
{
    // Page 0 is the plain list, page 1 the checked list with its extra comment; their order here
    // is the index SelectPage expects. No page is selected at first, so one must be chosen before
    // a list is laid out. The switch has weight 1 and so takes the extra height.
    return WithWeight(
        NewLayoutHor(WithWeight(
            NewLayoutVer(
                NewLayoutItem(kFilealertComment1),
                WithWeight(NewLayoutSwitch(kLayoutSwitchId,
                                           WithWeight(NewLayoutVer(NewLayoutItem(kFilealertList, 1)), 1),
                                           WithWeight(NewLayoutVer(NewLayoutItem(kFilealertListChecked, 1),
                                                                   NewLayoutItem(kFilealertComment2)),
                                                      1)),
                           1),
                NewLayoutItem(kFilealertComment3), buttonRow),
            1)),
        1);
}

// The grid (in place of its placeholder) takes all extra space; the buttons keep their size, OK and
// Cancel at the top, Add and Delete below a gap that opens as the dialog grows taller.
QoDialogLayoutElem* TableDialogTree(int addId, int deleteId)
{
    // Weights 1 and 0 decide the width: a dialog 80 pixels wider gives 80 to the grid and 0 to the
    // button column, which just moves right. The second spacer takes part of the extra height
    // below Delete, so Add and Delete do not follow the bottom edge.
    return WithWeight(NewLayoutHor(NewLayoutItem(kTableGridPlaceholder, 1),
                                   WithWeight(NewLayoutVer(NewLayoutItem(kIdOk), NewLayoutItem(kIdCancel),
                                                           NewLayoutSpacer(), NewLayoutItem(addId),
                                                           NewLayoutItem(deleteId), NewLayoutSpacer()),
                                              0)),
                      1);
}

QoDialogLayoutElem* URLTree()
{
    // In each overlay the group box must come first, since only the first child stays erasable
    // when the others are excluded from clipping.
    QoDialogLayoutElem* top = WithWeight(
        NewLayoutHor(WithWeight(
            NewLayoutVer(
                WithWeight(NewLayoutHor(NewLayoutItem(kUrlLabel), NewLayoutItem(kUrlCombo, 1)), 0),
                WithWeight(
                    NewLayoutHor(
                        NewLayoutOvr(NewLayoutItem(kUrlOpenasGroup, 1), NewLayoutItem(kUrlOpenasAuto, 1),
                                     NewLayoutItem(kUrlOpenasXml, 1), NewLayoutItem(kUrlOpenasDtd, 1)),
                        NewLayoutOvr(NewLayoutItem(kUrlLoadGroup, 1), NewLayoutItem(kUrlLoadCache, 1),
                                     NewLayoutItem(kUrlLoadReload, 1))),
                    0),
                WithWeight(NewLayoutHor(
                               NewLayoutOvr(NewLayoutItem(kUrlIdGroup, 1), NewLayoutItem(kUrlUserLabel),
                                            NewLayoutItem(kUrlUser, 1), NewLayoutItem(kUrlPasswordLabel),
                                            NewLayoutItem(kUrlPassword, 1), NewLayoutItem(kUrlSavePassword))),
                           1)),
            1)),
        0);
    // The overlay hands the same growth to the group box and to the column inside it, so the frame
    // keeps fitting its content. Within the column only the file list has a weight, so it alone
    // gains height.
    QoDialogLayoutElem* middle = WithWeight(
        NewLayoutOvr(
            NewLayoutItem(kUrlFilesGroup, 1),
            WithWeight(
                NewLayoutVer(WithWeight(NewLayoutHor(NewLayoutItem(kUrlServerLabel),
                                                     NewLayoutItem(kUrlServer, 1), NewLayoutItem(kUrlBrowse)),
                                        0),
                             NewLayoutItem(kUrlFiles, 1),
                             WithWeight(NewLayoutHor(NewLayoutItem(kUrlSharePoint), NewLayoutSpacer(),
                                                     NewLayoutItem(kUrlNewFolder),
                                                     NewLayoutItem(kUrlDelete)),
                                        0)),
                1)),
        1);
    // Page 0 has two buttons of weight 1 that share the width: 100 pixels of growth give 50 to
    // each. Page 1 has a single button that takes it all.
    QoDialogLayoutElem* bottom = WithWeight(
        NewLayoutHor(
            WithWeight(NewLayoutSwitch(kLayoutSwitchId,
                                       WithWeight(NewLayoutHor(NewLayoutItem(kUrlToFileDialog, 1),
                                                               NewLayoutItem(kUrlToGlobalResources, 1)),
                                                  1),
                                       NewLayoutItem(kUrlToFileDialogOnly, 1)),
                       1),
            NewLayoutSpacer(), NewLayoutItem(kIdOk), NewLayoutItem(kIdCancel)),
        0);
    // Only middle has a weight, so a dialog 120 pixels taller grows the files area by 120 and
    // moves the bottom row down by 120.
    return WithWeight(NewLayoutVer(top, middle, bottom), 1);
}

QoDialogLayout fileAlertLayout(
    FileAlertTree(WithWeight(NewLayoutHor(NewLayoutSpacer(), NewLayoutItem(kFilealertReload),
                                          NewLayoutItem(kFilealertClose), NewLayoutItem(kIdCancel)),
                             0)));
// Needs its own tree, as a root belongs to one layout; its button row leaves out kFilealertClose.
QoDialogLayout fileAlertWithoutCheckBoxLayout(FileAlertTree(WithWeight(
    NewLayoutHor(NewLayoutSpacer(), NewLayoutItem(kFilealertReload), NewLayoutItem(kIdCancel)), 0)));
QoDialogLayout urlLayout(URLTree());
QoDialogLayout namespaceColorsLayout(TableDialogTree(kNscolorsAdd, kNscolorsDelete));
// Same controls as the colors dialog, but a separate object, so each dialog class keeps its own
// remembered position and track sizes.
QoDialogLayout namespaceImportsLayout(TableDialogTree(kNscolorsAdd, kNscolorsDelete));
QoDialogLayout abbreviationLayout(TableDialogTree(kAbbreviationAdd, kAbbreviationDelete));
} // namespace

// Returns the shared object itself, not a copy: what one dialog stores in it, such as the initial
// rectangle, is there for the next.
QoDialogLayout& QoFileAlertDlgLayout()
{
    return fileAlertLayout;
}

QoDialogLayout& QoFileAlertDlgWithoutCheckBoxLayout()
{
    return fileAlertWithoutCheckBoxLayout;
}

QoDialogLayout& QoURLDlgLayout()
{
    return urlLayout;
}

QoDialogLayout& QoNamespaceColorsDlgLayout()
{
    return namespaceColorsLayout;
}

QoDialogLayout& QoNamespaceImportsDlgLayout()
{
    return namespaceImportsLayout;
}

QoDialogLayout& QoAbbreviationDlgLayout()
{
    return abbreviationLayout;
}

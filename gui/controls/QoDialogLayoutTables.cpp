#include "gui/controls/QoDialogLayoutTables.h"

#include "gui/controls/QoDialogLayout.h"

namespace
{
// Control ids of the dialog templates.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

constexpr int IDC_FILEALERT_COMMENT1 = 18126;
constexpr int IDC_FILEALERT_LIST = 18123;
constexpr int IDC_FILEALERT_LIST_CHECKED = 18122;
constexpr int IDC_FILEALERT_COMMENT2 = 18127;
constexpr int IDC_FILEALERT_COMMENT3 = 18128;
constexpr int IDC_FILEALERT_RELOAD = 18119;
constexpr int IDC_FILEALERT_CLOSE = 18120;

constexpr int IDC_URL_LABEL = 18203;
constexpr int IDC_URL_COMBO = 15503;
constexpr int IDC_URL_OPENAS_GROUP = 15516;
constexpr int IDC_URL_OPENAS_AUTO = 15506;
constexpr int IDC_URL_OPENAS_XML = 15501;
constexpr int IDC_URL_OPENAS_DTD = 15502;
constexpr int IDC_URL_LOAD_GROUP = 15512;
constexpr int IDC_URL_LOAD_CACHE = 15504;
constexpr int IDC_URL_LOAD_RELOAD = 15505;
constexpr int IDC_URL_ID_GROUP = 18204;
constexpr int IDC_URL_USER_LABEL = 18212;
constexpr int IDC_URL_USER = 15514;
constexpr int IDC_URL_PASSWORD_LABEL = 18206;
constexpr int IDC_URL_PASSWORD = 15511;
constexpr int IDC_URL_SAVE_PASSWORD = 15515;
constexpr int IDC_URL_FILES_GROUP = 18205;
constexpr int IDC_URL_SERVER_LABEL = 18208;
constexpr int IDC_URL_SERVER = 15507;
constexpr int IDC_URL_BROWSE = 15517;
constexpr int IDC_URL_FILES = 15513;
constexpr int IDC_URL_NEW_FOLDER = 15500;
constexpr int IDC_URL_DELETE = 15518;
constexpr int IDC_URL_TO_FILE_DIALOG = 18215;
constexpr int IDC_URL_TO_GLOBAL_RESOURCES = 18214;
constexpr int IDC_URL_TO_FILE_DIALOG_ONLY = 18216;

constexpr int IDC_TABLE_GRID_PLACEHOLDER = 15559;
constexpr int IDC_NSCOLORS_ADD = 15582;
constexpr int IDC_NSCOLORS_DELETE = 15583;
constexpr int IDC_ABBREVIATION_ADD = 15527;
constexpr int IDC_ABBREVIATION_DELETE = 15560;

// Every switch of these layouts has the id -1.
constexpr int kSwitchId = -1;

QoDialogLayoutElem* FileAlertTree(QoDialogLayoutElem* buttonRow)
{
    return WithWeight(
        NewLayoutHor(WithWeight(
            NewLayoutVer(
                NewLayoutItem(IDC_FILEALERT_COMMENT1),
                WithWeight(NewLayoutSwitch(
                               kSwitchId, WithWeight(NewLayoutVer(NewLayoutItem(IDC_FILEALERT_LIST, 1)), 1),
                               WithWeight(NewLayoutVer(NewLayoutItem(IDC_FILEALERT_LIST_CHECKED, 1),
                                                       NewLayoutItem(IDC_FILEALERT_COMMENT2)),
                                          1)),
                           1),
                NewLayoutItem(IDC_FILEALERT_COMMENT3), buttonRow),
            1)),
        1);
}

// The grid (in place of its placeholder) takes all extra space; the buttons keep their size, OK and
// Cancel at the top, Add and Delete below a gap that opens as the dialog grows taller.
QoDialogLayoutElem* TableDialogTree(int addId, int deleteId)
{
    return WithWeight(NewLayoutHor(NewLayoutItem(IDC_TABLE_GRID_PLACEHOLDER, 1),
                                   WithWeight(NewLayoutVer(NewLayoutItem(IDOK), NewLayoutItem(IDCANCEL),
                                                           NewLayoutSpacer(), NewLayoutItem(addId),
                                                           NewLayoutItem(deleteId), NewLayoutSpacer()),
                                              0)),
                      1);
}

QoDialogLayoutElem* URLTree()
{
    QoDialogLayoutElem* top = WithWeight(
        NewLayoutHor(WithWeight(
            NewLayoutVer(
                WithWeight(NewLayoutHor(NewLayoutItem(IDC_URL_LABEL), NewLayoutItem(IDC_URL_COMBO, 1)), 0),
                WithWeight(NewLayoutHor(NewLayoutOvr(NewLayoutItem(IDC_URL_OPENAS_GROUP, 1),
                                                     NewLayoutItem(IDC_URL_OPENAS_AUTO, 1),
                                                     NewLayoutItem(IDC_URL_OPENAS_XML, 1),
                                                     NewLayoutItem(IDC_URL_OPENAS_DTD, 1)),
                                        NewLayoutOvr(NewLayoutItem(IDC_URL_LOAD_GROUP, 1),
                                                     NewLayoutItem(IDC_URL_LOAD_CACHE, 1),
                                                     NewLayoutItem(IDC_URL_LOAD_RELOAD, 1))),
                           0),
                WithWeight(NewLayoutHor(NewLayoutOvr(
                               NewLayoutItem(IDC_URL_ID_GROUP, 1), NewLayoutItem(IDC_URL_USER_LABEL),
                               NewLayoutItem(IDC_URL_USER, 1), NewLayoutItem(IDC_URL_PASSWORD_LABEL),
                               NewLayoutItem(IDC_URL_PASSWORD, 1), NewLayoutItem(IDC_URL_SAVE_PASSWORD))),
                           1)),
            1)),
        0);
    QoDialogLayoutElem* middle = WithWeight(
        NewLayoutOvr(NewLayoutItem(IDC_URL_FILES_GROUP, 1),
                     WithWeight(NewLayoutVer(WithWeight(NewLayoutHor(NewLayoutItem(IDC_URL_SERVER_LABEL),
                                                                     NewLayoutItem(IDC_URL_SERVER, 1),
                                                                     NewLayoutItem(IDC_URL_BROWSE)),
                                                        0),
                                             NewLayoutItem(IDC_URL_FILES, 1),
                                             WithWeight(NewLayoutHor(NewLayoutSpacer(),
                                                                     NewLayoutItem(IDC_URL_NEW_FOLDER),
                                                                     NewLayoutItem(IDC_URL_DELETE)),
                                                        0)),
                                1)),
        1);
    QoDialogLayoutElem* bottom = WithWeight(
        NewLayoutHor(
            WithWeight(NewLayoutSwitch(kSwitchId,
                                       WithWeight(NewLayoutHor(NewLayoutItem(IDC_URL_TO_FILE_DIALOG, 1),
                                                               NewLayoutItem(IDC_URL_TO_GLOBAL_RESOURCES, 1)),
                                                  1),
                                       NewLayoutItem(IDC_URL_TO_FILE_DIALOG_ONLY, 1)),
                       1),
            NewLayoutSpacer(), NewLayoutItem(IDOK), NewLayoutItem(IDCANCEL)),
        0);
    return WithWeight(NewLayoutVer(top, middle, bottom), 1);
}

QoDialogLayout fileAlertLayout(
    FileAlertTree(WithWeight(NewLayoutHor(NewLayoutSpacer(), NewLayoutItem(IDC_FILEALERT_RELOAD),
                                          NewLayoutItem(IDC_FILEALERT_CLOSE), NewLayoutItem(IDCANCEL)),
                             0)));
QoDialogLayout fileAlertWithoutCheckBoxLayout(FileAlertTree(WithWeight(
    NewLayoutHor(NewLayoutSpacer(), NewLayoutItem(IDC_FILEALERT_RELOAD), NewLayoutItem(IDCANCEL)), 0)));
QoDialogLayout urlLayout(URLTree());
QoDialogLayout namespaceColorsLayout(TableDialogTree(IDC_NSCOLORS_ADD, IDC_NSCOLORS_DELETE));
QoDialogLayout namespaceImportsLayout(TableDialogTree(IDC_NSCOLORS_ADD, IDC_NSCOLORS_DELETE));
QoDialogLayout abbreviationLayout(TableDialogTree(IDC_ABBREVIATION_ADD, IDC_ABBREVIATION_DELETE));
} // namespace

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

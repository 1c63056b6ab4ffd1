#pragma once

// The layouts of the resizable dialogs that do not declare their own: one process-wide layout per
// dialog, built before the application starts and freed at exit. A layout remembers where its last
// dialog was closed, so each dialog kind has a layout of its own.

class QoDialogLayout;

// The changed-files alert with its check box, and without it.
QoDialogLayout& QoFileAlertDlgLayout();
QoDialogLayout& QoFileAlertDlgWithoutCheckBoxLayout();
// The open-by-URL dialog; its switch (id -1) holds the two button pages.
QoDialogLayout& QoURLDlgLayout();
// The three table dialogs of the RDF view: a grid in place of control 15559 beside a button column.
QoDialogLayout& QoNamespaceColorsDlgLayout();
QoDialogLayout& QoNamespaceImportsDlgLayout();
QoDialogLayout& QoAbbreviationDlgLayout();

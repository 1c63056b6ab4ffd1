// The namespace table grid's checks and the namespace colour and import dialogs: Add, Delete, the
// duplicate question and refusal at OK, and what reaches the live tables.

#include "app/shell/QoRDFView_NamespaceDlgs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/QoRDFView_SettingsDetails.h"
#include "gui/controls/QoGridTextViewEdit.h"
#include "rdf/readers/QoRDFImports.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/Utf8.h"

// Works at two levels: cell objects laid directly over a vector of rows, and whole dialogs driven
// by clicks on their control ids. A dialog fills its own rows from a process-wide singleton when
// it is created, edits change those rows, and OnOK carries them back, so the tests look in the
// singleton for the outcome. Questions and refusals go through the dialog's ask callback, which
// records the text and returns the answer. The dialog tests need the fixture, which puts the
// singletons back.
TEST(URISettingsGrid, ChecksTypedKeysAndValuesByConfiguration)
{
    // Both cell objects below point at this one vector, so an edit through either of them shows up
    // here.
    QoRDFView_URISettingsRows rows{{QoString(u"ex"), QoString(u"http://example.org/#"), 0},
                                   {QoString(u"foaf"), QoString(u"http://xmlns.com/foaf/0.1/"), 0}};
    // The two objects share the rows but not the flags. The cases show the effect: this one checks
    // the form of prefixes and URIs, the other takes "1abc" and any file text.
    QoRDFView_URISettingsGrid_GridCell prefixes(&rows, true, true, false, true, false, true, u"Prefix",
                                                u"URI", u"It is only allowed to define a Prefix once!",
                                                0xFFDCDC, 0xDCDCDC);
    QoRDFView_URISettingsGrid_GridCell imports(
        &rows, true, true, false, false, true, false, u"Namespace", u"Import File",
        u"It is only allowed to define a Namespace once!", 0xFFDCDC, 0xDCDCDC);
    struct Case
    {
        QoRDFView_URISettingsGrid_GridCell* cells;
        int column;
        const char16_t* text;
        const char* refusal;
    };
    // Each case is checked at row 0, whose key is "ex". So "foaf" clashes with row 1, while "ex"
    // is the row's own key and passes. An empty refusal means accepted.
    const Case cases[] = {
        {&prefixes, 0, u"1abc", "\"1abc\" is not a valid Prefix!"},
        {&prefixes, 0, u"", ""},
        {&prefixes, 0, u"foaf", "It is only allowed to define a Prefix once!"},
        {&prefixes, 0, u"ex", ""},
        {&prefixes, 0, u"a:b", "\"a:b\" is not a valid Prefix!"},
        {&prefixes, 1, u"http://example.org/x#   ", ""},
        {&prefixes, 1, u"not a uri", "\"not a uri\" is not a valid URI!"},
        {&imports, 0, u"foaf  ", "It is only allowed to define a Namespace once!"},
        {&imports, 0, u"1abc", ""},
        {&imports, 1, u"any text at all", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.cells->CheckEdit(QoGridCellPos{c.column, 0}, QoString(c.text), false)), c.refusal)
            << Utf8(c.text);
    // Silent checks leave only the duplicate message out.
    EXPECT_TRUE(prefixes.CheckEdit(QoGridCellPos{0, 0}, QoString(u"foaf"), true).IsEmpty());

    // Stored: URIs and namespaces without trailing blanks, files as typed.
    const std::u16string uri = u"http://example.org/x#   ";
    // Positions give the column first, then the row: {1, 0} is the value of rows[0], and {0, 1}
    // below is the key of rows[1].
    prefixes.SetData(QoGridCellPos{1, 0}, uri.c_str(), 0);
    EXPECT_EQ(rows[0].value, QoString(u"http://example.org/x#"));
    const std::u16string space = u"urn:x  ";
    imports.SetData(QoGridCellPos{0, 1}, space.c_str(), 0);
    EXPECT_EQ(rows[1].key, QoString(u"urn:x"));
    const std::u16string file = u"file.rdfs  ";
    imports.SetData(QoGridCellPos{1, 1}, file.c_str(), 0);
    EXPECT_EQ(rows[1].value, QoString(u"file.rdfs  "));
    // The key column is never narrower than 50 pixels.
    rows = {{QoString(u"a"), QoString(u"b"), 0}};
    EXPECT_GE(prefixes.ColumnWidth(0), 50);
}

class NamespaceDlgsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedColours = QoRDFView_SettingsDetails::Instance().namespaceColors;
        savedImports = QoRDFView_SettingsNSImports::Instance().entries;
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT leaves a test early, so a failed test does not pass
        // its tables on to the next.
        QoRDFView_SettingsDetails::Instance().namespaceColors = savedColours;
        QoRDFView_SettingsNSImports::Instance().entries = savedImports;
    }
    QoRDFView_SettingsDetails::NamespaceColors savedColours;
    std::vector<QoRDFView_SettingsNSImportsEntry> savedImports;
};

TEST_F(NamespaceDlgsTest, ColoursAddDeleteAndTheDuplicateQuestion)
{
    QoRDFView_SettingsDetails::Instance().namespaceColors.clear();
    QoRDFView_NamespaceColorsDlg dialog(0xFFDCDC, 0xDCDCDC);
    std::vector<std::string> asked;
    // The callback answers at once, so OnOK can run to its end inside the test.
    dialog.ask = [&](const QoString& text, UINT)
    {
        asked.push_back(Utf8(text));
        return IDOK;
    };
    ASSERT_TRUE(dialog.Create(15574));
    EXPECT_TRUE(dialog.rows.empty());
    EXPECT_FALSE(dialog.GetDlgItem(15583)->IsWindowEnabled());
    // Three columns and no rows, in the same column-first order as the positions.
    EXPECT_EQ(dialog.grid.GetSize(), CSize(3, 0));

    dynamic_cast<CButton*>(dialog.GetDlgItem(15582))->QoClick();
    EXPECT_TRUE(dialog.grid.IsEditing());
    // The second Add comes while the first new row is still being edited. Both rows must survive
    // with the same default URI, which gives OnOK its duplicate.
    dynamic_cast<CButton*>(dialog.GetDlgItem(15582))->QoClick();
    ASSERT_EQ(dialog.rows.size(), 2u);
    EXPECT_EQ(dialog.rows[1].value, QoString(u"urn:newURI"));
    EXPECT_EQ(dialog.rows[1].colour, 0xD0D0D0u);
    EXPECT_TRUE(dialog.GetDlgItem(15583)->IsWindowEnabled());
    // Only the first duplicate gets another colour, so the colour stored after OK tells which row
    // was kept.
    dialog.rows[0].colour = 0x0000FF;
    dialog.OnOK();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(
        asked[0],
        "The URI \"urn:newURI\" has multiple entries. Use last entry for this URI and delete the others?");
    const auto& colours = QoRDFView_SettingsDetails::Instance().namespaceColors;
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours.begin()->second, 0xD0D0D0u);
    dialog.DestroyWindow();

    // Cancel in the question writes nothing; deleting the only row disables Delete.
    QoRDFView_NamespaceColorsDlg again(0xFFDCDC, 0xDCDCDC);
    again.ask = [](const QoString&, UINT) { return IDCANCEL; };
    ASSERT_TRUE(again.Create(15574));
    ASSERT_EQ(again.rows.size(), 1u);
    dynamic_cast<CButton*>(again.GetDlgItem(15582))->QoClick();
    again.grid.EndEdit(true, true);
    again.OnOK();
    EXPECT_EQ(QoRDFView_SettingsDetails::Instance().namespaceColors.size(), 1u);
    // The added row 1 goes first, so the stored row keeps index 0 for the second Delete.
    again.grid.SelectOnly(QoGridCellPos{0, 1}, false);
    dynamic_cast<CButton*>(again.GetDlgItem(15583))->QoClick();
    again.grid.SelectOnly(QoGridCellPos{0, 0}, false);
    dynamic_cast<CButton*>(again.GetDlgItem(15583))->QoClick();
    EXPECT_TRUE(again.rows.empty());
    EXPECT_FALSE(again.GetDlgItem(15583)->IsWindowEnabled());
    again.DestroyWindow();
}

TEST_F(NamespaceDlgsTest, ImportsNumberNewRowsAndRefuseADuplicateTypedLast)
{
    auto& entries = QoRDFView_SettingsNSImports::Instance().entries;
    entries.clear();
    // With numbers 0 and 2 taken, the new row must get 1. A number taken from the count of rows
    // would be 2 and would clash.
    entries.emplace_back(QoString(u"http://example.org/namespace0#"), QoString(u"a.rdfs"));
    entries.emplace_back(QoString(u"http://example.org/namespace2#"), QoString(u"b.rdfs"));
    QoRDFView_NamespaceImportsDlg dialog(0xFFDCDC, 0xDCDCDC);
    std::vector<std::string> messages;
    dialog.ask = [&](const QoString& text, UINT)
    {
        messages.push_back(Utf8(text));
        return IDOK;
    };
    ASSERT_TRUE(dialog.Create(15573));
    // Shown so that IsWindowVisible can tell a refused OK from an accepted one.
    dialog.ShowWindow(SW_SHOW);
    dynamic_cast<CButton*>(dialog.GetDlgItem(15582))->QoClick();
    ASSERT_EQ(dialog.rows.size(), 3u);
    EXPECT_EQ(dialog.rows[2].key, QoString(u"http://example.org/namespace1#"));
    EXPECT_EQ(Utf8(dialog.rows[2].value), Utf8(QoRDFView_NamespaceImportsDlg::DefaultImportFile()));
    EXPECT_NE(Utf8(dialog.rows[2].value).find("/filetoimport.rdfs"), std::string::npos);

    // The new row's namespace is being edited: typed as another row's, OK refuses it and stays open.
    ASSERT_TRUE(dialog.grid.IsEditing());
    // The pointer is used again after the refusal, so the refused OK must leave this same editor
    // open.
    QoGridTextViewEdit* editor = dialog.cells.textView.GetEditorWindow();
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText(u"http://example.org/namespace0#");
    // The edit has not been ended, so OnOK itself has to take in the typed text before it compares
    // the namespaces.
    dialog.OnOK();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "It is only allowed to define a Namespace once!");
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(entries.size(), 2u);
    // Typed as a new one, OK takes every row.
    editor->SetWindowText(u"urn:third  ");
    dialog.OnOK();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].namespaceText, QoString(u"urn:third"));
    EXPECT_FALSE(dialog.IsWindowVisible());
    dialog.DestroyWindow();
}

// File > Encoding: a document saved in the encoding and byte order chosen, one undo step that undo
// and redo take back and forth, a byte order change alone marking the document modified, and the
// dialog's lists.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/OntoforgeEncodingDlg.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "Libs/qocore/QoEncodingNames.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "tests/app/shell/OntologyFrameFixture.h"

namespace
{
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, read);
        pclose(pipe);
    }
    return out;
}

std::string Context(OntoforgeDoc* doc)
{
    return Utf8(doc->GetModelView()->GetDocumentContext()->GetEncoding().c_str());
}
} // namespace

class DocEncodingTest : public OntologyFrameFixture
{
protected:
    DocEncodingTest() : OntologyFrameFixture(u"DocEncodingTest", 800, 600) {}
};

TEST_F(DocEncodingTest, SavedBytesFollowTheChosenEncodingAndUndoRedoTakeItBackAndForth)
{
    OntoforgeDoc* doc = Open("dcterms.rdf", FileBytes("/work/shared/testdata/ontologies/dcterms.rdf"));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ShowModelOnly());
    QoXMLFileStorageRecord* record = doc->GetFileRecord();
    ASSERT_NE(record, nullptr);
    QoUndoManager* undo = doc->GetModelView()->GetUndoManager();
    ASSERT_NE(undo, nullptr);

    struct Case
    {
        const char* name;
        int byteOrder;
        const char* python; // the codec the saved bytes must decode with
    };
    const Case cases[] = {{"ISO-8859-1", 1, "latin-1"},
                          {"ISO-8859-15", 1, "iso8859-15"},
                          {"UTF-16", 1, "utf-16-le"},
                          {"UTF-16", 2, "utf-16-be"}};
    std::vector<std::string> saved;
    std::string checks;
    for (const Case& c : cases)
    {
        const QoString name = QoString::FromUTF8(c.name);
        const std::string before = Context(doc);
        doc->ChangeEncoding(name, c.byteOrder);
        EXPECT_EQ(Context(doc), c.name);
        EXPECT_EQ(record->GetEncodingId(), GetEncodingIdFromName(name.c_str()));
        EXPECT_EQ(doc->GetByteOrder(), c.byteOrder);
        EXPECT_TRUE(doc->IsModified());
        if (before != c.name)
        {
            // One step: undo takes the encoding back, redo gives it again.
            doc->GetModelView()->UndoRedo(true);
            EXPECT_EQ(Context(doc), before);
            doc->GetModelView()->UndoRedo(false);
            EXPECT_EQ(Context(doc), c.name);
            EXPECT_EQ(record->GetEncodingId(), GetEncodingIdFromName(name.c_str()));
        }
        std::string target = folder / (std::string("saved-") + c.python + ".rdf");
        ASSERT_TRUE(doc->SaveDocument(false, false, QoString::FromUTF8(path)));
        EXPECT_FALSE(doc->IsModified());
        std::string bytes = FileBytes(path);
        std::ofstream(target, std::ios::binary) << bytes;
        saved.push_back(target);
        checks += "assert '<rdf:RDF' in open('" + target + "','rb').read().decode('" + c.python + "');";
    }
    // The same name again changes nothing; a byte order alone marks the document modified.
    int32_t steps = undo->GetUndoDepth();
    doc->ChangeEncoding(QoString(u"UTF-16"), 2);
    EXPECT_EQ(undo->GetUndoDepth(), steps);
    EXPECT_FALSE(doc->IsModified());
    doc->ChangeEncoding(QoString(u"UTF-16"), 1);
    EXPECT_EQ(undo->GetUndoDepth(), steps);
    EXPECT_TRUE(doc->IsModified());

    // The peers: the bytes decode, xmllint reads them, and rapper finds the original's triples.
    std::string files;
    for (const std::string& file : saved)
        files += " '" + file + "'";
    EXPECT_EQ(Shell("python3 -c \"" + checks + "print('ok')\" 2>&1"), "ok\n");
    EXPECT_EQ(Shell("xmllint --noout" + files + " 2>&1"), "");
    std::string counts = Shell("for f in" + files +
                             "; do rapper -c \"$f\" 2>&1 | grep returned; done; rapper -c "
                             "/work/shared/testdata/ontologies/dcterms.rdf 2>&1 | grep returned");
    EXPECT_EQ(counts, Shell("for i in 1 2 3 4 5; do echo 'rapper: Parsing returned 700 triples'; done"))
        << counts;
    doc->OnCloseDocument();
}

TEST_F(DocEncodingTest, DialogOffersItsModeListAndTheByteOrderForWideEncodings)
{
    OntoforgeEncodingDlg dialog(QoString(u"UTF-16"), 2, 1);
    ASSERT_TRUE(dialog.Create(291));
    CComboBox* combo = dialog.Combo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 27);
    EXPECT_EQ(dialog.IsDlgButtonChecked(290), UINT(BST_CHECKED));
    EXPECT_TRUE(dialog.GetDlgItem(289)->IsWindowEnabled());
    combo->QoChoose(combo->FindStringExact(-1, u"ISO 8859-15 (Latin-9/West European with Euro)"));
    EXPECT_FALSE(dialog.GetDlgItem(289)->IsWindowEnabled());
    dialog.OnOK();
    EXPECT_EQ(dialog.encodingName, QoString(u"ISO-8859-15"));
    dialog.DestroyWindow();

    OntoforgeEncodingDlg wide(QoString(u"windows-1252"), 1, 3);
    ASSERT_TRUE(wide.Create(291));
    EXPECT_EQ(wide.Combo()->GetCount(), 37);
    EXPECT_EQ(wide.encodingName, QoString(u"windows-1252"));
    EXPECT_FALSE(wide.GetDlgItem(290)->IsWindowEnabled());
    wide.DestroyWindow();
}

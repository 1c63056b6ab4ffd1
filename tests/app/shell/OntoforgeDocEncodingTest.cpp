// File > Encoding: a document saved in the encoding and byte order chosen, one undo step that undo
// and redo take back and forth, a byte order change alone marking the document modified, and the
// dialog's lists.

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/OntoforgeEncodingDlg.h"
#include "app/shell/OntoforgeQoRDFView.h"
#include "app/shell/QoRDFView_NamespaceDlgs.h"
#include "rdf/model/QoRDFRepository.h"
#include "Libs/qocore/QoEncodingNames.h"
#include "io/store/QoXMLFileStorageRecord.h"
#include "rdf/context/QoRDFDocumentContext.h"
#include "tests/app/shell/OntologyFrameFixture.h"
#include "tests/support/MissingPrerequisite.h"
#include "tests/support/PythonPeer.h"

namespace
{
// Runs the command through popen and returns what it wrote to standard output. The exit status is
// dropped, so callers judge by the text alone, and error output is included where the command
// itself redirects it with 2>&1. A pipe that cannot be opened gives the empty string.
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t read = 0;
        // The count fread returns decides how much is appended, so short reads and zero bytes in
        // the output are kept as they are. A count of 0, at the end or on an error, ends the loop.
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, read);
        pclose(pipe);
    }
    return out;
}

// The encoding name as the document context holds it. The file record keeps its own encoding id,
// and the test below compares both, since a change has to reach the two places.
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
    // The order of the cases matters. The last one repeats the name UTF-16 with the other byte
    // order, so it takes the else branch below: the name is unchanged and just the byte order
    // differs. The codecs show the meaning of the numbers, 1 for little endian and 2 for big
    // endian.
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
        // Taken before the change, because undo has to bring back this very value and a byte order
        // change alone has to leave it as it is.
        const int32_t markBefore = record->GetFlagB();
        doc->ChangeEncoding(name, c.byteOrder);
        EXPECT_EQ(Context(doc), c.name);
        EXPECT_EQ(record->GetEncodingId(), GetEncodingIdFromName(name.c_str()));
        EXPECT_EQ(doc->GetByteOrder(), c.byteOrder);
        // Expected in the last case too, where no undo step is recorded. The save at the end of
        // the previous round cleared the flag, so it is this change that set it.
        EXPECT_TRUE(doc->IsModified());
        if (before != c.name)
        {
            // The record's synchronisation mark is the undo depth with the new step.
            const int32_t mark = undo->GetUndoDepth();
            EXPECT_EQ(record->GetFlagB(), mark);
            // If the two marks were equal, the checks after undo and redo could not tell whether
            // the mark moved at all.
            EXPECT_NE(mark, markBefore);
            // One step: undo takes the encoding and the mark back, redo gives them again.
            doc->GetModelView()->UndoRedo(true);
            EXPECT_EQ(Context(doc), before);
            EXPECT_EQ(record->GetFlagB(), markBefore);
            // The redo is also needed for the rest of the round: the save below has to write the
            // chosen encoding, not the one that undo brought back.
            doc->GetModelView()->UndoRedo(false);
            EXPECT_EQ(Context(doc), c.name);
            EXPECT_EQ(record->GetEncodingId(), GetEncodingIdFromName(name.c_str()));
            EXPECT_EQ(record->GetFlagB(), mark);
        }
        else
            EXPECT_EQ(record->GetFlagB(), markBefore);
        // Named after the codec and not the encoding, because two cases share the name UTF-16 and
        // would otherwise overwrite each other's copy. The document itself is saved to the same
        // path in each round, so its bytes are copied away before the next save.
        std::string target = folder / (std::string("saved-") + c.python + ".rdf");
        ASSERT_TRUE(doc->SaveDocument(false, false, QoString::FromUTF8(path)));
        EXPECT_FALSE(doc->IsModified());
        std::string bytes = FileBytes(path);
        std::ofstream(target, std::ios::binary) << bytes;
        saved.push_back(target);
        // One Python statement per file. The decoding fails on bytes the codec does not accept,
        // and the search for the root tag catches text that decodes into other characters, as
        // UTF-16 read in the wrong byte order does. Latin-1 accepts any bytes, so there the search
        // is the real check. The statement uses single quotes, since the whole script is passed to
        // the shell in double quotes.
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
    // The script prints ok after the last assertion has passed. With 2>&1 a traceback becomes part
    // of the compared text, so a failure shows its cause in the test's output.
    EXPECT_EQ(Shell("python3 -c \"" + checks + "print('ok')\" 2>&1"), "ok\n");
    // With --noout xmllint prints nothing for a well-formed file, so any text here is a complaint
    // about one of the saved files.
    EXPECT_EQ(Shell("xmllint --noout" + files + " 2>&1"), "");
    // Four saved files and then the original give five lines, each cut down by grep to the line
    // with the triple count.
    std::string counts = Shell("for f in" + files +
                               "; do rapper -c \"$f\" 2>&1 | grep returned; done; rapper -c "
                               "/work/shared/testdata/ontologies/dcterms.rdf 2>&1 | grep returned");
    // The original is held to 700 triples like its four copies. A changed test file therefore
    // fails here as well, and not just a save that loses or adds statements.
    EXPECT_EQ(counts, Shell("for i in 1 2 3 4 5; do echo 'rapper: Parsing returned 700 triples'; done"))
        << counts;
    doc->OnCloseDocument();
}

TEST_F(DocEncodingTest, DialogOffersItsModeListAndTheByteOrderForWideEncodings)
{
    // The arguments are the encoding name, the byte order and the mode that selects the list. Mode
    // 1 gives 27 entries here and mode 3 gives 37 in the second dialog. The order 2 passed in
    // shows as button 290 being checked.
    OntoforgeEncodingDlg dialog(QoString(u"UTF-16"), 2, 1);
    ASSERT_TRUE(dialog.Create(291));
    CComboBox* combo = dialog.Combo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 27);
    EXPECT_EQ(dialog.IsDlgButtonChecked(290), UINT(BST_CHECKED));
    EXPECT_TRUE(dialog.GetDlgItem(289)->IsWindowEnabled());
    // Choosing a single-byte encoding has to disable the byte order control that UTF-16 had
    // enabled just before. The entry is looked up by its full label, while encodingName receives
    // the plain name ISO-8859-15 after OK.
    combo->QoChoose(combo->FindStringExact(-1, u"ISO 8859-15 (Latin-9/West European with Euro)"));
    EXPECT_FALSE(dialog.GetDlgItem(289)->IsWindowEnabled());
    dialog.OnOK();
    EXPECT_EQ(dialog.encodingName, QoString(u"ISO-8859-15"));
    dialog.DestroyWindow();

    // Here the dialog starts with a single-byte encoding, so the byte order button has to be
    // disabled from the beginning, without any choice in the list. The name passed in has to
    // survive the creation of the window.
    OntoforgeEncodingDlg wide(QoString(u"windows-1252"), 1, 3);
    ASSERT_TRUE(wide.Create(291));
    EXPECT_EQ(wide.Combo()->GetCount(), 37);
    EXPECT_EQ(wide.encodingName, QoString(u"windows-1252"));
    EXPECT_FALSE(wide.GetDlgItem(290)->IsWindowEnabled());
    wide.DestroyWindow();
}

// URIref prefixes: the grid's differences become one undo step of the view.
TEST_F(DocEncodingTest, PrefixChangesAreOneUndoStepAndKeepTheGraph)
{
    OntoforgeDoc* doc = Open("foaf.rdf", FileBytes("/work/shared/testdata/ontologies/foaf.rdf"));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ShowModelOnly());
    OntoforgeQoRDFView* view = doc->GetModelView();
    QoRDFRepository* table = view->GetDocumentContext()->GetRepository();
    QoUndoManager* undo = view->GetUndoManager();
    // Joins the table's entries in table order as prefix=namespace, each followed by a space. The
    // space closes an entry, so a search that includes it matches a whole namespace and not just
    // its beginning. Comparing two such strings compares the order of the entries too.
    auto prefixes = [&]
    {
        std::string all;
        for (const QoRDFPrefixEntry& entry : table->GetPrefixes())
            all += Utf8(entry.prefix.c_str()) + "=" + Utf8(entry.namespaceURI.c_str()) + " ";
        return all;
    };
    const std::string before = prefixes();
    ASSERT_NE(before.find("foaf=http://xmlns.com/foaf/0.1/ "), std::string::npos) << before;

    // OK without edits records nothing.
    {
        QoRDFView_AbbreviationDlg dialog(table, view, 0xFFDCDC, 0xDCDCDC);
        ASSERT_TRUE(dialog.Create(15553));
        EXPECT_EQ(dialog.rows.size(), table->GetPrefixes().size());
        int32_t depth = undo->GetUndoDepth();
        dialog.OnOK();
        EXPECT_EQ(undo->GetUndoDepth(), depth);
        dialog.DestroyWindow();
    }
    QoRDFView_AbbreviationDlg dialog(table, view, 0xFFDCDC, 0xDCDCDC);
    ASSERT_TRUE(dialog.Create(15553));
    // Taken before the edits. The rename, the added rows and the deletion all lie between this
    // value and the check after OK, so together they may add exactly one step.
    int32_t depth = undo->GetUndoDepth();
    for (QoRDFView_URISettingsRow& row : dialog.rows)
        if (row.key == QoString(u"foaf"))
            row.key = QoString(u"ff");
    // Three Adds give Prefix0, Prefix1 and Prefix2; the last is deleted again.
    for (int i = 0; i < 3; ++i)
    {
        dynamic_cast<CButton*>(dialog.GetDlgItem(15527))->QoClick();
        // Ends a cell edit that may still be open, so that no editor holds a pending value when
        // the next row is added or the rows are changed directly below.
        dialog.grid.EndEdit(true, true);
    }
    ASSERT_GE(dialog.rows.size(), 3u);
    // New rows go to the end, so the last added name is at the back and the one before it directly
    // precedes it.
    EXPECT_EQ(dialog.rows.back().key, QoString(u"Prefix2"));
    EXPECT_EQ(dialog.rows[dialog.rows.size() - 2].key, QoString(u"Prefix1"));
    // The delete button works on the grid's selection, so the last row is selected first. The
    // second number of the cell position is the row.
    dialog.grid.SelectOnly(QoGridCellPos{0, int(dialog.rows.size()) - 1}, false);
    dynamic_cast<CButton*>(dialog.GetDlgItem(15560))->QoClick();
    // With Prefix2 gone, the last row is Prefix1, and it is the one that gets a namespace. Prefix0
    // is left alone and shows below which default a new row carries into the table.
    dialog.rows.back().value = QoString(u"http://example.org/one#");
    dialog.OnOK();
    EXPECT_EQ(undo->GetUndoDepth(), depth + 1);
    const std::string after = prefixes();
    EXPECT_EQ(after.find("foaf="), std::string::npos) << after;
    EXPECT_NE(after.find("ff=http://xmlns.com/foaf/0.1/ "), std::string::npos) << after;
    EXPECT_NE(after.find("Prefix0=urn:newURI "), std::string::npos) << after;
    EXPECT_NE(after.find("Prefix1=http://example.org/one# "), std::string::npos) << after;
    dialog.DestroyWindow();

    // Saved, the graph is the same (rapper's triples, sorted); undo and redo take the whole change.
    ASSERT_TRUE(doc->SaveDocument(false, false, QoString::FromUTF8(path)));
    EXPECT_NE(FileBytes(path).find("xmlns:ff=\"http://xmlns.com/foaf/0.1/\""), std::string::npos);
    // N-Triples writes each URI in full, so prefixes disappear from the output and renaming foaf
    // to ff must not change it. Sorting takes the order of the statements out of the comparison,
    // and the hash keeps a mismatch short.
    const std::string triples = Shell("rapper -q -o ntriples '" + path + "' | sort | md5sum");
    EXPECT_EQ(triples,
              Shell("rapper -q -o ntriples /work/shared/testdata/ontologies/foaf.rdf | sort | md5sum"));
    // Undo comes after the save, so the step has to outlive saving. The string comparison demands
    // the same entries in the same order as before the dialog.
    view->UndoRedo(true);
    EXPECT_EQ(prefixes(), before);
    view->UndoRedo(false);
    EXPECT_EQ(prefixes(), after);
    doc->OnCloseDocument();
}

// URIref prefixes on real ontologies: the rows are the root's declarations and rdf, rdfs and owl;
// a rename, a new target, a removal and an added "urn" prefix are one undo step. The saved file
// declares what the table holds, and rdflib finds its graph that of the file read, except that the
// resources named urn:x and urn:y now carry the new prefix's namespace (urn:isbn:0451, not a
// prefixed name, keeps its URI). Undo and redo take prefixes and names back and forth.
TEST_F(DocEncodingTest, PrefixEditsOnOntologiesKeepTheGraphExceptTheSchemeRenames)
{
    // The shell prints a path for xmllint when it finds the program and nothing when it does not,
    // so empty output means that it is absent.
    if (!PythonPeer::Available() || Shell("command -v xmllint").empty())
    {
        QO_SKIP_OR_FAIL_UNDER_CI() << "python3 with rdflib and xmllint judge the saved prefixes";
        return;
    }
    const char* const files[] = {"/work/shared/testdata/ontologies/foaf.rdf",
                                 "/work/shared/testdata/ontologies/skos.rdf",
                                 "/work/shared/testdata/ontologies/dcterms.rdf",
                                 "/work/shared/testdata/owl-tests/owl1/miscellaneous/consistent001.rdf"};
    // urn:x stands here once as a subject and once as an object, so the rename has to reach both
    // places. The literal y shares its text with a renamed resource's local part and has to stay a
    // literal. The rdf prefix used here has to be declared by the file it is inserted into.
    const std::string extra = "<rdf:Description rdf:about=\"urn:x\"><rdf:value rdf:resource=\"urn:isbn:0451\"/>"
                              "</rdf:Description><rdf:Description rdf:about=\"urn:y\"><rdf:value "
                              "rdf:resource=\"urn:x\"/><rdf:value>y</rdf:value></rdf:Description>\n";
    const char16_t* const expandedNamespace = u"http://example.org/expanded/";
    const char16_t* const movedOwl = u"http://example.org/moved-owl#";
    // Collects one pair of paths per file, so that a single Python run after the loop can judge
    // them all.
    std::vector<std::string> judge;
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        std::string bytes = FileBytes(file);
        // The last closing root tag is looked for, so that the added statements become the last
        // children of the root element.
        const size_t end = bytes.rfind("</rdf:RDF>");
        ASSERT_NE(end, std::string::npos);
        bytes.insert(end, extra);
        const std::string name = std::filesystem::path(file).filename().string();
        OntoforgeDoc* doc = Open(name, bytes);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->ShowModelOnly());
        // The file holding the bytes with the added statements, which serves as the reference for
        // xmllint and rdflib. It is copied because the next round's Open works with the same
        // member.
        const std::string original = path;
        OntoforgeQoRDFView* view = doc->GetModelView();
        QoRDFRepository* table = view->GetDocumentContext()->GetRepository();
        QoUndoManager* undo = view->GetUndoManager();
        auto prefixes = [&]
        {
            // Without the prefixes the writer made up for namespaces that lost theirs.
            std::map<std::string, std::string> all;
            for (const QoRDFPrefixEntry& entry : table->GetPrefixes())
                if (!entry.generated)
                    all[Utf8(entry.prefix.c_str())] = Utf8(entry.namespaceURI.c_str());
            return all;
        };
        const std::map<std::string, std::string> before = prefixes();

        // The rows against xmllint's namespace nodes of the root (the xml one aside).
        std::map<std::string, std::string> declared{{"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#"},
                                                    {"rdfs", "http://www.w3.org/2000/01/rdf-schema#"},
                                                    {"owl", "http://www.w3.org/2002/07/owl#"}};
        // With --noent entity references are replaced, so a namespace declared through a DTD
        // entity arrives as its full URI. Splitting at white space then gives one declaration per
        // token.
        std::istringstream nodes(
            Shell("xmllint --noent --xpath '/*/namespace::*' '" + original + "' 2>/dev/null"));
        for (std::string node; nodes >> node;)
        {
            const size_t equals = node.find('=');
            if (node.rfind("xmlns", 0) != 0 || equals == std::string::npos)
                continue;
            // For xmlns:foaf="u" the equals sign is at index 10, so the prefix is the 4 characters
            // from index 6. The value starts at 12, after the opening quote, and its length of
            // size - 13 leaves out the closing one. A default declaration has no colon after xmlns
            // and gets the empty prefix.
            const std::string prefix = node.compare(0, 6, "xmlns:") == 0 ? node.substr(6, equals - 6) : "";
            if (prefix != "xml")
                declared[prefix] = node.substr(equals + 2, node.size() - equals - 3);
        }
        QoRDFView_AbbreviationDlg dialog(table, view, 0xFFDCDC, 0xDCDCDC);
        ASSERT_TRUE(dialog.Create(15553));
        std::map<std::string, std::string> rows;
        for (const QoRDFView_URISettingsRow& row : dialog.rows)
            rows[Utf8(row.key.View())] = Utf8(row.value.View());
        // Comparing whole maps rejects a row too many as well as a missing one or a wrong
        // namespace.
        EXPECT_EQ(rows, declared);

        // The first prefix of the file's own is renamed, the next one removed, owl moved elsewhere,
        // and urn added.
        std::vector<std::string> own;
        for (const auto& [prefix, uri] : declared)
            if (!prefix.empty() && prefix != "rdf" && prefix != "rdfs" && prefix != "owl")
                own.push_back(prefix);
        ASSERT_FALSE(own.empty());
        const std::string renamed = own[0];
        // A file with a single prefix of its own has nothing left to remove. The empty string
        // marks that, and the deletion and its check in the saved text are skipped.
        const std::string removed = own.size() > 1 ? own[1] : std::string();
        for (size_t i = 0; i < dialog.rows.size(); ++i)
        {
            QoRDFView_URISettingsRow& row = dialog.rows[i];
            if (Utf8(row.key.View()) == renamed)
                row.key = QoString::FromUTF8(renamed + "Renamed");
            else if (row.key == QoString(u"owl"))
                row.value = QoString(movedOwl);
        }
        if (!removed.empty())
            for (size_t i = 0; i < dialog.rows.size(); ++i)
                if (Utf8(dialog.rows[i].key.View()) == removed)
                {
                    dialog.grid.SelectOnly(QoGridCellPos{0, int(i)}, false);
                    dynamic_cast<CButton*>(dialog.GetDlgItem(15560))->QoClick();
                    break;
                }
        dynamic_cast<CButton*>(dialog.GetDlgItem(15527))->QoClick();
        dialog.grid.EndEdit(true, true);
        // The row just added is the last one. Its made-up prefix and namespace are both replaced.
        dialog.rows.back().key = QoString(u"urn");
        dialog.rows.back().value = QoString(expandedNamespace);
        // Taken after the edits in the rows, so the one new step counted below comes from OK.
        const int32_t depth = undo->GetUndoDepth();
        dialog.OnOK();
        dialog.DestroyWindow();
        EXPECT_EQ(undo->GetUndoDepth(), depth + 1);

        std::map<std::string, std::string> expected = before;
        // The namespace is copied to the new name before the old name is erased; the other way
        // round, it would be lost.
        expected[renamed + "Renamed"] = expected[renamed];
        expected.erase(renamed);
        expected.erase(removed);
        expected["owl"] = Utf8(movedOwl);
        expected["urn"] = Utf8(expandedNamespace);
        const std::map<std::string, std::string> after = prefixes();
        EXPECT_EQ(after, expected);
        // With urn as a prefix, urn:x reads as the prefix urn and the local name x, so the
        // resource moves to the new namespace. In urn:isbn:0451 the part after the prefix contains
        // another colon, which a local name cannot have, so that resource must still be found
        // under its old URI.
        EXPECT_TRUE(table->FindResourceByText(u"urn:x").IsNull());
        EXPECT_FALSE(table->FindResourceByText(u"http://example.org/expanded/x").IsNull());
        EXPECT_FALSE(table->FindResourceByText(u"http://example.org/expanded/y").IsNull());
        EXPECT_FALSE(table->FindResourceByText(u"urn:isbn:0451").IsNull());

        // Saved under a different name, so the original stays on disk unchanged for the comparison
        // with rdflib.
        const std::string saved = folder / ("saved-" + name);
        ASSERT_TRUE(doc->SaveDocument(false, false, QoString::FromUTF8(saved)));
        const std::string text = FileBytes(saved);
        EXPECT_NE(text.find("xmlns:" + renamed + "Renamed=\"" + before.at(renamed) + "\""), std::string::npos);
        // The search text ends with the equals sign and the quote. Without them xmlns:foaf would
        // also match the new xmlns:foafRenamed.
        EXPECT_EQ(text.find("xmlns:" + renamed + "=\""), std::string::npos);
        if (!removed.empty())
        {
            EXPECT_EQ(text.find("xmlns:" + removed + "=\""), std::string::npos);
        }
        EXPECT_NE(text.find("xmlns:owl=\"http://example.org/moved-owl#\""), std::string::npos);
        EXPECT_NE(text.find("xmlns:urn=\"http://example.org/expanded/\""), std::string::npos);
        judge.push_back(original + "\t" + saved);

        view->UndoRedo(true);
        EXPECT_EQ(prefixes(), before);
        EXPECT_FALSE(table->FindResourceByText(u"urn:x").IsNull());
        EXPECT_TRUE(table->FindResourceByText(u"http://example.org/expanded/y").IsNull());
        view->UndoRedo(false);
        EXPECT_EQ(prefixes(), after);
        EXPECT_TRUE(table->FindResourceByText(u"urn:y").IsNull());
        EXPECT_FALSE(table->FindResourceByText(u"http://example.org/expanded/x").IsNull());
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
    // Per file: the graphs as read differ, and are isomorphic once urn:x and urn:y are renamed.
    const std::vector<std::string> verdicts = PythonPeer::Run(R"PY(
import rdflib
from rdflib.compare import isomorphic
renames = {rdflib.URIRef('urn:x'): rdflib.URIRef('http://example.org/expanded/x'),
           rdflib.URIRef('urn:y'): rdflib.URIRef('http://example.org/expanded/y')}
for line in lines:
    original, saved = line.split('\t')
    a = rdflib.Graph().parse(original, format='xml')
    b = rdflib.Graph().parse(saved, format='xml')
    mapped = rdflib.Graph()
    for s, p, o in a:
        mapped.add((renames.get(s, s), renames.get(p, p), renames.get(o, o)))
    print('%d %d %d' % (isomorphic(a, b), isomorphic(mapped, b), len(a)))
)PY",
                                                              judge);
    // Has to hold before the loop, which uses one index for both vectors.
    ASSERT_EQ(verdicts.size(), judge.size());
    // A 0 first proves that the rename reached the file, and the 1 after it that nothing else in
    // the graph changed, although the owl prefix was moved and another one removed. The size that
    // follows is not compared and just appears in the failure text.
    for (size_t i = 0; i < verdicts.size(); ++i)
        EXPECT_EQ(verdicts[i].substr(0, 4), "0 1 ") << judge[i] << " " << verdicts[i];
}

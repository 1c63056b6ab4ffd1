/*
 * Tests how source positions are recorded for statements and resources, and how problem entries
 * turn such positions and other symbols into text. Document trees are adopted by reference-counted
 * source trees, each with a serial, while the records merely point into them; once the last owner
 * of a tree is gone, a lookup through such a record answers null. Records are themselves shared
 * between symbols, so many setters take a last argument that decides whether to change the shared
 * record or a private copy. The later tests build on this: they fill message templates, format
 * symbols and find a position for a resource by way of the statements that name it.
 */
#include "rdf/model/QoRDFProblem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Libs/xmldata/src/QoInfoset_InformationItem.h"
#include "Libs/xmldata/src/QoXMLData.h"
#include "Libs/xmldata/src/QoXMLDataAttr.h"
#include "Libs/xmldata/src/QoXMLDataElement.h"
#include "rdf/model/QoRDFRepository.h"
#include "rdf/model/QoRDFSourceInfo.h"
#include "rdf/model/QoRDFVocabulary.h"
#include "tests/rdf/model/RDFModelTestSupport.h"
#include "tests/support/NodeHolder.h"

namespace
{

#define PROBLEM_NS u"http://example.org/problem#"

// A document tree rdf:RDF > Description(@rdf:about) > property element, adopted as a source tree.
struct SourceTreeFixture
{
    // Keeps the nodes below alive. They are raw pointers into the tree, so they become invalid
    // when the last owner of the tree goes.
    std::shared_ptr<QoRDFSourceTree> tree;
    QoXMLData* rdf = nullptr;
    QoXMLData* description = nullptr;
    QoXMLData* about = nullptr;
    QoXMLData* property = nullptr;
    QoXMLData* nested = nullptr;

    SourceTreeFixture()
    {
        // The holder owns the document while it is being built. The release at the end passes that
        // ownership to the source tree, so the nodes are not freed with this local variable.
        NodeHolder document = NewDocument();
        rdf = document->AppendNewElement(u"rdf:RDF", nullptr);
        description = rdf->AppendNewElement(u"rdf:Description", nullptr);
        about = description->AppendNewAttribute(u"rdf:about", PROBLEM_NS u"s");
        property = description->AppendNewElement(u"ex:p", nullptr);
        nested = property->AppendNewElement(u"rdf:Description", nullptr);
        tree = QoRDFSourceTree::Adopt(document.release());
    }
};

// Without an owner the item stands for a node of the document itself. With one, the node counts as
// entity content, and the recording functions then store the owner in its place.
QoInfoset_InformationItem ItemOf(QoXMLData* node, QoXMLData* owner = nullptr)
{
    QoInfoset_InformationItem item;
    QoInfoset_InformationItem::AssignNodeOfKind(item, node, node->GetKind(), owner);
    return item;
}

TEST(RDFSourceInfoTest, FormMapsAreInverse)
{
    // Indexed by subject form, with the object form as value and 0 for none: subject form 3
    // becomes object form 4, and 11 becomes 15.
    const unsigned subjectToObject[16] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 15, 0, 0, 0, 0};
    for (unsigned form = 0; form < 16; ++form)
    {
        EXPECT_EQ(ObjectFormOfSubjectForm(form), subjectToObject[form]) << form;
        // Several subject forms map to 0, so the way back is defined just for the nonzero entries.
        if (subjectToObject[form])
        {
            EXPECT_EQ(SubjectFormOfObjectForm(subjectToObject[form]), form);
        }
    }
    // Object forms 11 and 13 do not occur as values in the table above, so they have no subject
    // form to return to.
    EXPECT_EQ(SubjectFormOfObjectForm(11), 0u);
    EXPECT_EQ(SubjectFormOfObjectForm(13), 0u);
}

TEST(RDFSourceInfoTest, StatementInformation)
{
    SourceTreeFixture source;
    QoSymbol info;
    // Reading from a null symbol is allowed and gives 0 or no node; the first recording call below
    // creates the record.
    EXPECT_EQ(GetStatementSubjectForm(info), 0u);
    EXPECT_EQ(GetStatementInnermostNode(info), nullptr);
    RecordStatementSubject(info, ItemOf(source.about), 3, false);
    RecordStatementPredicate(info, ItemOf(source.property), 4, false);
    EXPECT_TRUE(info.IsClass(QoRDFXMLStatementInfoImpl::GetClassRecord()));
    EXPECT_EQ(GetStatementSubjectForm(info), 3u);
    EXPECT_EQ(GetStatementPredicateForm(info), 4u);
    EXPECT_EQ(GetStatementSubjectNode(info), source.about);
    EXPECT_EQ(GetStatementSubjectElement(info), source.description) << "an attribute's element";
    // The predicate's node is preferred to the subject's. Further down, a live object node in turn
    // comes before both.
    EXPECT_EQ(GetStatementInnermostNode(info), source.property);
    // Stores just the code for the object: although an item is passed, the object's node stays
    // empty.
    RecordStatementObjectForm(info, ItemOf(source.property), 10, false);
    EXPECT_EQ(GetStatementObjectForm(info), 10u);
    EXPECT_EQ(GetStatementObjectNode(info), nullptr);

    // A template shared by two statements: changing it with unshare leaves the first its codes.
    QoSymbol first = info;
    // Both symbols refer to one record at this point. The last argument makes info take a copy
    // before the write, so first still reads 3.
    SetStatementSubjectForm(info, 4, true);
    EXPECT_EQ(GetStatementSubjectForm(first), 3u);
    EXPECT_EQ(GetStatementSubjectForm(info), 4u);
    EXPECT_EQ(GetStatementPredicateNode(info), source.property) << "the copy keeps every field";
    // With false the write goes straight into the record. That is harmless here because info has
    // had a record of its own since the copy above.
    SetStatementSubjectForm(info, 5, false);
    EXPECT_EQ(GetStatementSubjectForm(info), 5u);

    // The object of one statement is the subject of the nested description, and back.
    QoSymbol nested;
    RecordStatementSubject(nested, ItemOf(source.nested), 4, false);
    // Takes over the node and translates the form: subject form 4 of the nested description
    // becomes object form 5 of the outer statement.
    SetObjectFromSubjectOf(info, nested, nullptr, true);
    EXPECT_EQ(GetStatementObjectForm(info), 5u);
    EXPECT_EQ(GetStatementObjectNode(info), source.nested);
    QoSymbol back;
    // The reverse direction, starting from a null symbol: object form 5 turns back into subject
    // form 4 with the same node.
    SetSubjectFromObjectOf(back, info, nullptr, false);
    EXPECT_EQ(GetStatementSubjectForm(back), 4u);
    EXPECT_EQ(GetStatementSubjectNode(back), source.nested);
}

// A node element inside an entity's content records the not-own forms and the owner node.
TEST(RDFSourceInfoTest, ItemsInEntityContentRecordTheirOwner)
{
    SourceTreeFixture source;
    QoSymbol info;
    // Because the item has an owner, the given form 4 is replaced by the not-own code, and the
    // owner's node is stored, not the nested one.
    RecordStatementSubject(info, ItemOf(source.nested, source.property), 4, false);
    EXPECT_EQ(GetStatementSubjectForm(info), SUBJECT_FORM_NOT_OWN);
    EXPECT_EQ(GetStatementSubjectNode(info), source.property);
    RecordStatementPredicate(info, ItemOf(source.nested, source.property), 4, false);
    EXPECT_EQ(GetStatementPredicateForm(info), PREDICATE_FORM_NOT_OWN);
    RecordStatementObject(info, ItemOf(source.nested, source.property), 13, false);
    EXPECT_EQ(GetStatementObjectForm(info), OBJECT_FORM_NOT_OWN);
}

TEST(RDFSourceInfoTest, ResourceNodeKeepsTheShallowestUnlessAskedForTheLatest)
{
    SourceTreeFixture source;
    QoSymbol info;
    // The record is still empty, so the node is taken whatever its depth, and the call returns 0.
    // The next call returns 3, which matches the depth held until then.
    EXPECT_EQ(RecordResourceNode(info, source.nested, 4, false), 0u);
    EXPECT_EQ(GetResourceDepth(info), 3u) << "ex:p, rdf:Description and rdf:RDF above it";
    EXPECT_EQ(RecordResourceNode(info, source.about, 3, false), 3u);
    EXPECT_EQ(GetResourceNode(info), source.about) << "the shallower description wins";
    // An attribute is counted from its element: rdf:about sits on the description, which has just
    // rdf:RDF above it, so the depth is 1 against 3 for the nested node.
    EXPECT_EQ(GetResourceDepth(info), 1u);
    EXPECT_EQ(GetResourceElement(info), source.description);
    RecordResourceNode(info, source.nested, 4, false);
    EXPECT_EQ(GetResourceNode(info), source.about) << "a deeper one does not";
    // The last argument switches off the comparison of depths, so a deeper node can replace a
    // shallower one.
    RecordResourceNode(info, source.nested, 4, true);
    EXPECT_EQ(GetResourceNode(info), source.nested) << "without depths the latest wins";
    EXPECT_EQ(GetResourceForm(info), 4u);
    ResetResourceInfo(info);
    EXPECT_EQ(GetResourceNode(info), nullptr);
    EXPECT_EQ(GetResourceDepth(info), 0u);
}

TEST(RDFSourceInfoTest, NTriplesInformation)
{
    QoSymbol info;
    EXPECT_TRUE(GetNTStatementComments(info).IsNull());
    // Index 0 is a valid position, so it is set explicitly and read back below.
    SetNTStatementIndex(info, 0);
    SetNTStatementLine(info, 7);
    QoSymbol comments;
    // Appending to a null symbol turns it into a list, which is the form in which the comments are
    // stored.
    comments.ListAppend(QoSymbol(u"# one"), false);
    SetNTStatementComments(info, comments);
    EXPECT_EQ(GetNTStatementIndex(info), 0u);
    EXPECT_EQ(GetNTStatementLine(info), 7u);
    EXPECT_TRUE(GetNTStatementComments(info).IsSame(comments));
    // Copying the symbol does not copy the record. These setters have no unshare argument, so a
    // change through the copy shows in the original as well.
    QoSymbol copy = info;
    SetNTStatementLine(copy, 8);
    EXPECT_EQ(GetNTStatementLine(info), 8u) << "the plain setters share";
    QoSymbol repository;
    SetNTHeaderComments(repository, comments);
    SetNTTrailingComments(repository, QoSymbol(u"# end"));
    EXPECT_TRUE(GetNTHeaderComments(repository).IsSame(comments));
    EXPECT_TRUE(repository.IsClass(QoRDFNTRepositoryInfoImpl::GetClassRecord()));
}

// A record and a problem position outlive the tree they point into: after the next load replaced
// the repository's information, they answer no position and never read a freed node.
TEST(RDFSourceInfoTest, RecordsOfAReplacedTreeAnswerNoPosition)
{
    QoSymbol repositoryInfo;
    NodeHolder firstTree = NewDocument();
    QoXMLData* element = firstTree->AppendNewElement(u"rdf:RDF", nullptr);
    QoXMLData* attribute =
        element->AppendNewElement(u"rdf:Description", nullptr)->AppendNewAttribute(u"rdf:about", u"x");
    // The repository's record now owns the tree. The raw pointers element and attribute stay valid
    // just as long as that record does.
    SetRepositoryDocument(repositoryInfo, firstTree.release());
    SetHadRDFElement(repositoryInfo, 1);
    EXPECT_EQ(GetHadRDFElement(repositoryInfo), 1);
    QoSymbol statementInfo, resourceInfo;
    // The statement record, the resource record and the problem position all point into the tree
    // without keeping it alive.
    SetStatementSubjectNode(statementInfo, attribute, false);
    RecordResourceNode(resourceInfo, attribute, 3, true);
    const QoSymbol position = MakeLoaderProblemPosition(element);
    EXPECT_EQ(GetProblemSourcePosition(position).first, element);
    EXPECT_EQ(GetStatementSubjectNode(statementInfo), attribute);

    // The rebuild: a new load's tree replaces the old one, which is freed.
    QoSymbol rebuilt;
    SetRepositoryDocument(rebuilt, NewDocument().release());
    // The assignment drops the last reference to the old record and with it the old tree. From
    // here on element and attribute dangle and must not be dereferenced.
    repositoryInfo = rebuilt;
    EXPECT_EQ(GetStatementSubjectNode(statementInfo), nullptr);
    EXPECT_EQ(GetStatementSubjectElement(statementInfo), nullptr);
    EXPECT_EQ(GetResourceElement(resourceInfo), nullptr);
    EXPECT_EQ(GetProblemSourcePosition(position), (std::pair<QoXMLData*, uint32_t>(nullptr, 0)));
    QoString shown;
    FormatProblemSymbol(shown, position);
    // A position whose node is gone is shown in the same way as one that never had a node.
    EXPECT_EQ(shown.ToUTF8String(), "RDF/XML");
    // Adopting a tree twice shares it: the second owner keeps it alive, and it is deleted once.
    QoSymbol first, second;
    NodeHolder shared = NewDocument();
    QoXMLData* sharedRoot = shared.release();
    SetRepositoryDocument(first, sharedRoot);
    // The second call finds the tree already adopted and joins its owners. A separate second owner
    // would delete the same nodes twice.
    SetRepositoryDocument(second, sharedRoot);
    const QoSymbol sharedPosition = MakeLoaderProblemPosition(sharedRoot);
    first = QoSymbol();
    EXPECT_EQ(GetProblemSourcePosition(sharedPosition).first, sharedRoot);
    second = QoSymbol();
    EXPECT_EQ(GetProblemSourcePosition(sharedPosition).first, nullptr);
    // A node that belongs to no adopted tree is never recorded as a position.
    NodeHolder loose = NewDocument();
    EXPECT_EQ(GetProblemSourcePosition(MakeLoaderProblemPosition(loose.get())).first, nullptr);
}

// Each side of a statement's record keeps the tree it was recorded in: a side of a freed tree
// answers no node while the sides of a live tree, in the record and in a copy made on write, keep
// theirs; a side taken over from another record keeps that record's tree.
TEST(RDFSourceInfoTest, SidesOfOneRecordFollowTheirOwnTrees)
{
    // Held by pointer so that the test can free one whole tree at a chosen moment while the other
    // lives on.
    auto kept = std::make_unique<SourceTreeFixture>();
    auto dropped = std::make_unique<SourceTreeFixture>();
    EXPECT_NE(kept->tree->GetSerial(), dropped->tree->GetSerial());
    EXPECT_EQ(QoRDFSourceTree::FindSerial(kept->nested), kept->tree->GetSerial());
    EXPECT_EQ(QoRDFSourceTree::FindSerial(dropped->about), dropped->tree->GetSerial());

    QoSymbol info;
    SetStatementSubjectNode(info, kept->about, false);
    // The sides deliberately come from different trees: subject and object from the kept one, the
    // predicate from the one dropped later.
    SetStatementPredicateNode(info, dropped->property, false);
    SetStatementObjectNode(info, kept->nested, false);
    SetStatementObjectForm(info, 5, false);
    QoSymbol other;
    SetStatementSubjectNode(other, dropped->description, false);
    SetStatementSubjectForm(other, 4, false);
    QoSymbol shared = info;
    // The copy replaces its object side with a node of the dropped tree, while info keeps its own
    // object in the kept tree.
    SetObjectFromSubjectOf(shared, other, nullptr, true);
    EXPECT_EQ(GetStatementObjectNode(shared), dropped->description);
    EXPECT_EQ(GetStatementObjectForm(shared), ObjectFormOfSubjectForm(4));
    EXPECT_EQ(GetStatementSubjectNode(shared), kept->about);
    // The copy made on write left the first record as it was.
    EXPECT_EQ(GetStatementObjectNode(info), kept->nested);
    EXPECT_EQ(GetStatementObjectForm(info), 5u);

    // Frees the tree, since the fixture holds its last owner. The pointers inside the fixture go
    // with it, so the checks below use the kept nodes alone.
    dropped.reset();
    EXPECT_EQ(GetStatementSubjectNode(info), kept->about);
    EXPECT_EQ(GetStatementPredicateNode(info), nullptr);
    EXPECT_EQ(GetStatementObjectNode(info), kept->nested);
    EXPECT_EQ(GetStatementInnermostNode(info), kept->nested);
    EXPECT_EQ(GetStatementObjectNode(shared), nullptr);
    // In this copy both the predicate and the object lie in the freed tree, so the search for the
    // innermost node falls back to the subject.
    EXPECT_EQ(GetStatementInnermostNode(shared), kept->about);
    EXPECT_EQ(GetStatementSubjectNode(other), nullptr);
    // Nodes of the live tree are still found after the other tree went.
    EXPECT_EQ(GetProblemSourcePosition(MakeLoaderProblemPosition(kept->property)).first, kept->property);
    // Saved before the reset, because the tree can no longer be asked for it afterwards. The
    // checks below also show that serial 0 never counts as live.
    const uint32_t serial = kept->tree->GetSerial();
    kept.reset();
    EXPECT_FALSE(QoRDFSourceTree::IsLive(serial));
    EXPECT_FALSE(QoRDFSourceTree::IsLive(0));
    EXPECT_EQ(GetStatementSubjectNode(info), nullptr);
    EXPECT_EQ(GetStatementInnermostNode(info), nullptr);
}

TEST(RDFProblemTest, FillMessageTemplate)
{
    const QoSymbol a(u"A"), b(u"B");
    struct Case
    {
        const char16_t* text;
        // Makes the entry start with a part, as if an earlier message had been added. A further
        // text is then set off by a part holding one blank, but an empty text adds nothing, not
        // even the blank.
        bool hadParts;
        std::vector<std::string> parts; // "@X" for argument X, "" for an empty text part
    } cases[] = {
        {u"plain text", false, {"plain text"}},
        {u"", false, {}},
        {u"", true, {}},
        {u"$@$ starts", false, {"", "@A", " starts"}},
        {u"ends $@$", false, {"ends ", "@A"}},
        {u"x $@$ and $@$.", false, {"x ", "@A", " and ", "@B", "."}},
        {u"$@$$@$", false, {"", "@A", "", "@B"}},
        {u"second", true, {" ", "second"}},
    };
    // A text that starts with a marker still gets an empty part in front, and so does an argument
    // directly after another. Text and argument thus alternate, and "$@$$@$" gives four parts. No
    // empty part is added at the end.
    for (const Case& c : cases)
    {
        QoRDFProblemEntry entry(QoSymbol(u"subject"), QoRDFProblemEntry::KIND_WARNING);
        if (c.hadParts)
            entry.parts.emplace_back(u"first");
        // Remembers where the new parts begin, so that the part added beforehand is left out of
        // the comparison.
        const size_t before = entry.parts.size();
        // Both arguments are passed for each template; those without a marker are ignored.
        FillMessageTemplate(entry, c.text, {a, b});
        std::vector<std::string> got;
        for (size_t i = before; i < entry.parts.size(); ++i)
        {
            const QoSymbol& part = entry.parts[i];
            // Arguments are recognised by identity, which keeps them apart from a text part that
            // happens to read the same.
            got.push_back(part.IsSame(a) ? "@A" : part.IsSame(b) ? "@B" : RDFNarrow(part));
        }
        EXPECT_EQ(got, c.parts) << RDFNarrow(QoSymbol(c.text));
        EXPECT_EQ(entry.kind, 1);
        EXPECT_TRUE(entry.subject.EqualsText(u"subject"));
    }
}

TEST(RDFProblemTest, FormatProblemSymbol)
{
    QoRDFRepository repository;
    repository.AddPrefix(QoRDFPrefixEntry(QoSymbol(u"ex"), QoSymbol(PROBLEM_NS)));
    QoRDFStatement statement;
    statement.SetSubject(QoRDFResource(PROBLEM_NS u"s"));
    statement.SetPredicate(QoRDFResource(PROBLEM_NS u"p"));
    statement.SetObjectLiteral(QoRDFLiteral::Create(QoSymbol(u"v"), {}, QoSymbol(u"en")));
    repository.AddStatement(statement);
    const QoRDFResource subject = repository.FindResourceByText(PROBLEM_NS u"s");
    // Registered, but outside the known prefix, so it is shown as a full URI in angle brackets.
    const QoRDFResource other = repository.RegisterResource(QoRDFResource(u"http://elsewhere.org/o"));
    QoRDFResource named;
    named.SetNodeID(QoSymbol(u"b1"));
    QoRDFResource anonymous(u"qordftemp:0000000a");
    // Marks the resource as anonymous. The number shown is the hexadecimal ending plus one:
    // 0000000a is 10, which gives "blank node 11".
    anonymous.SetURI(QoRDFResource::KIND_ANONYMOUS, u"qordftemp:0000000a");
    struct Case
    {
        // The short form needs a repository with the prefix: "loose" lies in the same namespace as
        // ex:s but belongs to none, so its full URI appears. A statement is named after its
        // predicate, a statement part is shown like the side it refers to, and a literal appears
        // without its language.
        QoSymbol symbol;
        std::string shown;
    } cases[] = {
        {MakeLoaderProblemPosition(static_cast<QoXMLData*>(nullptr)), "RDF/XML"},
        {MakeLoaderProblemPosition(12u), "Line 12"},
        {anonymous, "blank node 11"},
        {named, "_:b1"},
        {subject, "ex:s"},
        {other, "<http://elsewhere.org/o>"},
        {QoRDFResource(PROBLEM_NS u"loose"), "<http://example.org/problem#loose>"},
        {statement.GetObject(), "\"v\""},
        {QoSymbol(u"text"), "\"text\""},
        {statement, "ex:p-statement"},
        {QoRDFStatementPart::Create(statement, 0), "ex:s"},
        {QoRDFStatementPart::Create(statement, 1), "ex:p"},
        {QoRDFStatementPart::Create(statement, 2), "\"v\""},
        {QoSymbol::MakeSet(QoSymbol()), ""},
    };
    for (const Case& c : cases)
    {
        // Starts with a bracket to show that the function appends to the text and does not replace
        // it.
        QoString out(u"[");
        FormatProblemSymbol(out, c.symbol);
        EXPECT_EQ(out.ToUTF8String(), "[" + c.shown) << c.shown;
    }
}

// Positions of every kind of symbol; a resource without a node of its own is found through the
// first statement of the index that names it with a position.
TEST(RDFProblemTest, GetProblemSourcePosition)
{
    SourceTreeFixture source;
    QoRDFRepository repository;
    // Adds a statement whose sides each have a node or none. The nodes are recorded before the
    // statement joins the repository, and the returned symbol can still be used to change its
    // source information afterwards.
    auto add = [&](const char16_t* s, const char16_t* p, const char16_t* o, QoXMLData* subjectNode,
                   QoXMLData* predicateNode, QoXMLData* objectNode)
    {
        QoRDFStatement statement;
        statement.SetSubject(QoRDFResource(s));
        statement.SetPredicate(QoRDFResource(p));
        statement.SetObjectResource(QoRDFResource(o));
        QoSymbol info;
        SetStatementSubjectNode(info, subjectNode, false);
        SetStatementPredicateNode(info, predicateNode, false);
        SetStatementObjectNode(info, objectNode, false);
        statement.SetSourceInfo(info);
        repository.AddStatement(statement);
        return statement;
    };
    const QoRDFStatement first =
        add(PROBLEM_NS u"a", PROBLEM_NS u"p1", PROBLEM_NS u"b", source.about, nullptr, nullptr);
    // Has a node for its predicate alone, which makes ex c a resource that is named by a statement
    // but has no node for its own side.
    add(PROBLEM_NS u"a", PROBLEM_NS u"p2", PROBLEM_NS u"c", nullptr, source.property, nullptr);
    const QoRDFStatement third = add(PROBLEM_NS u"target", PROBLEM_NS u"p3", PROBLEM_NS u"a",
                                     source.description, source.property, source.nested);
    using Position = std::pair<QoXMLData*, uint32_t>;
    EXPECT_EQ(GetProblemSourcePosition(MakeLoaderProblemPosition(9u)), Position(nullptr, 9));
    EXPECT_EQ(GetProblemSourcePosition(MakeLoaderProblemPosition(source.about)), Position(source.about, 0));
    EXPECT_EQ(GetProblemSourcePosition(third), Position(source.property, 0)) << "the property node first";
    EXPECT_EQ(GetProblemSourcePosition(first), Position(source.about, 0))
        << "else the object, else the subject";
    // A part answers with the node of its own side, not with the predicate's node that the whole
    // statement prefers.
    EXPECT_EQ(GetProblemSourcePosition(QoRDFStatementPart::Create(third, 0)),
              Position(source.description, 0));
    EXPECT_EQ(GetProblemSourcePosition(QoRDFStatementPart::Create(third, 2)), Position(source.nested, 0));
    EXPECT_EQ(GetProblemSourcePosition(repository.FindResourceByText(PROBLEM_NS u"target")),
              Position(source.description, 0))
        << "the subject node of the third statement of the index";
    // This resource is named by all three statements so far. The first one already gives a node
    // for it, so the nested node of the third is not reached.
    EXPECT_EQ(GetProblemSourcePosition(repository.FindResourceByText(PROBLEM_NS u"a")),
              Position(source.about, 0));
    // The predicate's node of that statement is not used as a substitute, since it says nothing
    // about where the object stands.
    EXPECT_EQ(GetProblemSourcePosition(repository.FindResourceByText(PROBLEM_NS u"c")), Position(nullptr, 0))
        << "named only where no object node was recorded";
    // The resource's own description wins over the statements.
    QoRDFResource target = repository.FindResourceByText(PROBLEM_NS u"target");
    QoSymbol resourceInfo;
    RecordResourceNode(resourceInfo, source.about, 3, true);
    target.SetSourceInfo(resourceInfo);
    // The recorded node is the rdf:about attribute, but a resource's position is the element that
    // carries it. A statement, by contrast, returned the attribute itself above.
    EXPECT_EQ(GetProblemSourcePosition(target), Position(source.description, 0));
    // N-Triples information gives lines.
    QoRDFStatement line = add(PROBLEM_NS u"n", PROBLEM_NS u"p4", PROBLEM_NS u"m", nullptr, nullptr, nullptr);
    QoSymbol ntInfo;
    SetNTStatementLine(ntInfo, 5);
    line.SetSourceInfo(ntInfo);
    EXPECT_EQ(GetProblemSourcePosition(line), Position(nullptr, 5));
    EXPECT_EQ(GetProblemSourcePosition(repository.FindResourceByText(PROBLEM_NS u"m")), Position(nullptr, 5));
    // Plain text has no source, so the result is the empty pair.
    EXPECT_EQ(GetProblemSourcePosition(QoSymbol(u"text")), Position(nullptr, 0));
}

#undef PROBLEM_NS

} // namespace

#pragma once

// The fixture of the action tests over a compact triple document (ex: = http://example.org/g#): node
// trees found by the lines the views would show, actions run on their own undo step and checked
// before, after, after undo and after redo, and refusals checked for their message and an unchanged
// model.

#include <string>
#include <vector>

#include "rdf/editing/QoRDFGUIAction.h"
#include "rdf/model/QoRDFTypeFlags.h"
#include "tests/rdf/editing/RDFNodeTreeSupport.h"

class RDFEditActionTestBase : public RDFEditingTestBase
{
protected:
    void TearDown() override
    {
        // The nodes go before the model they show.
        roots.clear();
        RDFEditingTestBase::TearDown();
    }
    void LoadTriples(const std::string& triples, QoRDFLanguageLevel level)
    {
        // A new name each time: the file store keeps what it read under a name.
        const std::string name = "g" + std::to_string(++loads) + ".nt";
        roots.clear();
        undo.manager.ClearAll();
        Write(name, RDFCompactNTriples(triples));
        LoadFile(Path(name), level);
    }
    QoRDFResource G(const std::string& local) const { return Resource("http://example.org/g#" + local); }
    QoRDFGUINode Top(const std::string& local)
    {
        QoRDFGUINode node = QoRDFGUINode::Create(G(local), 0, 0);
        roots.push_back(node);
        return node;
    }
    // The first node under the top-level node (itself included) whose line starts with the text, all
    // groups expanded, depth first.
    QoRDFGUINode Find(const std::string& top, const std::string& start)
    {
        QoRDFGUINode found;
        RDFWalkTree(Top(top),
                    [&](const QoRDFGUINode& node, int)
                    {
                        if (found.IsNull() && RDFNodeLine(node).rfind(start, 0) == 0)
                            found = node;
                    });
        EXPECT_FALSE(found.IsNull()) << "no node " << start << " under " << top << "\n" << Tree(top);
        return found;
    }
    // The child of the top-level node in one of its groups whose line starts with the text.
    QoRDFGUINode Child(const std::string& top, const std::string& start)
    {
        const QoRDFGUINode node = Top(top);
        for (const QoRDFGUINodeList* group :
             {&node->GetChildGroupA(), &node->GetChildGroupB(), &node->GetChildGroupC()})
        {
            for (const QoRDFGUINode& child : *group)
            {
                if (RDFNodeLine(child).rfind(start, 0) == 0)
                    return child;
            }
        }
        ADD_FAILURE() << "no child " << start << " of " << top << "\n" << Tree(top);
        return QoRDFGUINode();
    }
    // A group node of the predicate under the top-level node, as the views nest them.
    QoRDFGUINode GroupUnder(const std::string& top, const char16_t* predicate)
    {
        const QoRDFGUINode owner = Top(top);
        QoRDFGUINode group =
            QoRDFGUINode::Create(Repository()->RegisterResource(QoRDFResource(predicate)), 0, 0);
        group->SetParent(owner.GetPointer());
        roots.push_back(group);
        return group;
    }
    std::string Tree(const std::string& top)
    {
        std::string text;
        RDFWalkTree(Top(top), [&](const QoRDFGUINode& node, int depth)
                    { text += std::string(depth * 2, ' ') + RDFNodeLine(node) + "\n"; });
        return text;
    }

    // Runs the action in a step of its own: the triples it changed, the snapshot after undo (exactly
    // the one before) and after redo (exactly the one after), the type flags those a fresh
    // computation gives.
    void RunAndCheck(const QoRDFGUIAction& action, const std::vector<std::string>& expected,
                     QoRDFActionPath path = QoRDFActionPath::NodeMenu, const std::u16string& value = u"",
                     const QoRDFGUINode& target = QoRDFGUINode(), const QoSymbol& targetResource = QoSymbol())
    {
        const std::string before = Snapshot();
        const std::vector<std::string> triples = GTriples();
        const QoRDFActionRun run =
            RunRDFGUIAction(action, &undo, 0, path, QoSymbol(value.c_str()), target, targetResource);
        ASSERT_TRUE(run.succeeded) << Utf8(action->message.View());
        EXPECT_EQ(RDFDiff(triples, GTriples()), expected);
        const std::string after = Snapshot();
        // Complete-class marks come from the document's checks, not from the statements.
        EXPECT_EQ(after, RDFFreshFlagsSnapshot(Repository(), TF_COMPLETE));
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Snapshot(), before);
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(Snapshot(), after);
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Snapshot(), before);
    }

    // An action that must fail: its message (0: none), and the model as before once the step ran back.
    void RunAndRefuse(const QoRDFGUIAction& action, unsigned messageId,
                      QoRDFActionPath path = QoRDFActionPath::NodeMenu, const std::u16string& value = u"",
                      const QoRDFGUINode& target = QoRDFGUINode(),
                      const QoSymbol& targetResource = QoSymbol(), const char16_t* argument = nullptr)
    {
        const std::string before = Snapshot();
        const QoRDFActionRun run =
            RunRDFGUIAction(action, &undo, 0, path, QoSymbol(value.c_str()), target, targetResource);
        EXPECT_TRUE(run.ran);
        EXPECT_FALSE(run.succeeded);
        QoString expected;
        if (messageId != 0)
            expected.FormatResource(messageId, argument ? argument : value.c_str());
        EXPECT_EQ(Utf8(action->message.View()), Utf8(expected.View()));
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(undo.manager.GetUndoTop()->GetPartCount(), 0);
    }

    // Short triples with the g namespace as ex:.
    std::vector<std::string> GTriples() const
    {
        std::vector<std::string> lines = Triples();
        for (std::string& line : lines)
        {
            for (size_t at; (at = line.find("<http://example.org/g#")) != std::string::npos;)
            {
                const size_t end = line.find('>', at);
                line.replace(at, end - at + 1, "ex:" + line.substr(at + 22, end - at - 22));
            }
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    std::vector<QoRDFGUINode> roots;
    int loads = 0;
};

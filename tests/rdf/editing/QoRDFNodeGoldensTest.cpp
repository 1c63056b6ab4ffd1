// Every node reachable from every top-level item of the shared ontologies and of the OWL test
// documents, at the five levels, with its command list and its item roles, against files recorded
// once and kept in tests/data/rdf/editing/nodes (QO_RECORD_NODE_GOLDENS=1 writes them anew). One
// compact line a node: the group it came from, type/kind, what it shows, the actions as
// class:command:category (v when it needs a value) and the filled roles.
//
// A named item shown under another one is only referred to there: its own tree is that of its
// top-level item, so it is written without expanding it again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <typeindex>

#include "rdf/editing/QoRDFGUINodes.h"
#include "rdf/editing/QoRDFResourceListing.h"
#include "tests/rdf/editing/RDFActionListSupport.h"
#include "tests/rdf/editing/RDFEditingPeerSupport.h"

namespace
{

// The short name of an action's class, found once for each class: the lines name an action a few
// million times, and demangling its type each time was a tenth of the test's time.
const std::string& ShortClassName(const QoRDFGUIActionImpl& action)
{
    static const std::map<std::string, std::string> tags = {
        {"QoRDFGUIActionImpl_add_resource_statement_T", "add"},
        {"QoRDFGUIActionImpl_toggle_resource_statement_T", "tog"},
        {"QoRDFGUIActionImpl_set_statement_resource_T", "set"},
        {"QoRDFGUIActionImpl_set_statement_blanknode_T", "blank"},
        {"QoRDFGUIActionImpl_set_statement_resource", "setp"},
        {"QoRDFGUIActionImpl_set_statement_restriction_T", "restr"},
        {"QoRDFGUIActionImpl_change_statement_resource", "chg"},
        {"QoRDFGUIActionImpl_rename_resource", "ren"},
        {"QoRDFGUIActionImpl_delete_resource", "del"},
    };
    static std::map<std::type_index, std::string> known;
    const std::type_index type(typeid(action));
    if (auto found = known.find(type); found != known.end())
        return found->second;
    std::string name = RDFActionClassName(action);
    if (auto found = tags.find(name); found != tags.end())
        name = found->second;
    else if (name.rfind("QoRDFGUIActionImpl_", 0) == 0)
        name.erase(0, 19);
    return known.emplace(type, std::move(name)).first->second;
}

void AppendAction(std::string& line, const QoRDFGUIAction& action)
{
    line += ShortClassName(*action.GetPointer());
    line += ':';
    line += std::to_string(action->commandId);
    line += ':';
    line += std::to_string(action->GetCategory());
    if (action->NeedsValue())
        line += 'v';
}

std::string Shown(const QoRDFGUINode& node)
{
    auto text = [](const QoSymbol& symbol) -> std::string
    {
        if (const QoRDFResource resource = QoRDFResource::Of(symbol); !resource.IsNull())
        {
            QoRDFGUINode probe = QoRDFGUINode::Create(resource, 0, 0);
            std::string name = RDFUtf8(QoSymbol(probe->GetDisplayText().c_str()));
            // A full URI by its local name: the documents keep their terms in one namespace each.
            const size_t hash = name.rfind('#');
            if (name.find("://") != std::string::npos && hash != std::string::npos)
                name = "#" + name.substr(hash + 1);
            return name;
        }
        const QoRDFLiteral literal = QoRDFLiteral::Of(symbol);
        std::string value = literal.IsNull() ? std::string() : RDFUtf8(literal.GetText());
        if (value.size() > 24)
            value = value.substr(0, 24) + "...";
        for (char& c : value)
            if (c == '\n' || c == '\r' || c == '\t')
                c = ' ';
        return "\"" + value + "\"";
    };
    const QoSymbol symbol = node->GetResource();
    if (symbol.IsClass(QoRDFStatement::GetClassRecord()))
    {
        const QoRDFStatement statement(symbol);
        return "[" + text(statement.GetPredicate()) + " " +
               (statement.GetObjectKind() == QoRDFStatement::OBJECT_NONE ? std::string("-")
                                                                         : text(statement.GetObject())) +
               "]";
    }
    return text(symbol);
}

// The node's line, ended by a line end, appended to out.
void AppendNodeLine(std::string& out, const QoRDFGUINode& node, char group, int depth)
{
    out.append(static_cast<size_t>(depth), ' ');
    out += group;
    out += std::to_string(node->GetType());
    out += '/';
    out += std::to_string(node->GetKind());
    out += ' ';
    out += Shown(node);
    if (node->IsPlaceholder())
        out += " *";
    std::vector<QoRDFGUIAction> actions;
    node->CollectActions(actions);
    if (!actions.empty())
    {
        out += " {";
        for (size_t i = 0; i < actions.size(); ++i)
        {
            if (i)
                out += ' ';
            AppendAction(out, actions[i]);
        }
        out += '}';
    }
    QoRDFGUIAction roles[15];
    if (node->CollectItemActions(roles) > 0)
    {
        out += " [";
        bool first = true;
        for (int role = 0; role < 15; ++role)
        {
            if (roles[role].IsNull())
                continue;
            if (!first)
                out += ' ';
            out += std::to_string(role);
            out += '=';
            AppendAction(out, roles[role]);
            first = false;
        }
        out += ']';
    }
    out += '\n';
}

void Walk(const QoRDFGUINode& node, char group, int depth, std::vector<const void*>& path, std::string& out)
{
    AppendNodeLine(out, node, group, depth);
    if (depth > 0 && node->IsReference() && node->GetType() != QO_NODE_RESTRICTION_PROPERTY)
        return;
    const void* key = node->IsLink() ? nullptr : node->GetResource().GetPointer();
    if ((key && std::find(path.begin(), path.end(), key) != path.end()) || depth > 24)
        return;
    path.push_back(key);
    const char letters[3] = {'A', 'B', 'C'};
    const QoRDFGUINodeList* groups[3] = {&node->GetChildGroupA(), &node->GetChildGroupB(),
                                         &node->GetChildGroupC()};
    for (int g = 0; g < 3; ++g)
    {
        const QoRDFGUINodeList children = *groups[g];
        for (const QoRDFGUINode& child : children)
            Walk(child, letters[g], depth + 1, path, out);
    }
    // Labels and comments with their template rows, as the details view shows them.
    for (const QoRDFGUINode& label : QoRDFGUINodeList(node->GetLabels(true)))
        AppendNodeLine(out, label, 'L', depth + 1);
    for (const QoRDFGUINode& comment : QoRDFGUINodeList(node->GetComments(true)))
        AppendNodeLine(out, comment, 'M', depth + 1);
    path.pop_back();
}

// The kept files are gzip-compressed text (zcat shows them); gzip -n keeps them byte for byte the
// same when recorded again.
void WriteCompressed(const std::filesystem::path& path, const std::string& text)
{
    const std::string command = "gzip -9n > '" + path.string() + "'";
    FILE* pipe = popen(command.c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    std::fwrite(text.data(), 1, text.size(), pipe);
    ASSERT_EQ(pclose(pipe), 0) << path;
}

std::string ReadCompressed(const std::filesystem::path& path)
{
    if (!std::filesystem::exists(path))
        return "(missing " + path.string() + ")";
    const std::string command = "gzip -dc '" + path.string() + "'";
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return text;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        text.append(chunk, n);
    pclose(pipe);
    return text;
}

// Names of resources in the shared files carry the folder they were read from: the kept text names it
// "<testdata>", so that the files compare wherever the checkout and its test data lie.
std::string WithoutTestDataFolder(std::string text)
{
    namespace fs = std::filesystem;
    const fs::path data(QO_TESTDATA_DIR);
    std::vector<std::string> forms = {data.lexically_normal().string()};
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(data, error);
    if (!error)
        forms.push_back(canonical.string());
    for (std::string form : forms)
    {
        while (form.size() > 1 && form.back() == '/')
            form.pop_back();
        const std::string from = "file://" + form + "/", to = "file:///<testdata>/";
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

struct GoldenSet
{
    std::string name;
    std::vector<std::string> files;
};

std::vector<GoldenSet> GoldenSets()
{
    namespace fs = std::filesystem;
    const fs::path data(QO_TESTDATA_DIR);
    std::vector<GoldenSet> sets;
    for (const char* name :
         {"dc.rdfs", "dc11.nt", "dc11.rdf", "dcterms.nt", "dcterms.rdf", "eor.rdfs", "foaf.nt", "foaf.rdf",
          "owl.owl", "rdfs.rdfs", "schemaorg-current-https.rdf", "skos.nt", "skos.rdf"})
        sets.push_back({name, {(data / "ontologies" / name).string()}});
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(data / "owl-tests" / "owl1"))
        if (entry.is_directory())
            folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders)
    {
        GoldenSet set{"owl1-" + folder.filename().string(), {}};
        for (const auto& entry : fs::directory_iterator(folder))
        {
            const std::string file = entry.path().filename().string();
            if (entry.path().extension() == ".rdf" && file.rfind("Manifest", 0) != 0)
                set.files.push_back(entry.path().string());
        }
        std::sort(set.files.begin(), set.files.end());
        if (!set.files.empty())
            sets.push_back(set);
    }
    return sets;
}

} // namespace

class RDFNodeGoldensTest : public RDFEditingTestBase
{
protected:
    std::string Tree(const std::string& file, QoRDFLanguageLevel level)
    {
        LoadFile(file, level);
        std::string out;
        QoRDFGUINodeList items;
        ListOntologies(*context, &items, true);
        ListClasses(*context, &items, true);
        ListProperties(*context, &items, true);
        ListInstances(*context, &items, true);
        ListAllDifferent(*context, &items, true);
        for (const QoRDFGUINode& item : items)
        {
            std::vector<const void*> path;
            Walk(item, '=', 0, path, out);
        }
        return out;
    }
};

TEST_F(RDFNodeGoldensTest, EveryReachableNodeWithItsCommandsAtEveryLevel)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(QO_SOURCE_DIR) / "tests" / "data" / "rdf" / "editing" / "nodes";
    const char* record = std::getenv("QO_RECORD_NODE_GOLDENS");
    const bool recording = record != nullptr && record[0] == '1';
    if (recording)
        fs::create_directories(folder);
    size_t nodes = 0;
    for (const GoldenSet& set : GoldenSets())
    {
        std::string text;
        for (const std::string& file : set.files)
        {
            for (QoRDFLanguageLevel level = 0; level <= 4; ++level)
            {
                text += "# " + fs::path(file).filename().string() + " level " + std::to_string(level) + "\n";
                text += Tree(file, level);
            }
        }
        text = WithoutTestDataFolder(std::move(text));
        nodes += static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        const fs::path golden = folder / (set.name + ".txt.gz");
        if (recording)
        {
            WriteCompressed(golden, text);
            continue;
        }
        const std::string kept = ReadCompressed(golden);
        if (kept == text)
            continue;
        // The first line that differs, with its neighbours.
        std::istringstream a(kept), b(text);
        std::string left, right;
        size_t number = 0;
        while (true)
        {
            const bool moreA = static_cast<bool>(std::getline(a, left));
            const bool moreB = static_cast<bool>(std::getline(b, right));
            ++number;
            if (!moreA && !moreB)
                break;
            if (left != right || moreA != moreB)
                break;
        }
        ADD_FAILURE() << golden << " line " << number << "\nkept: " << left << "\nnow:  " << right;
    }
    std::printf("%zu lines\n", nodes);
}

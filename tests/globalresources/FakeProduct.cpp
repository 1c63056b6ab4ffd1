// A stand-in for the sibling products: a local server that serves an application object with the
// members the automation client uses, as the scenario file says, and writes every call it receives
// to the log file, one line each: the instance ("I0", "I1" in the order they started), the object
// and member, the kind and the arguments in the order they arrive (automation order, the last
// parameter first).
//
//     FakeProduct -Embedding BUSNAME
//
// QO_FAKE_SCENARIO names the scenario file (lines "key=value"), QO_FAKE_LOG the log file.
// Scenario keys:
//     status=N         "Status" answers N (unknown without the key)
//     visible=N        "Visible" is true in the first N instances, false after (unknown without)
//     version=M.N      "MajorVersion" and "MinorVersion" (unknown without)
//     unknown=NAME     a member the product does not know (repeatable)
//     opennull=1       "OpenDocument" answers no document
//     open=PATH        a document open already (repeatable)
//     component=ID:TYPE  a component of the data-mapping design (repeatable)
//     source=TYPE:NAME:FILE  a schema source of the stylesheet design (repeatable)
//     param=NAME:VALUE a parameter of the stylesheet design (repeatable)
//     errors=1         the generating methods set their error flag
//     fail=1           the generating methods fail
//     messages=NAME    the messages the generating methods answer: warnings, errors, tree (none
//                      without the key)

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "globalresources/QoCOMApplication.h"
#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "platform/win32/PathText.h"

// glib keeps what it allocated to the end of the process.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace
{
// A multimap because some keys repeat. Entries with one key keep the order of the scenario file,
// so the first "open" line becomes "open1", the second "open2".
std::multimap<std::string, std::string> g_scenario;
std::string g_logFile;
// Counted from 0 and set once in main, from the "start" lines already in the log, before this
// process writes its own. It prefixes each log line and decides "Visible".
int g_instance = 0;

// With the default for `otherwise`, a key that is missing and a key with an empty value look the
// same to the caller: "status=" leaves "Status" out just as no line at all does. For a key given
// more than once use Settings, since find may return any of the equal entries.
std::string Setting(const std::string& key, const std::string& otherwise = "")
{
    const auto found = g_scenario.find(key);
    return found == g_scenario.end() ? otherwise : found->second;
}

std::vector<std::string> Settings(const std::string& key)
{
    std::vector<std::string> values;
    for (auto [at, end] = g_scenario.equal_range(key); at != end; ++at)
        values.push_back(at->second);
    return values;
}

void Log(const std::string& line)
{
    const std::string text = "I" + std::to_string(g_instance) + " " + line + "\n";
    // The file is opened and closed for each line, and O_APPEND puts each write at the current
    // end, so several instances can share one log without overwriting each other. When the file
    // can't be opened the line is dropped and the call being logged goes on.
    const int file = open(g_logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (file >= 0)
    {
        [[maybe_unused]] const ssize_t written = write(file, text.data(), text.size());
        close(file);
    }
}

std::string Text(BSTR text)
{
    // The length comes from the BSTR itself, not from a terminator, so a text with a null
    // character inside is kept whole. A null BSTR reads as the empty text.
    return text ? QoUTF16ToUTF8(std::u16string_view(text, SysStringLen(text))) : std::string();
}

class FakeObject;
// Declared here because FakeObject::Invoke logs its arguments with it, while the definition
// follows the class.
std::string Describe(const VARIANT& value);

// The caller owns the returned BSTR. SetText hands it over to the VARIANT, whose VariantClear
// frees it.
BSTR MakeText(const std::string& text)
{
    const std::u16string wide = QoUTF8ToUTF16(text);
    return SysAllocStringLen(wide.data(), UINT(wide.size()));
}

void SetText(VARIANT& result, const std::string& text)
{
    // Frees the text or releases the object the VARIANT held before, which would be lost once vt
    // and the value are overwritten. The VARIANT must therefore be initialised already; the other
    // setters rely on the same.
    VariantClear(&result);
    result.vt = VT_BSTR;
    result.bstrVal = MakeText(text);
}

void SetInteger(VARIANT& result, int32_t number)
{
    VariantClear(&result);
    result.vt = VT_I4;
    result.lVal = number;
}

void SetBool(VARIANT& result, bool value)
{
    VariantClear(&result);
    result.vt = VT_BOOL;
    // Automation's true is -1, not 1, so the log shows a true argument as "bool(-1)".
    result.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetObject(VARIANT& result, IDispatch* object)
{
    VariantClear(&result);
    // A null object still gives VT_DISPATCH, so the client receives an object variant with nothing
    // in it rather than an empty one. Generate depends on this when there are no messages.
    result.vt = VT_DISPATCH;
    result.pdispVal = object;
    // The VARIANT holds a reference of its own, which whoever clears it will release.
    if (object != nullptr)
        object->AddRef();
}

using Arguments = std::vector<VARIANT*>;
using Member = std::function<HRESULT(WORD kind, Arguments& arguments, VARIANT& result)>;

// A member that answers what `set` puts in the result, whatever it is given.
Member Answers(std::function<void(VARIANT&)> set)
{
    // `set` is captured by copy, because the handler is stored in an object and runs long after
    // this call has returned.
    return [set](WORD, Arguments&, VARIANT& result)
    {
        set(result);
        return S_OK;
    };
}
Member AnswersInteger(int32_t number)
{
    return Answers([number](VARIANT& result) { SetInteger(result, number); });
}
Member AnswersBool(bool value)
{
    return Answers([value](VARIANT& result) { SetBool(result, value); });
}
Member AnswersText(const std::string& text)
{
    return Answers([text](VARIANT& result) { SetText(result, text); });
}
Member AnswersObject(IDispatch* object)
{
    // Only the pointer is kept. That is enough because the objects come from Make and stay owned
    // by g_objects.
    return Answers([object](VARIANT& result) { SetObject(result, object); });
}

// Objects live as long as the program: their references are counted but never free them.
class FakeObject final : public QoComObjectOf<QoComLife::Counted, QoComInterface<IDispatch, IID_IDispatch>>
{
public:
    explicit FakeObject(std::string name) : name(std::move(name)) {}

    FakeObject& Add(const std::string& member, Member handler)
    {
        // A member listed under "unknown" is never added, so GetIDsOfNames fails for it as for a
        // name that does not exist. The match is by member name alone and so applies to every
        // object that has it: "unknown=Type" removes "Type" from components and sources alike. The
        // scenario has to be loaded before any object is built.
        const std::vector<std::string> unknown = Settings("unknown");
        if (std::find(unknown.begin(), unknown.end(), member) == unknown.end())
            members.emplace_back(member, std::move(handler));
        return *this;
    }
    // A property that reads and writes a value of its own.
    FakeObject& Property(const std::string& member, std::function<void(VARIANT&)> initial)
    {
        // Reads and writes must reach the same VARIANT, and std::function copies its lambda, so
        // the value sits behind a shared pointer. It is initialised before `initial` runs because
        // the setters clear it first.
        auto value = std::make_shared<VARIANT>();
        VariantInit(value.get());
        initial(*value);
        return Add(member,
                   [value](WORD kind, Arguments& arguments, VARIANT& result)
                   {
                       // The kind is a set of flags, so a call marked as both method and property
                       // read counts as a read. VariantCopy gives the client its own copy.
                       if ((kind & DISPATCH_PROPERTYGET) != 0)
                           return VariantCopy(&result, value.get());
                       // A write replaces the value with a copy of whatever type the client sent;
                       // nothing converts it to the type it started with.
                       if ((kind & DISPATCH_PROPERTYPUT) != 0 && arguments.size() == 1)
                           return VariantCopy(value.get(), arguments[0]);
                       return DISP_E_MEMBERNOTFOUND;
                   });
    }
    // Adds an interface id under which QueryInterface finds this object; see Interface below.
    void Answers(const IID& iid) { extra.push_back(iid); }
    const std::string& GetName() const { return name; }

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        // No type information is offered, so a client has to find members by name through
        // GetIDsOfNames.
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        // Each name is looked up on its own. One unknown name makes the whole call fail, but the
        // ids of the others are still filled in, and the unknown one gets DISPID_UNKNOWN and a log
        // line.
        HRESULT result = S_OK;
        for (UINT i = 0; i < count; ++i)
        {
            const std::string wanted = QoUTF16ToUTF8(names[i]);
            ids[i] = DISPID_UNKNOWN;
            for (size_t m = 0; m < members.size(); ++m)
                if (members[m].first == wanted)
                    ids[i] = DISPID(m + 1);
            if (ids[i] == DISPID_UNKNOWN)
            {
                Log(name + "." + wanted + " unknown");
                result = DISP_E_UNKNOWNNAME;
            }
        }
        return result;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                   UINT*) override
    {
        // Ids are positions in `members` plus one, so with three members 1 to 3 are valid. 0,
        // which automation reserves for the default member, and negative ids are refused without a
        // log line.
        if (id < 1 || size_t(id) > members.size())
            return DISP_E_MEMBERNOTFOUND;
        // Only a single flag has a name here. A combination is logged as its number: a method and
        // property read together, 1 and 2, appear as "3".
        static const std::map<WORD, std::string> kinds = {{DISPATCH_METHOD, "METHOD"},
                                                          {DISPATCH_PROPERTYGET, "GET"},
                                                          {DISPATCH_PROPERTYPUT, "PUT"},
                                                          {DISPATCH_PROPERTYPUTREF, "PUTREF"}};
        const auto kindName = kinds.find(kind);
        std::string line = name + "." + members[size_t(id) - 1].first + " " +
                           (kindName == kinds.end() ? std::to_string(kind) : kindName->second);
        Arguments arguments;
        for (UINT i = 0; i < parameters->cArgs; ++i)
        {
            // Pointers into the client's own array, not copies, so that a handler can write
            // through by-reference arguments such as the error flag.
            arguments.push_back(&parameters->rgvarg[i]);
            line += " " + Describe(parameters->rgvarg[i]);
        }
        // A property write normally names its value with DISPID_PROPERTYPUT, which shows as
        // "named:-3" at the end of the line.
        for (UINT i = 0; i < parameters->cNamedArgs; ++i)
            line += " named:" + std::to_string(parameters->rgdispidNamedArgs[i]);
        // Logged before the handler runs, so a call that fails leaves its line too, and calls the
        // handler makes itself follow it in the log.
        Log(line);
        // A client may pass no place for the result, but handlers take a reference. This one
        // receives the answer and is cleared on return.
        QoVariant ignored;
        return members[size_t(id) - 1].second(kind, arguments, result ? *result : ignored);
    }

private:
    // The product's own interfaces besides IDispatch, all reached through it.
    void* Interface(REFIID iid) override
    {
        // The additional ids all answer the IDispatch pointer, so a client may call only
        // IDispatch's methods through them.
        if (std::find(extra.begin(), extra.end(), iid) != extra.end())
            return static_cast<IDispatch*>(this);
        return QoComObjectOf::Interface(iid);
    }

    std::string name;
    // The position here is the DISPID a client may have stored, so members may be appended but not
    // removed or reordered once clients are served.
    std::vector<std::pair<std::string, Member>> members;
    std::vector<IID> extra;
};

std::string Describe(const VARIANT& value)
{
    switch (value.vt)
    {
    case VT_EMPTY:
        return "empty";
    case VT_I4:
        return std::to_string(value.lVal);
    case VT_BSTR:
        return "\"" + Text(value.bstrVal) + "\"";
    case VT_BOOL:
        return "bool(" + std::to_string(value.boolVal) + ")";
    case VT_DISPATCH:
        return value.pdispVal ? "object" : "null";
    case VT_BYREF | VT_BOOL:
        return "&bool(" + std::to_string(*value.pboolVal) + ")";
    // By-reference variants are described by what they point to, through this same function: one
    // holding nothing gives "&variant(empty)".
    case VT_BYREF | VT_VARIANT:
        return "&variant(" + Describe(*value.pvarVal) + ")";
    default:
        return "vt" + std::to_string(value.vt);
    }
}

// Owns every object made. Holding pointers keeps each object at its address while the vector
// grows, which the references returned by Make and captured in handlers need.
std::vector<std::unique_ptr<FakeObject>> g_objects;

FakeObject& Make(const std::string& name)
{
    g_objects.push_back(std::make_unique<FakeObject>(name));
    return *g_objects.back();
}

FakeObject& Collection(const std::string& name, std::vector<FakeObject*> items)
{
    // `items` is copied into the handlers, so fill the list before calling this: anything added to
    // the caller's vector later changes neither "Count" nor "Item".
    FakeObject& collection = Make(name);
    collection.Add("Count", AnswersInteger(int32_t(items.size())));
    collection.Add("Item",
                   [items](WORD, Arguments& arguments, VARIANT& result)
                   {
                       // Items are numbered from 1, as automation collections are: with two items,
                       // 1 and 2 are answered, 0 and 3 refused. A wrong index gets the same error
                       // as a wrong number of arguments.
                       if (arguments.size() != 1 || arguments[0]->vt != VT_I4 || arguments[0]->lVal < 1 ||
                           size_t(arguments[0]->lVal) > items.size())
                           return DISP_E_BADPARAMCOUNT;
                       SetObject(result, items[size_t(arguments[0]->lVal) - 1]);
                       return S_OK;
                   });
    return collection;
}

FakeObject& Symbol(const std::string& name, int32_t id, bool link, const std::string& href)
{
    FakeObject& symbol = Make(name);
    symbol.Add("GetSymbolID", AnswersInteger(id));
    symbol.Add("IsSymbolHREF", AnswersBool(link));
    symbol.Add("GetSymbolHREF", AnswersText(href));
    return symbol;
}

struct Cell
{
    std::string text;
    // False makes "GetIsCellText" answer false, while "GetCellText" still answers `text`.
    bool isText = true;
    int32_t decoration = 0;
    FakeObject* symbol = nullptr;
};

// A line: rows of cells; its children are set once they exist.
FakeObject& Line(const std::string& name, int32_t severity, std::vector<std::vector<Cell>> rows,
                 FakeObject* symbol, std::shared_ptr<std::vector<FakeObject*>> children)
{
    FakeObject& line = Make(name);
    // A member of one cell: its answer is what `set` makes of the cell.
    const auto cellMember = [rows](std::function<void(const Cell&, VARIANT&)> set) -> Member
    {
        // Both the rows and `set` are copied into the handler, as the line outlives the call that
        // made it.
        return [rows, set](WORD, Arguments& arguments, VARIANT& result)
        {
            // Automation order: the cell first, the row second.
            if (arguments.size() != 2 || arguments[0]->vt != VT_I4 || arguments[1]->vt != VT_I4)
                return E_INVALIDARG;
            // Rows and cells count from 0, unlike "Item". A negative number turns into a huge
            // size_t, so the single upper check refuses it too. For line "A" of the tree, row 0
            // and cell 1 arrive as arguments 1, 0 and give "a.xml".
            const size_t row = size_t(arguments[1]->lVal), column = size_t(arguments[0]->lVal);
            if (row >= rows.size() || column >= rows[row].size())
                return E_INVALIDARG;
            set(rows[row][column], result);
            return S_OK;
        };
    };
    line.Add("GetLineSeverity", AnswersInteger(severity));
    line.Add("GetLineSymbol", AnswersObject(symbol));
    line.Add("GetLineCount", AnswersInteger(int32_t(rows.size())));
    line.Add("GetCellCountInLine",
             [rows](WORD, Arguments& arguments, VARIANT& result)
             {
                 if (arguments.size() != 1 || arguments[0]->vt != VT_I4 ||
                     size_t(arguments[0]->lVal) >= rows.size())
                     return E_INVALIDARG;
                 SetInteger(result, int32_t(rows[size_t(arguments[0]->lVal)].size()));
                 return S_OK;
             });
    line.Add("GetIsCellText",
             cellMember([](const Cell& cell, VARIANT& result) { SetBool(result, cell.isText); }));
    line.Add("GetCellText",
             cellMember([](const Cell& cell, VARIANT& result) { SetText(result, cell.text); }));
    line.Add("GetCellTextDecoration",
             cellMember([](const Cell& cell, VARIANT& result) { SetInteger(result, cell.decoration); }));
    line.Add("GetCellSymbol",
             cellMember([](const Cell& cell, VARIANT& result) { SetObject(result, cell.symbol); }));
    line.Add("ChildLines",
             [name, children](WORD, Arguments&, VARIANT& result)
             {
                 // The collection is built on the first request, not with the line, because
                 // children are pushed after the line exists and Collection copies its list. It is
                 // kept under the line's name, so repeated requests answer the same object, and
                 // lines sharing a name share their collection.
                 static std::map<std::string, FakeObject*> made;
                 FakeObject*& collection = made[name];
                 if (collection == nullptr)
                     collection = &Collection(name + "-children", *children);
                 SetObject(result, collection);
                 return S_OK;
             });
    return line;
}

using Children = std::shared_ptr<std::vector<FakeObject*>>;
Children NoChildren()
{
    // A new vector on each call, so that filling one line's children does not touch another's.
    return std::make_shared<std::vector<FakeObject*>>();
}

// The messages a generating method answers, null for none.
FakeObject* Messages()
{
    const std::string set = Setting("messages");
    if (set == "warnings")
        return &Collection("messages", {&Line("warning", 1, {{{"careful"}}}, nullptr, NoChildren())});
    if (set == "errors")
    {
        // The line keeps this shared list, so the child pushed below is seen when "ChildLines" is
        // first asked.
        Children below = NoChildren();
        FakeObject& top = Line("error", 2, {{{"failed"}}}, nullptr, below);
        below->push_back(&Line("detail", 2, {{{"detail"}}}, nullptr, NoChildren()));
        return &Collection("messages", {&top});
    }
    if (set == "tree")
    {
        // Two symbol objects with one id, a symbol without id, one that is no link.
        FakeObject& link = Symbol("link", 5, true, "file:///a.xml");
        FakeObject& sameId = Symbol("same", 5, true, "file:///other.xml");
        FakeObject& noId = Symbol("noid", 0, true, "file:///none.xml");
        FakeObject& noLink = Symbol("nolink", 6, false, "file:///b.xml");
        Children aChildren = NoChildren(), bChildren = NoChildren();
        // Two rows of two cells. The second cell of the first row carries a decoration and a
        // symbol; "icon" is a cell that is not text.
        FakeObject& a = Line("A", 2,
                             {{{"See ", true, 0, nullptr}, {"a.xml", true, 1, &link}},
                              {{"icon", false, 0, nullptr}, {"end", true, 0, &sameId}}},
                             &noId, aChildren);
        FakeObject& b = Line("B", 1, {{{"child", true, 0, &noLink}}}, nullptr, bChildren);
        FakeObject& c = Line("C", 0, {{{"grandchild", true, 0, &link}}}, &link, NoChildren());
        aChildren->push_back(&b);
        aChildren->push_back(&a); // its own child
        bChildren->push_back(&c);
        // A chain deeper than the import reads.
        Children next = NoChildren();
        // Each round hangs a new line under the previous one and moves `next` to the new line's
        // list. D1 holds D2 and so on to D70, which has no children.
        FakeObject& deep = Line("D1", 2, {}, nullptr, next);
        for (int level = 2; level <= 70; ++level)
        {
            Children below = NoChildren();
            next->push_back(&Line("D" + std::to_string(level), 2, {}, nullptr, below));
            next = below;
        }
        // Only A and D1 are at the top. B is reached through A, and C through B.
        return &Collection("messages", {&a, &deep});
    }
    // No "messages" key, or a value not handled above.
    return nullptr;
}

void WriteFile(const std::string& path, const std::string& text)
{
    // An empty path writes nothing. An existing file is replaced, and a file that can't be created
    // is not reported to the client.
    if (!path.empty())
        std::ofstream(path) << text;
}

// The method that generates: writes the file unless told to fail, sets the error flag, answers the
// messages.
HRESULT Generate(const std::string& file, const std::string& content, VARIANT* flag, VARIANT& result)
{
    // Leaves before anything is touched: no file, no flag, no messages.
    if (Setting("fail") == "1")
        return E_FAIL;
    // With "errors=1" the call itself still returns S_OK; the client learns of the errors from the
    // flag, the missing file and any messages.
    const bool errors = Setting("errors") == "1";
    if (!errors)
        WriteFile(file, content);
    // The flag may come as a reference to a bool or to a variant, and both forms are filled.
    // Anything else, or no flag, is left alone.
    if (flag != nullptr && flag->vt == (VT_BYREF | VT_BOOL))
        *flag->pboolVal = errors ? VARIANT_TRUE : VARIANT_FALSE;
    else if (flag != nullptr && flag->vt == (VT_BYREF | VT_VARIANT))
        SetBool(*flag->pvarVal, errors);
    SetObject(result, Messages());
    return S_OK;
}

// The piece at the index, counted from 0, of a text split at colons. For "3:Main:/a/b.xml" piece 1
// starts after the first colon at 2, ends at the next at 6 and is "Main"; piece 2 is the rest. The
// text must have the piece asked for, and a piece can't contain a colon.
std::string Piece(const std::string& text, size_t index)
{
    size_t start = 0;
    for (size_t i = 0; i < index; ++i)
        start = text.find(':', start) + 1;
    const size_t end = text.find(':', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

FakeObject& Application()
{
    FakeObject& application = Make("app");
    // One object answers both application interfaces, so the same program can stand in for either
    // product.
    application.Answers(IID_QoFlowloomApplication);
    application.Answers(IID_QoLayscapeApplication);
    if (!Setting("status").empty())
        application.Add("Status", [](WORD, Arguments&, VARIANT& result)
                        {
                            SetInteger(result, std::atoi(Setting("status").c_str()));
                            return S_OK;
                        });
    if (!Setting("visible").empty())
        application.Add("Visible", [](WORD, Arguments&, VARIANT& result)
                        {
                            // The instance counts from 0: "visible=1" gives true in I0 (0 < 1) and
                            // false in I1.
                            SetBool(result, g_instance < std::atoi(Setting("visible").c_str()));
                            return S_OK;
                        });
    if (!Setting("version").empty())
    {
        const std::string version = Setting("version");
        const int32_t major = std::atoi(version.c_str());
        // The text after the first dot: for "2024.3" the major number is 2024 and the minor 3.
        const int32_t minor = std::atoi(version.substr(version.find('.') + 1).c_str());
        application.Add("MajorVersion", AnswersInteger(major));
        application.Add("MinorVersion", AnswersInteger(minor));
    }
    FakeObject& options = Make("options");
    // Has a value from the start, so a client that reads it before setting its own folder gets
    // "/previous/".
    options.Property("CodeDefaultOutputDirectory", [](VARIANT& value) { SetText(value, "/previous/"); });
    application.Add("Options", AnswersObject(&options));
    std::vector<FakeObject*> open;
    for (const std::string& path : Settings("open"))
        open.push_back(&Make("open" + std::to_string(open.size() + 1))
                            .Property("FullName", [path](VARIANT& value) { SetText(value, path); }));
    // Made once the list is complete. A document the client opens through "OpenDocument" does not
    // join it.
    FakeObject& documents = Collection("documents", open);
    application.Add("Documents", AnswersObject(&documents));

    // The path last given to "OpenDocument", shared with "GenerateOutput", which names its default
    // output after it.
    auto design = std::make_shared<std::string>();
    FakeObject& document = Make("doc");
    // The data-mapping design: components by id.
    std::map<int32_t, FakeObject*> components;
    for (const std::string& component : Settings("component"))
    {
        // "component=7:2" makes the object "comp7" with id 7 and type 2.
        const int32_t id = std::atoi(Piece(component, 0).c_str());
        FakeObject& made = Make("comp" + std::to_string(id));
        const int32_t type = std::atoi(Piece(component, 1).c_str());
        made.Property("Type", [type](VARIANT& value) { SetInteger(value, type); });
        made.Property("InputInstanceFile", [](VARIANT& value) { SetText(value, ""); });
        auto output = std::make_shared<std::string>();
        made.Add("OutputInstanceFile",
                 [output](WORD kind, Arguments& arguments, VARIANT& result)
                 {
                     // Only a plain property write with one text stores the path. Any other call,
                     // even a write of another type, answers the current one.
                     if (kind == DISPATCH_PROPERTYPUT && arguments.size() == 1 && arguments[0]->vt == VT_BSTR)
                         *output = Text(arguments[0]->bstrVal);
                     else
                         SetText(result, *output);
                     return S_OK;
                 });
        made.Add("GenerateOutput",
                 [output, design, &options](WORD, Arguments& arguments, VARIANT& result)
                 {
                     std::string file = *output;
                     if (file.empty())
                     {
                         // The default output in the folder the client set.
                         QoVariant folder;
                         LPOLESTR name[] = {const_cast<char16_t*>(u"CodeDefaultOutputDirectory")};
                         DISPID id = 0;
                         // Asked through the object's public calls, so the read goes through
                         // Invoke and adds a "GET" line for "options" to the log after the
                         // "GenerateOutput" line.
                         options.GetIDsOfNames(IID_NULL, name, 1, 0, &id);
                         DISPPARAMS none{nullptr, nullptr, 0, 0};
                         options.Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &folder, nullptr, nullptr);
                         // For the design "/w/map.x" and the folder "/out/" the file is
                         // "/out/map.xml". Nothing is put between folder and name, so the folder
                         // must end in a slash. A design path without a slash is taken whole,
                         // since npos + 1 is 0.
                         std::string base = design->substr(design->rfind('/') + 1);
                         base = base.substr(0, base.rfind('.'));
                         file = Text(folder.bstrVal) + base + ".xml";
                     }
                     // The last parameter arrives first, so arguments[0] is the error flag; a call
                     // without arguments has none.
                     return Generate(file, "<mapped/>", arguments.empty() ? nullptr : arguments[0], result);
                 });
        // Of two components with one id, the later is the one "FindComponentByID" answers.
        components[id] = &made;
    }
    // The map is copied into the handler, so this has to come after the loop that fills it.
    document.Add("FindComponentByID",
                 [components](WORD, Arguments& arguments, VARIANT& result)
                 {
                     if (arguments.size() != 1 || arguments[0]->vt != VT_I4)
                         return E_INVALIDARG;
                     const auto found = components.find(arguments[0]->lVal);
                     if (found != components.end())
                         SetObject(result, found->second);
                     // An id that no component has is no error: the call succeeds and the result
                     // stays as it was.
                     return S_OK;
                 });
    // The stylesheet design: schema sources, parameters, the generating methods.
    std::vector<FakeObject*> sources, parameters;
    for (const std::string& source : Settings("source"))
    {
        FakeObject& made = Make("source" + std::to_string(sources.size() + 1));
        const int32_t type = std::atoi(Piece(source, 0).c_str());
        made.Property("Type", [type](VARIANT& value) { SetInteger(value, type); });
        made.Property("Name", [name = Piece(source, 1)](VARIANT& value) { SetText(value, name); });
        made.Property("WorkingXMLFileName", [file = Piece(source, 2)](VARIANT& value) { SetText(value, file); });
        sources.push_back(&made);
    }
    for (const std::string& parameter : Settings("param"))
    {
        FakeObject& made = Make("param" + std::to_string(parameters.size() + 1));
        made.Property("Name", [name = Piece(parameter, 0)](VARIANT& value) { SetText(value, name); });
        made.Property("Value", [value = Piece(parameter, 1)](VARIANT& v) { SetText(v, value); });
        parameters.push_back(&made);
    }
    // Built after the loops, because a collection keeps the list as it is now.
    FakeObject& sourceList = Collection("sources", sources);
    FakeObject& parameterList = Collection("params", parameters);
    document.Add("SchemaSources", AnswersObject(&sourceList));
    document.Add("Parameters", AnswersObject(&parameterList));
    for (const char* method :
         {"SaveGeneratedHTMLFileEx", "SaveGeneratedXSLTHTMLFileEx", "SaveGeneratedRTFFileEx",
          "SaveGeneratedXSLTRTFFileEx", "SaveGeneratedFOFileEx", "SaveGeneratedXSLTFOFileEx",
          "SaveGeneratedPDFFileEx", "SaveGeneratedWord2007FileEx"})
        document.Add(method,
                     [method = std::string(method)](WORD, Arguments& arguments, VARIANT& result)
                     {
                         // With two parameters in reverse order, arguments[1] is the file and
                         // arguments[0] the error flag.
                         if (arguments.size() != 2 || arguments[1]->vt != VT_BSTR)
                             return DISP_E_BADPARAMCOUNT;
                         // The method's name becomes the content of the file, so the output tells
                         // which of the methods wrote it.
                         return Generate(Text(arguments[1]->bstrVal), method, arguments[0], result);
                     });
    // Changes nothing beyond the log line; the document goes on answering calls.
    document.Add("Close", [](WORD, Arguments&, VARIANT&) { return S_OK; });
    application.Add("OpenDocument",
                    [&document, design](WORD, Arguments& arguments, VARIANT& result)
                    {
                        // The path is remembered even when "opennull=1" then leaves the result
                        // without a document.
                        if (arguments.size() == 1 && arguments[0]->vt == VT_BSTR)
                            *design = Text(arguments[0]->bstrVal);
                        // Every successful opening answers the same document object, whatever the
                        // path.
                        if (Setting("opennull") != "1")
                            SetObject(result, &document);
                        return S_OK;
                    });
    return application;
}
} // namespace

int main(int count, char** arguments)
{
    if (count != 3 || std::string(arguments[1]) != "-Embedding")
    {
        std::fprintf(stderr, "usage: FakeProduct -Embedding BUSNAME\n");
        return 2;
    }
    const char* scenario = std::getenv("QO_FAKE_SCENARIO");
    const char* log = std::getenv("QO_FAKE_LOG");
    if (scenario == nullptr || log == nullptr)
        return 2;
    // Needed before the first Log call and before the earlier starts are counted.
    g_logFile = log;
    std::ifstream lines(scenario);
    // Split at the first "=", so a value may contain more of them. A line without one is ignored,
    // and spaces are kept as part of key or value.
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            g_scenario.emplace(line.substr(0, equals), line.substr(equals + 1));
    {
        // Each earlier instance left one line ending in " start": after two of them this process
        // is I2. A log that does not exist yet gives I0. The count must come before this process
        // logs its own start.
        std::ifstream earlier(g_logFile);
        for (std::string line; std::getline(earlier, line);)
            if (line.ends_with(" start"))
                ++g_instance;
    }
    Log("start");
    // Built only now, since the settings read above decide which members exist.
    FakeObject& application = Application();
    // The program's own reference, held for as long as it serves.
    application.AddRef();
    return QoComServeObjects(arguments[2], &application);
}

/*
 * Exercises, with GoogleTest, an object root with serial numbers and dependency notifications, an
 * owning list of object pointers, its iterators and its exception. Fill puts Tagged elements into
 * a list, Printed turns the list into text for comparison, and a shared death counter shows when
 * elements are deleted. CodeOf turns a thrown QoExcept into a number that a table row can name.
 * The dependency tests use Listener objects that write their notifications to a common log, so one
 * string shows who was told and in what order. Dependency records sit in one list shared by the
 * objects, so a query made through one object can ask about another.
 */
#include "Libs/qocore/QOCOLL.h"

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace
{
// The serial number, read through the root's own Print.
int IdOf(const QoObject& object)
{
    std::ostringstream text;
    // The qualified call bypasses virtual dispatch; otherwise an override such as Tagged's would
    // print its tag instead of the number.
    object.QoObject::Print(text);
    return std::stoi(text.str());
}

std::string Printed(const QoObject& object)
{
    std::ostringstream text;
    object.Print(text);
    return text.str();
}

// An element that prints its tag and counts its deaths.
struct Tagged : QoObject
{
    // The counter belongs to the caller and must outlive the element; null turns counting off.
    Tagged(int tag, int* deaths = nullptr) : tag(tag), deaths(deaths) {}
    // The copy shares the counter pointer, so the death of a clone counts like that of its
    // original. FailedCloneChangesNothing relies on this.
    Tagged(const Tagged&) = default;
    ~Tagged() override
    {
        if (deaths)
            ++*deaths;
    }
    QoObject* Clone() const override { return new Tagged(*this); }
    void Print(std::ostream& stream) const override { stream << tag; }
    int tag;
    int* deaths;
};

// Its clone fails.
struct Unclonable : Tagged
{
    using Tagged::Tagged;
    // The list answers a null clone with QoExcept::NoObject, whereas a slot that is itself null is
    // copied as null.
    QoObject* Clone() const override { return nullptr; }
};

// Shows the capacity.
struct ProbeList : QoObjlist
{
    int32_t Capacity() const { return capacity; }
};

// Both ends are included: Fill(list, 1, 3) appends 1, 2 and 3, and a range whose from lies above
// to appends nothing. The list takes over the new elements.
void Fill(QoObjlist& list, int from, int to, int* deaths = nullptr)
{
    for (int tag = from; tag <= to; ++tag)
        list.Append(new Tagged(tag, deaths));
}

// The code of the QoExcept that the call throws, or 0.
int32_t CodeOf(const std::function<void()>& call)
{
    // Exceptions of other types are not caught here and reach the test framework.
    try
    {
        call();
    }
    catch (const QoExcept& e)
    {
        return e.code;
    }
    return 0;
}

// Captures what is written to the standard output.
// What the process writes to its standard output meanwhile, streams and C library alike.
class StdoutCapture
{
public:
    StdoutCapture() : file(std::tmpfile())
    {
        // Text still waiting in either buffer must go to the old output first; after the
        // redirection it would land in the temporary file and be taken for captured text.
        std::cout.flush();
        std::fflush(stdout);
        // A second descriptor keeps the real output open, since dup2 closes what STDOUT_FILENO
        // stood for. If no temporary file could be made, nothing is redirected and Text returns an
        // empty string.
        saved = dup(STDOUT_FILENO);
        if (file)
            dup2(fileno(file), STDOUT_FILENO);
    }
    ~StdoutCapture()
    {
        Restore();
        if (file)
            std::fclose(file);
    }
    // Ends the capture: output written after the first call goes to the real output again. A
    // second call returns the same text, since Restore then does nothing and the file is read from
    // the start.
    std::string Text()
    {
        Restore();
        std::string text;
        if (!file)
            return text;
        // The redirected descriptor shares its offset with the file, which therefore stands at the
        // end of the captured text; without the rewind nothing would be read.
        std::rewind(file);
        char buffer[256];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        return text;
    }

private:
    void Restore()
    {
        // A negative value means that there is nothing to put back, so Text and the destructor can
        // both call this.
        if (saved < 0)
            return;
        // Captured text may still sit in the buffers and must reach the file before the descriptor
        // is switched back.
        std::cout.flush();
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        saved = -1;
    }
    std::FILE* file;
    int saved = -1;
};
} // namespace

// ---------------------------------------------------------------------------------------------------
// Serial numbers

TEST(QoObject, SerialNumbers)
{
    // With a numbered n, b gets n + 1, the clone keeps n and c gets n + 2. Differences are
    // compared instead of fixed numbers because earlier tests may have moved the counter.
    QoObject a;
    QoObject b;
    EXPECT_EQ(IdOf(b), IdOf(a) + 1);
    std::unique_ptr<QoObject> clone(a.Clone());
    EXPECT_EQ(IdOf(*clone), IdOf(a));
    QoObject c; // the clone did not move the counter
    EXPECT_EQ(IdOf(c), IdOf(b) + 1);
    c = a; // assignment keeps the object's own number
    EXPECT_EQ(IdOf(c), IdOf(b) + 1);
    EXPECT_EQ(Printed(a), std::to_string(IdOf(a)));

    // An iterator's clone is a plain object.
    ProbeList list;
    QoObjiterator iterator(&list);
    std::unique_ptr<QoObject> iteratorClone(iterator.Clone());
    EXPECT_EQ(dynamic_cast<QoIterator*>(iteratorClone.get()), nullptr);
    EXPECT_EQ(IdOf(*iteratorClone), IdOf(iterator));
}

// ---------------------------------------------------------------------------------------------------
// QoObjlist

TEST(QoObjlist, CapacityGrowsByTheStep)
{
    ProbeList list;
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_TRUE(list.IsEmpty());
    const struct
    {
        int count;
        int capacity;
    } rows[] = {{1, 6}, {6, 6}, {7, 12}, {12, 12}, {13, 18}, {19, 24}};
    // Rows build on each other: each adds only the elements missing to its count. Capacity moves
    // in steps of 6, so the sixth element still fits and the seventh raises 6 to 12.
    int count = 0;
    for (const auto& row : rows)
    {
        Fill(list, count + 1, row.count);
        count = row.count;
        EXPECT_EQ(list.GetCount(), count);
        EXPECT_EQ(list.Capacity(), row.capacity) << "count " << count;
    }
    // A jump beyond the step goes straight to the size asked for.
    list.SetSize(100);
    // The capacity was 24, and one step more would give only 30. The 100 is taken as it is, not
    // rounded up to a multiple of 6.
    EXPECT_EQ(list.Capacity(), 100);
    EXPECT_EQ(list.GetCount(), count);
}

// A step of 6 is released only when more than 12 slots are free. At capacity 24, 12 elements leave
// 12 free and nothing happens; 11 leave 13 free and the capacity drops to 18. At 18 the same
// happens with 5 elements. At 12 it cannot happen, so even the empty list keeps 12.
TEST(QoObjlist, CapacityShrinksOneStepAtATime)
{
    int deaths = 0;
    ProbeList list;
    Fill(list, 1, 24, &deaths);
    ASSERT_EQ(list.Capacity(), 24);
    const struct
    {
        int count;
        int capacity;
    } rows[] = {{23, 24}, {12, 24}, {11, 18}, {6, 18}, {5, 12}, {1, 12}, {0, 12}};
    for (const auto& row : rows)
    {
        // RemoveAt gives the element back without deleting it, so the caller has to.
        while (list.GetCount() > row.count)
            delete list.RemoveAt(0);
        EXPECT_EQ(list.Capacity(), row.capacity) << "count " << row.count;
    }
    EXPECT_EQ(deaths, 24);

    // Deleting many at once still shrinks by one step; deleting all keeps the capacity.
    ProbeList other;
    Fill(other, 1, 24);
    // The arguments are start and count: tags 1 to 13 go, 11 elements stay in 24 slots, and with
    // 13 free one step is released.
    other.DeleteRange(0, 13);
    EXPECT_EQ(other.Capacity(), 18);
    EXPECT_EQ(Printed(other), "14 15 16 17 18 19 20 21 22 23 24");
    other.DeleteAll();
    EXPECT_EQ(other.Capacity(), 18);
    EXPECT_TRUE(other.IsEmpty());
}

TEST(QoObjlist, InsertAndRemoveKeepOrder)
{
    ProbeList list;
    Fill(list, 1, 3);
    // The list becomes 9 1 2 3, then 9 1 8 2 3, then 9 1 8 2 3 7. A new element takes the given
    // index and pushes the rest back; an index equal to the count appends.
    list.InsertAt(new Tagged(9), 0);
    list.InsertAt(new Tagged(8), 2);
    list.InsertAt(new Tagged(7), list.GetCount());
    EXPECT_EQ(Printed(list), "9 1 8 2 3 7");
    std::unique_ptr<QoObject> taken(list.RemoveAt(2));
    EXPECT_EQ(Printed(*taken), "8");
    EXPECT_EQ(Printed(list), "9 1 2 3 7");
    list.DeleteRange(1, 2);
    EXPECT_EQ(Printed(list), "9 3 7");
    list.DeleteRange(3, 0); // nothing at the end
    EXPECT_EQ(Printed(list), "9 3 7");
}

TEST(QoObjlist, OwnsItsElements)
{
    // Declared outside the block because the last element still writes to it when the list dies.
    // Of tags 1 to 5 the ranges delete 2 and 3, the test deletes 1, held deletes 4 and the
    // destructor deletes 5.
    int deaths = 0;
    {
        ProbeList list;
        Fill(list, 1, 5, &deaths);
        list.DeleteRange(1, 2);
        EXPECT_EQ(deaths, 2);
        QoObject* taken = list.RemoveAt(0);
        EXPECT_EQ(deaths, 2); // handed back, not deleted
        delete taken;
        EXPECT_EQ(deaths, 3);
        // A null slot is skipped.
        std::unique_ptr<QoObject> held(list.At(0));
        // At returns a reference to the slot, so it can be emptied. As long as held and the slot
        // both name tag 4, both would delete it.
        list.At(0) = nullptr;
        list.DeleteRange(0, 1);
        EXPECT_EQ(deaths, 3);
        held.reset();
        EXPECT_EQ(deaths, 4);
    }
    EXPECT_EQ(deaths, 5); // the destructor deletes the rest
}

TEST(QoObjlist, IndexOf)
{
    ProbeList list;
    Fill(list, 1, 3);
    QoObject* second = list.At(1);
    Tagged stranger(0);
    // The start itself is searched: second lies at index 1, so a start of 1 finds it and 2 does
    // not. A start equal to the count is allowed and finds nothing, as the row with 3 and the
    // empty list below show.
    const struct
    {
        const QoObject* object;
        int32_t start;
        int32_t expected;
    } rows[] = {
        {second, 0, 1}, {second, 1, 1}, {second, 2, -1}, {second, 3, -1}, {&stranger, 0, -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(list.IndexOf(row.object, row.start), row.expected) << row.start;
    ProbeList empty;
    EXPECT_EQ(empty.IndexOf(second, 0), -1);
}

TEST(QoObjlist, InsertListAtInsertsClones)
{
    ProbeList source;
    Fill(source, 1, 20);
    ProbeList target;
    target.InsertListAt(source, 0);
    // Twenty elements for an empty list exceed one step of 6, so the array gets exactly 20 slots,
    // not 24.
    EXPECT_EQ(target.Capacity(), 20);
    EXPECT_EQ(Printed(target), Printed(source));
    // Equal text with different pointers shows that clones were inserted; with shared pointers
    // both lists would delete the same elements.
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_NE(target.At(i), source.At(i));
    EXPECT_EQ(source.GetCount(), 20);

    ProbeList middle;
    Fill(middle, 1, 3);
    ProbeList two;
    Fill(two, 7, 8);
    middle.InsertListAt(two, 1);
    EXPECT_EQ(Printed(middle), "1 7 8 2 3");
    middle.InsertListAt(ProbeList(), 2);
    EXPECT_EQ(Printed(middle), "1 7 8 2 3");
}

// The list inserted may be the list itself: its elements are cloned before anything moves.
TEST(QoObjlist, InsertListAtIntoItself)
{
    ProbeList list;
    Fill(list, 1, 3);
    // The clones of 1 2 3 go between 1 and 2 3. What is inserted is the content from before the
    // call, 3 elements here and 6 in the next call, giving 6 and then 12.
    list.InsertListAt(list, 1);
    EXPECT_EQ(Printed(list), "1 1 2 3 2 3");
    list.InsertListAt(list, list.GetCount());
    EXPECT_EQ(Printed(list), "1 1 2 3 2 3 1 1 2 3 2 3");
}

TEST(QoObjlist, FailedCloneChangesNothing)
{
    // Only the elements of source carry this counter, so the deaths checked below are those of
    // clones. It is declared before source, whose elements write to it when they are destroyed at
    // the end.
    int deaths = 0;
    ProbeList source;
    source.Append(new Tagged(1, &deaths));
    source.Append(new Unclonable(2, &deaths));
    source.Append(new Tagged(3, &deaths));

    ProbeList target;
    Fill(target, 5, 9); // the insertion would need a larger array
    // Five elements in 6 slots plus 3 more would need 8. Cloning has to succeed before target is
    // touched: tag 2 yields null, so the call throws with order and capacity as they were.
    EXPECT_EQ(CodeOf([&] { target.InsertListAt(source, 1); }), QoExcept::NoObject);
    EXPECT_EQ(Printed(target), "5 6 7 8 9");
    EXPECT_EQ(target.Capacity(), 6);
    EXPECT_EQ(deaths, 1); // the clone of the first element was made and deleted

    // The copy constructor and Clone meet the same null clone, and each adds one death for the
    // discarded clone of tag 1.
    EXPECT_EQ(CodeOf([&] { ProbeList copy(source); }), QoExcept::NoObject);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(CodeOf([&] { delete source.Clone(); }), QoExcept::NoObject);
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(Printed(source), "1 2 3");
}

TEST(QoObjlist, CopyClonesEveryElement)
{
    ProbeList list;
    Fill(list, 1, 7);
    std::unique_ptr<QoObject> held(list.At(3));
    list.At(3) = nullptr;
    ProbeList copy(list);
    // A copied list takes a new serial number, unlike the plain object's clone in SerialNumbers,
    // which keeps its original's.
    EXPECT_NE(IdOf(copy), IdOf(list));
    EXPECT_EQ(copy.GetCount(), 7);
    // Spare slots are copied too: 7 elements with capacity 12.
    EXPECT_EQ(copy.Capacity(), list.Capacity());
    // The null slot counts as an element but is not printed, which is why 4 is absent while the
    // count is 7.
    EXPECT_EQ(Printed(copy), "1 2 3 5 6 7");
    EXPECT_EQ(copy.At(3), nullptr);
    for (int32_t i : {0, 1, 2, 4, 5, 6})
        EXPECT_NE(copy.At(i), list.At(i));

    std::unique_ptr<QoObjlist> clone(list.Clone());
    EXPECT_GT(IdOf(*clone), IdOf(copy));
    EXPECT_EQ(Printed(*clone), "1 2 3 5 6 7");
    delete list.RemoveAt(0); // the copies are independent
    EXPECT_EQ(Printed(*clone), "1 2 3 5 6 7");
}

TEST(QoObjlist, RefusedCallsChangeNothing)
{
    ProbeList list;
    Fill(list, 1, 3);
    // The unique_ptr remains the owner because a refused InsertAt does not take the element; if it
    // did, the element would be deleted twice.
    auto tagged = std::make_unique<Tagged>(9);
    // Most rows go just beyond a limit of a list with 3 elements. At and RemoveAt end at index 2,
    // while InsertAt, InsertListAt and IndexOf also accept 3, and a deleted range must not reach
    // past 3.
    const struct
    {
        const char* call;
        std::function<void()> run;
        int32_t code;
    } rows[] = {
        {"At(count)", [&] { list.At(3); }, QoExcept::OutOfRange},
        {"At(-1)", [&] { list.At(-1); }, QoExcept::OutOfRange},
        {"InsertAt(count + 1)", [&] { list.InsertAt(tagged.get(), 4); }, QoExcept::OutOfRange},
        {"InsertAt(-1)", [&] { list.InsertAt(tagged.get(), -1); }, QoExcept::OutOfRange},
        {"InsertAt(null)", [&] { list.InsertAt(nullptr, 0); }, QoExcept::NoObject},
        {"InsertListAt(count + 1)", [&] { list.InsertListAt(list, 4); }, QoExcept::OutOfRange},
        {"RemoveAt(count)", [&] { list.RemoveAt(3); }, QoExcept::OutOfRange},
        {"RemoveAt(-1)", [&] { list.RemoveAt(-1); }, QoExcept::OutOfRange},
        {"DeleteRange(2, 2)", [&] { list.DeleteRange(2, 2); }, QoExcept::OutOfRange},
        {"DeleteRange(-1, 1)", [&] { list.DeleteRange(-1, 1); }, QoExcept::OutOfRange},
        {"DeleteRange(1, -1)", [&] { list.DeleteRange(1, -1); }, QoExcept::OutOfRange},
        {"SetSize(count - 1)", [&] { list.SetSize(2); }, QoExcept::OutOfRange},
        {"IndexOf(count + 1)", [&] { list.IndexOf(tagged.get(), 4); }, QoExcept::OutOfRange},
        {"IndexOf(-1)", [&] { list.IndexOf(tagged.get(), -1); }, QoExcept::OutOfRange},
        {"IndexOf(null)", [&] { list.IndexOf(nullptr, 0); }, QoExcept::NoObject},
        {"iterator from count", [&] { QoObjiterator it(&list, 3); }, QoExcept::OutOfRange},
        {"iterator from -1", [&] { QoObjiterator it(&list, -1); }, QoExcept::OutOfRange},
        {"iterator over null", [&] { QoObjiterator it(nullptr); }, QoExcept::NoObject},
    };
    // The same list serves every row, so its text and capacity are checked after each call to show
    // which one altered it.
    for (const auto& row : rows)
    {
        EXPECT_EQ(CodeOf(row.run), row.code) << row.call;
        EXPECT_EQ(Printed(list), "1 2 3") << row.call;
        EXPECT_EQ(list.Capacity(), 6) << row.call;
    }
}

TEST(QoExcept, CarriesLineAndFileOfTheThrow)
{
    ProbeList list;
    try
    {
        list.At(0);
        FAIL() << "no exception";
    }
    catch (const QoExcept& e)
    {
        EXPECT_EQ(e.code, QoExcept::OutOfRange);
        EXPECT_GT(e.line, 0);
        EXPECT_STREQ(e.file, "QOCOLL.cpp");
        // The number comes from the exception itself, so the test survives edits that shift the
        // throwing line. Digits are ASCII and can be widened to 16-bit units one by one.
        std::string line = std::to_string(e.line);
        std::u16string expected = u"An error has occurred in line " +
                                  std::u16string(line.begin(), line.end()) +
                                  u" of file \"QOCOLL.cpp\". (-1011)";
        EXPECT_EQ(std::u16string(e.GetMessage(true)), expected);
    }
}

TEST(QoExcept, Messages)
{
    // The file name is what follows the last slash or backslash, with its case kept. A path that
    // ends in a slash gives an empty name, and so does null.
    const struct
    {
        int32_t code;
        int32_t line;
        const char* path;
        bool withLocation;
        std::u16string expected;
    } rows[] = {
        {-1011, 10, "QOCOLL.cpp", false, u"An error has occurred. (-1011)"},
        {-1011, 42, "C:\\src\\coll\\QOCOLL.CPP", true,
         u"An error has occurred in line 42 of file \"QOCOLL.CPP\". (-1011)"},
        {-1001, 7, "/home/dev/Libs/qocore/QOCOLL.cpp", true,
         u"An error has occurred in line 7 of file \"QOCOLL.cpp\". (-1001)"},
        {-1001, 7, "QOCOLL.cpp", true, u"An error has occurred in line 7 of file \"QOCOLL.cpp\". (-1001)"},
        {-1001, 7, "src/", true, u"An error has occurred in line 7 of file \"\". (-1001)"},
        {5, 1, nullptr, true, u"An error has occurred in line 1 of file \"\". (5)"},
    };
    for (const auto& row : rows)
    {
        QoExcept e(row.code, row.line, row.path);
        EXPECT_EQ(std::u16string(e.GetMessage(row.withLocation)), row.expected);
    }

    // The buffer holds 256 units and a terminator; a long file name is cut.
    std::string longName(400, 'x');
    // The text before the quoted name takes 40 units, which leaves 216 for a name of 400. The
    // length and the intact beginning are checked.
    QoExcept e(-1001, 1, longName.c_str());
    const char16_t* message = e.GetMessage(true);
    // Copied at once, because the text behind the pointer changes with the next GetMessage.
    std::u16string text(message);
    EXPECT_EQ(text.size(), 256u);
    EXPECT_EQ(text.substr(0, 40), u"An error has occurred in line 1 of file ");
    // One shared buffer: the next message overwrites it.
    QoExcept(-1011, 1, "a").GetMessage(false);
    EXPECT_EQ(std::u16string(message), u"An error has occurred. (-1011)");
}

// ---------------------------------------------------------------------------------------------------
// Dependencies

namespace
{
// Notes every notification it receives and passes it on to its own dependents.
struct Listener : QoObject
{
    Listener(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    // Logs receiver, source and code, as in b<a:5; a source that is not a Listener appears as a
    // question mark. Logging comes before Notify, so an object precedes its own dependents in the
    // log.
    void Invalidated(QoObject* source, uint32_t code) override
    {
        const Listener* from = dynamic_cast<const Listener*>(source);
        log->push_back(name + "<" + (from ? from->name : "?") + ":" + std::to_string(code));
        if (onInvalidated)
        {
            // Instead of passing on; the hook may destroy this object.
            std::function<void()> hook = onInvalidated;
            // The local copy is what runs: if the hook deletes the listener, the member
            // onInvalidated dies with it, but the copy lives on. No member may be used after this
            // call.
            hook();
            return;
        }
        Notify(code);
    }
    std::string name;
    std::vector<std::string>* log;
    std::function<void()> onInvalidated;
};

std::string Joined(const std::vector<std::string>& log)
{
    std::string text;
    for (const std::string& entry : log)
        text += (text.empty() ? "" : " ") + entry;
    return text;
}
} // namespace

TEST(QoObject, AddDependencyRefusals)
{
    QoObject a, b, c;
    // The order of the rows matters. An object as its own dependent gives -1, a pair already
    // recorded -2, and a pair whose reverse is recorded -3. Only the direct reverse is refused:
    // after a to b and b to c, the record c to a is accepted and closes a cycle of three.
    const struct
    {
        QoObject* source;
        QoObject* dependent;
        int expected;
    } rows[] = {
        {&a, &a, -1}, {&a, &b, 0}, {&a, &b, -2}, {&b, &a, -3}, {&b, &c, 0}, {&c, &a, 0}, {&c, &b, -3},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.source->AddDependency(row.dependent), row.expected);
    EXPECT_EQ(CodeOf([&] { a.AddDependency(nullptr); }), QoExcept::NoObject);
    EXPECT_EQ(a.CountDependencies(&a), 1);
    EXPECT_EQ(a.CountDependencies(&b), 1);
    EXPECT_EQ(a.CountDependencies(&c), 1);
}

TEST(QoObject, FindCountAndRemove)
{
    QoObject a, b, c, d;
    ASSERT_EQ(a.AddDependency(&b), 0);
    ASSERT_EQ(c.AddDependency(&d), 0);
    ASSERT_EQ(a.AddDependency(&c), 0);
    // From the front the list now holds a to c, c to d and a to b. The argument selects the
    // source, so d, which is only a dependent, has no records.
    EXPECT_EQ(a.CountDependencies(&a), 2);
    EXPECT_EQ(a.CountDependencies(&d), 0);
    // Records go to the front: the newest is the first of its source.
    EXPECT_EQ(a.FindNthDependency(&a, 1), a.FindDependency(&a, &c));
    // Numbers start at 1 and pass over records of other sources, here c to d; 0 and numbers past
    // the last give -1.
    EXPECT_EQ(a.FindNthDependency(&a, 2), a.FindDependency(&a, &b));
    EXPECT_EQ(a.FindNthDependency(&a, 3), -1);
    EXPECT_EQ(a.FindNthDependency(&a, 0), -1);
    EXPECT_EQ(a.FindDependency(&b, &a), -1);

    // Only records whose source is the object called on can go: d depends on c, not on a, so its
    // record stays.
    EXPECT_TRUE(a.RemoveDependency(&c));
    EXPECT_FALSE(a.RemoveDependency(&c));
    EXPECT_FALSE(a.RemoveDependency(&d));
    EXPECT_EQ(a.CountDependencies(&a), 1);
    EXPECT_EQ(a.FindDependency(&a, &c), -1);
    EXPECT_NE(a.FindDependency(&c, &d), -1);
}

TEST(QoObject, NotifyTellsTheNewestDependentFirst)
{
    std::vector<std::string> log;
    Listener a("a", &log), b("b", &log), c("c", &log), d("d", &log), e("e", &log);
    a.Notify(1);
    EXPECT_TRUE(log.empty());
    a.AddDependency(&b);
    a.AddDependency(&c);
    a.AddDependency(&d);
    c.AddDependency(&e);
    // Passing on happens inside Invalidated, so the walk is depth first: c tells e before a gets
    // to b.
    a.Notify(5);
    EXPECT_EQ(Joined(log), "d<a:5 c<a:5 e<c:5 b<a:5");
}

TEST(QoObject, CycleEndsAtTheBusyRecord)
{
    std::vector<std::string> log;
    Listener a("a", &log), b("b", &log), c("c", &log);
    ASSERT_EQ(a.AddDependency(&b), 0);
    ASSERT_EQ(b.AddDependency(&c), 0);
    ASSERT_EQ(c.AddDependency(&a), 0);
    // The record from a to b is busy while b is being told. When the notification comes round to
    // a, a logs it and notifies again, but meets the busy record and stops; without the mark the
    // calls would recurse without end.
    a.Notify(3);
    EXPECT_EQ(Joined(log), "b<a:3 c<b:3 a<c:3");
    log.clear();
    b.Notify(4); // the busy marks were cleared
    EXPECT_EQ(Joined(log), "c<b:4 a<c:4 b<a:4");
}

TEST(QoObject, DefaultInvalidatedTracesAndPassesOn)
{
    std::vector<std::string> log;
    QoObject a, b;
    Listener c("c", &log);
    a.AddDependency(&b);
    b.AddDependency(&c);
    std::ostringstream expected;
    // Writing the addresses through a stream spares the test any assumption about their format.
    // The receiver b comes first, then the source a.
    expected << "Object (" << static_cast<const void*>(&b) << ").Invalidated form ("
             << static_cast<const void*>(&a) << ")\n";
    std::string traced;
    {
        StdoutCapture capture;
        a.Notify(2);
        // Text puts the real output back before the checks, so their failure messages are not
        // captured.
        traced = capture.Text();
    }
    EXPECT_EQ(traced, expected.str());
    EXPECT_EQ(Joined(log), "c<?:2");
}

TEST(QoDependency, Print)
{
    QoObject a, b;
    QoDependency record(&a, &b);
    std::ostringstream expected;
    expected << static_cast<const void*>(&a) << ' ' << static_cast<const void*>(&b) << " 0";
    EXPECT_EQ(Printed(record), expected.str());
    record.busy = true;
    EXPECT_EQ(Printed(record).back(), '1');
}

// A dependent may remove its own record, add records, or be destroyed while it is told; every
// dependent present when the notification began and still present at its turn is told once.
TEST(QoObject, DependentsMayChangeTheListWhileTold)
{
    std::vector<std::string> log;
    Listener a("a", &log), b("b", &log), c("c", &log), x("x", &log);
    a.AddDependency(&b);
    a.AddDependency(&c);
    // The newest dependent, c, is told first, so its record vanishes while b is still waiting to
    // be told.
    c.onInvalidated = [&] { a.RemoveDependency(&c); };
    a.Notify(1);
    EXPECT_EQ(Joined(log), "c<a:1 b<a:1");
    EXPECT_EQ(a.FindDependency(&a, &c), -1);

    log.clear();
    // The new record goes to the front while the walk is under way, so x leads the next
    // notification.
    b.onInvalidated = [&] { a.AddDependency(&x); };
    a.Notify(2);
    EXPECT_EQ(Joined(log), "b<a:2"); // x came later
    log.clear();
    b.onInvalidated = nullptr;
    a.Notify(3);
    EXPECT_EQ(Joined(log), "x<a:3 b<a:3");

    log.clear();
    auto* doomed = new Listener("d", &log);
    a.AddDependency(doomed);
    // The listener dies inside its own Invalidated, and its record goes with it, leaving x and b.
    doomed->onInvalidated = [&] { delete doomed; };
    a.Notify(4);
    EXPECT_EQ(Joined(log), "d<a:4 x<a:4 b<a:4");
    EXPECT_EQ(a.CountDependencies(&a), 2);

    // A dependent destroyed by an earlier one is not told.
    log.clear();
    auto* second = new Listener("s", &log);
    // Added before first, and therefore told after it: first deletes this listener while its
    // record is still waiting.
    a.AddDependency(second);
    Listener first("f", &log);
    a.AddDependency(&first);
    first.onInvalidated = [&] { delete second; };
    a.Notify(5);
    EXPECT_EQ(Joined(log), "f<a:5 x<a:5 b<a:5");
}

// Records that name a destroyed object go with it, so no notification reaches a dead object.
TEST(QoObject, DestroyedObjectsLeaveTheDependencyList)
{
    std::vector<std::string> log;
    Listener a("a", &log);
    QoObject other;
    {
        Listener b("b", &log);
        a.AddDependency(&b);
        b.AddDependency(&other);
        EXPECT_EQ(a.CountDependencies(&a), 1);
    }
    EXPECT_EQ(a.CountDependencies(&a), 0);
    a.Notify(1);
    EXPECT_TRUE(log.empty());

    // Now the source is the one destroyed. Its address is kept because the count is looked up by
    // it afterwards.
    auto source = std::make_unique<QoObject>();
    const QoObject* gone = source.get();
    source->AddDependency(&a);
    EXPECT_EQ(a.CountDependencies(gone), 1);
    source.reset();
    EXPECT_EQ(a.CountDependencies(gone), 0);
}

// ---------------------------------------------------------------------------------------------------
// Iterators

TEST(QoIterator, StepsUntilPastTheLast)
{
    // Both bounds belong to the range: 2, 3 and 4 are valid, and 5 is the one position past the
    // end.
    QoIterator it(2, 4);
    EXPECT_EQ(it.GetPosition(), 2);
    EXPECT_TRUE(it.IsValid());
    EXPECT_EQ(it.Advance(), 3);
    EXPECT_EQ(it.Advance(), 4);
    EXPECT_FALSE(it.AtEnd());
    EXPECT_EQ(it.Advance(), 5);
    EXPECT_TRUE(it.AtEnd());
    EXPECT_FALSE(it.IsValid());
    EXPECT_EQ(it.Advance(), 5); // no further
    EXPECT_EQ(it.Reset(), 2);
    EXPECT_FALSE(it.AtEnd());
}

TEST(QoObjiterator, WalksTheList)
{
    ProbeList empty;
    QoObjiterator none(&empty);
    EXPECT_TRUE(none.AtEnd());
    EXPECT_EQ(none.First(), nullptr);
    EXPECT_EQ(none.Next(), nullptr);

    ProbeList list;
    Fill(list, 1, 3);
    QoObjiterator it(&list);
    std::string seen;
    // The loop has to ask IsValid, not whether p is null: the step past the last returns the last
    // element again, so a null check would add a second 3. Only a further Next returns null.
    for (QoObject* p = it.First(); it.IsValid(); p = it.Next())
        seen += Printed(*p);
    EXPECT_EQ(seen, "123");
    EXPECT_TRUE(it.AtEnd());
    EXPECT_EQ(it.Next(), nullptr);

    // The step past the last returns the element it left.
    EXPECT_EQ(Printed(*it.First()), "1");
    EXPECT_EQ(Printed(*it.Next()), "2");
    EXPECT_EQ(Printed(*it.Next()), "3");
    EXPECT_FALSE(it.AtEnd());
    EXPECT_EQ(Printed(*it.Next()), "3");
    EXPECT_TRUE(it.AtEnd());

    // The start given here is also where First and Reset return to, not index 0.
    QoObjiterator fromSecond(&list, 1);
    EXPECT_EQ(Printed(*fromSecond.First()), "2");
    EXPECT_EQ(fromSecond.Reset(), 1);
    QoObjiterator last(&list, 2);
    EXPECT_EQ(Printed(*last.First()), "3");
    EXPECT_EQ(Printed(*last.Next()), "3");
    EXPECT_TRUE(last.AtEnd());

    // The range was fixed when the iterator was made: a list that shrank is reported, not overrun.
    QoObjiterator stale(&list);
    list.DeleteRange(1, 2);
    // The iterator still covers 0 to 2, but only tag 1 is left. First finds it at index 0; Next
    // moves to 1, which the list refuses.
    stale.First();
    EXPECT_EQ(CodeOf([&] { stale.Next(); }), QoExcept::OutOfRange);
}

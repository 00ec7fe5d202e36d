/*
 * Checks how a growable array sizes its storage, edits and searches its elements, and reports
 * misuse. Small helpers turn text into arrays and arrays into vectors, so the table-driven edit
 * tests can spell their expected results as short strings. Tests with String, nested arrays and
 * owned pointers use elements that hold heap memory; there a leak check adds to what the
 * expectations can show.
 */
#include "coreengine/Templates/DynArray.h"

#include "testkit/AssertCatcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
template <typename T> std::vector<T> Contents(const DynArray<T>& a)
{
    return std::vector<T>(a.begin(), a.end());
}

// Adding letter by letter gives the capacity that normal growth gives, so one to ten letters end
// up in a block of 10. The capacity checks in the edit tests rely on this. The terminator is not
// stored.
DynArray<char> Letters(const char* text)
{
    DynArray<char> a;
    for (const char* p = text; *p; ++p)
        a.Add(*p);
    return a;
}

std::vector<char> Chars(const char* text)
{
    return std::vector<char>(text, text + std::char_traits<char>::length(text));
}
} // namespace

TEST(DynArrayGrowth, CapacityDoublesFromTen)
{
    DynArray<int> a;
    EXPECT_EQ(nullptr, a.GetData());
    EXPECT_EQ(0, a.GetCapacity());
    std::vector<int> capacities;
    // The 81st element is the first that does not fit in 80, so the loop ends right after the last
    // expected doubling.
    for (int i = 0; i < 81; ++i)
    {
        EXPECT_EQ(i, a.Add(i));
        // A capacity is recorded only when it differs from the last one, which leaves one entry
        // per growth step.
        if (capacities.empty() || capacities.back() != a.GetCapacity())
            capacities.push_back(a.GetCapacity());
    }
    EXPECT_EQ((std::vector<int>{10, 20, 40, 80, 160}), capacities);
    for (int i = 0; i < 81; ++i)
        EXPECT_EQ(i, a[i]);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(a.GetData()) % 16);
}

TEST(DynArrayGrowth, ResizeRules)
{
    // a and b both hold 11 elements in a block of 20, so each can show one side of the growth
    // rule: the larger of the request and twice the old capacity wins. For a that is 100 against
    // 40, for b 30 against 40.
    DynArray<int> a;
    for (int i = 0; i < 11; ++i)
        a.Add(i);
    ASSERT_EQ(20, a.GetCapacity());
    DynArray<int> b;
    for (int i = 0; i < 11; ++i)
        b.Add(i);
    DynArray<int> exact(a); // a copy is made exactly as large as its source
    EXPECT_EQ(11, exact.GetCapacity());
    EXPECT_EQ(100, a.Resize(100)); // the request beats doubling
    EXPECT_EQ(40, b.Resize(30));   // doubling beats the request
    EXPECT_EQ(40, b.Resize(5));    // shrinking keeps the storage
    EXPECT_EQ(5, b.GetSize());
    EXPECT_EQ(40, b.Resize(5));
    EXPECT_EQ(40, b.Resize(12));
    // Slots 5 to 10 held the values 5 to 10 before the shrink. Reading 0 shows that growing again
    // within the same block does not bring old values back.
    for (int i = 5; i < 12; ++i)
        EXPECT_EQ(0, b[i]) << "new elements start value-initialised";
    DynArray<int> c;
    EXPECT_EQ(10, c.Resize(1));
    // Resizing to zero keeps the block, whereas removing the last element with RemoveAt releases
    // it.
    EXPECT_EQ(10, c.Resize(0));
    EXPECT_NE(nullptr, c.GetData());
}

TEST(DynArrayGrowth, StringsSurviveRelocationAndShrinkingFreesThem)
{
    DynArray<String> a;
    // 25 strings pass through capacities 10, 20 and 40, so the earliest ones are relocated twice.
    for (int i = 0; i < 25; ++i)
    {
        String s;
        s.Format("string number %d", i);
        a.Add(s);
    }
    EXPECT_EQ(40, a.GetCapacity());
    EXPECT_STREQ("string number 24", a[24].m_pStr);
    EXPECT_EQ(40, a.Resize(3)); // the sanitizer's leak check shows the dropped strings are freed
    EXPECT_STREQ("string number 2", a[2].m_pStr);
    // Index 4 held a string before the shrink and must come back as a fresh empty one.
    a.Resize(5);
    EXPECT_TRUE(a[4].IsEmpty());
}

TEST(DynArrayGrowth, AddingAnElementOfTheArrayItselfSurvivesGrowth)
{
    DynArray<String> a;
    for (int i = 0; i < 10; ++i)
        a.Add(String("same"));
    // A full array guarantees that the next Add has to grow.
    ASSERT_EQ(a.GetSize(), a.GetCapacity());
    a.Add(a[0]); // a[0] lives in the block that growth releases
    EXPECT_STREQ("same", a[10].m_pStr);
    // There is spare room now, so nothing is reallocated; the argument instead refers to an
    // element that the insertion shifts.
    a.InsertAt(0, a[5]);
    EXPECT_STREQ("same", a[0].m_pStr);
    // The source is the array being extended: 12 elements become 24, which exceeds the capacity of
    // 20 and replaces the block that is being read.
    a.Append(a);
    EXPECT_EQ(24, a.GetSize());
}

TEST(DynArrayGrowth, NestedArraysRelocateAndDestroyTheirInnerArrays)
{
    DynArray<DynArray<int>> outer;
    for (int i = 0; i < 30; ++i)
    {
        // The pointer is used up before the next AddNew, which may relocate the outer elements.
        DynArray<int>* inner = outer.AddNew();
        for (int j = 0; j <= i; ++j)
            inner->Add(j);
    }
    EXPECT_EQ(30, outer[29].GetSize());
    EXPECT_EQ(29, outer[29][29]);
    DynArray<DynArray<int>> copy;
    copy.Copy(outer);
    // Writing through the copy must not reach outer, so the inner arrays have to be duplicated and
    // not shared.
    copy[0][0] = 99;
    EXPECT_EQ(0, outer[0][0]);
    outer.Resize(1);
    outer.RemoveAt(0);
    EXPECT_EQ(nullptr, outer.GetData());
}

TEST(DynArrayEdit, RemoveAtSwap)
{
    // The last element fills the gap, so removing index 1 from "abcd" gives "adc". Index 3 is the
    // last element itself and is simply dropped. An index equal to the size, or a negative one,
    // returns 0.
    const struct
    {
        int index;
        int result;
        const char* after;
    } cases[] = {{1, 1, "adc"}, {3, 1, "abc"}, {0, 1, "dbc"}, {4, 0, "abcd"}, {-1, 0, "abcd"}};
    for (const auto& c : cases)
    {
        DynArray<char> a = Letters("abcd");
        EXPECT_EQ(c.result, a.RemoveAtSwap(c.index)) << c.index;
        EXPECT_EQ(Chars(c.after), Contents(a)) << c.index;
    }
}

TEST(DynArrayEdit, RemoveAtKeepsOrder)
{
    const struct
    {
        int index;
        int result;
        const char* after;
    } cases[] = {{0, 1, "bcd"}, {2, 1, "abd"}, {3, 1, "abc"}, {4, 0, "abcd"}, {-1, 0, "abcd"}};
    for (const auto& c : cases)
    {
        DynArray<char> a = Letters("abcd");
        EXPECT_EQ(c.result, a.RemoveAt(c.index)) << c.index;
        EXPECT_EQ(Chars(c.after), Contents(a)) << c.index;
        // Removal keeps the capacity as long as an element remains; the single-element array below
        // gives its block up.
        EXPECT_EQ(10, a.GetCapacity());
    }
    DynArray<char> one = Letters("a");
    EXPECT_EQ(1, one.RemoveAt(0));
    EXPECT_EQ(nullptr, one.GetData());
    EXPECT_EQ(0, one.GetCapacity());
    EXPECT_EQ(0, one.RemoveAt(0));
}

TEST(DynArrayEdit, InsertAt)
{
    // An index equal to the size is accepted and appends, as 3 does for "abc"; one further is
    // refused.
    const struct
    {
        int index;
        int result;
        const char* after;
    } cases[] = {{0, 1, "xabc"}, {1, 1, "axbc"}, {3, 1, "abcx"}, {4, 0, "abc"}, {-1, 0, "abc"}};
    for (const auto& c : cases)
    {
        DynArray<char> a = Letters("abc");
        EXPECT_EQ(c.result, a.InsertAt(c.index, 'x')) << c.index;
        EXPECT_EQ(Chars(c.after), Contents(a)) << c.index;
    }
    DynArray<char> empty;
    EXPECT_EQ(1, empty.InsertAt(0, 'q'));
    EXPECT_EQ(Chars("q"), Contents(empty));
    // Ten letters fill the first block, so this insertion has to grow and open a gap in the middle
    // at once.
    DynArray<char> full = Letters("0123456789");
    EXPECT_EQ(1, full.InsertAt(5, '-'));
    EXPECT_EQ(Chars("01234-56789"), Contents(full));
}

TEST(DynArrayEdit, StringElementsMoveWithoutLeaksOrDoubleFrees)
{
    DynArray<String> a;
    for (const char* text : {"one", "two", "three", "four"})
        a.Add(String(text));
    // The list becomes one, new, two, three, four. Removing index 2 drops two, and the swap
    // removal then puts four in the place of one.
    a.InsertAt(1, String("new"));
    a.RemoveAt(2);
    a.RemoveAtSwap(0);
    ASSERT_EQ(3, a.GetSize());
    EXPECT_STREQ("four", a[0].m_pStr);
    EXPECT_STREQ("new", a[1].m_pStr);
    EXPECT_STREQ("three", a[2].m_pStr);
    EXPECT_EQ(1, a.Remove(String("NEW"))); // strings compare without regard to case
    EXPECT_EQ(-1, a.Find(String("new")));
}

TEST(DynArraySearch, FindAddUniqueRemove)
{
    DynArray<int> a;
    EXPECT_EQ(-1, a.Find(3));
    EXPECT_EQ(0, a.Remove(3));
    // AddUnique returns the index of the new element, or -1 when the value is already there.
    EXPECT_EQ(0, a.AddUnique(3));
    EXPECT_EQ(1, a.AddUnique(4));
    EXPECT_EQ(-1, a.AddUnique(3));
    EXPECT_EQ(2, a.GetSize());
    EXPECT_EQ(1, a.Find(4));
    EXPECT_EQ(1, a.Remove(3));
    EXPECT_EQ(std::vector<int>{4}, Contents(a));
}

TEST(DynArrayMisc, PopAppendCopyDeleteAll)
{
    DynArray<String> strings;
    EXPECT_TRUE(strings.Pop().IsEmpty());
    strings.Add(String("a"));
    strings.Add(String("b"));
    EXPECT_STREQ("b", strings.Pop().m_pStr);
    EXPECT_EQ(1, strings.GetSize());

    DynArray<int> a;
    a.Add(1);
    DynArray<int> b;
    b.Add(2);
    b.Add(3);
    a.Append(b);
    a.Append(a);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 1, 2, 3}), Contents(a));
    EXPECT_EQ(3, a.Pop());
    b.Copy(a);
    EXPECT_EQ(Contents(a), Contents(b));
    b.Copy(b);
    // Appending to itself gave six elements and Pop took one, so five must survive the copy onto
    // itself.
    EXPECT_EQ(5, b.GetSize());

    DynArray<int*> owned;
    owned.Add(new int(1));
    // The null entry checks that DeleteAll copes with empty slots among the owned objects.
    owned.Add(nullptr);
    owned.Add(new int(2));
    owned.DeleteAll(); // the leak check shows both objects are deleted
    EXPECT_EQ(0, owned.GetSize());
    EXPECT_EQ(nullptr, owned.GetData());
}

TEST(DynArrayChecks, EmptyArraysReportAndStayUsable)
{
    DynArray<int> a;
    // The second argument is the text of the failed condition. The same array goes through all the
    // reports and must afterwards still be empty and accept an element.
    EXPECT_RUNTIME_ASSERT(a[0], "pArray");
    EXPECT_RUNTIME_ASSERT(a.GetAt(0), "pArray");
    EXPECT_RUNTIME_ASSERT(a.GetFirst(), "m_nSize > 0");
    EXPECT_RUNTIME_ASSERT(a.GetLast(), "m_nSize > 0");
    EXPECT_RUNTIME_ASSERT(a.Pop(), "m_nSize > 0");
    EXPECT_RUNTIME_ASSERT(a.Resize(-1), "nNewSize >= 0");
    EXPECT_EQ(0, a.GetSize());
    a.Add(7);
    EXPECT_EQ(7, *a.GetFirst());
    EXPECT_EQ(7, *a.GetLast());
    EXPECT_EQ(7, a.GetAt(0));
}

/*
 * Checks the two vectors: how the plain one grows, deletes and copies its block, and how the
 * object one owns what it holds, counted through the live instances of Counted.
 */
#include "kiln/MyVector.h"
#include "kiln/StringBase.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

TEST(RecordVector, GrowthSequence)
{
    CRecordVector<int> v;
    EXPECT_EQ(v.Capacity(), 0);
    std::vector<int> seen;
    for (int i = 0; i < 160; i++)
    {
        int before = v.Capacity();
        EXPECT_EQ(v.Add(i), i);
        if (v.Capacity() != before)
            seen.push_back(v.Capacity());
    }
    // The steps are 4 up to 12, then 8 up to 68, then half the capacity: 68 + 34 = 102, 102 + 51 =
    // 153, 153 + 76 = 229.
    EXPECT_EQ(seen, (std::vector<int>{4, 8, 12, 20, 28, 36, 44, 52, 60, 68, 102, 153, 229}));
    for (int i = 0; i < 160; i++)
        ASSERT_EQ(v[i], i);
}

TEST(RecordVector, DeleteReserveAndClear)
{
    CRecordVector<int> v;
    for (int i = 0; i < 5; i++)
        v.Add(i * 10);
    // A count of zero or less deletes nothing.
    v.Delete(2, 0);
    v.Delete(2, -1);
    EXPECT_EQ(v.Size(), 5);
    v.Delete(1, 1);
    EXPECT_EQ(v.Size(), 4);
    EXPECT_EQ(v[1], 20);
    // A count past the end is cut to what is left: 0, 20, 30, 40 becomes 0, 20.
    v.Delete(2, 100);
    EXPECT_EQ(v.Size(), 2);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 20);

    int cap = v.Capacity();
    v.Reserve(1);
    EXPECT_EQ(v.Capacity(), cap);
    v.Clear();
    EXPECT_EQ(v.Size(), 0);
    EXPECT_EQ(v.Capacity(), cap); // the block stays for refilling

    v.Add(1);
    v.Add(3);
    v.Insert(1, 2);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 3);

    CRecordVector<int> copy(v);
    copy[0] = 99;
    EXPECT_EQ(v[0], 1); // a copy never shares the block
}

// Both constructors add one and the destructor takes one away, so a leak or a double delete shifts
// the count.
struct Counted
{
    static int alive;
    int value;
    explicit Counted(int v) : value(v) { alive++; }
    Counted(const Counted& c) : value(c.value) { alive++; }
    ~Counted() { alive--; }
};
int Counted::alive = 0;

TEST(ObjectVector, OwnsItsObjects)
{
    {
        CObjectVector<Counted> v;
        Counted c(7);
        for (int i = 0; i < 10; i++)
            v.Add(Counted(i));
        // Ten objects in the vector and c itself; the temporaries are gone again.
        EXPECT_EQ(Counted::alive, 11);
        v.Delete(0, 3);
        EXPECT_EQ(Counted::alive, 8);
        EXPECT_EQ(v[0].value, 3);

        CObjectVector<Counted> copy(v);
        // The seven remaining objects are cloned: 8 + 7 = 15.
        EXPECT_EQ(Counted::alive, 15);
        copy[0].value = 100;
        EXPECT_EQ(v[0].value, 3);

        // Clear goes through the virtual Delete, so the base class's Clear
        // frees the objects too.
        CBaseRecordVector& base = copy;
        base.Clear();
        EXPECT_EQ(Counted::alive, 8);
        v.DeleteBack();
        EXPECT_EQ(Counted::alive, 7);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(ObjectVector, HoldsStringsAndSorts)
{
    CObjectVector<UString> v;
    v.Add(UString(L"b"));
    v.Add(UString(L"c"));
    v.Add(UString(L"a"));
    // The callback is a less-than test, not a three-way result.
    v.Sort([](const UString& x, const UString& y) { return x.Compare(y) < 0; });
    EXPECT_EQ(v[0], L"a");
    EXPECT_EQ(v[2], L"c");
}

} // namespace

/*
 * Checks how text attributes are compared, copied and numbered, and how a string-keyed tree keeps
 * its entries. Property masks choose what an update may copy and report what it changed. The
 * attribute store turns equal attributes into one small number, from which the attribute can be
 * read back. The number offset is a global that the tests share, so the test that changes it puts
 * it back to 0.
 */
#include "appUtil/utilTextAttribute.h"
#include "appUtil/utilTree.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

TEST(PropMask, FillOrEmpty)
{
    PropertyMask pm;
    propMaskClear(&pm);
    EXPECT_TRUE(propMaskIsEmpty(&pm));
    // Filling with 11 sets bits 0 to 10; the loop also checks that 11 to 63 stay clear.
    propMaskFill(&pm, 11);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(i < 11, propMaskIsSet(&pm, i) != 0) << i;
    PropertyMask other, sum;
    propMaskClear(&other);
    propMaskAdd(&other, 63);
    propMaskOr(&sum, &pm, &other);
    EXPECT_TRUE(propMaskIsSet(&sum, 63));
    EXPECT_TRUE(propMaskIsSet(&sum, 10));
    // A null mask counts as empty. Capturing stderr keeps any message about it out of the test
    // output.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(propMaskIsEmpty(nullptr));
    testing::internal::GetCapturedStderr();
}

TEST(TextAttribute, UpdateCopiesOnlyMaskedChanges)
{
    TextAttribute target, source;
    textAttributeInit(&target);
    textAttributeInit(&source);
    source.taFontIsBold = 1;
    // The size differs too but is not in the update mask, so the target must keep its 0 and the
    // change must not be reported.
    source.taFontSizeHalfPoints = 24;
    PropertyMask update, changed;
    propMaskClear(&update);
    propMaskClear(&changed);
    propMaskAdd(&update, TAprop_FONTBOLD);
    textAttributeUpdate(&changed, &target, &source, &update);
    EXPECT_EQ(1u, target.taFontIsBold);
    EXPECT_EQ(0, target.taFontSizeHalfPoints);
    PropertyMask want;
    propMaskClear(&want);
    // The literal 2 also pins the value of TAprop_FONTBOLD. The comparison covers every byte of
    // the mask, so one extra bit would fail it.
    propMaskAdd(&want, 2);
    EXPECT_EQ(0, memcmp(&want, &changed, sizeof want));
}

TEST(TextAttributeStore, NumbersInOrderOfFirstUse)
{
    TextAttributeStore tal;
    textAttributeListInit(&tal);
    TextAttribute a, b;
    textAttributeInit(&a);
    b = a;
    b.taFontIsSlanted = 1;
    EXPECT_EQ(0, textAttributeNumber(&tal, &a));
    EXPECT_EQ(1, textAttributeNumber(&tal, &b));
    EXPECT_EQ(0, textAttributeNumber(&tal, &a));
    // No font and font 0 are different attributes.
    TextAttribute font0 = a;
    font0.taFontNumber = 0;
    EXPECT_EQ(2, textAttributeNumber(&tal, &font0));
    // Numbers 0 to 2 are taken, so sizes 3 to 256 get numbers equal to themselves. That makes 257
    // attributes, and the numbering passes 255, the limit of one byte.
    for (int i = 3; i <= 256; i++)
    {
        TextAttribute x = a;
        x.taFontSizeHalfPoints = static_cast<short>(i);
        ASSERT_EQ(i, textAttributeNumber(&tal, &x));
    }
    EXPECT_EQ(257, tal.talCount);
    TextAttribute out;
    textAttributeGetByNumber(&out, &tal, 256);
    EXPECT_EQ(256, out.taFontSizeHalfPoints);
    // A marker value: the count itself is one past the last number, and asking for it must leave
    // the output untouched.
    out.taFontSizeHalfPoints = 999;
    textAttributeGetByNumber(&out, &tal, tal.talCount);
    EXPECT_EQ(999, out.taFontSizeHalfPoints);

    // The offset is added to the numbers given to the callback, so 0 to 256 arrive as 1000 to
    // 1256. It is reset before the assertions because a failing ASSERT leaves the test at once.
    textAttributeNumberOffset = 1000;
    std::vector<int> seen;
    textAttributeForAll(&tal, [](const TextAttribute*, int n, void* v)
                        { static_cast<std::vector<int>*>(v)->push_back(n); }, &seen);
    textAttributeNumberOffset = 0;
    ASSERT_EQ(257u, seen.size());
    EXPECT_EQ(1000, seen.front());
    EXPECT_EQ(1256, seen.back());
    textAttributeListClean(&tal);
}

TEST(UtilTree, KeepsKeysInOrder)
{
    std::vector<std::string> keys;
    for (char c = 'a'; c <= 'z'; c++)
        keys.push_back(std::string(1, c));
    keys.push_back("\xc3\xa9"); // bytes above 127 sort after ASCII
    std::vector<std::string> shuffled = keys;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    UtilTree* tree = utilTreeMake(1);
    // values[i] belongs to shuffled[i], not to keys[i]. Only the addresses matter, as distinct
    // non-null pointers.
    std::vector<int> values(keys.size());
    for (size_t i = 0; i < shuffled.size(); i++)
    {
        // Starts as a non-null pointer, so the check below proves that storing a new key sets it
        // to null.
        void* prev = &values[0];
        const char* stored = nullptr;
        ASSERT_EQ(0, utilTreeStore(tree, &prev, &stored, shuffled[i].c_str(), &values[i]));
        EXPECT_EQ(nullptr, prev);
        EXPECT_NE(shuffled[i].c_str(), stored); // the tree keeps its own copy
    }
    std::vector<std::string> got;
    const char* key;
    // The walk stops at the first null value, so it reaches the end only while no key holds null.
    // That is why q is set to null later.
    for (void* v = utilTreeFirst(tree, &key); v; v = utilTreeNext(tree, &key))
        got.push_back(key);
    EXPECT_EQ(keys, got);
    EXPECT_EQ(nullptr, key);
    for (size_t i = 0; i < shuffled.size(); i++)
        EXPECT_EQ(&values[i], utilTreeGet(tree, &key, shuffled[i].c_str()));
    EXPECT_EQ(nullptr, utilTreeGet(tree, &key, "A"));
    void* prev = nullptr;
    // Storing under an existing key hands back the old value and keeps the entry, even with a null
    // value: the free callback still counts 27, the 26 letters and the accented one.
    utilTreeStore(tree, &prev, &key, "q", nullptr);
    EXPECT_EQ(&values[std::find(shuffled.begin(), shuffled.end(), "q") - shuffled.begin()], prev);
    int visited = 0;
    EXPECT_EQ(0, utilTreeFree(tree, [](const char*, void*, void* n) { ++*static_cast<int*>(n); },
                              &visited));
    EXPECT_EQ(27, visited);
}

// Each attribute adds one node per property, whatever the values: 2,000
// attributes with large font numbers, sizes and colours stay small (a tree
// of arrays as long as the largest value took hundreds of megabytes).
TEST(TextAttributeStore, MemoryFollowsTheAttributesNotTheirValues)
{
    struct mallinfo2 before = mallinfo2();
    TextAttributeStore tal;
    textAttributeListInit(&tal);
    for (int i = 0; i < 2000; i++)
    {
        TextAttribute ta;
        textAttributeInit(&ta);
        ta.taFontNumber = static_cast<short>(30000 - i);
        ta.taFontSizeHalfPoints = static_cast<short>(3000 - i);
        ta.taTextColorNumber = 4096;
        ASSERT_EQ(i, textAttributeNumber(&tal, &ta));
    }
    struct mallinfo2 after = mallinfo2();
    // Adds heap blocks in use to memory mapped directly, so large arrays are counted either way.
    // The limit of 8 MiB allows about 4 KiB for each of the 2000 attributes.
    EXPECT_LT((after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd), 8u * 1024 * 1024);
    TextAttribute again;
    textAttributeInit(&again);
    // The attribute made at i = 1000: 30000 - 1000 and 3000 - 1000. Finding it again must give its
    // old number, not a new one.
    again.taFontNumber = 29000;
    again.taFontSizeHalfPoints = 2000;
    again.taTextColorNumber = 4096;
    EXPECT_EQ(1000, textAttributeNumber(&tal, &again));
    textAttributeListClean(&tal);
}

#include "folivo/engine/BookKind.h"

#include <gtest/gtest.h>

// The wizard's lists hold the made kinds in their order; a place and a kind
// map onto each other, and anything outside the list maps to "none".
TEST(BookKind, ListPlaces)
{
    for (int kind = BOOK_BLOG; kind <= BOOK_DIRECT_UPLOAD; ++kind)
        EXPECT_EQ(BookKindAt(BookKindIndex(kind)), kind) << kind;
    EXPECT_EQ(BookKindIndex(BOOK_BLOG), 0);
    EXPECT_EQ(BookKindIndex(BOOK_DIRECT_UPLOAD), 8);
    const int notKinds[] = {0, BOOK_OTHER_UPLOAD, BOOK_NONE, -1};
    for (int kind : notKinds)
        EXPECT_EQ(BookKindIndex(kind), -1) << kind;
    const int notPlaces[] = {-1, 9, 20};
    for (int index : notPlaces)
        EXPECT_EQ(BookKindAt(index), 0) << index;
}

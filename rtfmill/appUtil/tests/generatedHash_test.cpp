// The lookup generated at build time finds every key at its row.
#include "testKeyHash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

TEST(GeneratedHash, EveryKeyAtItsRow)
{
    std::ifstream in(std::string(getenv("FOLIVO_TESTDATA")) + "/hashKeys.txt");
    ASSERT_TRUE(in);
    int row = 0;
    for (std::string key; std::getline(in, key); row++)
        ASSERT_EQ(row, testKeyIndex(reinterpret_cast<const unsigned char*>(key.data()),
                                    static_cast<int>(key.size())))
            << key;
    EXPECT_EQ(844, row);
}

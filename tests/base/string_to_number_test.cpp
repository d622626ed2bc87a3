/*
 * Checks the lookup of names by number in a table that ends with a null name. Small tables are
 * searched in their own order, while larger ones are sorted and searched by halving.
 */
#include "base/string_to_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// count entries numbered from the end down, with one number repeated (7 and 8 both carry 100).
struct Table
{
    // Owns the characters that entries point to. It is filled completely first, because growing
    // the vector could move short strings and leave those pointers dangling.
    std::vector<std::string> names;
    std::vector<StringToNumberEntry> entries;
    explicit Table(int count)
    {
        for (int i = 0; i < count; ++i)
            names.push_back("ACTION_" + std::to_string(i));
        for (int i = 0; i < count; ++i)
            entries.push_back({i == 7 || i == 8 ? 100 : 1000 - i, names[i].c_str()});
        entries.push_back({0, nullptr});
    }
};
} // namespace

TEST(StringToNumber, SmallTablesSearchInOrderLargeOnesSorted)
{
    // The two counts lie on either side of the limit from which a table is sorted.
    for (int count : {30, 31})
    {
        Table t(count);
        StringToNumber table(t.entries.data());
        EXPECT_EQ(table.IsSorted(), count >= 31) << count;
        for (int i = 0; i < count; ++i)
        {
            if (i != 7 && i != 8)
            {
                EXPECT_STREQ(table.ConvertNumberToString(1000 - i), t.names[i].c_str()) << count << " " << i;
            }
        }
        EXPECT_EQ(table.ConvertNumberToString(5), nullptr);
        const char *repeated = table.ConvertNumberToString(100);
        ASSERT_NE(repeated, nullptr);
        if (count < 31)
            EXPECT_STREQ(repeated, "ACTION_7"); // the first match in table order
        else
            EXPECT_TRUE(std::string(repeated) == "ACTION_7" || std::string(repeated) == "ACTION_8");
    }
    Table big(40);
    StringToNumber table(big.entries.data());
    // Ascending order puts the largest number last. The two 100s take places 0 and 1, so 961, the
    // smallest of the others, lands at 2.
    EXPECT_EQ(table.BinarySearch(1000), 39);
    EXPECT_EQ(table.BinarySearch(1000 - 39), 2); // after the two 100s
    EXPECT_EQ(table.BinarySearch(-1), -1);
}

#pragma once
// StringToNumber: a table between names and numbers over the caller's entries (ended by an entry
// whose string is null). From 31 entries on it keeps two sorted copies in one FastMem block and
// searches the number-sorted one in halves; smaller tables are searched in order. Built by static
// constructors and kept for the program's life; read-only afterwards.

struct StringToNumberEntry
{
    int number;
    const char *string;
};

class StringToNumber
{
  public:
    static constexpr int MIN_SORTED_ENTRIES = 31;

    explicit StringToNumber(StringToNumberEntry *table);
    StringToNumber(const StringToNumber &) = delete;
    StringToNumber &operator=(const StringToNumber &) = delete;

    // Null when the number is absent; the first match in table order without the sorted copy.
    const char *ConvertNumberToString(int number);
    // Index in number_sorted_table, or -1.
    int BinarySearch(int number);
    bool IsSorted() const { return number_sorted_table != nullptr; }

  private:
    int numItems;
    StringToNumberEntry *unsorted_table;
    StringToNumberEntry *string_sorted_table;
    StringToNumberEntry *number_sorted_table;
};

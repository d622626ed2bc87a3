#pragma once
// Search over keys laid out as an implicit binary search tree: the root at position 0, the
// children of position i at 2i + 1 and 2i + 2, smaller keys to the left. The result is the key's
// position; a result not below count means absent (0 keys give 0). Allocates nothing.

// Over plain unsigned 32-bit keys (event ids, the query registry).
inline unsigned int SearchPackedBinaryTree(unsigned int count, const unsigned int *keys, unsigned int key)
{
    unsigned int i = 0;
    while (i < count)
    {
        if (keys[i] == key)
            return i;
        i = keys[i] > key ? 2 * i + 1 : 2 * i + 2;
    }
    return i;
}

// Over records keyed by their mInputName (the stimulus-filter query descriptions).
template <typename Record>
unsigned int SearchPackedBinaryTree(unsigned int count, const Record *records, unsigned int key)
{
    unsigned int i = 0;
    while (i < count)
    {
        unsigned int name = records[i].mInputName;
        if (name == key)
            return i;
        i = name > key ? 2 * i + 1 : 2 * i + 2;
    }
    return i;
}

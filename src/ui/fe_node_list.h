#pragma once
// Walks of the screen framework's lists of polymorphic nodes. The list's sentinel is a bare
// bNode, never a T, so these hand out null at the ends instead of a cast sentinel.
#include "base/blist.h"

template <typename T>
T *ListFirst(const bTList<T> &list)
{
    return list.IsEmpty() ? nullptr : list.GetHead();
}

template <typename T>
T *ListLast(const bTList<T> &list)
{
    return list.IsEmpty() ? nullptr : list.GetTail();
}

template <typename T>
T *ListNext(const bTList<T> &list, T *node)
{
    bNode *next = static_cast<bNode *>(node)->GetNext();
    return list.bList::EndOfList(next) ? nullptr : static_cast<T *>(next);
}

template <typename T>
T *ListPrev(const bTList<T> &list, T *node)
{
    bNode *prev = static_cast<bNode *>(node)->GetPrev();
    return list.bList::EndOfList(prev) ? nullptr : static_cast<T *>(prev);
}

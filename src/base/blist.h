#pragma once
// bList: circular, doubly linked, intrusive list whose sentinel is the list itself. A listed object
// carries its bNode first; the list owns nothing and never allocates. bPList lists objects that
// cannot carry a node through pooled bPNode records taken from one shared slot pool. Lists are
// used on the thread that owns them; nothing checks that a node is in at most one list.
#include <cstddef>

class bNode
{
  public:
    bNode *Next;
    bNode *Prev;

    bNode *GetNext() const { return Next; }
    bNode *GetPrev() const { return Prev; }
    void Remove()
    {
        Prev->Next = Next;
        Next->Prev = Prev;
    }
    void AddAfter(bNode *ref)
    {
        Next = ref->Next;
        Prev = ref;
        ref->Next->Prev = this;
        ref->Next = this;
    }
    void AddBefore(bNode *ref)
    {
        Next = ref;
        Prev = ref->Prev;
        ref->Prev->Next = this;
        ref->Prev = this;
    }
};

template <typename T>
class bTNode : public bNode
{
  public:
    T *GetNext() const { return static_cast<T *>(Next); }
    T *GetPrev() const { return static_cast<T *>(Prev); }
    T *Remove()
    {
        bNode::Remove();
        return static_cast<T *>(this);
    }
    void AddAfter(T *ref) { bNode::AddAfter(ref); }
    void AddBefore(T *ref) { bNode::AddBefore(ref); }
};

// Sort helpers shared by the untyped and typed lists; cmp is any callable on two bNode pointers.
namespace bListSort
{
// Sorted insertion: link node before the first element for which cmp(node, e) is 0, else at the tail.
template <typename Cmp>
void AddSorted(bNode *head, Cmp cmp, bNode *node)
{
    for (bNode *e = head->Next; e != head; e = e->Next)
    {
        if (cmp(node, e) == 0)
        {
            node->AddBefore(e);
            return;
        }
    }
    node->AddBefore(head);
}

// Bottom-up merge sort of the ring; cmp(p, q) > 0 takes p first, otherwise q.
template <typename Cmp>
void MergeSort(bNode *head, Cmp cmp)
{
    if (head->Next == head)
        return;
    // Detach the sentinel: the elements form a ring of their own.
    bNode *list = head->Next;
    head->Prev->Next = list;
    list->Prev = head->Prev;

    for (int k = 1;; k *= 2)
    {
        bNode *p = list;
        bNode *tail = nullptr;
        list = nullptr;
        bNode *first = p;
        int merges = 0;
        while (p)
        {
            ++merges;
            bNode *q = p;
            int psize = 0;
            for (int i = 0; i < k; ++i)
            {
                ++psize;
                q = q->Next == first ? nullptr : q->Next;
                if (!q)
                    break;
            }
            int qsize = k;
            while (psize > 0 || (qsize > 0 && q))
            {
                bNode *e;
                if (psize == 0)
                {
                    e = q;
                    q = q->Next == first ? nullptr : q->Next;
                    --qsize;
                }
                else if (qsize == 0 || !q)
                {
                    e = p;
                    p = p->Next;
                    --psize;
                }
                else if (cmp(p, q) > 0)
                {
                    e = p;
                    p = p->Next;
                    --psize;
                }
                else
                {
                    e = q;
                    q = q->Next == first ? nullptr : q->Next;
                    --qsize;
                }
                if (tail)
                    tail->Next = e;
                else
                    list = e;
                e->Prev = tail;
                tail = e;
            }
            p = q;
        }
        tail->Next = list;
        list->Prev = tail;
        if (merges <= 1)
            break;
    }
    // Relink the sentinel between the last and the first element.
    bNode *last = list->Prev;
    last->Next = head;
    head->Prev = last;
    head->Next = list;
    list->Prev = head;
}

// cmp(a, b) non-zero: a may stay ahead of b. One pass of neighbour swaps; if anything moved the
// list was out of order and the merge sort finishes it, so a sorted list costs one pass.
template <typename Cmp>
void Sort(bNode *head, Cmp cmp)
{
    int moves = 0;
    bNode *q = head->Next;
    while (q != head)
    {
        bNode *r = q->Next;
        if (r == head)
            break;
        if (cmp(q, r) != 0)
        {
            q = r;
            continue;
        }
        r->Remove();
        r->AddBefore(q);
        ++moves;
    }
    if (moves != 0)
        MergeSort(head, cmp);
}
} // namespace bListSort

class bList
{
  public:
    typedef int (*SortFunc)(bNode *a, bNode *b);

    bNode HeadNode;

    bList() { InitList(); }
    bList(const bList &) = delete;
    bList &operator=(const bList &) = delete;

    void InitList() { HeadNode.Next = HeadNode.Prev = &HeadNode; }
    bool IsEmpty() const { return HeadNode.Next == &HeadNode; }
    bool EndOfList(const bNode *node) const { return node == &HeadNode; }
    bNode *GetHead() const { return HeadNode.Next; }
    bNode *GetTail() const { return HeadNode.Prev; }
    bool IsHead(const bNode *node) const { return node == HeadNode.Next; }
    bool IsTail(const bNode *node) const { return node == HeadNode.Prev; }
    bNode *GetNextCircular(bNode *node) const
    {
        bNode *n = node->Next;
        return n == &HeadNode ? n->Next : n;
    }
    bNode *GetPrevCircular(bNode *node) const
    {
        bNode *p = node->Prev;
        return p == &HeadNode ? p->Prev : p;
    }
    void AddHead(bNode *node) { node->AddAfter(&HeadNode); }
    void AddTail(bNode *node) { node->AddBefore(&HeadNode); }
    void AddBefore(bNode *ref, bNode *node) { node->AddBefore(ref); }
    void AddAfter(bNode *ref, bNode *node) { node->AddAfter(ref); }
    void Remove(bNode *node) { node->Remove(); }
    bNode *RemoveHead()
    {
        bNode *n = HeadNode.Next;
        n->Remove();
        return n;
    }
    bNode *RemoveTail()
    {
        bNode *n = HeadNode.Prev;
        n->Remove();
        return n;
    }

    // Element n counted from 0; the sentinel when n is not below the count.
    bNode *GetNode(int n);
    // 1-based position of node, 0 when it is not listed; given null, the number of elements.
    int TraversebList(const bNode *node) const;
    int GetNodeNumber(const bNode *node) const { return TraversebList(node); }
    bool IsInList(const bNode *node) const { return TraversebList(node) != 0; }
    int CountElements() const { return TraversebList(nullptr); }

    void AddSorted(SortFunc compare, bNode *node) { bListSort::AddSorted(&HeadNode, compare, node); }
    void Sort(SortFunc compare);
    void MergeSort(SortFunc compare);
};

template <typename T>
class bTList : public bList
{
  public:
    typedef int (*TSortFunc)(T *a, T *b);

    T *GetHead() const { return static_cast<T *>(HeadNode.Next); }
    T *GetTail() const { return static_cast<T *>(HeadNode.Prev); }
    T *EndOfList() const { return static_cast<T *>(const_cast<bNode *>(&HeadNode)); }
    bool EndOfList(const T *node) const { return bList::EndOfList(node); }
    T *GetNextCircular(T *node) const { return static_cast<T *>(bList::GetNextCircular(node)); }
    T *GetPrevCircular(T *node) const { return static_cast<T *>(bList::GetPrevCircular(node)); }
    T *AddHead(T *node)
    {
        bList::AddHead(node);
        return node;
    }
    T *AddTail(T *node)
    {
        bList::AddTail(node);
        return node;
    }
    T *AddBefore(T *ref, T *node)
    {
        bList::AddBefore(ref, node);
        return node;
    }
    T *AddAfter(T *ref, T *node)
    {
        bList::AddAfter(ref, node);
        return node;
    }
    T *Remove(T *node)
    {
        bList::Remove(node);
        return node;
    }
    T *RemoveHead() { return static_cast<T *>(bList::RemoveHead()); }
    T *RemoveTail() { return static_cast<T *>(bList::RemoveTail()); }
    T *GetNode(int n) { return static_cast<T *>(bList::GetNode(n)); }

    void AddSorted(TSortFunc compare, T *node) { bListSort::AddSorted(&HeadNode, Typed(compare), node); }
    void Sort(TSortFunc compare) { bListSort::Sort(&HeadNode, Typed(compare)); }
    void MergeSort(TSortFunc compare) { bListSort::MergeSort(&HeadNode, Typed(compare)); }

    // For lists that own their elements.
    void DeleteAllElements()
    {
        while (!IsEmpty())
            delete RemoveHead();
    }

  private:
    static auto Typed(TSortFunc compare)
    {
        return [compare](bNode *a, bNode *b) { return compare(static_cast<T *>(a), static_cast<T *>(b)); };
    }
};

class SlotPool;

// A pooled list node that carries a pointer to the listed object.
class bPNode : public bTNode<bPNode>
{
  public:
    void *Object;

    void *GetObj() const { return Object; }
    void *GetObject() const { return Object; }
    void **GetpObject() { return &Object; }

    // From the shared node pool, created with 256 nodes if it does not exist yet; zero-filled.
    static bPNode *Malloc();
    static void Free(void *node);
    // Null when the pool cannot supply a node; the new-expression then yields null.
    static void *operator new(std::size_t) noexcept { return Malloc(); }
    static void operator delete(void *node) { Free(node); }
};

extern SlotPool *bPNodeSlotPool;
extern int bPListWantToClose;

void bPListInit(int numNodes);
void bPListClose();

template <typename T>
class bPList : public bTList<bPNode>
{
  public:
    // Each returns the new node, or null (nothing listed) when no node could be had.
    bPNode *AddHead(T *object)
    {
        bPNode *node = NewNode(object);
        return node ? bTList<bPNode>::AddHead(node) : nullptr;
    }
    bPNode *AddTail(T *object)
    {
        bPNode *node = NewNode(object);
        return node ? bTList<bPNode>::AddTail(node) : nullptr;
    }
    bPNode *AddBefore(bPNode *ref, T *object)
    {
        bPNode *node = NewNode(object);
        return node ? bTList<bPNode>::AddBefore(ref, node) : nullptr;
    }
    bPNode *AddAfter(bPNode *ref, T *object)
    {
        bPNode *node = NewNode(object);
        return node ? bTList<bPNode>::AddAfter(ref, node) : nullptr;
    }
    // Unlinks and frees the first node that carries object; returns object, or null if not listed.
    T *Remove(T *object)
    {
        for (bPNode *n = GetHead(); !EndOfList(n); n = n->GetNext())
        {
            if (n->Object == object)
                return Release(bTList<bPNode>::Remove(n));
        }
        return nullptr;
    }
    T *RemoveHead() { return IsEmpty() ? nullptr : Release(bTList<bPNode>::RemoveHead()); }
    T *RemoveTail() { return IsEmpty() ? nullptr : Release(bTList<bPNode>::RemoveTail()); }

  private:
    static bPNode *NewNode(T *object)
    {
        bPNode *node = new bPNode;
        if (node)
            node->Object = object;
        return node;
    }
    static T *Release(bPNode *node)
    {
        T *object = static_cast<T *>(node->Object);
        delete node;
        return object;
    }
};

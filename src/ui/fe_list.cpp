/*
 * Links and unlinks nodes in place for two kinds of list: FEMinList, which keeps an element count,
 * and FERefList, which may read another list's nodes instead of its own. Both follow the same
 * steps for head, tail and neighbours, and both purge by removing the head until nothing is left.
 * FENode keeps a name and its hash together so that FEList can search by hash first.
 */
#include "ui/fe_list.h"

#include "base/memory_pool.h"
#include "ui/fe_hash.h"
#include "ui/fe_memory.h"

// Being noexcept, a null result makes the new expression yield null without running the
// constructor.
void *FEMinNode::operator new(std::size_t size) noexcept
{
    return FEngMalloc(static_cast<unsigned int>(size), nullptr, 0);
}

void FEMinNode::operator delete(void *p) noexcept
{
    bFree(p);
}

// A non-null after must already be in this list, and node must be in none; neither is checked.
void FEMinList::AddNode(FEMinNode *after, FEMinNode *node)
{
    if (!node)
        return;
    if (after)
    {
        node->next = after->next;
        if (after->next)
            after->next->prev = node;
        node->prev = after;
        after->next = node;
    }
    else
    {
        node->next = head;
        if (head)
            head->prev = node;
        node->prev = nullptr;
        head = node;
    }
    // Also covers the first node of an empty list, where after and tail are both null.
    if (after == tail)
        tail = node;
    ++numElements;
}

FEMinNode *FEMinList::RemNode(FEMinNode *node)
{
    if (!node)
        return nullptr;
    if (node == head)
        head = node->next;
    if (node == tail)
        tail = node->prev;
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    // Comes last because it overwrites the links used above. A caller walking the list must fetch
    // the next node before removing this one.
    node->Unlink();
    --numElements;
    return node;
}

FEMinNode *FEMinList::FindNode(int index) const
{
    FEMinNode *node = head;
    for (int i = 0; node && i < index; ++i)
        node = node->next;
    return index >= 0 ? node : nullptr;
}

void FEMinList::Purge()
{
    while (FEMinNode *node = RemHead())
        delete node;
}

FENode::~FENode()
{
    bFree(name);
}

void FENode::SetName(const char *newName)
{
    bFree(name);
    name = FEngStrDup(newName);
    nameHash = FEHashUpper(name);
}

FENode *FEList::FindNode(const char *findName, FENode *start) const
{
    const uint32_t hash = FEHashUpper(findName);
    for (FENode *node = start; node; node = node->GetNext())
    {
        if (!node->name)
        {
            // With a null findName this returns the first nameless node from start.
            if (!findName)
                return node;
        }
        else if (findName && node->nameHash == hash && FEStricmp(node->name, findName) == 0)
        {
            return node;
        }
    }
    return nullptr;
}

FERefList::~FERefList()
{
    if (!bIsReference)
        Purge();
}

void FERefList::AddNode(FEMinNode *after, FEMinNode *node)
{
    if (!node || bIsReference)
        return;
    FEMinNode *&first = u.head;
    if (after)
    {
        node->next = after->next;
        if (after->next)
            after->next->prev = node;
        node->prev = after;
        after->next = node;
    }
    else
    {
        node->next = first;
        if (first)
            first->prev = node;
        node->prev = nullptr;
        first = node;
    }
    if (after == tail)
        tail = node;
}

FEMinNode *FERefList::RemNode(FEMinNode *node)
{
    if (!node || bIsReference)
        return nullptr;
    if (node == u.head)
        u.head = node->next;
    if (node == tail)
        tail = node->prev;
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->Unlink();
    return node;
}

void FERefList::Purge()
{
    while (FEMinNode *node = RemHead())
        delete node;
}

// If A refers to B and B refers to C, asking A gives the head of C.
FEMinNode *FERefList::GetHead() const
{
    const FERefList *list = this;
    while (list && list->bIsReference)
        list = list->u.source;
    return list ? list->u.head : nullptr;
}

uint32_t FERefList::GetNumElements() const
{
    uint32_t count = 0;
    for (FEMinNode *node = GetHead(); node; node = node->next)
        ++count;
    return count;
}

void FERefList::ReferenceList(FERefList *source)
{
    if (!source)
    {
        // An owning list given null keeps nothing either, and leaks none of its nodes.
        if (!bIsReference)
            Purge();
        bIsReference = false;
        u.head = nullptr;
        tail = nullptr;
        return;
    }
    // Checked before the purge, so a refused source leaves this list unchanged. If A already
    // refers to B, B cannot refer to A.
    for (const FERefList *list = source; list && list->bIsReference; list = list->u.source)
        if (list->u.source == this)
            return;
    if (source == this)
        return;
    // Must precede the next assignment, which overwrites the head in the same word and would lose
    // the nodes.
    if (!bIsReference)
        Purge();
    // Only the pointer is kept, so the source has to outlive this reference.
    u.source = source;
    bIsReference = true;
}

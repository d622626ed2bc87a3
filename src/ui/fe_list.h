#pragma once
// The UI engine's intrusive lists. A node is linked into at most one list; a list owns its nodes,
// so purging or destroying it deletes every node through the node's virtual destructor. An
// unlinked node's links hold FE_UNLINKED_NODE. FENode adds an owned name keyed by FEHashUpper;
// FEList finds nodes by name. FERefList either owns its nodes or reads another FERefList (how a
// cloned animation track shares its source's keys). Linking never allocates. Main thread only.
#include <cstddef>
#include <cstdint>

// What next and prev hold while a node is in no list: a marker, never a node.
constexpr uintptr_t FE_UNLINKED_NODE = 0xABADCAFE;

struct FEMinNode
{
    FEMinNode *next;
    FEMinNode *prev;

    FEMinNode() { Unlink(); }
    // A copy is a new node, in no list.
    FEMinNode(const FEMinNode &) : FEMinNode() {}
    FEMinNode &operator=(const FEMinNode &) { return *this; }
    virtual ~FEMinNode() = default;

    // Engine records come from the engine's memory (FEngMalloc) and go back with bFree.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *p) noexcept;

    FEMinNode *GetNext() const { return next; }
    FEMinNode *GetPrev() const { return prev; }
    bool IsLinked() const { return reinterpret_cast<uintptr_t>(next) != FE_UNLINKED_NODE; }
    void Unlink()
    {
        next = reinterpret_cast<FEMinNode *>(FE_UNLINKED_NODE);
        prev = reinterpret_cast<FEMinNode *>(FE_UNLINKED_NODE);
    }
};

class FEMinList
{
  public:
    constexpr FEMinList() = default;
    FEMinList(const FEMinList &) = delete;
    FEMinList &operator=(const FEMinList &) = delete;
    virtual ~FEMinList() { Purge(); }

    // Inserts node after `after`, or at the head when `after` is null; a null node does nothing.
    void AddNode(FEMinNode *after, FEMinNode *node);
    void AddHead(FEMinNode *node) { AddNode(nullptr, node); }
    void AddTail(FEMinNode *node) { AddNode(tail, node); }
    // Unlinks node (null gives null) and returns it.
    FEMinNode *RemNode(FEMinNode *node);
    FEMinNode *RemHead() { return RemNode(head); }
    // The node at index from 0 at the head, or null.
    FEMinNode *FindNode(int index) const;
    // Removes every node and deletes it.
    void Purge();

    FEMinNode *GetHead() const { return head; }
    FEMinNode *GetTail() const { return tail; }
    bool IsListEmpty() const { return numElements == 0; }
    uint32_t GetNumElements() const { return numElements; }

  protected:
    uint32_t numElements = 0;
    FEMinNode *head = nullptr;
    FEMinNode *tail = nullptr;
};

struct FENode : public FEMinNode
{
    char *name = nullptr;  // owned; null for none
    uint32_t nameHash = 0; // FEHashUpper of name

    FENode() = default;
    FENode(const FENode &) = delete;
    FENode &operator=(const FENode &) = delete;
    ~FENode() override;

    // Stores an owned copy (FEngMalloc) and its FEHashUpper (0xFFFFFFFF for null).
    void SetName(const char *newName);
    const char *GetName() const { return name; }
    uint32_t GetNameHash() const { return nameHash; }
    FENode *GetNext() const { return static_cast<FENode *>(next); }
    FENode *GetPrev() const { return static_cast<FENode *>(prev); }
};

class FEList : public FEMinList
{
  public:
    using FEMinList::FindNode;
    // The first node from the head (or from start) whose name equals name: the FEHashUpper
    // values first, then FEStricmp. A node without a name matches only a null name.
    FENode *FindNode(const char *findName) const { return FindNode(findName, GetHead()); }
    FENode *FindNode(const char *findName, FENode *start) const;

    FENode *RemHead() { return static_cast<FENode *>(FEMinList::RemHead()); }
    FENode *RemTail() { return static_cast<FENode *>(FEMinList::RemNode(tail)); }
    FENode *RemNode(FENode *node) { return static_cast<FENode *>(FEMinList::RemNode(node)); }
    FENode *GetHead() const { return static_cast<FENode *>(head); }
    FENode *GetTail() const { return static_cast<FENode *>(tail); }
};

// A list that owns its nodes, or (bIsReference) reads the nodes of another FERefList, followed
// through any chain of references. The one head word holds either meaning. No element count.
class FERefList
{
  public:
    constexpr FERefList() = default;
    FERefList(const FERefList &) = delete;
    FERefList &operator=(const FERefList &) = delete;
    // A reference deletes nothing; an owning list purges.
    virtual ~FERefList();

    // As FEMinList's; they change only an owning list (a reference is left alone: its head
    // word is the source, not a node).
    void AddNode(FEMinNode *after, FEMinNode *node);
    void AddHead(FEMinNode *node) { AddNode(nullptr, node); }
    void AddTail(FEMinNode *node) { AddNode(bIsReference ? nullptr : tail, node); }
    FEMinNode *RemNode(FEMinNode *node);
    FEMinNode *RemHead() { return bIsReference ? nullptr : RemNode(u.head); }
    void Purge();

    // The head of the list, following references.
    FEMinNode *GetHead() const;
    // Counts the nodes from GetHead().
    uint32_t GetNumElements() const;
    // Refers to source, first deleting the own nodes of an owning list; with null, drops the
    // reference (empty, owning nothing). A source whose references lead back here is refused,
    // as reading the list would never end.
    void ReferenceList(FERefList *source);
    bool IsReference() const { return bIsReference; }
    FERefList *GetRefSource() const { return bIsReference ? u.source : nullptr; }

  private:
    bool bIsReference = false;
    union HeadWord
    {
        FEMinNode *head;
        FERefList *source;
    } u{nullptr};
    FEMinNode *tail = nullptr;
};

#pragma once
// WGrid: the uniform grid of square cells over the world's x-z plane that every spatial query
// starts from. Cells may hold a WGridNode (in the world chunk's memory) listing the ids of the
// instances, triggers, objects and road segments standing in them; elements that move or appear
// at run time go on a node's dynamic list, owned by the grid. WGridManagedDynamicElem keeps such an
// element filed under the position it follows. Main thread only.
#include "base/bptr32.h"
#include "base/umath.h"
#include "base/utl_vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class UGroup;

enum WGridNode_ElemType
{
    WGrid_kInstance = 0,
    WGrid_kTrigger = 1,
    WGrid_kObject = 2,
    WGrid_kRoadSegment = 3,
    WGrid_kNumElemTypes = 4,
};

struct WGridNodeElem
{
    uint32_t fInd;
    WGridNode_ElemType fType;
    bool operator==(const WGridNodeElem &other) const { return fInd == other.fInd && fType == other.fType; }
};

// A node's dynamic elements in insertion order.
class WGridNodeElemList
{
  public:
    struct Node
    {
        Node *next;
        Node *prev;
        WGridNodeElem elem;
    };

    WGridNodeElemList() { fHead.next = fHead.prev = &fHead; }
    ~WGridNodeElemList() { Clear(); }
    void AddTail(const WGridNodeElem &elem);
    // Removes the first entry equal to elem; false when there is none.
    bool RemoveFirst(const WGridNodeElem &elem);
    void Clear();
    const Node *Begin() const { return fHead.next; }
    const Node *End() const { return &fHead; }

    static void *operator new(std::size_t size);
    static void operator delete(void *list, std::size_t size);

  private:
    Node fHead;
};

// In the world chunk: a 20-byte header, then the static ids.
struct WGridNode
{
    bPtr32<WGridNodeElemList> fDynElems; // 0 on disc
    uint16_t fNodeInd;
    uint16_t fPad;
    uint8_t fElemCounts[WGrid_kNumElemTypes];
    uint16_t fElemOffsets[WGrid_kNumElemTypes]; // bytes from the end of the header

    unsigned int TotalSize() const
    {
        return 20u + 4u * (fElemCounts[0] + fElemCounts[1] + fElemCounts[2] + fElemCounts[3]);
    }
    const uint32_t *GetElems(WGridNode_ElemType type) const
    {
        return reinterpret_cast<const uint32_t *>(reinterpret_cast<const unsigned char *>(this) + 20 +
                                                  fElemOffsets[type]);
    }
    unsigned int GetElemCount(WGridNode_ElemType type) const { return fElemCounts[type]; }
    bool HasStaticElem(WGridNode_ElemType type, uint32_t id) const;

    // Visits the static ids of one type in stored order, then the dynamic ones in list order.
    class iterator
    {
      public:
        iterator(const WGridNode *node, WGridNode_ElemType type);
        bool Valid() const { return fValid; }
        uint32_t operator*() const { return fElemInd; }
        iterator &operator++()
        {
            Advance();
            return *this;
        }

      private:
        void Advance();

        WGridNode_ElemType fType;
        const WGridNode *fNode;
        unsigned int fNumEntriesRemaining;
        uint32_t fElemInd;
        bool fValid;
        bool fDynamic;
        const uint32_t *fStatic;
        const WGridNodeElemList::Node *fIter;
    };
};
static_assert(sizeof(WGridNode) == 20, "WGridNode header is 20 bytes");

class WGrid
{
  public:
    typedef UTL::Vector<uint32_t, 16> CellList;

    static constexpr unsigned int kMaxBoxSpan = 20;
    static constexpr unsigned int kMaxSegmentCells = 100;
    // More cells than a node index can name.
    static constexpr unsigned int kMaxCells = 0x10000;

    static void Init(const UGroup *group);
    static void Shutdown();
    static WGrid *Get() { return fgGrid; }
    static const UGroup *GetMapGroup() { return fgMapGroup; }
    // Whether the grid data of a world group is whole: the header and every node inside their items,
    // node indices inside the grid. Reports the item and the byte offset of the first fault.
    static bool CheckData(const UGroup *group);

    void FindNodes(const UMath::Vector3 &point, float radius, CellList &out) const;
    void FindNodesBox(const UMath::Vector4 &lo, const UMath::Vector4 &hi, CellList &out) const;
    void FindNodes(const UMath::Vector4 *segment, CellList &out) const;

    void GetRowCol(unsigned int ind, unsigned int &row, unsigned int &col) const
    {
        row = ind / fNumCols;
        col = ind % fNumCols;
    }
    unsigned int GetNodeInd(unsigned int row, unsigned int col) const { return row * fNumCols + col; }
    bool RangeCheckROWCOL(int row, int col) const
    {
        return row >= 0 && col >= 0 && static_cast<unsigned int>(row) < fNumRows &&
               static_cast<unsigned int>(col) < fNumCols;
    }
    bool IsValidNode(unsigned int ind) const { return ind < fNumRows * fNumCols; }
    WGridNode *GetNode(unsigned int ind) const { return IsValidNode(ind) ? fNodes[ind] : nullptr; }
    WGridNode *FindNode(const UMath::Vector3 &point) const;

    const UMath::Vector4 &GetMin() const { return fMin; }
    float GetEdgeSize() const { return fEdgeSize; }
    unsigned int GetNumRows() const { return fNumRows; }
    unsigned int GetNumCols() const { return fNumCols; }

  private:
    WGrid(const UMath::Vector4 &min, unsigned int rows, unsigned int cols, float edge);
    ~WGrid();
    int Col(float x) const { return static_cast<int>((x - fMin.x) * fInvEdgeSize); }
    int Row(float z) const { return static_cast<int>((z - fMin.z) * fInvEdgeSize); }
    void AddNodes(const UGroup *cdat);
    bool MoveOntoGrid(float x0, float z0, float dx, float dz, float &x, float &z) const;

    UMath::Vector4 fMin;
    float fEdgeSize;
    float fInvEdgeSize;
    unsigned int fNumRows;
    unsigned int fNumCols;
    WGridNode **fNodes;

    static WGrid *fgGrid;
    static const UGroup *fgMapGroup;
};

// An element whose grid cells follow a position (a dynamic object).
class WGridManagedDynamicElem
{
  public:
    WGridManagedDynamicElem(UMath::Vector4 *dst, const UMath::Vector4 *src, const WGridNodeElem &elem);

    // Moves an element's filing from the cells of old to those of now (either may be null).
    static void AddElem(const UMath::Vector4 *old, const UMath::Vector4 *now, WGridNode_ElemType type, uint32_t id);
    void Update();
    static void UpdateElems();
    static void ClearElems() { fgManagedDynamicElemList.clear(); }
    static void Append(const WGridManagedDynamicElem &elem) { fgManagedDynamicElemList.push_back(elem); }
    static unsigned int Count() { return static_cast<unsigned int>(fgManagedDynamicElemList.size()); }

    const UMath::Vector4 &LastPosRad() const { return fLastPosRad; }
    // Records where the element's creator filed it, so that the first move re-files it from there.
    void SetFiled(const UMath::Vector4 &posRad) { fLastPosRad = posRad; }

  private:
    uint32_t fType;
    const UMath::Vector4 *fPosRad;
    UMath::Vector4 fLastPosRad;
    WGridNodeElem fElem;
    const UMath::Vector4 *fSrcPosRad;
    UMath::Vector4 *fDstPosRad;
    // The source position's height above the element's base, kept on every re-filing.
    float fBaseOffset;

    static std::vector<WGridManagedDynamicElem> fgManagedDynamicElemList;
};

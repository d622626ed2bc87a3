/*
 * Reads parameter map layers in place from their chunks and hands out records of typed fields by
 * x, y position. The loader builds one layer per layer chunk, fills it from the child chunks and
 * then offers the layers to accessors waiting for a name hash. An accessor sits on one list at a
 * time, its layer's or the waiting list, and SetLayer moves it between them. CaptureData chooses
 * the record for a position, and the data getters read that record until the next capture. The
 * blending accessors keep a record of their own and move it towards the one found.
 */
#include "track/parameter_map.h"

#include "base/bmath.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "core/debug.h"
#include "data/resource_file.h"
#include "track/track_chunk_loaders.h"

#include <cstring>

namespace
{
int32_t ReadInt(const unsigned char *p)
{
    // Copied out byte by byte because tables and fields need not be 4-byte aligned.
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

// Swaps count 32-bit words in place; the words may lie at any byte.
void SwapWords(unsigned char *p, int count)
{
    for (int i = 0; i < count; ++i)
    {
        uint32_t v;
        memcpy(&v, p + 4 * i, 4);
        bEndianSwap32(&v);
        memcpy(p + 4 * i, &v, 4);
    }
}

// Truncates a blended int; a value that rounding in floats carried past the int range is held at
// its end, and one that is no number (a caller's distance of no number) keeps the old value.
int32_t TruncateToInt(float v, int32_t old)
{
    // Only a NaN differs from itself.
    if (v != v)
        return old;
    // INT32_MAX has no exact float, so the test is against 2 to the 31st with equality included;
    // converting that value directly would be undefined.
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

template <typename Node>
void SwapNodes(Node *nodes, int count)
{
    // Single-byte children have no byte order. The constexpr test also keeps the 16-bit swap from
    // being instantiated for them.
    if constexpr (sizeof(nodes->Children[0]) == 2)
    {
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 4; ++c)
                bEndianSwap16(&nodes[i].Children[c]);
    }
}
} // namespace

ParameterMapLayer::ParameterMapLayer()
    : Header(), HaveHeader(false), FieldTypes(nullptr), FieldOffsets(nullptr), ParameterData(nullptr),
      QuadData8(nullptr), QuadData16(nullptr)
{
    Next = Prev = nullptr;
}

ParameterMapLayer::~ParameterMapLayer()
{
    // Detaches the accessors, which would otherwise keep a pointer to a deleted layer.
    Unload();
}

int ParameterMapLayer::GetFieldType(int i) const
{
    if (FieldTypes == nullptr || i < 0 || i >= Header.NumberOfFields)
        return PARAMETER_SET_TYPE_INVALID;
    return ReadInt(FieldTypes + 4 * i);
}

int ParameterMapLayer::GetFieldOffset(int i) const
{
    // Readers take any negative offset as a field that is absent, whether it comes from here or
    // from the table itself.
    if (FieldOffsets == nullptr || i < 0 || i >= Header.NumberOfFields)
        return -1;
    return ReadInt(FieldOffsets + 4 * i);
}

void ParameterMapLayer::Load(bChunk **cursor)
{
    // Children are handled in stored order, which matters because each table is checked against
    // what came before it. The cursor is left on the chunk after the layer.
    bChunk *layer = *cursor;
    for (bChunk *c = layer->GetFirstChunk(); c < layer->GetLastChunk(); c = c->GetNext())
        LoadSubChunk(c, layer->GetSize());
    *cursor = layer->GetNext();
}

void ParameterMapLayer::Refuse(bChunk *chunk, int offset, const char *reason)
{
    PRINT_string(PRINT_ALERT, "ParameterMap: chunk 0x%08X refused at offset %d: %s\n", chunk->GetID(), offset, reason);
    NoteChunkRefused();
}

// The size must match exactly, not merely suffice: 3 fields need a type table of 12 bytes. Callers
// compute the expected size in 64 bits so that large counts cannot overflow into a match.
bool ParameterMapLayer::AcceptTable(bChunk *chunk, int64_t expectedSize)
{
    if (!HaveHeader)
    {
        Refuse(chunk, 0, "no layer header before it");
        return false;
    }
    if (expectedSize != chunk->GetSize())
    {
        Refuse(chunk, 0, "size does not match the layer header");
        return false;
    }
    return true;
}

// Every swapped field of a record must lie inside the record.
bool ParameterMapLayer::CheckFieldOffsets(unsigned char *offsets)
{
    for (int i = 0; i < Header.NumberOfFields; ++i)
    {
        // Negative offsets pass as absent fields. In a 12-byte record offset 8 is the last that
        // fits, since 8 + 4 = 12; offset 9 fails.
        int32_t offset = ReadInt(offsets + 4 * i);
        if (offset >= 0 && static_cast<int64_t>(offset) + 4 > Header.SizeOfParameterSet)
            return false;
    }
    return true;
}

namespace
{
// Depth of the subtree at node (0 for a leaf), or -1 when it runs past the nodes, names a set
// that does not exist, loops or is deeper than the limit. mark: 0 unseen, 1 on the path, 2 done
// (its depth in depth[]). *bad: the first node found at fault.
template <typename Node>
int QuadDepth(const Node *nodes, int numNodes, int numSets, int node, unsigned char *mark, unsigned char *depth,
              int level, int *bad)
{
    // A node already on the path is its own ancestor, so the tree loops. The level limit bounds
    // the recursion on the way down.
    if (mark[node] == 1 || level > ParameterMapLayer::kMaxQuadDepth)
    {
        *bad = *bad < 0 ? node : *bad;
        return -1;
    }
    // A node shared by several parents is walked once. Its stored depth still counts towards each
    // parent, so reaching a deep subtree by a short cut does not hide its depth.
    if (mark[node] == 2)
        return depth[node];
    const Node &n = nodes[node];
    int result = 0;
    // A first child of 0 marks a leaf, whose second child is the parameter set index. A 0 in
    // another slot of an inner node names the root, which is already on the path, and so fails as
    // a loop.
    if (n.Children[0] == 0)
    {
        if (n.Children[1] >= numSets)
        {
            *bad = *bad < 0 ? node : *bad;
            return -1;
        }
    }
    else
    {
        mark[node] = 1;
        for (int c = 0; c < 4; ++c)
        {
            int child = n.Children[c];
            int d = child < numNodes ? QuadDepth(nodes, numNodes, numSets, child, mark, depth, level + 1, bad) : -1;
            // Checked again on the way up because a finished child returns its depth without its
            // own descendants being measured against the current level.
            if (d < 0 || d + 1 > ParameterMapLayer::kMaxQuadDepth)
            {
                *bad = *bad < 0 ? node : *bad;
                return -1;
            }
            result = d + 1 > result ? d + 1 : result;
        }
    }
    mark[node] = 2;
    depth[node] = static_cast<unsigned char>(result);
    return result;
}
} // namespace

// Returns -1 when the tree is sound, else the byte offset of the first node at fault.
template <typename Node>
int ParameterMapLayer::CheckQuadTree(const Node *nodes)
{
    int numNodes = Header.NumberOfQuadNodes;
    // A lookup starts by reading node 0, so an empty tree is reported as a fault at offset 0.
    if (numNodes < 1)
        return 0;
    // One zeroed block serves both tables: the first half holds the marks, the second the depths.
    unsigned char *mark = new unsigned char[2 * static_cast<size_t>(numNodes)]();
    int bad = -1;
    int depth = QuadDepth(nodes, numNodes, Header.NumberOfParameterSets, 0, mark, mark + numNodes, 0, &bad);
    delete[] mark;
    // Node 5 of an 8-byte node table is reported as byte 40. Nodes that the root does not reach
    // are not examined, and no lookup reaches them either.
    return depth >= 0 ? -1 : bad * static_cast<int>(sizeof(Node));
}

// The header must come first, the field types and offsets before the data, and a quadtree anywhere
// after the header. Apart from the header, accepted tables are kept as pointers into the chunk, so
// its memory must outlive their use.
void ParameterMapLayer::LoadSubChunk(bChunk *chunk, int layerSize)
{
    unsigned char *data = reinterpret_cast<unsigned char *>(chunk->GetData());
    int64_t fields = Header.NumberOfFields;
    switch (chunk->GetID())
    {
        case BCHUNK_PARAMETER_MAP_HEADER:
            if (chunk->GetSize() != static_cast<int>(sizeof(ParameterMapLayerHeader)))
            {
                Refuse(chunk, 0, "layer header is not 36 bytes");
                return;
            }
            // Field tables and data taken under an earlier header were measured by its counts and
            // cannot be read with new ones.
            Unload();
            // The header is nine 32-bit words, so one swap serves its integers and floats alike.
            SwapWords(data, 9);
            memcpy(&Header, data, sizeof(Header));
            if (Header.NumberOfQuadNodes < 0 || Header.NumberOfParameterSets < 0 || Header.SizeOfParameterSet < 0 ||
                Header.NumberOfFields < 0 || Header.SizeOfParameterSet > layerSize)
            {
                // A record larger than its whole layer cannot be read from it, and the blend
                // accessors would allocate its size.
                Refuse(chunk, 20, "negative count or a record larger than the layer");
                // HaveHeader is still false here, so AcceptTable turns away the tables that
                // follow.
                Header = ParameterMapLayerHeader();
                return;
            }
            HaveHeader = true;
            return;
        case BCHUNK_PARAMETER_MAP_FIELD_TYPES:
            if (AcceptTable(chunk, fields * 4))
            {
                SwapWords(data, Header.NumberOfFields);
                FieldTypes = data;
            }
            return;
        case BCHUNK_PARAMETER_MAP_FIELD_OFFSETS:
            if (AcceptTable(chunk, fields * 4))
            {
                // Swapped before the check, which reads the offsets as native integers. If the
                // check fails the pointer stays null, and the data chunk is then refused as well.
                SwapWords(data, Header.NumberOfFields);
                if (!CheckFieldOffsets(data))
                    Refuse(chunk, 0, "field offset past the end of a parameter set");
                else
                    FieldOffsets = data;
            }
            return;
        case BCHUNK_PARAMETER_MAP_DATA:
            // The data cannot be swapped as a block: the field tables tell which words are numbers
            // and where they lie.
            if (FieldTypes == nullptr || FieldOffsets == nullptr)
            {
                Refuse(chunk, 0, "no field types and offsets before it");
                return;
            }
            if (AcceptTable(chunk, static_cast<int64_t>(Header.NumberOfParameterSets) * Header.SizeOfParameterSet))
            {
                for (int s = 0; s < Header.NumberOfParameterSets; ++s)
                    for (int f = 0; f < Header.NumberOfFields; ++f)
                    {
                        // Only float and int fields are swapped; the bytes of other types stay as
                        // stored. For set 2 of 12-byte records, a field at offset 4 lies at byte
                        // 28.
                        int type = GetFieldType(f);
                        if ((type == PARAMETER_SET_TYPE_FLOAT || type == PARAMETER_SET_TYPE_INT) &&
                            GetFieldOffset(f) >= 0)
                            SwapWords(data + static_cast<size_t>(s) * Header.SizeOfParameterSet + GetFieldOffset(f), 1);
                    }
                ParameterData = data;
            }
            return;
        case BCHUNK_PARAMETER_MAP_QUAD8:
            if (AcceptTable(chunk, static_cast<int64_t>(Header.NumberOfQuadNodes) * 4))
            {
                ParameterMapQuad8 *nodes = reinterpret_cast<ParameterMapQuad8 *>(data);
                int bad = CheckQuadTree(nodes);
                if (bad < 0)
                    QuadData8 = nodes;
                else
                    Refuse(chunk, bad, "quadtree index out of range, loop or too deep");
            }
            return;
        case BCHUNK_PARAMETER_MAP_QUAD16:
            if (AcceptTable(chunk, static_cast<int64_t>(Header.NumberOfQuadNodes) * 8))
            {
                // The nodes are read in place as u16: a misaligned table cannot be.
                ParameterMapQuad16 *nodes = reinterpret_cast<ParameterMapQuad16 *>(data);
                if (!chunk->VerifyAlignment(2))
                {
                    Refuse(chunk, 0, "16-bit quadtree not 2-byte aligned");
                    return;
                }
                // The indices must be in native order before the tree check can follow them.
                SwapNodes(nodes, Header.NumberOfQuadNodes);
                int bad = CheckQuadTree(nodes);
                if (bad < 0)
                    QuadData16 = nodes;
                else
                    Refuse(chunk, bad, "quadtree index out of range, loop or too deep");
            }
            return;
        // Unknown children are passed over without counting as refused.
        default:
            return;
    }
}

void ParameterMapLayer::Unload()
{
    Header = ParameterMapLayerHeader();
    HaveHeader = false;
    FieldTypes = nullptr;
    FieldOffsets = nullptr;
    ParameterData = nullptr;
    // The loop relies on ClearLayer taking the accessor off this list; one that stayed at the head
    // would keep it running for ever.
    while (!ParameterAccessors.IsEmpty())
        ParameterAccessors.GetHead()->ClearLayer();
}

template <typename Node>
int ParameterMapLayer::GetParameterSetIndex(const Node *nodes, float x, float y)
{
    float left = Header.QuadLeft;
    float top = Header.QuadTop;
    float right = Header.QuadRight;
    float bottom = Header.QuadBottom;
    // A point outside the map, or one with a NaN coordinate, gets set 0. The outer edges belong to
    // the map.
    if (!(x >= left && x <= right && y >= top && y <= bottom))
        return 0;
    const Node *node = &nodes[0];
    while (node->Children[0] != 0)
    {
        // Each step keeps one quarter of the rectangle; a point on a middle line goes to the high
        // side. In a map from 0 to 100 on both axes, the point (60, 20) is high in x and low in y,
        // so it takes child 2 and continues in 50 to 100 by 0 to 50. The descent ends because
        // CheckQuadTree accepts no loops.
        float midX = (left + right) * 0.5f;
        float midY = (top + bottom) * 0.5f;
        bool highX = x >= midX;
        bool highY = y >= midY;
        (highX ? left : right) = midX;
        (highY ? top : bottom) = midY;
        node = &nodes[node->Children[(highX ? 2 : 0) + (highY ? 1 : 0)]];
    }
    return node->Children[1];
}

void *ParameterMapLayer::GetParameterData(float x, float y)
{
    int index = 0;
    // The 8-bit tree wins when both are present. With neither, set 0 applies everywhere.
    if (QuadData8 != nullptr)
        index = GetParameterSetIndex(QuadData8, x, y);
    else if (QuadData16 != nullptr)
        index = GetParameterSetIndex(QuadData16, x, y);
    // Index 0 can come from the defaults above rather than from a checked leaf, so a layer with no
    // sets must be caught here.
    if (ParameterData == nullptr || index >= Header.NumberOfParameterSets)
        return nullptr;
    return ParameterData + static_cast<size_t>(index) * Header.SizeOfParameterSet;
}

float ParameterMapLayer::GetDataFloat(int i, void *record)
{
    int offset = GetFieldOffset(i);
    if (record == nullptr || offset < 0)
        return 0.0f;
    // An absent field or a missing record reads as zero, so callers cannot tell it from a stored
    // zero.
    float v;
    memcpy(&v, static_cast<unsigned char *>(record) + offset, 4);
    return v;
}

int ParameterMapLayer::GetDataInt(int i, void *record)
{
    int offset = GetFieldOffset(i);
    if (record == nullptr || offset < 0)
        return 0;
    return ReadInt(static_cast<unsigned char *>(record) + offset);
}

void *ParameterMapLayer::GetFieldPointer(int set, int field)
{
    if (ParameterData == nullptr || FieldOffsets == nullptr || set < 0 || set >= Header.NumberOfParameterSets ||
        field < 0 || field >= Header.NumberOfFields || GetFieldOffset(field) < 0)
        return nullptr;
    return ParameterData + static_cast<size_t>(set) * Header.SizeOfParameterSet + GetFieldOffset(field);
}

// --- accessors ---

ParameterAccessor::ParameterAccessor(const char *name)
    : Layer(nullptr), AutoAttachLayerNamehash(bStringHash(name)), DebugName(name), CurrentParameterData(nullptr)
{
    // Null links mean "on no list". They must be set before the layer search, because a match
    // calls SetLayer, which calls Unlist.
    Next = Prev = nullptr;
    // Only the base part exists here, so a layer found now is set up as a plain accessor; the
    // blend variants set themselves up again in their own constructors.
    if (!GetParameterMapsManager()->GetDataForLayer(AutoAttachLayerNamehash, this, 0))
        GetAutoParameterAccessors()->AddTail(this);
}

ParameterAccessor::~ParameterAccessor()
{
    Unlist();
    Layer = nullptr;
}

void ParameterAccessor::Unlist()
{
    // Clearing the links after removal makes a second call harmless.
    if (Next != nullptr)
    {
        Remove();
        Next = Prev = nullptr;
    }
}

void ParameterAccessor::SetLayer(ParameterMapLayer *layer)
{
    // The old record is dropped before the layer changes, since it may point into that layer's
    // data. Set-up comes after Layer is assigned because the blend variants size their buffer from
    // it. A null layer sends the accessor back to the waiting list, unless it has no name hash to
    // wait for.
    ClearData();
    Unlist();
    Layer = layer;
    if (layer != nullptr)
    {
        SetUpForNewLayer();
        layer->ParameterAccessors.AddTail(this);
    }
    else if (AutoAttachLayerNamehash != 0)
        GetAutoParameterAccessors()->AddTail(this);
}

void ParameterAccessor::CaptureData(float x, float y)
{
    // This points into the layer's own data, not at a copy, and is null when there is no layer or
    // no data.
    CurrentParameterData = Layer != nullptr ? Layer->GetParameterData(x, y) : nullptr;
}

void ParameterAccessor::ClearData()
{
    CurrentParameterData = nullptr;
}

float ParameterAccessor::GetDataFloat(int i)
{
    return Layer != nullptr ? Layer->GetDataFloat(i, CurrentParameterData) : 0.0f;
}

int ParameterAccessor::GetDataInt(int i)
{
    return Layer != nullptr ? Layer->GetDataInt(i, CurrentParameterData) : 0;
}

void ParameterAccessor::SetUpForNewLayer() {}

ParameterAccessorBlend::ParameterAccessorBlend(const char *name)
    : ParameterAccessor(name), LastData(nullptr), HaveLastData(0)
{
    if (Layer != nullptr)
        SetUpForNewLayer();
}

ParameterAccessorBlend::~ParameterAccessorBlend()
{
    // Named in full because a destructor runs this class's own version in any case; it frees the
    // blended record.
    ParameterAccessorBlend::ClearData();
}

// Does nothing, so the blended record advances only through the overload that takes a weight.
void ParameterAccessorBlend::CaptureData(float, float) {}

void ParameterAccessorBlend::CaptureData(float x, float y, float f)
{
    // A missing buffer means that no layer has been set up, that its records have no size, or that
    // ClearData has run since.
    if (Layer == nullptr || LastData == nullptr)
    {
        CurrentParameterData = nullptr;
        return;
    }
    unsigned char *r = static_cast<unsigned char *>(Layer->GetParameterData(x, y));
    int size = Layer->GetSizeOfParameterSet();
    if (r == nullptr)
    {
        // A layer without data has no record to blend towards: nothing to read.
        CurrentParameterData = nullptr;
        return;
    }
    if (!HaveLastData)
    {
        // The first capture has nothing to blend from, so the whole record is taken. Fields that
        // are neither float nor int keep these bytes through later captures.
        memcpy(LastData, r, size);
        HaveLastData = 1;
    }
    else
    {
        for (int i = 0; i < Layer->GetNumberOfFields(); ++i)
        {
            int offset = Layer->GetFieldOffset(i);
            if (offset < 0)
                continue;
            int type = Layer->GetFieldType(i);
            if (type == PARAMETER_SET_TYPE_FLOAT)
            {
                // f is the weight of the new record. From 10 towards 20 with f = 0.25 gives 12.5,
                // and since that is written back, the same capture again gives 14.375.
                float v = Layer->GetDataFloat(i, r) * f + Layer->GetDataFloat(i, LastData) * (1.0f - f);
                memcpy(LastData + offset, &v, 4);
            }
            else if (type == PARAMETER_SET_TYPE_INT)
            {
                float ni = static_cast<float>(Layer->GetDataInt(i, r));
                float oi = static_cast<float>(Layer->GetDataInt(i, LastData));
                // Blended as floats and then cut towards zero: from 10 towards 15 with f = 0.25
                // gives 11.25, stored as 11.
                int32_t v = TruncateToInt(ni * f + oi * (1.0f - f), Layer->GetDataInt(i, LastData));
                memcpy(LastData + offset, &v, 4);
            }
        }
    }
    CurrentParameterData = LastData;
}

void ParameterAccessorBlend::ClearData()
{
    delete[] LastData;
    LastData = nullptr;
    HaveLastData = 0;
    CurrentParameterData = nullptr;
}

void ParameterAccessorBlend::SetUpForNewLayer()
{
    // A new layer may have another record layout, so the old buffer cannot be kept, and clearing
    // HaveLastData makes the next capture copy instead of blend.
    int size = Layer != nullptr ? Layer->GetSizeOfParameterSet() : 0;
    delete[] LastData;
    LastData = size >= 1 ? new unsigned char[size]() : nullptr;
    HaveLastData = 0;
}

ParameterAccessorBlendByDistance::ParameterAccessorBlendByDistance(const char *name)
    : ParameterAccessorBlend(name), last_x(0.0f), last_y(0.0f), HaveLastPosition(0)
{
}

void ParameterAccessorBlendByDistance::CaptureData(float, float) {}

void ParameterAccessorBlendByDistance::CaptureData(float x, float y, float d)
{
    // The weight is the distance moved since the last capture divided by d. A move of (3, 4) is 5
    // long, so d = 20 gives 0.25. The first capture, a zero d, or a move of at least d takes the
    // new record in full.
    float f = 1.0f;
    if (HaveLastPosition && d != 0.0f)
    {
        float dx = x - last_x;
        float dy = y - last_y;
        float square = dx * dx + dy * dy;
        // A tiny move counts as none, which for a positive d gives weight 0 and leaves a record
        // already captured as it was.
        float m = square > 5e-11f ? bSqrt(square) : 0.0f;
        if (m < d)
            f = m / d;
    }
    ParameterAccessorBlend::CaptureData(x, y, f);
    last_x = x;
    last_y = y;
    HaveLastPosition = 1;
}

void ParameterAccessorBlendByDistance::SetUpForNewLayer()
{
    // A position captured under the previous layer must not weaken the first capture from the new
    // one.
    HaveLastPosition = 0;
    ParameterAccessorBlend::SetUpForNewLayer();
}

// --- manager and loader ---

void ParameterMapsManager::UnloadAllLayers()
{
    // Accessors are detached from every layer before the first one is deleted.
    for (ParameterMapLayer *l = ParameterMapLayers.GetHead(); !ParameterMapLayers.EndOfList(l); l = l->GetNext())
        l->Unload();
    ParameterMapLayers.DeleteAllElements();
}

bool ParameterMapsManager::GetDataForLayer(unsigned int nameHash, ParameterAccessor *accessor, int)
{
    // The first match in list order wins. Layers whose header was refused stay on the list but are
    // skipped here.
    for (ParameterMapLayer *l = ParameterMapLayers.GetHead(); !ParameterMapLayers.EndOfList(l); l = l->GetNext())
        if (l->HasHeader() && l->GetNameHash() == nameHash)
        {
            accessor->SetLayer(l);
            return true;
        }
    return false;
}

ParameterMapsManager *GetParameterMapsManager()
{
    // Built on first use, because accessors that are global objects call this from their
    // constructors during static initialisation.
    static ParameterMapsManager manager;
    return &manager;
}

bTList<ParameterAccessor> *GetAutoParameterAccessors()
{
    static bTList<ParameterAccessor> waiting;
    return &waiting;
}

int LoaderParameterMaps(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_PARAMETER_MAPS)
        return 0;
    ParameterMapsManager *manager = GetParameterMapsManager();
    bChunk *c = chunk->GetFirstChunk();
    while (c < chunk->GetLastChunk())
    {
        if (c->GetID() != BCHUNK_PARAMETER_MAP_LAYER)
        {
            c = c->GetNext();
            continue;
        }
        ParameterMapLayer *layer = new ParameterMapLayer;
        // Load itself moves c to the chunk after the layer, so this branch must not step again.
        layer->Load(&c);
        manager->AddLayer(layer);
    }
    // Offer every waiting accessor to the new layers; those without a match go back on the list.
    bTList<ParameterAccessor> *waiting = GetAutoParameterAccessors();
    // The waiting accessors are moved aside first: unmatched ones return to the waiting list, so a
    // loop that emptied that list directly would never end.
    bTList<ParameterAccessor> offered;
    while (!waiting->IsEmpty())
        offered.AddTail(waiting->RemoveHead());
    while (!offered.IsEmpty())
    {
        ParameterAccessor *a = offered.RemoveHead();
        // The accessor is on no list now. Stale links would make SetLayer, through Unlist, try to
        // remove it again.
        a->Next = a->Prev = nullptr;
        if (a->GetAutoAttachLayerNamehash() == 0 || !manager->GetDataForLayer(a->GetAutoAttachLayerNamehash(), a, 0))
            waiting->AddTail(a);
    }
    return 1;
}

int UnloaderParameterMaps(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_PARAMETER_MAPS)
        return 0;
    // Drops the layers of the whole manager, not only those that came from this chunk.
    GetParameterMapsManager()->UnloadAllLayers();
    return 1;
}

// These constructors call both accessor functions above, so the manager and the waiting list are
// complete before any of these globals and are destroyed after them, while the destructors here
// can still unlink.
ParameterAccessor RainAccessor("Rain");
ParameterAccessor CloudAccessor("Clouds");
#define TWO_ACCESSORS(type, name)                                                                                      \
    {                                                                                                                  \
        type(name), type(name)                                                                                         \
    }
// Each element is constructed directly in the array, so the address its constructor puts on the
// waiting list is the element's own. Two entries of one name blend separately, each with its own
// record and last position.
ParameterAccessorBlendByDistance WindAccessor[2] = TWO_ACCESSORS(ParameterAccessorBlendByDistance, "Wind");
ParameterAccessorBlendByDistance FogAccessor[2] = TWO_ACCESSORS(ParameterAccessorBlendByDistance, "Normal Fog");
ParameterAccessorBlendByDistance RainFogAccessor[2] = TWO_ACCESSORS(ParameterAccessorBlendByDistance, "Rain Fog");
ParameterAccessor FogBlendDistAccessor[2] = TWO_ACCESSORS(ParameterAccessor, "Fog Blend Distance");
ParameterAccessorBlendByDistance TintSunRiseAccessor[2] =
    TWO_ACCESSORS(ParameterAccessorBlendByDistance, "Screen Tint SunRise");
ParameterAccessorBlendByDistance TintMiddayAccessor[2] =
    TWO_ACCESSORS(ParameterAccessorBlendByDistance, "Screen Tint Midday");
#undef TWO_ACCESSORS
ParameterAccessor SPAMAccessorSpeech("Speech");
ParameterAccessor ReverbAccessor("Reverb");
ParameterAccessor AmbientAccessor("Ambience");

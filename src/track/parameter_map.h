#pragma once
// Parameter maps: named layers, each a quadtree over the map's x-y plane whose leaves select one
// record (a parameter set) of typed 32-bit fields. Layers live from the 0x8003B600 chunk's load to
// its unload and read their tables in place from the chunk data. Accessors may be made before
// their layer loads: they wait on AutoParameterAccessors and attach when a layer of their name
// arrives. Main thread only.
#include "base/blist.h"

#include <cstdint>

struct bChunk;
class ParameterAccessor;

enum ParameterSetTypes
{
    PARAMETER_SET_TYPE_INVALID = -1,
    PARAMETER_SET_TYPE_FLOAT = 0,
    PARAMETER_SET_TYPE_INT = 1,
};

constexpr uint32_t BCHUNK_PARAMETER_MAP_LAYER = 0x8003B601;
constexpr uint32_t BCHUNK_PARAMETER_MAP_HEADER = 0x0003B602;
constexpr uint32_t BCHUNK_PARAMETER_MAP_FIELD_TYPES = 0x0003B603;
constexpr uint32_t BCHUNK_PARAMETER_MAP_FIELD_OFFSETS = 0x0003B604;
constexpr uint32_t BCHUNK_PARAMETER_MAP_DATA = 0x0003B605;
constexpr uint32_t BCHUNK_PARAMETER_MAP_QUAD8 = 0x0003B607;
constexpr uint32_t BCHUNK_PARAMETER_MAP_QUAD16 = 0x0003B608;

struct ParameterMapLayerHeader
{
    uint32_t NameHash; // bStringHash of the layer name
    float QuadLeft;    // x range QuadLeft..QuadRight
    float QuadTop;     // y range QuadTop..QuadBottom, QuadTop the smaller
    float QuadRight;
    float QuadBottom;
    int32_t NumberOfQuadNodes;
    int32_t NumberOfParameterSets;
    int32_t SizeOfParameterSet; // bytes
    int32_t NumberOfFields;
};
static_assert(sizeof(ParameterMapLayerHeader) == 36, "ParameterMapLayerHeader is 36 bytes");

struct ParameterMapQuad8
{
    uint8_t Children[4];
};
static_assert(sizeof(ParameterMapQuad8) == 4, "ParameterMapQuad8 is 4 bytes");

struct ParameterMapQuad16
{
    uint16_t Children[4];
};
static_assert(sizeof(ParameterMapQuad16) == 8, "ParameterMapQuad16 is 8 bytes");

class ParameterMapLayer : public bTNode<ParameterMapLayer>
{
  public:
    // A quadtree deeper than this is refused: a float rectangle halved further has no area left.
    static constexpr int kMaxQuadDepth = 32;

    ParameterMapLayer();
    ~ParameterMapLayer();

    void Load(bChunk **cursor);
    void Unload();

    uint32_t GetNameHash() const { return Header.NameHash; }
    int GetSizeOfParameterSet() const { return Header.SizeOfParameterSet; }
    int GetNumberOfFields() const { return Header.NumberOfFields; }
    int GetFieldType(int i) const;
    int GetFieldOffset(int i) const;
    bool HasHeader() const { return HaveHeader; }

    void *GetParameterData(float x, float y);
    float GetDataFloat(int i, void *record);
    int GetDataInt(int i, void *record);
    void *GetFieldPointer(int set, int field);

    bTList<ParameterAccessor> ParameterAccessors;

  private:
    void LoadSubChunk(bChunk *chunk, int layerSize);
    bool AcceptTable(bChunk *chunk, int64_t expectedSize);
    bool CheckFieldOffsets(unsigned char *offsets);
    template <typename Node>
    int CheckQuadTree(const Node *nodes);
    template <typename Node>
    int GetParameterSetIndex(const Node *nodes, float x, float y);
    void Refuse(bChunk *chunk, int offset, const char *reason);

    ParameterMapLayerHeader Header;
    bool HaveHeader;
    unsigned char *FieldTypes;   // NumberOfFields int32, in place (may be unaligned)
    unsigned char *FieldOffsets; // NumberOfFields int32, in place
    unsigned char *ParameterData;
    ParameterMapQuad8 *QuadData8;
    ParameterMapQuad16 *QuadData16;
};

class ParameterAccessor : public bTNode<ParameterAccessor>
{
  public:
    explicit ParameterAccessor(const char *name);
    virtual ~ParameterAccessor();
    ParameterAccessor(const ParameterAccessor &) = delete;
    ParameterAccessor &operator=(const ParameterAccessor &) = delete;

    virtual void CaptureData(float x, float y);
    virtual void ClearData();
    virtual float GetDataFloat(int i);
    virtual int GetDataInt(int i);
    virtual void SetUpForNewLayer();

    void SetLayer(ParameterMapLayer *layer);
    void ClearLayer() { SetLayer(nullptr); }
    ParameterMapLayer *GetLayer() const { return Layer; }
    uint32_t GetAutoAttachLayerNamehash() const { return AutoAttachLayerNamehash; }
    bool IsListed() const { return Next != nullptr; }

  protected:
    void Unlist();

    ParameterMapLayer *Layer;
    uint32_t AutoAttachLayerNamehash;
    const char *DebugName;
    void *CurrentParameterData;
};

class ParameterAccessorBlend : public ParameterAccessor
{
  public:
    explicit ParameterAccessorBlend(const char *name);
    ~ParameterAccessorBlend() override;

    void CaptureData(float x, float y) override;
    virtual void CaptureData(float x, float y, float f); // f: weight of the new record, 0..1
    void ClearData() override;
    void SetUpForNewLayer() override;

  protected:
    unsigned char *LastData;
    int HaveLastData;
};

class ParameterAccessorBlendByDistance : public ParameterAccessorBlend
{
  public:
    explicit ParameterAccessorBlendByDistance(const char *name);

    void CaptureData(float x, float y) override;
    void CaptureData(float x, float y, float d) override; // d: distance (world units) for a whole blend
    void SetUpForNewLayer() override;

  private:
    float last_x;
    float last_y;
    int HaveLastPosition;
};

class ParameterMapsManager
{
  public:
    void AddLayer(ParameterMapLayer *layer) { ParameterMapLayers.AddTail(layer); }
    void UnloadAllLayers();
    bool GetDataForLayer(unsigned int nameHash, ParameterAccessor *accessor, int player);

    bTList<ParameterMapLayer> ParameterMapLayers;
};

ParameterMapsManager *GetParameterMapsManager();
bTList<ParameterAccessor> *GetAutoParameterAccessors();

// The static accessors (two per name where there is one per player).
extern ParameterAccessor RainAccessor;
extern ParameterAccessor CloudAccessor;
extern ParameterAccessorBlendByDistance WindAccessor[2];
extern ParameterAccessorBlendByDistance FogAccessor[2];
extern ParameterAccessorBlendByDistance RainFogAccessor[2];
extern ParameterAccessor FogBlendDistAccessor[2];
extern ParameterAccessorBlendByDistance TintSunRiseAccessor[2];
extern ParameterAccessorBlendByDistance TintMiddayAccessor[2];
extern ParameterAccessor SPAMAccessorSpeech;
extern ParameterAccessor ReverbAccessor;
extern ParameterAccessor AmbientAccessor;

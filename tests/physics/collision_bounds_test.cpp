/*
 * Builds bounds chunks in memory, passes them to the loader and checks what can then be looked up,
 * added to a body or joined. The fixture owns the chunk images, captures the debug reports and
 * unloads what a test leaves loaded, so the global pack list is empty again when the next test
 * starts. Damaged chunks come from a table: one entry breaks one field and names the reason and
 * byte offset that the refusal must report. The shape and joint tests load a small collection,
 * then pass its records to fake bodies that record the calls they receive or stand in for a rigid
 * body.
 */
#include "physics/collision_bounds.h"

#include "attrib/attrib_key.h"
#include "attrib/database.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "data/resource_file.h"
#include "physics/bounds_loader.h"
#include "physics/fake_entity.h"
#include "physics/idynamics_entity.h"
#include "sim/sim_surface.h"
#include "support/bounds_writer.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace CollisionGeometry;
using testsupport::BoundsBox;
using testsupport::BoundsCollectionDesc;
using testsupport::BoundsJoint;
using testsupport::BoundsNode;
using testsupport::BoundsSphere;
using testsupport::BoundsWriter;
using UMath::Vector3;
using UMath::Vector4;

namespace collision_bounds_test
{
// Says what a primitive collides with but holds no shape bit, so nodes add kBounds_Box or
// kBounds_Sphere to it. Both halves matter: the "boxonly" node below has the shape bit alone and
// builds nothing.
constexpr uint16_t kPrimFlags = kBounds_PrimVsWorld | kBounds_PrimVsObjects | kBounds_PrimVsGround;

// A chunk image in game memory (bPtr32 fields must fit), 16-byte aligned as the loader's buffers.
class ChunkImage
{
  public:
    // The bytes are copied, so the vector may be changed or destroyed afterwards. The loader then
    // writes into this copy, which lets one byte vector serve several independent loads.
    explicit ChunkImage(const std::vector<uint8_t> &bytes) : mSize(bytes.size()), mBytes(new unsigned char[mSize])
    {
        memcpy(mBytes.get(), bytes.data(), mSize);
    }
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.get()); }
    unsigned char *At(size_t offset) { return mBytes.get() + offset; }
    // Gives a view into the image itself, not a copy, so tests can compare its address with what
    // Lookup returns. The offset must lie inside the image, and the pointer lasts as long as the
    // ChunkImage.
    template <typename T>
    T *As(size_t offset)
    {
        return reinterpret_cast<T *>(At(offset));
    }

  private:
    // Must stay declared before mBytes: members are initialised in declaration order, and the
    // allocation of mBytes reads mSize.
    size_t mSize;
    std::unique_ptr<unsigned char[]> mBytes;
};

// Captures the debug reports; loads and unloads chunk images and leaves no pack behind.
class BoundsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The list is static and outlives each fixture object, so reports from the previous test
        // would otherwise still be in it.
        sReports.clear();
        // The old value is kept so that TearDown can put back whatever was set before, rather than
        // assume it was zero.
        mSavedPrintf = EnableReleasePrintf;
        EnableReleasePrintf = 1;
        bSetUserPutStringFunction(&Capture);
    }
    void TearDown() override
    {
        // Unloads the packs still registered, last loaded first. This has to happen here, while
        // mImages still owns the memory, because the packs describe data inside those images.
        for (auto it = mLoaded.rbegin(); it != mLoaded.rend(); ++it)
            UnloaderBounds((*it)->Chunk());
        bSetUserPutStringFunction(nullptr);
        EnableReleasePrintf = mSavedPrintf;
        // Catches a test that called LoaderBounds or LoadChunks directly and did not unload. Such
        // a pack would stay in the global list and change Lookup and PackCount for later tests.
        EXPECT_EQ(TheCollections.GetHead(), TheCollections.EndOfList()) << "a pack was left behind";
    }

    // Copies the bytes into a new image, loads it and registers it for TearDown. The return value
    // 1 just means that the chunk id was recognised: a refused chunk gives 1 as well, so tests
    // must use Lookup or PackCount to see whether a pack exists.
    ChunkImage &Load(const std::vector<uint8_t> &bytes)
    {
        mImages.push_back(std::make_unique<ChunkImage>(bytes));
        ChunkImage &image = *mImages.back();
        EXPECT_EQ(LoaderBounds(image.Chunk()), 1);
        mLoaded.push_back(&image);
        return image;
    }
    // May be called again for an image that is no longer registered: the unloader still has to
    // answer 1, and the loop then finds nothing to erase. TwoLoadsGiveTwoPacksNewestFirst relies
    // on this.
    void Unload(ChunkImage &image)
    {
        EXPECT_EQ(UnloaderBounds(image.Chunk()), 1);
        for (auto it = mLoaded.begin(); it != mLoaded.end(); ++it)
            if (*it == &image)
            {
                // The erase invalidates the iterator, so the loop has to stop right after it.
                mLoaded.erase(it);
                break;
            }
    }
    // Walks the list up to its EndOfList marker, the same value GetHead returns when the list is
    // empty, so an empty list gives 0.
    static int PackCount()
    {
        int n = 0;
        for (BoundsPack *p = TheCollections.GetHead(); p != TheCollections.EndOfList(); p = p->GetNext())
            ++n;
        return n;
    }
    // Joins the captured pieces without separators, so a search also finds a message that was
    // delivered in more than one piece.
    static std::string Reports()
    {
        std::string all;
        for (const std::string &r : sReports)
            all += r;
        return all;
    }

    // Static because it is installed as a plain function pointer and has no fixture object to work
    // with; that is also why sReports is static. The text is copied into a std::string, so the
    // caller's buffer need not outlive the call.
    static bool Capture(int, const char *text)
    {
        sReports.push_back(text);
        return true;
    }

    static std::vector<std::string> sReports;
    int mSavedPrintf = 0;
    // Holds pointers to the images, so the references that Load returned stay valid when the
    // vector grows. Images remain here after Unload, which lets a test inspect or reload their
    // memory.
    std::vector<std::unique_ptr<ChunkImage>> mImages;
    // Images that TearDown has to unload, in load order. A test that loads an image again by
    // calling LoaderBounds itself must add it here.
    std::vector<ChunkImage *> mLoaded;
};
std::vector<std::string> BoundsTest::sReports;

// A prop: a root box with three parts, the second holding a tilted box, the third a ground cloud.
BoundsCollectionDesc Prop(const std::string &name)
{
    BoundsCollectionDesc c;
    c.name = name;
    BoundsNode root = BoundsBox("root", {1.0f, 0.5f, 2.0f}, {0, 0, 0}, kPrimFlags | kBounds_Box);
    // This node has values that differ on each axis and an offset with mixed signs, so a swapped
    // axis or a lost sign shows up in the tests.
    BoundsNode lid = BoundsBox("lid", {0.25f, 0.125f, 0.5f}, {0.5f, -0.25f, 1.0f}, kPrimFlags | kBounds_Box);
    lid.orientation = {0.0f, 0.70710677f, 0.0f, 0.70710677f};
    lid.children.push_back(BoundsSphere("knob", 0.1f, {0, 0.2f, 0}, kBounds_PrimVsObjects | kBounds_Sphere));
    // No shape bit and no primitive flag: this node can contribute nothing but its point cloud.
    // Its index 1 picks the second cloud, the one with three vertices.
    BoundsNode feet = BoundsBox("feet", {0, 0, 0}, {0, -0.5f, 0}, kBounds_MeshVsGround);
    feet.cloud = 1;
    root.children = {BoundsSphere("ball", 0.3f, {0, 1.0f, 0}, kPrimFlags | kBounds_Sphere), lid, feet};
    c.nodes.push_back(root);
    // The clouds differ in length, one vertex and then three, so the second cannot be found by
    // multiplying an index by a fixed size.
    c.clouds = {{{0, 0, 0, 1}}, {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 0, 1, 1}}};
    return c;
}

TEST_F(BoundsTest, OtherChunkIdsAreLeftToOtherLoaders)
{
    std::vector<uint8_t> bytes = BoundsWriter().Add(Prop("crate")).Chunk();
    // The id is stored with its low byte first, so changing byte 0 turns 0x8003B900 into
    // 0x8003B901 and leaves the rest of the chunk valid.
    bytes[0] = 0x01; // 0x8003B901
    ChunkImage image(bytes);
    EXPECT_EQ(LoaderBounds(image.Chunk()), 0);
    EXPECT_EQ(UnloaderBounds(image.Chunk()), 0);
    EXPECT_EQ(PackCount(), 0);
    EXPECT_EQ(Lookup(UCrc32("crate")), nullptr);
}

TEST_F(BoundsTest, LoadResolvesRecordsAndClouds)
{
    BoundsWriter writer;
    writer.Add(Prop("crate")).Add(Prop("barrel"));
    ChunkImage &image = Load(writer.Chunk());
    const Collection *crate = Lookup(UCrc32("crate"));
    const Collection *barrel = Lookup(UCrc32("barrel"));
    // Compares addresses: the collection is used in place inside the chunk memory, not copied out.
    // The chunk must therefore stay allocated while anything still uses the collection.
    ASSERT_EQ(crate, image.As<Collection>(writer.CollectionOffset(0)));
    ASSERT_EQ(barrel, image.As<Collection>(writer.CollectionOffset(1)));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(crate) % 16, 0u);
    EXPECT_EQ(Lookup(UCrc32("anvil")), nullptr);

    // Loading marks the collection as resolved and gives each record a pointer back to its
    // collection. The five records are root, ball, lid, feet and knob.
    EXPECT_EQ(crate->fIsResolved, 1);
    EXPECT_EQ(crate->fNumBounds, 5);
    for (int i = 0; i < crate->fNumBounds; ++i)
        EXPECT_EQ(crate->GetBoundsArray()[i].GetCollection(), crate);

    const Bounds *root = crate->GetRoot();
    ASSERT_EQ(root, crate->GetBoundsArray());
    EXPECT_EQ(root->fNameHash, UCrc32("root"));
    EXPECT_EQ(root->fNumChildren, 3);
    const Bounds *lid = crate->GetChild(root, UCrc32("lid"));
    ASSERT_NE(lid, nullptr);
    // GetChild has two forms: a plain unsigned value is a position among the children, a UCrc32 is
    // a name hash. Both must reach the same record, and neither looks deeper than one level.
    EXPECT_EQ(crate->GetChild(root, 1u), lid);
    EXPECT_EQ(crate->GetChild(root, 3u), nullptr);             // index == fNumChildren
    EXPECT_EQ(crate->GetChild(root, UCrc32("knob")), nullptr); // a grandchild
    const Bounds *knob = crate->GetBounds(UCrc32("knob"));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(crate->GetChild(lid, 0u), knob);
    // A record without children stores -1 as its child index, so asking it for child 0 has to give
    // null instead of reading some other record.
    EXPECT_EQ(knob->fChildIndex, -1);
    EXPECT_EQ(crate->GetChild(knob, 0u), nullptr);
    // A zero hash must not match a record.
    EXPECT_EQ(crate->GetBounds(UCrc32(0u)), nullptr);

    Vector3 position;
    Vector4 q;
    lid->fPosition.Decompress(position);
    lid->fOrientation.Decompress(q);
    EXPECT_FLOAT_EQ(position.x, 0.5f);
    EXPECT_FLOAT_EQ(position.y, -0.25f);
    EXPECT_FLOAT_EQ(position.z, 1.0f);
    // The quaternion is stored in 16-bit steps of 1/32767. The value 0.70710677 * 32767 is about
    // 23169.77, which rounds to 23170, so the test expects the stored step and not the original
    // float.
    EXPECT_FLOAT_EQ(q.y, 23170 * 3.0518509e-5f);
    EXPECT_FLOAT_EQ(q.x, 0.0f);

    // The second cloud is found by walking past the first.
    const PCloud *cloud = crate->GetPointCloud(crate->GetBounds(UCrc32("feet")));
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->fNumVerts, 3);
    // The vertices start directly behind the cloud's own header, and loading has to set fPList to
    // that address.
    EXPECT_EQ(static_cast<const void *>(cloud->fPList.Get()), static_cast<const void *>(cloud + 1));
    EXPECT_EQ(cloud->fPList.Get()[1].x, -1.0f);
    EXPECT_EQ(crate->GetPointCloud(root), nullptr); // index -1
}

TEST_F(BoundsTest, EmptyCollectionHasNoRoot)
{
    BoundsCollectionDesc empty;
    empty.name = "nothing";
    Load(BoundsWriter().Add(empty).Chunk());
    const Collection *c = Lookup(UCrc32("nothing"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetRoot(), nullptr);
    // GetRoot gives null here, so this also checks that GetPointCloud accepts a null record and
    // answers null.
    EXPECT_EQ(c->GetPointCloud(c->GetRoot()), nullptr);
}

TEST_F(BoundsTest, FirstCollectionOfANameWinsInsideAPack)
{
    BoundsWriter writer;
    BoundsCollectionDesc second = Prop("crate");
    // Renames the root record, not the collection. Both collections are still called "crate", so
    // they compete for the same lookup.
    second.nodes[0].name = "other";
    writer.Add(Prop("crate")).Add(second);
    ChunkImage &image = Load(writer.Chunk());
    EXPECT_EQ(Lookup(UCrc32("crate")), image.As<Collection>(writer.CollectionOffset(0)));
    // The later one is neither swapped nor resolved.
    const Collection *ignored = image.As<Collection>(writer.CollectionOffset(1));
    EXPECT_EQ(ignored->fIsResolved, 0);
    EXPECT_EQ(ignored->GetBoundsArray()[0].fCollection.Raw(), 0u);
}

TEST_F(BoundsTest, TwoLoadsGiveTwoPacksNewestFirst)
{
    BoundsWriter writer;
    std::vector<uint8_t> bytes = writer.Add(Prop("crate")).Chunk();
    ChunkImage &older = Load(bytes);
    ChunkImage &newer = Load(bytes);
    EXPECT_EQ(PackCount(), 2);
    const Collection *inOlder = older.As<Collection>(writer.CollectionOffset(0));
    const Collection *inNewer = newer.As<Collection>(writer.CollectionOffset(0));
    // Both packs hold a "crate". The lookup finds the newest pack first, so the later load hides
    // the earlier one without removing it.
    EXPECT_EQ(Lookup(UCrc32("crate")), inNewer);

    Unload(older); // removes only its own pack
    EXPECT_EQ(PackCount(), 1);
    EXPECT_EQ(Lookup(UCrc32("crate")), inNewer);
    Unload(older); // no pack left for it: still answered
    EXPECT_EQ(PackCount(), 1);

    // Loaded again from the same memory: the data stays resolved, the pointers are set again.
    Load(bytes); // a third image
    EXPECT_EQ(PackCount(), 2);
    Unload(newer);
    // The older image was unloaded but its memory is still owned by mImages, and its collection is
    // still marked as resolved from the first load. That is the state a reload has to cope with.
    Collection *again = older.As<Collection>(writer.CollectionOffset(0));
    PCloud *cloud = const_cast<PCloud *>(again->GetPointCloud(again->GetBounds(UCrc32("feet"))));
    // Both pointers are cleared by hand so that the checks after the reload cannot pass on values
    // left over from the first load.
    cloud->fPList.SetRaw(0);
    again->GetBoundsArray()[2].fCollection.SetRaw(0);
    EXPECT_EQ(LoaderBounds(older.Chunk()), 1);
    // The loader was called directly this time, so the image has to be registered here for
    // TearDown to unload it.
    mLoaded.push_back(&older);
    EXPECT_EQ(Lookup(UCrc32("crate")), inOlder);
    EXPECT_EQ(static_cast<const void *>(cloud->fPList.Get()), static_cast<const void *>(cloud + 1));
    EXPECT_EQ(again->GetBoundsArray()[2].GetCollection(), again);
    // The count is read again to check that the second load left data that was already resolved as
    // it was.
    EXPECT_EQ(again->fNumBounds, 5);
}

// The resource loader hands bounds chunks to this loader, and a chunk that the streaming pool moves
// is unloaded, copied and loaded again: its data stays resolved, its pointers follow it.
TEST_F(BoundsTest, MovedChunkKeepsItsResolvedDataAndFollowsItsPointers)
{
    BoundsWriter writer;
    std::vector<uint8_t> bytes = writer.Add(Prop("crate")).Chunk();
    // Rounds the size up to a multiple of 128: 1000 bytes would give 1127 & ~127 = 1024. The
    // target then starts behind the source without overlapping it, and it keeps the 16-byte
    // alignment that the collections need.
    const size_t distance = (bytes.size() + 127) & ~size_t(127);
    std::vector<uint8_t> room(distance + bytes.size(), 0);
    memcpy(room.data(), bytes.data(), bytes.size());
    // The image copies the room, so the source and target chunks below both lie inside the image
    // and not in the vector.
    ChunkImage image(room);
    bChunk *from = image.Chunk();
    bChunk *to = image.As<bChunk>(distance);
    LoadChunks(from, static_cast<int>(bytes.size()), "bounds");
    EXPECT_EQ(Lookup(UCrc32("crate")), image.As<Collection>(writer.CollectionOffset(0)));

    // After the move there must still be exactly one pack, now describing the target. A pack left
    // at the old address would show up as a count of 2.
    ASSERT_TRUE(MoveChunks(to, from, static_cast<int>(bytes.size()), "bounds"));
    EXPECT_EQ(PackCount(), 1);
    const Collection *moved = Lookup(UCrc32("crate"));
    ASSERT_EQ(moved, image.As<Collection>(distance + writer.CollectionOffset(0)));
    EXPECT_EQ(moved->fIsResolved, 1);
    EXPECT_EQ(moved->GetRoot()->GetCollection(), moved);
    const PCloud *cloud = moved->GetPointCloud(moved->GetBounds(UCrc32("feet")));
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(static_cast<const void *>(cloud->fPList.Get()), static_cast<const void *>(cloud + 1));

    // These chunks did not go through Load, so the fixture does not know them and the test has to
    // unload the one at its new place.
    UnloadChunks(to, static_cast<int>(bytes.size()), "bounds");
    EXPECT_EQ(PackCount(), 0);
}

// ---- Damaged chunks ----

struct Damage
{
    const char *name;
    // Damages the chunk built from Good(); answers the byte offset the report must name.
    size_t (*apply)(std::vector<uint8_t> &bytes, const BoundsWriter &w);
    // The text expected between "refused: " and " at byte " in the report, so a change of wording
    // in the loader has to be made here too.
    const char *reason;
};

// Writes the low byte first, as the chunk stores its numbers: 100 becomes 64 00 00 00 in hex. The
// vector must already reach to at + 4.
void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Put16(std::vector<uint8_t> &b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A sound collection first, the one to damage second (records: root, ball, lid, feet, knob).
BoundsWriter Good()
{
    BoundsWriter w;
    w.Add(Prop("first")).Add(Prop("second"));
    return w;
}

// Gives the offset of a field within a record of the second collection. The record numbers follow
// the order listed above, so lid is 2 and feet is 3; a change to Prop's tree would shift them.
size_t Record(const BoundsWriter &w, int record, size_t field)
{
    return w.RecordOffset(1, static_cast<size_t>(record)) + field;
}

const Damage kDamages[] = {
    {"Truncated",
     [](std::vector<uint8_t> &b, const BoundsWriter &w)
     {
         b.erase(b.end() - 20, b.end());
         // The outer size is corrected to the shortened length, without the 8-byte header. The
         // outer chunk is then consistent, and the fault is the second nested chunk, whose size
         // still covers the 20 missing bytes.
         Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
         return w.NestedOffset(1) + 4;
     },
     "nested chunk runs past the chunk"},
    {"NegativeNestedSize",
     [](std::vector<uint8_t> &b, const BoundsWriter &w)
     {
         // Read as a signed number this is -16. It must be refused as a size and not move the
         // reading position backwards.
         Put32(b, w.NestedOffset(1) + 4, 0xFFFFFFF0u);
         return w.NestedOffset(1) + 4;
     },
     "nested chunk runs past the chunk"},
    {"TrailingBytes",
     [](std::vector<uint8_t> &b, const BoundsWriter &)
     {
         size_t end = b.size();
         // Four bytes are too few for an 8-byte nested header. They are counted in the outer size,
         // so the loader has to look at them and report where they begin.
         b.insert(b.end(), {1, 2, 3, 4});
         Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
         return end;
     },
     "nested chunk header runs past the chunk"},
    {"NestedTooSmallForHeader",
     [](std::vector<uint8_t> &b, const BoundsWriter &)
     {
         size_t end = b.size();
         // A nested chunk with an 8-byte header and a size of 8. It ends 16 bytes after its start,
         // exactly where its collection would begin, so no byte is left for the collection header.
         b.insert(b.end(), {1, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
         return end + 16; // where its collection would start
     },
     "collection header runs past its chunk"},
    {"NegativeBoundsCount",
     [](std::vector<uint8_t> &b, const BoundsWriter &w)
     {
         Put32(b, w.CollectionOffset(1) + 4, 0xFFFFFFFFu);
         return w.CollectionOffset(1) + 4;
     },
     "negative bounds count"},
    {"BoundsCountPastChunk",
     [](std::vector<uint8_t> &b, const BoundsWriter &w)
     {
         // The collection has five records, so 100 would reach far past the end of its nested
         // chunk. The report names the count itself, not the first record that does not fit.
         Put32(b, w.CollectionOffset(1) + 4, 100);
         return w.CollectionOffset(1) + 4;
     },
     "bounds records run past their chunk"},
    {"ChildrenPastRecords",
     [](std::vector<uint8_t> &b, const BoundsWriter &w)
     {
         // The lid's children start at record 4 and the collection has 5 records. Two children
         // would need records 4 and 5, and 5 is already past the end. The report names the child
         // index, although the changed field is the count.
         b[Record(w, 2, offsetof(Bounds, fNumChildren))] = 2; // lid: knob and one more
         return Record(w, 2, offsetof(Bounds, fChildIndex));
     },
     "children run past the bounds records"},
    {"ChildIndexBeforeParent",
     [](std::vector<uint8_t> &b, const BoundsWriter &w)
     {
         // Children must come after their parent in the record array. That rule keeps a walk down
         // the tree from looping: here the lid, record 2, would lead back to record 0.
         Put16(b, Record(w, 2, offsetof(Bounds, fChildIndex)), 0); // lid's child would be the root
         return Record(w, 2, offsetof(Bounds, fChildIndex));
     },
     "child index does not follow its parent"},
    {"CloudIndexPastClouds",
     [](std::vector<uint8_t> &b, const BoundsWriter &w)
     {
         // The collection has two clouds, with indices 0 and 1, so 2 is the first value out of
         // range.
         b[Record(w, 3, offsetof(Bounds, fPCloudIndex))] = 2;
         return Record(w, 3, offsetof(Bounds, fPCloudIndex));
     },
     "point-cloud index past the clouds"},
    {"NegativeCloudCount",
     [](std::vector<uint8_t> &b, const BoundsWriter &w)
     {
         // The smallest signed 32-bit number, a value that cannot be made positive by negating it.
         Put32(b, w.CloudHeaderOffset(1), 0x80000000u);
         return w.CloudHeaderOffset(1);
     },
     "negative point-cloud count"},
    {"CloudCountPastChunk",
     [](std::vector<uint8_t> &b, const BoundsWriter &w)
     {
         // Two clouds are present. After walking over both, a third header would have to start
         // where the chunk's data has ended.
         Put32(b, w.CloudHeaderOffset(1), 3);
         return w.CloudHeaderOffset(1);
     },
     "point clouds run past their chunk"},
    {"VertexCountPastChunk",
     [](std::vector<uint8_t> &b, const BoundsWriter &w)
     {
         // Three steps of 16 bytes: the header in front of the clouds, the first cloud's own
         // header and its single vertex. The second cloud therefore starts 48 bytes after the
         // cloud header, and its vertex count comes first.
         size_t second = w.CloudHeaderOffset(1) + 16 + 16 + 16; // behind the one-vertex cloud
         Put32(b, second, 4);
         return second;
     },
     "point-cloud vertices run past their chunk"},
    {"NegativeVertexCount",
     [](std::vector<uint8_t> &b, const BoundsWriter &w)
     {
         // Reads as -2 when signed. It sits in the first cloud, so the walk has to stop before it
         // uses the count to find the second.
         Put32(b, w.CloudHeaderOffset(1) + 16, 0xFFFFFFFEu);
         return w.CloudHeaderOffset(1) + 16;
     },
     "negative vertex count"},
};

class BoundsDamageTest : public BoundsTest, public ::testing::WithParamInterface<Damage>
{
};

TEST_P(BoundsDamageTest, RefusedWithNothingLoaded)
{
    BoundsWriter writer = Good();
    std::vector<uint8_t> bytes = writer.Chunk();
    // The damage changes the byte vector and not the writer, so the writer's offsets can still be
    // used below to find the first collection.
    size_t offset = GetParam().apply(bytes, writer);
    ChunkImage image(bytes);
    // A refused chunk is still answered with 1, because its id belongs to this loader. Refusal
    // shows in the missing pack and in the report, not in the return value.
    EXPECT_EQ(LoaderBounds(image.Chunk()), 1);
    EXPECT_EQ(PackCount(), 0);
    EXPECT_EQ(Lookup(UCrc32("first")), nullptr);
    // The sound collection before the fault was not touched either.
    const Collection *first = image.As<Collection>(writer.CollectionOffset(0));
    EXPECT_EQ(first->fIsResolved, 0);
    EXPECT_EQ(first->GetBoundsArray()[0].fCollection.Raw(), 0u);
    std::string expected = "bounds chunk 0x8003B900 refused: " + std::string(GetParam().reason) + " at byte " +
                           std::to_string(offset) + "; nothing loaded";
    EXPECT_NE(Reports().find(expected), std::string::npos) << Reports();
    // Unloading a chunk that was refused must work too, since the caller was told that the chunk
    // was handled.
    EXPECT_EQ(UnloaderBounds(image.Chunk()), 1);
}

// GoogleTest uses the returned string as part of the test name, so the names in the table must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Chunks, BoundsDamageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

// ---- Building shapes ----

struct PrimCall
{
    UCrc32 name;
    Vector3 dimension;
    float radius;
    Vector3 offset;
    Vector4 orientation;
    unsigned int flags;
    // Kept as a pointer so that the surface tests can compare which collection was used rather
    // than its values.
    const Attrib::Collection *surface;
};

struct MeshCall
{
    UCrc32 name;
    // The address that was passed in, kept to tell a borrowed cloud from a transformed copy. It is
    // meant for comparing; the vertices are read from verts, which was copied during the call and
    // stays valid after it.
    const Vector4 *pointer;
    std::vector<Vector4> verts;
    unsigned int flags;
    bool persistent;
};

// Records what a collection builds; accepts every primitive whose flags ask for one.
class FakeBoundable : public UTL::COM::Object, public IBoundable
{
  public:
    // A null root stands for a body without bounds, which the joint tests use.
    explicit FakeBoundable(const Bounds *root = nullptr) : UTL::COM::Object(2), IBoundable(this), mRoot(root) {}

    const Bounds *GetGeometryNode() const override { return mRoot; }
    // Records the call and returns true whatever the flags are. When a test sees no primitive for
    // a node, the collection itself decided not to make this call.
    bool AddCollisionPrimitive(UCrc32 name, const Vector3 &dimension, float radius, const Vector3 &offset,
                               const SimSurface &surface, const Vector4 &orientation, BoundFlags flags) override
    {
        prims.push_back({name, dimension, radius, offset, orientation, static_cast<unsigned int>(flags),
                         surface.GetConstCollection()});
        return true;
    }
    bool AddCollisionMesh(UCrc32 name, const Vector4 *verts, unsigned int count, const SimSurface &, BoundFlags flags,
                          bool persistent) override
    {
        meshes.push_back(
            {name, verts, std::vector<Vector4>(verts, verts + count), static_cast<unsigned int>(flags), persistent});
        return true;
    }

    const Bounds *mRoot;
    std::vector<PrimCall> prims;
    std::vector<MeshCall> meshes;
};

void ExpectNear(const Vector3 &v, const Vector3 &e, float eps = 1e-3f)
{
    EXPECT_NEAR(v.x, e.x, eps);
    EXPECT_NEAR(v.y, e.y, eps);
    EXPECT_NEAR(v.z, e.z, eps);
}

TEST_F(BoundsTest, AddToWithChildrenAddsEachChildOneLevel)
{
    Load(BoundsWriter().Add(Prop("crate")).Chunk());
    const Collection *c = Lookup(UCrc32("crate"));
    FakeBoundable body;
    EXPECT_TRUE(c->AddTo(&body, c->GetRoot(), SimSurface::kNull, true));
    // ball and lid; not the root, not the knob (a grandchild).
    ASSERT_EQ(body.prims.size(), 2u);
    EXPECT_EQ(body.prims[0].name, UCrc32("ball"));
    EXPECT_FLOAT_EQ(body.prims[0].radius, 0.3f);
    ExpectNear(body.prims[0].offset, {0, 1.0f, 0});
    EXPECT_EQ(body.prims[1].name, UCrc32("lid"));
    ExpectNear(body.prims[1].dimension, {0.25f, 0.125f, 0.5f});
    ExpectNear(body.prims[1].offset, {0.5f, -0.25f, 1.0f});
    // The tolerance leaves room for the 16-bit storage of the quaternion.
    EXPECT_NEAR(body.prims[1].orientation.y, 0.7071f, 1e-4f);
    EXPECT_EQ(body.prims[1].flags, unsigned(kPrimFlags | kBounds_Box));
    // feet: no primitive flag, but a ground mesh borrowing the cloud in place.
    ASSERT_EQ(body.meshes.size(), 1u);
    EXPECT_EQ(body.meshes[0].name, UCrc32("feet"));
    EXPECT_TRUE(body.meshes[0].persistent);
    // With children in use the vertices are passed on unchanged from the chunk, so the pointer is
    // the cloud's own and the mesh is marked persistent. The chunk must stay loaded as long as
    // such a mesh is in use.
    EXPECT_EQ(body.meshes[0].pointer, c->GetPointCloud(c->GetBounds(UCrc32("feet")))->fPList.Get());
    EXPECT_EQ(body.meshes[0].verts.size(), 3u);

    EXPECT_FALSE(c->AddTo(&body, nullptr, SimSurface::kNull, true));
}

TEST_F(BoundsTest, ParentAddsItselfWhenNoChildAddsUnlessInternal)
{
    BoundsCollectionDesc d;
    d.name = "shell";
    BoundsNode root = BoundsBox("root", {1, 1, 1}, {0, 0, 0}, kPrimFlags | kBounds_Box);
    BoundsNode inner = BoundsBox("inner", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, kBounds_Box | kBounds_Internal);
    inner.children.push_back(BoundsBox("hidden", {1, 1, 1}, {0, 0, 0}, kPrimFlags | kBounds_Box));
    // Neither child adds anything: "boxonly" has a shape but nothing to collide with, and "inner"
    // is internal. The node "hidden" could add a box but lies one level too deep for a call on the
    // root, so the root has to add itself.
    root.children = {BoundsBox("boxonly", {1, 1, 1}, {0, 0, 0}, kBounds_Box), inner};
    d.nodes.push_back(root);
    Load(BoundsWriter().Add(d).Chunk());
    const Collection *c = Lookup(UCrc32("shell"));

    FakeBoundable body;
    EXPECT_TRUE(c->AddTo(&body, c->GetRoot(), SimSurface::kNull, true));
    ASSERT_EQ(body.prims.size(), 1u);
    EXPECT_EQ(body.prims[0].name, UCrc32("root"));

    // An internal node whose children add nothing adds nothing with children in use ...
    const Bounds *internal = c->GetBounds(UCrc32("inner"));
    FakeBoundable other;
    EXPECT_TRUE(c->AddTo(&other, internal, SimSurface::kNull, true)); // its child "hidden" adds
    FakeBoundable none;
    // AddNode handles the one node it is given and does not go down to "hidden". AddTo on the same
    // node does reach that child, which is why it succeeded just above.
    EXPECT_FALSE(c->AddNode(&none, internal, SimSurface::kNull, true));
    EXPECT_TRUE(none.prims.empty());
}

// A node placed as the body itself: the primitive at the origin, the cloud brought into the node.
TEST_F(BoundsTest, AddWithoutChildrenPlacesTheNodeAtTheOrigin)
{
    BoundsCollectionDesc d;
    d.name = "part";
    BoundsNode root = BoundsBox("root", {1, 1, 1}, {0, 0, 0}, 0);
    BoundsNode piece = BoundsBox("piece", {0.5f, 0.25f, 0.125f}, {2.0f, 0, 0},
                                 kBounds_PrimVsObjects | kBounds_Box | kBounds_MeshVsGround);
    piece.orientation = {0.0f, 0.70710677f, 0.0f, 0.70710677f}; // a quarter turn about Y
    piece.cloud = 0;
    root.children.push_back(piece);
    d.nodes.push_back(root);
    // The fourth components, 0 and 7, are deliberately not 1. The results must still have w = 1,
    // which shows that the stored w is ignored.
    d.clouds = {{{2.0f, 0.0f, 1.0f, 0.0f}, {3.0f, 1.0f, 0.0f, 7.0f}}};
    Load(BoundsWriter().Add(d).Chunk());
    const Collection *c = Lookup(UCrc32("part"));

    FakeBoundable body;
    EXPECT_TRUE(c->AddTo(&body, c->GetBounds(UCrc32("piece")), SimSurface::kNull, false));
    ASSERT_EQ(body.prims.size(), 1u);
    ExpectNear(body.prims[0].offset, {0, 0, 0}, 0.0f);
    EXPECT_EQ(body.prims[0].orientation.w, 1.0f);
    EXPECT_EQ(body.prims[0].orientation.y, 0.0f);
    ExpectNear(body.prims[0].dimension, {0.5f, 0.25f, 0.125f});
    ASSERT_EQ(body.meshes.size(), 1u);
    // The vertices were transformed, so they are no longer the cloud in the chunk and the mesh
    // must not be told that it can keep the pointer.
    EXPECT_FALSE(body.meshes[0].persistent);
    ASSERT_EQ(body.meshes[0].verts.size(), 2u);
    // The node's x axis is the body's -z and its z axis the body's x; a vertex v (w taken as 1)
    // becomes v - position in the node's axes.
    const Vector4 &a = body.meshes[0].verts[0];
    const Vector4 &b = body.meshes[0].verts[1];
    // For a: (2, 0, 1) - (2, 0, 0) = (0, 0, 1), which lies against the node's x axis and gives
    // (-1, 0, 0). For b: (3, 1, 0) - (2, 0, 0) = (1, 1, 0), whose x part falls on the node's z
    // axis and gives (0, 1, 1).
    EXPECT_NEAR(a.x, -1.0f, 1e-3f);
    EXPECT_NEAR(a.y, 0.0f, 1e-3f);
    EXPECT_NEAR(a.z, 0.0f, 1e-3f);
    EXPECT_NEAR(a.w, 1.0f, 1e-6f);
    EXPECT_NEAR(b.x, 0.0f, 1e-3f);
    EXPECT_NEAR(b.y, 1.0f, 1e-3f);
    EXPECT_NEAR(b.z, 1.0f, 1e-3f);
    EXPECT_NEAR(b.w, 1.0f, 1e-6f);
}

TEST_F(BoundsTest, LargeCloudIsClampedToSixteenVertices)
{
    BoundsCollectionDesc d;
    d.name = "rubble";
    BoundsNode root = BoundsBox("root", {1, 1, 1}, {0, 0, 0}, 0);
    BoundsNode heap = BoundsBox("heap", {1, 1, 1}, {0, 0, 0}, kBounds_MeshVsGround);
    heap.cloud = 0;
    root.children.push_back(heap);
    d.nodes.push_back(root);
    std::vector<Vector4> verts;
    for (int i = 0; i < 20; ++i)
        verts.push_back({static_cast<float>(i), 0.0f, 0.0f, 1.0f});
    d.clouds.push_back(verts);
    Load(BoundsWriter().Add(d).Chunk());
    const Collection *c = Lookup(UCrc32("rubble"));
    const Bounds *node = c->GetBounds(UCrc32("heap"));

    // Both ways of adding a cloud are tried, because one passes the vertices on in place and the
    // other transforms them first. The clamp and its report must be the same for both.
    for (bool useChildren : {false, true})
    {
        SCOPED_TRACE(useChildren ? "with children" : "placed at the origin");
        sReports.clear();
        FakeBoundable body;
        EXPECT_TRUE(c->AddNode(&body, node, SimSurface::kNull, useChildren));
        ASSERT_EQ(body.meshes.size(), 1u);
        ASSERT_EQ(body.meshes[0].verts.size(), 16u);
        // Vertex 15 has x = 15, so the first sixteen were kept in order and the last four, 16 to
        // 19, were dropped.
        EXPECT_NEAR(body.meshes[0].verts[15].x, 15.0f, 1e-4f);
        ASSERT_EQ(sReports.size(), 1u);
        EXPECT_NE(sReports[0].find("point cloud of 20 vertices"), std::string::npos) << sReports[0];
        EXPECT_NE(sReports[0].find("clamped to 16"), std::string::npos);
    }
}

// Describes the surfaces for the test database. There is deliberately no "lava" entry, so that a
// node can name a surface that does not exist.
void AddSurfaces(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    schema.Class("simsurface").Field("GROUND_FRICTION", "float");
    db.ExportClass("simsurface");
    db.Collection("simsurface", "null").Set("GROUND_FRICTION", 0.25f);
    db.Collection("simsurface", "unknown").Set("GROUND_FRICTION", 0.5f);
    db.Collection("simsurface", "asphalt").Set("GROUND_FRICTION", 1.0f);
    db.Collection("simsurface", "metal").Set("GROUND_FRICTION", 0.75f);
}

class BoundsSurfaceTest : public BoundsTest
{
  protected:
    void SetUp() override
    {
        BoundsTest::SetUp();
        ASSERT_TRUE(vault.IsLoaded());
        // Runs after the check on the vault, because the surfaces are read from the database that
        // the vault member loaded when the fixture was constructed.
        SimSurface::InitSystem();
    }
    void TearDown() override
    {
        // The surfaces are shut down while the database still exists: vault is a member and is
        // destroyed after TearDown has finished.
        SimSurface::ShutdownSystem();
        BoundsTest::TearDown();
    }

    testsupport::SimHarness vault{testsupport::SimTaskOrder(), testsupport::SimSubSystemNames(), &AddSurfaces};
};

// A node's own surface replaces the body's; a name the surfaces lack reads as "unknown".
TEST_F(BoundsSurfaceTest, NodeSurfaceOverridesTheGivenOne)
{
    BoundsCollectionDesc d;
    d.name = "cart";
    BoundsNode root = BoundsBox("root", {1, 1, 1}, {0, 0, 0}, kPrimFlags | kBounds_Box);
    root.children = {BoundsBox("plain", {1, 1, 1}, {0, 0, 0}, kPrimFlags | kBounds_Box),
                     BoundsBox("plate", {1, 1, 1}, {0, 0, 0}, kPrimFlags | kBounds_Box),
                     BoundsBox("odd", {1, 1, 1}, {0, 0, 0}, kPrimFlags | kBounds_Box)};
    root.children[1].surface = "metal";
    root.children[2].surface = "lava";
    d.nodes.push_back(root);
    Load(BoundsWriter().Add(d).Chunk());
    const Collection *c = Lookup(UCrc32("cart"));

    SimSurface asphalt(Attrib::StringToKey("asphalt"));
    FakeBoundable body;
    EXPECT_TRUE(c->AddTo(&body, c->GetRoot(), asphalt, true));
    // The three children each add a box, so the root does not add its own. The primitives arrive
    // in child order: plain keeps the given asphalt, plate uses metal and odd falls back to the
    // unknown surface.
    ASSERT_EQ(body.prims.size(), 3u);
    EXPECT_EQ(body.prims[0].surface, asphalt.GetConstCollection());
    EXPECT_EQ(body.prims[1].surface, Attrib::FindCollection(SimSurface::ClassKey(), Attrib::StringToKey("metal")));
    EXPECT_EQ(body.prims[2].surface, SimSurface::mUnknown);
}

// ---- Joints ----

// A boundable with a dynamics entity, as a rigid body is.
class FakeJointBody : public FakeBoundable, public IDynamicsEntity
{
  public:
    // Bases are built from left to right, so the UTL::COM::Object inside FakeBoundable exists
    // before IDynamicsEntity receives this. Swapping the two bases would break that order.
    FakeJointBody(const Bounds *root, const Vector3 &position)
        : FakeBoundable(root), IDynamicsEntity(this), e(10.0f, position)
    {
    }

    const Vector3 &GetPosition() const override { return e.GetPosition(); }
    void SetPosition(const Vector3 &p) override { e.SetPosition(p); }
    const Vector3 &GetAngularVelocity() const override { return e.GetAngularVelocity(); }
    void SetAngularVelocity(const Vector3 &v) override { e.SetAngularVelocity(v); }
    const Vector3 &GetLinearVelocity() const override { return e.GetLinearVelocity(); }
    void SetLinearVelocity(const Vector3 &v) override { e.SetLinearVelocity(v); }
    const UMath::Matrix4 &GetRotation() const override { return e.GetRotation(); }
    void SetRotation(const UMath::Matrix4 &m) override { e.SetRotation(m); }
    const Vector4 &GetOrientation() const override { return e.GetOrientation(); }
    void SetOrientation(const Vector4 &q) override { e.SetOrientation(q); }
    const Tensor &GetPrincipalInertia() const override { return e.GetPrincipalInertia(); }
    float GetMass() const override { return e.GetMass(); }
    const Vector3 &GetCenterOfGravity() const override { return e.GetCenterOfGravity(); }
    bool IsImmobile() const override { return e.IsImmobile(); }

    // Holds the motion state behind the forwarding methods above. It is public so that a test can
    // set what the interface does not offer, such as immobile.
    physicstest::FakeEntity e;
};

// A door on a frame: the frame's female hinge holds a conical limit "swing"; the door's male
// hinge has the matching post and one of another name.
void AddDoorAndFrame(BoundsWriter &w, const char *postName = "swing")
{
    BoundsCollectionDesc frame;
    frame.name = "frame";
    BoundsNode root = BoundsBox("root", {1, 1, 0.1f}, {0, 0, 0}, kPrimFlags | kBounds_Box);
    BoundsNode decoy = BoundsJoint("hinge", kBounds_Joint_Male, {9, 9, 9}); // same name, wrong kind
    BoundsNode hinge = BoundsJoint("hinge", kBounds_Joint_Female, {0.5f, 1.0f, 0.0f});
    hinge.orientation = {0.0f, 0.0f, 0.38268343f, 0.92387953f}; // an eighth turn about Z
    BoundsNode swing = BoundsJoint("swing", kBounds_Constraint_Conical | kBounds_Constraint_Prismatic, {0, 0, 0});
    // The y half extent counts double: 2 * 0.05 = 0.1, the same as x, which gives the 45 degrees.
    swing.half = {0.1f, 0.05f, 0.0f}; // atan2(0.1, 0.1): 45 degrees
    BoundsNode slide = BoundsJoint("slide", kBounds_Constraint_Prismatic, {0, 0, 0});
    slide.half = {0.1f, 0.1f, 0.0f};
    hinge.children = {swing, slide};
    // The decoy comes first, so a search that stopped at the first "hinge" without checking the
    // kind would take the male one at (9, 9, 9). The real hinge is child 1.
    root.children = {decoy, hinge};
    frame.nodes.push_back(root);
    w.Add(frame);

    BoundsCollectionDesc door;
    door.name = "door";
    BoundsNode droot = BoundsBox("root", {0.5f, 1, 0.05f}, {0, 0, 0}, kPrimFlags | kBounds_Box);
    BoundsNode male = BoundsJoint("pin", kBounds_Joint_Male, {-0.5f, 0.25f, 0.0f});
    BoundsNode post = BoundsJoint(postName, kBounds_Male_Post, {0, 0, 0});
    post.half = {0.0f, 0.25f, 0.0f};
    post.orientation = {0.70710677f, 0.0f, 0.0f, 0.70710677f}; // quarter turn about X: Y becomes Z
    // The first child is called "swing" but has no post flag, so a match on the name alone would
    // pick the wrong record. With postName "other" it is still there, and the constraint must then
    // count as having no post.
    male.children = {BoundsJoint("swing", 0, {0, 0, 0}), post};
    droot.children.push_back(male);
    door.nodes.push_back(droot);
    w.Add(door);
}

TEST_F(BoundsTest, JointLimitFromConstraintAndPost)
{
    BoundsWriter w;
    AddDoorAndFrame(w);
    Load(w.Chunk());
    const Collection *frame = Lookup(UCrc32("frame"));
    const Collection *door = Lookup(UCrc32("door"));
    // Taken by index because the name "hinge" is shared with the decoy at index 0.
    const Bounds *hinge = frame->GetChild(frame->GetRoot(), 1u);
    const Bounds *swing = frame->GetChild(hinge, UCrc32("swing"));
    const Bounds *pin = door->GetChild(door->GetRoot(), 0u);
    const Bounds *post = door->GetChild(pin, 1u);

    JointLimit limit = MakeJointLimit(hinge, swing, pin, post);
    EXPECT_EQ(limit.type, Dynamics::Articulation::CONICAL); // both bits: conical
    EXPECT_NEAR(limit.limitDegrees, 45.0f, 0.01f);
    // R: an eighth turn about Z (swing adds none); the frame is (R.x, -R.z, R.y).
    const float s = 0.70710677f;
    // The turn has R.x = (s, s, 0), R.y = (-s, s, 0) and R.z = (0, 0, 1). The three rows checked
    // here still form a right-handed frame, since v0 x v1 = v2.
    ExpectNear({limit.frame.v0.x, limit.frame.v0.y, limit.frame.v0.z}, {s, s, 0});
    ExpectNear({limit.frame.v1.x, limit.frame.v1.y, limit.frame.v1.z}, {0, 0, -1});
    ExpectNear({limit.frame.v2.x, limit.frame.v2.y, limit.frame.v2.z}, {-s, s, 0});
    EXPECT_EQ(limit.frame.v3.w, 1.0f);
    // The post's Y axis (now the male's Z) times twice its half height.
    ExpectNear(limit.post, {0, 0, 0.5f});

    const Bounds *slide = frame->GetChild(hinge, UCrc32("slide"));
    // MakeJointLimit works on the records it is given and does not compare names: "slide" is
    // paired with the "swing" post here. Matching names is up to CreateJoint.
    EXPECT_EQ(MakeJointLimit(hinge, slide, pin, post).type, Dynamics::Articulation::PRISMATIC);
}

TEST_F(BoundsTest, CreateJointNeedsMatchingRecordsAndEntities)
{
    BoundsWriter w;
    AddDoorAndFrame(w);
    Load(w.Chunk());
    const Collection *frame = Lookup(UCrc32("frame"));
    const Collection *door = Lookup(UCrc32("door"));
    FakeJointBody a(frame->GetRoot(), {0, 0, 0});
    // Placed so that the two pivots meet: (1, 0.75, 0) + (-0.5, 0.25, 0) = (0.5, 1, 0), which is
    // the hinge position on the frame at the origin.
    FakeJointBody b(door->GetRoot(), {1, 0.75f, 0});

    Vector3 femalePivot = {};
    Vector3 malePivot = {};
    EXPECT_TRUE(CreateJoint(&a, UCrc32("hinge"), &b, UCrc32("pin"), &femalePivot, &malePivot, 0));
    // The pivots come back in each body's own space, as stored in the records, and not as the
    // shared world position.
    ExpectNear(femalePivot, {0.5f, 1.0f, 0.0f});
    ExpectNear(malePivot, {-0.5f, 0.25f, 0.0f});
    EXPECT_TRUE(Dynamics::Articulation::IsJoined(&a, &b));
    // Released before the refused attempts, so that the IsJoined check at the end can tell whether
    // one of them left a joint behind.
    Dynamics::Articulation::Release(&a);

    // The female record must carry the female flag, the male the male flag.
    EXPECT_FALSE(CreateJoint(&a, UCrc32("hinge"), &b, UCrc32("hinge"), nullptr, nullptr, 0));
    // The pin is male, so it is refused in the female role. The frame's "hinge" could serve as the
    // male side, because the decoy of that name has the male flag.
    EXPECT_FALSE(CreateJoint(&b, UCrc32("pin"), &a, UCrc32("hinge"), nullptr, nullptr, 0));
    EXPECT_FALSE(CreateJoint(&a, UCrc32("latch"), &b, UCrc32("pin"), nullptr, nullptr, 0));
    // Without an entity or without bounds there is nothing to join.
    FakeBoundable plain(door->GetRoot());
    EXPECT_FALSE(CreateJoint(&a, UCrc32("hinge"), &plain, UCrc32("pin"), nullptr, nullptr, 0));
    // This body has an entity but no geometry node, the opposite case to the plain boundable
    // above.
    FakeJointBody bare(nullptr, {0, 0, 0});
    EXPECT_FALSE(CreateJoint(&a, UCrc32("hinge"), &bare, UCrc32("pin"), nullptr, nullptr, 0));
    EXPECT_FALSE(Dynamics::Articulation::IsJoined(&a));
}

// The constraint is added to the joint: the door turned far past its limit is turned back, and
// without a post of the constraint's name it ends elsewhere.
TEST_F(BoundsTest, CreateJointAddsTheConstraintsThatHavePosts)
{
    // Runs the same scene with a chosen post name and returns the door's final orientation.
    // Nothing else differs between two runs, so a different result must come from the constraint.
    auto turnAndResolve = [&](const char *postName)
    {
        BoundsWriter w;
        AddDoorAndFrame(w, postName);
        ChunkImage &image = Load(w.Chunk());
        const Collection *frame = image.As<Collection>(w.CollectionOffset(0));
        const Collection *door = image.As<Collection>(w.CollectionOffset(1));
        FakeJointBody a(frame->GetRoot(), {0, 0, 0});
        // The frame is held fixed, so that the correction has to appear in the door's orientation,
        // the value the test returns.
        a.e.immobile = true;
        FakeJointBody b(door->GetRoot(), {1, 0.75f, 0});
        EXPECT_TRUE(CreateJoint(&a, UCrc32("hinge"), &b, UCrc32("pin"), nullptr, nullptr, 0));
        b.SetOrientation({0.0f, 0.9238795f, 0.0f, 0.38268343f}); // 135 degrees about Y
        Dynamics::Articulation::Resolve();
        Vector4 q = b.GetOrientation();
        // The joint refers to the two local bodies, so it is released before they go out of scope.
        // The image is unloaded last, because the bodies' root pointers lead into it.
        Dynamics::Articulation::Release(&a);
        Unload(image);
        return q;
    };
    Vector4 limited = turnAndResolve("swing");
    Vector4 free = turnAndResolve("other");
    // Adds up the differences of the four quaternion components. The test asks for a clear
    // difference between the two runs and does not fix the exact angle that the solver reaches.
    EXPECT_GT(std::fabs(limited.y - free.y) + std::fabs(limited.w - free.w) + std::fabs(limited.x - free.x) +
                  std::fabs(limited.z - free.z),
              1e-2f);
}
} // namespace collision_bounds_test

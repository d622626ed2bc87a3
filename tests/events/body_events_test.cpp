// The explosion event's creation rule and the targets it gives.
#include "events/body_events.h"

#include "physics/collision_bounds.h"
#include "physics/iexplosion.h"

#include <cstring>

#include <gtest/gtest.h>

namespace
{
// Two of these steps are about 0.0333 s, the limit that the 0.03 s and 0.04 s rows lie on either
// side of.
constexpr float kStep = 1.0f / 60.0f;
}

TEST(BodyEvents, ExplosionNeedsPositiveFiguresABoundedDurationAndRoomToGrow)
{
    struct Case
    {
        float speed, radius, start;
        bool allowed;
    };
    const Case cases[] = {
        {10.0f, 5.0f, 0.0f, true},   // half a second
        {0.0f, 5.0f, 0.0f, false},   // no speed
        {-10.0f, 5.0f, 0.0f, false}, // negative speed
        {10.0f, 0.0f, 0.0f, false},  // no radius
        {1.0f, 30.0f, 0.0f, true},   // exactly 30 s
        {1.0f, 30.5f, 0.0f, false},  // longer
        {50.0f, 2.0f, 0.0f, true},   // 0.04 s, above two steps
        {100.0f, 3.0f, 0.0f, false}, // 0.03 s, under two steps
        {0.25f, 10.0f, 0.0f, false}, // 40 s
        {100.0f, 10.0f, 0.0f, true}, // 0.1 s
        {10.0f, 5.0f, 5.0f, false},  // radius not above the start
        {10.0f, 5.0f, 4.9f, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BodyEvents::CanSpawnExplosion(c.speed, c.radius, c.start, kStep), c.allowed)
            << c.speed << " m/s to " << c.radius << " m from " << c.start << " m";
}

// In these cases the first switch adds players, the second takes vehicles out, and the third
// leaves only vehicles.
TEST(BodyEvents, ExplosionTargetsFromTheSwitches)
{
    EXPECT_EQ(BodyEvents::ExplosionTargetsOf(false, false, false),
              EXPLOSION_TARGET_SMACKABLES | EXPLOSION_TARGET_VEHICLES);
    EXPECT_EQ(BodyEvents::ExplosionTargetsOf(true, false, false),
              EXPLOSION_TARGET_SMACKABLES | EXPLOSION_TARGET_VEHICLES | EXPLOSION_TARGET_PLAYERS);
    EXPECT_EQ(BodyEvents::ExplosionTargetsOf(true, true, false),
              EXPLOSION_TARGET_SMACKABLES | EXPLOSION_TARGET_PLAYERS);
    EXPECT_EQ(BodyEvents::ExplosionTargetsOf(false, false, true), static_cast<unsigned int>(EXPLOSION_TARGET_VEHICLES));
}

TEST(BodyEvents, ABoundsRecordGivesItsTurnInUnitsOf32767AndItsPivotInMillimetres)
{
    CollisionGeometry::Bounds bound;
    // Components not written below, such as x and the pivot's z, must read as 0.
    std::memset(&bound, 0, sizeof(bound));
    unsigned char *bytes = reinterpret_cast<unsigned char *>(&bound);
    // Writes the low byte first at a fixed byte offset, so the test also holds the record's
    // layout: 1500 is 0x05DC, stored as DC 05.
    auto put = [bytes](unsigned int at, int16_t value)
    {
        const uint16_t bits = static_cast<uint16_t>(value);
        bytes[at] = static_cast<unsigned char>(bits & 0xFF);
        bytes[at + 1] = static_cast<unsigned char>(bits >> 8);
    };
    put(2, -32767); // y
    put(6, 32767);  // w
    put(8, 1500);
    put(10, -250);
    const UMath::Vector4 q = BodyEvents::BoundOrientation(bound);
    EXPECT_EQ(q.x, 0.0f);
    // -32767 / 32767 is exactly -1. With w at 1 the length is not 1, so the result is not
    // normalised.
    EXPECT_EQ(q.y, -1.0f);
    EXPECT_EQ(q.w, 1.0f);
    const UMath::Vector3 pivot = BodyEvents::BoundPivot(bound);
    EXPECT_FLOAT_EQ(pivot.x, 1.5f);
    EXPECT_FLOAT_EQ(pivot.y, -0.25f);
    EXPECT_EQ(pivot.z, 0.0f);
}

#pragma once
// The rules of the events that physics bodies answer: when an explosion event may create an
// explosion, and what the explosion it creates affects. Pure functions; any thread.

namespace BodyEvents
{
// Whether an explosion of these figures may be created: positive speed (m/s) and radius (m), a
// duration radius / speed of at least two simulation steps (timeStep, s) and at most
// kMaxExplosionDuration, and a radius above the start radius.
bool CanSpawnExplosion(float speed, float radius, float startRadius, float timeStep);
// The ExplosionTargets bits: smackables and vehicles, plus players when asked, minus vehicles or
// smackables when excluded.
unsigned int ExplosionTargetsOf(bool includePlayers, bool excludeVehicles, bool excludeSmackables);

constexpr float kMaxExplosionDuration = 30.0f; // s
} // namespace BodyEvents

#pragma once
// ModelFake: a model whose answers a test sets (transform, hidden, simulation object, sequencer,
// bounds, world id, attributes, visible parts, child models and the model SpawnModel gives) and
// whose actions are written to one log as "Operation args", in call order; the effects it is asked
// to play are kept whole. It stands in the model list and has a handle for its life. Tests add interfaces of
// their own to it (room for extraInterfaces).
#include "attrib/instance.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "base/utl_com.h"
#include "sim/imodel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport
{
class ModelFake : public UTL::COM::Object, public IModel
{
  public:
    struct Played
    {
        UCrc32 id;
        const Attrib::Collection *effect;
        UMath::Vector3 position, direction;
        bool tracking;
    };

    explicit ModelFake(unsigned int extraInterfaces = 0) : UTL::COM::Object(1 + extraInterfaces), IModel(this) {}

    unsigned int Handle() const { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle())); }
    void At(float x, float y, float z) { transform.v3 = {x, y, z, 1.0f}; }

    UMath::Matrix4 transform = UMath::Matrix4::kIdentity;
    bool hidden = false;
    ISimable *simable = nullptr;
    EventSequencer::IEngine *engine = nullptr;
    const CollisionGeometry::Bounds *geometry = nullptr;
    unsigned int worldID = 0;
    Attrib::Instance attributes;
    std::set<uint32_t> visibleParts;
    std::map<uint32_t, IModel *> children; // GetChildModel by part
    IModel *spawn = nullptr;               // what SpawnModel gives
    std::vector<std::string> log;
    std::vector<Played> played;

    unsigned int GetWorldID() const override { return worldID; }
    EventSequencer::IEngine *GetEventSequencer() override { return engine; }
    ISimable *GetSimable() const override { return simable; }
    bool IsHidden() const override { return hidden; }
    void HideModel() override { log.push_back("HideModel"); }
    void GetTransform(UMath::Matrix4 &out) const override { out = transform; }
    const CollisionGeometry::Bounds *GetCollisionGeometry() const override { return geometry; }
    const Attrib::Instance &GetAttributes() const override { return attributes; }
    IModel *GetChildModel(UCrc32 part) const override
    {
        auto it = children.find(part.GetValue());
        return it != children.end() ? it->second : nullptr;
    }
    IModel *SpawnModel(UCrc32 part, UCrc32, UCrc32) override
    {
        log.push_back("SpawnModel " + Hex(part));
        if (spawn != nullptr)
            children[part.GetValue()] = spawn;
        return spawn;
    }
    void ReleaseModel() override { log.push_back("ReleaseModel"); }
    void HidePart(const UCrc32 &part) override { log.push_back("HidePart " + Hex(part)); }
    bool IsPartVisible(const UCrc32 &part) const override { return visibleParts.count(part.GetValue()) != 0; }
    void PlayEffect(UCrc32 id, const Attrib::Collection *effect, const UMath::Vector3 &position,
                    const UMath::Vector3 &direction, bool tracking) override
    {
        played.push_back({id, effect, position, direction, tracking});
    }
    void StopEffect(UCrc32 id) override { log.push_back("StopEffect " + Hex(id)); }
    void StopEffects() override { log.push_back("StopEffects"); }

    // Not asked of a model by the events.
    void OnProcessFrame(float) override { std::abort(); }
    UCrc32 GetPartName() const override { std::abort(); }
    void SetCausality(HCAUSE__ *, float) override { std::abort(); }
    HCAUSE__ *GetCausality() const override { std::abort(); }
    float GetCausalityTime() const override { std::abort(); }
    bool InView() const override { std::abort(); }
    float DistanceToView() const override { std::abort(); }
    void GetLinearVelocity(UMath::Vector3 &) const override { std::abort(); }
    void GetAngularVelocity(UMath::Vector3 &) const override { std::abort(); }
    bool EnumerateChildren(Enumerator *) override { std::abort(); }
    IModel *GetRootModel() const override { std::abort(); }
    bool IsRootModel() const override { std::abort(); }
    IModel *GetParentModel() const override { std::abort(); }
    void ReleaseChildModels() override { std::abort(); }
    void ShowPart(const UCrc32 &) override { std::abort(); }

  private:
    static std::string Hex(UCrc32 key)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%08X", key.GetValue());
        return text;
    }
};
} // namespace testsupport

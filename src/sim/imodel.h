/*
 * Declares the interface to the visible side of a simulated object, with the operations left to
 * the implementing class. Models form a tree: SpawnModel hands back a model for a named part, and
 * the parent, root and child queries walk between them. Constructing one registers it twice, for a
 * handle and for the list of models, and both share the limit kModels.
 */
#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

class ISimable;
class UCrc32;
struct HCAUSE__;
struct HMODEL__;

namespace Attrib
{
class Collection;
class Instance;
} // namespace Attrib

namespace CollisionGeometry
{
struct Bounds;
}

namespace EventSequencer
{
class IEngine;
}

namespace UMath
{
struct Matrix4;
struct Vector3;
} // namespace UMath

// A model: the presented part of a simulated object (a car's body, a scenery prop), with its parts,
// children and effects; at most 434 at once, each with a handle.
class IModel : public UTL::COM::IUnknown,
               public UTL::Collections::Instanceable<HMODEL__ *, IModel, UTL::Limits::kModels>,
               public UTL::Collections::Listable<IModel, UTL::Limits::kModels>
{
  public:
    // Offered each child model in turn; returning false stops the enumeration.
    class Enumerator
    {
      public:
        virtual bool OnModel(IModel *model) = 0;

      protected:
        // Protected and not virtual: an enumerator cannot be deleted through this type, so whoever
        // creates one keeps ownership and may put it on the stack.
        ~Enumerator() {}
    };

    // The function's own address is the key of the interface; the constructor hands it to
    // IUnknown.
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    // Both collections receive this before the derived class is constructed, so at that point the
    // pointer may be stored but the pure virtual methods must not be called through it.
    explicit IModel(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()),
          UTL::Collections::Instanceable<HMODEL__ *, IModel, UTL::Limits::kModels>(this),
          UTL::Collections::Listable<IModel, UTL::Limits::kModels>(this)
    {
    }
    ~IModel() override {}

    virtual void OnProcessFrame(float dT) = 0;
    // UCrc32 is only forward-declared above, which is enough to declare functions that pass or
    // return it by value; a caller needs its full definition.
    virtual UCrc32 GetPartName() const = 0;
    virtual unsigned int GetWorldID() const = 0;
    virtual void SetCausality(HCAUSE__ *cause, float time) = 0;
    virtual HCAUSE__ *GetCausality() const = 0;
    virtual float GetCausalityTime() const = 0;
    virtual EventSequencer::IEngine *GetEventSequencer() = 0;
    virtual ISimable *GetSimable() const = 0;
    virtual bool IsHidden() const = 0;
    virtual void HideModel() = 0;
    virtual bool InView() const = 0;
    virtual float DistanceToView() const = 0;
    virtual void GetLinearVelocity(UMath::Vector3 &velocity) const = 0;
    virtual void GetAngularVelocity(UMath::Vector3 &velocity) const = 0;
    virtual void GetTransform(UMath::Matrix4 &transform) const = 0;
    virtual const CollisionGeometry::Bounds *GetCollisionGeometry() const = 0;
    virtual const Attrib::Instance &GetAttributes() const = 0;
    virtual bool EnumerateChildren(Enumerator *enumerator) = 0;
    virtual IModel *GetChildModel(UCrc32 partName) const = 0;
    virtual IModel *GetRootModel() const = 0;
    virtual bool IsRootModel() const = 0;
    virtual IModel *GetParentModel() const = 0;
    virtual IModel *SpawnModel(UCrc32 partName, UCrc32 collisionName, UCrc32 attributeName) = 0;
    virtual void ReleaseModel() = 0;
    virtual void ReleaseChildModels() = 0;
    virtual void HidePart(const UCrc32 &partName) = 0;
    virtual void ShowPart(const UCrc32 &partName) = 0;
    virtual bool IsPartVisible(const UCrc32 &partName) const = 0;
    virtual void PlayEffect(UCrc32 id, const Attrib::Collection *effect, const UMath::Vector3 &position,
                            const UMath::Vector3 &direction, bool tracking) = 0;
    virtual void StopEffect(UCrc32 id) = 0;
    virtual void StopEffects() = 0;
};

/*
 * Turns each unplanned call on a faked interface into an immediate end of the test process, which
 * points straight at the call. A test class derives from the fake it needs, passes its owner
 * object through the constructor to the interface, and overrides the operations its path reaches.
 * The fakes hold no state of their own, so whatever an override returns has to live in the derived
 * class. The warning setting is pushed after the includes and popped at the end, so the including
 * file keeps its own.
 */
#pragma once
// Fakes of the interfaces the simulation calls on props and players: every operation aborts,
// so a test overrides exactly the ones its path may call.
#include "base/string_hash.h"
#include "base/umath.h"
#include "gameplay/iplayer.h"
#include "physics/icollision_body.h"
#include "physics/idisposable.h"
#include "physics/irigidbody.h"
#include "sim/isimable.h"
#include "vehicle/iinput.h"

#include <cstdlib>

// Parameters are unnamed in effect: no fake operation reads them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace simtest
{
// Stands for a simulated object. The override on each operation ties it to the interface: if a
// signature there changes, this class stops compiling instead of quietly leaving the old operation
// behind.
class FakeISimable : public ISimable
{
  public:
    // The owner is only handed on to the interface. No destructor is declared, so destroying a
    // fake does not abort by itself.
    explicit FakeISimable(UTL::COM::Object *owner) : ISimable(owner) {}
    // std::abort does not return, so no value is needed even where a result is declared. Unlike an
    // assert, it also works in builds that define NDEBUG.
    SimableType GetSimableType() const override { std::abort(); }
    void Kill() override { std::abort(); }
    // Takes any interface pointer, whereas AttachEntity below takes an entity. They are separate
    // operations, so overriding one leaves the other aborting.
    bool Attach(UTL::COM::IUnknown *object) override { std::abort(); }
    bool Detach(UTL::COM::IUnknown *object) override { std::abort(); }
    Sim::Attachments *GetAttachments() const override { std::abort(); }
    void AttachEntity(Sim::IEntity *entity) override { std::abort(); }
    void DetachEntity() override { std::abort(); }
    IPlayer *GetPlayer() const override { std::abort(); }
    bool IsPlayer() const override { std::abort(); }
    bool IsOwnedByPlayer() const override { std::abort(); }
    Sim::IEntity *GetEntity() const override { std::abort(); }
    void DebugObject() override { std::abort(); }
    HSIMABLE__ *GetOwnerHandle() const override { std::abort(); }
    ISimable *GetOwner() const override { std::abort(); }
    bool IsOwnedBy(ISimable *other) const override { std::abort(); }
    void SetOwnerObject(ISimable *owner) override { std::abort(); }
    const Attrib::Instance &GetAttributes() const override { std::abort(); }
    // The const and non-const forms are separate virtual functions. A test whose code reads
    // through a const pointer as well has to override both.
    WWorldPos &GetWPos() override { std::abort(); }
    const WWorldPos &GetWPos() const override { std::abort(); }
    // Overriding only this form still aborts when the caller holds a const ISimable, because that
    // call picks the const overload.
    IRigidBody *GetRigidBody() override { std::abort(); }
    const IRigidBody *GetRigidBody() const override { std::abort(); }
    bool IsRigidBodySimple() const override { std::abort(); }
    bool IsRigidBodyComplex() const override { std::abort(); }
    // An override returns a reference, so it needs a member or other lasting storage. A local
    // vector would be gone before the caller reads it.
    const UMath::Vector3 &GetPosition() const override { std::abort(); }
    void GetTransform(UMath::Matrix4 &transform) const override { std::abort(); }
    // The result goes out through the parameter, so an override that does nothing leaves the
    // caller with whatever the vector held before.
    void GetLinearVelocity(UMath::Vector3 &velocity) const override { std::abort(); }
    void GetAngularVelocity(UMath::Vector3 &velocity) const override { std::abort(); }
    unsigned int GetWorldID() const override { std::abort(); }
    EventSequencer::IEngine *GetEventSequencer() override { std::abort(); }
    void ProcessStimulus(unsigned int stimulus) override { std::abort(); }
    IModel *GetModel() override { std::abort(); }
    const IModel *GetModel() const override { std::abort(); }
    void SetCausality(HCAUSE__ *cause, float time) override { std::abort(); }
    HCAUSE__ *GetCausality() const override { std::abort(); }
    float GetCausalityTime() const override { std::abort(); }
};

// Stands for the collision side of a body. A class that also derives from FakeIRigidBody can serve
// both with one override where name, parameters and return type agree, as with GetPosition.
class FakeICollisionBody : public ICollisionBody
{
  public:
    explicit FakeICollisionBody(UTL::COM::Object *owner) : ICollisionBody(owner) {}
    const UMath::Vector3 &GetPosition() const override { std::abort(); }
    // Returns a reference, while the simable's operation of the same name fills a parameter. The
    // two signatures differ, so one override cannot serve both.
    const UMath::Vector3 &GetLinearVelocity() const override { std::abort(); }
    const UMath::Vector3 &GetAngularVelocity() const override { std::abort(); }
    // Returned by value, unlike the vectors around it, so an override may build the result on the
    // spot.
    UMath::Vector3 GetDimension() const override { std::abort(); }
    void Damp(float amount) override { std::abort(); }
    void SetAnimating(bool animating) override { std::abort(); }
    // The query and the two switches below share no state here. A test that expects a switch to
    // show in the query has to keep the flag itself.
    bool IsModeling() const override { std::abort(); }
    void DisableModeling() override { std::abort(); }
    void EnableModeling() override { std::abort(); }
    bool IsTriggering() const override { std::abort(); }
    void DisableTriggering() override { std::abort(); }
    void EnableTriggering() override { std::abort(); }
    bool IsSleeping() const override { std::abort(); }
    void SetCenterOfGravity(const UMath::Vector3 &cog) override { std::abort(); }
    const UMath::Vector3 &GetCenterOfGravity() const override { std::abort(); }
    bool HasHadCollision() const override { std::abort(); }
    bool HasHadWorldCollision() const override { std::abort(); }
    bool HasHadObjectCollision() const override { std::abort(); }
    void EnableCollisionGeometries(UCrc32 name, bool enable) override { std::abort(); }
    bool DistributeMass() override { std::abort(); }
    const UMath::Vector3 &GetWorldMomentScale() const override { std::abort(); }
    const UMath::Vector3 &GetGroundMomentScale() const override { std::abort(); }
    bool IsAttachedToWorld() const override { std::abort(); }
    // Same name stem as the query above but a setter: it takes the new state together with a
    // force.
    void AttachedToWorld(bool attached, float detachForce) override { std::abort(); }
    bool IsAnchored() const override { std::abort(); }
    void SetAnchored(bool anchored) override { std::abort(); }
    void SetInertiaTensor(const UMath::Vector3 &tensor) override { std::abort(); }
    const UMath::Vector3 &GetInertiaTensor() const override { std::abort(); }
    float GetOrientToGround() const override { std::abort(); }
    bool IsInGroundContact() const override { std::abort(); }
    unsigned int GetNumContactPoints() const override { std::abort(); }
    // Four components, not three like the other directions here, so an override needs a Vector4 to
    // refer to.
    const UMath::Vector4 &GetGroundNormal() const override { std::abort(); }
    void SetForce(const UMath::Vector3 &force) override { std::abort(); }
    void SetTorque(const UMath::Vector3 &torque) override { std::abort(); }
    const UMath::Vector3 &GetForce() const override { std::abort(); }
    const UMath::Vector3 &GetTorque() const override { std::abort(); }
    float GetGravity() const override { std::abort(); }
    const UMath::Vector3 &GetForwardVector() const override { std::abort(); }
    const UMath::Vector3 &GetRightVector() const override { std::abort(); }
    const UMath::Vector3 &GetUpVector() const override { std::abort(); }
    const UMath::Matrix4 &GetMatrix4() const override { std::abort(); }
};

// Stands for a rigid body. Several operations here come as overloads, and an override replaces
// just the one whose parameters match exactly.
class FakeIRigidBody : public IRigidBody
{
  public:
    explicit FakeIRigidBody(UTL::COM::Object *owner) : IRigidBody(owner) {}
    ISimable *GetOwner() const override { std::abort(); }
    bool IsSimple() const override { std::abort(); }
    unsigned int GetIndex() const override { std::abort(); }
    SimableType GetSimableType() const override { std::abort(); }
    float GetRadius() const override { std::abort(); }
    float GetMass() const override { std::abort(); }
    float GetOOMass() const override { std::abort(); }
    const UMath::Vector3 &GetPosition() const override { std::abort(); }
    const UMath::Vector3 &GetLinearVelocity() const override { std::abort(); }
    const UMath::Vector3 &GetAngularVelocity() const override { std::abort(); }
    float GetSpeed() const override { std::abort(); }
    float GetSpeedXZ() const override { std::abort(); }
    void GetForwardVector(UMath::Vector3 &forward) const override { std::abort(); }
    void GetRightVector(UMath::Vector3 &right) const override { std::abort(); }
    void GetUpVector(UMath::Vector3 &up) const override { std::abort(); }
    void GetMatrix4(UMath::Matrix4 &matrix) const override { std::abort(); }
    const UMath::Vector4 &GetOrientation() const override { std::abort(); }
    // This form fills a parameter and the next returns a value. Code may use either, so a test
    // that supports sizes should override both and keep them in agreement.
    void GetDimension(UMath::Vector3 &dimension) const override { std::abort(); }
    UMath::Vector3 GetDimension() const override { std::abort(); }
    unsigned int GetTriggerFlags() const override { std::abort(); }
    const WCollider *GetWCollider() const override { std::abort(); }
    void GetPointVelocity(const UMath::Vector3 &point, UMath::Vector3 &velocity) const override { std::abort(); }
    // Returns nothing, while the player's SetPosition with the same parameter returns bool. One
    // class therefore cannot derive from both fakes and override it for both.
    void SetPosition(const UMath::Vector3 &position) override { std::abort(); }
    void SetLinearVelocity(const UMath::Vector3 &velocity) override { std::abort(); }
    void SetAngularVelocity(const UMath::Vector3 &velocity) override { std::abort(); }
    void SetRadius(float radius) override { std::abort(); }
    void SetMass(float mass) override { std::abort(); }
    // The overload is chosen by the argument's type, Vector4 or Matrix4. Overriding one leaves the
    // other aborting.
    void SetOrientation(const UMath::Vector4 &orientation) override { std::abort(); }
    void SetOrientation(const UMath::Matrix4 &orientation) override { std::abort(); }
    void ModifyXPos(float delta) override { std::abort(); }
    void ModifyYPos(float delta) override { std::abort(); }
    void ModifyZPos(float delta) override { std::abort(); }
    void Resolve(const UMath::Vector3 &force, const UMath::Vector3 &torque) override { std::abort(); }
    void ResolveForce(const UMath::Vector3 &force) override { std::abort(); }
    void ResolveTorque(const UMath::Vector3 &torque) override { std::abort(); }
    // Despite the name, the first argument is a force and the second a point. The one-argument
    // form above takes the torque itself.
    void ResolveTorque(const UMath::Vector3 &force, const UMath::Vector3 &point) override { std::abort(); }
    void ResolveForce(const UMath::Vector3 &force, const UMath::Vector3 &point) override { std::abort(); }
    void PlaceObject(const UMath::Matrix4 &orientation, const UMath::Vector3 &position) override { std::abort(); }
    void Accelerate(const UMath::Vector3 &acceleration, float dT) override { std::abort(); }
    void ConvertLocalToWorld(UMath::Vector3 &vector, bool isPoint) const override { std::abort(); }
    void ConvertWorldToLocal(UMath::Vector3 &vector, bool isPoint) const override { std::abort(); }
    void Debug() override { std::abort(); }
};

// Stands for a player. The settings, port and device operations abort too, so code that merely
// looks one of them up ends the test unless it is overridden.
class FakeIPlayer : public IPlayer
{
  public:
    explicit FakeIPlayer(UTL::COM::Object *owner) : IPlayer(owner) {}
    ISimable *GetSimable() const override { std::abort(); }
    bool IsLocal() const override { std::abort(); }
    const UMath::Vector3 &GetPosition() const override { std::abort(); }
    // The bool lets an override report a refused move, so a test can cover both outcomes.
    bool SetPosition(const UMath::Vector3 &position) override { std::abort(); }
    PlayerSettings *GetSettings() const override { std::abort(); }
    void SetSettings(int index) override { std::abort(); }
    int GetSettingsIndex() const override { std::abort(); }
    IHud *GetHud() const override { std::abort(); }
    void SetHud(ePlayerHudType type) override { std::abort(); }
    void SetRenderPort(int port) override { std::abort(); }
    int GetRenderPort() const override { std::abort(); }
    void SetControllerPort(int port) override { std::abort(); }
    int GetControllerPort() const override { std::abort(); }
    IFeedback *GetFFB() override { std::abort(); }
    ISteeringWheel *GetSteeringDevice() override { std::abort(); }
    bool InGameBreaker() const override { std::abort(); }
    bool CanRechargeNOS() const override { std::abort(); }
    void ResetGameBreaker(bool full) override { std::abort(); }
    void ChargeGameBreaker(float amount) override { std::abort(); }
    bool ToggleGameBreaker() override { std::abort(); }
};

// Stands for a driver's input. Setters store nothing, so a test that sets a control and reads it
// back has to supply both halves.
class FakeIInput : public IInput
{
  public:
    explicit FakeIInput(UTL::COM::Object *owner) : IInput(owner) {}
    void ClearInput() override { std::abort(); }
    // A reference again: the derived class must keep the InputControls object for as long as
    // callers may read it.
    const InputControls &GetControls() const override { std::abort(); }
    bool GetControlHandBrake() const override { std::abort(); }
    bool GetControlActionButton() const override { std::abort(); }
    void SetControlSteering(float steering) override { std::abort(); }
    void SetControlGas(float gas) override { std::abort(); }
    void SetControlBrake(float brake) override { std::abort(); }
    void SetControlNOS(bool nos) override { std::abort(); }
    // The setter takes a float while GetControlHandBrake answers with a bool, so an override that
    // stores the value has to decide which amounts count as pressed.
    void SetControlHandBrake(float handBrake) override { std::abort(); }
    void SetControlActionButton(bool pressed) override { std::abort(); }
    void SetControlSteeringVertical(float steering) override { std::abort(); }
    void SetControlBanking(float banking) override { std::abort(); }
    float GetControlBanking() const override { std::abort(); }
    bool IsLookBackButtonPressed() const override { std::abort(); }
    bool IsPullBackButtonPressed() const override { std::abort(); }
    bool IsAutomaticShift() const override { std::abort(); }
};

// Has a single operation to answer, so a test that reaches it needs just one override.
class FakeIDisposable : public IDisposable
{
  public:
    explicit FakeIDisposable(UTL::COM::Object *owner) : IDisposable(owner) {}
    bool IsRequired() const override { std::abort(); }
};

} // namespace simtest

#pragma GCC diagnostic pop

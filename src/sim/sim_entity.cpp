/*
 * Ties a game entity to at most one simable, the physics object it drives, on top of its general
 * attachment list. The simable is an ordinary attachment that mSimable also points to, so each
 * path that breaks the link must clear that pointer too. Position queries and changes go through
 * it.
 */
#include "sim/sim_entity.h"

#include "base/umath.h"
#include "physics/irigidbody.h"
#include "sim/isimable.h"
#include "sim/sim_attachments.h"

namespace Sim
{
namespace
{
const UMath::Vector3 kZero{0.0f, 0.0f, 0.0f};
} // namespace

Entity::Entity(unsigned int extraInterfaces)
    : Sim::Object(extraInterfaces + 4), UTL::Collections::GarbageNode<Sim::Entity, UTL::Limits::kEntities>(this),
      IEntity(this), IAttachable(this), mSimable(nullptr), mAttachments(nullptr)
{
    mAttachments = new Sim::Attachments(this);
    AddToList(ENTITY_ALL);
}

Entity::~Entity()
{
    // Comes first because it needs the attachment list, which is deleted next.
    DetachPhysics();
    // Destroyed while this entity still carries IAttachable, so that each attached object is
    // detached from it and hears of it.
    delete mAttachments;
    mAttachments = nullptr;
    UnList();
}

bool Entity::AttachPhysics(ISimable *simable)
{
    if (simable == nullptr)
    {
        DetachPhysics();
        return false;
    }
    // Also false when this simable is already the entity's own.
    return Attach(simable);
}

void Entity::DetachPhysics()
{
    if (mSimable == nullptr)
        return;
    Detach(mSimable);
    mSimable = nullptr;
}

bool Entity::Attach(UTL::COM::IUnknown *object)
{
    if (object == nullptr || UTL::COM::ComparePtr(object, mSimable))
        return false;
    ISimable *simable = nullptr;
    if (object->QueryInterface(&simable))
    {
        // The old simable leaves before the new one is recorded, since Detach clears mSimable.
        if (mSimable != nullptr)
            Detach(mSimable);
        mSimable = simable;
    }
    if (mAttachments != nullptr && mAttachments->Attach(object))
        return true;
    // A simable whose side refused the link is not driven by this entity.
    if (simable != nullptr && mSimable == simable)
        mSimable = nullptr;
    return false;
}

bool Entity::Detach(UTL::COM::IUnknown *object)
{
    // Cleared before the list is touched, so callbacks during the detach no longer find the
    // simable here.
    if (object != nullptr && UTL::COM::ComparePtr(object, mSimable))
        mSimable = nullptr;
    return mAttachments != nullptr && mAttachments->Detach(object);
}

bool Entity::IsAttached(const UTL::COM::IUnknown *object) const
{
    return mAttachments != nullptr && mAttachments->IsAttached(object);
}

void Entity::OnAttached(IAttachable *) {}

void Entity::OnDetached(IAttachable *other)
{
    // Covers a link undone by the list itself, whose DetachAll does not pass through
    // Entity::Detach.
    if (UTL::COM::ComparePtr(other, mSimable))
        mSimable = nullptr;
}

const UMath::Vector3 &Entity::GetPosition() const
{
    return mSimable != nullptr ? mSimable->GetPosition() : kZero;
}

bool Entity::SetPosition(const UMath::Vector3 &position) const
{
    // Needs a rigid body as well as a simable; without either nothing moves and the result is
    // false.
    IRigidBody *body = mSimable != nullptr ? mSimable->GetRigidBody() : nullptr;
    if (body == nullptr)
        return false;
    body->SetPosition(position);
    return true;
}

void Entity::Kill()
{
    ReleaseGC();
}
} // namespace Sim

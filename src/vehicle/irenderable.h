#pragma once
#include "base/utl_com.h"

class IModel;
struct HMODEL__;

// The draw behaviour of a vehicle: whether it is seen and can be drawn, and its model.
class IRenderable : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IRenderable(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IRenderable() override {}

    virtual bool InView() const = 0;
    virtual bool IsRenderable() const = 0;
    virtual HMODEL__ *GetModelHandle() const = 0;
    virtual IModel *GetModel() = 0;
    virtual const IModel *GetModel() const = 0;
    virtual float DistanceToView() const = 0;
};

#pragma once
// The input module as start-up and the frame loop call it.
// TODO: the input module completes this (devices, action queues, replay); until then it only
// keeps whether updating is enabled and counts its updates.

class IOModule
{
  public:
    static IOModule *GetIOModule();
    void Initialize();
    void EnableUpdating(bool enable) { fUpdateEnabled = enable; }
    void Update();

  private:
    bool fUpdateEnabled = false;
};

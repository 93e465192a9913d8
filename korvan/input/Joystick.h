// A game controller, read by polling.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Input
{

class Joystick : public Object
{
public:
    virtual ~Joystick();

    virtual int GetButtonCount() = 0;
    virtual int GetAxisCount() = 0;
    // The values read by the last successful Update (false and 0 before it); index below 128 for
    // buttons, below 64 for axes.
    virtual bool GetButton(int index) = 0;
    virtual float GetAxis(int index) = 0;
    // Reads the controller's state; a negative result is a failed read that kept the previous values.
    virtual int Update() = 0;
};

} // namespace Input
} // namespace Korvan

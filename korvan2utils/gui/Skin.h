// GUI::Skin: the factory from which tool windows and controls get their look.
#pragma once

#include "korvan/core/Object.h"

namespace Korvan
{
namespace Utils
{
namespace GUI
{

class Skin : public Object
{
public:
    virtual ~Skin() {}
};

} // namespace GUI
} // namespace Utils
} // namespace Korvan

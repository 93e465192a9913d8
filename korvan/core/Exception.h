// The engine's one error report: an integer code and a message, thrown and caught by value.
#pragma once

#include "korvan/core/Object.h"
#include "korvan/core/String.h"

namespace Korvan
{

class Exception : public Object
{
public:
    Exception(const String& message);
    Exception(const String& message, int code);
    virtual ~Exception();

    virtual int GetCode() const;
    virtual String GetMessage() const;

private:
    int code;
    String message;
};

} // namespace Korvan

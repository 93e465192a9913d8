// The message of the engine Exception that a call throws: the one helper every test folder checks
// messages with.
#pragma once

#include "korvan/core/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace KorvanTest
{
// What MessageOf answers when the call throws nothing.
inline const char* const NoException = "(no exception)";

// The message of the Exception that running call throws, or NoException.
template <class F> std::string MessageOf(F&& call)
{
    try
    {
        call();
    }
    catch (const Korvan::Exception& e)
    {
        return e.GetMessage().GetCString();
    }
    return NoException;
}

// The same, and the Exception's code must be the given one.
template <class F> std::string MessageOf(F&& call, int code)
{
    try
    {
        call();
    }
    catch (const Korvan::Exception& e)
    {
        EXPECT_EQ(code, e.GetCode()) << e.GetMessage().GetCString();
        return e.GetMessage().GetCString();
    }
    return NoException;
}
} // namespace KorvanTest

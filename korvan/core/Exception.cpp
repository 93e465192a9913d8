// Exceptions carry a code and share the text of their message.
#include "korvan/core/Exception.h"

namespace Korvan
{

Exception::Exception(const String& message) : code(0), message(message) {}

Exception::Exception(const String& message, int code) : code(code), message(message) {}

Exception::~Exception() {}

int Exception::GetCode() const
{
    return code;
}

String Exception::GetMessage() const
{
    return message;
}

} // namespace Korvan

// The copies of a file's old bytes that a save cut off kept beside it, for the message of a file that
// could not be loaded.
#pragma once

#include "korvan/core/String.h"
#include "korvan/io/FileSystem.h"

namespace Korvan
{
namespace Utils
{
namespace Studio
{

// What a message about the file fileName of the folder adds when copies of its old bytes, which a save
// keeps beside it while it writes the file in place (FILE.old-XXXXXX), lie there: "a copy of its old bytes
// that a save kept lies beside it: " and the copy's name (several, in name order, after "copies of its old
// bytes that saves kept lie beside it: "). Empty when there are none or the folder cannot be listed (an
// archive).
String KeptCopiesNote(IO::FileSystem* folder, const String& fileName);

} // namespace Studio
} // namespace Utils
} // namespace Korvan

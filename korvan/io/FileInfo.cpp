// The path operations that every directory entry shares.
#include "korvan/io/FileInfo.h"

namespace Korvan
{
namespace IO
{

namespace
{
// The position after the last '/' that is not the path's last character, or 0 when there is none.
int NameStart(const String& p)
{
    for (int i = p.GetLength() - 1; i >= 1; i--)
        if (p.GetCString()[i - 1] == '/')
            return i;
    return 0;
}
} // namespace

FileInfo::~FileInfo() {}

String FileInfo::GetName()
{
    String p = GetPath();
    int start = NameStart(p);
    return p.SubString(start, p.GetLength() - start);
}

String FileInfo::GetDirectory()
{
    String p = GetPath();
    return p.SubString(0, NameStart(p));
}

String FileInfo::GetExtension()
{
    String p = GetPath();
    const char* text = p.GetCString();
    for (int i = p.GetLength() - 1; i >= 1; i--)
    {
        if (text[i] == '.')
            return p.SubString(i, p.GetLength() - i);
        if (text[i] == '/')
            return String();
    }
    return String();
}

} // namespace IO
} // namespace Korvan

// COLLADA::Document: releasing the records, newest first.
#include "korvan2utils/importers/collada/Document.h"

namespace Korvan
{
namespace Utils
{
namespace Loaders
{
namespace COLLADA
{

Document::~Document()
{
    for (int i = records.GetCount() - 1; i >= 0; i--)
        records[i]->Release();
}

} // namespace COLLADA
} // namespace Loaders
} // namespace Utils
} // namespace Korvan

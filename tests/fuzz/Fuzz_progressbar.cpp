// libFuzzer target: the loading bar's reader of expected costs on arbitrary bytes. Whatever it keeps must
// be the doubles in the bytes after the count, in order, and sum to the total.
#include "demos/quelfor/ProgressBar.h"
#include "korvan/core/Exception.h"
#include "korvan/io/MemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Korvan;
    if (size > (1 << 20))
        return 0;
    IO::MemoryStream stream;
    if (size > 0)
        stream.Write(data, 1, static_cast<int>(size));
    stream.Seek(IO::SeekOriginBegin, 0);
    Queue<double> costs;
    double total = 0;
    try
    {
        ProgressBar::ReadCosts(&stream, costs, total);
    }
    catch (const Exception&)
    {
    }
    double sum = 0;
    size_t offset = 4;
    while (!costs.IsEmpty())
    {
        const double cost = costs.Dequeue();
        double expected;
        if (offset + 8 > size)
            std::abort();
        std::memcpy(&expected, data + offset, 8);
        if (std::memcmp(&cost, &expected, 8) != 0)
            std::abort();
        sum += cost;
        offset += 8;
    }
    if (std::memcmp(&sum, &total, 8) != 0 && !(sum != sum && total != total))
        std::abort();
    return 0;
}

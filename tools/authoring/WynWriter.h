// Writes Wyn scene-library files: the magic, then linear controllers, composite controllers and embedded
// Zeb geometries in the order they are added.
#pragma once

#include "tools/authoring/ZebWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Authoring
{

struct WynKey
{
    float time;
    std::vector<float> values;
};

// One output component of a composite: a constant (kind 0) or a component of a named controller (kind 1).
struct WynSource
{
    uint32_t kind = 0;
    float value = 0.0f;
    std::string name;
    uint32_t component = 0;

    static WynSource Constant(float v) { return WynSource{0, v, std::string(), 0}; }
    static WynSource Of(const std::string& controller, uint32_t c)
    {
        return WynSource{1, 0.0f, controller, c};
    }
};

class WynWriter
{
public:
    WynWriter() : bytes("WYN200") {}

    // components is written as given; each key writes its values as they stand.
    WynWriter& Linear(const std::string& name, uint32_t components, const std::vector<WynKey>& keys);
    WynWriter& Composite(const std::string& name, const std::vector<WynSource>& sources);
    WynWriter& Geometry(const std::string& name, const ZebGeometry& geometry);
    // Bytes appended as they are (a record of an unknown tag, a damaged body).
    WynWriter& Raw(const std::string& raw);

    const std::string& Bytes() const { return bytes; }

private:
    std::string bytes;
};

} // namespace Authoring

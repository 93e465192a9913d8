// The Wyn writer: each record is its tag and its body.
#include "tools/authoring/WynWriter.h"

#include "tools/authoring/Bytes.h"

namespace Authoring
{

// Serialises scene records onto one shared string that the constructor starts with the magic, so
// the order of the calls is the order in the file. Linear, Composite and Geometry build a record
// in a local buffer first, Raw appends its bytes directly, and each returns the writer so that
// calls can be chained.
WynWriter& WynWriter::Linear(const std::string& name, uint32_t components, const std::vector<WynKey>& keys)
{
    Authoring::Bytes out;
    out.String("LinearController200");
    out.String(name);
    out.UInt32(components);
    out.UInt32(static_cast<uint32_t>(keys.size()));
    // A key's values carry no count of their own: a key of 3 values is 16 bytes, time included.
    for (const WynKey& key : keys)
    {
        out.Float(key.time);
        for (float v : key.values)
            out.Float(v);
    }
    bytes += out.data;
    return *this;
}

WynWriter& WynWriter::Composite(const std::string& name, const std::vector<WynSource>& sources)
{
    Authoring::Bytes out;
    out.String("CompositeController200");
    out.String(name);
    out.UInt32(static_cast<uint32_t>(sources.size()));
    for (const WynSource& s : sources)
    {
        out.UInt32(s.kind);
        // A kind other than 0 or 1 is written as its number alone.
        if (s.kind == 0)
            out.Float(s.value);
        else if (s.kind == 1)
        {
            out.String(s.name);
            out.UInt32(s.component);
        }
    }
    bytes += out.data;
    return *this;
}

WynWriter& WynWriter::Geometry(const std::string& name, const ZebGeometry& geometry)
{
    Authoring::Bytes out;
    out.String("Geometry200");
    out.String(name);
    bytes += out.data + WriteZeb(geometry);
    return *this;
}

WynWriter& WynWriter::Raw(const std::string& raw)
{
    bytes += raw;
    return *this;
}

} // namespace Authoring

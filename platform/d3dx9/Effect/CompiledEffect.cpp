/*
 * Turns an effect description into a flat byte file and back. A file is a fixed header (magic,
 * format version, source key, payload size, payload hash) followed by length-prefixed records.
 * Every Write function has a Read twin that must handle the same fields in the same order, since
 * the bytes carry no field tags. Decoding checks the header first, then the payload hash, then the
 * records, and finally the consistency of the whole description, and hands out a result only if
 * all of them pass. A change to the layout needs a new kCompiledEffectVersion, or old files would
 * be misread.
 */
#include "platform/d3dx9/Effect/CompiledEffect.h"

#include <bit>
#include <cstring>

namespace d3dxfx
{
namespace
{
// Exactly eight characters with no terminator, so sizeof kMagic is the number of bytes written and
// compared.
constexpr char kMagic[8] = {'R', 'Z', 'E', 'F', 'F', 'E', 'C', 'T'};

// Appends values to a growing buffer in a fixed byte order, independent of the host's own.
class ByteWriter
{
public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
    void U64(std::uint64_t v)
    {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
    // A 32-bit length and then the raw bytes, so text may contain zero characters and needs no
    // terminator.
    void String(const std::string& s)
    {
        U32(static_cast<std::uint32_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    void Indices(const std::vector<UINT>& list)
    {
        U32(static_cast<std::uint32_t>(list.size()));
        for (UINT v : list)
            U32(v);
    }
    // Mutable on purpose: the encoder appends the payload through it and moves the finished buffer
    // out.
    std::vector<BYTE>& Bytes() { return bytes_; }

private:
    std::vector<BYTE> bytes_;
};

// Bounds-checked cursor over bytes it does not own, which must outlive it. Reads return false when
// too little is left, and callers then give up on the whole record.
class ByteReader
{
public:
    ByteReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

    // Take has already moved the cursor, so the byte lies just behind it. The comma expression
    // makes the result true even when the byte read is 0.
    bool U8(std::uint8_t& v) { return Take(1) && (v = data_[pos_ - 1], true); }
    bool U32(std::uint32_t& v)
    {
        if (!Take(4))
            return false;
        v = 0;
        // Starts at the highest byte and shifts down, undoing the writer's order: 04 03 02 01
        // becomes 0x01020304.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | data_[pos_ - 4 + static_cast<size_t>(i)];
        return true;
    }
    bool U64(std::uint64_t& v)
    {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        if (!U32(low) || !U32(high))
            return false;
        v = (static_cast<std::uint64_t>(high) << 32) | low;
        return true;
    }
    bool String(std::string& s)
    {
        std::uint32_t length = 0;
        if (!U32(length) || !Take(length))
            return false;
        s.assign(reinterpret_cast<const char*>(data_ + pos_ - length), length);
        return true;
    }
    // A count of records of at least `minBytes` each that can still fit in what is left.
    bool Count(std::uint32_t& count, size_t minBytes)
    {
        // Rejects an impossible count before anything is allocated for it: with 10 bytes left, 3
        // records of 4 bytes fail because 12 exceeds 10.
        return U32(count) && static_cast<size_t>(count) * minBytes <= size_ - pos_;
    }
    bool Indices(std::vector<UINT>& list)
    {
        std::uint32_t count = 0;
        if (!Count(count, 4))
            return false;
        list.resize(count);
        for (UINT& v : list)
        {
            if (!U32(v))
                return false;
        }
        return true;
    }
    bool AtEnd() const { return pos_ == size_; }

private:
    bool Take(size_t n)
    {
        // Compares with the remainder instead of adding n to pos_, which could wrap. pos_ never
        // exceeds size_, so the subtraction cannot go below zero.
        if (n > size_ - pos_)
            return false;
        pos_ += n;
        return true;
    }

    const BYTE* data_;
    size_t size_;
    size_t pos_ = 0;
};

void WriteParameter(ByteWriter& w, const ParameterDesc& p)
{
    w.String(p.name);
    w.U8(static_cast<std::uint8_t>(p.type));
    w.U32(p.elements);
    w.U8(p.array ? 1 : 0);
    w.U32(p.line);
    // The type decides which of the two value lists is stored; the other is not written. Floats
    // travel as their bit patterns, so they return exactly.
    const bool integer = IsIntegerType(p.type);
    const size_t count = integer ? p.ints.size() : p.floats.size();
    w.U32(static_cast<std::uint32_t>(count));
    for (size_t i = 0; i < count; ++i)
        w.U32(integer ? static_cast<std::uint32_t>(p.ints[i]) : std::bit_cast<std::uint32_t>(p.floats[i]));
}

bool ReadParameter(ByteReader& r, ParameterDesc& p)
{
    std::uint8_t type = 0;
    std::uint8_t array = 0;
    std::uint32_t count = 0;
    // The type byte is checked before it is cast and used to choose between integers and floats.
    // The array flag must be 0 or 1, the two values the writer produces.
    if (!r.String(p.name) || !r.U8(type) || !r.U32(p.elements) || !r.U8(array) || !r.U32(p.line) ||
        type >= kParameterTypeCount || array > 1 || !r.Count(count, 4))
        return false;
    p.type = static_cast<ParameterType>(type);
    p.array = array != 0;
    const bool integer = IsIntegerType(p.type);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t bits = 0;
        if (!r.U32(bits))
            return false;
        if (integer)
            p.ints.push_back(static_cast<INT>(bits));
        else
            p.floats.push_back(std::bit_cast<float>(bits));
    }
    return true;
}

// Each state is a pair of 32-bit values, which is why the reader asks for 8 bytes per state.
void WriteSampler(ByteWriter& w, const SamplerDesc& s)
{
    w.String(s.name);
    w.U32(s.texture);
    w.U32(s.line);
    w.U32(static_cast<std::uint32_t>(s.states.size()));
    for (const SamplerStateValue& state : s.states)
    {
        w.U32(state.type);
        w.U32(state.value);
    }
}

bool ReadSampler(ByteReader& r, SamplerDesc& s)
{
    std::uint32_t count = 0;
    if (!r.String(s.name) || !r.U32(s.texture) || !r.U32(s.line) || !r.Count(count, 8))
        return false;
    s.states.resize(count);
    for (SamplerStateValue& state : s.states)
    {
        std::uint32_t type = 0;
        if (!r.U32(type) || !r.U32(state.value))
            return false;
        state.type = static_cast<D3DSAMPLERSTATETYPE>(type);
    }
    return true;
}

void WriteBlock(ByteWriter& w, const ShaderBlock& b)
{
    w.String(b.name);
    w.U8(static_cast<std::uint8_t>(b.kind));
    w.U32(b.firstLine);
    w.String(b.text);
}

bool ReadBlock(ByteReader& r, ShaderBlock& b)
{
    std::uint8_t kind = 0;
    // Only kinds 0 to 2 are accepted, so this limit has to grow if ShaderKind gains a value.
    if (!r.String(b.name) || !r.U8(kind) || !r.U32(b.firstLine) || !r.String(b.text) || kind > 2)
        return false;
    b.kind = static_cast<ShaderKind>(kind);
    return true;
}

void WritePass(ByteWriter& w, const PassDesc& p)
{
    w.String(p.name);
    w.U32(p.line);
    // Passes refer to shader blocks by index, so the order of the block list must survive
    // encoding.
    w.Indices(p.vertexBlocks);
    w.Indices(p.pixelBlocks);
    w.U32(static_cast<std::uint32_t>(p.states.size()));
    for (const RenderStateValue& state : p.states)
    {
        w.U32(state.state);
        w.U32(state.value);
    }
}

bool ReadPass(ByteReader& r, PassDesc& p)
{
    std::uint32_t count = 0;
    if (!r.String(p.name) || !r.U32(p.line) || !r.Indices(p.vertexBlocks) || !r.Indices(p.pixelBlocks) ||
        !r.Count(count, 8))
        return false;
    p.states.resize(count);
    for (RenderStateValue& state : p.states)
    {
        std::uint32_t type = 0;
        if (!r.U32(type) || !r.U32(state.value))
            return false;
        state.state = static_cast<D3DRENDERSTATETYPE>(type);
    }
    return true;
}

void WriteTechnique(ByteWriter& w, const TechniqueDesc& t)
{
    w.String(t.name);
    w.U32(t.line);
    w.U32(static_cast<std::uint32_t>(t.passes.size()));
    for (const PassDesc& pass : t.passes)
        WritePass(w, pass);
}

bool ReadTechnique(ByteReader& r, TechniqueDesc& t)
{
    std::uint32_t count = 0;
    if (!r.String(t.name) || !r.U32(t.line) || !r.Count(count, 24))
        return false;
    t.passes.resize(count);
    for (PassDesc& pass : t.passes)
    {
        if (!ReadPass(r, pass))
            return false;
    }
    return true;
}

// Minimum encoded sizes of one record, so a count can be checked against the bytes left.
constexpr size_t kMinParameterBytes = 18;
// Counts the fixed fields with an empty name and no states: 4 name length + 4 texture + 4 line + 4
// state count.
constexpr size_t kMinSamplerBytes = 16;
// 4 name length + 1 kind + 4 first line + 4 text length.
constexpr size_t kMinBlockBytes = 13;
// 4 name length + 4 line + 4 pass count.
constexpr size_t kMinTechniqueBytes = 12;

// Reads a count and then that many records. The list may be left partly filled on failure, so the
// caller must discard it.
template <typename T, typename ReadOne>
bool ReadList(ByteReader& r, std::vector<T>& list, size_t minBytes, ReadOne read)
{
    std::uint32_t count = 0;
    if (!r.Count(count, minBytes))
        return false;
    list.resize(count);
    for (T& item : list)
    {
        if (!read(r, item))
            return false;
    }
    return true;
}

bool ReadPayload(ByteReader& r, EffectDescription& d)
{
    return r.String(d.sourceName) && r.String(d.prologue) &&
           ReadList(r, d.parameters, kMinParameterBytes, ReadParameter) &&
           ReadList(r, d.samplers, kMinSamplerBytes, ReadSampler) &&
           ReadList(r, d.blocks, kMinBlockBytes, ReadBlock) &&
           ReadList(r, d.techniques, kMinTechniqueBytes, ReadTechnique) && r.AtEnd();
}
} // namespace

// Passing an earlier result as hash continues it, so hashing A and then B equals hashing A and B
// joined. Empty input returns hash unchanged.
std::uint64_t Fnv1a64(const void* data, size_t size, std::uint64_t hash)
{
    const auto* bytes = static_cast<const BYTE*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        // The xor comes before the multiplication; swapping them would give a different hash and
        // invalidate stored files.
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::vector<BYTE> EncodeCompiledEffect(const EffectDescription& d, std::uint64_t key)
{
    // The payload is built in full first, because its size and hash go into the header ahead of
    // it.
    ByteWriter payload;
    payload.String(d.sourceName);
    payload.String(d.prologue);
    payload.U32(static_cast<std::uint32_t>(d.parameters.size()));
    for (const ParameterDesc& p : d.parameters)
        WriteParameter(payload, p);
    payload.U32(static_cast<std::uint32_t>(d.samplers.size()));
    for (const SamplerDesc& s : d.samplers)
        WriteSampler(payload, s);
    payload.U32(static_cast<std::uint32_t>(d.blocks.size()));
    for (const ShaderBlock& b : d.blocks)
        WriteBlock(payload, b);
    payload.U32(static_cast<std::uint32_t>(d.techniques.size()));
    for (const TechniqueDesc& t : d.techniques)
        WriteTechnique(payload, t);

    const std::vector<BYTE>& body = payload.Bytes();
    ByteWriter file;
    for (char c : kMagic)
        file.U8(static_cast<std::uint8_t>(c));
    file.U32(kCompiledEffectVersion);
    file.U64(key);
    file.U32(static_cast<std::uint32_t>(body.size()));
    file.U64(Fnv1a64(body.data(), body.size()));
    file.Bytes().insert(file.Bytes().end(), body.begin(), body.end());
    // Bytes() returns a reference, so without the move the whole file would be copied.
    return std::move(file.Bytes());
}

namespace
{
// Holds the header fields in file order. It is filled field by field, not copied from memory, so
// padding in the struct does not matter.
struct TCompiledHeader
{
    std::uint32_t version = 0;
    std::uint64_t key = 0;
    std::uint32_t payloadSize = 0;
    std::uint64_t payloadHash = 0;
};

// The fields after the magic; false when the bytes are too short to hold them or are no compiled effect.
bool ReadHeader(const void* data, size_t size, TCompiledHeader& out)
{
    if (!LooksCompiled(data, size) || size < kCompiledHeaderSize)
        return false;
    ByteReader header(static_cast<const BYTE*>(data) + sizeof kMagic, kCompiledHeaderSize - sizeof kMagic);
    // The results can be ignored because the size was checked above and the reader spans the rest
    // of the header. That relies on kCompiledHeaderSize matching the encoder: 8 + 4 + 8 + 4 + 8 =
    // 32 bytes.
    header.U32(out.version);
    header.U64(out.key);
    header.U32(out.payloadSize);
    header.U64(out.payloadHash);
    return true;
}
} // namespace

// Chains text, prologue and format version into one hash, so a change of version also changes the
// key of an unchanged source.
std::uint64_t SourceKey(const void* text, size_t size, const std::string& prologue)
{
    std::uint64_t key = Fnv1a64(text, size);
    key = Fnv1a64(prologue.data(), prologue.size(), key);
    const std::uint32_t version = kCompiledEffectVersion;
    return Fnv1a64(&version, sizeof version, key);
}

// Gets the key from the header alone, without hashing the payload. Success therefore shows a
// current version and a fitting size, not an intact payload.
bool ReadCompiledKey(const void* data, size_t size, std::uint64_t& key)
{
    TCompiledHeader header;
    if (!ReadHeader(data, size, header) || header.version != kCompiledEffectVersion ||
        header.payloadSize != size - kCompiledHeaderSize)
        return false;
    key = header.key;
    return true;
}

bool LooksCompiled(const void* data, size_t size)
{
    // The order matters: null and short input are ruled out before memcmp reads eight bytes.
    return data && size >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0;
}

// On failure only message is written, and out and key keep their old values; on success message is
// left alone.
bool DecodeCompiledEffect(const void* data, size_t size, EffectDescription& out, std::uint64_t& key,
                          std::string& message)
{
    TCompiledHeader header;
    if (!ReadHeader(data, size, header))
    {
        message = "not a compiled effect";
        return false;
    }
    const std::uint32_t version = header.version;
    const std::uint32_t payloadSize = header.payloadSize;
    const std::uint64_t payloadHash = header.payloadHash;
    const std::uint64_t readKey = header.key;
    const BYTE* payload = static_cast<const BYTE*>(data) + kCompiledHeaderSize;
    std::string fault;
    // The checks build on each other. The version comes first because the other fields mean
    // something only in a known format, and the size must fit before the hash reads payloadSize
    // bytes.
    if (version != kCompiledEffectVersion)
        fault = "the compiled effect is of format version " + std::to_string(version) + ", not " +
                std::to_string(kCompiledEffectVersion);
    else if (payloadSize != size - kCompiledHeaderSize)
        fault = "the compiled effect is truncated or has bytes beyond its end";
    else if (Fnv1a64(payload, payloadSize) != payloadHash)
        fault = "the compiled effect is corrupted (checksum mismatch)";
    if (!fault.empty())
    {
        message = fault;
        return false;
    }
    // Decodes into a local so that a failure halfway leaves the caller's description untouched.
    EffectDescription decoded;
    ByteReader reader(payload, payloadSize);
    if (!ReadPayload(reader, decoded))
    {
        message = "the compiled effect's records are malformed";
        return false;
    }
    // An empty string means consistent. This runs on the complete description, after the record
    // readers have accepted indices such as a sampler's texture without checking them.
    if (std::string inconsistency = CheckDescription(decoded); !inconsistency.empty())
    {
        message = "the compiled effect is inconsistent: " + inconsistency;
        return false;
    }
    out = std::move(decoded);
    key = readKey;
    return true;
}

} // namespace d3dxfx

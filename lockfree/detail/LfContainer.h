#pragma once

// The life of a container's header behind its handle, shared by every container: creation with the
// allocator its attributes choose, retirement and the memory it reports.

#include "lockfree/detail/LfHandleTable.h"
#include "lockfree/detail/LfHeader.h"
#include "lockfree/detail/LfProcessor.h"

namespace lockfree
{

// Call once the arguments are checked. `init` fills the new header and returns S_OK or the error to
// report; a header that cannot be filled or registered is given to `destroy` and *handle is left
// untouched.
template <class Header, class Init, class Destroy>
LfResult LfCreateContainer(const LF_ATTRIBUTES* attributes, std::uint32_t tag, LF_HANDLE* handle, Init init,
                           Destroy destroy)
{
    LfEnsureProcessorMode();
    LF_ALLOCATOR allocator{};
    LfChooseAllocator(&allocator, attributes);
    Header* header = LfNewHeader<Header>(allocator);
    if (header == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    const LfResult result = init(*header);
    LF_HANDLE registered = result == S_OK ? LfRegisterHandle(header, tag) : nullptr;
    if (registered == nullptr)
    {
        destroy(header);
        return result == S_OK ? E_OUTOFMEMORY : result;
    }
    *handle = registered;
    return S_OK;
}

// False when the handle is not a live container of this tag.
template <class Header, class Destroy>
bool LfDestroyContainer(LF_HANDLE handle, std::uint32_t tag, Destroy destroy)
{
    auto* header = static_cast<Header*>(LfRetireHandle(handle, tag));
    if (header == nullptr)
    {
        return false;
    }
    destroy(header);
    return true;
}

// A query of a container: E_INVALIDARG for a handle that is not a live container or a null output,
// else what `read` takes from the header.
template <class Header, class Read> LfResult LfReport(Header* header, std::int64_t* out, Read read)
{
    if (header == nullptr || out == nullptr)
    {
        return E_INVALIDARG;
    }
    *out = read(*header);
    return S_OK;
}

template <class Header> LfResult LfReportMemorySize(Header* header, std::int64_t* bytes)
{
    return LfReport(header, bytes, [](Header& h) { return h.cbMemory.load(std::memory_order_relaxed); });
}

// For the containers that keep no count: 0 for a live container.
template <class Header> LfResult LfReportNoCount(Header* header, std::int64_t* count)
{
    return LfReport(header, count, [](Header&) { return std::int64_t{0}; });
}

} // namespace lockfree

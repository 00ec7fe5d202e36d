/*
 * Turns error codes into results and short names for the rest of the codec. A failure is built
 * from a default status, whose code is None, by filling in the error and then taking over the
 * message text.
 */
#include "platform/d3dx9/TextureCodec/CodecStatus.h"

#include <utility>

namespace d3dxtex
{

CodecStatus CodecStatus::Failure(CodecError error, std::string message)
{
    CodecStatus status;
    status.error = error;
    status.message = std::move(message);
    return status;
}

const char* CodecErrorName(CodecError error)
{
    switch (error)
    {
    case CodecError::None:
        return "ok";
    case CodecError::Truncated:
        return "truncated";
    case CodecError::BadMagic:
        return "bad magic";
    case CodecError::BadHeader:
        return "bad header";
    case CodecError::UnsupportedFormat:
        return "unsupported format";
    case CodecError::UnknownFileFormat:
        return "unknown file format";
    case CodecError::TooLarge:
        return "too large";
    case CodecError::BadImage:
        return "bad image";
    case CodecError::DecodeFailed:
        return "decode failed";
    case CodecError::EncodeFailed:
        return "encode failed";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown error";
}

} // namespace d3dxtex

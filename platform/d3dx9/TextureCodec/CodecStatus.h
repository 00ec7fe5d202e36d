#pragma once

// The outcome of a texture codec call: success, or a reason a caller can branch on plus a message a
// person can act on. Calls that fail leave their output untouched.

#include <string>

namespace d3dxtex
{

enum class CodecError
{
    None,
    Truncated,         // the file ends before the data its header describes
    BadMagic,          // not the file type the reader was asked for
    BadHeader,         // a header field contradicts itself or the rest of the file
    UnsupportedFormat, // a well-formed file in a pixel format or layout this codec does not handle
    UnknownFileFormat, // no reader recognises the bytes
    TooLarge,          // dimensions or total size beyond the codec's limits
    BadImage,          // an in-memory image whose description and storage disagree
    DecodeFailed,      // the image library rejected the compressed data
    EncodeFailed       // the image library could not encode
};

struct CodecStatus
{
    CodecError error = CodecError::None;
    std::string message;

    bool Ok() const { return error == CodecError::None; }

    static CodecStatus Success() { return {}; }
    static CodecStatus Failure(CodecError error, std::string message);
};

// A short stable name of the error ("truncated", "bad header" ...), for logs and test output.
const char* CodecErrorName(CodecError error);

} // namespace d3dxtex

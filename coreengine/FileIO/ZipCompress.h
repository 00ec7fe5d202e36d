#pragma once

class CMemoryStream;

// zlib helpers over memory streams, for the package index caches and compressed shared clips.

// Compresses the whole source (zlib format, level 9) into `dst`, which is resized to fit exactly.
// 0 when the source is empty or compression fails.
int ZipCompress(CMemoryStream& dst, const CMemoryStream& src);

// Inflates the source into `dst`, which the caller has sized to the expected uncompressed size (the
// most that will be written); `dst` is then shrunk to the inflated size. 0 when either stream is
// empty, the data is damaged or does not fit.
int ZipUncompress(CMemoryStream& dst, const CMemoryStream& src);

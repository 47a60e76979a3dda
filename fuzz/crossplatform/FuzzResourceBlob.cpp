// One arbitrary resource blob in the module's table, once as a layout and once as an image:
// indexing, opening the layout and loading the images must stay inside the blob.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CPBinaryInputStream.h"
#include "CPBitmap.h"
#include "CPResources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > INT_MAX)
        return 0;
    // An exact-size copy, so that any read past the blob is caught.
    unsigned char* blob = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(blob, data, size);
    const CPResourceRecord records[] = {{"XML", blob, static_cast<int>(size)}, {"ZIMG", blob, static_cast<int>(size)}};
    const CPModuleResources table{records, 2};
    setModuleInstance(&table);
    // No override folder: only the table is read.
    setResourceFolder("/nonexistent-resource-folder-for-fuzzing/");

    const CPResourceIndex& index = resourceIndex("XML");
    for (const auto& entry : index) {
        CPMemBinaryInputStream stream;
        if (!openResource(stream, entry.first + ".xml"))
            std::abort();
        std::string payload(static_cast<std::size_t>(stream.file()->size()), '\0');
        if (!payload.empty() && stream.readBytes(&payload[0], static_cast<int>(payload.size())) != static_cast<int>(payload.size()))
            std::abort();
        if (4 + entry.first.size() + payload.size() != size)
            std::abort();
    }
    CPAutoPtrArray<CPBitmapResource> images;
    loadImageResources(images);
    if (images.size() > 1)
        std::abort();
    setModuleInstance(nullptr);
    std::free(blob);
    return 0;
}

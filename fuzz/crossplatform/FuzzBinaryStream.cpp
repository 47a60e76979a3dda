// Feeds arbitrary bytes to the typed stream readers. The first byte says how many of the following
// bytes are a script of reads (one operation per byte); the rest is the stream's content.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CPBinaryInputStream.h"

namespace {
// Runs one operation per script byte: the remainder by 16 selects it, and the quotient, 0 to 15,
// gives a length or distance to some of them. The values read are dropped, and the script goes on
// after a read fails, so reads at the end of the content are tried too.
void runScript(CPBinaryInputStream& in, const std::uint8_t* script, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        switch (script[i] % 16) {
        case 0: {
            double v = 0;
            in.read(v);
            break;
        }
        case 1: {
            float v = 0;
            in.read(v);
            break;
        }
        case 2: {
            bool v = false;
            in.read(v);
            break;
        }
        case 3: {
            char v = 0;
            in.read(v);
            break;
        }
        case 4: {
            unsigned char v = 0;
            in.read(v);
            break;
        }
        case 5: {
            unsigned short v = 0;
            in.read(v);
            break;
        }
        case 6: {
            int v = 0;
            in.read(v);
            break;
        }
        case 7: {
            unsigned int v = 0;
            in.read(v);
            break;
        }
        case 8: {
            std::u16string s;
            in.readWString(s);
            break;
        }
        case 9: {
            std::string s;
            in.readString(s);
            break;
        }
        case 10: {
            std::string s;
            in.readCString(s);
            break;
        }
        case 11: {
            unsigned char buffer[64];
            // At most 15 * 4 = 60 bytes, which fits the buffer; script byte 59 selects this case
            // and reads 12.
            in.readBytes(buffer, script[i] / 16 * 4);
            break;
        }
        case 12:
            in.readByteOrder();
            break;
        case 13: {
            unsigned int words[16];
            // At most 15 of the 16 words; script byte 45 reads 2.
            in.readInts(words, script[i] / 16);
            break;
        }
        case 14:
            // Moves both ways: the bytes that select this case run from 14 to 254, giving skips
            // from -186 to 54.
            in.file()->skip(static_cast<int>(script[i]) - 200);
            break;
        case 15:
            // Lands 0 to 15 bytes before the end, so that the following reads run into it.
            in.file()->seekFromEnd(-static_cast<int>(script[i] / 16));
            break;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // Limited to what follows the first byte: in a 10-byte input, a first byte of 3 gives 3 script
    // bytes and 6 of content, while 200 gives 9 and none.
    std::size_t scriptLength = data[0];
    if (scriptLength > size - 1)
        scriptLength = size - 1;
    const std::uint8_t* script = data + 1;
    const std::uint8_t* content = script + scriptLength;
    int contentSize = static_cast<int>(size - 1 - scriptLength);

    // Over an external block, exactly the content's size, so that ASan sees any overread.
    std::vector<std::uint8_t> block(content, content + contentSize);
    CPMemBinaryInputStream external(block.data(), contentSize);
    runScript(external, script, scriptLength);

    // The same through reopen.
    CPMemBinaryInputStream reopened;
    reopened.reopen(block.data(), contentSize);
    // Starts the second run with byte swapping on, so one input covers both settings.
    reopened.setSwapBytes(true);
    runScript(reopened, script, scriptLength);
    return 0;
}

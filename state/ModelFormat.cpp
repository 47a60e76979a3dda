#include "ModelFormat.h"

// Factory models are scrambled with this key; the reader and the content tool both call it.
// Every constant below is part of the shipped file format.
uint32_t modelScrambleKey(uint32_t position, const uint32_t fileTable[kModelFileTableWords]) {
    const uint32_t word = position / 4u;
    const uint32_t base = word * 0x9E3779B1u + position / 20u + 0x6A09E667u;
    const uint32_t first = (position / 12u) % 16u;
    const uint32_t second = (position / 44u + word) % 16u;
    const uint32_t mixed = fileTable[second];
    return base ^ fileTable[first] ^ ((mixed << 13) | (mixed >> 19));
}

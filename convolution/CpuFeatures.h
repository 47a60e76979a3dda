// Processor feature checks that choose the vector kernels at run time.
#pragma once

// Processor feature queries (CPUID), evaluated once.
bool cpuHasSSE();
// AVX usable: the processor has it and the operating system saves the wide registers.
bool cpuHasAVX();

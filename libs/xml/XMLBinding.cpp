/*
 * Packs differently typed binding arguments into one untyped entry layout. The constructors here
 * all end in the one that takes every field, so type alone tells how target, arg and arg2 must be
 * cast back. Names, targets, tables and contexts are kept as plain pointers, not copied, and must
 * outlive the entry.
 */
#include "XMLBinding.h"

namespace XML {

// The constexpr constructor makes this a constant initialisation, so tables built during start-up
// in other source files can already copy it.
const Binding Binding::terminator;

Binding::Binding(const char* name, int type, int offset, int size, void* target, intptr_t arg, intptr_t arg2)
    : name(name), type(type), offset(offset), size(size), target(target), arg(arg), arg2(arg2) {}

Binding::Binding(const char* name, ElementHandler handler, void* context)
    : Binding(name, BindElement, 0, 0, reinterpret_cast<void*>(handler), reinterpret_cast<intptr_t>(context),
              0) {}

Binding::Binding(ElementHandler handler, void* context) : Binding(nullptr, handler, context) {}

Binding::Binding(const Binding* table, void* base)
    : Binding(nullptr, BindTable, 0, 0, const_cast<Binding*>(table), reinterpret_cast<intptr_t>(base), 0) {}

Binding::Binding(BindingType type, TextHandler handler, void* context)
    : Binding(nullptr, type, 0, 0, reinterpret_cast<void*>(handler), reinterpret_cast<intptr_t>(context), 0) {
}

Binding::Binding(const char* name, int* target, int minimum, int maximum)
    : Binding(name, BindInt, 0, sizeof(int), target, minimum, maximum) {}

Binding::Binding(const char* name, unsigned* target, unsigned minimum, unsigned maximum)
    : Binding(name, BindUnsigned, 0, sizeof(unsigned), target, static_cast<intptr_t>(minimum),
              static_cast<intptr_t>(maximum)) {}

Binding::Binding(const char* name, float* target, int minimum, int maximum)
    : Binding(name, BindFloat, 0, sizeof(float), target, minimum, maximum) {}

// The limits are stored as addresses, so the doubles must stay alive as long as the entry.
Binding::Binding(const char* name, double* target, const double* minimum, const double* maximum)
    : Binding(name, BindDouble, 0, sizeof(double), target, reinterpret_cast<intptr_t>(minimum),
              reinterpret_cast<intptr_t>(maximum)) {}

Binding::Binding(const char* name, bool* target) : Binding(name, BindBool, 0, sizeof(bool), target, 0, 0) {}

// size stays 0 for a buffer; its capacity travels in arg.
Binding::Binding(const char* name, char* target, int capacity)
    : Binding(name, BindCharBuffer, 0, 0, target, capacity, 0) {}

Binding::Binding(const char* name, std::string* target) : Binding(name, BindString, 0, 0, target, 0, 0) {}

// arg carries the name array and arg2 its length.
Binding::Binding(const char* name, int* target, const char* const* names, int count)
    : Binding(name, BindEnum, 0, sizeof(int), target, reinterpret_cast<intptr_t>(names), count) {}

} // namespace XML

// XML::Binding, the entries of the binding tables that drive the parser.
#pragma once

#include <cstdint>
#include <string>

namespace XML {

class Element;

// Kinds of binding table entries.
enum BindingType {
    BindEnd = 0,
    BindElement = 1,
    BindInt = 2,
    BindUnsigned = 3,
    BindFloat = 4,
    BindDouble = 5,
    BindBool = 6,
    BindCharBuffer = 7,
    BindString = 8,
    BindEnum = 9,
    BindTable = 10,
    BindText = 11,
    BindCData = 12,
    BindComment = 13,
};

typedef void (*ElementHandler)(Element& element, void* context);
typedef void (*TextHandler)(const char* text, int length, void* context);

// One entry of a binding table. A table is an array of entries ended by an all-zero entry
// (a copy of Binding::terminator). Typed entries (int to enum) store into target when it is
// set, else into the base pointer plus offset.
struct Binding {
    const char* name;
    int type;
    int offset;
    int size;
    void* target;
    intptr_t arg;
    intptr_t arg2;

    // The end entry.
    constexpr Binding()
        : name(nullptr), type(BindEnd), offset(0), size(0), target(nullptr), arg(0), arg2(0) {}
    // A handler for the elements called name; context is handed to it (the base when null).
    Binding(const char* name, ElementHandler handler, void* context);
    // A handler for every element that no named entry matches.
    Binding(ElementHandler handler, void* context);
    // A nested table searched where this entry stands, with its own base (the current base when null).
    Binding(const Binding* table, void* base);
    // A text, CDATA or comment handler (BindText, BindCData, BindComment).
    Binding(BindingType type, TextHandler handler, void* context);
    // The element's text as a number, clamped to [minimum, maximum] unless both are 0.
    Binding(const char* name, int* target, int minimum = 0, int maximum = 0);
    Binding(const char* name, unsigned* target, unsigned minimum = 0, unsigned maximum = 0);
    Binding(const char* name, float* target, int minimum = 0, int maximum = 0);
    // Clamped to *minimum and *maximum where they are given.
    Binding(const char* name, double* target, const double* minimum = nullptr,
            const double* maximum = nullptr);
    // "True" or "true" stores true, anything else false.
    Binding(const char* name, bool* target);
    // The text into a buffer of capacity bytes, always terminated.
    Binding(const char* name, char* target, int capacity);
    Binding(const char* name, std::string* target);
    // The index of the text among count names; nothing is stored when no name matches.
    Binding(const char* name, int* target, const char* const* names, int count);
    // Every field given, for entries that store relative to a base.
    Binding(const char* name, int type, int offset, int size, void* target, intptr_t arg, intptr_t arg2);

    static const Binding terminator;
};

} // namespace XML

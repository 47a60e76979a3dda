/*
 * Walks a linked list of attribute nodes it does not own; a null handle answers null throughout.
 */
#include "XMLAttribute.h"

#include "XMLCore.h"

namespace XML {

Attribute& Attribute::next(Attribute& out) const {
    out = Attribute(_node ? _node->next : nullptr);
    return out;
}

const char* Attribute::name() const {
    return _node ? _node->name : nullptr;
}

const char* Attribute::value() const {
    return _node ? _node->value : nullptr;
}

} // namespace XML

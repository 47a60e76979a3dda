/*
 * Keeps callbacks in a doubly linked list and calls them in connection order, with at most one
 * live slot per context. While an emit is running, disconnect only flags a slot, because the walk
 * may be standing on it; the outermost emit frees the flagged slots at its end.
 */
#include "CPSignal.h"

CPSignal::~CPSignal() {
    CPSignalSlot* slot = _first;
    while (slot) {
        CPSignalSlot* next = slot->next;
        delete slot;
        slot = next;
    }
}

// A slot without a previous one is the head and one without a next is the tail, so _first or _last
// is then updated in place of a neighbour.
void CPSignal::unlink(CPSignalSlot* slot) {
    (slot->previous ? slot->previous->next : _first) = slot->next;
    (slot->next ? slot->next->previous : _last) = slot->previous;
    delete slot;
}

// Connecting a known context again replaces its callback and moves it to the end of the order.
void CPSignal::connect(void* context, CPSignalCallback callback) {
    disconnect(context);
    CPSignalSlot* slot = new CPSignalSlot{context, callback, false, _last, nullptr};
    (_last ? _last->next : _first) = slot;
    _last = slot;
}

void CPSignal::disconnect(void* context) {
    for (CPSignalSlot* slot = _first; slot; slot = slot->next) {
        // Flagged slots are passed over because a context reconnected during an emit has both a
        // flagged slot and a live one.
        if (slot->context != context || slot->removed)
            continue;
        if (_emitting > 0)
            slot->removed = true;
        else
            unlink(slot);
        return;
    }
}

void CPSignal::emit(void* argument) {
    ++_emitting;
    // The successor is read only after the callback has returned, so connections appended by a
    // callback are reached in this walk; removed ones stay linked (flagged) until the purge.
    for (CPSignalSlot* slot = _first; slot; slot = slot->next)
        if (!slot->removed)
            slot->callback(slot->context, argument);
    // In a nested emit the count drops from 2 to 1 and the purge is left to the outer walk, which
    // may still need the links.
    if (--_emitting > 0)
        return;
    for (CPSignalSlot* slot = _first; slot;) {
        CPSignalSlot* next = slot->next;
        if (slot->removed)
            unlink(slot);
        slot = next;
    }
}

void CPSignal::assignConnections(const CPSignal& other) {
    // Without this check, self-assignment would drop the connections before copying them.
    if (&other == this)
        return;
    for (CPSignalSlot* slot = _first; slot;) {
        CPSignalSlot* next = slot->next; // disconnect may free slot
        if (!slot->removed)
            disconnect(slot->context);
        slot = next;
    }
    for (CPSignalSlot* slot = other._first; slot; slot = slot->next)
        if (!slot->removed)
            connect(slot->context, slot->callback);
}

int CPSignal::connectionCount() const {
    int count = 0;
    for (CPSignalSlot* slot = _first; slot; slot = slot->next)
        if (!slot->removed)
            ++count;
    return count;
}

bool CPSignal::isConnected(void* context) const {
    for (CPSignalSlot* slot = _first; slot; slot = slot->next)
        if (!slot->removed && slot->context == context)
            return true;
    return false;
}

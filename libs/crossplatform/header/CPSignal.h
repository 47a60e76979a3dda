// Signals: observer lists of {callback, context} called in connection order.
#pragma once

// A plain callback: (receiver context, argument chosen by the emitter).
typedef void (*CPSignalCallback)(void* context, void* argument);

// One connection, owned by its signal.
struct CPSignalSlot {
    void* context;
    CPSignalCallback callback;
    bool removed;
    CPSignalSlot* previous;
    CPSignalSlot* next;
};

// An observer list: connections are keyed by their context (connect replaces). A connection
// removed during an emission is not called afterwards in it; connections made during an
// emission are reached by it. A signal may be emitted again from one of its own callbacks;
// removed connections are freed when the outermost emission ends. Destroying the signal from
// one of its callbacks is not supported. GUI thread only.
class CPSignal {
public:
    CPSignal() = default;
    CPSignal(const CPSignal&) = delete;
    CPSignal& operator=(const CPSignal&) = delete;
    ~CPSignal();

    void connect(void* context, CPSignalCallback callback);
    void disconnect(void* context);
    void emit(void* argument);

    bool isEmitting() const { return _emitting > 0; }
    // Connections not flagged as removed.
    int connectionCount() const;
    bool isConnected(void* context) const;

private:
    void unlink(CPSignalSlot* slot);

    CPSignalSlot* _first = nullptr;
    CPSignalSlot* _last = nullptr;
    int _emitting = 0; // depth of the emissions in progress
};

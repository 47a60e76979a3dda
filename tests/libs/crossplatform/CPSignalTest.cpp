/*
 * Checks which connections a signal calls, and in what order, when receivers change the list or
 * emit again from inside a call. A receiver first logs its name and the argument in its Bench,
 * then performs its action on that bench's signal, so the log alone shows skipped, added and moved
 * calls. The signal identifies a connection by its context pointer. Context and argument travel as
 * void pointers, so whoever emits must pass a std::string and whoever connects must pass a
 * Receiver.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPSignal.h"

namespace {
struct Receiver;

struct Bench {
    CPSignal signal;
    std::vector<std::string> calls;
};

// The cases fill this with braces as name, then bench, so those two members must stay first. It
// only points to its bench and does not own it.
struct Receiver {
    std::string name;
    Bench* bench;
    // What the receiver does when called: nothing, or an action on the signal.
    enum Action { None, DisconnectOther, DisconnectSelf, ConnectOther, ReplaceSelf, EmitAgain } action = None;
    // Must be set before an emission when the action is DisconnectOther or ConnectOther.
    Receiver* other = nullptr;
    // Limits the nesting of EmitAgain, which would otherwise call itself without end.
    int emitsLeft = 0;
};

void call(void* context, void* argument) {
    Receiver* r = static_cast<Receiver*>(context);
    // Logged before the action runs, so the entry carries the name the receiver had when it was
    // called.
    r->bench->calls.push_back(r->name + "(" + *static_cast<std::string*>(argument) + ")");
    switch (r->action) {
    case Receiver::DisconnectOther:
        r->bench->signal.disconnect(r->other);
        break;
    case Receiver::DisconnectSelf:
        r->bench->signal.disconnect(r);
        break;
    case Receiver::ConnectOther:
        r->bench->signal.connect(r->other, call);
        // Acts once only, so the second emission shows the list with D in it and does not connect
        // D again.
        r->action = Receiver::None;
        break;
    case Receiver::ReplaceSelf:
        r->name += "'";
        // Cleared because the new connection is reached within the same emission. With the action
        // still set, the receiver would replace itself again on that call, and the emission would
        // not end.
        r->action = Receiver::None;
        r->bench->signal.connect(r, call);
        break;
    case Receiver::EmitAgain:
        // Tests the count before lowering it: with 1 left, the outer call emits once, and the
        // nested call finds 0 and stops.
        if (r->emitsLeft-- > 0) {
            std::string inner = "inner";
            r->bench->signal.emit(&inner);
        }
        break;
    case Receiver::None:
        break;
    }
}

// The asterisk in the log tells which of the two callbacks ran for the same receiver.
void otherCall(void* context, void* argument) {
    Receiver* r = static_cast<Receiver*>(context);
    r->bench->calls.push_back(r->name + "*(" + *static_cast<std::string*>(argument) + ")");
}

// The first emission shows the effect of a change while the list is being walked, the second the
// list that remains afterwards.
std::vector<std::string> emitTwice(Bench& bench) {
    std::string first = "1", second = "2";
    bench.signal.emit(&first);
    bench.signal.emit(&second);
    return bench.calls;
}

using Calls = std::vector<std::string>;
} // namespace

TEST(Signal, EmissionScenarios) {
    struct Case {
        const char* name;
        Receiver::Action actionOfA;
        int otherIndex; // the receiver A acts on (0 A, 1 B, 2 C, 3 D not connected)
        Calls expected;
    };
    // A change takes effect at once. Disconnecting B from A's call silences B in that same round,
    // and D, connected during the round, is still reached in it. When A replaces itself it moves
    // behind C, so it is called twice in round one, the second time as A'.
    const Case cases[] = {
        {"order", Receiver::None, 0, {"A(1)", "B(1)", "C(1)", "A(2)", "B(2)", "C(2)"}},
        {"disconnect_later_one", Receiver::DisconnectOther, 1, {"A(1)", "C(1)", "A(2)", "C(2)"}},
        {"disconnect_earlier_self", Receiver::DisconnectSelf, 0, {"A(1)", "B(1)", "C(1)", "B(2)", "C(2)"}},
        {"connect_new_reached_now",
         Receiver::ConnectOther,
         3,
         {"A(1)", "B(1)", "C(1)", "D(1)", "A(2)", "B(2)", "C(2)", "D(2)"}},
        {"replace_self_moves_to_end",
         Receiver::ReplaceSelf,
         0,
         {"A(1)", "B(1)", "C(1)", "A'(1)", "B(2)", "C(2)", "A'(2)"}},
        {"disconnect_unknown",
         Receiver::DisconnectOther,
         3,
         {"A(1)", "B(1)", "C(1)", "A(2)", "B(2)", "C(2)"}},
    };
    for (const Case& c : cases) {
        Bench bench;
        Receiver r[4];
        const char* names[] = {"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i) {
            r[i].name = names[i];
            r[i].bench = &bench;
        }
        r[0].action = c.actionOfA;
        r[0].other = &r[c.otherIndex];
        // D stays unconnected, so index 3 serves both as the new receiver to connect and as the
        // unknown one to disconnect.
        for (int i = 0; i < 3; ++i)
            bench.signal.connect(&r[i], call);
        EXPECT_EQ(emitTwice(bench), c.expected) << c.name;
        EXPECT_FALSE(bench.signal.isEmitting());
    }
}

TEST(Signal, ConnectReplacesByContext) {
    Bench bench;
    Receiver a{"A", &bench}, b{"B", &bench};
    bench.signal.connect(&a, call);
    bench.signal.connect(&b, call);
    // The same context with another callback replaces the old connection instead of adding one.
    // The count stays at 2, and A now comes after B.
    bench.signal.connect(&a, otherCall);
    EXPECT_EQ(bench.signal.connectionCount(), 2);
    std::string arg = "x";
    bench.signal.emit(&arg);
    EXPECT_EQ(bench.calls, (Calls{"B(x)", "A*(x)"}));
}

TEST(Signal, DisconnectEverythingThenReuse) {
    Bench bench;
    Receiver a{"A", &bench}, b{"B", &bench};
    bench.signal.connect(&a, call);
    bench.signal.connect(&b, call);
    bench.signal.disconnect(&a);
    bench.signal.disconnect(&b);
    // Disconnecting a receiver that is already gone does nothing.
    bench.signal.disconnect(&b);
    EXPECT_EQ(bench.signal.connectionCount(), 0);
    std::string arg = "e";
    bench.signal.emit(&arg);
    EXPECT_TRUE(bench.calls.empty());
    bench.signal.connect(&b, call);
    bench.signal.emit(&arg);
    EXPECT_EQ(bench.calls, (Calls{"B(e)"}));
}

// A's outer call starts an inner emission, in which B logs once and disconnects itself. The outer
// walk is still under way at that moment, so it has to pass over B and go on to C, which gives
// C(o) without a B(o). Once the outer emission is over, two connections are left.
TEST(Signal, NestedEmissionDefersRemovalToTheOutermost) {
    Bench bench;
    Receiver a{"A", &bench}, b{"B", &bench}, c{"C", &bench};
    a.action = Receiver::EmitAgain;
    a.emitsLeft = 1;
    b.action = Receiver::DisconnectSelf;
    bench.signal.connect(&a, call);
    bench.signal.connect(&b, call);
    bench.signal.connect(&c, call);
    std::string arg = "o";
    bench.signal.emit(&arg);
    EXPECT_EQ(bench.calls, (Calls{"A(o)", "A(inner)", "B(inner)", "C(inner)", "C(o)"}));
    EXPECT_EQ(bench.signal.connectionCount(), 2);
    EXPECT_FALSE(bench.signal.isConnected(&b));
}

TEST(Signal, DestroyingWithConnectionsFreesThem) {
    // LeakSanitizer checks that the records go with the signal, flagged ones included.
    Bench* bench = new Bench;
    Receiver a{"A", bench}, b{"B", bench};
    bench->signal.connect(&a, call);
    bench->signal.connect(&b, call);
    delete bench;
}

namespace {

TEST(Signal, AssignConnectionsCopiesTheListInOrder) {
    Bench source, target;
    Receiver a{"A", &source}, b{"B", &source}, old{"Old", &source};
    source.signal.connect(&b, call);
    source.signal.connect(&a, otherCall);
    target.signal.connect(&old, call);
    // The target's own list is replaced, not extended, so Old is gone. The receivers log to the
    // source's bench even when the target emits, which is why source.calls is examined below.
    target.signal.assignConnections(source.signal);
    EXPECT_EQ(target.signal.connectionCount(), 2);
    EXPECT_FALSE(target.signal.isConnected(&old));
    std::string arg = "y";
    target.signal.emit(&arg);
    EXPECT_EQ(source.calls, (Calls{"B(y)", "A*(y)"}));
    // Assigning a signal to itself must keep the list. Clearing the target before copying would
    // empty it.
    target.signal.assignConnections(target.signal);
    EXPECT_EQ(target.signal.connectionCount(), 2);
    EXPECT_EQ(source.signal.connectionCount(), 2);
}

} // namespace

/*
 * Pairs class names with their create functions and hands out the table with its length.
 */
#include "OROControlClasses.h"

#include "ORODelayControl.h"
#include "OROEnvelope.h"
#include "OROGateControl.h"

namespace {

const ZGUIBuiltinClass kControlClasses[] = {
    {"OROEnvelope", &OROEnvelope::create},
    {"OROGateControl", &OROGateControl::create},
    {"ORODelayControl", &ORODelayControl::create},
};

} // namespace

const ZGUIBuiltinClass* oroControlClasses(int& count) {
    // Computed from the array, so a new row needs no change here.
    count = static_cast<int>(sizeof kControlClasses / sizeof kControlClasses[0]);
    return kControlClasses;
}

#include "OROControlClasses.h"

#include "OROEnvelope.h"

namespace {

const ZGUIBuiltinClass kControlClasses[] = {
    {"OROEnvelope", &OROEnvelope::create},
};

} // namespace

const ZGUIBuiltinClass* oroControlClasses(int& count) {
    count = static_cast<int>(sizeof kControlClasses / sizeof kControlClasses[0]);
    return kControlClasses;
}

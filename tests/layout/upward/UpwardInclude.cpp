// Not built: a stores source that includes the effect, which the layering check must refuse.
#include "ReverbEffect.h"

#include "OROWindow.h"

// A storage engine source that reaches up into the windows: the include
// check must refuse it.
#include "shell/frame.h"

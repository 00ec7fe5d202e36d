#pragma once

#include "platform/win32/AssertReport.h"

// Precondition checks of the containers: they stay active in every build and report through the
// runtime's assertion routine. The expression yields whether the check held, so the caller can back
// out untouched when an installed handler returns instead of aborting.
#define TEMPLATES_CHECK(expr, text)                                                                          \
    ((expr) || (RUNTIME_ASSERT_AT(false, text, "coreengine/Templates"), false))

// The names under which the database tests use the shared data-model test
// helpers (DataTestSupport.h).
#pragma once

#include "DataTestSupport.h"

namespace modeltest {

using AllocFailures = datatest::AllocFailures;
using Console = datatest::ConsoleCapture;

}  // namespace modeltest

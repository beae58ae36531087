/*
 * Declares a single reset call in the keys namespace.
 */
#pragma once

#include <string>
#include <utility>

namespace keys {
void reset();
}

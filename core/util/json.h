// The strict JSON reader and the ordered writers in one include.
#pragma once

#include "core/util/json_read.h"
#include "core/util/json_value.h"
#include "core/util/json_write.h"

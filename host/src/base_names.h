// The base library's vocabulary under the app's own namespace, so app code says Status, not base::Status.
#pragma once

#include "fatal.h"
#include "result.h"
#include "window_ops.h"

namespace murmelo {
using base::fatal;
using base::LogicalPoint;
using base::LogicalSize;
using base::Monitor;
using base::Result;
using base::Status;
using base::WindowOps;
} // namespace murmelo

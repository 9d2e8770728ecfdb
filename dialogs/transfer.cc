// SPDX-License-Identifier: Apache-2.0
#include "dialogs/transfer.h"

#include "platform/context.h"

namespace velmor::dialogs {

Transfer& Shared() { return Context::Current().Get<Transfer>(); }

}  // namespace velmor::dialogs

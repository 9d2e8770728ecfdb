// SPDX-License-Identifier: Apache-2.0
// Acquiring the seven store tables together, as the designer does when its
// window opens and closes: BonTypes, Contents, Layouts, AllFields, FonTypes,
// PaperFor, LTypes, each through its open counter and the checked open (which
// creates a missing table and ends the application on a failure it cannot
// repair), and releasing them in the same order.
#pragma once

namespace velmor::store {

void AcquireStoreTables();
void ReleaseStoreTables();

}  // namespace velmor::store

// SPDX-License-Identifier: MIT
// Shared between the parts of the virtual machine; not for tests.
#pragma once

namespace vm {
namespace detail {

// Closes every host file, drops the old root and makes a fresh one with C:.
void files_reset();

} // namespace detail
} // namespace vm

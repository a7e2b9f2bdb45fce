// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The storage failure a call raises, if any.
#include "storage/StorageError.h"

#include <optional>

namespace testsupport {

template <class F> std::optional<storage::StorageError> FailureOf(F&& f)
{
    try {
        f();
    } catch (const storage::StorageError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace testsupport

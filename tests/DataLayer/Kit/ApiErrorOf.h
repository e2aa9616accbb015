#pragma once

#include "DataLayer/Api/APIError.h"

#include <functional>
#include <gtest/gtest.h>

namespace TestKit {

// The APIError that `run` throws; a test failure when it throws none.
inline DataLayer::APIError apiErrorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const DataLayer::APIError& error) {
        return error;
    }
    ADD_FAILURE() << "no APIError";
    return DataLayer::APIError::decoding("none");
}

} // namespace TestKit

// Parameter tables name their rows: by a `name` field, both in test names and in
// failure output (instead of a dump of the row's bytes).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace lumora::rows {

// For INSTANTIATE_TEST_SUITE_P's last argument.
struct Name {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

// Found by gtest's printer once a test file says `using rows::operator<<;` in the
// namespace of its rows.
template <class Row>
auto operator<<(std::ostream& os, const Row& row) -> decltype(os << row.name) {
    return os << row.name;
}

}  // namespace lumora::rows
